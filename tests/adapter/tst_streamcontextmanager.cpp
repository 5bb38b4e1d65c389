#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "testengine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

const QString kReportCall = QStringLiteral("ReportAVKeyEvent::reportKeyEvent");
const QString kSignature = QStringLiteral("c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==");
const QString kCoHostSignature = QStringLiteral("Y28taG9zdC1zaWduYXR1cmU=");
const QString kUserSig = QStringLiteral("eJyrVspOLSjISS1OTUrMUbIyMjA2NNQB");

/*
 * Counts engine shut-downs as the GUI thread receives them. Made after the
 * manager has begun to wait, its queued call comes after the manager's: once
 * it has counted, the manager has acted.
 */
class ShutDownProbe : public QObject
{
public:
    ShutDownProbe()
    {
        connect(StreamContext::signalObject(),
                &StreamContextSignal::signal_uninitialized,
                this,
                [this] { ++count; });
    }

    int count = 0;
};

struct EngineStart
{
    QString engine;
    QString config;
};

} // namespace

// The engine choice, the configuration texts and the engine switch, with
// engines that report from their own threads.
class tst_StreamContextManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void serviceStartsEngine_data();
    void serviceStartsEngine();
    void zegoConfiguration_data();
    void zegoConfiguration();
    void trtcConfiguration();
    void trtcResolution_data();
    void trtcResolution();
    void coHostRule_data();
    void coHostRule();
    void rejoinHandsConfigToRunningEngine_data();
    void rejoinHandsConfigToRunningEngine();
    void switchWaitsForOldEngine();
    void restartWhenEngineAsks();
    void oldEngineDownAtOnceStartsNextAtOnce();
    void failedStartForgetsServices();
    void exitDropsWaitingSwitch();
    void switchToNoServiceOnlyStops();
    void configurationsNeverLogged();
    void engineTypesRegisteredByName();

private:
    void setParameters(const QVariantMap &parameters);
    void setUser(const QString &type, const QString &id = QStringLiteral("u42"));
    void setClass(bool needLianMai);
    void startEngine(const QString &engine, const QString &config);
    TestEngine *runningEngine() const;
    // Starts the engine of the service, ready to shut down later.
    void startRunning(const QString &service);

    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<StreamContextManager> m_manager;
    std::vector<std::unique_ptr<TestEngine>> m_engines;
    QList<EngineStart> m_starts;
    TestEngine::Shutdown m_shutdown = TestEngine::Shutdown::Later;
    bool m_restartOnUpdate = false;
    bool m_failStarts = false;
};

void tst_StreamContextManager::initTestCase()
{
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
}

void tst_StreamContextManager::init()
{
    m_context.parameters.clear();
    m_context.appMode = AppMode1vs1;
    m_context.streamService = QStringLiteral("before");
    setUser(QStringLiteral("student"));
    m_manager = std::make_unique<StreamContextManager>();
    m_manager->setEngineStarts({[this](const QString &config) { startEngine("zego", config); },
                                [this](const QString &config) { startEngine("trtc", config); },
                                [this] {
                                    startEngine("qx", {});
                                }});
    m_manager->initializeStreamContext();
}

void tst_StreamContextManager::cleanup()
{
    m_manager.reset();
    m_engines.clear();
    m_starts.clear();
    m_shutdown = TestEngine::Shutdown::Later;
    m_restartOnUpdate = false;
    m_failStarts = false;
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    StreamContext::uninitializing = false;
    delete std::exchange(m_context.currentClass, nullptr);
    m_context.currentUser = nullptr;
    m_user.reset();
}

void tst_StreamContextManager::setParameters(const QVariantMap &parameters)
{
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        m_context.setParameter(it.key(), it.value().toString());
}

void tst_StreamContextManager::setUser(const QString &type, const QString &id)
{
    m_context.currentUser = nullptr;
    m_user.reset();
    if (type.isEmpty())
        return;
    m_user = std::make_unique<User>(
            id, QStringLiteral("Ann \"A\""), QString(), type, QString(), QString(), QString());
    m_context.currentUser = m_user.get();
}

// Takes the app mode from the class record: set the app mode afterwards.
void tst_StreamContextManager::setClass(bool needLianMai)
{
    auto *cls = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    cls->needLianMai = needLianMai;
    delete std::exchange(m_context.currentClass, cls);
}

