#include "adapter/captureadapter.h"
#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/mixstreamconfig.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "testengine.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// The machine's output as the test sets it; it writes down every change
// asked of it.
struct FakeOutput
{
    int volume = 50;
    bool muted = false;
    QStringList changes;

    StreamContext::SystemOutput output()
    {
        return {[this] { return volume; },
                [this](int value) {
                    changes.append(QStringLiteral("volume:%1").arg(value));
                    volume = value;
                },
                [this] { return muted; },
                [this](bool value) {
                    changes.append(value ? QStringLiteral("mute") : QStringLiteral("unmute"));
                    muted = value;
                }};
    }
};

} // namespace

// The one door to the media engine: its answers without an engine, what it
// hands to the engine, the watch over the machine's output and the statics'
// life.
class tst_StreamContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsWithoutEngine();
    void forwardsToEngine();
    void userIdFromStreamUrl_data();
    void userIdFromStreamUrl();
    void volumeWatch_data();
    void volumeWatch();
    void unmuteRaisesQuietOutput_data();
    void unmuteRaisesQuietOutput();
    void systemVolumeReachesEngineInClassType1_data();
    void systemVolumeReachesEngineInClassType1();
    void downStreamQos_data();
    void downStreamQos();
    void volumeMonitorKeepsOneTimer();
    void uninitializeStopsVolumeMonitor();
    void uninitializeWithoutEngine();
    void freeStaticVars();
    void receivedMessageNamesPublisher();
    void mirrorFromClassSettings_data();
    void mirrorFromClassSettings();

private:
    // Makes the engine current and up.
    void startEngine();

    ClientContext m_context;
    FakeOutput m_output;
    std::unique_ptr<TestEngine> m_engine;
    QSignalSpy *m_volumeSpy = nullptr;
    QSignalSpy *m_muteSpy = nullptr;
};

void tst_StreamContext::initTestCase()
{
    ClientContext::clientContext = &m_context;
}

void tst_StreamContext::init()
{
    m_output = FakeOutput();
    StreamContext::setSystemOutput(m_output.output());
    m_engine = std::make_unique<TestEngine>();
    m_volumeSpy = new QSignalSpy(StreamContext::signalObject(),
                                 &StreamContextSignal::signal_speakerVolumeChanged);
    m_muteSpy = new QSignalSpy(StreamContext::signalObject(),
                               &StreamContextSignal::signal_speakerMuteChanged);
}

void tst_StreamContext::cleanup()
{
    delete std::exchange(m_volumeSpy, nullptr);
    delete std::exchange(m_muteSpy, nullptr);
    StreamContext::streamContext = nullptr;
    StreamContext::rtmpContext = nullptr;
    StreamContext::initialized = false;
    StreamContext::uninitializing = false;
    m_engine.reset();
    delete std::exchange(m_context.currentClass, nullptr);
    m_context.parameters.clear();
}

void tst_StreamContext::startEngine()
{
    StreamContext::streamContext = m_engine.get();
    StreamContext::initialized = true;
}

void tst_StreamContext::defaultsWithoutEngine()
{
    LogCapture log;

    QCOMPARE(StreamContext::getLocalVideoRenderMode(), 1);
    QCOMPARE(StreamContext::getSystemVolume(), 0);
    QCOMPARE(StreamContext::getVideoRotation(), 0);
    QCOMPARE(StreamContext::getStreamRefUpFps(QStringLiteral("s1")), 0);
    QVERIFY(!StreamContext::isSpeakerMuted());
    QVERIFY(!StreamContext::isMicrophoneMuted());
    QVERIFY(!StreamContext::isApplicationMuted());
    QVERIFY(!StreamContext::mixStream(MixStreamConfig()));
    QVERIFY(StreamContext::getCameraDevices().isEmpty());
    QVERIFY(StreamContext::getMicDevices().isEmpty());
    QVERIFY(StreamContext::getAudioPlayerDevices().isEmpty());
    QVERIFY(!StreamContext::createPlayerAdapter());
    QVERIFY(!StreamContext::createCameraCaptureAdapter());
    QVERIFY(!StreamContext::setCurrentSpeakerByName(QStringLiteral("Speaker")));
    QCOMPARE(StreamContext::getDownStreamQos(QStringLiteral("s1")), QString());
    QCOMPARE(StreamContext::getUpStreamQos(QStringLiteral("s1")), QString());

    StreamContext::setSpeakerMute(true);
    StreamContext::setSpeakerMute(false);
    StreamContext::setSystemVolume(5);
    StreamContext::setMicrophoneMute(true);

    QCOMPARE(m_output.changes, QStringList());
    QCOMPARE(m_volumeSpy->count() + m_muteSpy->count(), 0);
    QCOMPARE(log.messages(), QStringList{"micsound:setMicrophoneMute:true"});
}

