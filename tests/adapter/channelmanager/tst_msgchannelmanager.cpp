#include "channelheard.h"
#include "logcapture.h"
#include "recordingchannel.h"
#include "reportrecorder.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "report/modules/reportnetquality.h"
#include "report/reportmanager/reportmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kQualityTestMs = 20;

using Sent = RecordingChannel::Sent;

// Lets the work posted so far run: it has once a later posted call has.
bool runPosted()
{
    bool turned = false;
    QObject context;
    QTimer::singleShot(0, &context, [&turned] { turned = true; });
    return QTest::qWaitFor([&turned] { return turned; }, kTimeoutMs);
}

QString queryValue(const QString &url, const QString &key)
{
    return QUrlQuery(QUrl(url).query()).queryItemValue(key);
}

} // namespace

class tst_MsgChannelManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enterAndLeave();
    void sendingAroundTheLogin();
    void cacheAcrossDisconnectAndLeave();
    void experienceLessonSaysNothing();
    void loginReporting();
    void loginFailures();
    void lateLoginAfterLeave_data();
    void lateLoginAfterLeave();
    void channelLogLines();
    void pongSamples();
    void pongReachesThePerformanceWatch();
    void qualityTimer();
    void keyMessageResend_data();
    void keyMessageResend();
    void receiverList_data();
    void receiverList();
    void classControlSending();
    void classControlArrivals_data();
    void classControlArrivals();
    void classControlWithoutClassOrUser();
    void arrivalsOutsideTheRoom_data();
    void arrivalsOutsideTheRoom();
    void awardPushes();
    void serverPushes_data();
    void serverPushes();
    void unusualNotices_data();
    void unusualNotices();
    void classOperateNotices();
    void qrCodeUploads_data();
    void qrCodeUploads();
    void lowQualityMessages_data();
    void lowQualityMessages();
    void rewardsAndMemberRequests();

private:
    void setUser(const QString &type);
    void setClass(int status, int lessonType = 0, const QString &teacherId = QString());
    // Enters the room on a fresh fake channel and, when asked, logs in.
    void enter(bool logIn);
    void logIn();

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MsgChannelManager> m_manager;
    RecordingChannel *m_channel = nullptr;
    int m_channelsMade = 0;
    QStringList m_beacons; // network-quality reports only
};

void tst_MsgChannelManager::initTestCase()
{
    // "key_use_https_channel" lives in the class-state store.
    QVERIFY(UserStateStore::start());
    // No beacon leaves the test; the report thread hands them over.
    ReportManager::instance()->setBeaconSink([this](const QString &url) {
        if (url.contains(QLatin1String("netQuality.gif")))
            QMetaObject::invokeMethod(this, [this, url] { m_beacons.append(url); });
    });
}

void tst_MsgChannelManager::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    UserStateStore::stop();
}

void tst_MsgChannelManager::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appId = QStringLiteral("A");
    m_context->appMode = 2;
    m_context->setParameter("imserverUrl", "http://main.example/");
    m_context->setParameter("imserverUrlbackup", "http://backup.example/");
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
    setUser(QStringLiteral("teacher"));
    setClass(1);

    m_manager = std::make_unique<MsgChannelManager>();
    m_channel = nullptr;
    m_channelsMade = 0;
    m_manager->setChannelFactory([this](QObject *parent) {
        ++m_channelsMade;
        m_channel = new RecordingChannel(parent);
        return m_channel;
    });
    m_manager->setQualityReportInterval(kQualityTestMs);
    ReportNetQuality::instance()->resetDelay();
    m_beacons.clear();
}

void tst_MsgChannelManager::cleanup()
{
    m_manager.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_MsgChannelManager::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"U","type":"%1"})").arg(type));
    QVERIFY(m_context->currentUser);
}

void tst_MsgChannelManager::setClass(int status, int lessonType, const QString &teacherId)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->title = QStringLiteral("T");
    m_context->currentClass->status = status;
    m_context->currentClass->lessonType = lessonType;
    m_context->currentClass->teacherId = teacherId;
}

void tst_MsgChannelManager::enter(bool loggedIn)
{
    m_manager->enterRoom();
    QVERIFY(m_channel);
    if (loggedIn)
        logIn();
}

