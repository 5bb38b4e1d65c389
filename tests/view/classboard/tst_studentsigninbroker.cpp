#include "boardprobe.h"
#include "brokerclassroom.h"
#include "businessreplies.h"
#include "httpserver.h"
#include "logcapture.h"
#include "uisupport.h"

#include "adapter/defaultbusinessservice.h"
#include "controller/studentclasscontroller.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"

#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("930");
const QString kSignIn = QStringLiteral("/roll/stusign");
const QString kSignOff = QStringLiteral("/roll/stusignoff");

using SignInStudentBoard = StudentBoardProbe<>;

} // namespace

/*
 * The sign-in over the real channel: this process is a student's client with
 * its board, the teacher's client and another student's client run in
 * processes of their own, all on a real broker; the business server is a
 * fixture on the loopback. The teacher's sign-in reaches the student, the
 * student's answer reaches the server, and a sign-in or sign-out from
 * another student is dropped.
 */
class tst_StudentSignInBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void studentAnswersTheTeachersSignIn();

private:
    BrokerClassRoom m_room{kRoom, kWaitMs};
    HttpServer m_business;
    std::unique_ptr<MainWindow> m_mainWindow;
    SignInStudentBoard *m_board = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer();
    ChannelPeer &m_otherStudent = m_room.addPeer();
};

void tst_StudentSignInBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent, kOtherStudent}));
    QVERIFY(m_business.listen());
    for (const QString &path : {kSignIn, kSignOff})
        m_business.route(path, [](const HttpServer::Request &) {
            return BusinessReplies::response(BusinessReplies::ok({}));
        });
}

void tst_StudentSignInBroker::cleanupTestCase()
{
    DialogBase::setModalHook({});
    m_room.stop([this] { m_mainWindow.reset(); });
}

void tst_StudentSignInBroker::studentAnswersTheTeachersSignIn()
{
    QVERIFY(m_room.startPeer(m_teacher, kTeacher, "teacher", {{"name", kTeacher}}));
    QVERIFY(m_room.startPeer(m_otherStudent, kOtherStudent, "student", {{"name", kOtherStudent}}));

    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new StudentClassController; // the context deletes it
    context->businessService = new DefaultBusinessService(context);
    context->setParameter(QStringLiteral("businessServerUrl"), m_business.url().toString());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 700);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new SignInStudentBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(1024, 700);
    m_mainWindow->show();
    QVERIFY(student.enter(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    DialogAnswerer answerer;
    LogCapture log;

    // Another student cannot call the roll in its own name.
    m_otherStudent.command(
            {{"op", "signIn"}, {"id", "forged"}, {"duration", 30}, {"target", kStudent}});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("dropped a signIn command from S2"), kWaitMs);

    // The teacher calls the roll; the student answers.
    m_teacher.command({{"op", "signIn"}, {"id", "roll-1"}, {"duration", 30}});
    QTRY_COMPARE_WITH_TIMEOUT(m_business.requests(kSignIn).size(), 1, kWaitMs);
    const HttpServer::Request answer = m_business.requests(kSignIn).constFirst();
    QCOMPARE(BusinessReplies::field(answer, "key"), QStringLiteral("roll-1"));
    QCOMPARE(BusinessReplies::field(answer, "teacher_id"), kTeacher);
    QCOMPARE(BusinessReplies::field(answer, "user_id"), kStudent);
    QCOMPARE(BusinessReplies::field(answer, "lesson_id"), kRoom);
    QCOMPARE(BusinessReplies::field(answer, "institution_id"), m_room.appId);
    QCOMPARE(answerer.count(), 1);
    QTRY_VERIFY(toastShowsTextOf("largeclassStudentSignInSuccess"));

    // The next roll call stays open until the teacher ends it; another
    // student's sign-out does not end it. The dialog runs modal: the test
    // acts from inside its run.
    bool openAfterForgedSignOut = false;
    answerer.setAnswer([&](QDialog *) {
        m_otherStudent.command(
                {{"op", "signOut"}, {"id", "roll-2"}, {"duration", 600}, {"target", kStudent}});
        openAfterForgedSignOut
                = QTest::qWaitFor(
                          [&log] { return log.contains("dropped a signOut command from S2"); },
                          kWaitMs)
                  && m_board->signInDialog();
        m_teacher.command({{"op", "signOut"}, {"id", "roll-2"}, {"duration", 600}});
    });
    m_teacher.command({{"op", "signIn"}, {"id", "roll-2"}, {"duration", 600}});
    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 2, kWaitMs);
    QVERIFY(openAfterForgedSignOut);
    QTRY_COMPARE_WITH_TIMEOUT(m_board->signInDialog(), nullptr, kWaitMs);
    QCOMPARE(m_business.requests(kSignIn).size(), 1);
    QVERIFY(m_business.requests(kSignOff).isEmpty());
}

QTEST_MAIN(tst_StudentSignInBroker)
#include "tst_studentsigninbroker.moc"
