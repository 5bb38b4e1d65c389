#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportchannelinfo.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportdeviceinfo.h"
#include "report/modules/reportnetquality.h"
#include "report/modules/reportscribbleinfo.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logbridge.h"
#include "utils/utility.h"

#include <QtTest>

#include <functional>
#include <thread>

namespace {

using Fields = QMap<QString, QString>;

// The encoded value of a query item, as the server received it.
QString valueOf(const HttpServer::Request &request, const QString &key)
{
    return request.query.hasQueryItem(key) ? request.query.queryItemValue(key, QUrl::FullyEncoded)
                                           : QStringLiteral("<absent>");
}

// Twice encoded, as the reporters' extra texts arrive.
QString twice(const QString &text)
{
    return encodeUrl(encodeUrl(text));
}

} // namespace

class tst_Reporters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void commonReports_data();
    void commonReports();
    void repeatedReportsAreFiltered();
    void reportFromAnotherThread();
    void criticalLogLineIsReported();
    void mediaEvents_data();
    void mediaEvents();
    void inlinePageSendsHostsOnly();
    void largeClass_data();
    void largeClass();
    void channelReports();
    void authorizationResultPairsWithRequest();
    void deviceInfoNeedsUser();
    void networkQuality();
    void lineChangeOfOtherServicesIsReported();

private:
    // The first request of a channel not taken yet, waiting for it; the test
    // fails without one.
    HttpServer::Request takeRequest(const QString &channel);
    // Sends a marker and checks that nothing but the taken requests and the
    // marker arrived.
    void verifyNothingSent();
    void setClass(const QString &scenario);

    ClientContext m_context;
    HttpServer m_server;
    QSet<int> m_taken; // indexes of the server's requests already checked
};

void tst_Reporters::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.listen());
    for (const char *channel : {"critical.gif", "common.gif", "device.gif", "netQuality.gif"})
        m_server.route(QLatin1Char('/') + QLatin1String(channel), 200, QByteArray());
    ClientContext::clientContext = &m_context;
    m_context.setParameter("reportServerUrl", m_server.url().toString());
    m_context.currentUser = new User(R"({"id":"u7","type":"teacher","name":"Ann","mobile":"555"})");
    m_context.currentUser->setParent(&m_context); // freed with the context
}

void tst_Reporters::init()
{
    FrequencyFilter::instance()->reset();
    ReportStateManager::instance()->setCurSdkType(QStringLiteral("zego"));
}

void tst_Reporters::cleanup()
{
    QTest::qWait(50); // late beacons of a test stay with it
    m_server.clearRequests();
    m_taken.clear();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
}

HttpServer::Request tst_Reporters::takeRequest(const QString &channel)
{
    const QString path = QLatin1Char('/') + channel;
    int found = -1;
    const auto findUntaken = [&] {
        const QList<HttpServer::Request> requests = m_server.requests();
        for (int i = 0; i < requests.size(); ++i) {
            if (requests.at(i).path == path && !m_taken.contains(i)) {
                found = i;
                return true;
            }
        }
        return false;
    };
    [&] {
        QTRY_VERIFY(findUntaken());
    }();
    if (found < 0)
        return {};
    m_taken.insert(found);
    return m_server.requests().at(found);
}

void tst_Reporters::verifyNothingSent()
{
    ReportCommonLog::reportmsg(QStringLiteral("marker"), QStringLiteral("marker"));
    const HttpServer::Request marker = takeRequest(QStringLiteral("common.gif"));
    QCOMPARE(valueOf(marker, "itype"), QString("marker"));
    QTest::qWait(100);
    QCOMPARE(m_server.requests().size(), m_taken.size());
}

void tst_Reporters::setClass(const QString &scenario)
{
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(QStringLiteral("{}"));
    m_context.currentClass->id = QStringLiteral("c1");
    m_context.currentClass->setScenario(scenario);
}