void tst_MsgChannelManager::logIn()
{
    QSignalSpy logins(m_manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    emit m_channel->signal_loginResponse();
    QTRY_COMPARE_WITH_TIMEOUT(logins.count(), 1, kTimeoutMs);
    QVERIFY(m_manager->isLoggedIn());
}

void tst_MsgChannelManager::enterAndLeave()
{
    QCOMPARE(m_manager->getEnterDuration(), 0);
    m_manager->leaveRoom();
    QCOMPARE(m_channelsMade, 0);

    ReportRecorder reports;
    enter(false);
    m_manager->enterRoom();
    QCOMPARE(m_channelsMade, 1);
    QCOMPARE(m_channel->enters, 2);
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoin").size(), 2);
    QCOMPARE(reports.arguments("reportChannelTip").size(), 2);
    // Connected once however often the room is entered.
    logIn();
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoinResult").size(), 1);

    QSignalSpy members(NotificationCenter::instance(),
                       &NotificationCenter::signal_memberCountChanged);
    emit m_channel->signal_onMemberChanged(7);
    QTRY_COMPARE_WITH_TIMEOUT(members.count(), 1, kTimeoutMs);
    QCOMPARE(members.first().first().toInt(), 7);

    m_manager->clearCommunicators();
    QVERIFY(!m_manager->getOnlineListCommunicator());
    m_manager->leaveRoom();
    QCOMPARE(m_channel->resets, 1);
    QVERIFY(m_manager->isLoggedOut());
    QVERIFY(!m_context->runTimeState->isMsgChannelConnect());
    QVERIFY(m_manager->currentChannel());
    QVERIFY(m_manager->getEnterDuration() < kTimeoutMs);
    m_manager->leaveRoom();
    QCOMPARE(m_channel->resets, 1);

    // Nothing of the channel reaches the manager once it has left.
    LogCapture log;
    emit m_channel->signal_onMemberChanged(8);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(members.count(), 1);

    m_manager->createCommunicators();
    QVERIFY(m_manager->getOnlineListCommunicator());
}

void tst_MsgChannelManager::sendingAroundTheLogin()
{
    m_manager->sendStream("before", QString(), false);
    m_manager->sendStream("before-drop", QString(), true);
    enter(false);
    QVERIFY(m_channel->sent.isEmpty());

    m_manager->sendStream("one", "u1", false);
    m_manager->sendStream("two", QString(), false);
    m_manager->sendStream("three", "u3", false);
    m_manager->sendStream("four", QString(), true);
    m_manager->sendStream(QString(), QString(), false);
    m_manager->sendLowQualityMessage("netquality", "lost", "u1");
    QVERIFY(m_channel->sent.isEmpty());

    logIn();
    QCOMPARE(m_channel->messages(), QStringList({"one", "two", "three"}));
    for (const Sent &item : qAsConst(m_channel->sent)) {
        QCOMPARE(item.type, QString("stream"));
        QCOMPARE(item.keyFlag, QString("0"));
        QVERIFY(!item.dropIfOffline);
    }
    QCOMPARE(m_channel->sent.at(0).target, QString("u1"));
    QCOMPARE(m_channel->sent.at(2).target, QString("u3"));

    // Logged in: at once, with the caller's choice passed on.
    m_manager->sendStream("five", QString(), true);
    QCOMPARE(m_channel->sent.last().message, QString("five"));
    QVERIFY(m_channel->sent.last().dropIfOffline);
    m_manager->sendLowQualityMessage("netquality", "q", "u2");
    QCOMPARE(m_channel->lowQuality.size(), 1);
    QCOMPARE(m_channel->lowQuality.first().type, QString("netquality"));
    QCOMPARE(m_channel->lowQuality.first().target, QString("u2"));
}

void tst_MsgChannelManager::cacheAcrossDisconnectAndLeave()
{
    enter(true);
    QSignalSpy losses(m_manager->getSignalNotifier(), &ChannelSignals::streamDisconnect);
    emit m_channel->signal_disconnect();
    QVERIFY(!m_manager->isLoggedIn());
    QTRY_COMPARE_WITH_TIMEOUT(losses.count(), 1, kTimeoutMs);
    m_manager->sendStream("while-lost", QString(), false);
    QVERIFY(m_channel->sent.isEmpty());
    logIn();
    QCOMPARE(m_channel->messages(), QStringList({"while-lost"}));

    // A leave drops what waits, a class end among it said to have failed;
    // the channel stays, so what is said outside waits for the next login.
    m_channel->sent.clear();
    emit m_channel->signal_disconnect();
    m_manager->sendStream("dropped-by-leave", QString(), false);
    m_manager->endClass("app", "room", "teacher");
    LogCapture log;
    m_manager->leaveRoom();
    QCOMPARE(log.count("key message not sent, the room was left:"), 1);
    QVERIFY(log.contains(R"("cmdtype":"end")"));
    m_manager->sendStream("said-outside", QString(), false);
    m_manager->enterRoom();
    logIn();
    QCOMPARE(m_channel->messages(), QStringList({"said-outside"}));
}

void tst_MsgChannelManager::experienceLessonSaysNothing()
{
    enter(false);
    m_manager->sendStream("cached", QString(), false);
    setClass(2, 2);
    m_manager->sendStream("experience", QString(), false);
    m_manager->startClass("A", "C", "2", "T", "U");
    logIn();
    m_manager->sendStream("after-login", QString(), false);
    m_manager->sendLowQualityMessage("netquality", "q", QString());
    // The flush drops what was cached before, unsent.
    QVERIFY(m_channel->sent.isEmpty());
    QVERIFY(m_channel->lowQuality.isEmpty());
    setClass(2);
    m_manager->sendStream("normal-again", QString(), false);
    QCOMPARE(m_channel->messages(), QStringList({"normal-again"}));
}

void tst_MsgChannelManager::loginReporting()
{
    ReportRecorder reports;
    QSignalSpy reconnected(NotificationCenter::instance(),
                           &NotificationCenter::signal_networkReconnected);
    enter(true);
    QVERIFY(m_context->runTimeState->isMsgChannelConnect());
    QVERIFY(m_manager->getOnlineListCommunicator()->isLogIn());
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoin").size(), 1);
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoin").first().first().toInt(), 1);
    QList<QVariantList> results = reports.arguments("ReportChannelInfo::reportChannelJoinResult");
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().at(0).toInt(), 1);
    QCOMPARE(results.first().at(1).toInt(), 0);
    QCOMPARE(results.first().at(2), results.first().at(3));
    QCOMPARE(results.first().at(4).toString(), QString("success"));
    QCOMPARE(reconnected.count(), 0);

    emit m_channel->signal_disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(
            reports.arguments("ReportChannelInfo::reportChannelDisconnect").size(), 1, kTimeoutMs);
    QVERIFY(!m_context->runTimeState->isMsgChannelConnect());
    QVERIFY(!m_manager->getOnlineListCommunicator()->isLogIn());

    logIn();
    results = reports.arguments("ReportChannelInfo::reportChannelJoinResult");
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.last().at(0).toInt(), 2);
    QCOMPARE(results.last().at(1).toInt(), 0);
    QCOMPARE(reconnected.count(), 1);
    QVERIFY(m_context->runTimeState->isMsgChannelConnect());
}

