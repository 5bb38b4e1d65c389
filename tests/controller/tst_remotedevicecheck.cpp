#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/assistantdevicecheckcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/userdevice.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("T1");
const QString kAssistant = QStringLiteral("A1");
const QString kStudent = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S2");

const QString kCheckDevices = QStringLiteral(R"({"cmd": "checkDevices"})");
const QString kClose = QStringLiteral(R"({"cmd": "closeCheckDevices"})");

// One command as the peer's client would send it.
QString envelope(const QString &command, const QString &sender, const QString &senderType)
{
    return QStringLiteral(
                   R"({"api":"checkDevices",  "command": %1,  "actorId": "%2",  "actorType": "%3",  "version": "1.0"})")
            .arg(command, sender, senderType);
}

QString b64(const QString &text)
{
    return encodeQStringToBase64(text);
}

// A device information object as the checked side writes it.
QString deviceInfo(int type,
                   const QStringList &ids,
                   const QStringList &names,
                   const QString &current,
                   int muted = 0,
                   int testResult = 0)
{
    QStringList encodedIds, encodedNames;
    for (const QString &id : ids)
        encodedIds.append(b64(id));
    for (const QString &name : names)
        encodedNames.append(b64(name));
    return QStringLiteral(
                   R"({"type": %1, "status": 1, "muted": %2, "ids": "%3", "names": "%4", "current": "%5", "volume": 35, "testResult": %6})")
            .arg(type)
            .arg(muted)
            .arg(encodedIds.join(';'), encodedNames.join(';'), b64(current))
            .arg(testResult);
}

} // namespace

/*
 * The device check between two clients, one side at a time: the client under
 * test speaks through a real stream session over a loopback in-class
 * session, which records what is sent and to whom; the other side is
 * scripted by injecting its messages.
 */
class tst_RemoteDeviceCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // The session.
    void acceptedRequestCreatesTheCheckingController();
    void answersThatCreateNothing_data();
    void answersThatCreateNothing();
    void unansweredRequestTimesOut();
    void commandsBeforeStartAreDropped();
    void requestIsRefused_data();
    void requestIsRefused();
    void requestIsSignalledFromTheTeacherOrAnAssistant();
    void repeatedRequestWithdrawsBeforeAsking();
    void requestWhileCheckingSendsNothing();
    void closeFromAnUnrelatedUserDeletesNothing();
    void closeFromTheCheckedUserEndsTheCheck();
    void endSessionClosesTheCheckAndDropsCommands();
    void batchRoutesByTheControllersOfTheMoment();
    void acceptAndRejectAnswerTheRequester();
    void initializeFollowsEveryEngineStart();
    void unmuteRunsOnTheTeachersClient_data();
    void unmuteRunsOnTheTeachersClient();

    // The checking side.
    void changeDeviceAckSignalsOnlyAChange_data();
    void changeDeviceAckSignalsOnlyAChange();
    void choosingADeviceAsksTheCheckedUser();
    void deviceRefreshRedrawsEveryType_data();
    void deviceRefreshRedrawsEveryType();
    void remoteRequests();
    void unmuteGoesToTheTeacher();
    void mutedReportsOnlyChanges();
    void checkedUsersRecordFollows_data();
    void checkedUsersRecordFollows();
    void microphoneLevelOfTheAttachedPlayer();
    void commandsOfOtherUsersAreIgnored();

    // The checked side.
    void devicesListOnlyTestedTypes_data();
    void devicesListOnlyTestedTypes();
    void speakerInfoCarriesVolumeAndNoMute();
    void changeDeviceAcknowledgesTheCurrentDevice_data();
    void changeDeviceAcknowledgesTheCurrentDevice();
    void speakerVolumeIsClamped_data();
    void speakerVolumeIsClamped();
    void checkedSideReports();
    void checkedSideReportsMutes();
    void checkedSideIgnoresOtherSenders_data();
    void checkedSideIgnoresOtherSenders();
    void namesSurviveTheRoundTrip();

private:
    void enterAs(const QString &userId, const QString &type);
    DeviceController &localDevices();
    void receive(const QString &command, const QString &sender, const QString &senderType);
    // Runs the session's queued command processing.
    void process();
    // The commands sent so far as "target:cmd", and their objects.
    QStringList sentCommands() const;
    QList<QJsonObject> sentObjects(const QString &cmd) const;
    void clearSent() { m_room->im.messages.clear(); }
    // Makes this client check the student.
    RemoteDeviceController &checkStudent(const QStringList &devices);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<RemoteDeviceCheckSession> m_session;
};

void tst_RemoteDeviceCheck::initTestCase()
{
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
}

void tst_RemoteDeviceCheck::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"T1"})");
    m_context->currentClass->setParent(m_context.get());
    UserManager::soleInstance->addUser(kAssistant, "Assistant", "assistant", {}, {});
    UserManager::soleInstance->addUser(kTeacher, "Teacher", "teacher", {}, {});
    UserManager::soleInstance->addStudent(kStudent, "Student", {}, {});
    m_engine = std::make_unique<TestEngine>();
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    m_engine->cameras = {{"c1", "USB Cam"}, {"c2", "FaceTime HD"}};
    m_engine->microphones = {{"m1", "USB Mic"}};
    m_engine->speakers = {{"s1", "Headphones"}};
    StreamContext::streamContext = m_engine.get();
    StreamContext::setSystemOutput({[] { return 42; },
                                    [](int) {},
                                    [] { return false; },
                                    [](bool) {
                                    }});
    RemoteDeviceCheckSession::setRequestTimeoutScale(1.0);
}