void tst_Reporters::commonReports_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<Fields>("expected");
    const QString message = QStringLiteral("login ok: 3/3");
    QTest::newRow("channel-tip-default") << 0 << "critical.gif"
                                         << Fields{{"module", "channel"},
                                                   {"code", "3000"},
                                                   {"opt", "key_tip"},
                                                   {"extra", twice(message)},
                                                   {"sdk_type", "zego"},
                                                   {"app", "window_client"}};
    QTest::newRow("channel-tip-code")
            << 1 << "critical.gif" << Fields{{"module", "channel"}, {"code", "3001"}};
    QTest::newRow("network-offline")
            << 2 << "critical.gif" << Fields{{"module", "common"}, {"code", "40"}};
    QTest::newRow("error-empty-sdk")
            << 3 << "critical.gif"
            << Fields{{"module", "common"}, {"code", "1"}, {"opt", "error"}, {"sdk_type", ""}};
    QTest::newRow("key-info-current-sdk")
            << 4 << "critical.gif" << Fields{{"opt", "key_tip"}, {"sdk_type", "zego"}};
    QTest::newRow("media-error") << 5 << "critical.gif"
                                 << Fields{{"module", "media"},
                                           {"code", "1001"},
                                           {"opt", "error"},
                                           {"sdk_type", "trtc"},
                                           {"origcode", "-1301"}};
    QTest::newRow("scribble-error-default")
            << 6 << "critical.gif" << Fields{{"module", "scribble"}, {"code", "3002"}};
    QTest::newRow("replay-tip-default")
            << 7 << "critical.gif" << Fields{{"module", "replay"}, {"code", "2008"}};
    QTest::newRow("user-operation") << 8 << "critical.gif"
                                    << Fields{{"opt", "useropt"},
                                              {"subopt", "mute"},
                                              {"code", "70"},
                                              {"sdk_type", "zego"},
                                              {"status", "1"},
                                              {"all", "true"}};
    QTest::newRow("key-info-own-sdk")
            << 9 << "critical.gif" << Fields{{"opt", "key_tip"}, {"sdk_type", "qx"}};
    QTest::newRow("client-log") << 10 << "common.gif"
                                << Fields{{"itype", "error"}, {"extra", twice(message)}};
}

void tst_Reporters::commonReports()
{
    QFETCH(int, call);
    QFETCH(QString, channel);
    QFETCH(Fields, expected);
    const QString message = QStringLiteral("login ok: 3/3");
    setClass(QStringLiteral("1vs1"));
    const QList<std::function<void()>> calls{
            [&] { reportChannelTip(message, QString()); },
            [&] { reportChannelTip(message, QStringLiteral("3001")); },
            [&] { reportNetworkOffline(message); },
            [&] { ReportCommonLog::error("common", "1", message, QString()); },
            [&] { ReportCommonLog::keyInfo("common", "13", message); },
            [&] { ReportCommonLog::mediaError("1001", message, "trtc", "-1301"); },
            [&] { reportScribbleError(message, QString()); },
            [&] { reportReplayTip(message, QString()); },
            [&] {
                ReportUserOptWithParas("common", "70", "mute", {{"all", "true"}}, message, 1);
            },
            [&] { ReportKeyInfoWithParas("common", "2", "mic", {}, 0, message, "qx"); },
            [&] { ReportClientLog("error", message); },
    };
    calls.at(call)();
    const HttpServer::Request request = takeRequest(channel);
    QCOMPARE(request.path, QLatin1Char('/') + channel);
    for (auto field = expected.cbegin(); field != expected.cend(); ++field)
        QCOMPARE(valueOf(request, field.key()), field.value());
    QCOMPARE(valueOf(request, "uid"), QString("u7"));
}

void tst_Reporters::repeatedReportsAreFiltered()
{
    ReportCommonLog::keyInfo("common", "14", "chat lost");
    ReportCommonLog::keyInfo("common", "14", "chat lost");
    ReportCommonLog::infoWithType("page", "same text");
    ReportCommonLog::infoWithType("error", "same text"); // one key: the text
    ReportCommonLog::mediaError("1", "chat lost", "", "");
    ReportCommonLog::error("common", "14", "chat lost", ""); // the key-info key
    QCOMPARE(valueOf(takeRequest("common.gif"), "itype"), QString("page"));
    QStringList modules{valueOf(takeRequest("critical.gif"), "module"),
                        valueOf(takeRequest("critical.gif"), "module")};
    modules.sort();
    QCOMPARE(modules, (QStringList{"common", "media"}));
    verifyNothingSent();
}

