#include "adapter/channelmanager/channelenterpara.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "messagelink.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "mosquittobroker.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

namespace {

// Scaled delays: the reconnect comes after 20 ms, the send-status check every
// 100 ms.
constexpr double kTimeScale = 0.01;
constexpr int kReconnectMs = 20;
constexpr int kCheckMs = 100;

const QString kMain = QStringLiteral("http://127.0.0.1:18830");
const QString kBackup = QStringLiteral("http://127.0.0.1:18840");
const QString kMainHttps = QStringLiteral("https://127.0.0.1:18830/");
const QString kBackupHttps = QStringLiteral("https://127.0.0.1:18840/");

/*
 * The channel library as the channel sees it, recording every call. The test
 * drives the library's side through the sinks it was given.
 */
class RecordingChannel final : public ChannelInterface
{
public:
    void setNotify(MsgChannelNotify *sink) override { notify = sink; }
    void setMembersNotify(OnlineMembersNotify *sink) override { members = sink; }
    void enterRoom(const char *enterJson) override
    {
        calls << QStringLiteral("enterRoom");
        enterTexts << QString::fromUtf8(enterJson);
    }
    void reconnectWithAddress(const char *address) override
    {
        calls << QStringLiteral("reconnectWithAddress");
        reconnects << QString::fromUtf8(address);
    }
    void leaveRoom() override { calls << QStringLiteral("leaveRoom"); }
    void sendStream(const char *type,
                    const char *content,
                    const char *target,
                    bool keyFlag,
                    bool dropIfOffline) override
    {
        calls << QStringLiteral("sendStream|%1|%2|%3|%4|%5")
                         .arg(QString::fromUtf8(type),
                              QString::fromUtf8(content),
                              QString::fromUtf8(target),
                              keyFlag ? "key" : "plain",
                              dropIfOffline ? "drop" : "keep");
    }
    void sendLowQualityMessage(const char *type, const char *content, const char *target) override
    {
        calls << QStringLiteral("sendLowQualityMessage|%1|%2|%3")
                         .arg(QString::fromUtf8(type),
                              QString::fromUtf8(content),
                              QString::fromUtf8(target));
    }
    void sendReward(const char *type, const char *content, const char *target) override
    {
        calls << QStringLiteral("sendReward|%1|%2|%3")
                         .arg(QString::fromUtf8(type),
                              QString::fromUtf8(content),
                              QString::fromUtf8(target));
    }
    void requestOnlineMemberList(int start, int end) override
    {
        calls << QStringLiteral("requestOnlineMemberList|%1|%2").arg(start).arg(end);
    }
    int checkSendStatus() override
    {
        ++statusChecks;
        return sendStatus;
    }
    void searchMembers(const char *keyword) override
    {
        calls << QStringLiteral("searchMembers|%1").arg(QString::fromUtf8(keyword));
    }

    ~RecordingChannel() = default;

    MsgChannelNotify *notify = nullptr;
    OnlineMembersNotify *members = nullptr;
    QStringList calls;
    QStringList enterTexts;
    QStringList reconnects;
    int sendStatus = 0;
    int statusChecks = 0;
};

std::unique_ptr<RecordingChannel> g_library;
bool g_libraryReleased = false;

QString addressMember(const QString &address)
{
    return QStringLiteral("\"address\":\"%1\"").arg(address);
}

MsgChannelNative::Library recordingLibrary()
{
    return {[]() -> ChannelInterface * { return g_library.get(); },
            [](ChannelInterface *) {
                g_libraryReleased = true;
            }};
}

MsgChannelNative::Library missingLibrary()
{
    return {[]() -> ChannelInterface * { return nullptr; },
            [](ChannelInterface *) {
                g_libraryReleased = true;
            }};
}

// What the enter text is made of; the defaults give the golden text.
struct EnterInputs
{
    int institutionId = 0;
    int lessonType = 0;
    int status = 3;
    int appMode = 4;
    QString userType = QStringLiteral("student");
    QString language = QStringLiteral("en");
    QString logMode = QStringLiteral("2");
};

} // namespace