void tst_RemoteDeviceCheck::cleanup()
{
    m_session.reset();
    m_room.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

void tst_RemoteDeviceCheck::enterAs(const QString &userId, const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","type":"%2"})").arg(userId, type));
    m_room = std::make_unique<LoopbackStreamRoom>(userId, type);
    m_session = std::make_unique<RemoteDeviceCheckSession>();
    m_session->onStreamContextInitialized();
    m_session->startSession();
}

DeviceController &tst_RemoteDeviceCheck::localDevices()
{
    if (!m_context->classController) {
        m_context->classController = new StudentClassController; // the context deletes it
        m_context->classController->getDeviceController()->refreshDevices();
    }
    return *m_context->classController->getDeviceController();
}

void tst_RemoteDeviceCheck::receive(const QString &command,
                                    const QString &sender,
                                    const QString &senderType)
{
    m_room->receive(envelope(command, sender, senderType));
}

void tst_RemoteDeviceCheck::process()
{
    QCoreApplication::sendPostedEvents(m_session.get(),
                                       RemoteDeviceCheckSession::CommandArrivedEvent::kType);
}

QStringList tst_RemoteDeviceCheck::sentCommands() const
{
    QStringList commands;
    for (const LoopbackImSession::Message &message : m_room->im.messages) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        if (object.value("api").toString() == QLatin1String("checkDevices"))
            commands.append(message.target + ':'
                            + object.value("command").toObject().value("cmd").toString());
    }
    return commands;
}

QList<QJsonObject> tst_RemoteDeviceCheck::sentObjects(const QString &cmd) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &object : m_room->sent(QStringLiteral("checkDevices"))) {
        const QJsonObject command = object.value("command").toObject();
        if (command.value("cmd").toString() == cmd)
            found.append(command);
    }
    return found;
}

RemoteDeviceController &tst_RemoteDeviceCheck::checkStudent(const QStringList &devices)
{
    m_session->requestRemoteCheckDevice(kStudent);
    receive(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 1, "devices": [%1]})")
                    .arg(devices.join(',')),
            kStudent,
            "student");
    process();
    clearSent();
    return *m_session->checkingController();
}

// ---- The session ----

void tst_RemoteDeviceCheck::acceptedRequestCreatesTheCheckingController()
{
    enterAs(kAssistant, "assistant");
    QSignalSpy accepted(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckAccept);

    QVERIFY(m_session->requestRemoteCheckDevice(kStudent));
    QCOMPARE(sentCommands(), QStringList{"S1:checkDevices"});
    const QString camera = QStringLiteral("Cam; 前置摄像头");
    receive(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 1, "devices": [%1,%2]})")
                    .arg(deviceInfo(1, {"c;1", "c2"}, {camera, "Other"}, "c;1", 1, 1),
                         deviceInfo(3, {"s1"}, {"Headphones"}, "s1")),
            kStudent,
            "student");
    QVERIFY(accepted.isEmpty()); // handled from the posted event, not in the session's call
    process();

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), kStudent);
    RemoteDeviceController *remote = m_session->checkingController();
    QVERIFY(remote);
    QCOMPARE(remote->checkedUser(), kStudent);
    QCOMPARE(remote->remoteDevices(StreamDeviceType_Camera),
             (QHash<QString, QString>{{"c;1", camera}, {"c2", "Other"}}));
    QCOMPARE(remote->remoteCurrentId(StreamDeviceType_Camera), QStringLiteral("c;1"));
    QCOMPARE(remote->getDeviceTestResult("c;1"), 1);
    QVERIFY(remote->isRemoteVideoMuted());
    QCOMPARE(remote->remoteSpeakerVolume(), 35);
    QVERIFY(remote->needTestCamera());
    QVERIFY(!remote->needTestMicrophone());
    QVERIFY(remote->needTestSpeaker());
    QVERIFY(remote->isRemoteDevicesRefreshed());
    QVERIFY(!remote->needShowDeviceDialog());
    // It stands for a user in the class room.
    QVERIFY(remote->isInClassRoom());
    QCOMPARE(m_session->requestedUser(), kStudent);
}

void tst_RemoteDeviceCheck::answersThatCreateNothing_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("rejections");

    QTest::newRow("refused") << kStudent << 0 << 1;
    QTest::newRow("busy answer of another value") << kStudent << 2 << 1;
    QTest::newRow("acceptance from a user not asked") << kOtherStudent << 1 << 0;
    QTest::newRow("refusal from a user not asked") << kOtherStudent << 0 << 0;
}

void tst_RemoteDeviceCheck::answersThatCreateNothing()
{
    QFETCH(QString, sender);
    QFETCH(int, result);
    enterAs(kAssistant, "assistant");
    QSignalSpy rejected(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRejected);
    QSignalSpy accepted(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckAccept);

    m_session->requestRemoteCheckDevice(kStudent);
    receive(QStringLiteral(R"({"cmd": "checkDevicesAck", "result": %1, "devices": []})")
                    .arg(result),
            sender,
            "student");
    process();

    QTEST(int(rejected.count()), "rejections");
    QVERIFY(accepted.isEmpty());
    QVERIFY(!m_session->checkingController());
    QCOMPARE(m_session->requestedUser(), kStudent);
}

void tst_RemoteDeviceCheck::unansweredRequestTimesOut()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceCheckSession::setRequestTimeoutScale(0.0005);
    QSignalSpy timedOut(m_session.get(),
                        &RemoteDeviceCheckSession::signal_deviceCheckRequestTimeout);

    m_session->requestRemoteCheckDevice(kStudent);

    QTRY_COMPARE_WITH_TIMEOUT(timedOut.count(), 1, 10000);
    QCOMPARE(sentCommands(), (QStringList{"S1:checkDevices", "S1:closeCheckDevices"}));
    QVERIFY(m_session->requestedUser().isEmpty());
}

