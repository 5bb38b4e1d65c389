#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsessiontoolbase.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "plugins/lightweight/lightweightplugincontext.h"
#include "reportrecorder.h"
#include "scribble/windows/scribbleroom.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/exercises/exercisesmanager.h"
#include "view/popup/commonbubbletips.h"
#include "view/qrcodeupload/qrcodedisplaydialog.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/snapshootview/takesnapshootview.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

// The board with its own camera's capture adapter in reach.
class PhotoBoard : public TestBoard
{
public:
    using ClassBoard::m_cameraCapture;
    using TestBoard::TestBoard;
};

const char kJoin[] = R"({"actorId":"s7","actorName":"Lin","actorType":"student",)"
                     R"("clientType":"mac","version":160})";

// A whiteboard room whose engine is loaded or not, recording what the board
// asks of it.
class RecordingScribbleRoom : public ScribbleRoom
{
public:
    bool isInitialized() const override { return initialised; }
    bool uninitialize() override
    {
        initialised = false;
        return true;
    }
    void EnterRoom(Scribble::seatRole role,
                   const QString &roomId,
                   const QString &userId,
                   Scribble::roomType type) override
    {
        entered << QVariantList{role, roomId, userId, type};
    }

    bool initialised = false;
    QList<QVariantList> entered;
};

QList<CommonBubbleTips *> shownBubbles()
{
    QList<CommonBubbleTips *> bubbles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *bubble = qobject_cast<CommonBubbleTips *>(widget);
        if (bubble && bubble->isVisible())
            bubbles << bubble;
    }
    return bubbles;
}

} // namespace

class tst_ClassBoardLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statusDecidesTheContent_data();
    void statusDecidesTheContent();
    void readyOnceAndOnlyForItsOwnClass();
    void whiteboardRoomTypeFollowsTheAppMode_data();
    void whiteboardRoomTypeFollowsTheAppMode();
    void joinAsksTheServerForTheStatus();
    void joinRefusesAnotherRoom();
    void joinOffersTheDailyDeviceTest_data();
    void joinOffersTheDailyDeviceTest();
    void lightweightClassAsksItsPlugInContext_data();
    void lightweightClassAsksItsPlugInContext();
    void picturesComeThroughTheBoard();
    void photoAnswerFixesTheOwnCamera_data();
    void photoAnswerFixesTheOwnCamera();
    void chosenDevicesReachTheRunningCapture();
    void startAndEndAreFollowed();
    void experienceLessonStartIsTold();
    void leaveSequence_data();
    void leaveSequence();
    void secondLeaveIsIgnoredUntilReset();
    void newWhiteboardRoomReachesEveryToolBar();
    void leaveRequestsFromTheHub();
    void refreshLeavesUnlessIdle_data();
    void refreshLeavesUnlessIdle();
    void usersJoinAndLeave_data();
    void usersJoinAndLeave();
    void networkLossShowsOneToast();
    void leaveReasonsKeepTheirValues();
    void sessionModulesFollowTheClass();
    void redPacketCommandsReachTheBoard_data();
    void redPacketCommandsReachTheBoard();
    void redPacketMessagesAreRelayedToTheBoard();
    void whiteboardRoomIsEnteredOnlyWithItsEngine_data();
    void whiteboardRoomIsEnteredOnlyWithItsEngine();
    void joiningRanksEveryStudent();
    void recorderFailuresAreHeardWhileInTheClass();
    void performanceWarningsShowTips();
    void displayChangeLeavesTheClass_data();
    void displayChangeLeavesTheClass();
    void saveBlackboardRequestsReachTheBoard();
    void voiceWatchSwitchesTheMicrophone();

private:
    void setClass(int status);
    TestBoard *makeBoard();
    QString maskText() const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    TestBoard *m_board = nullptr;
    int m_serverStatus = 0;
};

void tst_ClassBoardLife::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    // The class status as the business server gives it: 0 waiting to 3 expired.
    QVERIFY(UserStateStore::start());
    m_loopback.server().route(
            QStringLiteral("/quillmoor/class/info"), [this](const HttpServer::Request &) {
                const QJsonObject data{{"id", "c1"}, {"room_id", "c1"}, {"status", m_serverStatus}};
                const QJsonObject reply{{"status", "ok"},
                                        {"message", ""},
                                        {"time", "2026-03-02 09:00:00"},
                                        {"data", data}};
                return BusinessReplies::response(
                        QJsonDocument(reply).toJson(QJsonDocument::Compact), 200, 0);
            });
}

void tst_ClassBoardLife::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_ClassBoardLife::init()
{
    m_context = m_loopback.reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"student","token":"tok"})"));
    m_context->classController = new StudentClassController(m_context);
    setClass(1);
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
}

void tst_ClassBoardLife::cleanup()
{
    DeviceTestManager::instance()->CloseWindow();
    JoinStateHandler::instance()->reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_room.reset();
}

void tst_ClassBoardLife::setClass(int status)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = status;
}

