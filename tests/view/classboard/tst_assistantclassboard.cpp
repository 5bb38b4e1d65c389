#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/assistantdevicecheckcontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/assistantclassboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/device/stepdevicetestdialog.h"
#include "view/mainwindow.h"

#include <QLabel>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("t1");
const QString kChangePath = QStringLiteral("/service/changeStreamService");

// An engine change request or acknowledgement as the channel brings it.
QString notice(const QString &api,
               const QString &serviceName,
               const QString &fromActorId,
               const QString &sender)
{
    QJsonObject message{{"api", api},
                        {"serviceName", serviceName},
                        {"fromActorId", fromActorId},
                        {"version", "1.0"}};
    if (!sender.isEmpty())
        message.insert("msg_sender", sender);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// A device check command as the other member's client sends it.
QString deviceCheck(const QString &command, const QString &sender, const QString &senderType)
{
    return QStringLiteral(
                   R"({"api":"checkDevices",  "command": %1,  "actorId": "%2",  "actorType": "%3",  "version": "1.0"})")
            .arg(command, sender, senderType);
}

bool isMasked(const QWidget *board)
{
    auto *mask = board->findChild<QWidget *>(QStringLiteral("contentMaskFrame"));
    return mask && !mask->isHidden();
}

} // namespace

using TestAssistantBoard = StudentBoardProbe<AssistantClassBoard>;

class tst_AssistantClassBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void changeWaitsForTheTeacher_data();
    void changeWaitsForTheTeacher();
    void changeWithoutATeacherFails();
    void teacherAnswersOnlyAnAssistant_data();
    void teacherAnswersOnlyAnAssistant();

    void studentBoardTakesTheCheck_data();
    void studentBoardTakesTheCheck();
    void assistantBoardShowsTheRemoteTest();
    void rejoinKeepsTheClientType();

private:
    void setUp(const QString &role);
    bool changeToastShown() const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<RemoteDeviceCheckSession> m_checks;
};

void tst_AssistantClassBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kChangePath, [](const HttpServer::Request &) {
        return BusinessReplies::response(R"({"status":1,"data":{"stream_name":"trtc"}})", 200);
    });
}

void tst_AssistantClassBoard::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    RemoteDeviceCheckSession::soleInstance = nullptr;
    m_checks.reset();
    m_room.reset();
}

void tst_AssistantClassBoard::setUp(const QString &role)
{
    m_loopback.server().clearRequests();
    m_context = enterOngoingClass(m_loopback, role);
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), role);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
    // The boards connect to the session when they are made.
    m_checks = std::make_unique<RemoteDeviceCheckSession>();
    RemoteDeviceCheckSession::soleInstance = m_checks.get();
    m_checks->onStreamContextInitialized();
    m_checks->startSession();
}

bool tst_AssistantClassBoard::changeToastShown() const
{
    return toastShowsTextOf(QStringLiteral("streamServiceAPICallFailed"));
}

void tst_AssistantClassBoard::changeWaitsForTheTeacher_data()
{
    QTest::addColumn<QString>("ack");
    QTest::addColumn<bool>("obeyed");

    const QString api = QStringLiteral("notifyChangeStreamServiceAck");
    QTest::newRow("teacher acknowledges") << notice(api, "trtc", kTeacher, kTeacher) << true;
    QTest::newRow("acknowledgement without sender field")
            << notice(api, "trtc", kTeacher, QString()) << true;
    QTest::newRow("no answer") << QString() << false;
    QTest::newRow("a student acknowledges") << notice(api, "trtc", "s2", "s2") << false;
    QTest::newRow("sent in the teacher's name") << notice(api, "trtc", kTeacher, "s2") << false;
    QTest::newRow("another engine acknowledged") << notice(api, "qx", kTeacher, kTeacher) << false;
}

