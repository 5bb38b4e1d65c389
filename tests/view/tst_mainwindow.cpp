#include "businessreplies.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "report/reportmanager/reportmanager.h"
#include "utils/utility.h"
#include "view/classroompage/classroompage.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <QDesktopServices>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;
const QString kJoinPath = QStringLiteral("/quillmoor/class/join");
const QString kChatPath = QStringLiteral("/service/chat");

QString tip(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

QByteArray joinReply(const QJsonObject &data)
{
    QJsonObject reply{{"status", "ok"}, {"message", ""}, {"time", "2024-01-02 10:00:00"}};
    QJsonObject merged{{"id", "c1"},
                       {"room_id", "c1"},
                       {"type", "2"},
                       {"category", "3"},
                       {"teacher_name", "Tess"},
                       {"teacher_id", "T1"},
                       {"status", 0},
                       {"start_time", "2024-01-02 10:30:00"},
                       {"end_time", "2024-01-02 11:30:00"},
                       {"actual_start_time", "2024-01-02 09:59:00"},
                       {"record_mode", 1}};
    for (auto it = data.begin(); it != data.end(); ++it)
        merged.insert(it.key(), it.value());
    reply.insert("data", merged);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Keeps the addresses handed to the desktop's URL handler.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void openUrl(const QUrl &url) { urls.append(url); }
};

} // namespace

/*
 * The main window under a real X screen: the join road against a business
 * server on the loopback, the class-state store on its thread, the tests'
 * own media engine and a recording in-class session; the display, dialog and
 * update-prompt handling on the window itself.
 */
class tst_MainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void joinReachesTheClassRoom_data();
    void joinReachesTheClassRoom();
    void joinReplyUpdatesTheClass_data();
    void joinReplyUpdatesTheClass();
    void joinFailuresEndWithTheirTip_data();
    void joinFailuresEndWithTheirTip();
    void secondJoinWhileLoadingIsIgnored();
    void lateLocalDataLoadDoesNothing();
    void channelAddressIsAskedUpToThreeTimes_data();
    void channelAddressIsAskedUpToThreeTimes();
    void clockCheckWarnsBeyondTwentyMinutes_data();
    void clockCheckWarnsBeyondTwentyMinutes();
    void diskShortOfSpaceWarnsInClass();
    void offlineCoursewareToastsAreTips();

    void displayChangesAreCheckedForSize_data();
    void displayChangesAreCheckedForSize();
    void repeatedAndLaterDisplayChangesAreIgnored();
    void tooSmallDisplayInClassLeavesFirst_data();
    void tooSmallDisplayInClassLeavesFirst();
    void classRoomGeometryTakesTheScreenAndGivesItBack();
    void maximiseOutsideTheClassRoomStaysNormal();

    void modalDialogWaitersWakeOnceOnClose();
    void optionalUpdatePromptAtMostOnceADay_data();
    void optionalUpdatePromptAtMostOnceADay();
    void forcedUpdateOpensOnlyWebAddresses_data();
    void forcedUpdateOpensOnlyWebAddresses();
    void updatePromptShowsOncePerRun();
    void updateInformationNeedsAllKeys();

private:
    void setUser(const QString &type);
    void setClass(const QString &json);
    void startEngine();
    void joinAndWait();
    int requestCount(const QString &path) const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<DialogAnswerer> m_answerer;
    std::vector<std::unique_ptr<TestEngine>> m_engines;
    QByteArray m_joinReply;
    int m_joinDelayMs = 0;
    QList<QByteArray> m_chatReplies;
    bool m_failEngineStart = false;
};

void tst_MainWindow::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(UserStateStore::start());
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    MainViewsCenter::initialize();
    HttpServer &server = m_loopback.server();
    server.route(kJoinPath, [this](const HttpServer::Request &) {
        return BusinessReplies::response(m_joinReply, 200, m_joinDelayMs);
    });
    server.route(kChatPath, [this](const HttpServer::Request &) {
        const QByteArray body
                = m_chatReplies.isEmpty() ? BusinessReplies::failed() : m_chatReplies.takeFirst();
        return BusinessReplies::response(body);
    });
    StreamContextManager::instance()->setEngineStarts({[this](const QString &) { startEngine(); },
                                                       [this](const QString &) { startEngine(); },
                                                       [this] {
                                                           startEngine();
                                                       }});
    StreamContextManager::instance()->initializeStreamContext();
}