void tst_RemoteDeviceCheck::commandsBeforeStartAreDropped()
{
    enterAs(kStudent, "student");
    m_session->endSession();
    QSignalSpy requested(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRequest);

    receive(kCheckDevices, kAssistant, "assistant");
    process();
    m_session->startSession();
    process();

    QVERIFY(requested.isEmpty());
    QVERIFY(sentCommands().isEmpty());
}

void tst_RemoteDeviceCheck::requestIsRefused_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("senderType");
    QTest::addColumn<bool>("alreadyChecked");

    QTest::newRow("already being checked") << kAssistant << "assistant" << true;
    QTest::newRow("a student") << kOtherStudent << "student" << false;
    QTest::newRow("a user who only claims to be an assistant") << "X9"
                                                               << "assistant" << false;
}

void tst_RemoteDeviceCheck::requestIsRefused()
{
    QFETCH(QString, sender);
    QFETCH(QString, senderType);
    enterAs(kStudent, "student");
    localDevices();
    QFETCH(bool, alreadyChecked);
    if (alreadyChecked)
        m_session->acceptRemoteCheckDevice(kTeacher, "teacher");
    clearSent();
    QSignalSpy requested(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRequest);

    receive(kCheckDevices, sender, senderType);
    process();

    QVERIFY(requested.isEmpty());
    const QList<QJsonObject> answers = sentObjects("checkDevicesAck");
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value("result").toInt(-1), 0);
    QVERIFY(!answers.first().contains("devices"));
    QCOMPARE(sentCommands(), QStringList{sender + ":checkDevicesAck"});
}

void tst_RemoteDeviceCheck::requestIsSignalledFromTheTeacherOrAnAssistant()
{
    enterAs(kStudent, "student");
    QSignalSpy requested(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRequest);

    receive(kCheckDevices, kAssistant, "assistant");
    receive(kCheckDevices, kTeacher, "teacher");
    process();

    QCOMPARE(requested.count(), 2);
    QCOMPARE(requested.at(0), (QList<QVariant>{kAssistant, "assistant"}));
    QCOMPARE(requested.at(1), (QList<QVariant>{kTeacher, "teacher"}));
    QVERIFY(sentCommands().isEmpty());
}

void tst_RemoteDeviceCheck::repeatedRequestWithdrawsBeforeAsking()
{
    enterAs(kAssistant, "assistant");

    QVERIFY(m_session->requestRemoteCheckDevice(kStudent));
    QVERIFY(m_session->requestRemoteCheckDevice(kStudent));
    QVERIFY(m_session->requestRemoteCheckDevice(kOtherStudent));

    QCOMPARE(sentCommands(),
             (QStringList{"S1:checkDevices",
                          "S1:closeCheckDevices",
                          "S1:checkDevices",
                          "S1:closeCheckDevices",
                          "S2:checkDevices"}));
    QCOMPARE(m_session->requestedUser(), kOtherStudent);

    m_session->stopRequestRemoteCheckDevice(true);
    QCOMPARE(sentCommands().size(), 5);
    QVERIFY(m_session->requestedUser().isEmpty());
}

void tst_RemoteDeviceCheck::requestWhileCheckingSendsNothing()
{
    enterAs(kAssistant, "assistant");
    checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});

    QVERIFY(!m_session->requestRemoteCheckDevice(kOtherStudent));
    QVERIFY(sentCommands().isEmpty());
    QCOMPARE(m_session->requestedUser(), kStudent);
}

void tst_RemoteDeviceCheck::closeFromAnUnrelatedUserDeletesNothing()
{
    enterAs(kAssistant, "assistant");
    checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});
    localDevices();
    m_session->acceptRemoteCheckDevice(kTeacher, "teacher");
    QSignalSpy closed(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckClosed);

    receive(kClose, kOtherStudent, "student");
    process();

    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), kOtherStudent);
    QVERIFY(m_session->checkingController());
    QVERIFY(m_session->checkedController());
    QCOMPARE(m_session->requestedUser(), kStudent);
}

void tst_RemoteDeviceCheck::closeFromTheCheckedUserEndsTheCheck()
{
    enterAs(kAssistant, "assistant");
    checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});
    bool controllerAtSignal = false;
    connect(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckClosed, this, [&] {
        controllerAtSignal = m_session->checkingController() != nullptr;
    });

    receive(kClose, kStudent, "student");
    process();

    QVERIFY(controllerAtSignal);
    QVERIFY(!m_session->checkingController());
    QVERIFY(m_session->requestedUser().isEmpty());
    QVERIFY(sentCommands().isEmpty());
}

void tst_RemoteDeviceCheck::endSessionClosesTheCheckAndDropsCommands()
{
    enterAs(kAssistant, "assistant");
    checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});
    QSignalSpy closed(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    QSignalSpy requested(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRequest);
    receive(kCheckDevices, kTeacher, "teacher"); // queued, never handled

    m_session->endSession();
    receive(kCheckDevices, kTeacher, "teacher");
    process();

    QCOMPARE(sentCommands(), QStringList{"S1:closeCheckDevices"});
    QVERIFY(!m_session->checkingController());
    QVERIFY(closed.isEmpty());
    QVERIFY(requested.isEmpty());
}

