#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "reporterrecords.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "uidriving.h"
#include "windowmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

const int kTeacherToneHz = 440;
const int kStudentToneHz = 1000;
// A stroke in the upper left part of the page, in the pen's first colour
// (dark in this class).
const QRectF kStroke(0.12, 0.15, 0.2, 0.15);
const char kChatLine[] = "Back after the restart";

// The build's out/ folder, beside the program's bin/.
QString builtTree()
{
    return QFileInfo(qEnvironmentVariable("CLASSDESK_PROGRAM")).absolutePath() + "/..";
}

// "WxH+X+Y" of that part of the screen.
QString geometryOf(const QRect &part)
{
    return QStringLiteral("%1x%2+%3+%4")
            .arg(part.width())
            .arg(part.height())
            .arg(part.x())
            .arg(part.y());
}

// The process of that name the script started (run.sh runs its client as a
// child of its own); 0 while there is none.
qint64 childNamed(qint64 parent, const QByteArray &name)
{
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1
            && rest.at(1).toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

// The process ended (and was reaped, or waits to be).
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

/*
 * The demonstration as its README starts it, on two users' desktops: each
 * desktop runs its sound server as a desktop does (the native socket in the
 * user's runtime folder), with a null sink as its speaker and a tone as its
 * microphone. scripts/run.sh starts the class server and the teacher's
 * client on one, "run.sh --client student" the student's on the other, each
 * entering the class by a launch link; once the class runs, each speaker
 * plays the other side's tone. Then the class server stops as a crash stops
 * it, and the first command, started again, brings the class back: on its
 * ports, with both clients still running, hearing each other again, and
 * their chat and whiteboard going across again.
 */
class tst_StoryDemoRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void toneCrossesBothWays();

private:
    // Starts run.sh with the arguments on the desktop of that runtime folder.
    QProcess *startScript(const QString &userRuntime, const QStringList &arguments);

    WindowManager m_windowManager;
    // Short (not under the test's long folder): the clients' sockets lie
    // in folders under it.
    QTemporaryDir m_run{QStringLiteral("/tmp/cd-run-XXXXXX")};
    std::vector<std::unique_ptr<QProcess>> m_scripts;
};

void tst_StoryDemoRun::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(m_run.isValid());
}

void tst_StoryDemoRun::cleanupTestCase()
{
    for (const auto &script : m_scripts) {
        if (script->state() != QProcess::NotRunning) {
            script->kill();
            script->waitForFinished();
        }
    }
    for (const char *client : {"teacher", "student"})
        ReporterRecords(QStringLiteral("%1/run/home-%2/.local/share/classdesk")
                                .arg(m_run.path(), QLatin1String(client)))
                .endReporters();
    m_windowManager.stop();
}

QProcess *tst_StoryDemoRun::startScript(const QString &userRuntime, const QStringList &arguments)
{
    auto script = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The user's own: the script finds the sound server in the runtime folder.
    environment.remove("PULSE_SERVER");
    environment.insert("XDG_RUNTIME_DIR", userRuntime);
    environment.insert("CLASSDESK_BUILT", builtTree());
    environment.insert("LANG", "en_US.UTF-8");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_SCALE_FACTOR");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // The chat page's web content on the accessibility bus, to write and read.
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                       environment.value("QTWEBENGINE_CHROMIUM_FLAGS")
                               + " --force-renderer-accessibility");
    script->setProcessEnvironment(environment);
    script->setProcessChannelMode(QProcess::MergedChannels);
    script->setStandardOutputFile(
            QStringLiteral("%1/run-%2.txt").arg(TestEnvironment::root()).arg(m_scripts.size()));
    script->start(TestEnvironment::sourceDir() + "/scripts/run.sh",
                  QStringList{"--run-dir", m_run.path() + "/run"} + arguments);
    if (!script->waitForStarted())
        return nullptr;
    m_scripts.push_back(std::move(script));
    return m_scripts.back().get();
}

