#include "classserverrun.h"
#include "classstory.h"
#include "model/classtypes.h"
#include "programrun.h"
#include "reporterrecords.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

// Three missed pings of the client (30 s) and the time a loaded machine
// takes to notice.
const int kReporterBoundMs = 45000;

// The microphone status (StreamDeviceStatus) a client's seat of the student
// was last given; 0 when none was.
int studentMicrophoneShown(const QString &log)
{
    const QString mark = QStringLiteral("VideoHolder::onStreamDeviceStatusUpdated:2, status:");
    const QString who = QStringLiteral(",actorId:%1").arg(kStudent);
    int status = 0;
    for (const QString &line : log.split('\n')) {
        const int at = line.indexOf(mark);
        if (at >= 0 && line.endsWith(who))
            status = line.mid(at + mark.size()).section(',', 0, 0).toInt();
    }
    return status;
}

} // namespace

/*
 * A student whose client is killed in the middle of a class and who enters
 * the class again: nothing of the killed client stays behind, and the
 * student is seen and heard as before.
 */
class tst_StoryRejoin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void killedStudentComesBack();

private:
    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryRejoin::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, ClassServerRun::demonstrationSeed()));
    QJsonObject base = ProgramRun::installation("web", m_server.baseUrl(), false);
    base.insert("language", "en");
    ProgramRun::writeAppIni(m_server.clientAppIni(base));
}

void tst_StoryRejoin::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_StoryRejoin::killedStudentComesBack()
{
    SoundServer teacherSound;
    SoundServer studentSound;
    QVERIFY2(startSoundWithTone(teacherSound, 440), qPrintable(teacherSound.errorString()));
    QVERIFY2(startSoundWithTone(studentSound, 1000), qPrintable(studentSound.errorString()));
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto studentRun = clientOnDisplay(m_program, kStudentPicture);
    teacherRun->setEnvironment("PULSE_SERVER", teacherSound.address());
    studentRun->setEnvironment("PULSE_SERVER", studentSound.address());
    // The reporter's own wait for pings, not the short one of the tests.
    studentRun->setEnvironment("CLASSDESK_REPORTER_IDLE_MS", QString());
    FailureReport report(m_server);
    QProcess *teacher = nullptr;
    QProcess *student = nullptr;
    QVERIFY(teacherAndStudentInClass(m_server,
                                     *teacherRun,
                                     *studentRun,
                                     report,
                                     m_server.logIn("teacher", "pw-t"),
                                     &teacher,
                                     &student));
    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));

    // Killed in the class: the reporters its client started end three
    // missed pings (30 s) after it, with nothing else keeping them.
    const ReporterRecords reporters(studentRun->dataDir());
    QVERIFY(!reporters.starts().isEmpty());
    QCOMPARE(::kill(pid_t(student->processId()), SIGKILL), 0);
    QVERIFY(ProgramRun::finished(student));
    const auto anyReporterRuns = [&reporters] {
        for (const ReporterRecords::Start &start : reporters.starts()) {
            if (ReporterRecords::isRunning(start.pid))
                return true;
        }
        return false;
    };
    QVERIFY2(within([&] { return !anyReporterRuns(); }, kReporterBoundMs),
             qPrintable(reporters.frames().join('\n').right(2000)));

    // Back in the class while it runs: the teacher lets it speak, and both
    // sides show its microphone working.
    const QString joined = QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent);
    const int joins = teacherRun->clientLog().count(joined);
    student = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(student);
    QVERIFY(within([&] { return teacherRun->clientLog().count(joined) > joins; }));
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    // The teacher's decision reached the new client (once per entry).
    const QString letSpeak
            = QStringLiteral("DeviceController::onAudioMuted: usreId=%1,muted=false").arg(kStudent);
    QVERIFY(within([&] { return studentRun->clientLog().count(letSpeak) >= 2; }));
    int onTeacher = 0;
    int onStudent = 0;
    QVERIFY2(within(
                     [&] {
                         onTeacher = studentMicrophoneShown(teacherRun->clientLog());
                         onStudent = studentMicrophoneShown(studentRun->clientLog());
                         return onTeacher == StreamDeviceStatus_Normal
                                && onStudent == StreamDeviceStatus_Normal;
                     },
                     kShortBoundMs),
             qPrintable(QStringLiteral("the teacher shows %1, the student %2")
                                .arg(onTeacher)
                                .arg(onStudent)));

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
    ReporterRecords(teacherRun->dataDir()).endReporters();
    reporters.endReporters();
}

QTEST_MAIN(tst_StoryRejoin)
#include "tst_classstoryrejoin.moc"
