#include "classondisplay.h"

#include "classstory.h"
#include "testenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using namespace classstory;

ClassOnDisplay::ClassOnDisplay(int students)
    : m_teacher{"teacher", QStringLiteral("Ms Lin"), kTeacherPicture, nullptr}
{
    m_students.push_back({"student", QStringLiteral("Tom"), kStudentPicture, nullptr});
    for (int k = 1; k < students; ++k)
        m_students.push_back({"student",
                              QStringLiteral("Student %1").arg(k + 1),
                              QColor::fromHsv(k * 360 / students, 255, 200),
                              nullptr});

    // Laid out as a test's output folder: the program is copied beside this
    // one, and reads its "app.ini" from the Resources folder next to it and
    // the whiteboard engine from the Frameworks folder.
    qputenv("CLASSDESK_TEST_ROOT",
            QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..").toLocal8Bit());
    qputenv("CLASSDESK_PROGRAM", CLASSDESK_PROGRAM_PATH);
    qputenv("CLASSDESK_CRASHREPORTER", CLASSDESK_CRASHREPORTER_PATH);
    qputenv("CLASSDESK_UIDRIVER", CLASSDESK_UIDRIVER_PATH);
    if (qEnvironmentVariableIsEmpty("CLASSDESK_CLASSSERVER"))
        qputenv("CLASSDESK_CLASSSERVER", CLASSDESK_CLASSSERVER_PATH);
}

namespace {

void stop(QProcess *client)
{
    if (!client)
        return;
    client->terminate();
    ProgramRun::finished(client);
}

} // namespace

ClassOnDisplay::~ClassOnDisplay()
{
    for (Client &student : m_students)
        stop(student.process);
    stop(m_teacher.process);
    ProgramRun::removeAppIni();
}

void ClassOnDisplay::setEnvironment(const QString &name, const QString &value)
{
    m_environment.append({name, value});
}

// The one-to-one class, or a small class of Tom and the other students.
QJsonObject ClassOnDisplay::seed() const
{
    if (m_students.size() == 1)
        return ClassServerRun::demonstrationSeed();
    QStringList others;
    for (size_t k = 1; k < m_students.size(); ++k)
        others.append(m_students.at(k).seatName);
    return classSeed({{"scenario", "smallClass"}}, others);
}

bool ClassOnDisplay::start()
{
    QString program;
    if (!startStage(m_windowManager, m_server, &program, seed()))
        return false;
    classstory::writeAppIni(m_server);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect half = screen;
    half.setWidth(screen.width() / 2);
    QList<Client *> clients{&m_teacher};
    for (Client &student : m_students)
        clients.append(&student);
    for (Client *client : clients) {
        client->run = clientOnDisplay(program, client->picture);
        inPartOfScreen(*client->run,
                       client == &m_teacher ? half : half.translated(half.width(), 0));
        if (m_stampPictures) {
            client->run->setEnvironment("CLASSDESK_STAMP_PICTURES", "1");
            client->run->setEnvironment("CLASSDESK_PAINTED_TIMES", client->paintedTimes());
            client->run->setEnvironment("CLASSDESK_SENT_TIMES", client->sentTimes());
        }
        // A user's log reporter stays while the client pings it; the tests'
        // short idle bound would end it and have the client start another
        // every minute, on the cores being measured.
        client->run->setEnvironment("CLASSDESK_REPORTER_IDLE_MS", QString());
        for (const auto &[name, value] : m_environment)
            client->run->setEnvironment(name, value);
    }
    m_teacher.process = enterTheRoom(m_server,
                                     *m_teacher.run,
                                     m_server.logIn("teacher", "pw-t"),
                                     ClassServerRun::kDemoClass);
    if (!m_teacher.process)
        return false;
    QStringList ids;
    QList<const ProgramRun *> runs;
    for (size_t k = 0; k < m_students.size(); ++k) {
        Client &student = m_students.at(k);
        // Tom's log-in is the demonstration's; the others' are classSeed's.
        const QString token
                = k == 0 ? m_server.logIn("student", "pw-s")
                         : m_server.logIn(("student" + QByteArray::number(int(k) + 1)).constData());
        student.process = startClient(m_server, *student.run, token, ClassServerRun::kDemoClass);
        if (!student.process) {
            std::fprintf(stderr, "a student's client did not start\n");
            return false;
        }
        ids.append(QString::number(2001 + int(k)));
        runs.append(student.run.get());
    }
    return startTheClass(m_teacher.process, *m_teacher.run, ids, runs);
}

QRect shownAt(const QProcess *client, const QString &text)
{
    return where(client, text, kShortBoundMs);
}

bool showsColourNow(const QRect &area, const QColor &colour)
{
    const QImage shown = grabScreen(area);
    return !shown.isNull() && showsPicture(shown.pixelColor(shown.rect().center()), colour);
}