void tst_MainWindow::cleanupTestCase()
{
    MainViewsCenter::uninitialize();
    UserStateStore::stop();
}

void tst_MainWindow::init()
{
    m_context = m_loopback.reset();
    m_context->setParameter(QStringLiteral("streamService"), QStringLiteral("zego"));
    m_context->appId = QStringLiteral("A");
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    ImSession::imSession = m_session.get();
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    setUser(QStringLiteral("teacher"));
    setClass(QStringLiteral(R"({"id":"c1","roomid":"c1","title":"Maths"})"));
    m_joinReply = joinReply({});
    m_joinDelayMs = 0;
    m_chatReplies = {R"({"status":1,"data":"ws://127.0.0.1:1/chat","time":""})"};
    m_failEngineStart = false;
    // The machine's free disk space plays no part.
    m_context->setParameter(QStringLiteral("diskFreeSpaceWarningLimit"), QStringLiteral("1"));
    // The user took today's device test, which a join offers otherwise.
    DeviceTestManager::instance()->setUnShow();
    m_answerer = std::make_unique<DialogAnswerer>();
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    MainWindow::setScreenGeometryHook([] { return QRect(0, 0, 1280, 640); });
    MainWindow::setLocalDataTimeoutMs(3000);
}

void tst_MainWindow::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_answerer.reset();
    MainWindow::setScreenGeometryHook({});
    ImSession::imSession = nullptr;
    m_session.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    StreamContextManager::instance()->currentStreamService.clear();
    m_engines.clear();
    gExit = false;
}

void tst_MainWindow::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"tk"})").arg(type));
}

void tst_MainWindow::setClass(const QString &json)
{
    m_context->currentClass = new ClassEntry(json);
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 1;
}

void tst_MainWindow::startEngine()
{
    if (m_failEngineStart) {
        Q_EMIT StreamContext::signalObject()->signal_initializeFailed();
        return;
    }
    m_engines.push_back(std::make_unique<TestEngine>());
    StreamContext::streamContext = m_engines.back().get();
    StreamContext::initialized = true;
}

int tst_MainWindow::requestCount(const QString &path) const
{
    return const_cast<LoopbackContext &>(m_loopback).server().requests(path).size();
}

void tst_MainWindow::joinAndWait()
{
    m_window->joinClassRoom(m_context->currentClass);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isJoined(), kWaitMs);
}

void tst_MainWindow::joinReachesTheClassRoom_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<int>("joinRequests");
    QTest::addColumn<int>("chatRequests");
    QTest::addColumn<bool>("sessionJoined");
    // Asked on the signal hub, as the parts below the views ask.
    QTest::addColumn<bool>("fromTheHub");

    QTest::newRow("class of the business server") << 0 << 0 << 1 << 1 << true << false;
    QTest::newRow("light-weight class") << 7 << 0 << 0 << 1 << true << false;
    QTest::newRow("entered with a code") << 0 << 4 << 0 << 1 << true << false;
    QTest::newRow("experience lesson") << 0 << 2 << 0 << 0 << false << false;
    QTest::newRow("asked on the hub") << 0 << 0 << 1 << 1 << true << true;
}