void tst_MsgChannelManager::loginFailures()
{
    QVERIFY(UserStateStore::signIn("U"));
    HostUrlCenter *hosts = HostUrlCenter::instance();
    hosts->setAutoChange("imserverUrl", false);
    ReportRecorder reports;
    QList<int> joinResults;
    QObject context;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_stop_join_waiting,
            &context,
            [&joinResults](eJoinStateResult result) { joinResults.append(result); });

    const auto failAndExpect = [&](const QString &reason, const QString &selectedHost) {
        StateLocalSaver::saveDataBindUser("key_use_https_channel", "true", true);
        QCOMPARE(StateLocalSaver::getDataBindUser("key_use_https_channel"), QString("true"));
        const int before = reports.arguments("ReportChannelInfo::reportChannelJoinResult").size();
        emit m_channel->signal_loginFailed(reason);
        QTRY_COMPARE_WITH_TIMEOUT(
                reports.arguments("ReportChannelInfo::reportChannelJoinResult").size(),
                before + 1,
                kTimeoutMs);
        QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoinResult")
                         .last()
                         .at(4)
                         .toString(),
                 reason);
        QCOMPARE(hosts->getCurSelectHostUrl("imserverUrl"), selectedHost);
        QCOMPARE(StateLocalSaver::getDataBindUser("key_use_https_channel"), QString("false"));
    };

    enter(false);
    failAndExpect("server-connect-failed-2", "http://backup.example/");
    QVERIFY(hosts->isAutoChange("imserverUrl"));
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoinResult").last().at(0).toInt(),
             1);
    QCOMPARE(joinResults, QList<int>({JoinChannelFailed}));
    failAndExpect("again", "http://main.example/");
    QCOMPARE(joinResults, QList<int>({JoinChannelFailed, JoinChannelFailed}));

    logIn();
    failAndExpect("after-success", "http://main.example/");
    QCOMPARE(reports.arguments("ReportChannelInfo::reportChannelJoinResult").last().at(0).toInt(),
             2);
    QVERIFY(!m_manager->isLoggedIn());
    QCOMPARE(joinResults, QList<int>({JoinChannelFailed, JoinChannelFailed}));

    QVERIFY(UserStateStore::signOut());
}

void tst_MsgChannelManager::lateLoginAfterLeave_data()
{
    QTest::addColumn<bool>("fromLibraryThread");
    // Posted by the manager before the leave, or still queued from the
    // library's thread when the leave comes.
    QTest::newRow("posted") << false;
    QTest::newRow("queued") << true;
}

void tst_MsgChannelManager::lateLoginAfterLeave()
{
    QFETCH(bool, fromLibraryThread);
    enter(false);
    ReportRecorder reports;
    QSignalSpy logins(m_manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    if (fromLibraryThread)
        std::thread([this] { emit m_channel->signal_loginResponse(); }).join();
    else
        emit m_channel->signal_loginResponse();
    m_manager->leaveRoom();
    m_manager->sendStream("said-outside", QString(), false);
    // The posted login work has run once a later posted call has.
    QVERIFY(runPosted());

    QCOMPARE(logins.count(), 0);
    QVERIFY(m_channel->sent.isEmpty());
    QVERIFY(!m_context->runTimeState->isMsgChannelConnect());
    QVERIFY(reports.arguments("ReportChannelInfo::reportChannelJoinResult").isEmpty());
    QVERIFY(!m_manager->isReportQualityTimerRunning());
}

void tst_MsgChannelManager::channelLogLines()
{
    enter(false);
    LogCapture log;
    const QString longText(300, QLatin1Char('x'));
    emit m_channel->signal_onRecordLog("e", longText);
    emit m_channel->signal_onRecordLog("w", "warning text");
    emit m_channel->signal_onRecordLog("E", "upper-case tag");
    const QString cut = QStringLiteral("channel-error-happen-") + QString(200, QLatin1Char('x'));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(cut, QtCriticalMsg), 1, kTimeoutMs);
    QCOMPARE(log.count(cut + QLatin1Char('x')), 0);
    QCOMPARE(log.count("channel-error-happen-"), 1);
    QCOMPARE(log.count("channellog:w:warning text"), 1);
    QCOMPARE(log.count("channellog:E:upper-case tag"), 1);

    m_manager->leaveRoom();
    emit m_channel->signal_onRecordLog("e", "after leave");
    QCoreApplication::processEvents();
    QCOMPARE(log.count("after leave"), 0);
}