void tst_StoryDemoRun::toneCrossesBothWays()
{
    struct Desktop
    {
        QString runtime;
        SoundServer sound;
    } teacherDesk, studentDesk;
    for (Desktop *desk : {&teacherDesk, &studentDesk}) {
        desk->runtime = m_run.path() + (desk == &teacherDesk ? "/desk-t" : "/desk-s");
        QVERIFY(QDir().mkpath(desk->runtime));
        QVERIFY(QFile::setPermissions(desk->runtime,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        desk->sound.listenInRuntimeFolder(desk->runtime);
    }
    QVERIFY2(startSoundWithTone(teacherDesk.sound, kTeacherToneHz),
             qPrintable(teacherDesk.sound.errorString()));
    QVERIFY2(startSoundWithTone(studentDesk.sound, kStudentToneHz),
             qPrintable(studentDesk.sound.errorString()));
    // Desktops where the demonstration ran before: the client's own virtual
    // device is there, so no client stops at the question to install it.
    for (Desktop *desk : {&teacherDesk, &studentDesk})
        QVERIFY(desk->sound.pactl({"load-module",
                                   "module-null-sink",
                                   "sink_name=classdesk_sound",
                                   "sink_properties='device.description=\"Classdesk Sound\"'"}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect left(0, 0, screen.width() / 2, screen.height());
    const QRect right(left.right() + 1, 0, screen.width() / 2, screen.height());

    // The users took today's device test, whose window joining a class would
    // otherwise hold the class behind until closed.
    for (const char *client : {"teacher", "student"})
        ProgramRun::passTodaysDeviceTestIn(QStringLiteral("%1/run/home-%2/.local/share/classdesk")
                                                   .arg(m_run.path(), QLatin1String(client)));
    const QString classId = ClassServerRun::kDemoClass;
    QProcess *teacherScript = startScript(teacherDesk.runtime,
                                          {"--geometry",
                                           geometryOf(left),
                                           "--enter",
                                           "teacher",
                                           "teach-1001",
                                           "--class",
                                           classId});
    QVERIFY(teacherScript);
    qint64 teacher = 0;
    QVERIFY2(
            within([&] { return (teacher = childNamed(teacherScript->processId(), "classdesk")); }),
            qPrintable(TestEnvironment::readFile(TestEnvironment::root() + "/run-0.txt")));
    QProcess *studentScript = startScript(studentDesk.runtime,
                                          {"--client",
                                           "student",
                                           "--geometry",
                                           geometryOf(right),
                                           "--enter",
                                           "student",
                                           "learn-2001",
                                           "--class",
                                           classId});
    QVERIFY(studentScript);
    qint64 student = 0;
    QVERIFY2(
            within([&] { return (student = childNamed(studentScript->processId(), "classdesk")); }),
            qPrintable(TestEnvironment::readFile(TestEnvironment::root() + "/run-1.txt")));

    QVERIFY(driveUi("press", teacher, "Start", nullptr, ProgramRun::kRunBoundMs));
    QVERIFY(driveUi("press", teacher, "Start class", nullptr, ProgramRun::kRunBoundMs));
    QString heard;
    QVERIFY2(speakerPlays(studentDesk.sound, "student", kTeacherToneHz, kStudentToneHz, &heard),
             qPrintable(heard));
    QVERIFY2(speakerPlays(teacherDesk.sound, "teacher", kStudentToneHz, kTeacherToneHz, &heard),
             qPrintable(heard));

    const QString portsFile = m_run.path() + "/run/server.ports";
    const QByteArray ports = TestEnvironment::readFile(portsFile);
    QVERIFY(!ports.isEmpty());
    const qint64 server = childNamed(teacherScript->processId(), "classserver");
    QVERIFY(server);
    QCOMPARE(::kill(pid_t(server), SIGKILL), 0);
    QVERIFY(within([&] { return ended(server); }));
    QProcess *againScript = startScript(teacherDesk.runtime,
                                        {"--geometry",
                                         geometryOf(left),
                                         "--enter",
                                         "teacher",
                                         "teach-1001",
                                         "--class",
                                         classId});
    QVERIFY(againScript);
    qint64 again = 0;
    QVERIFY2(within([&] { return (again = childNamed(againScript->processId(), "classserver")); }),
             qPrintable(TestEnvironment::readFile(TestEnvironment::root() + "/run-2.txt")));
    QVERIFY(within([&] { return QFile::exists(m_run.path() + "/run/server.port"); }));
    QCOMPARE(TestEnvironment::readFile(portsFile), ports);
    // No second teacher's client: the one running comes back by itself.
    QCOMPARE(childNamed(againScript->processId(), "classdesk"), 0);
    QVERIFY2(speakerPlays(studentDesk.sound, "student", kTeacherToneHz, kStudentToneHz, &heard),
             qPrintable(heard));
    QVERIFY2(speakerPlays(teacherDesk.sound, "teacher", kStudentToneHz, kTeacherToneHz, &heard),
             qPrintable(heard));
    // The channel and the whiteboard came back too: a stroke on the
    // teacher's board shows on the student's, and a line she writes in the
    // chat reaches him.
    const ClientProcess teacherClient(teacher);
    const ClientProcess studentClient(student);
    QRect page;
    QVERIFY(within([&] {
        const QImage shown = screenWith(teacherClient);
        page = shown.isNull() ? QRect() : whitePage(shown, left);
        return page.width() > 200;
    }));
    QVERIFY(drawLine(page, kStroke));
    QVERIFY(showsStroke(studentClient, right, kStroke, QColor(), "student"));
    QVERIFY(clickOn(teacherClient, "Enter here") && typeText(kChatLine)
            && clickOn(teacherClient, "send"));
    // The student's chat may be folded away behind his "Message".
    const QString line = QStringLiteral(".*%1.*").arg(kChatLine);
    QVERIFY(countShown(studentClient, line, kShortBoundMs) >= 1
            || (press(studentClient, "Message") && countShown(studentClient, line) >= 1));

    // The clients end; with the teacher's the script stops the server.
    for (qint64 client : {student, teacher})
        QCOMPARE(::kill(pid_t(client), SIGTERM), 0);
    for (QProcess *script : {studentScript, teacherScript, againScript}) {
        QVERIFY(ProgramRun::finished(script));
        QCOMPARE(script->exitStatus(), QProcess::NormalExit);
    }
    QVERIFY(!QFile::exists(m_run.path() + "/run/server.port"));
}

QTEST_MAIN(tst_StoryDemoRun)
#include "tst_classstorydemorun.moc"