void tst_AssistantClassBoard::changeWaitsForTheTeacher()
{
    QFETCH(QString, ack);
    QFETCH(bool, obeyed);
    setUp(QStringLiteral("assistant"));
    auto *board = new TestAssistantBoard(m_window.get());
    board->setTimeScale(0.001);
    board->setup();
    QSignalSpy leaves(board, &ClassBoard::signal_leave);

    board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
    // The teacher is asked, not the business server.
    const QList<QJsonObject> asked = m_room->sent(QStringLiteral("notifyChangeStreamService"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.constFirst().value("serviceName").toString(), QStringLiteral("trtc"));
    QCOMPARE(asked.constFirst().value("fromActorId").toString(), QStringLiteral("me"));
    QCOMPARE(m_room->im.messages.constLast().target, kTeacher);
    QCOMPARE(board->m_contentStateKey, QStringLiteral("chaningStreamServiceHint"));
    QVERIFY(isMasked(board));
    QVERIFY(m_context->classController->isChangingStreamSdk());

    if (!ack.isEmpty())
        m_room->receive(ack);
    if (obeyed) {
        QVERIFY(!m_context->classController->isChangingStreamSdk());
        QVERIFY(!isMasked(board));
        // A second request starts a new wait rather than being refused.
        board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
        QCOMPARE(m_room->sent(QStringLiteral("notifyChangeStreamService")).size(), 2);
    } else {
        // The wait ends unanswered: the change failed.
        QTRY_VERIFY(changeToastShown());
        QVERIFY(!m_context->classController->isChangingStreamSdk());
        QVERIFY(!isMasked(board));
    }
    QCOMPARE(m_loopback.server().requests(kChangePath).size(), 0);
    QCOMPARE(leaves.count(), 0);
}

void tst_AssistantClassBoard::changeWithoutATeacherFails()
{
    setUp(QStringLiteral("assistant"));
    m_context->currentClass->teacherId.clear();
    auto *board = new TestAssistantBoard(m_window.get());
    board->setup();

    board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
    QVERIFY(m_room->sent(QStringLiteral("notifyChangeStreamService")).isEmpty());
    QVERIFY(!m_context->classController->isChangingStreamSdk());
    QTRY_VERIFY(changeToastShown());
}

void tst_AssistantClassBoard::teacherAnswersOnlyAnAssistant_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("log");

    const QString api = QStringLiteral("notifyChangeStreamService");
    QTest::newRow("assistant asks") << notice(api, "trtc", "a1", "a1") << true << QString();
    QTest::newRow("student asks") << notice(api, "trtc", "s2", "s2") << false
                                  << "not from an assistant, ignored";
    QTest::newRow("sent in an assistant's name")
            << notice(api, "trtc", "a1", "s2") << false << "on behalf of someone else";
    QTest::newRow("engine already running") << notice(api, "zego", "a1", "a1") << false
                                            << "-- has changed to the notified stream service";
}

void tst_AssistantClassBoard::teacherAnswersOnlyAnAssistant()
{
    QFETCH(QString, request);
    QFETCH(bool, answered);
    QFETCH(QString, log);
    setUp(QStringLiteral("teacher"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"a1","name":"Ann","type":"assistant"})"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"s2","name":"Sam","type":"student"})"));
    QVERIFY(UserManager::soleInstance->getAssistants().contains(QStringLiteral("a1")));
    auto *board = new TeacherClassBoard(m_window.get());
    board->setup();
    board->streamContextInitialized();
    QSignalSpy leaves(board, &ClassBoard::signal_leave);
    LogCapture logs;

    m_room->receive(request);
    const QList<QJsonObject> acks = m_room->sent(QStringLiteral("notifyChangeStreamServiceAck"));
    if (answered) {
        QCOMPARE(acks.size(), 1);
        QCOMPARE(acks.constFirst().value("serviceName").toString(), QStringLiteral("trtc"));
        QCOMPARE(acks.constFirst().value("fromActorId").toString(), QStringLiteral("me"));
        QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("a1"));
        // The teacher moves the class: the server is asked without force,
        // and its answer takes the teacher to the new engine.
        QTRY_COMPARE(leaves.count(), 1);
        const QList<HttpServer::Request> posts = m_loopback.server().requests(kChangePath);
        QCOMPARE(posts.size(), 1);
    } else {
        QVERIFY(acks.isEmpty());
        QVERIFY2(logs.contains(log), qPrintable(logs.messages().join('\n')));
        QCOMPARE(m_loopback.server().requests(kChangePath).size(), 0);
        QCOMPARE(leaves.count(), 0);
    }
}

void tst_AssistantClassBoard::studentBoardTakesTheCheck_data()
{
    QTest::addColumn<bool>("stepTestOpen");
    QTest::newRow("settings dialog opened") << false;
    QTest::newRow("open step test handed over") << true;
}