TestBoard *tst_ClassBoardLife::makeBoard()
{
    m_board = new TestBoard(m_window.get());
    m_board->setup();
    return m_board;
}

QString tst_ClassBoardLife::maskText() const
{
    auto *label = m_board->findChild<QLabel *>(QStringLiteral("contentMaskLabel"));
    return label && !label->isHidden() && !label->parentWidget()->isHidden() ? label->text()
                                                                             : QString();
}

void tst_ClassBoardLife::statusDecidesTheContent_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("joined");
    QTest::newRow("waiting") << 1 << QString() << true;
    QTest::newRow("ongoing") << 2 << QString() << true;
    QTest::newRow("finished") << 3 << "classOver" << false;
    QTest::newRow("expired") << 4 << "classexpirehint" << false;
}

void tst_ClassBoardLife::statusDecidesTheContent()
{
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(bool, joined);
    setClass(status);
    makeBoard();
    QSignalSpy unfinished(m_board, &ClassBoard::signal_unfinishedClassJoin);
    QSignalSpy entering(&m_room->stream, &StreamSession::signal_joinRoom);

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);

    QCOMPARE(m_board->getCurrentClassStatus(), status);
    QCOMPARE(m_board->m_contentStateKey, key);
    QCOMPARE(maskText(), key.isEmpty() ? QString() : UISettings::soleInstance()->getString(key));
    QCOMPARE(unfinished.size(), joined ? 1 : 0);
    QCOMPARE(entering.size(), joined ? 1 : 0);
    if (joined)
        QCOMPARE(entering.first().first().toString(), QStringLiteral("c1"));
}

void tst_ClassBoardLife::readyOnceAndOnlyForItsOwnClass()
{
    makeBoard();
    QSignalSpy ready(m_board, &ClassBoard::signal_ready);
    QSignalSpy unfinished(m_board, &ClassBoard::signal_unfinishedClassJoin);
    NotificationCenter *hub = NotificationCenter::instance();

    ClassEntry other(QStringLiteral(R"({"id":"c2","roomid":"c2"})"));
    other.status = 2;
    Q_EMIT hub->signal_classStatusUpdated(&other);
    QCOMPARE(ready.size(), 0);

    Q_EMIT hub->signal_classStatusUpdated(m_context->currentClass);
    m_context->currentClass->status = 2;
    Q_EMIT hub->signal_classStatusUpdated(m_context->currentClass);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(unfinished.size(), 1);

    m_board->reset();
    QCOMPARE(m_board->getCurrentClassStatus(), 2);
    ClientContext::clientContext = nullptr;
    m_board->reset();
    QCOMPARE(m_board->getCurrentClassStatus(), 0);
    ClientContext::clientContext = m_context;
}

void tst_ClassBoardLife::whiteboardRoomTypeFollowsTheAppMode_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("roomType");
    QTest::newRow("1vs1") << 1 << 1;
    QTest::newRow("1vsN") << 2 << 2;
    QTest::newRow("large") << 3 << 3;
    QTest::newRow("small") << 4 << 2;
    QTest::newRow("IBL") << 1000 << 1;
}

void tst_ClassBoardLife::whiteboardRoomTypeFollowsTheAppMode()
{
    QFETCH(int, appMode);
    QFETCH(int, roomType);
    m_context->appMode = appMode;
    makeBoard();
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    QCOMPARE(m_board->m_scribbleRoomType, roomType);
}

void tst_ClassBoardLife::joinAsksTheServerForTheStatus()
{
    m_serverStatus = 1; // ongoing
    makeBoard();
    QSignalSpy ready(m_board, &ClassBoard::signal_ready);
    QSignalSpy entering(&m_room->stream, &StreamSession::signal_joinRoom);
    ReportRecorder reports;

    QVERIFY(m_board->joinClassRoom(QStringLiteral("c1")));
    QCOMPARE(reports.arguments(QStringLiteral("AudioComeReporter::enterRoom")).size(), 1);

    QCOMPARE(m_loopback.server().requests(QStringLiteral("/quillmoor/class/info")).size(), 1);
    QCOMPARE(m_context->currentClass->status, 2);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(entering.size(), 1);
    QVERIFY(m_board->m_contentStateKey.isEmpty());

    // The engine's entering of the room tells the hub, and the device
    // controller (a large class's mix follows the main content only in it).
    QSignalSpy enterReq(NotificationCenter::instance(),
                        &NotificationCenter::signal_enterClassRoomReq);
    const DeviceController *devices = m_context->classController->getDeviceController();
    QVERIFY(!devices->isInStreamRoom());
    Q_EMIT m_room->stream.signal_enteredStreamRoom(QStringLiteral("c1"));
    QCOMPARE(enterReq.size(), 1);
    QCOMPARE(enterReq.first(), (QVariantList{"c1", "me"}));
    QCOMPARE(m_context->classController->getRoomState(), int(ClassController::RoomJoined));
    QVERIFY(devices->isInStreamRoom());
}