void tst_MsgChannelManager::pongSamples()
{
    enter(false);
    LogCapture log;
    emit m_channel->signal_onPong("x");
    emit m_channel->signal_onPong("85");
    QTRY_COMPARE_WITH_TIMEOUT(
            log.count("SocketIO (Ping-Pong) Latency: 85ms", QtInfoMsg), 1, kTimeoutMs);
    QCOMPARE(log.count("SocketIO (Ping-Pong) Latency: xms"), 1);
    // Both posted samples have been taken once a later posted call has run.
    QVERIFY(runPosted());

    // One sample of 85: "x" added none, which would halve the average.
    ReportNetQuality::instance()->reportQuality();
    QTRY_COMPARE_WITH_TIMEOUT(m_beacons.size(), 1, kTimeoutMs);
    QCOMPARE(queryValue(m_beacons.first(), "channel_delay_avg"), QString("85"));
    QCOMPARE(queryValue(m_beacons.first(), "channel_delay_max"), QString("85"));
}

void tst_MsgChannelManager::pongReachesThePerformanceWatch()
{
    PerformanceCenter center;
    center.initialize(kQualityTestMs);
    PerformanceCenter::center = &center;
    QSignalSpy verdicts(&center, &PerformanceCenter::signal_networkQuality);
    center.start("network");
    enter(false);
    // Without the sample every period judges the network normal.
    emit m_channel->signal_onPong("2000");
    const auto judgedBad = [&verdicts] {
        for (const QList<QVariant> &verdict : qAsConst(verdicts)) {
            if (verdict.first().value<NetworkQuality>() == NetworkQualityBad)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(judgedBad(), kTimeoutMs);
    center.stop("network");
    PerformanceCenter::center = nullptr;
}

void tst_MsgChannelManager::qualityTimer()
{
    enter(false);
    QVERIFY(!m_manager->isReportQualityTimerRunning());
    logIn();
    QVERIFY(m_manager->isReportQualityTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(m_beacons.size() >= 2, kTimeoutMs);

    // Lost: the timer runs on and reports nothing.
    emit m_channel->signal_disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isLoggedIn(), kTimeoutMs);
    QCoreApplication::processEvents();
    m_beacons.clear();
    QTest::qWait(5 * kQualityTestMs);
    QCOMPARE(m_beacons.size(), 0);
    QVERIFY(m_manager->isReportQualityTimerRunning());

    // After a leave the first tick ends the timer.
    m_manager->leaveRoom();
    QVERIFY(!m_manager->isReportQualityTimerRunning());
    LogCapture log;
    m_manager->startReportQualityTimer();
    QTRY_COMPARE_WITH_TIMEOUT(log.count("channellog:timerEvent already logout"), 1, kTimeoutMs);
    QVERIFY(!m_manager->isReportQualityTimerRunning());
    QCOMPARE(m_beacons.size(), 0);
}

void tst_MsgChannelManager::keyMessageResend_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    const QString start
            = R"({"appid":"A","className":"T","classType":"2","cmdtype":"start","roomId":"C","userId":"U"})";
    const QString end = R"({"appid":"A","cmdtype":"end","roomId":"C","userId":"U"})";
    QTest::newRow("teacher-ongoing-start-false") << "teacher" << 2 << "startClass"
                                                 << "false" << start;
    QTest::newRow("teacher-ongoing-start-empty") << "teacher" << 2 << "startClass"
                                                 << "" << start;
    QTest::newRow("teacher-ongoing-start-true") << "teacher" << 2 << "startClass"
                                                << "true"
                                                << "";
    QTest::newRow("teacher-ongoing-start-TRUE") << "teacher" << 2 << "startClass"
                                                << "TRUE" << start;
    QTest::newRow("student-ongoing-start") << "student" << 2 << "startClass"
                                           << "false"
                                           << "";
    QTest::newRow("teacher-finished-start") << "teacher" << 3 << "startClass"
                                            << "false"
                                            << "";
    QTest::newRow("teacher-finished-end") << "teacher" << 3 << "endClass"
                                          << "false" << end;
    QTest::newRow("teacher-ongoing-end") << "teacher" << 2 << "endClass"
                                         << "false"
                                         << "";
    QTest::newRow("teacher-other-key") << "teacher" << 2 << "pause"
                                       << "false"
                                       << "";
}

void tst_MsgChannelManager::keyMessageResend()
{
    QFETCH(QString, role);
    QFETCH(int, status);
    QFETCH(QString, key);
    QFETCH(QString, result);
    QFETCH(QString, expected);
    setUser(role);
    setClass(status);
    // Sent as the start message's class kind.
    m_context->appMode = 2;
    enter(true);
    QSignalSpy announced(NotificationCenter::instance(),
                         &NotificationCenter::signal_displayClassOperate);

    emit m_channel->signal_onKeyMessageSent(key, result);
    QVERIFY(runPosted());

    if (expected.isEmpty()) {
        QVERIFY(m_channel->sent.isEmpty());
        return;
    }
    QCOMPARE(m_channel->sent.size(), 1);
    const Sent &sent = m_channel->sent.first();
    QCOMPARE(sent.type, QString("class"));
    QCOMPARE(sent.message, expected);
    QCOMPARE(sent.target, QString());
    QCOMPARE(sent.keyFlag, QString("1"));
    QVERIFY(!sent.dropIfOffline);
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, kTimeoutMs);
}

void tst_MsgChannelManager::receiverList_data()
{
    QTest::addColumn<QVector<QString>>("ids");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three") << QVector<QString>{"a", "b", "c"} << "a,b,c";
    QTest::newRow("one") << QVector<QString>{"a"} << "a";
    QTest::newRow("none") << QVector<QString>{} << "";
}

void tst_MsgChannelManager::receiverList()
{
    QFETCH(QVector<QString>, ids);
    QTEST(MsgChannelManager::formatReceiverListString(ids), "expected");
}