Q_DECLARE_METATYPE(EnterInputs)

class tst_MsgChannelNative : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enterText_data();
    void enterText();
    void enterTextNeedsUserClassAndAddress();
    void enterLogsNoCredential_data();
    void enterLogsNoCredential();
    void retriesBeforeTheFirstLogin_data();
    void retriesBeforeTheFirstLogin();
    void finalFailuresStopAtOnce_data();
    void finalFailuresStopAtOnce();
    void tlsLoginIsRememberedForTheUser();
    void afterALoginEveryFailureReconnects();
    void resetCancelsTheDueReconnect();
    void enteringTwiceHandlesEachEventOnce();
    void eventsQueuedBeforeResetAreIgnored();
    void sendStatusWatch_data();
    void sendStatusWatch();
    void sendStatusTimerSurvivesDisconnectAndStopsOnReset();
    void sendsReachTheLibrary();
    void withoutLibraryObject();
    void releasesTheLibraryObject();
    void endToEndWithBrokerRestart();

private:
    void logIn(const QString &userId, const QString &token);
    void setClass(int institutionId, int lessonType, int status, const QString &id);
    std::unique_ptr<MsgChannelNative> makeChannel();
    QStringList tips() const;
    // Waits until a timer of the given delay, started now, has fired: any
    // timer due earlier has fired by then.
    void waitPast(int milliseconds);

    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<ReportRecorder> m_reports;
};

void tst_MsgChannelNative::initTestCase()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    ClientContext::clientContext = &m_context;
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_MsgChannelNative::cleanupTestCase()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_MsgChannelNative::init()
{
    m_context.setParameter("imserverUrl", kMain);
    m_context.setParameter(HostUrlCenter::formatBackUpKey("imserverUrl"), kBackup);
    m_context.setParameter("imtestmode", "2");
    m_context.localData.insert("language", "en");
    m_context.clientVersion = "3.2.1";
    m_context.groupId.clear();
    m_context.groupName.clear();
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
    HostUrlCenter::instance()->setAutoChange("imserverUrl", false);
    // Each test starts with a user who has no stored address choice.
    logIn(QStringLiteral("u-") + QTest::currentTestFunction() + QTest::currentDataTag(), "T");
    setClass(0, 0, 3, "900");
    m_context.appMode = AppModeSmallClass;
    g_library = std::make_unique<RecordingChannel>();
    g_libraryReleased = false;
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_MsgChannelNative::cleanup()
{
    m_reports.reset();
    g_library.reset();
}

void tst_MsgChannelNative::logIn(const QString &userId, const QString &token)
{
    emit NotificationCenter::instance()->signal_userLogOut();
    QTRY_VERIFY_WITH_TIMEOUT(!StateLocalSaver::isUserDataInit(), 30000);
    m_user = std::make_unique<User>(userId, "Ann", QString(), "student", token, "a.png", QString());
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin(userId);
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 30000);
}

void tst_MsgChannelNative::setClass(int institutionId,
                                    int lessonType,
                                    int status,
                                    const QString &id)
{
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(QStringLiteral("{\"id\":\"%1\"}").arg(id));
    m_context.currentClass->institutionId = institutionId;
    m_context.currentClass->lessonType = lessonType;
    m_context.currentClass->status = status;
    m_context.currentClass->command = QStringLiteral("CODE-77");
}

std::unique_ptr<MsgChannelNative> tst_MsgChannelNative::makeChannel()
{
    auto channel = std::make_unique<MsgChannelNative>(recordingLibrary(), nullptr);
    channel->setTimeScale(kTimeScale);
    return channel;
}

QStringList tst_MsgChannelNative::tips() const
{
    QStringList messages;
    for (const QVariantList &arguments : m_reports->arguments("reportChannelTip"))
        messages << arguments.value(0).toString();
    return messages;
}

void tst_MsgChannelNative::waitPast(int milliseconds)
{
    bool fired = false;
    QTimer::singleShot(milliseconds, this, [&fired] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 30000);
}