void tst_MainWindow::joinReachesTheClassRoom()
{
    QFETCH(int, institutionId);
    QFETCH(int, lessonType);
    QFETCH(int, joinRequests);
    QFETCH(int, chatRequests);
    QFETCH(bool, sessionJoined);
    QFETCH(bool, fromTheHub);
    m_context->currentClass->institutionId = institutionId;
    m_context->currentClass->lessonType = lessonType;
    QSignalSpy joined(m_session.get(), &ImSession::signal_joined);

    if (fromTheHub)
        emit NotificationCenter::instance()->signal_joinClassRoom(m_context->currentClass, false);
    else
        m_window->joinClassRoom(m_context->currentClass);

    // The smallest screen allowed (1280 x 640) takes the class room. An
    // experience lesson's room counts as joined without the session's join.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isJoined() || !joined.isEmpty(), kWaitMs);
    QCOMPARE(m_session->isJoined(), sessionJoined);
    if (sessionJoined) {
        QCOMPARE(m_session->actorId(), QStringLiteral("me"));
        QCOMPARE(m_session->roomId(), m_context->currentClass->getClassId());
    } else {
        QCOMPARE(joined.count(), 1);
        QCOMPARE(joined.first().first().toString(), QStringLiteral("c1"));
    }
    QVERIFY(m_window->getClassRoomPage());
    QCOMPARE(m_window->centralWidget(), m_window->getClassRoomPage());
    QCOMPARE(m_context->joiningClassRoom, 2);
    QVERIFY(m_context->runTimeState->enteredRoom);
    QVERIFY(StreamContext::initialized);
    QCOMPARE(requestCount(kJoinPath), joinRequests);
    QCOMPARE(requestCount(kChatPath), chatRequests);
    if (chatRequests)
        QCOMPARE(m_context->getParameter("imserverUrl"), QStringLiteral("ws://127.0.0.1:1/chat/"));
    QCOMPARE(m_answerer->count(), 0);
}

void tst_MainWindow::joinReplyUpdatesTheClass_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("warnCount");
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("recordMode");

    QTest::newRow("warned category 7") << "7"
                                       << "99" << 0 << "9" << 1 << 1;
    QTest::newRow("category 7, other count") << "7"
                                             << "98" << 0 << "7" << 1 << 1;
    QTest::newRow("large class waiting") << "2"
                                         << "" << 0 << "2" << 1 << 4;
    QTest::newRow("large class ongoing") << "2"
                                         << "" << 1 << "2" << 2 << 4;
    QTest::newRow("large class finished") << "2"
                                          << "" << 2 << "2" << 3 << 1;
}

void tst_MainWindow::joinReplyUpdatesTheClass()
{
    QFETCH(QString, category);
    QFETCH(QString, warnCount);
    QFETCH(int, serverStatus);
    QFETCH(QString, scenario);
    QFETCH(int, status);
    QFETCH(int, recordMode);
    m_joinReply = joinReply({{"id", "c9"},
                             {"room_id", "r9"},
                             {"category", category},
                             {"warn_log_cnt", warnCount},
                             {"status", serverStatus}});

    joinAndWait();

    const ClassEntry *entry = m_context->currentClass;
    QCOMPARE(entry->id, QStringLiteral("c9"));
    QCOMPARE(entry->roomId, QStringLiteral("r9"));
    QCOMPARE(entry->getScenario(), scenario);
    QCOMPARE(entry->status, status);
    QCOMPARE(entry->initialStatus, status);
    QCOMPARE(entry->recordMode, recordMode);
    QCOMPARE(entry->teacherId, QStringLiteral("T1"));
    QCOMPARE(entry->teacherName, QStringLiteral("Tess"));
    QCOMPARE(entry->elapsedSeconds, 60);
    // What the client sent names the user and the class.
    const HttpServer::Request request = m_loopback.server().requests(kJoinPath).constFirst();
    QCOMPARE(BusinessReplies::field(request, "user_id"), QStringLiteral("me"));
    QCOMPARE(BusinessReplies::field(request, "room_name"), QStringLiteral("Maths"));
}

void tst_MainWindow::joinFailuresEndWithTheirTip_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("tipKey");
    QTest::addColumn<int>("joinRequests");

    QTest::newRow("server refuses") << "refused"
                                    << "joinfailed" << 1;
    QTest::newRow("server silent") << "silent"
                                   << "networkTimeout" << 1;
    QTest::newRow("no user") << "no user"
                             << "joinfaileduserempty" << 0;
    QTest::newRow("no class") << "no class"
                              << "streamInitFailed" << 0;
    QTest::newRow("screen 1280 x 639") << "small screen"
                                       << "displayResolutionNotEnough" << 0;
    QTest::newRow("engine fails") << "engine"
                                  << "streamInitFailed" << 0;
}