void tst_MsgChannelManager::classControlSending()
{
    QSignalSpy announced(NotificationCenter::instance(),
                         &NotificationCenter::signal_displayClassOperate);
    // Before the first enter there is no channel: neither sent nor announced.
    m_manager->startClass("A", "C", "2", "T", "U");
    QVERIFY(runPosted());
    QCOMPARE(announced.count(), 0);

    enter(false);
    const qint64 beforeMs = QDateTime::currentMSecsSinceEpoch();
    m_manager->startClass("A", "C", "2", "T", "U");
    m_manager->sendStream("said-after-the-start", QString(), false);
    QVERIFY(m_channel->sent.isEmpty());
    // Announced though only cached, with the local clock in milliseconds.
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, kTimeoutMs);
    QCOMPARE(announced.first().at(0).toString(), QString("start"));
    const qint64 announcedMs = announced.first().at(1).toString().toLongLong();
    QVERIFY(announcedMs >= beforeMs);
    QVERIFY(announcedMs <= QDateTime::currentMSecsSinceEpoch());

    logIn();
    QCOMPARE(m_channel->sent.size(), 2);
    const Sent start = m_channel->sent.first();
    QCOMPARE(start.type, QString("class"));
    QCOMPARE(start.message,
             QString(R"({"appid":"A","className":"T","classType":"2","cmdtype":"start",)"
                     R"("roomId":"C","userId":"U"})"));
    QCOMPARE(start.keyFlag, QString("1"));
    QCOMPARE(start.target, QString());
    QCOMPARE(m_channel->sent.last().message, QString("said-after-the-start"));

    // Logged in: at once.
    m_manager->endClass("A", "C", "U");
    QCOMPARE(m_channel->sent.size(), 3);
    QCOMPARE(m_channel->sent.last().type, QString("class"));
    QCOMPARE(m_channel->sent.last().message,
             QString(R"({"appid":"A","cmdtype":"end","roomId":"C","userId":"U"})"));
    QCOMPARE(m_channel->sent.last().keyFlag, QString("1"));
    QVERIFY(!m_channel->sent.last().dropIfOffline);
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 2, kTimeoutMs);
    QCOMPARE(announced.last().at(0).toString(), QString("end"));
}

void tst_MsgChannelManager::classControlArrivals_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("teacherId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QStringList>("expectedEvents");
    QTest::addColumn<QString>("reportedAs");

    const QString started = "started:C";
    const QString ended = "ended:C";
    const QString startByTeacher = classControlText("start", "A", "C", "TCH");
    const QString endByTeacher = classControlText("end", "A", "C", "TCH");

    QTest::newRow("student-applies-start")
            << "student"
            << "TCH" << 1 << "class" << startByTeacher << 2 << QStringList{started} << "startclass";
    QTest::newRow("unknown-status-starts")
            << "student"
            << "TCH" << 0 << "class" << startByTeacher << 2 << QStringList{started} << "startclass";
    QTest::newRow("teacher-ignores-own-echo")
            << "teacher"
            << "U" << 1 << "class" << classControlText("start", "A", "C", "U") << 1 << QStringList()
            << "startclass";
    QTest::newRow("start-while-ongoing")
            << "student"
            << "TCH" << 2 << "class" << startByTeacher << 2 << QStringList() << "startclass";
    QTest::newRow("start-after-the-end")
            << "student"
            << "TCH" << 3 << "class" << startByTeacher << 3 << QStringList() << "startclass";
    QTest::newRow("end-while-waiting")
            << "student"
            << "TCH" << 1 << "class" << endByTeacher << 3 << QStringList{ended} << "endclass";
    QTest::newRow("assistant-hears-end")
            << "assistant"
            << "TCH" << 2 << "class" << endByTeacher << 3 << QStringList{ended} << "endclass";
    QTest::newRow("second-end") << "student"
                                << "TCH" << 3 << "class" << endByTeacher << 3 << QStringList()
                                << "endclass";
    QTest::newRow("end-when-expired")
            << "student"
            << "TCH" << 4 << "class" << endByTeacher << 4 << QStringList() << "endclass";
    QTest::newRow("other-room") << "student"
                                << "TCH" << 1 << "class"
                                << classControlText("start", "A", "X", "TCH") << 1 << QStringList()
                                << "startclass";
    QTest::newRow("other-app") << "student"
                               << "TCH" << 1 << "class"
                               << classControlText("start", "a", "C", "TCH") << 1 << QStringList()
                               << "startclass";
    // Anyone may claim a user id: only the class's teacher starts or ends it.
    QTest::newRow("end-claimed-by-a-student")
            << "student"
            << "TCH" << 2 << "class" << classControlText("end", "A", "C", "S2") << 2
            << QStringList() << "endclass";
    QTest::newRow("class-names-no-teacher")
            << "student"
            << "" << 1 << "class" << classControlText("start", "A", "C", "S2") << 2
            << QStringList{started} << "startclass";
    QTest::newRow("other-command")
            << "student"
            << "TCH" << 1 << "class" << classControlText("pause", "A", "C", "TCH") << 1
            << QStringList() << "";
    QTest::newRow("not-json") << "student"
                              << "TCH" << 1 << "class"
                              << "{cmdtype:start" << 1 << QStringList() << "";
    QTest::newRow("stream-passes-on") << "student"
                                      << "TCH" << 1 << "stream" << startByTeacher << 1
                                      << QStringList{"stream:" + startByTeacher} << "";
    QTest::newRow("type-is-case-sensitive") << "student"
                                            << "TCH" << 1 << "Class" << startByTeacher << 1
                                            << QStringList{"stream:" + startByTeacher} << "";
    QTest::newRow("empty-type") << "student"
                                << "TCH" << 1 << "" << startByTeacher << 1 << QStringList() << "";
    QTest::newRow("empty-message") << "student"
                                   << "TCH" << 1 << "stream"
                                   << "" << 1 << QStringList() << "";
}

