#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "adapter/zegoadapter/zegostreamsession.h"
#include "clientcontext.h"
#include "enginelogfile.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostmanager.h"
#include "utils/standardpath/standardpath.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <atomic>
#include <memory>

/*
 * The ZEGO engine's start-up, re-configuration, message channel switch and
 * shut-down, against the kit stand-in: its journal shows what reached the
 * kit. Analytics go to a collector on the loopback; the media-engine log is
 * read from its file at the end.
 */
class tst_ZegoStreamContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startCallsTheKitInOrder();
    void startUpVariants_data();
    void startUpVariants();
    void businessType_data();
    void businessType();
    void refusedStart_data();
    void refusedStart();
    void mirror_data();
    void mirror();
    void secondStartOnlyAppliesTheMirror();
    void updateConfig_data();
    void updateConfig();
    void engineChooserKeepsOrRestartsTheEngine();
    void kitStartResult_data();
    void kitStartResult();
    void shutDownOrder();
    void lateKitStartResultAfterShutDown();
    // Last: it stops the engine log to read it.
    void secretsReachNeitherLog();

private:
    // The properties of the analytics events of that name sent in the class
    // whose room is courseId.
    QList<QJsonObject> analyticsEvents(const QString &name, const QString &courseId) const;

    ClientContext m_context;
    HttpServer m_collector;
    // Made after QtTest has installed its own message handler.
    std::unique_ptr<LogCapture> m_clientLog;
};

namespace {

const QStringList mirrorCalls{"EnablePreviewMirror", "SetVideoMirrorMode"};

QString withAppId(const QString &config, const QString &appId)
{
    QJsonObject object = QJsonDocument::fromJson(config.toUtf8()).object();
    object.insert("appId", appId);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString kitLogFolder()
{
    QString folder;
    StandardPath::getAppDataDir(folder);
    return folder + "/zegolog/";
}

} // namespace

void tst_ZegoStreamContext::initTestCase()
{
    QVERIFY(EngineLogFile::start());

    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
    ClientContext::clientContext = &m_context;
    m_context.setParameter("metricpostServerUrl", m_collector.url("/sa").toString());
    MetricpostManager::instance()->init();
    m_clientLog = std::make_unique<LogCapture>();
}

// The analytics thread and the log capture end with the run: left to the
// application's exit, the thread would still post to the gone collector and log
// after QtTest has closed its loggers.
void tst_ZegoStreamContext::cleanupTestCase()
{
    MetricpostManager::instance()->unInit();
    m_clientLog.reset();
    ClientContext::clientContext = nullptr;
}

void tst_ZegoStreamContext::init()
{
    ZegoKitTest::reset();
    m_context.appMode = AppMode1vs1;
    m_context.setParameter("videomirrormode", "0");
    m_context.setParameter("mirroring_status", "0");
    m_clientLog->clear();
}

void tst_ZegoStreamContext::cleanup()
{
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

QList<QJsonObject> tst_ZegoStreamContext::analyticsEvents(const QString &name,
                                                          const QString &courseId) const
{
    QList<QJsonObject> properties;
    for (const HttpServer::Request &request : m_collector.requests("/sa")) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &event : document.value("events").toArray()) {
            const QJsonObject eventProperties = event.toObject().value("properties").toObject();
            if (event.toObject().value("event").toString() == name
                && eventProperties.value("courseid").toString() == courseId)
                properties.append(eventProperties);
        }
    }
    return properties;
}