void tst_ClassBoardLife::joinOffersTheDailyDeviceTest_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("offered");
    QTest::newRow("due") << "" << true;
    QTest::newRow("re-join") << "rejoin" << false;
    QTest::newRow("passed today") << "passed" << false;
}

void tst_ClassBoardLife::joinOffersTheDailyDeviceTest()
{
    QFETCH(QString, before);
    QFETCH(bool, offered);
    DeviceTestManager *manager = DeviceTestManager::instance();
    // Each row starts from a data folder that has had no test yet: an
    // earlier test's closed window counts as today's test too.
    QFile::remove(DeviceTestManager::stateFilePath());
    manager->initData();
    if (before == "rejoin")
        manager->setreJoinCurrent(true);
    else if (before == "passed")
        manager->setUnShow();
    makeBoard();

    QVERIFY(m_board->joinClassRoom(QStringLiteral("c1")));
    QCOMPARE(manager->IsOpen(), offered);
    QVERIFY(!manager->getreJoinCurrent());
}

void tst_ClassBoardLife::joinRefusesAnotherRoom()
{
    m_serverStatus = 2; // finished
    makeBoard();
    LogCapture log;
    QVERIFY(!m_board->joinClassRoom(QStringLiteral("other")));
    QVERIFY(log.contains("not the current class's room"));
    QVERIFY(m_loopback.server().requests(QStringLiteral("/quillmoor/class/info")).isEmpty());

    QVERIFY(m_board->joinClassRoom(QStringLiteral("c1")));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
}

void tst_ClassBoardLife::lightweightClassAsksItsPlugInContext_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("startRequested");

    QTest::newRow("waiting") << "student" << 1 << false;
    // The page starts a lesson under way again; its answer brings the status.
    QTest::newRow("under way, student") << "student" << 2 << true;
    QTest::newRow("under way, assistant") << "assistant" << 2 << false;
}

// A lightweight lesson's status comes from its page, not from the server.
void tst_ClassBoardLife::lightweightClassAsksItsPlugInContext()
{
    QFETCH(QString, role);
    QFETCH(int, status);
    QFETCH(bool, startRequested);
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"tok"})").arg(role));
    setClass(status);
    m_context->currentClass->institutionId = 7;
    m_context->pluginContext = new LightWeightPluginContext;
    m_context->pluginContext->setParent(m_context);
    makeBoard();
    m_loopback.server().clearRequests();
    QSignalSpy ready(m_board, &ClassBoard::signal_ready);
    QSignalSpy startRequests(NotificationCenter::instance(),
                             &NotificationCenter::signal_startClassReq);

    QVERIFY(m_board->joinClassRoom(QStringLiteral("c1")));

    QVERIFY(m_loopback.server().requests(QStringLiteral("/quillmoor/class/info")).isEmpty());
    QCOMPARE(startRequests.size(), startRequested ? 1 : 0);
    QCOMPARE(ready.size(), startRequested ? 0 : 1);
}

void tst_ClassBoardLife::picturesComeThroughTheBoard()
{
    makeBoard();
    NotificationCenter *hub = NotificationCenter::instance();
    const auto qrDialogs = [] {
        QList<QRCodeDisplayDialog *> dialogs;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QRCodeDisplayDialog *>(widget))
                dialogs << dialog;
        return dialogs;
    };

    // One snapshot window, the board's, serves every screenshot.
    Q_EMIT hub->signal_takeSnapshot(QStringLiteral("tuya"));
    Q_EMIT hub->signal_takeSnapshot(QStringLiteral("im"));
    QCOMPARE(m_board->findChildren<TakeSnapshootView *>().size(), 1);

    // A phone upload arrives over the channel: without it there is no page.
    m_context->runTimeState->setMsgChannelConnect(false);
    Q_EMIT hub->signal_scanuploadshot(QStringLiteral("im"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(qrDialogs().isEmpty());

    m_context->runTimeState->setMsgChannelConnect(true);
    Q_EMIT hub->signal_scanuploadshot(QStringLiteral("im"));
    // The page opens in the browser stand-in: slow on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(qrDialogs().size(), 1, 30000);
    QPointer<QRCodeDisplayDialog> first = qrDialogs().first();
    // A new request closes the page open before.
    Q_EMIT hub->signal_scanuploadshot(QStringLiteral("im"));
    QTRY_VERIFY_WITH_TIMEOUT(!first, 30000);
    QCOMPARE(qrDialogs().size(), 1);
    qrDialogs().first()->closeFrame();
    QTRY_VERIFY_WITH_TIMEOUT(qrDialogs().isEmpty(), 30000);
}

void tst_ClassBoardLife::photoAnswerFixesTheOwnCamera_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("the photo's size") << 640 << 480
                                      << QStringList{"_setFixedCaptureResolution:640x480",
                                                     "_setBeauty:false",
                                                     "_setVideoRotation:0",
                                                     "_enableMirror:true,2"};
    // Done: the user's own settings and the camera's own capture size.
    QTest::newRow("done") << 0 << 0
                          << QStringList{"_setFixedCaptureResolution:320x180",
                                         "_setBeauty:true",
                                         "_setVideoRotation:2"};
    QTest::newRow("half a size") << 0 << 480 << QStringList{};
}