void tst_RemoteDeviceCheck::batchRoutesByTheControllersOfTheMoment()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});
    QSignalSpy retests(&remote, &RemoteDeviceController::signal_remoteRetest);
    QSignalSpy closed(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    QSignalSpy requested(m_session.get(), &RemoteDeviceCheckSession::signal_deviceCheckRequest);

    // One batch: handled in arrival order from the first event; the command
    // after the close finds no controller and is dropped.
    receive(QStringLiteral(R"({"cmd": "retest", "type":2})"), kStudent, "student");
    receive(kCheckDevices, kTeacher, "teacher");
    receive(kClose, kStudent, "student");
    receive(QStringLiteral(R"({"cmd": "retest", "type":1})"), kStudent, "student");
    QCoreApplication::sendPostedEvents(m_session.get(),
                                       RemoteDeviceCheckSession::CommandArrivedEvent::kType);

    QCOMPARE(retests.count(), 1);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_session->checkingController());
}

void tst_RemoteDeviceCheck::acceptAndRejectAnswerTheRequester()
{
    enterAs(kStudent, "student");
    localDevices();

    m_session->rejectRemoteCheckDevice(kAssistant);
    m_session->acceptRemoteCheckDevice(kAssistant, "assistant");
    m_session->acceptRemoteCheckDevice(kTeacher, "teacher"); // already being checked
    m_session->rejectRemoteCheckDevice(kTeacher);

    QCOMPARE(sentCommands(), (QStringList{"A1:checkDevicesAck", "A1:checkDevicesAck"}));
    const QList<QJsonObject> answers = sentObjects("checkDevicesAck");
    QCOMPARE(answers.at(0).value("result").toInt(-1), 0);
    QCOMPARE(answers.at(1).value("result").toInt(), 1);
    QCOMPARE(answers.at(1).value("devices").toArray().size(), 3);
    QCOMPARE(m_session->checkedController()->checkingUser(), kAssistant);

    clearSent();
    m_session->closeCurrentRemoteCheckDevice();
    QCOMPARE(sentCommands(), QStringList{"A1:closeCheckDevices"});
    QVERIFY(!m_session->checkedController());
}

void tst_RemoteDeviceCheck::initializeFollowsEveryEngineStart()
{
    enterAs(kStudent, "student");
    StreamContext::initialized = true;
    RemoteDeviceCheckSession::initialize();
    RemoteDeviceCheckSession::initialize();
    StreamContext::initialized = false;
    RemoteDeviceCheckSession *sole = RemoteDeviceCheckSession::soleInstance;
    QVERIFY(sole);
    sole->startSession();
    QSignalSpy requested(sole, &RemoteDeviceCheckSession::signal_deviceCheckRequest);

    receive(kCheckDevices, kAssistant, "assistant");
    QCoreApplication::sendPostedEvents(sole, RemoteDeviceCheckSession::CommandArrivedEvent::kType);
    QCOMPARE(requested.count(), 1);

    // A later engine start brings another stream session.
    LoopbackStreamRoom next(kStudent, "student");
    Q_EMIT StreamContext::signalObject()->signal_initializeSuccessed();
    next.receive(envelope(kCheckDevices, kTeacher, "teacher"));
    QCoreApplication::sendPostedEvents(sole, RemoteDeviceCheckSession::CommandArrivedEvent::kType);
    QCOMPARE(requested.count(), 2);
    sole->endSession();
}

void tst_RemoteDeviceCheck::unmuteRunsOnTheTeachersClient_data()
{
    QTest::addColumn<QString>("self");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("senderType");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sentApi");

    const QString microphone = R"({"cmd": "unmute", "type": 2, "actorId":"S1"})";
    const QString camera = R"({"cmd": "unmute", "type": 1, "actorId":"S1"})";
    QTest::newRow("microphone") << kTeacher << kAssistant << "assistant" << microphone
                                << "muteAudio";
    QTest::newRow("camera") << kTeacher << kAssistant << "assistant" << camera << "muteVideo";
    QTest::newRow("speaker") << kTeacher << kAssistant << "assistant"
                             << R"({"cmd": "unmute", "type": 3, "actorId":"S1"})" << QString();
    QTest::newRow("sender type not assistant")
            << kTeacher << kAssistant << "teacher" << microphone << QString();
    QTest::newRow("assistant unknown to the registry") << kTeacher << "X9"
                                                       << "assistant" << microphone << QString();
    QTest::newRow("not the class's teacher")
            << "T9" << kAssistant << "assistant" << microphone << QString();
    QTest::newRow("not a student of the class")
            << kTeacher << kAssistant << "assistant"
            << R"({"cmd": "unmute", "type": 2, "actorId":"A1"})" << QString();
}

void tst_RemoteDeviceCheck::unmuteRunsOnTheTeachersClient()
{
    QFETCH(QString, self);
    QFETCH(QString, sender);
    QFETCH(QString, senderType);
    QFETCH(QString, command);
    QFETCH(QString, sentApi);
    enterAs(self, "teacher");
    // The student's microphone and camera are known as muted here.
    localDevices().muteAudio(true, kStudent, false, false, false);
    localDevices().muteVideo(true, kStudent, false);
    clearSent();

    receive(command, sender, senderType);
    process();

    QStringList apis;
    for (const LoopbackImSession::Message &message : m_room->im.messages)
        apis.append(
                QJsonDocument::fromJson(message.message.toUtf8()).object().value("api").toString());
    apis.removeAll(QString());
    if (sentApi.isEmpty()) {
        QCOMPARE(apis, QStringList());
        return;
    }
    QVERIFY2(apis.contains(sentApi), qPrintable(apis.join(',')));
    const QJsonObject unmute = m_room->sent(sentApi).first();
    QCOMPARE(unmute.value("actorId").toString(), kStudent);
    QCOMPARE(unmute.value("muted").toInt(-1), 0);
}

// ---- The checking side ----

