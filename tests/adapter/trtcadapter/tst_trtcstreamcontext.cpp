#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "adapter/trtcadapter/trtcstreamcontext.h"
#include "adapter/trtcadapter/trtcstreamsession.h"
#include "clientcontext.h"
#include "enginelogfile.h"
#include "logcapture.h"
#include "report/reportmanager/reportmanager.h"
#include "utils/standardpath/standardpath.h"

#include <trtckittest.h>

#include <QFile>
#include <QPointer>
#include <QtTest>

#include <memory>

/*
 * The TRTC engine's start, re-configuration and shut-down, against the kit
 * stand-in: its journal shows what reached the kit. The engine is started
 * through the engine chooser as a class starts it; the media-engine log is
 * read from its file at the end.
 */
class tst_TRtcStreamContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startCallsTheKitInOrder();
    void configValues_data();
    void configValues();
    void secondStartDoesNothing();
    void failedStartGivesWayToTheNextStart();
    void newConfigIsStoredWithoutRestart();
    void shutDownGivesTheKitBack();
    void fixedAnswers();
    // Last: it stops the engine log to read it.
    void secretReachesNoLog();

private:
    TRtcStreamContext *engine() const
    {
        return qobject_cast<TRtcStreamContext *>(StreamContext::streamContext);
    }
    void setClassParameters(const QString &appId);

    ClientContext m_context;
    std::unique_ptr<StreamContextManager> m_manager;
    // Made after QtTest has installed its own message handler.
    std::unique_ptr<LogCapture> m_clientLog;
};

