#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QtTest>

#include <signal.h>

using namespace classstory;

namespace {

const char *const kClassId = ClassServerRun::kDemoClass;
const char *const kTeacher = ClassServerRun::kDemoTeacher;
const char *const kStudent = ClassServerRun::kDemoStudent;
const char kInRoom[] = "channellog:control loginResponse";
const QColor kTeacherPicture(0, 200, 0);
const QColor kStudentPicture(0, 0, 200);
// What the engine logs when the media room server goes and when it is back.
const char kLost[] = "ZEGO callback OnDisconnected";
const char kBack[] = "ZEGO callback OnReconnected";
// What it logs when it draws the first picture of a stream it plays.
const char kDrawn[] = "ZEGO callback OnRenderRemoteVideoFirstFrame";

} // namespace

/*
 * A class that runs on while the parts under it fail: the media room server
 * killed during the class is started again by the class server, and the
 * clients' pictures come back without anyone entering the class again.
 */
class tst_StoryFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void picturesComeBackAfterTheMediaRoomServer();

private:
    // How many joins of the class the server recorded for the user.
    int joins(const QString &userId) const;

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryFaults::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    m_program = ProgramRun::installBesideTest();
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    QJsonObject base = ProgramRun::installation("web", m_server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    ProgramRun::writeAppIni(m_server.clientAppIni(base));
}

void tst_StoryFaults::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

int tst_StoryFaults::joins(const QString &userId) const
{
    int count = 0;
    for (const QJsonObject &record : m_server.records("/quillmoor/class/join")) {
        if (record.value("class_id").toString() == kClassId
            && record.value("user_id").toString() == userId)
            ++count;
    }
    return count;
}

void tst_StoryFaults::picturesComeBackAfterTheMediaRoomServer()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto studentRun = ProgramRun::inFreshHome(m_program);
    for (ProgramRun *run : {teacherRun.get(), studentRun.get()})
        onDisplay(*run);
    teacherRun->setEnvironment("CLASSDESK_GENERATED_PICTURE", kTeacherPicture.name());
    studentRun->setEnvironment("CLASSDESK_GENERATED_PICTURE", kStudentPicture.name());
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("the student", *studentRun);
    QProcess *teacher = startClient(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QVERIFY(within([&] { return teacherRun->clientLog().contains(kInRoom); }));
    QProcess *student = startClient(m_server, *studentRun, m_server.logIn("student", "pw-s"));
    QVERIFY(student);
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent));
    }));
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Start class"));
    QVERIFY(within([&] { return studentRun->clientLog().contains("ClassBoard::classStarted"); }));
    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QCOMPARE(joins(kTeacher), 1);
    QCOMPARE(joins(kStudent), 1);

    // The media room server dies; both engines lose it, the class server
    // starts it again, and both engines are back in their room by
    // themselves.
    const int teacherDrawn = teacherRun->engineLog().count(kDrawn);
    const int studentDrawn = studentRun->engineLog().count(kDrawn);
    const int teacherBack = teacherRun->engineLog().count(kBack);
    const int studentBack = studentRun->engineLog().count(kBack);
    QCOMPARE(teacherRun->engineLog().count(kLost), 0);
    QCOMPARE(studentRun->engineLog().count(kLost), 0);
    QCOMPARE(::kill(pid_t(m_server.mediaProcessId()), SIGKILL), 0);
    for (const ProgramRun *run : {teacherRun.get(), studentRun.get()})
        QVERIFY(within([&] { return run->engineLog().contains(kLost); }));
    QVERIFY(within([&] { return teacherRun->engineLog().count(kBack) > teacherBack; }));
    QVERIFY(within([&] { return studentRun->engineLog().count(kBack) > studentBack; }));
    // The other's pictures play again: a first picture drawn anew after the
    // loss (a seat that kept its last picture would look the same), in the
    // seats, and no one entered anew.
    QVERIFY(within([&] { return teacherRun->engineLog().count(kDrawn) > teacherDrawn; }));
    QVERIFY(within([&] { return studentRun->engineLog().count(kDrawn) > studentDrawn; }));
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QCOMPARE(joins(kTeacher), 1);
    QCOMPARE(joins(kStudent), 1);

    for (QProcess *client : {teacher, student}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_StoryFaults)
#include "tst_classstoryfaults.moc"