void tst_ZegoStreamContext::startCallsTheKitInOrder()
{
    std::atomic<int> volumeReads{0};
    StreamContext::setSystemOutput({[&volumeReads] { return ++volumeReads, 50; },
                                    [](int) {},
                                    [] { return false; },
                                    [](bool) {
                                    }});
    QSignalSpy started(StreamContext::signalObject(),
                       &StreamContextSignal::signal_initializeSuccessed);

    ZegoStreamContext *engine = ZegoTestEngine::start();

    QVERIFY(engine);
    QCOMPARE(started.count(), 1);
    QVERIFY(StreamContext::initialized);
    QVERIFY(qobject_cast<ZegoStreamSession *>(StreamContext::streamSession));
    QCOMPARE(ZegoStreamContext::getExternalCaptureFactory() != nullptr, true);
    const QStringList expected{
            "SetCallback2(callback)",
            "SetDeviceStateCallback(callback)",
            "SetMixStreamExCallback(callback)",
            "SetLiveEventCallback(callback)",
            "SetPlayQualityMoniterCycle(6000)",
            "SetPublishQualityMoniterCycle(6000)",
            "SetBusinessType(0)",
            "GetMaxPlayChannelCount()",
            QString("SetLogLevel(4, \"%1\", 5242880, null)").arg(kitLogFolder()),
            "GetSDKVersion()",
            "GetSDKVersion2()",
            "SetVideoCaptureFactory(factory, 1)",
            "InitSDK(12345, <32 bytes>, 32)",
            "EnableAux(false)",
            "EnableAGC(true)",
            "EnableNoiseSuppress(true)",
            "EnablePreviewMirror(false, 0)",
            "SetVideoMirrorMode(2, 0)",
            "SetLatencyMode(4)",
            "SetUseTestEnv(false)",
    };
    QCOMPARE(ZegoKitTest::journal(), expected);
    QCOMPARE(ZegoKitTest::appSign(), ZegoTestEngine::appSign());
    // The volume monitor polls the machine's output.
    QTRY_VERIFY_WITH_TIMEOUT(volumeReads > 0, 15000);
    StreamContext::setSystemOutput({[] { return 50; },
                                    [](int) {},
                                    [] { return false; },
                                    [](bool) {
                                    }});
}

void tst_ZegoStreamContext::startUpVariants_data()
{
    QTest::addColumn<bool>("forLargeClass");
    QTest::addColumn<int>("playChannels");
    QTest::addColumn<QStringList>("beforeInit");
    QTest::addColumn<bool>("tooFewChannels");

    const QStringList factoryOnly{"SetVideoCaptureFactory(factory, 1)"};
    QTest::newRow("small class") << false << 100 << factoryOnly << false;
    QTest::newRow("large class")
            << true << 100
            << (factoryOnly
                + QStringList{"zego_external_audio_device_set_audio_src_for_auxiliary_publish_"
                              "channel(0)"})
            << false;
    QTest::newRow("too few play channels") << false << 99 << factoryOnly << true;
}

// What differs between starts: the large class's sound of the auxiliary
// channel, and a kit that plays fewer streams than the engine needs, which
// is only logged.
void tst_ZegoStreamContext::startUpVariants()
{
    QFETCH(bool, forLargeClass);
    QFETCH(int, playChannels);
    QFETCH(QStringList, beforeInit);
    QFETCH(bool, tooFewChannels);
    ZegoKitTest::setReturn("GetMaxPlayChannelCount", playChannels);

    ZegoStreamContext *engine = ZegoTestEngine::start(
            ZegoTestEngine::config(0, ZegoTestEngine::appSign(), forLargeClass));

    QVERIFY(engine);
    QCOMPARE(engine->isForLargeClass(), forLargeClass);
    const QStringList journal = ZegoKitTest::journal();
    const int factory = journal.indexOf("SetVideoCaptureFactory(factory, 1)");
    const int init = journal.indexOf("InitSDK(12345, <32 bytes>, 32)");
    QVERIFY(factory >= 0 && init > factory);
    QCOMPARE(journal.mid(factory, init - factory), beforeInit);
    QCOMPARE(m_clientLog->count(QString("zego-exceed-max-player-count-%1").arg(playChannels),
                                QtCriticalMsg),
             tooFewChannels ? 1 : 0);
    QVERIFY(m_clientLog->contains(QString("Zego player count limit: %1").arg(playChannels)));
    QCOMPARE(StreamContext::getMaxPlayerCount(), 100);
    QVERIFY(!StreamContext::supportCaptureParametersDynamicAdjust(
            StreamContext::CaptureParameter_NotWhileCapturing));
    QVERIFY(StreamContext::supportCaptureParametersDynamicAdjust(
            StreamContext::CaptureParameter_None));
}