void tst_RemoteDeviceCheck::changeDeviceAckSignalsOnlyAChange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("signalled");

    QTest::newRow("camera repeated") << 1 << "c1" << QString();
    QTest::newRow("camera changed") << 1 << "c2"
                                    << "camera:c2";
    QTest::newRow("microphone changed") << 2 << "m9"
                                        << "microphone:m9";
    QTest::newRow("speaker changed") << 3 << "s2"
                                     << "speaker:s2";
    QTest::newRow("no device type") << 4 << "x" << QString();
}

void tst_RemoteDeviceCheck::changeDeviceAckSignalsOnlyAChange()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(1, {"c1", "c2"}, {"A", "B"}, "c1"),
                                                   deviceInfo(2, {"m1"}, {"Mic"}, "m1"),
                                                   deviceInfo(3, {"s1"}, {"Spk"}, "s1")});
    QStringList caught;
    connect(&remote, &DeviceController::signal_cameraChanged, this, [&](const QString &changed) {
        caught << "camera:" + changed;
    });
    connect(&remote,
            &DeviceController::signal_microphoneChanged,
            this,
            [&](const QString &changed) { caught << "microphone:" + changed; });
    connect(&remote, &DeviceController::signal_speakerChanged, this, [&](const QString &changed) {
        caught << "speaker:" + changed;
    });

    receive(QStringLiteral(R"({"cmd": "changeDeviceAck", "type": %1, "id": "%2"})")
                    .arg(type)
                    .arg(b64(id)),
            kStudent,
            "student");
    process();

    QFETCH(QString, signalled);
    QCOMPARE(caught.join(','), signalled);
    if (!signalled.isEmpty())
        QCOMPARE(remote.remoteCurrentId(StreamDeviceType(type)), id);
}

void tst_RemoteDeviceCheck::choosingADeviceAsksTheCheckedUser()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(1, {"c1", "c2"}, {"A", "B"}, "c1")});
    QSignalSpy changed(&remote, &DeviceController::signal_cameraChanged);

    remote.updateCurrentCamera("c1"); // already current
    QVERIFY(sentCommands().isEmpty());

    remote.updateCurrentCamera("c;2");
    QCOMPARE(sentCommands(), QStringList{"S1:changeDevice"});
    const QJsonObject request = sentObjects("changeDevice").first();
    QCOMPARE(request.value("type").toInt(), 1);
    QCOMPARE(decodeFromBase64(request.value("id").toString()), QStringLiteral("c;2"));
    QCOMPARE(remote.remoteCurrentId(StreamDeviceType_Camera), QStringLiteral("c;2"));
    QVERIFY(changed.isEmpty());

    // The checked side could not switch and names the camera still in use.
    receive(QStringLiteral(R"({"cmd": "changeDeviceAck", "type": 1, "id": "%1"})").arg(b64("c1")),
            kStudent,
            "student");
    process();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(remote.remoteCurrentId(StreamDeviceType_Camera), QStringLiteral("c1"));
}

void tst_RemoteDeviceCheck::deviceRefreshRedrawsEveryType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("current");

    QTest::newRow("camera") << 1 << "c9";
    QTest::newRow("all devices") << 0 << "c1";
    QTest::newRow("unknown type") << 4 << "c1";
}

void tst_RemoteDeviceCheck::deviceRefreshRedrawsEveryType()
{
    QFETCH(int, type);
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(1, {"c1"}, {"A"}, "c1")});
    QSignalSpy redraw(&remote, &DeviceController::signal_deviceStateChanged);

    receive(QStringLiteral(R"({"cmd": "deviceRefresh", "type":%1, "device":%2})")
                    .arg(type)
                    .arg(deviceInfo(1, {"c9"}, {"New"}, "c9")),
            kStudent,
            "student");
    process();

    QCOMPARE(redraw.count(), 1);
    QCOMPARE(redraw.at(0).at(0).value<StreamDeviceType>(), StreamDeviceType(type));
    QCOMPARE(redraw.at(0).at(2).value<StreamDeviceWorkingState>(),
             StreamDeviceWorkingState_ListChanged);
    QTEST(remote.remoteCurrentId(StreamDeviceType_Camera), "current");
}

void tst_RemoteDeviceCheck::remoteRequests()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(3, {"s;1"}, {"Spk"}, "s;1")});
    QSignalSpy results(&remote, &RemoteDeviceController::signal_testResult);

    remote.checkDevice(StreamDeviceType_Microphone);
    remote.retestRemoteDevice(StreamDeviceType_Speaker);
    remote.refreshDevices();
    remote.changeRemoteSpeakerVolume(70);
    QCOMPARE(sentCommands(),
             (QStringList{"S1:changeType",
                          "S1:retestDevice",
                          "S1:refreshDevices",
                          "S1:changeSpeakerVolume"}));
    QCOMPARE(sentObjects("changeType").first().value("type").toInt(), 2);
    QCOMPARE(sentObjects("retestDevice").first().value("type").toInt(), 3);
    const QJsonObject volume = sentObjects("changeSpeakerVolume").first();
    QCOMPARE(decodeFromBase64(volume.value("speakerId").toString()), QStringLiteral("s;1"));
    QCOMPARE(volume.value("volume").toInt(), 70);
    QCOMPARE(remote.remoteSpeakerVolume(), 70);

    receive(QStringLiteral(R"({"cmd": "testResult", "type":3, "id": "%1", "result": 2})")
                    .arg(b64("s;1")),
            kStudent,
            "student");
    process();
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(1).toString(), QStringLiteral("s;1"));
    QCOMPARE(results.at(0).at(2).toInt(), 2);
    QCOMPARE(remote.getDeviceTestResult("s;1"), 2);
}