void tst_StreamContext::forwardsToEngine()
{
    startEngine();
    LogCapture log;

    StreamContext::setMicrophoneMute(false);
    StreamContext::sendMessage(QStringLiteral("{\"api\":\"x\"}"));
    StreamContext::setAudioVolume(70);

    QCOMPARE(m_engine->journal,
             QStringList({"_setMicrophoneMute:false",
                          "_sendMessage:{\"api\":\"x\"}",
                          "_setAudioVolume:70"}));
    QVERIFY(log.contains(QStringLiteral("micsound:setMicrophoneMute:false")));
    QCOMPARE(StreamContext::getCameraDevices().value(QStringLiteral("cam1")),
             QStringLiteral("Test camera"));
    QCOMPARE(StreamContext::getSystemVolume(), 50);
    QCOMPARE(StreamContext::getLocalVideoRenderMode(), int(StreamContext::VideoRenderMode_Fill));
    QCOMPARE(StreamContext::getMaxPlayerCount(), 100);
    // The engine keeps one camera adapter; a player adapter is the caller's own.
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    QVERIFY(camera);
    QCOMPARE(StreamContext::createCameraCaptureAdapter(), camera);
    QVERIFY(dynamic_cast<ICameraCapture *>(camera));
    QVERIFY(StreamContext::createPlayerAdapter());
    // Without items of its own the engine supports no quality item.
    QVERIFY(!StreamContext::supportNetworkItem(QStringLiteral("upFps")));
    QVERIFY(!StreamContext::supportCaptureParametersDynamicAdjust(
            StreamContext::CaptureParameter_NotWhileCapturing));
}

void tst_StreamContext::userIdFromStreamUrl_data()
{
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<QString>("userId");

    QTest::newRow("class, user and number") << "app_cls_user_1"
                                            << "user";
    QTest::newRow("no underscore") << "abc"
                                   << "";
    QTest::newRow("one underscore") << "x_y"
                                    << "x";
    QTest::newRow("empty middle part") << "a__c"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("screen sound") << "audio_cls_user_6"
                                  << "user";
}

void tst_StreamContext::userIdFromStreamUrl()
{
    QFETCH(QString, streamId);
    QTEST(StreamContext::getUserIdFromStreamUrl(streamId), "userId");
}

void tst_StreamContext::volumeWatch_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QVariantList>("volumesSeen");

    QTest::newRow("readable output") << 50 << false << QVariantList{50};
    QTest::newRow("muted output") << 0 << true << QVariantList{0};
    QTest::newRow("unreadable volume") << -1 << false << QVariantList{};
}

void tst_StreamContext::volumeWatch()
{
    QFETCH(int, volume);
    QFETCH(bool, muted);
    QFETCH(QVariantList, volumesSeen);
    m_output.volume = volume;
    m_output.muted = muted;

    // The first reading reports the mute state whatever it is.
    StreamContext::checkVolume();
    QCOMPARE(m_muteSpy->count(), 1);
    QCOMPARE(m_muteSpy->takeFirst(), QVariantList{muted});
    QVariantList seen;
    for (const QVariantList &emitted : std::as_const(*m_volumeSpy))
        seen.append(emitted);
    QCOMPARE(seen, volumesSeen);
    m_volumeSpy->clear();

    StreamContext::checkVolume();
    QCOMPARE(m_volumeSpy->count() + m_muteSpy->count(), 0);

    m_output.volume = 80;
    StreamContext::checkVolume();
    QCOMPARE(m_volumeSpy->count(), 1);
    QCOMPARE(m_volumeSpy->takeFirst(), QVariantList{80});
    QCOMPARE(m_muteSpy->count(), 0);

    m_output.muted = !muted;
    StreamContext::checkVolume();
    QCOMPARE(m_volumeSpy->count(), 0);
    QCOMPARE(m_muteSpy->count(), 1);
    QCOMPARE(m_muteSpy->takeFirst(), QVariantList{!muted});
}

void tst_StreamContext::unmuteRaisesQuietOutput_data()
{
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("unmute at 10") << false << 10 << QStringList{"unmute", "volume:30"};
    QTest::newRow("unmute at 0") << false << 0 << QStringList{"unmute", "volume:30"};
    QTest::newRow("unmute at 11") << false << 11 << QStringList{"unmute"};
    QTest::newRow("mute at 5") << true << 5 << QStringList{"mute"};
}