void tst_ZegoStreamContext::businessType_data()
{
    QTest::addColumn<int>("businessType");
    QTest::addColumn<QString>("kitCall");
    QTest::addColumn<bool>("reportsDelayAndLoss");

    QTest::newRow("zero") << 0 << "SetBusinessType(0)" << false;
    QTest::newRow("negative") << -3 << "SetBusinessType(0)" << true;
    QTest::newRow("positive") << 2 << "SetBusinessType(2)" << true;
}

void tst_ZegoStreamContext::businessType()
{
    QFETCH(int, businessType);
    QFETCH(QString, kitCall);
    QFETCH(bool, reportsDelayAndLoss);

    ZegoStreamContext *engine = ZegoTestEngine::start(ZegoTestEngine::config(businessType));

    QVERIFY(engine);
    QCOMPARE(ZegoKitTest::journalOf({"SetBusinessType"}), QStringList{kitCall});
    QCOMPARE(engine->businessType(), businessType);
    for (const char *item :
         {"upBitrate", "upFps", "upQuality", "downBitrate", "downFps", "downQuality"})
        QVERIFY2(StreamContext::supportNetworkItem(item), item);
    for (const char *item : {"upDelay", "upLostRate", "downDelay", "downLostRate"})
        QCOMPARE(StreamContext::supportNetworkItem(item), reportsDelayAndLoss);
    for (const char *item : {"camera", "microphone", "speaker", "speakerListen"})
        QVERIFY2(StreamContext::supportTestItem(item), item);
}

void tst_ZegoStreamContext::refusedStart_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("kitRefuses");

    const QByteArray sign = ZegoTestEngine::appSign();
    QTest::newRow("kit refuses") << ZegoTestEngine::config(0, sign) << true;
    QTest::newRow("short sign") << ZegoTestEngine::config(0, sign.left(16)) << false;
    QTest::newRow("long sign") << ZegoTestEngine::config(0, sign.repeated(2)) << false;
    QTest::newRow("no sign") << ZegoTestEngine::config(0, QByteArray()) << false;
    QTest::newRow("not JSON") << "appId=12345" << false;
}

void tst_ZegoStreamContext::refusedStart()
{
    QFETCH(QString, config);
    QFETCH(bool, kitRefuses);
    if (kitRefuses)
        ZegoKitTest::setReturn("InitSDK", false);
    QSignalSpy failed(StreamContext::signalObject(), &StreamContextSignal::signal_initializeFailed);
    QSignalSpy started(StreamContext::signalObject(),
                       &StreamContextSignal::signal_initializeSuccessed);

    QVERIFY(!ZegoTestEngine::start(config));

    QCOMPARE(failed.count(), 1);
    QCOMPARE(started.count(), 0);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamSession);
    QVERIFY(m_clientLog->contains("--initialize failed"));
    // A sign of the wrong size never reaches the kit.
    QCOMPARE(ZegoKitTest::journalOf({"InitSDK"}).size(), kitRefuses ? 1 : 0);
    QVERIFY(ZegoKitTest::journalOf({"EnableAux", "SetLatencyMode"}).isEmpty());

    // The failed engine is replaced by the next start.
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
}