void tst_RemoteDeviceCheck::unmuteGoesToTheTeacher()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent(
            {deviceInfo(1, {"c1"}, {"A"}, "c1", 1), deviceInfo(2, {"m1"}, {"Mic"}, "m1", 1)});

    remote.muteAudio(true, QString());      // muting is not offered
    remote.muteAudio(false, kOtherStudent); // not the checked user
    QVERIFY(sentCommands().isEmpty());

    remote.muteAudio(false, QString());
    remote.muteVideo(false, kStudent);
    remote.muteAudio(false, QString()); // no longer known as muted
    QCOMPARE(sentCommands(), (QStringList{"T1:unmute", "T1:unmute"}));
    const QList<QJsonObject> unmutes = sentObjects("unmute");
    QCOMPARE(unmutes.at(0).value("type").toInt(), 2);
    QCOMPARE(unmutes.at(0).value("actorId").toString(), kStudent);
    QCOMPARE(unmutes.at(1).value("type").toInt(), 1);
    QVERIFY(!remote.isRemoteAudioMuted());
    QVERIFY(!remote.isRemoteVideoMuted());
}

void tst_RemoteDeviceCheck::mutedReportsOnlyChanges()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent(
            {deviceInfo(1, {"c1"}, {"A"}, "c1", 1), deviceInfo(2, {"m1"}, {"Mic"}, "m1", 0)});
    QSignalSpy audio(&remote, &DeviceController::signal_audioMuted);
    QSignalSpy video(&remote, &DeviceController::signal_videoMuted);
    QVERIFY(remote.isAppAudioMuted());
    QVERIFY(!remote.isCurrentMicrophoneMuted());
    const QString muted = QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})");

    receive(muted.arg(2).arg(0), kStudent, "student"); // known already
    receive(muted.arg(1).arg(1), kStudent, "student"); // known already
    receive(muted.arg(2).arg(1), kStudent, "student");
    receive(muted.arg(1).arg(0), kStudent, "student");
    receive(muted.arg(3).arg(1), kStudent, "student");
    process();

    QCOMPARE(audio.count(), 1);
    QCOMPARE(audio.at(0).at(0).toBool(), true);
    QCOMPARE(video.count(), 1);
    QCOMPARE(video.at(0).at(0).toBool(), false);
    QVERIFY(remote.isCurrentMicrophoneMuted());
    QVERIFY(!remote.isAppAudioMuted());
    QVERIFY(!remote.isCurrentSpeakerMuted());
}

void tst_RemoteDeviceCheck::checkedUsersRecordFollows_data()
{
    // A received command, or empty for the unmute asked of the teacher.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("status");

    const QString refresh = QStringLiteral(
            R"({"cmd": "deviceRefresh", "type": %1, "device": {"type": %1, "status": %2, )"
            R"("muted": %3, "ids": "", "names": "", "current": ""}})");
    QTest::newRow("microphone unmuted")
            << R"({"cmd": "muted", "type": 2, "result": 0})" << false << false << 1;
    QTest::newRow("camera muted") << R"({"cmd": "muted", "type": 1, "result": 1})" << true << true
                                  << 2;
    // The status decides where it knows the mute.
    QTest::newRow("microphone reported open though muted")
            << refresh.arg(2).arg(1).arg(1) << false << false << 1;
    QTest::newRow("camera without permission") << refresh.arg(1).arg(4).arg(1) << true << true << 4;
    QTest::newRow("microphone unmuted through the teacher") << QString() << false << false << 1;
}

void tst_RemoteDeviceCheck::checkedUsersRecordFollows()
{
    QFETCH(QString, command);
    QFETCH(bool, video);
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent(
            {deviceInfo(1, {"c1"}, {"A"}, "c1", 0), deviceInfo(2, {"m1"}, {"Mic"}, "m1", 1)});
    // A record of the student, its microphone closed by a mute.
    remote.updateAudioMuteState(kStudent, true);
    UserDevice *record = remote.userDevices().value(kStudent);
    QVERIFY(record);
    QVERIFY(record->audioMuted);

    if (command.isEmpty()) {
        remote.muteAudio(false, QString());
    } else {
        receive(command, kStudent, "student");
        process();
    }

    QTEST(video ? record->videoMuted : record->audioMuted, "muted");
    QTEST(video ? record->videoStatus : record->audioStatus, "status");
    QVERIFY(!(video ? record->videoMuteUnsettled : record->audioMuteUnsettled));
    QVERIFY(!record->audioMutedForAll);
}

void tst_RemoteDeviceCheck::microphoneLevelOfTheAttachedPlayer()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(2, {"m1"}, {"Mic"}, "m1")});
    QSignalSpy levels(&remote, &RemoteDeviceController::signal_remoteVolumeChanged);
    auto player = std::make_unique<TestPlayerAdapter>();
    TestPlayerAdapter otherPlayer;
    StreamContextSignal *engine = StreamContext::signalObject();

    Q_EMIT engine->signal_streamVolumedChanged({{player.get(), StreamVolumeLevel_3}});
    remote.attachPlayer(player.get());
    Q_EMIT engine->signal_streamVolumedChanged({{&otherPlayer, StreamVolumeLevel_5}});
    Q_EMIT engine->signal_streamVolumedChanged(
            {{&otherPlayer, StreamVolumeLevel_5}, {player.get(), StreamVolumeLevel_3}});
    QObject *gone = player.get();
    player.reset();
    Q_EMIT engine->signal_streamVolumedChanged({{gone, StreamVolumeLevel_8}});

    QCOMPARE(levels.count(), 1);
    QCOMPARE(levels.at(0).at(0).toInt(), 75);
}