void tst_MsgChannelManager::classControlArrivals()
{
    QFETCH(QString, role);
    QFETCH(QString, teacherId);
    QFETCH(int, status);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, reportedAs);
    setUser(role);
    setClass(status, 0, teacherId);
    enter(false);
    ReportRecorder reports;
    ChannelHeard heard(m_manager->getSignalNotifier());

    emit m_channel->signal_onReciveStream(type, message);

    // Applied inside the slot, nothing posted.
    QTEST(m_context->currentClass->status, "expectedStatus");
    QTEST(heard.events, "expectedEvents");
    const bool endApplied = heard.events.contains("ended:C");
    QCOMPARE(m_context->currentClass->actualEndTime.isValid(), endApplied && role == "student");
    const QList<QVariantList> reported = reports.arguments("ReportChannelInfo::reportRecvKeyMsg");
    if (reportedAs.isEmpty()) {
        QVERIFY(reported.isEmpty());
    } else {
        const QString userId = QJsonDocument::fromJson(message.toUtf8())["userId"].toString();
        QCOMPARE(reported,
                 (QList<QVariantList>{{reportedAs, userId, QString("user is:") + userId}}));
    }
    QVERIFY(runPosted());
    QTEST(heard.events, "expectedEvents");
}

void tst_MsgChannelManager::classControlWithoutClassOrUser()
{
    enter(false);
    ChannelHeard heard(m_manager->getSignalNotifier());
    LogCapture log;
    m_context->currentUser = nullptr;
    emit m_channel->signal_onReciveStream("class", classControlText("start", "A", "C", "TCH"));
    delete m_context->currentClass;
    m_context->currentClass = nullptr;
    setUser("student");
    emit m_channel->signal_onReciveStream("class", classControlText("end", "A", "C", "TCH"));
    QVERIFY(heard.events.isEmpty());
    QCOMPARE(log.count("MsgChannelManager::onClassStarted:roomId=C,appId=A,curuserId=TCH"), 1);
    QCOMPARE(log.count("MsgChannelManager::onClassEnd:roomId=C,appId=A,userId=TCH"), 1);
    QCOMPARE(log.count("classStartedFromIm pass"), 0);
}

void tst_MsgChannelManager::arrivalsOutsideTheRoom_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("line");
    QTest::newRow("stream") << "stream"
                            << "channellog:slot_onReciveStream already logout";
    QTest::newRow("push") << "push"
                          << "channellog:slot_onServerPushMessage already logout";
    QTest::newRow("unusual") << "unusual"
                             << "channellog:slot_onRecvUnusualNOtify already logout";
    QTest::newRow("operate") << "operate"
                             << "channellog:slot_onDisplayClassOperate already logout";
    QTest::newRow("qrcode") << "qrcode"
                            << "channellog:slot_onScanQRCodeUpload already logout";
    // Dropped without a word.
    QTest::newRow("low-quality") << "low"
                                 << "";
}

void tst_MsgChannelManager::arrivalsOutsideTheRoom()
{
    QFETCH(QString, slot);
    QFETCH(QString, line);
    setUser("student");
    setClass(1, 0, "TCH");
    ChannelHeard heard(m_manager->getSignalNotifier());
    const auto arrive = [this, &slot] {
        MsgChannelManager *m = m_manager.get();
        if (slot == "stream")
            m->slot_onReciveStream("class", classControlText("start", "A", "C", "TCH"));
        else if (slot == "push")
            m->slot_onServerPushMessage("force_exit", "{}");
        else if (slot == "unusual")
            m->slot_onRecvUnusualNOtify(R"({"mtype":"user_delete","message":"{}"})");
        else if (slot == "operate")
            m->slot_onDisplayClassOperate("start", "1");
        else if (slot == "qrcode")
            m->slot_onScanQRCodeUpload(
                    R"({"provider":"exercises","userid":"U","url":"x","roomid":"C"})");
        else
            m->slot_onReciveLowQualityMsg("streamtalker", "talk");
    };

    // Before the first enter, and again after a leave.
    LogCapture log;
    arrive();
    enter(true);
    m_manager->leaveRoom();
    arrive();
    QVERIFY(runPosted());
    QVERIFY(heard.events.isEmpty());
    QCOMPARE(m_context->currentClass->status, 1);
    if (line.isEmpty())
        QCOMPARE(log.count("talk"), 0);
    else
        QCOMPARE(log.count(line), 2);
}

void tst_MsgChannelManager::awardPushes()
{
    enter(false);
    ChannelHeard heard(m_manager->getSignalNotifier());
    for (const char *award : {"r1", "r1", "", "r2", "r1"})
        emit m_channel->signal_onServerPushMessage("award", award);
    QVERIFY(heard.events.isEmpty());
    QVERIFY(runPosted());
    QCOMPARE(heard.events, QStringList({"control:2:r1", "control:2:r2", "control:2:r1"}));

    // The last award outlives the room.
    m_manager->leaveRoom();
    m_manager->enterRoom();
    emit m_channel->signal_onServerPushMessage("award", "r1");
    emit m_channel->signal_onServerPushMessage("award", "r3");
    QVERIFY(runPosted());
    QCOMPARE(heard.events.size(), 4);
    QCOMPARE(heard.events.last(), QString("control:2:r3"));
}