void tst_ZegoStreamContext::mirror_data()
{
    QTest::addColumn<QString>("mirrorMode");
    QTest::addColumn<QString>("mirrorStatus");
    QTest::addColumn<QStringList>("kitCalls");
    QTest::addColumn<QString>("teacherMirror");
    QTest::addColumn<QString>("studentMirror");

    QTest::newRow("off") << "0"
                         << "1"
                         << QStringList{"EnablePreviewMirror(false, 0)", "SetVideoMirrorMode(2, 0)"}
                         << "unmirror"
                         << "student_unmirror";
    QTest::newRow("status 0") << "1"
                              << "0"
                              << QStringList{"EnablePreviewMirror(true, 0)",
                                             "SetVideoMirrorMode(0, 0)"}
                              << "mirror"
                              << "student_unmirror";
    QTest::newRow("status 1") << "1"
                              << "1"
                              << QStringList{"EnablePreviewMirror(true, 0)",
                                             "SetVideoMirrorMode(1, 0)"}
                              << "mirror"
                              << "student_mirror";
    QTest::newRow("status 2") << "1"
                              << "2"
                              << QStringList{"EnablePreviewMirror(true, 0)",
                                             "SetVideoMirrorMode(3, 0)"}
                              << "unmirror"
                              << "student_mirror";
    QTest::newRow("unknown status") << "1"
                                    << "7"
                                    << QStringList{"EnablePreviewMirror(true, 0)",
                                                   "EnablePreviewMirror(false, 0)",
                                                   "SetVideoMirrorMode(2, 0)"}
                                    << "unmirror"
                                    << "student_unmirror";
}

void tst_ZegoStreamContext::mirror()
{
    QFETCH(QString, mirrorMode);
    QFETCH(QString, mirrorStatus);
    QFETCH(QStringList, kitCalls);
    QFETCH(QString, teacherMirror);
    QFETCH(QString, studentMirror);
    m_context.setParameter("videomirrormode", mirrorMode);
    m_context.setParameter("mirroring_status", mirrorStatus);
    // The events of this row are told apart by their class.
    ClassEntry lesson("{}");
    const QString courseId = QTest::currentDataTag();
    lesson.initialRoomId = courseId;
    m_context.currentClass = &lesson;
    const auto leaveClass = qScopeGuard([this] { m_context.currentClass = nullptr; });

    QVERIFY(ZegoTestEngine::start());

    QCOMPARE(ZegoKitTest::journalOf(mirrorCalls), kitCalls);
    QTRY_COMPARE(analyticsEvents("PC_Mirror_Click", courseId).size(), 1);
    QTRY_COMPARE(analyticsEvents("PC_StuMirror_Click", courseId).size(), 1);
    QCOMPARE(analyticsEvents("PC_Mirror_Click", courseId).first().value("mirror").toString(),
             teacherMirror);
    QCOMPARE(analyticsEvents("PC_StuMirror_Click", courseId)
                     .first()
                     .value("student_mirror")
                     .toString(),
             studentMirror);
}

void tst_ZegoStreamContext::secondStartOnlyAppliesTheMirror()
{
    ZegoStreamContext *engine = ZegoTestEngine::start();
    QVERIFY(engine);
    ZegoKitTest::takeJournal();
    m_context.setParameter("videomirrormode", "1");
    m_context.setParameter("mirroring_status", "1");

    ZegoStreamContext::initialize(ZegoTestEngine::config(2));

    QCOMPARE(ZegoStreamContext::current(), engine);
    QCOMPARE(engine->businessType(), 0);
    QCOMPARE(ZegoKitTest::journal(),
             (QStringList{"EnablePreviewMirror(true, 0)", "SetVideoMirrorMode(1, 0)"}));
    QVERIFY(m_clientLog->contains("-- has initialized"));
}

void tst_ZegoStreamContext::updateConfig_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("restart");

    const QString serverUrl = "rtmp://127.0.0.1/live";
    QTest::newRow("stream server only")
            << ZegoTestEngine::config(0, ZegoTestEngine::appSign(), false, serverUrl) << false;
    QTest::newRow("application id") << withAppId(ZegoTestEngine::config(), "54321") << true;
    QTest::newRow("business type") << ZegoTestEngine::config(2) << true;
    QTest::newRow("sign") << ZegoTestEngine::config(0, QByteArray(32, 'k')) << true;
    QTest::newRow("large class") << ZegoTestEngine::config(0, ZegoTestEngine::appSign(), true)
                                 << true;
}