void tst_RemoteDeviceCheck::commandsOfOtherUsersAreIgnored()
{
    enterAs(kAssistant, "assistant");
    RemoteDeviceController &remote = checkStudent({deviceInfo(1, {"c1"}, {"A"}, "c1")});
    QSignalSpy refreshed(&remote, &RemoteDeviceController::signal_deviceRefresed);

    remote.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "devicesInfo", "devices": []})"), kOtherStudent, "student");
    QVERIFY(refreshed.isEmpty());
    QVERIFY(remote.needTestCamera());

    // The type is not compared; an empty list leaves nothing to choose.
    remote.onDeviceCheckCommandReceived(QStringLiteral(R"({"cmd": "devicesInfo", "devices": [%1]})")
                                                .arg(deviceInfo(1, {}, {}, QString())),
                                        kStudent,
                                        "other");
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(remote.remoteDevices(StreamDeviceType_Camera).isEmpty());
}

// ---- The checked side ----

void tst_RemoteDeviceCheck::devicesListOnlyTestedTypes_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("types");

    QTest::newRow("everything") << QStringList{"camera", "microphone", "speaker"}
                                << QList<int>{1, 2, 3};
    QTest::newRow("only the microphone") << QStringList{"microphone"} << QList<int>{2};
    QTest::newRow("nothing") << QStringList() << QList<int>();
}

void tst_RemoteDeviceCheck::devicesListOnlyTestedTypes()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, types);
    enterAs(kStudent, "student");
    m_engine->setTestItems(items);
    localDevices();
    AssistantDeviceCheckController checked(kAssistant, "assistant");

    const QString devices = checked.getDevices();
    if (types.isEmpty())
        QCOMPARE(devices, QStringLiteral("[]"));
    if (types.size() == 1)
        QVERIFY(!devices.contains(QLatin1String("},")));
    const QJsonArray array = QJsonDocument::fromJson(devices.toUtf8()).array();
    QList<int> listed;
    for (const QJsonValue &device : array)
        listed.append(device.toObject().value("type").toInt());
    QCOMPARE(listed, types);
}

void tst_RemoteDeviceCheck::speakerInfoCarriesVolumeAndNoMute()
{
    enterAs(kStudent, "student");
    DeviceController &local = localDevices();
    local.setDeviceTestResult(local.currentSpeakerId(), DeviceController::DeviceTestResult_Fault);
    AssistantDeviceCheckController checked(kAssistant, "assistant");

    const QJsonObject speaker = QJsonDocument::fromJson(checked.getSpeakerInfo().toUtf8()).object();
    QCOMPARE(speaker.value("type").toInt(), 3);
    QCOMPARE(speaker.value("muted").toInt(-1), 0);
    QCOMPARE(speaker.value("volume").toInt(), 42);
    QCOMPARE(speaker.value("testResult").toInt(), 2);
    QCOMPARE(decodeFromBase64(speaker.value("current").toString()), QStringLiteral("s1"));
    QCOMPARE(speaker.value("status").toInt(), int(local.getSpeakerStatus()));
    QCOMPARE(decodeFromBase64(speaker.value("names").toString()), QStringLiteral("Headphones"));
}

void tst_RemoteDeviceCheck::changeDeviceAcknowledgesTheCurrentDevice_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("current");

    QTest::newRow("switched") << QStringList{"camera"} << "c2"
                              << "c2";
    QTest::newRow("already current") << QStringList{"camera"} << "c1"
                                     << "c1";
    QTest::newRow("camera not in the test") << QStringList() << "c2"
                                            << "c1";
}

void tst_RemoteDeviceCheck::changeDeviceAcknowledgesTheCurrentDevice()
{
    QFETCH(QStringList, items);
    QFETCH(QString, asked);
    QFETCH(QString, current);
    enterAs(kStudent, "student");
    m_engine->setTestItems(items);
    DeviceController &local = localDevices();
    local.updateCameraId("c1");
    m_session->acceptRemoteCheckDevice(kAssistant, "assistant");
    AssistantDeviceCheckController *checked = m_session->checkedController();
    QSignalSpy shown(checked, &AssistantDeviceCheckController::signal_cameraChanged);
    clearSent();

    receive(QStringLiteral(R"({"cmd": "changeDevice", "type": 1, "id": "%1"})").arg(b64(asked)),
            kAssistant,
            "assistant");
    process();

    QCOMPARE(local.currentCameraId(), current);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), current);
    QCOMPARE(sentCommands(), QStringList{"A1:changeDeviceAck"});
    const QJsonObject ack = sentObjects("changeDeviceAck").first();
    QCOMPARE(ack.value("type").toInt(), 1);
    QCOMPARE(decodeFromBase64(ack.value("id").toString()), current);
}

void tst_RemoteDeviceCheck::speakerVolumeIsClamped_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("applied");

    QTest::newRow("within") << 40 << 40;
    QTest::newRow("above") << 1000 << 100;
    QTest::newRow("below") << -5 << 0;
}

void tst_RemoteDeviceCheck::speakerVolumeIsClamped()
{
    QFETCH(int, volume);
    enterAs(kStudent, "student");
    localDevices();
    AssistantDeviceCheckController checked(kAssistant, "assistant");
    QSignalSpy volumes(&checked, &AssistantDeviceCheckController::signal_speakerVolumeChanged);

    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "changeSpeakerVolume", "speakerId": "%1", "volume":%2})")
                    .arg(b64("s1"))
                    .arg(volume),
            kAssistant,
            "assistant");

    QCOMPARE(volumes.count(), 1);
    QCOMPARE(volumes.at(0).at(0).toString(), QStringLiteral("s1"));
    QTEST(volumes.at(0).at(1).toInt(), "applied");
}