void tst_StreamContextManager::startEngine(const QString &engine, const QString &config)
{
    m_starts.append({engine, config});
    if (m_failStarts) {
        std::thread([] { emit StreamContext::signalObject()->signal_initializeFailed(); }).join();
        return;
    }
    m_engines.push_back(std::make_unique<TestEngine>(m_shutdown, m_restartOnUpdate));
    StreamContext::streamContext = m_engines.back().get();
    StreamContext::initialized = true;
    emit StreamContext::signalObject()->signal_initializeSuccessed();
}

TestEngine *tst_StreamContextManager::runningEngine() const
{
    return static_cast<TestEngine *>(StreamContext::streamContext);
}

void tst_StreamContextManager::startRunning(const QString &service)
{
    m_context.setParameter(QStringLiteral("streamService"), service);
    m_manager->updateStreamContext();
    QCOMPARE(m_manager->currentStreamService, service);
    QVERIFY(runningEngine());
}

void tst_StreamContextManager::serviceStartsEngine_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("engine"); // the engine started, empty for none

    QTest::newRow("zego") << "zego"
                          << "zego";
    QTest::newRow("trtc") << "trtc"
                          << "trtc";
    QTest::newRow("qx") << "qx"
                        << "qx";
    QTest::newRow("rtc") << "rtc"
                         << "qx";
    QTest::newRow("unlisted") << "abc"
                              << "qx";
    QTest::newRow("names are case-sensitive") << "ZEGO"
                                              << "qx";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_StreamContextManager::serviceStartsEngine()
{
    QFETCH(QString, service);
    QFETCH(QString, engine);
    ReportRecorder reports;
    m_context.setParameter(QStringLiteral("streamService"), service);

    QCOMPARE(m_manager->updateStreamContext(), service);

    QCOMPARE(m_context.streamService, service);
    QCOMPARE(m_manager->currentStreamService, service);
    if (engine.isEmpty()) {
        QVERIFY(m_starts.isEmpty());
        QVERIFY(reports.arguments(kReportCall).isEmpty());
        return;
    }
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_starts.first().engine, engine);
    const QVariantList report{"av_init", "1000", "", engine, service};
    QCOMPARE(reports.arguments(kReportCall), QList<QVariantList>{report});
}

void tst_StreamContextManager::zegoConfiguration_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("config");

    const QVariantMap base{{"streamService", "zego"},
                           {"streamSdkAppId", "4000000000"},
                           {"streamSdkSignKey", kSignature},
                           {"streamSdkBusinessType", "2"},
                           {"streamServerUrl", "rtmp://127.0.0.1/live"}};
    const auto with = [base](const QVariantMap &changes) {
        QVariantMap parameters = base;
        for (auto it = changes.begin(); it != changes.end(); ++it)
            parameters.insert(it.key(), it.value());
        return parameters;
    };
    const QVariantMap coHost{{"streamService", "trtc"},
                             {"lianMaiStreamService", "zego"},
                             {"lianMaiStreamSdkAppId", "17"},
                             {"lianMaiStreamSdkSignKey", kCoHostSignature}};

    QTest::newRow("one-to-one")
            << 1 << "student"
            << "u42" << base
            << R"({"appId":"4000000000","userId":"u42","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":2,"forLargeClass":"false","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"false"})";
    QTest::newRow("numbers that are not")
            << 1 << "student"
            << "u42" << with({{"streamSdkAppId", "12ab"}, {"streamSdkBusinessType", "x"}})
            << R"({"appId":"0","userId":"u42","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":0,"forLargeClass":"false","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"false"})";
    QTest::newRow("app id beyond 32 bits, negative type")
            << 1 << "student"
            << "u42" << with({{"streamSdkAppId", "4294967296"}, {"streamSdkBusinessType", "-3"}})
            << R"({"appId":"0","userId":"u42","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":-3,"forLargeClass":"false","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"false"})";
    QTest::newRow("large class, single stream disabled")
            << 3 << "teacher"
            << "t1" << with({{"largeClassSingleStream", "disabled"}})
            << R"({"appId":"4000000000","userId":"t1","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":2,"forLargeClass":"true","streamServerUrl":"","needRtmpPlayer":"false"})";
    QTest::newRow("co-host engine, student")
            << 3 << "student"
            << "u42" << with(coHost)
            << R"({"appId":"17","userId":"u42","appSignature":"Y28taG9zdC1zaWduYXR1cmU=","businessType":2,"forLargeClass":"true","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"true"})";
    QTest::newRow("co-host engine, teacher")
            << 3 << "teacher"
            << "t1" << with(coHost)
            << R"({"appId":"17","userId":"t1","appSignature":"Y28taG9zdC1zaWduYXR1cmU=","businessType":2,"forLargeClass":"true","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"false"})";
    QTest::newRow("text escaped")
            << 1 << "student"
            << "u\"4\\2" << base
            << R"({"appId":"4000000000","userId":"u\"4\\2","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":2,"forLargeClass":"false","streamServerUrl":"rtmp://127.0.0.1/live","needRtmpPlayer":"false"})";
}