void tst_Reporters::reportFromAnotherThread()
{
    std::thread engine([] { ReportCommonLog::error("media", "1006", "engine thread", "zego"); });
    engine.join();
    const HttpServer::Request request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "extra"), twice("engine thread"));
    QCOMPARE(valueOf(request, "uname"), QString("Ann"));
}

// The client log passes its critical lines on from its own thread.
void tst_Reporters::criticalLogLineIsReported()
{
    TestEnvironment::writeResource("cipher.key", "3c4fcf098815f7aba6d2ae2816157e2b\n");
    Encryptor::createInstance();
    QVERIFY(Encryptor::instance()->init());
    LogBridge::createInstance();
    LogBridge::instance()->init();
    const QtMessageHandler previous = qInstallMessageHandler(&qDebugMessageOutput);
    std::thread worker([] { qCritical("disk is full"); });
    worker.join();
    const HttpServer::Request request = takeRequest("critical.gif");
    qInstallMessageHandler(previous);
    LogBridge::destroyInstance();
    Encryptor::destroyInstance();
    QCOMPARE(valueOf(request, "module"), QString("common"));
    QCOMPARE(valueOf(request, "code"), QString("1"));
    QCOMPARE(valueOf(request, "extra"), twice("disk is full"));
    verifyNothingSent();
}

void tst_Reporters::mediaEvents_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<Fields>("expected");
    const QString name = encodeUrl("My Cam");
    QTest::newRow("device-changed")
            << 0
            << Fields{{"opt", "key_tip"},
                      {"subopt", "device_changed"},
                      {"code", "1004"},
                      {"module", "media"},
                      {"device_type", "1"},
                      {"device_name", "My%20Cam"},
                      {"fore_state", "2"},
                      {"new_state", "3"},
                      {"sdk_type", "zego"},
                      {"extra", encodeUrl("name:" + name + ",type:1,fore:2,new:3")}};
    QTest::newRow("device-test-out-of-class") << 1
                                              << Fields{{"opt", "useropt"},
                                                        {"subopt", "device_test"},
                                                        {"code", "1008"},
                                                        {"in_classroom", "false"},
                                                        {"device_id", "id%2F1"},
                                                        {"test_result", "4"},
                                                        {"sdk_result", "-2"},
                                                        {"extra", encodeUrl("name:" + name)}};
    QTest::newRow("key-event-current-sdk") << 2
                                           << Fields{{"opt", "av_join"},
                                                     {"code", "1000"},
                                                     {"sdk_type", "zego"},
                                                     {"extra", twice("try 1")}};
    QTest::newRow("key-event-own-sdk") << 3 << Fields{{"sdk_type", "trtc"}};
    QTest::newRow("key-event-result")
            << 4 << Fields{{"opt", "av_join_ret"}, {"status", "1"}, {"extra", "ret-false"}};
    QTest::newRow("event-with-params") << 5
                                       << Fields{{"opt", "av_event"},
                                                 {"subopt", "on_play_stop"},
                                                 {"code", "1015"},
                                                 {"module", "media"},
                                                 {"play_status", "2"}};
    QTest::newRow("live-line") << 6
                               << Fields{{"opt", "useropt"},
                                         {"code", "1005"},
                                         {"fromline", "zego"},
                                         {"toline", "trtc"},
                                         {"extra", "zego-trtc"}};
    QTest::newRow("auto-line") << 7
                               << Fields{{"opt", "av_event"},
                                         {"code", "1025"},
                                         {"fromline", "1"},
                                         {"toline", "2"},
                                         {"cause", "timeout"},
                                         {"extra", "1-2"}};
}