void tst_RemoteDeviceCheck::checkedSideReports()
{
    enterAs(kStudent, "student");
    DeviceController &local = localDevices();
    AssistantDeviceCheckController checked(kAssistant, "assistant");
    QSignalSpy types(&checked, &AssistantDeviceCheckController::signal_checkTypeChanged);
    QSignalSpy retests(&checked, &AssistantDeviceCheckController::signal_retestDevice);
    const int refreshesBefore = m_engine->deviceRefreshes;
    clearSent();

    Q_EMIT local.signal_deviceStateChanged(
            StreamDeviceType_None, QString(), StreamDeviceWorkingState_ListChanged);
    Q_EMIT local.signal_deviceStateChanged(
            StreamDeviceType_Microphone, "m1", StreamDeviceWorkingState_Removed);
    checked.currentDeviceTestResult(StreamDeviceType_Camera, 1);
    checked.currentDeviceTestResult(StreamDeviceType_None, 4);
    checked.retestDevice(StreamDeviceType_Speaker);
    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "changeType", "type": 2})"), kAssistant, "assistant");
    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "refreshDevices"})"), kAssistant, "assistant");
    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "retestDevice", "type":1})"), kAssistant, "assistant");

    QCOMPARE(sentCommands(),
             (QStringList{"A1:devicesInfo",
                          "A1:deviceRefresh",
                          "A1:testResult",
                          "A1:testResult",
                          "A1:retest",
                          "A1:deviceRefresh",
                          "A1:devicesInfo",
                          "A1:deviceRefresh"}));
    QCOMPARE(sentObjects("devicesInfo").first().value("devices").toArray().size(), 3);
    const QList<QJsonObject> refreshes = sentObjects("deviceRefresh");
    QCOMPARE(refreshes.at(0).value("type").toInt(), 2);
    QCOMPARE(refreshes.at(0).value("device").toObject().value("type").toInt(), 2);
    QCOMPARE(refreshes.at(1).value("type").toInt(), 3);
    QCOMPARE(refreshes.at(2).value("device").toObject().value("type").toInt(), 1);
    const QList<QJsonObject> results = sentObjects("testResult");
    QCOMPARE(decodeFromBase64(results.at(0).value("id").toString()), local.currentCameraId());
    QCOMPARE(results.at(0).value("result").toInt(), 1);
    QCOMPARE(results.at(1).value("id").toString(), QString());
    QCOMPARE(results.at(1).value("result").toInt(), 4);
    QCOMPARE(types.count(), 1);
    QCOMPARE(types.at(0).at(0).value<StreamDeviceType>(), StreamDeviceType_Microphone);
    QCOMPARE(retests.count(), 1);
    QCOMPARE(m_engine->deviceRefreshes, refreshesBefore + 2);
}

void tst_RemoteDeviceCheck::checkedSideReportsMutes()
{
    enterAs(kStudent, "student");
    DeviceController &local = localDevices();
    AssistantDeviceCheckController checked(kAssistant, "assistant");
    clearSent();

    Q_EMIT local.signal_audioMuted(true);
    Q_EMIT local.signal_videoMuted(false);

    QCOMPARE(sentCommands(), (QStringList{"A1:muted", "A1:muted"}));
    const QList<QJsonObject> mutes = sentObjects("muted");
    QCOMPARE(mutes.at(0).value("type").toInt(), 2);
    QCOMPARE(mutes.at(0).value("result").toInt(), 1);
    QCOMPARE(mutes.at(1).value("type").toInt(), 1);
    QCOMPARE(mutes.at(1).value("result").toInt(-1), 0);
}

void tst_RemoteDeviceCheck::checkedSideIgnoresOtherSenders_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("senderType");

    QTest::newRow("another user") << kTeacher << "assistant";
    QTest::newRow("the checking user as another type") << kAssistant << "teacher";
}

void tst_RemoteDeviceCheck::checkedSideIgnoresOtherSenders()
{
    QFETCH(QString, sender);
    QFETCH(QString, senderType);
    enterAs(kStudent, "student");
    DeviceController &local = localDevices();
    local.updateCameraId("c1");
    AssistantDeviceCheckController checked(kAssistant, "assistant");
    QSignalSpy types(&checked, &AssistantDeviceCheckController::signal_checkTypeChanged);
    clearSent();

    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "changeType", "type": 2})"), sender, senderType);
    checked.onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "changeDevice", "type": 1, "id": "%1"})").arg(b64("c2")),
            sender,
            senderType);

    QVERIFY(types.isEmpty());
    QVERIFY(sentCommands().isEmpty());
    QCOMPARE(local.currentCameraId(), QStringLiteral("c1"));
}

void tst_RemoteDeviceCheck::namesSurviveTheRoundTrip()
{
    enterAs(kStudent, "student");
    m_engine->cameras = {{"usb;1", "Cam; 前置 \"HD\""}, {"c2", ""}};
    m_engine->microphones = {{"m1", "麦克风;1"}};
    DeviceController &local = localDevices();
    local.updateCameraId("usb;1");
    AssistantDeviceCheckController checked(kAssistant, "assistant");

    QList<QVariant> devices
            = QJsonDocument::fromJson(checked.getDevices().toUtf8()).array().toVariantList();
    RemoteDeviceController remote(kAssistant);
    remote.updateDevices(devices);

    QCOMPARE(remote.remoteDevices(StreamDeviceType_Camera), m_engine->cameras);
    QCOMPARE(remote.remoteDevices(StreamDeviceType_Microphone), m_engine->microphones);
    QCOMPARE(remote.remoteCurrentId(StreamDeviceType_Camera), QStringLiteral("usb;1"));
    QCOMPARE(remote.remoteCurrentId(StreamDeviceType_Speaker), QStringLiteral("s1"));
    QCOMPARE(remote.remoteSpeakerVolume(), 42);
}

QTEST_MAIN(tst_RemoteDeviceCheck)
#include "tst_remotedevicecheck.moc"