namespace {

const QString secret = QStringLiteral("S3CR3T");
const QString issueConfig = QStringLiteral(
        R"({"appId":"1400000001","userSig":"S3CR3T","fps":"15","bitrate":"600000",)"
        R"("width":"640","height":480})");

// The class's mirror (off) and rotation (none), as the engine applies them.
QStringList pictureSettingCalls()
{
    return {"setLocalRenderParams(0, 0, 2)",
            "setVideoEncoderMirror(false)",
            "setLocalRenderParams(0, 0, 2)",
            "setVideoEncoderRotation(0)"};
}

QString kitLogFolder()
{
    QString folder;
    StandardPath::getAppDataDir(folder);
    return folder + "/trtclog/";
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_TRtcStreamContext::initTestCase()
{
    QVERIFY(EngineLogFile::start());
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    StreamContext::setUserId(QStringLiteral("u1"));
    m_clientLog = std::make_unique<LogCapture>();
}

void tst_TRtcStreamContext::cleanupTestCase()
{
    m_clientLog.reset();
    ClientContext::clientContext = nullptr;
}

void tst_TRtcStreamContext::init()
{
    TRtcKitTest::reset();
    m_context.parameters.clear();
    m_manager = std::make_unique<StreamContextManager>();
    m_manager->initializeStreamContext();
}

void tst_TRtcStreamContext::cleanup()
{
    m_manager->uninitializeStreamContext();
    m_manager.reset();
    StreamContext::freeStaticVars();
    QVERIFY(!StreamContext::initialized);
    TRtcKitTest::reset();
}

void tst_TRtcStreamContext::setClassParameters(const QString &appId)
{
    m_context.setParameter("streamService", "trtc");
    m_context.setParameter("streamSdkAppId", appId);
    m_context.setParameter("trtcUserId", "u1");
    m_context.setParameter("trtcUserSig", secret);
    m_context.setParameter("seatFps", "15");
    m_context.setParameter("seatCaptureBitrate", "600000");
    m_context.setParameter("seatResolution", "640*480");
}

void tst_TRtcStreamContext::startCallsTheKitInOrder()
{
    QSignalSpy succeeded(StreamContext::signalObject(),
                         &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContext::signalObject(), &StreamContextSignal::signal_initializeFailed);
    setClassParameters("1400000001");

    QCOMPARE(m_manager->updateStreamContext(), QStringLiteral("trtc"));

    QCOMPARE(succeeded.count(), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(StreamContext::initialized);
    QVERIFY(engine());
    QVERIFY(qobject_cast<TRtcStreamSession *>(StreamContext::streamSession));
    const QStringList expected{
            "getTRTCShareInstance()",
            "getDeviceManager()",
            "addCallback(callback)",
            "getSDKVersion()",
            QStringLiteral("setLogDirPath(\"%1\")").arg(kitLogFolder()),
            "setLogCompressEnabled(false)",
            "setLogLevel(2)",
            "setConsoleEnabled(false)",
            R"(callExperimentalAPI("{"api":"enablePopupTips","params" :{"enable":false}}"))",
            R"(callExperimentalAPI("{"api":"setAudioDeviceSwitchStrategy","params":{"autoSwitchStrategy": 0}}"))",
    };
    QCOMPARE(TRtcKitTest::journal().mid(0, expected.size()), expected);
    // Then the class's mirror (off) and rotation (none) reach the picture.
    QCOMPARE(TRtcKitTest::journal().mid(expected.size()), pictureSettingCalls());
    QCOMPARE(TRtcKitTest::callbacks().size(), 1);
    QCOMPARE(engine()->getIdentifier(), QStringLiteral("u1"));
    // The kit keeps its own log in the folder it was given.
    QCOMPARE(TRtcKitTest::logFilePath(), kitLogFolder() + "trtckit.log");
    QVERIFY(readFile(TRtcKitTest::logFilePath()).contains("setLogLevel(2)"));
    const trtc::TRTCRenderParams &render = engine()->localRenderParams();
    QCOMPARE(render.fillMode, trtc::TRTCVideoFillMode_Fill);
    QCOMPARE(render.mirrorType, trtc::TRTCVideoMirrorType_Disable);
}

void tst_TRtcStreamContext::configValues_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QVector<int>>("numbers"); // appId, fps, bitrate, width, height
    QTest::addColumn<QString>("userSig");

    QTest::newRow("texts and a number")
            << issueConfig << QVector<int>{1400000001, 15, 600000, 640, 480} << secret;
    QTest::newRow("all numbers")
            << R"({"appId":"7","fps":20,"bitrate":900000,"width":1280,"height":720})"
            << QVector<int>{7, 20, 900000, 1280, 720} << QString();
    QTest::newRow("empty") << "{}" << QVector<int>{0, 0, 0, 0, 0} << QString();
    QTest::newRow("not json") << "appId=7" << QVector<int>{0, 0, 0, 0, 0} << QString();
    QTest::newRow("unreadable numbers") << R"({"appId":"14x","fps":"fast","userSig":"s"})"
                                        << QVector<int>{0, 0, 0, 0, 0} << "s";
}

void tst_TRtcStreamContext::configValues()
{
    QFETCH(QString, config);
    QFETCH(QVector<int>, numbers);
    QFETCH(QString, userSig);

    TRtcStreamContext::initialize(config);

    QVERIFY(engine());
    QCOMPARE((QVector<int>{engine()->appId(),
                           engine()->fps(),
                           engine()->bitrate(),
                           engine()->width(),
                           engine()->height()}),
             numbers);
    QCOMPARE(engine()->userSig(), userSig);
}

void tst_TRtcStreamContext::secondStartDoesNothing()
{
    TRtcStreamContext::initialize(issueConfig);
    QVERIFY(StreamContext::initialized);
    StreamContext *running = StreamContext::streamContext;
    TRtcKitTest::takeJournal();
    QSignalSpy succeeded(StreamContext::signalObject(),
                         &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContext::signalObject(), &StreamContextSignal::signal_initializeFailed);

    TRtcStreamContext::initialize(R"({"appId":"9"})");

    QCOMPARE(StreamContext::streamContext, running);
    QCOMPARE(engine()->appId(), 1400000001);
    QCOMPARE(TRtcKitTest::journal(), QStringList());
    QCOMPARE(succeeded.count() + failed.count(), 0);
}

void tst_TRtcStreamContext::failedStartGivesWayToTheNextStart()
{
    QSignalSpy succeeded(StreamContext::signalObject(),
                         &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContext::signalObject(), &StreamContextSignal::signal_initializeFailed);
    setClassParameters("1400000001");
    TRtcKitTest::setShareInstanceAvailable(false);

    m_manager->updateStreamContext();

    QCOMPARE(failed.count(), 1);
    QCOMPARE(succeeded.count(), 0);
    QCOMPARE(TRtcKitTest::journal(), QStringList{"getTRTCShareInstance()"});
    QVERIFY(!StreamContext::initialized);
    // The failed engine stays installed until the next start.
    QPointer<StreamContext> failedEngine = StreamContext::streamContext;
    QPointer<StreamSession> failedSession = StreamContext::streamSession;
    QVERIFY(failedEngine);
    QVERIFY(failedSession);
    QCOMPARE(m_manager->currentStreamService, QString());

    TRtcKitTest::setShareInstanceAvailable(true);
    m_manager->updateStreamContext();

    QVERIFY(!failedEngine);
    QVERIFY(!failedSession);
    QCOMPARE(succeeded.count(), 1);
    QVERIFY(engine());
    QCOMPARE(m_manager->currentStreamService, QStringLiteral("trtc"));
}

void tst_TRtcStreamContext::newConfigIsStoredWithoutRestart()
{
    setClassParameters("1400000001");
    m_manager->updateStreamContext();
    StreamContext *running = StreamContext::streamContext;
    TRtcKitTest::takeJournal();
    QSignalSpy stopped(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);

    m_context.setParameter("streamSdkAppId", "1400000002");
    QCOMPARE(m_manager->updateStreamContext(), QStringLiteral("trtc"));

    QCOMPARE(StreamContext::streamContext, running);
    QVERIFY(StreamContext::initialized);
    QCOMPARE(engine()->appId(), 1400000002);
    // Only the class's picture settings are applied again: no restart.
    QCOMPARE(TRtcKitTest::journal(), pictureSettingCalls());
    QCOMPARE(stopped.count(), 0);
}

void tst_TRtcStreamContext::shutDownGivesTheKitBack()
{
    TRtcStreamContext::initialize(issueConfig);
    QPointer<StreamContext> running = StreamContext::streamContext;
    QPointer<StreamSession> session = StreamContext::streamSession;
    TRtcKitTest::takeJournal();
    QSignalSpy stopped(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);

    StreamContext::uninitialize();

    QCOMPARE(TRtcKitTest::journal(),
             (QStringList{"removeCallback(callback)", "destroyTRTCShareInstance()"}));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::uninitializing);
    QVERIFY(!StreamContext::streamContext);
    QVERIFY(!StreamContext::streamSession);
    QVERIFY(TRtcKitTest::callbacks().isEmpty());
    QTRY_VERIFY(!running);
    QTRY_VERIFY(!session);
    // Deleting the engine later calls the kit no more.
    QCOMPARE(TRtcKitTest::journal().size(), 2);
}

void tst_TRtcStreamContext::fixedAnswers()
{
    TRtcStreamContext::initialize(issueConfig);

    QCOMPARE(StreamContext::getStreamRefUpFps(QStringLiteral("u1_1")), 0);
    QCOMPARE(StreamContext::getPublishUrlByPlayMode(QStringLiteral("u1_1"), StreamPlayMode(1)),
             QString());
    QCOMPARE(StreamContext::getMaxPlayerCount(), 50);
    QVERIFY(!StreamContext::startServerRecording());
    QVERIFY(!StreamContext::stopServerRecording());
    QVERIFY(StreamContext::supportNetworkItem(QStringLiteral("downDelay")));
    QVERIFY(!StreamContext::supportNetworkItem(QStringLiteral("downdelay")));
    QVERIFY(!StreamContext::supportNetworkItem(QStringLiteral("upLostRate")));
    QVERIFY(StreamContext::supportTestItem(QStringLiteral("speakerListen")));
}

void tst_TRtcStreamContext::secretReachesNoLog()
{
    // A failed and a full run, a re-configuration and a shut-down.
    setClassParameters("1400000001");
    TRtcKitTest::setShareInstanceAvailable(false);
    m_manager->updateStreamContext();
    TRtcKitTest::setShareInstanceAvailable(true);
    m_manager->updateStreamContext();
    m_context.setParameter("streamSdkAppId", "1400000002");
    m_manager->updateStreamContext();
    const QByteArray kitLog = readFile(TRtcKitTest::logFilePath());
    m_manager->uninitializeStreamContext();

    const QByteArray engineLog = EngineLogFile::stopAndRead();
    QVERIFY(engineLog.contains("TRtcStreamContext::initializeTRtcEngine mTrtcEngine null"));
    QVERIFY(engineLog.contains("TRTC TRtcStreamContext::_startServerRecording disabled"));
    QVERIFY(engineLog.contains("TRTC set callExperimentalAPI setAudioDeviceSwitchStrategy 0"));
    QVERIFY(engineLog.contains("TRTC TRtcStreamContext::_uninitialize finish"));
    QVERIFY(!engineLog.contains(secret.toUtf8()));
    QVERIFY(!kitLog.isEmpty());
    QVERIFY(!kitLog.contains(secret.toUtf8()));
    QVERIFY(!m_clientLog->messages().join('\n').contains(secret));
}

QTEST_MAIN(tst_TRtcStreamContext)
#include "tst_trtcstreamcontext.moc"