void tst_MsgChannelNative::enterText_data()
{
    QTest::addColumn<EnterInputs>("inputs");
    QTest::addColumn<QString>("expected");

    const QString golden = QStringLiteral(
            R"({"address":"http://127.0.0.1:18830/","channeltype":"1","clientType":"win",)"
            R"("clientVersion":"3.2.1","language":1,"logmode":2,"room":{"classmode":7,)"
            R"("groupId":"","groupName":"","institutionid":"0","playmode":2,"roomid":"900"},)"
            R"("user":{"avatar":"a.png","role":"2","token":"Bearer T","userid":"42",)"
            R"("username":"Ann"}})");
    auto with = [&golden](const QString &from, const QString &to) {
        return QString(golden).replace(from, to);
    };
    auto inputs = [](auto change) {
        EnterInputs changed;
        change(changed);
        return changed;
    };

    QTest::newRow("golden") << EnterInputs() << golden;
    QTest::newRow("lesson-type-4-code")
            << inputs([](EnterInputs &in) { in.lessonType = 4; })
            << with(R"("role":"2","token":"Bearer T")", R"("code":"CODE-77","role":"2")");
    QTest::newRow("institution-5") << inputs([](EnterInputs &in) { in.institutionId = 5; })
                                   << with(R"("institutionid":"0","playmode":2,"roomid":"900")",
                                           R"("institutionid":"5","playmode":2,"roomid":"900_5")")
                                              .replace(R"("token":"Bearer T")", R"("token":"T")");
    for (int status : {1, 2}) {
        QTest::addRow("status-%d-plays-1", status)
                << inputs([status](EnterInputs &in) { in.status = status; })
                << with(R"("playmode":2)", R"("playmode":1)");
    }
    const QList<QPair<int, int>> classModes = {{1, 0}, {2, 3}, {3, 1}, {5, 5}, {6, 5}, {1000, 1}};
    for (const auto &mode : classModes) {
        QTest::addRow("app-mode-%d", mode.first)
                << inputs([&mode](EnterInputs &in) { in.appMode = mode.first; })
                << with(R"("classmode":7)", QStringLiteral(R"("classmode":%1)").arg(mode.second));
    }
    QTest::newRow("teacher-role-1") << inputs([](EnterInputs &in) { in.userType = "teacher"; })
                                    << with(R"("role":"2")", R"("role":"1")");
    QTest::newRow("assistant-role-3") << inputs([](EnterInputs &in) { in.userType = "assistant"; })
                                      << with(R"("role":"2")", R"("role":"3")");
    QTest::newRow("chinese-language-0") << inputs([](EnterInputs &in) { in.language = "ch"; })
                                        << with(R"("language":1)", R"("language":0)");
    QTest::newRow("log-mode-not-a-number") << inputs([](EnterInputs &in) { in.logMode = "x"; })
                                           << with(R"("logmode":2)", R"("logmode":0)");
    QTest::newRow("log-mode-empty") << inputs([](EnterInputs &in) { in.logMode.clear(); })
                                    << with(R"("logmode":2)", R"("logmode":0)");
}

void tst_MsgChannelNative::enterText()
{
    QFETCH(EnterInputs, inputs);
    QFETCH(QString, expected);
    m_user->id = "42";
    m_user->type = inputs.userType;
    setClass(inputs.institutionId, inputs.lessonType, inputs.status, "900");
    m_context.appMode = inputs.appMode;
    m_context.localData.insert("language", inputs.language);
    m_context.setParameter("imtestmode", inputs.logMode);

    QCOMPARE(ChannelEnterpara().getEnterStr("http://127.0.0.1:18830/"), expected);
}

void tst_MsgChannelNative::enterTextNeedsUserClassAndAddress()
{
    QVERIFY(ChannelEnterpara().getEnterStr(QString()).isEmpty());

    m_user.reset(); // the context's pointer follows the user
    QVERIFY(ChannelEnterpara().getEnterStr(kMain).isEmpty());

    m_user = std::make_unique<User>("42", "Ann", QString(), "student", "T", "a.png", QString());
    m_context.currentUser = m_user.get();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    QVERIFY(ChannelEnterpara().getEnterStr(kMain).isEmpty());

    // The library still gets the (empty) text and reports what it makes of it.
    auto channel = makeChannel();
    channel->enterRoom();
    QCOMPARE(g_library->enterTexts, QStringList{QString()});
}