void tst_MainWindow::joinFailuresEndWithTheirTip()
{
    QFETCH(QString, failure);
    QFETCH(QString, tipKey);
    QFETCH(int, joinRequests);
    m_context->joiningClassRoom = 1;
    const ClassEntry *entry = m_context->currentClass;
    std::unique_ptr<ClassEntry> stray;
    if (failure == QLatin1String("refused")) {
        m_joinReply = BusinessReplies::failed();
    } else if (failure == QLatin1String("silent")) {
        m_joinDelayMs = 5000;
        m_context->businessService->setWaitScale(0.01);
    } else if (failure == QLatin1String("no user")) {
        m_context->currentUser = nullptr;
    } else if (failure == QLatin1String("no class")) {
        stray = std::make_unique<ClassEntry>(QStringLiteral(R"({"id":"c2"})"));
        entry = stray.get();
        delete std::exchange(m_context->currentClass, nullptr);
    } else if (failure == QLatin1String("small screen")) {
        MainWindow::setScreenGeometryHook([] { return QRect(0, 0, 1280, 639); });
    } else {
        m_failEngineStart = true;
    }

    m_window->joinClassRoom(entry);

    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->count(), 1, kWaitMs);
    QCOMPARE(m_answerer->texts().constFirst(), UISettings::soleInstance()->getString(tipKey));
    QCOMPARE(requestCount(kJoinPath), joinRequests);
    QVERIFY(!m_window->getClassRoomPage());
    QVERIFY(!m_session->isJoined());
    if (failure != QLatin1String("refused") && failure != QLatin1String("small screen")
        && failure != QLatin1String("engine"))
        QCOMPARE(m_context->joiningClassRoom, 0);
}

void tst_MainWindow::secondJoinWhileLoadingIsIgnored()
{
    LogCapture log;
    m_window->joinClassRoom(m_context->currentClass);
    m_window->joinClassRoom(m_context->currentClass, true);

    QTRY_VERIFY_WITH_TIMEOUT(m_session->isJoined(), kWaitMs);
    QCOMPARE(log.count("initClassSaveData:joinClassRoom:is inprocess,just ignore"), 1);
    QCOMPARE(requestCount(kJoinPath), 1);
}

void tst_MainWindow::lateLocalDataLoadDoesNothing()
{
    LogCapture log;
    // The saved data comes after the time-out carried the join on.
    MainWindow::setLocalDataTimeoutMs(0);
    joinAndWait();
    QCOMPARE(requestCount(kJoinPath), 1);

    m_window->slot_loadClassLocalDataFinished();
    m_window->slot_loadClassLocalDataTimeOut(QString());

    QCOMPARE(log.count("slot_loadClassLocalDataFinished:current_classEntry_ is null"), 2);
    QCOMPARE(requestCount(kJoinPath), 1);
}

void tst_MainWindow::channelAddressIsAskedUpToThreeTimes_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("address");

    const QByteArray refused = R"({"status":0,"msg":"no"})";
    auto found = [](const char *address) {
        return QByteArray(R"({"status":1,"data":")") + address + R"(","time":""})";
    };
    QTest::newRow("third try") << QList<QByteArray>{refused, refused, found("ws://h/c")} << "" << 3
                               << "ws://h/c/";
    QTest::newRow("all fail") << QList<QByteArray>{refused, refused, refused} << "" << 3 << "";
    QTest::newRow("slash kept") << QList<QByteArray>{found("ws://h/c/")} << "" << 1 << "ws://h/c/";
    QTest::newRow("backslash kept")
            << QList<QByteArray>{found(R"(ws://h/c\\)")} << "" << 1 << R"(ws://h/c\)";
    QTest::newRow("configured address wins")
            << QList<QByteArray>{found("ws://h/c")} << "ws://mine/" << 1 << "ws://mine/";
}