void tst_StreamContextManager::zegoConfiguration()
{
    QFETCH(int, appMode);
    QFETCH(QString, role);
    QFETCH(QString, userId);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, config);
    setUser(role, userId);
    setClass(true);
    m_context.appMode = appMode;
    setParameters(parameters);

    QCOMPARE(m_manager->updateStreamContext(), QStringLiteral("zego"));

    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_starts.first().engine, QStringLiteral("zego"));
    QCOMPARE(m_starts.first().config, config);
}

void tst_StreamContextManager::trtcConfiguration()
{
    setParameters({{"streamService", "trtc"},
                   {"streamSdkAppId", "0140018"},
                   {"trtcUserId", "u42_trtc"},
                   {"trtcUserSig", kUserSig},
                   {"seatFps", "15"},
                   {"seatCaptureBitrate", "fast"},
                   {"seatResolution", "320*240"}});

    m_manager->updateStreamContext();

    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(
            m_starts.first().config,
            QStringLiteral(
                    R"({"appId":"0140018","userId":"u42_trtc","userSig":"%1","fps":"15","bitrate":"0","width":"320","height":240})")
                    .arg(kUserSig));
}

void tst_StreamContextManager::trtcResolution_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<bool>("largeClass");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("large class on a backup mix") << "1280*720" << true << "true"
                                                 << "640" << 480;
    QTest::newRow("large class without backup") << "1280*720" << true << ""
                                                << "1280" << 720;
    QTest::newRow("backup outside a large class") << "1280*720" << false << "true"
                                                  << "1280" << 720;
    QTest::newRow("narrow enough") << "640*360" << true << "true"
                                   << "640" << 360;
    QTest::newRow("one side zero kept") << "1280*0" << true << "true"
                                        << "1280" << 0;
    QTest::newRow("one piece") << "1280x720" << false << ""
                               << "640" << 480;
    QTest::newRow("three pieces") << "1280*720*1" << false << ""
                                  << "640" << 480;
    QTest::newRow("empty") << "" << false << ""
                           << "640" << 480;
    QTest::newRow("not numbers") << "abc*def" << false << ""
                                 << "0" << 0;
    QTest::newRow("empty piece") << "*720" << false << ""
                                 << "0" << 720;
}

void tst_StreamContextManager::trtcResolution()
{
    QFETCH(QString, resolution);
    QFETCH(bool, largeClass);
    QFETCH(QString, backupMixStream);
    QFETCH(QString, width);
    QFETCH(int, height);
    m_context.appMode = largeClass ? AppModeLargeClass : AppMode1vs1;
    setParameters({{"seatResolution", resolution}, {"backupMixStream", backupMixStream}});

    const QJsonObject config
            = QJsonDocument::fromJson(m_manager->makeTRtcConfigJson().toUtf8()).object();

    QCOMPARE(config.value("width"), QJsonValue(width));
    QCOMPARE(config.value("height"), QJsonValue(height));
}

