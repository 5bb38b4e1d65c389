#include "businessreplies.h"
#include "channelpeer.h"
#include "classclient.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("930");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S2");
const QString kSignIn = QStringLiteral("/roll/stusign");
const QString kSignOff = QStringLiteral("/roll/stusignoff");

class SignInStudentBoard : public StudentClassBoard
{
public:
    using StudentClassBoard::m_largeclassSignInDlg;
    using StudentClassBoard::m_teacherId;
    using StudentClassBoard::StudentClassBoard;
};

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
    bool startPeer(ChannelPeer &peer, const QString &userId, const QString &role);

    MosquittoBroker m_broker;
    HttpServer m_business;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_student;
    std::unique_ptr<MainWindow> m_mainWindow;
    SignInStudentBoard *m_board = nullptr;
    ChannelPeer m_teacher{"CLASSDESK_CLASSPEER"};
    ChannelPeer m_otherStudent{"CLASSDESK_CLASSPEER"};
};

void tst_StudentSignInBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kTeacher, "token-t1", {kRoom});
    m_broker.addUser(kStudent, "token-s1", {kRoom});
    m_broker.addUser(kOtherStudent, "token-s2", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(m_business.listen());
    for (const QString &path : {kSignIn, kSignOff})
        m_business.route(path, [](const HttpServer::Request &) {
            return BusinessReplies::response(BusinessReplies::ok({}));
        });
    QVERIFY(UserStateStore::start());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
}

void tst_StudentSignInBroker::cleanupTestCase()
{
    DialogBase::setModalHook({});
    m_teacher.kill();
    m_otherStudent.kill();
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    JoinStateHandler::instance()->reset();
    m_student.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

bool tst_StudentSignInBroker::startPeer(ChannelPeer &peer,
                                        const QString &userId,
                                        const QString &role)
{
    return peer.startInClass({{"address", m_broker.httpAddress()},
                              {"userId", userId},
                              {"name", userId},
                              {"role", role},
                              {"token", userId == kTeacher ? "token-t1" : "token-s2"},
                              {"appId", kApp},
                              {"roomId", kRoom},
                              {"teacherId", kTeacher}},
                             kWaitMs);
}

void tst_StudentSignInBroker::studentAnswersTheTeachersSignIn()
{
    QVERIFY(startPeer(m_teacher, kTeacher, QStringLiteral("teacher")));
    QVERIFY(startPeer(m_otherStudent, kOtherStudent, QStringLiteral("student")));

    m_student = std::make_unique<ClassClient>(
            ClassClient::Identity{kStudent, "Sam", "student", "token-s1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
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
    QVERIFY(m_student->enter(kWaitMs));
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
    QCOMPARE(BusinessReplies::field(answer, "institution_id"), kApp);
    QCOMPARE(answerer.count(), 1);
    QTRY_VERIFY(ToastTipManager::instance()->isToastHasDisplay("largeclassStudentSignInSuccess"));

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
                  && m_board->m_largeclassSignInDlg;
        m_teacher.command({{"op", "signOut"}, {"id", "roll-2"}, {"duration", 600}});
    });
    m_teacher.command({{"op", "signIn"}, {"id", "roll-2"}, {"duration", 600}});
    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 2, kWaitMs);
    QVERIFY(openAfterForgedSignOut);
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_largeclassSignInDlg, nullptr, kWaitMs);
    QCOMPARE(m_business.requests(kSignIn).size(), 1);
    QVERIFY(m_business.requests(kSignOff).isEmpty());
}

QTEST_MAIN(tst_StudentSignInBroker)
#include "tst_studentsigninbroker.moc"