void tst_MsgChannelNative::enterLogsNoCredential_data()
{
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QString>("credential");
    QTest::newRow("token") << 0 << "Bearer tok-5150";
    QTest::newRow("code") << 4 << "CODE-77";
}

void tst_MsgChannelNative::enterLogsNoCredential()
{
    QFETCH(int, lessonType);
    QFETCH(QString, credential);
    m_user->token = "tok-5150";
    setClass(0, lessonType, 3, "900");
    LogCapture log;
    auto channel = makeChannel();
    channel->enterRoom();

    QCOMPARE(g_library->enterTexts.size(), 1);
    QVERIFY(g_library->enterTexts.first().contains(credential));
    QCOMPARE(log.count("channellog::MsgChannelNative::enterRoom:"), 1);
    QVERIFY(log.contains("\"userid\":\"" + m_user->id));
    QCOMPARE(log.count("tok-5150"), 0);
    QCOMPARE(log.count("CODE-77"), 0);
}

void tst_MsgChannelNative::retriesBeforeTheFirstLogin_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("unreachable-3") << 3;
    QTest::newRow("unknown-0") << 0;
    QTest::newRow("above-4") << 7;
    QTest::newRow("negative") << -1;
}

// From the plain address: TLS on the same line, then TLS on the other line,
// then back; the fourth failure gives up.
void tst_MsgChannelNative::retriesBeforeTheFirstLogin()
{
    QFETCH(int, code);
    LogCapture log;
    auto channel = makeChannel();
    QSignalSpy failed(channel.get(), &MsgChannelBase::signal_loginFailed);
    channel->enterRoom();
    QVERIFY(log.contains("channellog::connect with http address: " + kMain + "/"));
    QVERIFY(g_library->enterTexts.first().contains(addressMember(kMain + "/")));

    const QStringList expected = {kMainHttps, kBackupHttps, kMainHttps};
    for (int attempt = 0; attempt < expected.size(); ++attempt) {
        QElapsedTimer delay;
        delay.start();
        g_library->notify->loginFailed(code);
        QCOMPARE(g_library->reconnects.size(), attempt); // not at once
        QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), attempt + 1, 30000);
        QVERIFY(delay.elapsed() >= kReconnectMs * 9 / 10);
        QCOMPARE(g_library->reconnects.last(), expected.at(attempt));
        QCOMPARE(HostUrlCenter::instance()->isSelectBackUpUrl("imserverUrl"), attempt == 1);
    }
    QVERIFY(HostUrlCenter::instance()->isAutoChange("imserverUrl"));
    QCOMPARE(log.count("channellog::left try count,:reconnect"), 3);
    QCOMPARE(tips().count("cpp-channel-reconnect-with-https"), 3);
    QCOMPARE(failed.count(), 0);

    g_library->notify->loginFailed(code);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("server-connect-failed-try-excedd-maxcount"));
    QVERIFY(log.contains("channellog::excced try count connect-failed"));
    QVERIFY(tips().contains("cpp-channel-LoginFailed-try-exceed-maxcount"));
    // Every further failure gives up again.
    g_library->notify->loginFailed(code);
    QCOMPARE(failed.count(), 2);
    waitPast(kReconnectMs * 3);
    QCOMPARE(g_library->reconnects.size(), 3);
}

void tst_MsgChannelNative::finalFailuresStopAtOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reconnecting");
    QTest::addColumn<bool>("loggedIn");
    for (int code : {1, 2, 4}) {
        QTest::addRow("code-%d", code) << code << false << false;
        QTest::addRow("code-%d-while-reconnecting", code) << code << true << false;
        QTest::addRow("code-%d-after-login", code) << code << false << true;
    }
}