void tst_ClassBoardLife::photoAnswerFixesTheOwnCamera()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY(UserStateStore::signIn(QStringLiteral("me")));
    StateLocalSaver::saveDataBindUser(QStringLiteral("setup_beauty_on"), "true", true);
    const QString camera = m_context->classController->getDeviceController()->currentCameraId();
    StateLocalSaver::saveDataBindUser("setup_camera_rotation_" + camera, "2", true);
    m_context->setParameter(QStringLiteral("videomirrormode"), QStringLiteral("1"));
    m_context->setParameter(QStringLiteral("mirroring_status"), QStringLiteral("2"));
    auto *board = new PhotoBoard(m_window.get());
    board->setup();
    TestCameraAdapter ownCamera;
    ownCamera.setCaptureResolution(QSize(320, 180));
    board->m_cameraCapture = &ownCamera;
    TestEngine engine;
    StreamContext::streamContext = &engine;

    Q_EMIT ExercisesManager::instance()->signal_primaryCameraResolution(width, height);

    StreamContext::streamContext = nullptr;
    delete board;
    QVERIFY(UserStateStore::signOut());
    QTEST(engine.journal, "calls");
}

// The settings dialog's choice during the class: the running capture takes
// the new microphone and camera at once.
void tst_ClassBoardLife::chosenDevicesReachTheRunningCapture()
{
    TestEngine engine;
    engine.setTestItems({"camera", "microphone", "speaker"});
    engine.cameras = {{"cam1", "USB Cam"}, {"cam2", "Desk Cam"}};
    engine.microphones = {{"mic1", "USB Mic"}, {"mic2", "Headset"}};
    StreamContext::streamContext = &engine;
    auto *board = new PhotoBoard(m_window.get());
    board->setup();
    TestCameraAdapter ownCamera;
    board->m_cameraCapture = &ownCamera;
    // Undone on every way out, so that a failure leaves no engine behind.
    const auto undo = qScopeGuard([board] {
        board->m_cameraCapture = nullptr;
        delete board;
        StreamContext::streamContext = nullptr;
    });
    DeviceController *devices = m_context->classController->getDeviceController();
    devices->setDeviceTest(true);
    devices->refreshDevices();
    const QStringList microphones = devices->getMicrophoneIds();
    const QStringList cameras = devices->getCameraIds();
    QCOMPARE(microphones.size(), 2);
    QCOMPARE(cameras.size(), 2);
    ownCamera.setDeviceId(devices->currentCameraId(), devices->currentMicrophoneId());

    const QString microphone = microphones.last() == devices->currentMicrophoneId()
                                       ? microphones.first()
                                       : microphones.last();
    devices->updateCurrentMicrophone(microphone);
    QCOMPARE(ownCamera.audioDeviceId(), microphone);
    const QString camera
            = cameras.last() == devices->currentCameraId() ? cameras.first() : cameras.last();
    devices->updateCurrentCamera(camera);
    QCOMPARE(ownCamera.audioDeviceId(), microphone);
    QCOMPARE(ownCamera.videoDeviceId(), camera);
    // And the choice is remembered for the next class.
    QCOMPARE(m_context->getLocalData(QStringLiteral("lastMicId")), microphone);
}

void tst_ClassBoardLife::startAndEndAreFollowed()
{
    makeBoard();
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_classStatusUpdated(m_context->currentClass);
    QSignalSpy left(&m_room->stream, &StreamSession::signal_leaveRoom);

    m_board->maskContentFrame(QStringLiteral("welcomeToClassRoom"));
    m_context->currentClass->status = 2;
    Q_EMIT hub->signal_classStarted(m_context->currentClass);
    QVERIFY(m_board->m_contentStateKey.isEmpty());
    QVERIFY(!m_board->isClassAlreadyReset());

    m_context->currentClass->status = 3;
    Q_EMIT hub->signal_classEnd(m_context->currentClass);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
    QCOMPARE(left.size(), 1);
    QVERIFY(m_board->isClassAlreadyReset());
}

void tst_ClassBoardLife::experienceLessonStartIsTold()
{
    makeBoard();
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy told(hub, &NotificationCenter::signal_experienceLessonStatusChanged);
    Q_EMIT hub->signal_classStarted(m_context->currentClass);
    QCOMPARE(told.size(), 0); // not an experience lesson

    m_context->currentClass->lessonType = 2;
    Q_EMIT hub->signal_classStarted(m_context->currentClass);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).value<const ClassEntry *>(), m_context->currentClass);
    QCOMPARE(m_context->currentClass->status, 2);
}