void tst_StreamContextManager::coHostRule_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("role");    // empty: no current user
    QTest::addColumn<int>("needLianMai"); // -1: no current class
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("coHostService");
    QTest::addColumn<QString>("service");

    QTest::newRow("teacher") << 3 << "teacher" << 0 << "false"
                             << "trtc"
                             << "trtc";
    QTest::newRow("teacher, backup mix") << 3 << "teacher" << 1 << "true"
                                         << "trtc"
                                         << "zego";
    QTest::newRow("assistant, backup mix") << 3 << "assistant" << 1 << "true"
                                           << "trtc"
                                           << "zego";
    QTest::newRow("assistant") << 3 << "assistant" << 1 << "false"
                               << "trtc"
                               << "trtc";
    QTest::newRow("student, backup mix") << 3 << "student" << 1 << "true"
                                         << "trtc"
                                         << "trtc";
    QTest::newRow("student, no co-hosts") << 3 << "student" << 0 << "false"
                                          << "trtc"
                                          << "zego";
    QTest::newRow("student, no class") << 3 << "student" << -1 << "false"
                                       << "trtc"
                                       << "zego";
    QTest::newRow("no user") << 3 << "" << 1 << "false"
                             << "trtc"
                             << "trtc";
    QTest::newRow("no user, backup mix") << 3 << "" << 1 << "true"
                                         << "trtc"
                                         << "zego";
    QTest::newRow("not a large class") << 2 << "teacher" << 1 << "false"
                                       << "trtc"
                                       << "zego";
    QTest::newRow("no co-host service") << 3 << "teacher" << 1 << "false"
                                        << ""
                                        << "zego";
}

void tst_StreamContextManager::coHostRule()
{
    QFETCH(int, appMode);
    QFETCH(QString, role);
    QFETCH(int, needLianMai);
    QFETCH(QString, backupMixStream);
    QFETCH(QString, coHostService);
    QFETCH(QString, service);
    setUser(role);
    if (needLianMai >= 0)
        setClass(needLianMai == 1);
    m_context.appMode = appMode;
    setParameters({{"streamService", "zego"},
                   {"lianMaiStreamService", coHostService},
                   {"backupMixStream", backupMixStream}});

    QCOMPARE(m_manager->updateStreamContext(), service);

    QCOMPARE(m_context.streamService, service);
    QCOMPARE(m_manager->currentStreamService, service);
}

void tst_StreamContextManager::rejoinHandsConfigToRunningEngine_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("config"); // handed to the engine, empty for none

    QTest::newRow("zego")
            << "zego"
            << R"({"appId":"7","userId":"u42","appSignature":"c2lnbmF0dXJlLW9mLXRoZS1hcHA+/w==","businessType":0,"forLargeClass":"false","streamServerUrl":"","needRtmpPlayer":"false"})";
    QTest::newRow("trtc")
            << "trtc"
            << R"({"appId":"7","userId":"","userSig":"","fps":"0","bitrate":"0","width":"640","height":480})";
    QTest::newRow("rtc")
            << "rtc"
            << R"({"appId":"7","userId":"u42","userName":"Ann \"A\"","rtcReportServerUrl":"https://127.0.0.1/rtc"})";
    QTest::newRow("qx") << "qx"
                        << "";
    QTest::newRow("unlisted") << "abc"
                              << "";
}

void tst_StreamContextManager::rejoinHandsConfigToRunningEngine()
{
    QFETCH(QString, service);
    QFETCH(QString, config);
    setParameters({{"streamSdkAppId", "7"},
                   {"streamSdkSignKey", kSignature},
                   {"rtcReportServerUrl", "https://127.0.0.1/rtc"}});
    startRunning(service);
    ReportRecorder reports;

    QCOMPARE(m_manager->updateStreamContext(true), service);

    QCOMPARE(runningEngine()->updates, config.isEmpty() ? QStringList() : QStringList{config});
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_manager->currentStreamService, service);
    QVERIFY(reports.arguments(kReportCall).isEmpty());
}

void tst_StreamContextManager::switchWaitsForOldEngine()
{
    startRunning(QStringLiteral("zego"));
    TestEngine *zego = runningEngine();
    m_context.setParameter(QStringLiteral("streamService"), QStringLiteral("trtc"));

    QCOMPARE(m_manager->updateStreamContext(), QStringLiteral("trtc"));

    QVERIFY(StreamContext::uninitializing);
    QCOMPARE(m_manager->currentStreamService, QString());
    QCOMPARE(m_starts.size(), 1);
    zego->finishShutdown();
    QTRY_COMPARE(m_manager->currentStreamService, QStringLiteral("trtc"));
    QCOMPARE(m_starts.size(), 2);
    QCOMPARE(m_starts.last().engine, QStringLiteral("trtc"));
    QCOMPARE(m_starts.last().config, m_manager->makeTRtcConfigJson());
}