void tst_MainWindow::channelAddressIsAskedUpToThreeTimes()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QString, preset);
    QFETCH(int, requests);
    QFETCH(QString, address);
    m_chatReplies = replies;
    m_context->setParameter(QStringLiteral("imserverUrl"), preset);

    m_window->getChannelServerAddress();

    QCOMPARE(requestCount(kChatPath), requests);
    QCOMPARE(m_context->getParameter(QStringLiteral("imserverUrl")), address);
}

void tst_MainWindow::clockCheckWarnsBeyondTwentyMinutes_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("warned");

    QTest::newRow("1200 s ahead") << 1200 << false;
    QTest::newRow("1201 s ahead") << 1201 << true;
    QTest::newRow("1200 s behind") << -1200 << false;
    QTest::newRow("1201 s behind") << -1201 << true;
}

void tst_MainWindow::clockCheckWarnsBeyondTwentyMinutes()
{
    QFETCH(int, offsetSeconds);
    QFETCH(bool, warned);
    const QDateTime now = QDateTime::currentDateTime();

    m_window->checkLocalTime(now.addSecs(offsetSeconds), now);

    QCOMPARE(m_answerer->texts(), warned ? QStringList{tip("localtimewrong")} : QStringList());
    // The offset is kept either way (measured again when stored).
    QVERIFY(qAbs(m_context->serverTimeOffset - offsetSeconds) <= 1);
}

void tst_MainWindow::diskShortOfSpaceWarnsInClass()
{
    // No disk has this much room.
    m_context->setParameter(QStringLiteral("diskFreeSpaceWarningLimit"),
                            QStringLiteral("1000000000000"));
    m_window->checkDiskSpace();
    QCOMPARE(m_answerer->count(), 1);
    QVERIFY(m_answerer->texts().constFirst().startsWith(
            tip("diskSpaceNotEnough").section(QLatin1Char('%'), 0, 0)));

    // A finished class is not warned about.
    m_context->currentClass->status = 3;
    m_window->checkDiskSpace();
    QCOMPARE(m_answerer->count(), 1);
}

void tst_MainWindow::offlineCoursewareToastsAreTips()
{
    smallblackBoardManager *manager = smallblackBoardManager::instance();
    manager->showToast(QStringLiteral("Courseware download failed"));
    QTRY_COMPARE(m_answerer->texts(), QStringList{QStringLiteral("Courseware download failed")});

    // The next toast, once the first tip has gone, is a tip of its own.
    QTRY_VERIFY(!m_window->shownDialog());
    manager->showToast(QStringLiteral("Disk almost full"));
    QTRY_COMPARE(m_answerer->texts(),
                 QStringList({QStringLiteral("Courseware download failed"),
                              QStringLiteral("Disk almost full")}));
}

void tst_MainWindow::displayChangesAreCheckedForSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("usable");

    QTest::newRow("1080 x 640") << 1080 << 640 << true;
    QTest::newRow("1079 x 640") << 1079 << 640 << false;
    QTest::newRow("1080 x 639") << 1080 << 639 << false;
}

void tst_MainWindow::displayChangesAreCheckedForSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, usable);
    QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_displayChanged);
    QSignalSpy leaves(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);

    m_window->onMonitorDisplayChange(width, height, QPoint(0, 0));

    if (usable) {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first(), (QVariantList{width, height}));
        QCOMPARE(m_answerer->count(), 0);
        return;
    }
    QCOMPARE(changed.count(), 0);
    // Not in class: nothing to leave; the tip comes, then the exit.
    QCOMPARE(leaves.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->count(), 1, kWaitMs);
    QCOMPARE(m_answerer->texts().constFirst(), tip("displayResolutionNotMatch"));
}

void tst_MainWindow::repeatedAndLaterDisplayChangesAreIgnored()
{
    QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_displayChanged);
    m_window->onMonitorDisplayChange(1920, 1080, QPoint(0, 0));
    m_window->onMonitorDisplayChange(1920, 1080, QPoint(0, 0));
    QCOMPARE(changed.count(), 1);
    m_window->onMonitorDisplayChange(1920, 1080, QPoint(1920, 0));
    QCOMPARE(changed.count(), 2);

    // Once too small a display was seen, the exit is on its way.
    m_window->onMonitorDisplayChange(1000, 600, QPoint(0, 0));
    m_window->onMonitorDisplayChange(2560, 1440, QPoint(0, 0));
    QCOMPARE(changed.count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->count(), 1, kWaitMs);
}