void tst_Reporters::mediaEvents()
{
    QFETCH(int, call);
    QFETCH(Fields, expected);
    const QList<std::function<void()>> calls{
            [] { ReportAVKeyEvent::reportChangeDevice(1, "My Cam", 2, 3); },
            [] { ReportAVKeyEvent::reportDeviceTestResult(1, "id/1", "My Cam", false, 4, -2); },
            [] { ReportAVKeyEvent::reportKeyEvent("av_join", "1000", "av_join", "", "try 1"); },
            [] { ReportAVKeyEvent::reportKeyEvent("av_join", "1000", "av_join", "trtc", ""); },
            [] {
                ReportAVKeyEvent::reportKeyEventRet("av_join_ret", "1000", "", 1, "ret-false", "");
            },
            [] {
                ReportAvEventWithParas("1015", "on_play_stop", {{"play_status", "2"}}, "", "");
            },
            [] { ReportAVKeyEvent::reportChangeLiveLine("zego", "trtc"); },
            [] { ReportAVKeyEvent::reportAutoChangeLiveLine(1, 2, "timeout"); },
    };
    calls.at(call)();
    const HttpServer::Request request = takeRequest("critical.gif");
    for (auto field = expected.cbegin(); field != expected.cend(); ++field)
        QCOMPARE(valueOf(request, field.key()), field.value());
}

void tst_Reporters::inlinePageSendsHostsOnly()
{
    ReportAVKeyEvent::reportInlinePageChange("https://a.example/chat?token=1",
                                             "https://b.example:8443/x");
    const HttpServer::Request request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "from_url"), QString("a.example"));
    QCOMPARE(valueOf(request, "to_url"), QString("b.example"));
    QCOMPARE(valueOf(request, "extra"), encodeUrl("fromUrl:a.example,toUrl:b.example"));

    // Calls that differ only in their parameters share one filter key.
    ReportAvEventWithParas("1015", "on_play_start", {{"n", "1"}}, "", "");
    ReportAvEventWithParas("1016", "on_play_start", {{"n", "2"}}, "", "");
    QCOMPARE(valueOf(takeRequest("critical.gif"), "n"), QString("1"));
    verifyNothingSent();
}

void tst_Reporters::largeClass_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("large");
    QTest::newRow("none") << "" << false;
    QTest::newRow("largeClass") << "largeClass" << true;
    QTest::newRow("interactiveLargeClass") << "interactiveLargeClass" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("6") << "6" << true;
    QTest::newRow("1vs1") << "1vs1" << false;
    QTest::newRow("1vsN") << "1vsN" << false;
    QTest::newRow("smallClass") << "smallClass" << false;
    QTest::newRow("largeGroupClass") << "largeGroupClass" << false;
    QTest::newRow("IBL") << "IBL" << false;
}

void tst_Reporters::largeClass()
{
    QFETCH(QString, scenario);
    QFETCH(bool, large);
    if (!scenario.isEmpty())
        setClass(scenario);
    QCOMPARE(ReportStateManager::instance()->isLargeClass(), large);
    ReportChannelInfo::reportRecvKeyMsg("startclass", "d", "e");
    if (large) {
        verifyNothingSent();
    } else {
        const HttpServer::Request request = takeRequest("critical.gif");
        QCOMPARE(valueOf(request, "opt"), QString("msg_recv"));
    }
}

void tst_Reporters::channelReports()
{
    ReportChannelInfo::reportKeyMsg("startclass", "msg_send", "d", QString(500, QLatin1Char('j')));
    HttpServer::Request request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "opt"), QString("msg_send"));
    QCOMPARE(valueOf(request, "strjson"), QString(300, QLatin1Char('j')));

    ReportChannelInfo::reportChannelJoinResult(
            REPORT_CHANNEL_MODE_RELOGIN, REPORT_JOINCHANNEL_FAILED, 120, 120, "timeout");
    request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "opt"), QString("channel_join_ret"));
    QCOMPARE(valueOf(request, "mode"), QString("2"));
    QCOMPARE(valueOf(request, "status"), QString("1"));
    QCOMPARE(valueOf(request, "connduration"), QString("120"));
    QCOMPARE(valueOf(request, "extra"), QString("timeout"));
}