void tst_StreamContextManager::restartWhenEngineAsks()
{
    m_restartOnUpdate = true;
    startRunning(QStringLiteral("zego"));
    TestEngine *first = runningEngine();
    m_context.setParameter(QStringLiteral("streamSdkAppId"), QStringLiteral("8"));

    QCOMPARE(m_manager->updateStreamContext(true), QStringLiteral("zego"));

    QCOMPARE(first->updates.size(), 1);
    QCOMPARE(m_manager->currentStreamService, QString());
    first->finishShutdown();
    QTRY_COMPARE(m_manager->currentStreamService, QStringLiteral("zego"));
    QCOMPARE(m_starts.size(), 2);
    QVERIFY(m_starts.last().config.startsWith(QLatin1String(R"({"appId":"8",)")));
}

void tst_StreamContextManager::oldEngineDownAtOnceStartsNextAtOnce()
{
    m_shutdown = TestEngine::Shutdown::AtOnce;
    startRunning(QStringLiteral("zego"));
    m_context.setParameter(QStringLiteral("streamService"), QStringLiteral("qx"));

    m_manager->updateStreamContext();

    QCOMPARE(m_manager->currentStreamService, QStringLiteral("qx"));
    QCOMPARE(m_starts.size(), 2);
    // A later shut-down of some engine starts nothing more.
    emit StreamContext::signalObject()->signal_uninitialized();
    QCOMPARE(m_starts.size(), 2);
}

void tst_StreamContextManager::failedStartForgetsServices()
{
    m_failStarts = true;
    m_context.setParameter(QStringLiteral("streamService"), QStringLiteral("zego"));

    m_manager->updateStreamContext();

    QTRY_COMPARE(m_manager->currentStreamService, QString());
    m_failStarts = false;
    m_manager->updateStreamContext();
    QCOMPARE(m_starts.size(), 2);
    QCOMPARE(m_manager->currentStreamService, QStringLiteral("zego"));

    // A start that fails after a switch leaves no service named either.
    m_failStarts = true;
    m_context.setParameter(QStringLiteral("streamService"), QStringLiteral("trtc"));
    m_manager->updateStreamContext();
    runningEngine()->finishShutdown();
    QTRY_COMPARE(m_starts.size(), 3);
    QTRY_COMPARE(m_manager->currentStreamService, QString());
}

void tst_StreamContextManager::exitDropsWaitingSwitch()
{
    startRunning(QStringLiteral("zego"));
    TestEngine *zego = runningEngine();
    m_context.setParameter(QStringLiteral("streamService"), QStringLiteral("trtc"));
    m_manager->updateStreamContext();
    ShutDownProbe probe;

    m_manager->uninitializeStreamContext();
    zego->finishShutdown();

    QTRY_COMPARE(probe.count, 1);
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_manager->currentStreamService, QString());
}

void tst_StreamContextManager::switchToNoServiceOnlyStops()
{
    startRunning(QStringLiteral("zego"));
    TestEngine *zego = runningEngine();
    m_context.setParameter(QStringLiteral("streamService"), QString());

    QCOMPARE(m_manager->updateStreamContext(), QString());
    ShutDownProbe probe;
    zego->finishShutdown();

    QTRY_COMPARE(probe.count, 1);
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_manager->currentStreamService, QString());
}

void tst_StreamContextManager::configurationsNeverLogged()
{
    LogCapture log;
    m_context.appMode = AppModeLargeClass;
    setUser(QStringLiteral("teacher"));
    setParameters({{"streamService", "zego"},
                   {"lianMaiStreamService", "trtc"},
                   {"backupMixStream", "true"},
                   {"streamSdkSignKey", kSignature},
                   {"trtcUserSig", kUserSig}});
    startRunning(QStringLiteral("zego"));
    m_context.setParameter(QStringLiteral("backupMixStream"), QStringLiteral("false"));
    m_manager->updateStreamContext();
    runningEngine()->finishShutdown();
    QTRY_COMPARE(m_manager->currentStreamService, QStringLiteral("trtc"));

    QVERIFY(log.contains(QStringLiteral("--uninitialize origin stream service: zego")));
    QCOMPARE(log.count(kSignature), 0);
    QCOMPARE(log.count(kUserSig), 0);
}

void tst_StreamContextManager::engineTypesRegisteredByName()
{
    for (const char *name : {"QMap<QObject*, StreamVolumeLevel>",
                             "StreamQuality",
                             "StreamDeviceWorkingState",
                             "StreamDeviceType",
                             "StreamVolumeType",
                             "QHash<QString, QString>"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
}

QTEST_MAIN(tst_StreamContextManager)
#include "tst_streamcontextmanager.moc"