void tst_MsgChannelNative::finalFailuresStopAtOnce()
{
    QFETCH(int, code);
    QFETCH(bool, reconnecting);
    QFETCH(bool, loggedIn);
    LogCapture log;
    auto channel = makeChannel();
    QSignalSpy failed(channel.get(), &MsgChannelBase::signal_loginFailed);
    channel->enterRoom();
    if (loggedIn)
        g_library->notify->loginResponse();
    if (reconnecting) {
        g_library->notify->loginFailed(3);
        QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), 1, 30000);
    }

    g_library->notify->loginFailed(code);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("server-connect-failed-%1").arg(code));
    QCOMPARE(tips().count("cpp-channel-LoginFailed-stop"), 1);
    QVERIFY(log.contains(QStringLiteral("channellog::server-connect-failed: %1").arg(code)));
    waitPast(kReconnectMs * 3);
    QCOMPARE(g_library->reconnects.size(), reconnecting ? 1 : 0);

    // A final failure does not use up an attempt: three retries remain.
    for (int attempt = reconnecting ? 1 : 0; attempt < 3 && !loggedIn; ++attempt)
        g_library->notify->loginFailed(3);
    QCOMPARE(failed.count(), 1);
}

// A login over TLS is remembered for this user: the next entry starts on TLS,
// and its first failure moves to the other line at once.
void tst_MsgChannelNative::tlsLoginIsRememberedForTheUser()
{
    auto channel = makeChannel();
    channel->enterRoom();
    g_library->notify->loginResponse(); // over the plain address: nothing stored
    QVERIFY(StateLocalSaver::getDataBindUser("key_use_https_channel").isEmpty());
    channel->reset();

    channel->enterRoom();
    g_library->notify->loginFailed(3);
    QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects, QStringList{kMainHttps}, 30000);
    g_library->notify->loginResponse();
    QCOMPARE(StateLocalSaver::getDataBindUser("key_use_https_channel"), QStringLiteral("true"));
    channel->reset();

    LogCapture log;
    channel = makeChannel();
    channel->enterRoom();
    QVERIFY(log.contains("channellog::connect with https address: " + kMainHttps));
    QVERIFY(tips().contains("cpp-channel-connect-with-https"));
    QVERIFY(g_library->enterTexts.last().contains(addressMember(kMainHttps)));
    g_library->notify->loginFailed(3);
    QVERIFY(HostUrlCenter::instance()->isSelectBackUpUrl("imserverUrl"));
    QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.last(), kBackupHttps, 30000);

    // Another user starts on the plain address.
    logIn("someone-else", "T2");
    channel->enterRoom();
    QVERIFY(g_library->enterTexts.last().contains("\"address\":\"http://"));
}

void tst_MsgChannelNative::afterALoginEveryFailureReconnects()
{
    LogCapture log;
    auto channel = makeChannel();
    QSignalSpy failed(channel.get(), &MsgChannelBase::signal_loginFailed);
    channel->enterRoom();
    g_library->notify->loginResponse();
    for (int attempt = 0; attempt < 6; ++attempt) {
        QElapsedTimer delay;
        delay.start();
        g_library->notify->loginFailed(attempt % 2 == 0 ? 0 : 3);
        QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), attempt + 1, 30000);
        QVERIFY(delay.elapsed() >= kReconnectMs * 9 / 10);
    }
    QCOMPARE(failed.count(), 0);
    QCOMPARE(log.count("channellog::connect-failed:reconnect"), 6);
}

void tst_MsgChannelNative::resetCancelsTheDueReconnect()
{
    auto channel = makeChannel();
    channel->enterRoom();
    g_library->notify->loginFailed(3);
    channel->reset();
    QCOMPARE(g_library->calls.last(), QStringLiteral("leaveRoom"));
    // Entered again before the old reconnect came due: only the new entry's
    // own reconnect, due later, may happen.
    channel->setTimeScale(kTimeScale * 5);
    channel->enterRoom();
    g_library->notify->loginFailed(3);
    QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), 1, 30000);
    waitPast(kReconnectMs * 10);
    QCOMPARE(g_library->reconnects.size(), 1);
}