void tst_StreamContext::unmuteRaisesQuietOutput()
{
    QFETCH(bool, mute);
    QFETCH(int, volume);
    QFETCH(QStringList, changes);
    startEngine();
    m_output.volume = volume;
    m_output.muted = !mute;

    StreamContext::setSpeakerMute(mute);

    QCOMPARE(m_output.changes, changes);
    QCOMPARE(m_muteSpy->count(), 1);
    QCOMPARE(m_muteSpy->first(), QVariantList{mute});
    QCOMPARE(m_volumeSpy->last(), QVariantList{m_output.volume});
}

void tst_StreamContext::systemVolumeReachesEngineInClassType1_data()
{
    QTest::addColumn<QString>("classType"); // empty: no class
    QTest::addColumn<QStringList>("engineCalls");

    QTest::newRow("class type 1") << "1" << QStringList{"_setSystemVolume:40"};
    QTest::newRow("class type 2") << "2" << QStringList();
    QTest::newRow("class type 01") << "01" << QStringList();
    QTest::newRow("no class") << "" << QStringList();
}

void tst_StreamContext::systemVolumeReachesEngineInClassType1()
{
    QFETCH(QString, classType);
    QFETCH(QStringList, engineCalls);
    if (!classType.isEmpty())
        m_context.currentClass
                = new ClassEntry(QStringLiteral(R"({"id":"c1","type":"%1"})").arg(classType));
    startEngine();

    StreamContext::setSystemVolume(40);

    QCOMPARE(m_output.changes, QStringList{"volume:40"});
    QCOMPARE(m_engine->journal, engineCalls);
    QCOMPARE(m_volumeSpy->count(), 1);
    QCOMPARE(m_volumeSpy->first(), QVariantList{40});
}

void tst_StreamContext::downStreamQos_data()
{
    QTest::addColumn<QStringList>("engineRecords"); // "stream id=record"
    QTest::addColumn<QString>("rtmp");              // "", "own" or "same"
    QTest::addColumn<QStringList>("rtmpRecords");
    QTest::addColumn<QString>("record");

    const QStringList rtmpRecords{"rtmp://h/live/a_s1_x=containing", "rtmp://h/live/s1=later"};
    QTest::newRow("exact key of the engine first")
            << QStringList{"s1=exact"} << "own" << rtmpRecords << "exact";
    QTest::newRow("first containing key of the rtmp context")
            << QStringList{"s2=other"} << "own" << rtmpRecords << "containing";
    QTest::newRow("no rtmp context") << QStringList{"s2=other"} << "" << rtmpRecords << "";
    QTest::newRow("rtmp context is the engine")
            << QStringList{"a_s1_x=containing"} << "same" << QStringList() << "";
    QTest::newRow("nothing anywhere") << QStringList() << "own" << QStringList() << "";
}

void tst_StreamContext::downStreamQos()
{
    QFETCH(QStringList, engineRecords);
    QFETCH(QString, rtmp);
    QFETCH(QStringList, rtmpRecords);
    startEngine();
    TestEngine rtmpEngine;
    for (const QString &entry : std::as_const(engineRecords))
        m_engine->setDownStreamQos(entry.section('=', 0, 0), entry.section('=', 1));
    for (const QString &entry : std::as_const(rtmpRecords))
        rtmpEngine.setDownStreamQos(entry.section('=', 0, 0), entry.section('=', 1));
    if (rtmp == QLatin1String("own"))
        StreamContext::rtmpContext = &rtmpEngine;
    else if (rtmp == QLatin1String("same"))
        StreamContext::rtmpContext = m_engine.get();

    QTEST(StreamContext::getDownStreamQos(QStringLiteral("s1")), "record");
    // Up-stream records come from the engine alone, by exact key.
    m_engine->setUpStreamQos(QStringLiteral("s1"), QStringLiteral("up"));
    QCOMPARE(StreamContext::getUpStreamQos(QStringLiteral("s1")), QStringLiteral("up"));
    QCOMPARE(StreamContext::getUpStreamQos(QStringLiteral("s")), QString());
    StreamContext::rtmpContext = nullptr;
}