void tst_ClassBoardLife::leaveSequence_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("steps");
    const QStringList both{"prev", "post"};
    const QStringList postOnly{"post"};
    QTest::newRow("waiting-header") << 1 << 0 << both;
    QTest::newRow("ongoing-force") << 2 << 1 << both;
    QTest::newRow("ongoing-3") << 2 << 3 << postOnly;
    QTest::newRow("waiting-3") << 1 << 3 << postOnly;
    QTest::newRow("finished") << 3 << 0 << postOnly;
    QTest::newRow("expired") << 4 << 8 << postOnly;
    QTest::newRow("ongoing-teacher-changed") << 2 << 16 << both;
}

void tst_ClassBoardLife::leaveSequence()
{
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(QStringList, steps);
    setClass(status);
    makeBoard();
    m_room->stream.enterStreamRoom(QStringLiteral("c1"));
    QSignalSpy about(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom);
    QSignalSpy left(m_board, &ClassBoard::signal_leave);
    QSignalSpy streamLeft(&m_room->stream, &StreamSession::signal_leaveRoom);

    m_board->exitClassRoom(eLeaveFrom(reason));

    QCOMPARE(m_board->m_leaveFrom, reason);
    QCOMPARE(m_board->steps, steps);
    QCOMPARE(about.size(), 1);
    QCOMPARE(about.first().at(0).value<const ClassEntry *>(), m_context->currentClass);
    QCOMPARE(about.first().at(1).value<eLeaveFrom>(), eLeaveFrom(reason));
    QCOMPARE(streamLeft.size(), 1);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().at(1).value<eLeaveFrom>(), eLeaveFrom(reason));
}

void tst_ClassBoardLife::secondLeaveIsIgnoredUntilReset()
{
    setClass(2);
    makeBoard();
    QSignalSpy left(m_board, &ClassBoard::signal_leave);
    m_board->exitClassRoom(eLeaveFromHeaderBar);
    m_board->exitClassRoom(eLeaveFromAppClose);
    QCOMPARE(left.size(), 1);
    QCOMPARE(m_board->m_leaveFrom, int(eLeaveFromHeaderBar));

    const QSharedPointer<ScribbleRoom> room = m_board->m_scribbleRoom;
    m_board->reset();
    QCOMPARE(m_board->m_leaveFrom, 0x7fff);
    QVERIFY(m_board->m_scribbleRoom);
    QVERIFY(m_board->m_scribbleRoom != room);
    m_board->exitClassRoom(eLeaveFromAppClose);
    QCOMPARE(left.size(), 2);
}

void tst_ClassBoardLife::newWhiteboardRoomReachesEveryToolBar()
{
    makeBoard();
    // A second bar, as the screen share keeps over the shared screen.
    ScribbleFrame sharedBar(m_window.get());
    m_board->lendScribbleRoom(&sharedBar);
    QVERIFY(m_board->m_scribbleRoom);
    QCOMPARE(m_board->m_scribbleFrame->scribbleRoom(), m_board->m_scribbleRoom.data());
    QCOMPARE(sharedBar.scribbleRoom(), m_board->m_scribbleRoom.data());

    const QSharedPointer<ScribbleRoom> left = m_board->m_scribbleRoom;
    m_board->reset();
    QVERIFY(m_board->m_scribbleRoom != left);
    QCOMPARE(m_board->m_scribbleFrame->scribbleRoom(), m_board->m_scribbleRoom.data());
    QCOMPARE(sharedBar.scribbleRoom(), m_board->m_scribbleRoom.data());
}

void tst_ClassBoardLife::leaveRequestsFromTheHub()
{
    makeBoard();
    QSignalSpy left(m_board, &ClassBoard::signal_leave);
    ClassEntry other(QStringLiteral(R"({"id":"c2","roomid":"c2"})"));
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_leaveRoom(&other, eLeaveFromForceExit);
    QCOMPARE(left.size(), 0);
    Q_EMIT hub->signal_leaveRoom(m_context->currentClass, eLeaveFromScreenUnlocked);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().at(1).value<eLeaveFrom>(), eLeaveFromScreenUnlocked);
}

void tst_ClassBoardLife::refreshLeavesUnlessIdle_data()
{
    QTest::addColumn<int>("roomState");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("idle") << 0 << false;
    QTest::newRow("joining") << 1 << true;
    QTest::newRow("joined") << 2 << true;
    QTest::newRow("leaving") << 3 << true;
}

void tst_ClassBoardLife::refreshLeavesUnlessIdle()
{
    QFETCH(int, roomState);
    QFETCH(bool, leaves);
    makeBoard();
    m_context->classController->setRoomState(roomState);
    QSignalSpy left(m_board, &ClassBoard::signal_leave);
    Q_EMIT NotificationCenter::instance()->signal_refreshClassroom();
    QCOMPARE(left.size(), leaves ? 1 : 0);
    if (leaves)
        QCOMPARE(left.first().at(1).value<eLeaveFrom>(), eLeaveFromRefresh);
}