void tst_MsgChannelNative::enteringTwiceHandlesEachEventOnce()
{
    LogCapture log;
    auto channel = makeChannel();
    channel->enterRoom();
    channel->enterRoom();
    g_library->notify->loginFailed(3);
    QCOMPARE(log.count("channellog::slot_onInnerLoginFailed:code:"), 1);
    g_library->notify->disconnect();
    QCOMPARE(tips().count("cpp-channel-disconnect"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), 1, 30000);
    waitPast(kReconnectMs * 3);
    QCOMPARE(g_library->reconnects.size(), 1);

    // Left: the library's late events no longer reach the strategy.
    channel->reset();
    g_library->notify->loginFailed(3);
    QCOMPARE(log.count("channellog::slot_onInnerLoginFailed:code:"), 1);
}

// The library reports on its own thread; what it reported just before the
// room was left reaches the channel only afterwards.
void tst_MsgChannelNative::eventsQueuedBeforeResetAreIgnored()
{
    auto channel = makeChannel();
    channel->enterRoom();
    g_library->notify->loginFailed(3);
    QTRY_COMPARE_WITH_TIMEOUT(g_library->reconnects.size(), 1, 30000); // now on TLS
    std::thread library([] {
        g_library->notify->loginResponse();
        g_library->notify->loginFailed(3);
    });
    library.join();
    channel->reset();

    waitPast(kCheckMs * 2);
    QCOMPARE(g_library->reconnects.size(), 1);
    QCOMPARE(g_library->statusChecks, 0);
    QVERIFY(StateLocalSaver::getDataBindUser("key_use_https_channel").isEmpty());
}

void tst_MsgChannelNative::sendStatusWatch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("over-500") << 2 << QStringList{"send-without-ack-exceed-500"};
    QTest::newRow("older-than-8-s") << 1 << QStringList{"send-without-ack-exceed-8-seconds"};
    QTest::newRow("all-well") << 0 << QStringList{};
    QTest::newRow("unknown") << 9 << QStringList{};
}

void tst_MsgChannelNative::sendStatusWatch()
{
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    auto channel = makeChannel();
    channel->enterRoom();
    g_library->sendStatus = status;
    g_library->notify->loginResponse();
    QTRY_VERIFY_WITH_TIMEOUT(g_library->statusChecks >= 2, 30000);
    QStringList reported = tips();
    reported.removeAll("cpp-channel-connect-with-http");
    QCOMPARE(reported.size(), g_library->statusChecks * expected.size());
    reported.removeDuplicates();
    QCOMPARE(reported, expected);
}

void tst_MsgChannelNative::sendStatusTimerSurvivesDisconnectAndStopsOnReset()
{
    auto channel = makeChannel();
    channel->enterRoom();
    g_library->notify->loginResponse();
    g_library->notify->loginResponse(); // one timer, not two
    g_library->notify->disconnect();
    QElapsedTimer running;
    running.start();
    QTRY_VERIFY_WITH_TIMEOUT(g_library->statusChecks >= 3, 30000);
    // One timer ticks at most once a period.
    QVERIFY(running.elapsed() >= 3 * kCheckMs * 9 / 10);

    channel->reset();
    const int checks = g_library->statusChecks;
    waitPast(kCheckMs * 3);
    QCOMPARE(g_library->statusChecks, checks);

    channel->startCheckSendStatusTimer();
    QTRY_VERIFY_WITH_TIMEOUT(g_library->statusChecks > checks, 30000);
    channel->stopCheckSendStatusTimer();
    const int afterStop = g_library->statusChecks;
    waitPast(kCheckMs * 3);
    QCOMPARE(g_library->statusChecks, afterStop);
}