void tst_MsgChannelManager::serverPushes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<QStringList>("expectedEvents");
    QTest::addColumn<bool>("stillLoggedIn");

    QTest::newRow("force-exit") << "force_exit"
                                << "{}" << true << QStringList{"forceExit", "leave:C:1"} << false;
    QTest::newRow("force-exit-without-class")
            << "force_exit"
            << "" << false << QStringList{"forceExit", "leave:null:1"} << false;
    QTest::newRow("room-expired") << "room_expired"
                                  << "{}" << true << QStringList{"leave:C:4"} << true;
    QTest::newRow("room-expired-without-class")
            << "room_expired"
            << "{}" << false << QStringList{"leave:null:4"} << true;
    QTest::newRow("kick-off") << "kick_off"
                              << R"({"uid":"U9"})" << true << QStringList{"kick:U9"} << true;
    QTest::newRow("kick-off-without-uid")
            << "kick_off"
            << R"({"id":"U9"})" << true << QStringList{"kick:"} << true;
    QTest::newRow("kick-off-not-json") << "kick_off"
                                       << "uid=U9" << true << QStringList{"kick:"} << true;
    QTest::newRow("type-is-case-sensitive") << "Force_exit"
                                            << "{}" << true << QStringList() << true;
    QTest::newRow("award-is-no-leave") << "award"
                                       << "{}" << true << QStringList{"control:2:{}"} << true;
    // The red-packet game's messages go on as the class's in-class messages.
    const QString game = QStringLiteral(
            R"({"api":"redEnvelope","msg_sender":"T1","command":{"cmd":"start","args":{}}})");
    QTest::newRow("red-packet-game")
            << "redEnvelope" << game << true << QStringList{"stream:" + game} << true;
}

void tst_MsgChannelManager::serverPushes()
{
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(bool, withClass);
    QFETCH(QStringList, expectedEvents);
    if (!withClass) {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    }
    enter(true);
    ReportRecorder reports;
    ChannelHeard heard(m_manager->getSignalNotifier());
    LogCapture log;

    emit m_channel->signal_onServerPushMessage(type, message);
    QVERIFY(heard.events.isEmpty());
    // The kick-off comes a millisecond after the posted work.
    QTRY_COMPARE_WITH_TIMEOUT(heard.events, expectedEvents, kTimeoutMs);
    QTEST(m_manager->isLoggedIn(), "stillLoggedIn");
    QCOMPARE(log.count(QStringLiteral("channellog:onServerPushMessage,type:%1,message:%2")
                               .arg(type, message)),
             1);
    const QList<QVariantList> keyInfo = reports.arguments("ReportCommonLog::keyInfo");
    if (type == "force_exit") {
        QCOMPARE(keyInfo, (QList<QVariantList>{{"common", "1", "force_exit"}}));
        QCOMPARE(log.count("channellog:receive re-enter room notify"), 1);
        // Only the flag: the room is left by whoever hears the leave.
        QVERIFY(!m_manager->isLoggedOut());
        QCOMPARE(m_channel->resets, 0);
    } else {
        QVERIFY(keyInfo.isEmpty());
    }
}

void tst_MsgChannelManager::unusualNotices_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("expectedEvents");
    QTest::newRow("user-deleted") << R"({"mtype":"user_delete","message":"{\"userid\":\"S7\"}"})"
                                  << QStringList{"deleted:S7"};
    QTest::newRow("message-as-object")
            << R"({"mtype":"user_delete","message":{"userid":"S7"}})" << QStringList{"deleted:S7"};
    QTest::newRow("without-userid")
            << R"({"mtype":"user_delete","message":"{}"})" << QStringList{"deleted:"};
    QTest::newRow("message-not-json")
            << R"({"mtype":"user_delete","message":"S7"})" << QStringList{"deleted:"};
    QTest::newRow("other-mtype") << R"({"mtype":"user_add","message":"{\"userid\":\"S7\"}"})"
                                 << QStringList();
    QTest::newRow("not-json") << "user_delete" << QStringList();
}

void tst_MsgChannelManager::unusualNotices()
{
    QFETCH(QString, notice);
    enter(false);
    ChannelHeard heard(m_manager->getSignalNotifier());
    LogCapture log;
    emit m_channel->signal_onRecvUnusualNOtify(notice);
    // At once, not posted.
    QTEST(heard.events, "expectedEvents");
    QCOMPARE(log.count("channellog:onRecvUnusualNOtify:" + notice), 1);
}

void tst_MsgChannelManager::classOperateNotices()
{
    enter(false);
    ChannelHeard heard(m_manager->getSignalNotifier());
    emit m_channel->signal_onDisplayClassOperate("end", "1700000000");
    emit m_channel->signal_onDisplayClassOperate("", "");
    QVERIFY(heard.events.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
            heard.events, QStringList({"operate:end:1700000000", "operate::"}), kTimeoutMs);
}