void tst_ClassBoardLife::usersJoinAndLeave_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<bool>("registered");
    QTest::newRow("join") << kJoin << false << true;
    QTest::newRow("join-ack") << kJoin << true << true;
    QTest::newRow("version-as-text")
            << R"({"actorId":"s7","actorName":"Lin","actorType":"student","clientType":"mac","version":"160"})"
            << false << true;
    QTest::newRow("malformed") << R"({"actorId":"s7",)" << false << false;
    QTest::newRow("no-actor") << R"({"actorName":"Lin"})" << true << false;
    QTest::newRow("array") << R"(["s7"])" << false << false;
}

void tst_ClassBoardLife::usersJoinAndLeave()
{
    QFETCH(QString, message);
    QFETCH(bool, ack);
    QFETCH(bool, registered);
    makeBoard();
    LogCapture log;
    User *user = ack ? m_board->userJoinedAck(message) : m_board->userJoined(message);
    QCOMPARE(user != nullptr, registered);
    QCOMPARE(UserManager::soleInstance->getUser("s7") != nullptr, registered);
    if (!registered) {
        QVERIFY(log.contains("ClassBoard::user"));
        QCOMPARE(m_board->userLeft(message), QString());
        return;
    }
    QCOMPARE(user->name, QStringLiteral("Lin"));
    QCOMPARE(user->type, QStringLiteral("student"));
    QCOMPARE(user->clientType, QStringLiteral("mac"));
    QCOMPARE(user->getClientVersion(), 160);
    const UserState *state = UserManager::soleInstance->getUserState("s7");
    QVERIFY(state->isOnline());
    QVERIFY(state->isJoined());
    QCOMPARE(m_board->userLeft(message), QStringLiteral("s7"));
}

void tst_ClassBoardLife::networkLossShowsOneToast()
{
    m_window->show();
    makeBoard();
    ReportRecorder reports;
    ToastTipManager *toasts = ToastTipManager::instance();
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_networkStateChanged(false);
    Q_EMIT hub->signal_networkStateChanged(false);
    const int id = m_board->m_networkOfflineToastId;
    QVERIFY(id > 0);
    QCOMPARE(toasts->shownToastIds(), QList<int>{id});

    Q_EMIT hub->signal_networkStateChanged(true);
    QCOMPARE(m_board->m_networkOfflineToastId, -1);
    QVERIFY(toasts->shownToastIds().isEmpty());
    const QList<QVariantList> offline = reports.arguments(QStringLiteral("reportNetworkOffline"));
    QCOMPARE(offline.size(), 1);
    QVERIFY(offline.first().first().toString().startsWith(QStringLiteral("offline=")));

    // Back online without a loss: nothing to report.
    Q_EMIT hub->signal_networkStateChanged(true);
    QCOMPARE(reports.arguments(QStringLiteral("reportNetworkOffline")).size(), 1);
}

void tst_ClassBoardLife::leaveReasonsKeepTheirValues()
{
    // Senders outside the board (the channel, the screen lock) and stored
    // reports use the numbers.
    QCOMPARE(int(eLeaveFromForceExit), 1);
    QCOMPARE(int(eLeaveFromRoomExpired), 4);
    QCOMPARE(int(eLeaveFromRefresh), 10);
    QCOMPARE(int(eLeaveFromScreenUnlocked), 11);
    QCOMPARE(int(eLeaveFromTeacherChanged), 16);
    QCOMPARE(int(eLeaveFromNone), 0x7fff);
}

void tst_ClassBoardLife::sessionModulesFollowTheClass()
{
    const QStringList apis{QStringLiteral("authorizeCoursware"),
                           QStringLiteral("exercises"),
                           QStringLiteral("gatherMode"),
                           QStringLiteral("jspenetrate"),
                           QStringLiteral("redEnvelope")};
    TestBoard *board = makeBoard();
    QHash<QString, ImSessionToolBase *> registered = m_room->im.modules;
    QCOMPARE(QStringList(registered.keys()).count(), apis.size());
    for (const QString &api : apis)
        QVERIFY2(registered.value(api), qPrintable(api));

    board->exitClassRoom(eLeaveFromHeaderBar);
    QVERIFY(m_room->im.modules.isEmpty());

    // The next class registers the same modules again.
    board->reset();
    board->setupWithoutCreate();
    QCOMPARE(m_room->im.modules, registered);

    // The session keeps plain pointers: a board that goes takes its modules along.
    delete board;
    m_board = nullptr;
    QVERIFY(m_room->im.modules.isEmpty());
}

