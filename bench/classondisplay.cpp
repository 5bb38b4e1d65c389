#include "classondisplay.h"

#include "classstory.h"
#include "testenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using namespace classstory;

ClassOnDisplay::ClassOnDisplay()
    : m_teacher{"teacher", QStringLiteral("Ms Lin"), kTeacherPicture, nullptr}
    , m_student{"student", QStringLiteral("Tom"), kStudentPicture, nullptr}
{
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

ClassOnDisplay::~ClassOnDisplay()
{
    for (QProcess *client : {m_student.process, m_teacher.process}) {
        if (!client)
            continue;
        client->terminate();
        ProgramRun::finished(client);
    }
    ProgramRun::removeAppIni();
}

void ClassOnDisplay::setEnvironment(const QString &name, const QString &value)
{
    m_environment.append({name, value});
}

bool ClassOnDisplay::start()
{
    QString program;
    if (!startStage(m_windowManager, m_server, &program, ClassServerRun::demonstrationSeed()))
        return false;
    classstory::writeAppIni(m_server);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect half = screen;
    half.setWidth(screen.width() / 2);
    for (Client *client : {&m_teacher, &m_student}) {
        client->run = clientOnDisplay(program, client->picture);
        inPartOfScreen(*client->run, half);
        half.translate(half.width(), 0);
        client->run->setEnvironment("CLASSDESK_PAINTED_TIMES", client->paintedTimes());
        client->run->setEnvironment("CLASSDESK_SENT_TIMES", client->sentTimes());
        for (const auto &[name, value] : m_environment)
            client->run->setEnvironment(name, value);
    }
    m_teacher.process = enterTheRoom(m_server,
                                     *m_teacher.run,
                                     m_server.logIn("teacher", "pw-t"),
                                     ClassServerRun::kDemoClass);
    if (!m_teacher.process)
        return false;
    m_student.process = startClient(m_server,
                                    *m_student.run,
                                    m_server.logIn("student", "pw-s"),
                                    ClassServerRun::kDemoClass);
    if (!m_student.process) {
        std::fprintf(stderr, "the student's client did not start\n");
        return false;
    }
    return startTheClass(m_teacher.process,
                         *m_teacher.run,
                         {ClassServerRun::kDemoStudent},
                         {m_student.run.get()});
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