void tst_ZegoStreamContext::updateConfig()
{
    QFETCH(QString, config);
    QFETCH(bool, restart);
    ZegoStreamContext *engine = ZegoTestEngine::start();
    QVERIFY(engine);
    ZegoKitTest::takeJournal();

    QCOMPARE(engine->_updateConfig(config), restart);

    QVERIFY(StreamContext::initialized);
    if (restart) {
        QCOMPARE(engine->streamServerUrl(), QString());
        QVERIFY(ZegoKitTest::journal().isEmpty());
    } else {
        QCOMPARE(engine->streamServerUrl(), QString("rtmp://127.0.0.1/live"));
        QCOMPARE(ZegoKitTest::journalOf(mirrorCalls).size(), 2);
    }
}

// The engine chooser's own configuration: a rejoin with a new stream server
// keeps the engine, another application id restarts it.
void tst_ZegoStreamContext::engineChooserKeepsOrRestartsTheEngine()
{
    m_context.setParameter("streamService", "zego");
    m_context.setParameter("streamSdkAppId", "12345");
    m_context.setParameter("streamSdkSignKey",
                           QString::fromLatin1(ZegoTestEngine::appSign().toBase64()));
    m_context.setParameter("streamSdkBusinessType", "0");
    m_context.setParameter("streamServerUrl", "rtmp://127.0.0.1/a");
    StreamContextManager chooser;
    chooser.initializeStreamContext();
    QCOMPARE(chooser.updateStreamContext(), QString("zego"));
    QPointer<ZegoStreamContext> engine = ZegoStreamContext::current();
    QVERIFY(engine);
    QCOMPARE(engine->streamServerUrl(), QString("rtmp://127.0.0.1/a"));
    QSignalSpy stopped(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);

    m_context.setParameter("streamServerUrl", "rtmp://127.0.0.1/b");
    chooser.updateStreamContext(true);
    QCOMPARE(ZegoStreamContext::current(), engine.data());
    QCOMPARE(engine->streamServerUrl(), QString("rtmp://127.0.0.1/b"));
    QCOMPARE(stopped.count(), 0);

    m_context.setParameter("streamSdkAppId", "54321");
    chooser.updateStreamContext(true);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(StreamContext::initialized);
    QVERIFY(ZegoStreamContext::current());
    QCOMPARE(ZegoStreamContext::current()->appId(), 54321u);
    QCOMPARE(ZegoKitTest::journalOf({"InitSDK"}),
             (QStringList{"InitSDK(12345, <32 bytes>, 32)", "InitSDK(54321, <32 bytes>, 32)"}));
    chooser.uninitializeStreamContext();
    QVERIFY(!StreamContext::initialized);
}

void tst_ZegoStreamContext::kitStartResult_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("kitCalls");
    QTest::addColumn<bool>("fatal");

    QTest::newRow("started") << 0 << int(AppMode1vs1)
                             << QStringList{"SetMediaSideFlags(true, false, 1, 1, 0)",
                                            "SetMediaSideCallback(callback)"}
                             << false;
    QTest::newRow("started, large class") << 0 << int(AppModeLargeClass) << QStringList{} << false;
    QTest::newRow("failed") << 5 << int(AppMode1vs1) << QStringList{} << true;
}

void tst_ZegoStreamContext::kitStartResult()
{
    QFETCH(int, code);
    QFETCH(int, appMode);
    QFETCH(QStringList, kitCalls);
    QFETCH(bool, fatal);
    m_context.appMode = appMode;
    ZegoKitTest::setAnswerCode("InitSDK", code);
    QVERIFY(ZegoTestEngine::start());
    QSignalSpy fatalError(StreamContext::streamSession, &StreamSession::signal_streamFatalError);

    QVERIFY(ZegoTestEngine::settle());

    const QStringList sideCalls{"SetMediaSideFlags", "SetMediaSideCallback"};
    QCOMPARE(ZegoKitTest::journalOf(sideCalls), kitCalls);
    QCOMPARE(fatalError.count(), fatal ? 1 : 0);
    QCOMPARE(m_clientLog->count("ZegoStreamContext-onSdkInited-failed-5", QtCriticalMsg),
             fatal ? 1 : 0);

    // The channel is switched off and on again as a room is left and entered.
    if (!kitCalls.isEmpty()) {
        ZegoStreamContext *engine = ZegoStreamContext::current();
        engine->stopSdkMsgChannel();
        engine->startSdkMsgChannel();
        engine->startSdkMsgChannel();
        const QStringList stopCalls{"SetMediaSideFlags(false, false, 1, 1, 0)",
                                    "SetMediaSideCallback(null)"};
        QCOMPARE(ZegoKitTest::journalOf(sideCalls), kitCalls + stopCalls + kitCalls);
    }
}