void tst_StreamContext::volumeMonitorKeepsOneTimer()
{
    m_engine->startVolumeMonitor();
    m_engine->startVolumeMonitor();

    const QList<QTimer *> timers = m_engine->findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.first()->isActive());
    QCOMPARE(timers.first()->interval(), 2000);
    // Each tick reads the output.
    QMetaObject::invokeMethod(timers.first(), "timeout");
    QCOMPARE(m_muteSpy->count(), 1);

    m_engine->stopVolumeMonitor();
    QTRY_VERIFY(m_engine->findChildren<QTimer *>().isEmpty());
    m_engine->startVolumeMonitor();
    QCOMPARE(m_engine->findChildren<QTimer *>().size(), 1);
}

void tst_StreamContext::uninitializeStopsVolumeMonitor()
{
    startEngine();
    m_engine->startVolumeMonitor();
    QSignalSpy down(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);

    StreamContext::uninitialize();

    QCOMPARE(down.count(), 1);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamContext);
    QTRY_VERIFY(m_engine->findChildren<QTimer *>().isEmpty());
}

void tst_StreamContext::uninitializeWithoutEngine()
{
    StreamContext::streamContext = m_engine.get();
    m_engine->startVolumeMonitor();
    QSignalSpy down(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);
    LogCapture log;

    StreamContext::uninitialize();

    QCOMPARE(log.messages(), QStringList{"stream context uninitialing?false"});
    QCOMPARE(down.count(), 0);
    QCOMPARE(StreamContext::streamContext, m_engine.get());
    QCOMPARE(m_engine->findChildren<QTimer *>().size(), 1);
}

void tst_StreamContext::freeStaticVars()
{
    QPointer<StreamContext> engine = new TestEngine;
    QPointer<StreamContext> rtmp = new TestEngine;
    QPointer<StreamSession> session = new DefaultStreamSession;
    StreamContext::streamContext = engine;
    StreamContext::rtmpContext = rtmp;
    StreamContext::streamSession = session;
    StreamContext::initialized = true;

    StreamContext::freeStaticVars();
    QVERIFY(engine && rtmp && session);
    QCOMPARE(StreamContext::streamContext, engine.data());

    StreamContext::initialized = false;
    StreamContext::freeStaticVars();
    QVERIFY(!engine && !rtmp && !session);
    QVERIFY(!StreamContext::streamContext && !StreamContext::rtmpContext
            && !StreamContext::streamSession);

    // One engine that also plays RTMP streams goes once.
    engine = new TestEngine;
    StreamContext::streamContext = engine;
    StreamContext::rtmpContext = engine;
    StreamContext::freeStaticVars();
    QVERIFY(!engine);
    QVERIFY(!StreamContext::rtmpContext);
}

void tst_StreamContext::receivedMessageNamesPublisher()
{
    QSignalSpy texts(StreamContext::signalObject(), &StreamContextSignal::signal_recv_message);
    QSignalSpy fromUsers(StreamContext::signalObject(),
                         &StreamContextSignal::signal_recv_messageFrom);
    const QString message = QStringLiteral(R"({"api":"x","msg_sender":"u7"})");

    StreamContext::deliverReceivedMessage(QStringLiteral("app_c1_u7_1"), message);
    StreamContext::deliverReceivedMessage(QStringLiteral("nounderscore"), message);

    QCOMPARE(texts.count(), 2);
    QCOMPARE(texts.first(), QVariantList{message});
    QCOMPARE(fromUsers.count(), 2);
    QCOMPARE(fromUsers.at(0), QVariantList({"u7", message}));
    QCOMPARE(fromUsers.at(1), QVariantList({"", message}));
}

void tst_StreamContext::mirrorFromClassSettings_data()
{
    QTest::addColumn<QString>("mirrorMode");
    QTest::addColumn<QString>("mirrorStatus");
    QTest::addColumn<QString>("call");

    QTest::newRow("mirrored") << "1"
                              << "2"
                              << "_enableMirror:true,2";
    QTest::newRow("not mirrored") << "0"
                                  << "3"
                                  << "_enableMirror:false,3";
    QTest::newRow("not numbers") << "yes"
                                 << "x"
                                 << "_enableMirror:false,0";
    QTest::newRow("unset") << ""
                           << ""
                           << "_enableMirror:false,0";
}

void tst_StreamContext::mirrorFromClassSettings()
{
    QFETCH(QString, mirrorMode);
    QFETCH(QString, mirrorStatus);
    QFETCH(QString, call);
    m_context.setParameter(QStringLiteral("videomirrormode"), mirrorMode);
    m_context.setParameter(QStringLiteral("mirroring_status"), mirrorStatus);
    startEngine();

    StreamContext::applyMirrorSetting();

    QCOMPARE(m_engine->journal, QStringList{call});
}

QTEST_MAIN(tst_StreamContext)
#include "tst_streamcontext.moc"