void tst_ClassBoardLife::redPacketCommandsReachTheBoard_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("received");

    const QString stop = QStringLiteral("stop {}");
    QTest::newRow("start") << R"({"api":"redEnvelope","command":{"cmd":"start","args":{"id":7}}})"
                           << QStringList{QStringLiteral(R"(start {"id":7})"), stop};
    QTest::newRow("award") << R"({"api":"redEnvelope","command":{"cmd":"award","args":{"n":2}}})"
                           << QStringList{QStringLiteral(R"(award {"n":2})"), stop};
    QTest::newRow("no args") << R"({"api":"redEnvelope","command":{"cmd":"award"}})"
                             << QStringList{QStringLiteral("award {}"), stop};
    QTest::newRow("unknown cmd") << R"({"api":"redEnvelope","command":{"cmd":"open"}})"
                                 << QStringList{stop};
    QTest::newRow("no command") << R"({"api":"redEnvelope","cmd":"start"})" << QStringList{stop};
    QTest::newRow("not json") << "{\"api\":" << QStringList{stop};
    // The game obeys the class's teacher only.
    QTest::newRow("from the teacher")
            << R"({"api":"redEnvelope","msg_sender":"t1","command":{"cmd":"start","args":{}}})"
            << QStringList{QStringLiteral("start {}"), stop};
    QTest::newRow("from a student")
            << R"({"api":"redEnvelope","msg_sender":"s9","command":{"cmd":"award","args":{}}})"
            << QStringList{stop};
    QTest::newRow("by a student's actor id")
            << R"({"api":"redEnvelope","actorId":"s9","command":{"cmd":"stop","args":{}}})"
            << QStringList{stop};
}

void tst_ClassBoardLife::redPacketCommandsReachTheBoard()
{
    QFETCH(QString, message);
    QFETCH(QStringList, received);
    makeBoard();
    m_context->currentClass->teacherId = QStringLiteral("t1");
    ImSessionToolBase *module = m_room->im.modules.value(QStringLiteral("redEnvelope"));
    QVERIFY(module);

    module->onRecvMsg(message);
    // Handlers run in order: the closing stop shows that the message was handled.
    module->onRecvMsg(QStringLiteral(R"({"api":"redEnvelope","command":{"cmd":"stop"}})"));
    QTRY_COMPARE(m_board->redPackets.count(), received.count());
    QCOMPARE(m_board->redPackets, received);
}

void tst_ClassBoardLife::redPacketMessagesAreRelayedToTheBoard()
{
    makeBoard();
    // Red-packet commands are obeyed from the class's teacher only.
    m_context->currentClass->teacherId = QStringLiteral("t1");
    LogCapture log;
    Q_EMIT m_room->im.signal_onRecievedRedPacketCmd(
            QStringLiteral(R"({"cmd":"grab"})"), QStringLiteral("1.0"), QStringLiteral("t1"));
    // Once by the controller that relays it, once by the board.
    QCOMPARE(log.count(R"(WebOnlineTest::onReceivedRedPacketCmd: msg={"cmd":"grab"},version=1.0)"),
             2);
}

void tst_ClassBoardLife::whiteboardRoomIsEnteredOnlyWithItsEngine_data()
{
    QTest::addColumn<bool>("engineLoaded");
    QTest::newRow("loaded") << true;
    QTest::newRow("not loaded") << false;
}

void tst_ClassBoardLife::whiteboardRoomIsEnteredOnlyWithItsEngine()
{
    QFETCH(bool, engineLoaded);
    m_context->appMode = AppModeLargeClass;
    makeBoard();
    auto room = QSharedPointer<RecordingScribbleRoom>::create();
    room->initialised = engineLoaded;
    m_board->m_scribbleRoom = room;

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    // A student's role, the class's room, this user and the room type of the app mode.
    const QList<QVariantList> entered{{2, QStringLiteral("c1"), QStringLiteral("me"), 3}};
    QCOMPARE(room->entered, engineLoaded ? entered : QList<QVariantList>());
    // Only an entered room is waited for; one never entered would time out.
    QCOMPARE(JoinStateHandler::instance()->isScribbleCheckRunning(), engineLoaded);

    // reset lets the engine go and renews the room, bound to the same tool bar.
    m_board->reset();
    QVERIFY(!room->initialised);
    QVERIFY(m_board->m_scribbleRoom != room);
    QCOMPARE(m_board->m_scribbleRoom->getScribbleFrame(), m_board->m_scribbleFrame);
}

void tst_ClassBoardLife::joiningRanksEveryStudent()
{
    UserManager *users = UserManager::soleInstance;
    users->addStudent(QStringLiteral("s1"), "Ann", "http://127.0.0.1/a.png", QString());
    users->addStudent(QStringLiteral("s2"), "Bo", QString(), QString());
    UserState *ann = users->getUserState(QStringLiteral("s1"));
    ann->setStarCountKnown(true);
    ann->setStarNum(5);
    makeBoard();
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy ranks(hub, &NotificationCenter::signal_studentRankUpdatedUser);

    Q_EMIT hub->signal_classStatusUpdated(m_context->currentClass);

    // One record per student of the roster: id, avatar, name and stars.
    QCOMPARE(ranks.size(), 2);
    QCOMPARE(ranks.at(0), (QVariantList{"s1", "http://127.0.0.1/a.png", "Ann", 5}));
    QCOMPARE(ranks.at(1), (QVariantList{"s2", "", "Bo", 0}));
}