void tst_ZegoStreamContext::shutDownOrder()
{
    QPointer<ZegoStreamContext> engine = ZegoTestEngine::start();
    QVERIFY(engine);
    QVERIFY(ZegoTestEngine::settle());
    QPointer<StreamSession> session = StreamContext::streamSession;
    ZegoKitTest::takeJournal();
    QStringList journalWhenDone;
    QObject receiver;
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_uninitialized,
            &receiver,
            [&journalWhenDone] { journalWhenDone = ZegoKitTest::journal(); });

    StreamContext::uninitialize();

    const QStringList expected{
            "SetPreviewView(null, 0)",
            "StopPreview(0)",
            "StopPublish(0, null, 0)",
            "UninitSDK()",
            "SetDeviceStateCallback(null)",
            "SetVideoCaptureFactory(null, 1)",
            "SetCallback2(null)",
            "SetMixStreamExCallback(null)",
            "SetLiveEventCallback(null)",
    };
    QCOMPARE(journalWhenDone, expected);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamContext);
    QVERIFY(!StreamContext::streamSession);
    QVERIFY(!ZegoStreamContext::getExternalCaptureFactory());

    // A second shut-down does nothing.
    QSignalSpy uninitialized(StreamContext::signalObject(),
                             &StreamContextSignal::signal_uninitialized);
    QVERIFY(engine);
    engine->_uninitialize();
    QCOMPARE(uninitialized.count(), 0);
    QCOMPARE(ZegoKitTest::journal(), expected);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!engine);
    QVERIFY(!session);
}

// The kit's start result may still be queued when the engine is shut down:
// it must not open the message channel of an engine that is going.
void tst_ZegoStreamContext::lateKitStartResultAfterShutDown()
{
    QPointer<ZegoStreamContext> engine = ZegoTestEngine::start();
    QVERIFY(engine);
    StreamContext::uninitialize();

    engine->onSdkInited(0);

    QVERIFY(ZegoKitTest::journalOf({"SetMediaSideFlags", "SetMediaSideCallback"}).isEmpty());
}

void tst_ZegoStreamContext::secretsReachNeitherLog()
{
    const QByteArray sign = ZegoTestEngine::appSign();
    const QByteArray signText = sign.toBase64();
    ZegoKitTest::setReturn("InitSDK", false);
    QVERIFY(!ZegoTestEngine::start());
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
    QVERIFY(ZegoStreamContext::current()->_updateConfig(withAppId(ZegoTestEngine::config(), "9")));
    QVERIFY(m_clientLog->contains("ZegoStreamContext::initialize:"));
    QVERIFY(ZegoTestEngine::stop());

    const QByteArray engineLog = EngineLogFile::stopAndRead();
    const QByteArray clientLog = m_clientLog->messages().join('\n').toUtf8();

    for (const char *line : {"ZEGO set ZEGO::AV::InitSDK error",
                             "ZEGO ZegoStreamContext::initialize, config",
                             "ZEGO ZegoStreamContext::initialize finish",
                             "ZEGO ZegoStreamContext::_updateConfig, config",
                             "ZEGO ZegoStreamContext::_uninitialize finish"})
        QVERIFY2(engineLog.contains(line), line);
    const QList<QByteArray> logs{engineLog, clientLog};
    for (const QByteArray &log : logs) {
        QVERIFY(!log.contains(signText));
        QVERIFY(!log.contains(sign));
        QVERIFY(!log.contains("appSignature"));
    }
}

QTEST_MAIN(tst_ZegoStreamContext)
#include "tst_zegostreamcontext.moc"