void tst_MainWindow::tooSmallDisplayInClassLeavesFirst_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("leaves");

    QTest::newRow("teacher") << "teacher" << 1;
    QTest::newRow("assistant") << "assistant" << 0;
}

void tst_MainWindow::tooSmallDisplayInClassLeavesFirst()
{
    QFETCH(QString, role);
    QFETCH(int, leaves);
    setUser(role);
    joinAndWait();
    QSignalSpy leaving(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);

    m_window->onMonitorDisplayChange(1024, 768, QPoint(0, 0));

    QCOMPARE(leaving.count(), leaves);
    if (leaves)
        QCOMPARE(leaving.first().at(1).value<eLeaveFrom>(), eLeaveFromDisplayTooSmall);
    QTRY_VERIFY_WITH_TIMEOUT(m_answerer->texts().contains(tip("displayResolutionNotMatch")),
                             kWaitMs);
}

void tst_MainWindow::classRoomGeometryTakesTheScreenAndGivesItBack()
{
    LogCapture log;
    // Before any class-room geometry the platform's normal show is used.
    m_window->showNormal();
    QVERIFY(log.contains("MainWindow::showNormal QMainWindow::showNormal"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect normal = m_window->geometry();

    m_window->showFullScreen();
    const QRect area = m_window->screen()->availableGeometry();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), area.size(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), area.topLeft(), kWaitMs);

    m_window->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), normal.size(), kWaitMs);
    QCOMPARE(m_window->pos(), normal.topLeft());
}

void tst_MainWindow::maximiseOutsideTheClassRoomStaysNormal()
{
    LogCapture log;
    int maximisedStatesPassedOn = 0;
    connect(m_window.get(),
            &MainWindow::signal_windowStateChanged,
            this,
            [&maximisedStatesPassedOn](Qt::WindowStates state) {
                maximisedStatesPassedOn += state.testFlag(Qt::WindowMaximized);
            });
    m_window->setWindowState(Qt::WindowMaximized);
    // Outside the class room a maximise request ends in the normal show.
    QVERIFY(log.contains("MainWindow::showNormal"));
    QCOMPARE(maximisedStatesPassedOn, 0);

    m_window->showFullScreen();
    log.clear();
    m_window->setWindowState(Qt::WindowMaximized);
    QVERIFY(!log.contains("MainWindow::showNormal"));
    QCOMPARE(maximisedStatesPassedOn, 1);
}

void tst_MainWindow::modalDialogWaitersWakeOnceOnClose()
{
    QVERIFY(!m_window->waitModalDialog());

    auto *dialog = new QWidget(m_window.get(), Qt::Dialog);
    dialog->setObjectName(QStringLiteral("someDialog"));
    dialog->show();
    m_window->onDialogShown(dialog);
    std::unique_ptr<ModalDialogSignal> first(m_window->waitModalDialog());
    std::unique_ptr<ModalDialogSignal> second(m_window->waitModalDialog());
    QVERIFY(first && second);
    QSignalSpy firstClosed(first.get(), &ModalDialogSignal::signal_modalClosed);
    QSignalSpy secondClosed(second.get(), &ModalDialogSignal::signal_modalClosed);

    // Closing from outside does not wake the waiters: the dialog's own
    // report does.
    m_window->closeModalDialog();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!m_window->shownDialog());
    QCOMPARE(firstClosed.count() + secondClosed.count(), 0);
    m_window->onDialogShown(nullptr);
    QCOMPARE(firstClosed.count(), 1);
    QCOMPARE(secondClosed.count(), 1);
    m_window->onDialogShown(nullptr);
    QCOMPARE(firstClosed.count(), 1);

    // A dialog already gone counts as none.
    m_window->onDialogShown(dialog);
    delete dialog;
    QVERIFY(!m_window->waitModalDialog());
}