void tst_Reporters::authorizationResultPairsWithRequest()
{
    ReportScribbleInfo::reportAuthorizeOp(true, "g1");
    QCOMPARE(valueOf(takeRequest("critical.gif"), "ownerid"), QString("u7"));
    ReportScribbleInfo::reportAuthorizeOpResult(true, "g2", REPORT_TUYA_AUTH_SUCCESS);
    verifyNothingSent();
    ReportScribbleInfo::reportAuthorizeOpResult(true, "g1", REPORT_TUYA_AUTH_SUCCESS);
    const HttpServer::Request request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "opt"), QString("scribble_auth_ret"));
    QCOMPARE(valueOf(request, "guestid"), QString("g1"));
    ReportScribbleInfo::reportAuthorizeOpResult(true, "g1", REPORT_TUYA_AUTH_SUCCESS);
    verifyNothingSent();
}

void tst_Reporters::deviceInfoNeedsUser()
{
    QPointer<User> user = m_context.currentUser;
    m_context.currentUser = nullptr;
    ReportDeviceInfo::reportCommonDeviceInfo();
    verifyNothingSent();
    m_context.currentUser = user;
    ReportDeviceInfo::reportCommonDeviceInfo();
    const HttpServer::Request request = takeRequest("device.gif");
    QCOMPARE(valueOf(request, "type"), QString("1"));
    QCOMPARE(valueOf(request, "uid"), QString("u7"));
}

void tst_Reporters::networkQuality()
{
    ReportNetQuality *quality = ReportNetQuality::instance();
    m_context.setParameter("imserverUrl", "wss://ak-im.example");
    quality->updateStreamQuality(2);
    for (int delay : {10, 20, 31})
        quality->updateChannelDelay(delay);
    for (int i = 0; i < 25; ++i)
        quality->updateCPUUsage(50);
    quality->updateCPUUsage(0);
    quality->updateCPUUsage(101);
    quality->reportQuality();
    HttpServer::Request request = takeRequest("netQuality.gif");
    QCOMPARE(valueOf(request, "channel_delay_avg"), QString("20"));
    QCOMPARE(valueOf(request, "channel_delay_max"), QString("31"));
    QCOMPARE(valueOf(request, "cpu_usage"), QString("50"));
    QCOMPARE(valueOf(request, "stream_quality"), QString("2"));
    QCOMPARE(valueOf(request, "sdk_type"), QString("zego"));
    QCOMPARE(valueOf(request, "extra"), QString("AK"));

    m_context.setParameter("imserverUrl", "wss://im.example");
    quality->reportQuality();
    request = takeRequest("netQuality.gif");
    QCOMPARE(valueOf(request, "channel_delay_avg"), QString("0"));
    QCOMPARE(valueOf(request, "channel_delay_max"), QString("0"));
    QCOMPARE(valueOf(request, "cpu_usage"), QString("0"));
    QCOMPARE(valueOf(request, "mem_free"), QString("10000"));
    QCOMPARE(valueOf(request, "stream_quality"), QString("2"));
    QCOMPARE(valueOf(request, "extra"), QString("WS"));
}

void tst_Reporters::lineChangeOfOtherServicesIsReported()
{
    m_context.setParameter("imserverUrl", "wss://im.example");
    m_context.setParameter("imserverUrlbackup", "wss://im2.example");
    HostUrlCenter *hosts = HostUrlCenter::instance();
    hosts->changeLine("imserverUrl");
    QCOMPARE(hosts->getCurSelectHostUrl("imserverUrl"), QString("wss://im2.example"));
    QCOMPARE(hosts->getOppositeHostUrl("imserverUrl"), QString("wss://im.example"));
    const HttpServer::Request request = takeRequest("critical.gif");
    QCOMPARE(valueOf(request, "code"), QString("42"));
    QCOMPARE(valueOf(request, "extra"), twice("imserverUrl-is-change-to:wss://im2.example"));

    hosts->changeLine("imserverUrl"); // back to main
    QCOMPARE(hosts->getCurSelectHostUrl("imserverUrl"), QString("wss://im.example"));
    takeRequest("critical.gif");
    m_context.setParameter("reportServerUrlbackup", m_server.url().toString());
    hosts->changeLine("reportServerUrl");
    hosts->changeLine("reportServerUrl");
    verifyNothingSent();
}

QTEST_GUILESS_MAIN(tst_Reporters)
#include "tst_reporters.moc"
