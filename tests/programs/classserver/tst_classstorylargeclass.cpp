#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "windowmanager.h"

#include <QtTest>

using namespace classstory;

/*
 * A large class with the teacher and two students, each a real client, on
 * the class server under one X display with a window manager: the teacher's
 * member list page, the class server's own, lists the students who entered;
 * with stream talk on, a student's video-chat request shows there as a
 * raised hand; the chat carries a message each way; the teacher calls the
 * roll, and the sign-in page lists who answered and who did not.
 * The class is the large class whose teacher calls the roll (scenario "2").
 */
class tst_ClassStoryLargeClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void waitingNoticeLeftOfTheSidePanel();
    void teacherSeesTheStudentsInTheMemberList();

private:
    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStoryLargeClass::initTestCase()
{
    QVERIFY(startStage(
            m_windowManager, m_server, &m_program, classSeed({{"scenario", "2"}}, {"Amy"})));
    writeAppIni(m_server);
}

void tst_ClassStoryLargeClass::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

// A student alone in the waiting class reads the whole notice: the side
// panel on the right had covered its end.
void tst_ClassStoryLargeClass::waitingNoticeLeftOfTheSidePanel()
{
    const auto tomRun = ProgramRun::inFreshHome(m_program);
    onDisplay(*tomRun);
    webPagesOnTheBus(*tomRun);
    FailureReport report(m_server);
    report.addClient("Tom", *tomRun);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QVERIFY(tom);
    const QRect notice = where(tom, "Waiting for the teacher to start the class");
    QVERIFY(!notice.isNull());
    // The panel's send button is right of all of the notice.
    const QRect send = where(tom, "send");
    QVERIFY2(!send.isNull() && notice.right() < send.left(),
             qPrintable(QStringLiteral("the notice ends at %1, the panel's button starts at %2")
                                .arg(notice.right())
                                .arg(send.left())));
    tom->terminate();
    QVERIFY(ProgramRun::finished(tom));
}

void tst_ClassStoryLargeClass::teacherSeesTheStudentsInTheMemberList()
{
    const auto teacherRun = ProgramRun::inFreshHome(m_program);
    const auto tomRun = ProgramRun::inFreshHome(m_program);
    const auto amyRun = ProgramRun::inFreshHome(m_program);
    for (ProgramRun *run : {teacherRun.get(), tomRun.get(), amyRun.get()}) {
        onDisplay(*run);
        webPagesOnTheBus(*run);
    }
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("Tom", *tomRun);
    report.addClient("Amy", *amyRun);
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QProcess *amy = startClient(m_server, *amyRun, m_server.logIn("student2"));
    QVERIFY(tom && amy);
    for (const char *student : {kStudent, kSecondStudent}) {
        QVERIFY(within([&] {
            return teacherRun->clientLog().contains(
                    QStringLiteral("ClassBoard::userJoined: %1 student").arg(student));
        }));
    }
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Ok"));
    for (const ProgramRun *run : {tomRun.get(), amyRun.get()})
        QVERIFY(within([&] { return run->clientLog().contains("ClassBoard::classStarted"); }));
    // The teacher opens the member list page: it lists both students, and
    // its count reaches the page's tab.
    QVERIFY(press(teacher, "Students(0)", kShortBoundMs)
            || press(teacher, "Students(2)", kShortBoundMs));
    QVERIFY(find(teacher, "Students(2)"));

    // The teacher switches stream talk on in the page; Tom asks to talk, and
    // his hand shows in the teacher's member list.
    QVERIFY(clickOn(teacher, "Stream talk on"));
    QVERIFY(press(tom, "Video-chat request"));
    QVERIFY(countShown(teacher, R"(.*hand up.*)") >= 1);

    // Chat both ways: each side's message shows on the other's chat page.
    QVERIFY(press(teacher, "DiscussionArea"));
    const auto say = [](const QProcess *client, const QString &text) {
        return clickOn(client, "Enter here") && typeText(text) && clickOn(client, "send");
    };
    QVERIFY(say(teacher, "Hello from Ms Lin"));
    QVERIFY(countShown(tom, ".*Hello from Ms Lin.*") >= 1);
    QVERIFY(say(tom, "Hello from Tom"));
    QVERIFY(countShown(teacher, ".*Hello from Tom.*") >= 1);
    // The client's input bar is the chat's only one: the page has none.
    for (const QProcess *client : {teacher, tom})
        QCOMPARE(countShown(client, "Send", kShortBoundMs), 0);

    // The roll call: the tool bar's "Roll Call" opens the sign-in page; the
    // teacher gives it half a minute and starts it, and it reaches both
    // students; Tom answers, and the teacher's page lists him as signed in
    // and Amy as not; the teacher finishes it, and Amy's call goes away.
    QVERIFY(clickOn(teacher, "Roll Call"));
    QVERIFY(clickOn(teacher, "Seconds"));
    QVERIFY(WindowManager::xdotool({"key", "ctrl+a"}) && typeText("30"));
    QVERIFY(clickOn(teacher, "Start the sign-in"));
    QVERIFY(press(tom, "Answer"));
    QVERIFY(find(tom, "Answer success", kShortBoundMs));
    QVERIFY(find(teacher, "Signed in: Tom"));
    QVERIFY(find(teacher, "Not signed in: Amy"));
    const QString calling = QStringLiteral("The teacher is calling the roll.*");
    QVERIFY(countShown(amy, calling) >= 1);
    QVERIFY(clickOn(teacher, "Finish"));
    QVERIFY(within([&] { return countShown(amy, calling, 1000) == 0; }));

    for (QProcess *client : {teacher, tom, amy}) {
        client->terminate();
        QVERIFY(ProgramRun::finished(client));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    }
}

QTEST_MAIN(tst_ClassStoryLargeClass)
#include "tst_classstorylargeclass.moc"