void tst_MainWindow::optionalUpdatePromptAtMostOnceADay_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("due");

    const qint64 now = 2000000000;
    QTest::newRow("never shown") << "" << true;
    QTest::newRow("86399 s ago") << QString::number(now - 86399) << false;
    QTest::newRow("86400 s ago") << QString::number(now - 86400) << false;
    QTest::newRow("86401 s ago") << QString::number(now - 86401) << true;
}

void tst_MainWindow::optionalUpdatePromptAtMostOnceADay()
{
    QFETCH(QString, last);
    QFETCH(bool, due);
    const qint64 now = 2000000000;
    m_context->localData.insert(QStringLiteral("last_update_notify_time"), last);

    QCOMPARE(m_window->shouldShowUpdateDlg(now), due);
    QCOMPARE(m_context->getLocalData(QStringLiteral("last_update_notify_time")),
             due ? QString::number(now) : last);
}

void tst_MainWindow::forcedUpdateOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("https") << "https://127.0.0.1/download" << true << true;
    QTest::newRow("http") << "http://127.0.0.1/download" << true << true;
    QTest::newRow("closed without OK") << "https://127.0.0.1/download" << false << false;
    QTest::newRow("local file") << "file:///usr/bin/env" << false << true;
    QTest::newRow("no scheme") << "/usr/bin/env" << false << true;
}

void tst_MainWindow::forcedUpdateOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QFETCH(bool, accepted);
    UrlRecorder recorder;
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "openUrl");
    if (!accepted)
        m_answerer->setAnswer(DialogAnswerer::closeDialog());
    const QJsonObject info{{"update", "2"},
                           {"is_download", "1"},
                           {"tip_text", "Please update"},
                           {"download_url", address}};
    m_context->localData.insert(QStringLiteral("update_info"),
                                QString::fromUtf8(QJsonDocument(info).toJson()));

    m_window->slot_showUpdateNewArch();

    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    QCOMPARE(m_answerer->texts(), QStringList{"Please update"});
    QCOMPARE(recorder.urls, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
}

void tst_MainWindow::updatePromptShowsOncePerRun()
{
    m_context->localData.insert(QStringLiteral("update_info"),
                                QStringLiteral(R"({"update":"1","tip_text":"New version"})"));
    m_context->localData.remove(QStringLiteral("last_update_notify_time"));
    LogCapture log;

    // Once a class room was entered in this run, nothing is prompted.
    m_context->runTimeState->enteredRoom = true;
    m_window->OnSetUpdateInfo(QStringLiteral("{}"));
    QCOMPARE(m_answerer->count(), 0);

    m_context->runTimeState->enteredRoom = false;
    m_window->OnSetUpdateInfo(QStringLiteral("{}"));
    QCOMPARE(m_answerer->texts(), QStringList{"New version"});
    QCOMPARE(m_answerer->lastVisibleButtons().size(), 2);

    m_window->slot_showUpdateNewArch();
    QCOMPARE(m_answerer->count(), 1);
    QVERIFY(log.contains("slot_showUpdateNewArch true"));
}

void tst_MainWindow::updateInformationNeedsAllKeys()
{
    m_window->setUpdateInfo(QStringLiteral(
            R"({"needUpdate":true,"isForceUpdate":false,"updateInfoContent":"x","targetVersion":"2"})"));
    m_window->showUpdateInfoDialog();
    QCOMPARE(m_answerer->count(), 0);
    QVERIFY(!m_window->isShowupdatedlg());

    m_window->setUpdateInfo(QStringLiteral(
            R"({"needUpdate":true,"isForceUpdate":false,"updateInfoContent":"x","targetVersion":"2","isManual":true})"));
    bool shownWhileRunning = false;
    m_answerer->setAnswer([this, &shownWhileRunning](QDialog *dialog) {
        shownWhileRunning = m_window->isShowupdatedlg();
        dialog->reject();
    });
    m_window->showUpdateInfoDialog();
    QCOMPARE(m_answerer->count(), 1);
    QVERIFY(shownWhileRunning);
    QVERIFY(!m_window->isShowupdatedlg());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