void tst_AssistantClassBoard::studentBoardTakesTheCheck()
{
    QFETCH(bool, stepTestOpen);
    setUp(QStringLiteral("student"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"a1","name":"Ann","type":"assistant"})"));
    auto *board = new StudentClassBoard(m_window.get());
    board->setup();
    const QString assistantJoins
            = QStringLiteral(R"({"actorId":"a1","actorName":"Ann","actorType":"assistant"})");
    MainWindow mainWindow;
    QStringList seen;
    DialogAnswerer answerer([&](QDialog *dialog) {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        // The assistant is connected while the dialog is open; the
        // assistant's client joining again ends the check and the dialog.
        QVERIFY(m_checks->checkedController());
        board->userJoined(assistantJoins);
        QVERIFY(!dialog->isVisible());
    });
    std::unique_ptr<StepDeviceTestDialog> stepTest;
    if (stepTestOpen) {
        stepTest = std::make_unique<StepDeviceTestDialog>(
                m_context->classController->getDeviceController(), true, board);
        stepTest->setup();
        stepTest->show();
        QVERIFY(stepTest->headerLabel()->isHidden());
    }

    m_room->receive(deviceCheck(R"({"cmd": "checkDevices"})", "a1", "assistant"));
    QTRY_VERIFY(!m_room->sent(QStringLiteral("checkDevices")).isEmpty());
    const QJsonObject ack
            = m_room->sent(QStringLiteral("checkDevices")).constFirst().value("command").toObject();
    QCOMPARE(ack.value("cmd").toString(), QStringLiteral("checkDevicesAck"));
    QCOMPARE(ack.value("result").toInt(), 1);
    QCOMPARE(m_room->im.messages.constFirst().target, QStringLiteral("a1"));
    QVERIFY(toastShowsTextOf(QStringLiteral("deviceCheckByRemoteAssistant")));

    if (stepTestOpen) {
        // The open test goes on under the assistant's hand.
        QVERIFY(seen.isEmpty());
        QVERIFY(!stepTest->headerLabel()->isHidden());
        QVERIFY(m_checks->checkedController());
        // Another member joining changes nothing.
        board->userJoined(R"({"actorId":"s2","actorName":"Sam","actorType":"student"})");
        QVERIFY(stepTest->isVisible());
        board->userJoined(assistantJoins);
        QVERIFY(!stepTest->isVisible());
    } else {
        QTRY_COMPARE(seen, QStringList{"SetupDlg"});
    }
    // The check ends with notice to the assistant.
    QVERIFY(!m_checks->checkedController());
    const QJsonObject close
            = m_room->sent(QStringLiteral("checkDevices")).constLast().value("command").toObject();
    QCOMPARE(close.value("cmd").toString(), QStringLiteral("closeCheckDevices"));
    QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("a1"));
}

void tst_AssistantClassBoard::assistantBoardShowsTheRemoteTest()
{
    setUp(QStringLiteral("assistant"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"s1","name":"Sue","type":"student"})"));
    auto *board = new TestAssistantBoard(m_window.get());
    board->setup();
    MainWindow mainWindow;
    QStringList seen;
    DialogAnswerer answerer([&](QDialog *dialog) {
        seen << QString::fromLatin1(dialog->metaObject()->className());
        auto *test = qobject_cast<StepDeviceTestDialog *>(dialog);
        QVERIFY(test);
        QVERIFY(test->isRemoteMode());
        QCOMPARE(test->deviceController(), m_checks->checkingController());
        QCOMPARE(test->headerLabel()->text(), QStringLiteral("Testing devices for Sue"));
        // Another user joining leaves the check alone; the checked student
        // joining again ends it.
        board->userJoined(R"({"actorId":"s2","actorName":"Sam","actorType":"student"})");
        QVERIFY(dialog->isVisible());
        board->userJoined(R"({"actorId":"s1","actorName":"Sue","actorType":"student"})");
        QVERIFY(!dialog->isVisible());
    });

    Q_EMIT NotificationCenter::instance()->signal_remoteCheckDevices(QStringLiteral("s1"));
    QCOMPARE(m_room->sent(QStringLiteral("checkDevices")).size(), 1);
    QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("s1"));

    m_room->receive(deviceCheck(
            R"({"cmd": "checkDevicesAck", "result": 1, "devices": []})", "s1", "student"));
    QTRY_COMPARE(seen, QStringList{"StepDeviceTestDialog"});
    QVERIFY(!m_checks->checkingController());
    const QList<QJsonObject> sent = m_room->sent(QStringLiteral("checkDevices"));
    QCOMPARE(sent.constLast().value("command").toObject().value("cmd").toString(),
             QStringLiteral("closeCheckDevices"));
    QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("s1"));
    QVERIFY(board->findChildren<StepDeviceTestDialog *>().isEmpty());
}

// The check is offered on the seats of desktop clients, known by the type
// a member's join names; the join a client says again after its session
// was lost names none.
void tst_AssistantClassBoard::rejoinKeepsTheClientType()
{
    setUp(QStringLiteral("assistant"));
    auto *board = new TestAssistantBoard(m_window.get());
    board->setup();
    board->userJoined(
            R"({"api":"join", "actorId": "s1", "actorName": "Sue", "actorType": "student", )"
            R"("clientType": "mac", "version": 5})");
    QCOMPARE(UserManager::soleInstance->getUser(QStringLiteral("s1"))->clientType,
             QStringLiteral("mac"));
    board->userJoined(
            R"({"api":"join", "actorId": "s1", "actorName": "Sue", "actorType": "student", )"
            R"("appId": "app", "roomId": "c1", "groupId": "", "groupName": "", "for": "rejoin", )"
            R"("version": 1, "canTalk": 1 })");
    QCOMPARE(UserManager::soleInstance->getUser(QStringLiteral("s1"))->clientType,
             QStringLiteral("mac"));
    // A client of another type entering names its own.
    board->userJoined(
            R"({"api":"join", "actorId": "s1", "actorName": "Sue", "actorType": "student", )"
            R"("clientType": "windows", "version": 5})");
    QCOMPARE(UserManager::soleInstance->getUser(QStringLiteral("s1"))->clientType,
             QStringLiteral("windows"));
}

QTEST_MAIN(tst_AssistantClassBoard)
#include "tst_assistantclassboard.moc"