void tst_MsgChannelManager::qrCodeUploads_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("missing"); // "user", "class" or nothing
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("expectedEvents");
    QTest::addColumn<QString>("line");

    const auto upload = [](const QString &provider, const QString &user, const QString &room) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"provider", provider},
                                                           {"userid", user},
                                                           {"url", "http://img/1.png"},
                                                           {"roomid", room}})
                                         .toJson(QJsonDocument::Compact));
    };
    const QString refused = "MsgChannelManager::onScanQRCodeUpload:info is not right:curuser:U,"
                            "curroomid:C";
    const QString nobody = "MsgChannelManager::onScanQRCodeUpload:user is null or class is null";
    const QStringList photo{"success:exercises", "photo:http://img/1.png"};

    QTest::newRow("exercises") << upload("exercises", "U", "C") << "" << photo << photo << "";
    QTest::newRow("tuya") << upload("tuya", "U", "C") << "" << QStringList()
                          << QStringList{"success:tuya", "insert:http://img/1.png"} << "";
    QTest::newRow("other-provider")
            << upload("camera", "U", "C") << "" << QStringList() << QStringList() << "";
    QTest::newRow("other-room") << upload("exercises", "U", "X") << "" << QStringList()
                                << QStringList() << refused;
    QTest::newRow("other-user") << upload("tuya", "S2", "C") << "" << QStringList() << QStringList()
                                << refused;
    QTest::newRow("not-json") << "provider=exercises"
                              << "" << QStringList() << QStringList() << refused;
    QTest::newRow("no-user") << upload("exercises", "U", "C") << "user" << QStringList()
                             << QStringList() << nobody;
    QTest::newRow("no-class") << upload("exercises", "U", "C") << "class" << QStringList()
                              << QStringList() << nobody;
}

void tst_MsgChannelManager::qrCodeUploads()
{
    QFETCH(QString, notice);
    QFETCH(QString, missing);
    QFETCH(QString, line);
    enter(false);
    if (missing == "user") {
        m_context->currentUser = nullptr;
    } else if (missing == "class") {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    }
    ChannelHeard heard(m_manager->getSignalNotifier());
    LogCapture log;
    emit m_channel->signal_onScanQRCodeUpload(notice);
    QTEST(heard.events, "atOnce");
    QVERIFY(runPosted());
    QTEST(heard.events, "expectedEvents");
    QCOMPARE(log.count("MsgChannelManager::onScanQRCodeUpload:" + notice), 1);
    if (!line.isEmpty())
        QCOMPARE(log.count(line), 1);
}

void tst_MsgChannelManager::lowQualityMessages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("netquality") << "netquality" << true;
    QTest::newRow("streamtalker") << "streamtalker" << true;
    QTest::newRow("stream") << "stream" << false;
    QTest::newRow("case-differs") << "StreamTalker" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_MsgChannelManager::lowQualityMessages()
{
    QFETCH(QString, type);
    QFETCH(bool, passedOn);
    enter(false);
    ChannelHeard heard(m_manager->getSignalNotifier());
    emit m_channel->signal_onReciveLowQualityMsg(type, R"({"api":"talk"})");
    QVERIFY(heard.events.isEmpty());
    QVERIFY(runPosted());
    QCOMPARE(heard.events, passedOn ? QStringList{R"(stream:{"api":"talk"})"} : QStringList());
}

void tst_MsgChannelManager::rewardsAndMemberRequests()
{
    // No channel before the first enter: nothing to ask.
    m_manager->sendRewardMsg("C", "r0");
    m_manager->sendRewardInner("award", "r0", "S2");
    m_manager->sendOnlineMembeListReq(0, 49);
    m_manager->sendLargeClassMemberSearchReq("Ann");

    // Not logged in yet: rewards and requests still go to the channel at once.
    enter(false);
    LogCapture log;
    m_manager->sendRewardMsg("another-room", R"({"score":1})");
    m_manager->sendRewardInner("award", "r2", "S2");
    m_manager->sendOnlineMembeListReq(50, 99);
    m_manager->sendLargeClassMemberSearchReq("Zoë");
    QCOMPARE(m_channel->rewards.size(), 2);
    QCOMPARE(m_channel->rewards.at(0).type, QString("award_new"));
    QCOMPARE(m_channel->rewards.at(0).message, QString(R"({"score":1})"));
    QCOMPARE(m_channel->rewards.at(0).target, QString());
    QCOMPARE(m_channel->rewards.at(1).type, QString("award"));
    QCOMPARE(m_channel->rewards.at(1).target, QString("S2"));
    QCOMPARE(m_channel->memberRanges, (QList<QPair<int, int>>{{50, 99}}));
    QCOMPARE(m_channel->memberSearches, QStringList{"Zoë"});
    QCOMPARE(log.count("channellog::sendOnlineMembeListReq:start:50,end:99"), 1);
    QCOMPARE(log.count("channellog::sendLargeClassMemberSearchReq:Zoë"), 1);
    logIn();
    QVERIFY(m_channel->sent.isEmpty());

    setClass(2, 2);
    m_manager->sendRewardMsg("C", "r3");
    m_manager->sendRewardInner("award", "r3", "S2");
    m_manager->sendOnlineMembeListReq(0, 49);
    m_manager->sendLargeClassMemberSearchReq("Ann");
    QCOMPARE(m_channel->rewards.size(), 2);
    QCOMPARE(m_channel->memberRanges.size(), 1);
    QCOMPARE(m_channel->memberSearches.size(), 1);
}

QTEST_MAIN(tst_MsgChannelManager)
#include "tst_msgchannelmanager.moc"