void tst_ClassBoardLife::recorderFailuresAreHeardWhileInTheClass()
{
    // The recording side's event object, made before the class is joined.
    RecordAdapter::initRecordAdapter();
    const auto recordingGoes = qScopeGuard([] { RecordAdapter::destroy(); });
    makeBoard();
    LogCapture log;
    RecordAdapterSignal *recorder = RecordAdapter::getRecordSignal();
    QVERIFY(recorder);
    Q_EMIT recorder->signal_recordException(4, QStringLiteral("before"));

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    Q_EMIT recorder->signal_recordException(5, QStringLiteral("disk full"));
    m_board->reset();
    Q_EMIT recorder->signal_recordException(6, QStringLiteral("after"));

    QCOMPARE(log.count("ClassBoard::onDesktopRecordFailed:"), 1);
    QVERIFY(log.contains("ClassBoard::onDesktopRecordFailed:code=5,message=disk full"));
}

void tst_ClassBoardLife::performanceWarningsShowTips()
{
    PerformanceCenter center;
    center.initialize();
    PerformanceCenter::center = &center;
    m_window->show();
    makeBoard();
    auto *headerBar = new TestHeaderBar(m_window.get());
    headerBar->setGeometry(0, 0, 400, 40);
    headerBar->show();
    m_board->attachClassBoardHeaderBar(headerBar);
    ToastTipManager *toasts = ToastTipManager::instance();

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    QCOMPARE(center.runningWatches(), (QStringList{"cpu", "memory", "network"}));

    Q_EMIT center.signal_networkQuality(NetworkQualityNormal);
    QVERIFY(shownBubbles().isEmpty());
    Q_EMIT center.signal_networkQuality(NetworkQualityBad);
    QCOMPARE(shownBubbles().size(), 1);
    CommonBubbleTips *bubble = shownBubbles().first();
    QCOMPARE(bubble->findChild<QLabel *>(QStringLiteral("LabelBubble"))->text(),
             UISettings::soleInstance()->getString(QStringLiteral("networkQualityHint")));
    // Below the header bar's network button.
    const QWidget *button = headerBar->getNetworButton();
    QCOMPARE(bubble->geometry().topLeft(),
             button->mapToGlobal(QPoint(0, button->height())) + QPoint(0, 17));

    Q_EMIT center.signal_cpuHigh(900);
    Q_EMIT center.signal_memoryHigh(700);
    QCOMPARE(toasts->shownToastIds().size(), 2);

    // Leaving the class ends the watch and its tips.
    m_board->exitClassRoom(eLeaveFromHeaderBar);
    QVERIFY(center.runningWatches().isEmpty());
    Q_EMIT center.signal_networkQuality(NetworkQualityBad);
    Q_EMIT center.signal_cpuHigh(900);
    QCOMPARE(shownBubbles().size(), 1);
    QCOMPARE(toasts->shownToastIds().size(), 2);

    qDeleteAll(shownBubbles());
    PerformanceCenter::center = nullptr;
}

void tst_ClassBoardLife::displayChangeLeavesTheClass_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<int>("reason");
    QTest::newRow("usable") << QSize(1280, 640) << false << 12;
    QTest::newRow("large") << QSize(2560, 1440) << false << 12;
    QTest::newRow("narrow") << QSize(1279, 1080) << false << 13;
    QTest::newRow("low") << QSize(1920, 639) << false << 13;
    QTest::newRow("minimised") << QSize(1920, 1080) << true << 13;
}

void tst_ClassBoardLife::displayChangeLeavesTheClass()
{
    QFETCH(QSize, display);
    QFETCH(bool, minimised);
    QFETCH(int, reason);
    m_window->show();
    if (minimised)
        m_window->showMinimized();
    makeBoard();
    QSignalSpy left(m_board, &ClassBoard::signal_leave);

    Q_EMIT NotificationCenter::instance()->signal_displayChanged(display.width(), display.height());

    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().at(1).value<eLeaveFrom>(), eLeaveFrom(reason));
}

void tst_ClassBoardLife::saveBlackboardRequestsReachTheBoard()
{
    makeBoard();
    Q_EMIT NotificationCenter::instance()->signal_saveSingleBlackBoard();
    QCOMPARE(m_board->steps, QStringList{"saveSingleBlackBoard"});
}

void tst_ClassBoardLife::voiceWatchSwitchesTheMicrophone()
{
    makeBoard();
    DeviceController *devices = m_context->classController->getDeviceController();
    QVERIFY(devices);
    devices->enableMicrophone(false);

    m_board->voiceWatch(true);
    QVERIFY(devices->isVoiceWatchEnabled());
    QVERIFY(devices->isMicrophoneEnabled());
    m_board->voiceWatch(false);
    QVERIFY(!devices->isVoiceWatchEnabled());
    QVERIFY(!devices->isMicrophoneEnabled());
}

QTEST_MAIN(tst_ClassBoardLife)
#include "tst_classboardlife.moc"
