#include "logcapture.h"
#include "reportrecorder.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "controller/hosturlcenter.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "report/modules/reportnetquality.h"
#include "report/reportmanager/reportmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kQualityTestMs = 20;

// One hand-over to the channel: type, message, target, keyFlag, dropIfOffline.
struct Sent
{
    QString type;
    QString message;
    QString target;
    QString keyFlag;
    bool dropIfOffline = false;
};

// A channel the test drives: it records what it is handed and emits what the
// test says, as the library's channel would.
class FakeChannel : public MsgChannelBase
{
public:
    using MsgChannelBase::MsgChannelBase;

    void enterRoom() override { ++enters; }
    void reset() override { ++resets; }
    bool sendStreamByChannel(QString type,
                             const QString &content,
                             const QString &target,
                             QString keyFlag,
                             bool dropIfOffline) override
    {
        sent.append({type, content, target, keyFlag, dropIfOffline});
        return true;
    }
    bool sendRewardByChannel(QString, const QString &, const QString &) override { return true; }
    void sendLowQualityMessage(const QString &type,
                               const QString &content,
                               const QString &target) override
    {
        lowQuality.append({type, content, target, QString(), false});
    }
    void sendOnlineMembeListReq(int, int) override {}
    void sendLargeClassMemberSearchReq(const QString &) override {}

    int enters = 0;
    int resets = 0;
    QList<Sent> sent;
    QList<Sent> lowQuality;
};

QStringList messagesOf(const QList<Sent> &sent)
{
    QStringList messages;
    for (const Sent &item : sent)
        messages.append(item.message);
    return messages;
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

private:
    void setUser(const QString &type);
    void setClass(int status, int lessonType = 0);
    // Enters the room on a fresh fake channel and, when asked, logs in.
    void enter(bool logIn);
    void logIn();

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MsgChannelManager> m_manager;
    FakeChannel *m_channel = nullptr;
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
        m_channel = new FakeChannel(parent);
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

void tst_MsgChannelManager::setClass(int status, int lessonType)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->title = QStringLiteral("T");
    m_context->currentClass->status = status;
    m_context->currentClass->lessonType = lessonType;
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
    QCOMPARE(messagesOf(m_channel->sent), QStringList({"one", "two", "three"}));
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
    QCOMPARE(messagesOf(m_channel->sent), QStringList({"while-lost"}));

    // A leave drops what waits; the channel stays, so what is said outside
    // waits for the next login.
    m_channel->sent.clear();
    emit m_channel->signal_disconnect();
    m_manager->sendStream("dropped-by-leave", QString(), false);
    m_manager->leaveRoom();
    m_manager->sendStream("said-outside", QString(), false);
    m_manager->enterRoom();
    logIn();
    QCOMPARE(messagesOf(m_channel->sent), QStringList({"said-outside"}));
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
    QCOMPARE(messagesOf(m_channel->sent), QStringList({"normal-again"}));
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
    bool turned = false;
    QTimer::singleShot(0, this, [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, kTimeoutMs);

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
    bool turned = false;
    QTimer::singleShot(0, this, [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, kTimeoutMs);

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
    bool turned = false;
    QTimer::singleShot(0, this, [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, kTimeoutMs);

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

QTEST_MAIN(tst_MsgChannelManager)
#include "tst_msgchannelmanager.moc"