void tst_MsgChannelNative::sendsReachTheLibrary()
{
    auto channel = makeChannel();
    QVERIFY(channel->sendStreamByChannel("stream", "Zoë {\"a\":1}", "", "0", false));
    QVERIFY(channel->sendStreamByChannel("class", "{\"cmdtype\":\"start\"}", "", "1", true));
    QVERIFY(channel->sendStreamByChannel("stream", "x", "u7", "true", false));
    QVERIFY(channel->sendRewardByChannel("award_new", "{\"r\":1}", ""));
    channel->sendLowQualityMessage("netquality", "{\"q\":3}", "u2");
    channel->sendOnlineMembeListReq(0, 20);
    channel->sendLargeClassMemberSearchReq("Zoë");
    const QStringList expected = {
            "sendStream|stream|Zoë {\"a\":1}||plain|keep",
            "sendStream|class|{\"cmdtype\":\"start\"}||key|drop",
            "sendStream|stream|x|u7|plain|keep",
            "sendReward|award_new|{\"r\":1}|",
            "sendLowQualityMessage|netquality|{\"q\":3}|u2",
            "requestOnlineMemberList|0|20",
            "searchMembers|Zoë",
    };
    QCOMPARE(g_library->calls, expected);
}

void tst_MsgChannelNative::withoutLibraryObject()
{
    LogCapture log;
    MsgChannelNative channel(missingLibrary(), nullptr);
    channel.setTimeScale(kTimeScale);
    channel.enterRoom();
    channel.reset();
    QVERIFY(!channel.sendStreamByChannel("stream", "m", "", "0", false));
    QVERIFY(!channel.sendRewardByChannel("award_new", "r", ""));
    channel.sendLowQualityMessage("netquality", "q", "");
    channel.sendOnlineMembeListReq(0, 10);
    channel.sendLargeClassMemberSearchReq("k");
    for (const char *line : {"channellog::MsgChannelNative::sendStreamByChannel:mChannelInner is "
                             "empty",
                             "channellog::MsgChannelNative::sendRewardByChannel:mChannelInner is "
                             "empty",
                             "channellog::MsgChannelNative::sendOnlineMembeListReq:mChannelInner "
                             "is empty",
                             "channellog::MsgChannelNative::sendLargeClassMemberSearchReq:"
                             "mChannelInner is empty"})
        QVERIFY2(log.contains(line), line);
    QCOMPARE(log.count("channellog::connect with"), 0);
    QVERIFY(tips().isEmpty());

    // A tick without a library object stops the watch; nothing is asked.
    channel.startCheckSendStatusTimer();
    waitPast(kCheckMs * 2);
    QCOMPARE(log.count("channellog::send without ack"), 0);
}

void tst_MsgChannelNative::releasesTheLibraryObject()
{
    auto channel = makeChannel();
    QVERIFY(g_library->notify);
    QVERIFY(g_library->members);
    QVERIFY(!g_libraryReleased);
    channel = nullptr;
    QVERIFY(g_libraryReleased);

    g_libraryReleased = false;
    {
        MsgChannelNative withoutLibrary(missingLibrary(), nullptr);
    }
    QVERIFY(!g_libraryReleased);
}

// The real library and a real broker: a login, then the broker goes away and
// comes back on the same port, and the library logs in again by itself.
void tst_MsgChannelNative::endToEndWithBrokerRestart()
{
    MosquittoBroker broker;
    m_user->id = "42";
    m_user->token = "T";
    broker.addUser("42", "T", {"900"});
    QVERIFY(broker.start());
    m_context.setParameter("imserverUrl", broker.httpAddress());
    m_context.setParameter(HostUrlCenter::formatBackUpKey("imserverUrl"), QString());

    MsgChannelNative channel;
    channel.setTimeScale(kTimeScale);
    QSignalSpy login(&channel, &MsgChannelBase::signal_loginResponse);
    QSignalSpy lost(&channel, &MsgChannelBase::signal_disconnect);
    QSignalSpy failed(&channel, &MsgChannelBase::signal_loginFailed);
    channel.enterRoom();
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, 20000);

    broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(tips().contains("cpp-channel-disconnect"), 20000);
    QVERIFY(broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 2, 30000);
    QCOMPARE(failed.count(), 0);
    QVERIFY(channel.sendStreamByChannel("stream", "after the restart", "", "0", false));
    channel.reset();
}

QTEST_GUILESS_MAIN(tst_MsgChannelNative)
#include "tst_msgchannelnative.moc"
