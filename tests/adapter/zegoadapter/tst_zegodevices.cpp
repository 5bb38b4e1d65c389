#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "clientcontext.h"
#include "enginelogfile.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "testenvironment.h"
#include "zegostreamcontexttestpeer.h"
#include "zegotestengine.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QFrame>
#include <QtTest>

#include <memory>

using DeviceList = ZegoKitTest::DeviceList;

// A camera adapter that shows what the device tests ask of it.
class RecordingCameraAdapter : public TestCaptureAdapter, public ICameraCapture
{
public:
    void restartCamera() override { ++restarts; }

    int restarts = 0;
};

/*
 * The ZEGO engine's devices, volumes, mutes and device tests against the
 * kit stand-in: its device lists, its journal, and its device events raised
 * on its own thread and carried through the kit callback to the engine.
 */
class tst_ZegoDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deviceLists_data();
    void deviceLists();
    void setCurrentSpeaker();
    void refusedSpeakerIsTriedAgain();
    void setCurrentSpeakerByName_data();
    void setCurrentSpeakerByName();
    void defaultSpeaker();
    void volumesAndMutesAddressTheCurrentSpeaker_data();
    void volumesAndMutesAddressTheCurrentSpeaker();
    void microphoneMuteAddressesThePublishingMicrophone_data();
    void microphoneMuteAddressesThePublishingMicrophone();
    void currentMicrophoneChange_data();
    void currentMicrophoneChange();
    void speakerVolumeNotifications_data();
    void speakerVolumeNotifications();
    void microphoneNotificationMatchingBothAdaptersEmitsOnce();
    void deviceErrors_data();
    void deviceErrors();
    void deviceChanges_data();
    void deviceChanges();
    void deviceChangesOnlyWhileJoined();
    void refreshAndCaptureSettings();
    void speakerTestPlaysBehindThePlayerTable();
    void speakerTestStops();
    void stopDeviceTestWithoutSpeakerTest();
    void echoTest();
    void inputDeviceTest_data();
    void inputDeviceTest();
    // Last: it stops the engine log to read it.
    void kitCallsAreLoggedByName();

private:
    // Capture adapters of the engine with these microphones; a null id
    // leaves the adapter out.
    void setAdapters(const QString &cameraMicrophone, const QString &screenMicrophone);
    std::unique_ptr<RecordingCameraAdapter> m_camera;
    std::unique_ptr<TestScreenAdapter> m_screen;

    ZegoStreamContext *engine() const;
    void setJoined(bool joined);
    // The kit's journal since the last call, without the engine's reads of
    // what it already knows.
    QStringList takeJournal();

    ClientContext m_clientContext;
    std::unique_ptr<ReportRecorder> m_reports;
};

namespace {

const QString speakerA = QStringLiteral("spk-a");
const QString speakerB = QStringLiteral("spk-b");

} // namespace

void tst_ZegoDevices::initTestCase()
{
    QVERIFY(EngineLogFile::start());
    ClientContext::clientContext = &m_clientContext;
}

void tst_ZegoDevices::init()
{
    ZegoKitTest::reset();
    ZegoKitTest::setAudioDevices(
            ZEGO::AV::AudioDevice_Output,
            {{speakerA, QStringLiteral("Speaker A")}, {speakerB, QStringLiteral("Speaker B")}});
    QVERIFY(ZegoTestEngine::start());
    QVERIFY(ZegoTestEngine::settle());
    m_reports = std::make_unique<ReportRecorder>();
    takeJournal();
}

void tst_ZegoDevices::cleanup()
{
    m_reports.reset();
    delete std::exchange(m_clientContext.currentClass, nullptr);
    m_camera.reset();
    m_screen.reset();
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

ZegoStreamContext *tst_ZegoDevices::engine() const
{
    return qobject_cast<ZegoStreamContext *>(StreamContext::streamContext);
}

void tst_ZegoDevices::setJoined(bool joined)
{
    ZegoStreamContextTestPeer(engine()).setJoined(joined);
}

void tst_ZegoDevices::setAdapters(const QString &cameraMicrophone, const QString &screenMicrophone)
{
    if (!cameraMicrophone.isNull()) {
        m_camera = std::make_unique<RecordingCameraAdapter>();
        m_camera->setDeviceId(QStringLiteral("cam-1"), cameraMicrophone);
        ZegoStreamContextTestPeer(engine()).setCameraAdapter(m_camera.get());
    }
    if (!screenMicrophone.isNull()) {
        m_screen = std::make_unique<TestScreenAdapter>();
        m_screen->setDeviceId(QString(), screenMicrophone);
        ZegoStreamContextTestPeer(engine()).setScreenAdapter(m_screen.get());
    }
}

QStringList tst_ZegoDevices::takeJournal()
{
    return ZegoKitTest::takeJournal();
}

void tst_ZegoDevices::deviceLists_data()
{
    QTest::addColumn<int>("kind"); // 0 microphones, 1 speakers, 2 cameras
    QTest::addColumn<DeviceList>("devices");
    QTest::addColumn<QStringList>("kept");

    const DeviceList mixed{{"d1", "Soundflower (2ch)"},
                           {"d2", "Soundflower (64ch)"},
                           {"d3", "TRTC Audio Device"},
                           {"d4", "Built-in"},
                           {"d5", "USB TRTC Audio Device 2"},
                           {"d6", "soundflower (2ch)"}};
    QTest::newRow("microphones leave out every Soundflower")
            << 0 << mixed << QStringList{"d4", "d6"};
    QTest::newRow("speakers keep the two-channel Soundflower")
            << 1 << mixed << QStringList{"d1", "d4", "d6"};
    QTest::newRow("cameras keep everything")
            << 2 << mixed << QStringList{"d1", "d2", "d3", "d4", "d5", "d6"};
    QTest::newRow("an empty list is freed too") << 0 << DeviceList{} << QStringList{};
}

void tst_ZegoDevices::deviceLists()
{
    QFETCH(int, kind);
    QFETCH(DeviceList, devices);
    QFETCH(QStringList, kept);

    QHash<QString, QString> table;
    switch (kind) {
    case 0:
        ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Input, devices);
        table = StreamContext::getMicDevices();
        break;
    case 1:
        ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Output, devices);
        table = StreamContext::getAudioPlayerDevices();
        break;
    default:
        ZegoKitTest::setVideoDevices(devices);
        table = StreamContext::getCameraDevices();
        break;
    }

    QStringList ids = table.keys();
    ids.sort();
    QCOMPARE(ids, kept);
    for (const auto &device : devices) {
        if (table.contains(device.first))
            QCOMPARE(table.value(device.first), device.second);
    }
    const QStringList journal = takeJournal();
    QCOMPARE(journal.size(), 2);
    QVERIFY(journal.last().startsWith("FreeDeviceList("));
}

void tst_ZegoDevices::setCurrentSpeaker()
{
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerA); // the default output
    ZEGO::AV::SetSpeakerDeviceMute(speakerB.toUtf8(), true);
    takeJournal();
    QSignalSpy speakerMuted(StreamContext::signalObject(),
                            &StreamContextSignal::signal_speakerMuteChanged);
    QSignalSpy applicationMuted(StreamContext::signalObject(),
                                &StreamContextSignal::signal_applicationMuteChanged);

    QVERIFY(StreamContext::setCurrentSpeaker(speakerA));
    QVERIFY(StreamContext::setCurrentSpeaker(QString()));
    QCOMPARE(takeJournal(), QStringList());
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerA);

    QVERIFY(StreamContext::setCurrentSpeaker(speakerB));
    QCOMPARE(takeJournal(),
             QStringList({R"(SetAudioDevice(1, "spk-b"))",
                          R"(SetAudioVolumeNotify(1, "spk-b"))",
                          R"(GetSpeakerDeviceMute("spk-b"))",
                          R"(GetSpeakerSimpleMute("spk-b"))"}));
    QCOMPARE(speakerMuted.count(), 1);
    QCOMPARE(speakerMuted.first().first().toBool(), true);
    QCOMPARE(applicationMuted.count(), 1);
    QCOMPARE(applicationMuted.first().first().toBool(), false);
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerB);
}

void tst_ZegoDevices::refusedSpeakerIsTriedAgain()
{
    StreamContext::getCurrentSpeaker();
    ZegoKitTest::setReturn("SetAudioDevice", false);
    LogCapture log;

    QVERIFY(!StreamContext::setCurrentSpeaker(speakerB));
    QVERIFY(log.contains("-- failed to set speaker"));
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerA);

    takeJournal();
    ZegoKitTest::setReturn("SetAudioDevice", true);
    QVERIFY(StreamContext::setCurrentSpeaker(speakerB));
    QCOMPARE(ZegoKitTest::journalOf({"SetAudioDevice"}),
             QStringList{R"(SetAudioDevice(1, "spk-b"))"});
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerB);

    // A speaker test on a refused speaker still plays, on the speaker the
    // kit kept.
    setJoined(true);
    ZegoKitTest::setReturn("SetAudioDevice", false);
    StreamContext::testSpeaker(speakerA, TestEnvironment::writeFile("sounds/test.wav", "RIFF"));
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerB);
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 1);
}

void tst_ZegoDevices::setCurrentSpeakerByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("current");

    QTest::newRow("found") << "Speaker B" << true << speakerB;
    QTest::newRow("names are exact") << "speaker b" << false << speakerA;
    QTest::newRow("not found") << "Speaker C" << false << speakerA;
}

void tst_ZegoDevices::setCurrentSpeakerByName()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QString, current);

    StreamContext::getCurrentSpeaker();
    QVERIFY(!StreamContext::setCurrentSpeakerByName(QString()));
    QCOMPARE(takeJournal().filter("GetAudioDeviceList"), QStringList());

    QCOMPARE(StreamContext::setCurrentSpeakerByName(name), result);
    QCOMPARE(StreamContext::getCurrentSpeaker(), current);
    const QStringList journal = takeJournal();
    QCOMPARE(journal.filter("FreeDeviceList").size(), 1);
    QCOMPARE(journal.filter("SetAudioDevice").size(), result ? 1 : 0);
}

void tst_ZegoDevices::defaultSpeaker()
{
    engine()->initDefaultSpeaker();
    QCOMPARE(ZegoKitTest::journalOf({"SetAudioDevice", "SetAudioVolumeNotify"}),
             QStringList({R"(SetAudioDevice(1, "spk-a"))", R"(SetAudioVolumeNotify(1, "spk-a"))"}));

    // Without an output device the kit gets no id at all.
    ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Output, {});
    takeJournal();
    engine()->initDefaultSpeaker();
    QCOMPARE(ZegoKitTest::journalOf({"SetAudioDevice", "SetAudioVolumeNotify"}),
             QStringList({"SetAudioDevice(1, null)", "SetAudioVolumeNotify(1, null)"}));
    QCOMPARE(StreamContext::getCurrentSpeaker(), QString());
}

using Operation = std::function<void()>;
Q_DECLARE_METATYPE(Operation)

void tst_ZegoDevices::volumesAndMutesAddressTheCurrentSpeaker_data()
{
    QTest::addColumn<bool>("withSpeaker");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("call");

    // The primitives themselves: the public volume operations go through the
    // machine's output first.
    const auto engine = [] {
        return qobject_cast<ZegoStreamContext *>(StreamContext::streamContext);
    };
    for (const bool withSpeaker : {true, false}) {
        const QString id = withSpeaker ? QStringLiteral("\"spk-a\"") : QStringLiteral("null");
        const QString tag = withSpeaker ? QStringLiteral("speaker: ") : QStringLiteral("none: ");
        QTest::newRow(qPrintable(tag + "system volume")) << withSpeaker << Operation([engine] {
            QCOMPARE(ZegoStreamContextTestPeer(engine()).getSystemVolume(), 50);
        }) << QStringLiteral("GetSpeakerDeviceVolume(%1)").arg(id);
        QTest::newRow(qPrintable(tag + "speaker muted")) << withSpeaker << Operation([engine] {
            QVERIFY(!ZegoStreamContextTestPeer(engine()).isSpeakerMuted());
        }) << QStringLiteral("GetSpeakerDeviceMute(%1)").arg(id);
        QTest::newRow(qPrintable(tag + "speaker mute")) << withSpeaker << Operation([engine] {
            ZegoStreamContextTestPeer(engine()).setSpeakerMute(true);
        }) << QStringLiteral("SetSpeakerDeviceMute(%1, true)").arg(id);
        QTest::newRow(qPrintable(tag + "application muted")) << withSpeaker << Operation([engine] {
            QVERIFY(!ZegoStreamContextTestPeer(engine()).isApplicationMuted());
        }) << QStringLiteral("GetSpeakerSimpleMute(%1)").arg(id);
        QTest::newRow(qPrintable(tag + "application mute")) << withSpeaker << Operation([engine] {
            ZegoStreamContextTestPeer(engine()).setApplicationMute(true);
        }) << QStringLiteral("SetSpeakerSimpleMute(%1, true)").arg(id);
    }
    // Setting the volume names the device by an empty text, never by null.
    QTest::newRow("speaker: system volume set") << true << Operation([engine] {
        ZegoStreamContextTestPeer(engine()).setSystemVolume(40);
    }) << QStringLiteral(R"(SetSpeakerDeviceVolume("spk-a", 40))");
    QTest::newRow("none: system volume set") << false << Operation([engine] {
        ZegoStreamContextTestPeer(engine()).setSystemVolume(40);
    }) << QStringLiteral(R"(SetSpeakerDeviceVolume("", 40))");
    QTest::newRow("play volume of every stream")
            << true << Operation([] { StreamContext::setAudioVolume(70); })
            << QStringLiteral("SetPlayVolume(70, -1)");
}

void tst_ZegoDevices::volumesAndMutesAddressTheCurrentSpeaker()
{
    QFETCH(bool, withSpeaker);
    QFETCH(Operation, operation);
    QFETCH(QString, call);

    if (!withSpeaker)
        ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Output, {});
    QCOMPARE(StreamContext::getCurrentSpeaker(), withSpeaker ? speakerA : QString());
    takeJournal();
    operation();
    QCOMPARE(takeJournal().filter(QRegularExpression("^[GS]et(Speaker|Play)")), QStringList{call});
}

void tst_ZegoDevices::microphoneMuteAddressesThePublishingMicrophone_data()
{
    QTest::addColumn<QString>("cameraMicrophone");
    QTest::addColumn<QString>("screenMicrophone");
    QTest::addColumn<QString>("device");

    QTest::newRow("the camera's first") << "m-cam"
                                        << "m-scr"
                                        << R"("m-cam")";
    QTest::newRow("the screen's when the camera has none") << ""
                                                           << "m-scr"
                                                           << R"("m-scr")";
    QTest::newRow("the screen's without camera") << QString() << "m-scr"
                                                 << R"("m-scr")";
    QTest::newRow("none") << ""
                          << ""
                          << "null";
    QTest::newRow("no adapters") << QString() << QString() << "null";
}

void tst_ZegoDevices::microphoneMuteAddressesThePublishingMicrophone()
{
    QFETCH(QString, cameraMicrophone);
    QFETCH(QString, screenMicrophone);
    QFETCH(QString, device);

    setAdapters(cameraMicrophone, screenMicrophone);
    LogCapture log;
    ZegoStreamContextTestPeer(engine()).setMicrophoneMute(true);
    QVERIFY(log.contains("micsound:ZegoStreamContext::_setMicrophoneMute:true"));
    ZegoStreamContextTestPeer(engine()).isMicrophoneMuted();
    QCOMPARE(ZegoKitTest::journalOf({"SetMicDeviceMute", "GetMicDeviceMute"}),
             QStringList({QStringLiteral("SetMicDeviceMute(%1, true)").arg(device),
                          QStringLiteral("GetMicDeviceMute(%1)").arg(device)}));
}

void tst_ZegoDevices::currentMicrophoneChange_data()
{
    QTest::addColumn<QString>("cameraMicrophone");
    QTest::addColumn<QString>("screenMicrophone");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QVariantList>("reported");

    // m-scr is muted in the kit, m-cam is not.
    QTest::newRow("the screen's wins")
            << "m-cam"
            << "m-scr" << QStringList{R"(GetMicDeviceMute("m-scr"))"} << QVariantList{true};
    QTest::newRow("the camera's when the screen has none")
            << "m-cam"
            << "" << QStringList{R"(GetMicDeviceMute("m-cam"))"} << QVariantList{false};
    QTest::newRow("no microphone reads as unmuted")
            << "" << QString() << QStringList{} << QVariantList{false};
    QTest::newRow("no adapters report nothing")
            << QString() << QString() << QStringList{} << QVariantList{};
}

void tst_ZegoDevices::currentMicrophoneChange()
{
    QFETCH(QString, cameraMicrophone);
    QFETCH(QString, screenMicrophone);
    QFETCH(QStringList, reads);
    QFETCH(QVariantList, reported);

    ZEGO::AV::SetMicDeviceMute("m-scr", true);
    setAdapters(cameraMicrophone, screenMicrophone);
    takeJournal();
    QSignalSpy muted(StreamContext::signalObject(),
                     &StreamContextSignal::signal_microphoneMuteChanged);

    engine()->notifyCurrentMicDeviceChanged();
    QCOMPARE(ZegoKitTest::journalOf({"GetMicDeviceMute"}), reads);
    QVariantList seen;
    for (const QVariantList &arguments : qAsConst(muted))
        seen << arguments.first();
    QCOMPARE(seen, reported);
}

void tst_ZegoDevices::speakerVolumeNotifications_data()
{
    QTest::addColumn<bool>("joined");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("volumeType");
    QTest::addColumn<QStringList>("signalsSeen");

    QTest::newRow("device volume of the current speaker")
            << true << speakerA << int(ZEGO::AV::Volume_EndPoint)
            << QStringList{"speakerMute true", "speakerVolume 37"};
    QTest::newRow("application volume of the current speaker")
            << true << speakerA << int(ZEGO::AV::Volume_Simple)
            << QStringList{"applicationMute true"};
    QTest::newRow("another speaker")
            << true << speakerB << int(ZEGO::AV::Volume_EndPoint) << QStringList{};
    QTest::newRow("not joined") << false << speakerA << int(ZEGO::AV::Volume_EndPoint)
                                << QStringList{};
}

void tst_ZegoDevices::speakerVolumeNotifications()
{
    QFETCH(bool, joined);
    QFETCH(QString, deviceId);
    QFETCH(int, volumeType);
    QFETCH(QStringList, signalsSeen);

    StreamContext::getCurrentSpeaker();
    setJoined(joined);
    QStringList seen;
    StreamContextSignal *hub = StreamContext::signalObject();
    QObject receiver;
    connect(hub, &StreamContextSignal::signal_speakerMuteChanged, &receiver, [&seen](bool muted) {
        seen << QStringLiteral("speakerMute %1").arg(muted ? "true" : "false");
    });
    connect(hub, &StreamContextSignal::signal_speakerVolumeChanged, &receiver, [&seen](int volume) {
        seen << QStringLiteral("speakerVolume %1").arg(volume);
    });
    connect(hub,
            &StreamContextSignal::signal_applicationMuteChanged,
            &receiver,
            [&seen](bool muted) {
                seen << QStringLiteral("applicationMute %1").arg(muted ? "true" : "false");
            });

    QSignalSpy marker(hub, &StreamContextSignal::signal_deviceError);
    ZegoKitTest::injectAudioVolume(
            ZEGO::AV::AudioDevice_Output, deviceId, ZEGO::AV::VolumeType(volumeType), 37, true);
    // A marker event behind it: once it arrived, so has the notification.
    ZegoKitTest::injectDeviceError("marker", 1);
    QTRY_COMPARE(marker.count(), 1);
    QCOMPARE(seen, signalsSeen);
}

void tst_ZegoDevices::microphoneNotificationMatchingBothAdaptersEmitsOnce()
{
    setAdapters("m1", "m1");
    setJoined(true);
    QSignalSpy muted(StreamContext::signalObject(),
                     &StreamContextSignal::signal_microphoneMuteChanged);
    QSignalSpy marker(StreamContext::signalObject(), &StreamContextSignal::signal_deviceError);

    ZegoKitTest::injectAudioVolume(
            ZEGO::AV::AudioDevice_Input, "m1", ZEGO::AV::Volume_EndPoint, 20, true);
    ZegoKitTest::injectAudioVolume(
            ZEGO::AV::AudioDevice_Input, "m2", ZEGO::AV::Volume_EndPoint, 20, false);
    ZegoKitTest::injectDeviceError("marker", 1);
    QTRY_COMPARE(marker.count(), 1);
    QCOMPARE(muted.count(), 1);
    QCOMPARE(muted.first().first().toBool(), true);
}

void tst_ZegoDevices::deviceErrors_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<int>("rawCode");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<bool>("isAuthorized");
    QTest::addColumn<QString>("reportCode");
    QTest::addColumn<QString>("reportText");
    QTest::addColumn<bool>("cameraFailed");

    QTest::newRow("camera refused") << "camera" << -3 << 2 << false << "1000"
                                    << "zego-camera-error:camera,-3" << true;
    QTest::newRow("camera broken") << "camera" << -1 << 2 << true << "1000"
                                   << "zego-camera-error:camera,-1" << true;
    QTest::newRow("renderer") << "d3d" << -3 << 1 << true << "1004"
                              << "zego-render-error:d3d,-3" << false;
    QTest::newRow("microphone refused") << "microphone" << -3 << 3 << false << "1001"
                                        << "zego-mic-error:microphone,-3" << false;
    QTest::newRow("microphone broken") << "microphone" << 5 << 3 << true << "1001"
                                       << "zego-mic-error:microphone,5" << false;
    QTest::newRow("speaker refused is still authorised")
            << "speaker" << -3 << 4 << true << "1002"
            << "zego-speaker-error:speaker,-3" << false;
    QTest::newRow("names are case-sensitive") << "Camera" << -3 << 10000 << true << "1006"
                                              << "zego-error:Camera,-3" << false;
}

void tst_ZegoDevices::deviceErrors()
{
    QFETCH(QString, deviceName);
    QFETCH(int, rawCode);
    QFETCH(int, errorCode);
    QFETCH(bool, isAuthorized);
    QFETCH(QString, reportCode);
    QFETCH(QString, reportText);
    QFETCH(bool, cameraFailed);

    LogCapture log;
    QSignalSpy errors(StreamContext::signalObject(), &StreamContextSignal::signal_deviceError);
    // Errors are reported whether or not the channel is joined.
    ZegoKitTest::injectDeviceError(deviceName, rawCode);
    QTRY_COMPARE(errors.count(), 1);

    QCOMPARE(errors.first().at(0).toInt(), errorCode);
    QCOMPARE(errors.first().at(1).toString(),
             QStringLiteral("device:%1, raw error code:%2").arg(deviceName).arg(rawCode));
    QCOMPARE(errors.first().at(2).toBool(), isAuthorized);
    const QVariantList report{reportCode, reportText};
    QCOMPARE(m_reports->arguments("MediaConnectStateHolder::onDeviceError"),
             QList<QVariantList>{report});
    QVERIFY(log.contains(QStringLiteral("zego-onDeviceError,%1,%2").arg(deviceName).arg(rawCode)));
    QCOMPARE(ZegoStreamContextTestPeer(engine()).cameraOpenFailed(), cameraFailed);
}

void tst_ZegoDevices::deviceChanges_data()
{
    QTest::addColumn<Operation>("inject");
    QTest::addColumn<int>("deviceCode");
    QTest::addColumn<int>("workingState");

    QTest::newRow("microphone added") << Operation([] {
        ZegoKitTest::injectAudioDeviceState(
                ZEGO::AV::AudioDevice_Input, "m1", "Mic", ZEGO::AV::Device_Added);
    }) << int(StreamDeviceType_Microphone)
                                      << int(StreamDeviceWorkingState_Added);
    QTest::newRow("speaker removed") << Operation([] {
        ZegoKitTest::injectAudioDeviceState(
                ZEGO::AV::AudioDevice_Output, "m1", "Out", ZEGO::AV::Device_Deleted);
    }) << int(StreamDeviceType_Speaker)
                                     << int(StreamDeviceWorkingState_Removed);
    QTest::newRow("camera added") << Operation([] {
        ZegoKitTest::injectVideoDeviceState("m1", "Cam", ZEGO::AV::Device_Added);
    }) << int(StreamDeviceType_Camera)
                                  << int(StreamDeviceWorkingState_Added);
}

void tst_ZegoDevices::deviceChanges()
{
    QFETCH(Operation, inject);
    QFETCH(int, deviceCode);
    QFETCH(int, workingState);

    setJoined(true);
    QSignalSpy changes(StreamContext::signalObject(), &StreamContextSignal::signal_deviceChanged);
    inject();
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(int(changes.first().at(0).value<StreamDeviceType>()), deviceCode);
    QCOMPARE(changes.first().at(1).toString(), QStringLiteral("m1"));
    QCOMPARE(int(changes.first().at(2).value<StreamDeviceWorkingState>()), workingState);
}

void tst_ZegoDevices::deviceChangesOnlyWhileJoined()
{
    QSignalSpy changes(StreamContext::signalObject(), &StreamContextSignal::signal_deviceChanged);
    QSignalSpy errors(StreamContext::signalObject(), &StreamContextSignal::signal_deviceError);
    // Before the login: the event is dropped; the marker behind it shows it
    // arrived.
    ZegoKitTest::injectVideoDeviceState("c1", "Cam", ZEGO::AV::Device_Added);
    ZegoKitTest::injectDeviceError("marker", 1);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(changes.count(), 0);

    // Unknown bridge types and kit states map to 0.
    setJoined(true);
    engine()->onDeviceChanged(7, "x", ZEGO::AV::DeviceState(9));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).value<StreamDeviceType>(), StreamDeviceType_None);
    QCOMPARE(changes.first().at(2).value<StreamDeviceWorkingState>(),
             StreamDeviceWorkingState_Unknown);

    // After the logout.
    setJoined(false);
    engine()->onDeviceChanged(2, "c1", ZEGO::AV::Device_Deleted);
    QCOMPARE(changes.count(), 1);
}

void tst_ZegoDevices::refreshAndCaptureSettings()
{
    QSignalSpy refreshed(StreamContext::signalObject(),
                         &StreamContextSignal::signal_deviceRefreshed);
    StreamContext::refreshDevices();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(refreshed.first().first().toBool(), true);
    QCOMPARE(takeJournal(), QStringList()); // asks the kit for nothing

    StreamContext::setFixedCaptureResolution(1280, 720);
    QCOMPARE(takeJournal(), QStringList{"SetVideoCaptureResolution(1280, 720, 0)"});

    ZegoKitTest::setReturn("GetCaptureSoundLevel", 42.9f);
    QCOMPARE(StreamContext::getCaptureVolume(), 42);
}

void tst_ZegoDevices::speakerTestPlaysBehindThePlayerTable()
{
    const QString file = TestEnvironment::writeFile("sounds/test.wav", "RIFF");
    const QString streamId = "file://" + file;
    // Not joined: nothing at all.
    StreamContext::testSpeaker(QString(), file);
    QCOMPARE(takeJournal(), QStringList());

    setJoined(true);
    StreamContext::testSpeaker(QString(), file);
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerA);
    QCOMPARE(ZegoKitTest::journalOf({"SetAudioDevice", "PlayStream", "StopPlayStream"}),
             QStringList({R"(SetAudioDevice(1, "spk-a"))",
                          QStringLiteral(R"(PlayStream("%1", 51, null))").arg(streamId)}));

    // A second test replaces the first, on the speaker it names.
    takeJournal();
    StreamContext::testSpeaker(speakerB, file);
    QCOMPARE(ZegoKitTest::journalOf({"SetAudioDevice", "PlayStream", "StopPlayStream"}),
             QStringList({R"(SetAudioDevice(1, "spk-b"))",
                          QStringLiteral(R"(StopPlayStream("%1"))").arg(streamId),
                          QStringLiteral(R"(PlayStream("%1", 51, null))").arg(streamId)}));
    QCOMPARE(StreamContext::getCurrentSpeaker(), speakerB);
}

void tst_ZegoDevices::speakerTestStops()
{
    const QString file = TestEnvironment::writeFile("sounds/test.wav", "RIFF");
    setJoined(true);
    StreamContext::testSpeaker(QString(), file);
    takeJournal();
    StreamContext::testSpeaker(QString(), QString());
    QCOMPARE(takeJournal(), QStringList{QStringLiteral("StopPlayStream(\"file://%1\")").arg(file)});
    StreamContext::testSpeaker(QString(), QString());
    QCOMPARE(takeJournal(), QStringList());

    // The end of every test stops it too, joined or not.
    StreamContext::testSpeaker(QString(), file);
    setJoined(false);
    takeJournal();
    StreamContext::stopDeviceTest();
    QCOMPARE(takeJournal(), QStringList{QStringLiteral("StopPlayStream(\"file://%1\")").arg(file)});
}

void tst_ZegoDevices::stopDeviceTestWithoutSpeakerTest()
{
    setJoined(true);
    StreamContext::stopDeviceTest();
    QCOMPARE(takeJournal(), QStringList{"EnableLoopback(false)"});
}

void tst_ZegoDevices::echoTest()
{
    QVERIFY(!StreamContext::startEchoTest(true));
    QCOMPARE(takeJournal(), QStringList());

    setJoined(true);
    QVERIFY(StreamContext::startEchoTest(true));
    ZegoKitTest::setReturn("EnableLoopback", false);
    QVERIFY(!StreamContext::startEchoTest(false));
    QCOMPARE(takeJournal(), QStringList({"EnableLoopback(true)", "EnableLoopback(false)"}));
}

void tst_ZegoDevices::inputDeviceTest_data()
{
    QTest::addColumn<bool>("joined");
    QTest::addColumn<QString>("microphoneId");
    QTest::addColumn<QString>("cameraId");
    QTest::addColumn<bool>("cameraFailed");
    QTest::addColumn<int>("classStatus"); // 0: no current class
    QTest::addColumn<bool>("audioEnabled");
    QTest::addColumn<QStringList>("testCalls");
    QTest::addColumn<int>("restarts");
    QTest::addColumn<QStringList>("stopCalls");

    const QStringList micOn{"EnableMic(true)"};
    const QStringList micOff{"EnableMic(false)", "EnableLoopback(false)"};
    const QStringList loopbackOff{"EnableLoopback(false)"};
    QTest::newRow("microphone before any class")
            << true << "m1"
            << "" << false << 0 << false << micOn << 0 << micOff;
    QTest::newRow("microphone before the class starts")
            << true << "m1"
            << "c1" << false << 1 << false << micOn << 0 << micOff;
    QTest::newRow("no microphone id")
            << true << ""
            << "c1" << false << 1 << false << QStringList{} << 0 << micOff;
    QTest::newRow("class running leaves the microphone alone")
            << true << "m1"
            << "" << false << 2 << false << QStringList{} << 0 << loopbackOff;
    QTest::newRow("microphone already published")
            << true << "m1"
            << "" << false << 1 << true << QStringList{} << 0 << loopbackOff;
    QTest::newRow("failed camera is restarted")
            << true << ""
            << "c1" << true << 2 << true << QStringList{} << 1 << loopbackOff;
    QTest::newRow("failed camera without camera id stays")
            << true << ""
            << "" << true << 2 << true << QStringList{} << 0 << loopbackOff;
    // The stop runs whatever the channel says; the loopback is joined-only.
    QTest::newRow("not joined") << false << "m1"
                                << "c1" << true << 1 << false << QStringList{} << 0
                                << QStringList{"EnableMic(false)"};
}

void tst_ZegoDevices::inputDeviceTest()
{
    QFETCH(bool, joined);
    QFETCH(QString, microphoneId);
    QFETCH(QString, cameraId);
    QFETCH(bool, cameraFailed);
    QFETCH(int, classStatus);
    QFETCH(bool, audioEnabled);
    QFETCH(QStringList, testCalls);
    QFETCH(int, restarts);
    QFETCH(QStringList, stopCalls);

    if (classStatus != 0) {
        m_clientContext.currentClass = new ClassEntry(QStringLiteral("{}"));
        m_clientContext.currentClass->status = classStatus;
    }
    setAdapters("m1", QString());
    m_camera->enableAudio(audioEnabled);
    QFrame seat;
    QFrame testFrame;
    m_camera->setPreviewFrame(&seat);
    setJoined(joined);
    if (cameraFailed)
        StreamContext::notifyOpenCameraFailed();
    const QStringList calls{"EnableMic", "EnableLoopback"};
    takeJournal();

    StreamContext::testInputDevices(microphoneId, cameraId, &testFrame);
    QCOMPARE(ZegoKitTest::journalOf(calls), testCalls);
    QCOMPARE(m_camera->restarts, restarts);
    QCOMPARE(ZegoStreamContextTestPeer(engine()).cameraOpenFailed(), cameraFailed && restarts == 0);
    // The seat keeps the preview; the test's frame shows a copy of it.
    QCOMPARE(m_camera->previewFrame(), &seat);
    QCOMPARE(testFrame.findChildren<QWidget *>().isEmpty(), !joined);

    takeJournal();
    StreamContext::stopDeviceTest();
    QCOMPARE(ZegoKitTest::journalOf(calls), stopCalls);
    QCOMPARE(m_camera->previewFrame(), &seat);
}

void tst_ZegoDevices::kitCallsAreLoggedByName()
{
    ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Input,
                                 {{"m1", "Built-in"}, {"m2", "Soundflower (2ch)"}});
    StreamContext::getMicDevices();
    StreamContext::setCurrentSpeaker(speakerB);
    ZegoStreamContextTestPeer(engine()).setSpeakerMute(true);
    ZegoStreamContextTestPeer(engine()).setMicrophoneMute(false);
    StreamContext::setFixedCaptureResolution(640, 480);
    setJoined(true);
    StreamContext::startEchoTest(true);

    const QByteArray log = EngineLogFile::stopAndRead();
    for (const char *line :
         {"ZEGO ZegoStreamContext::_getMicDevices start",
          "ZEGO ZegoStreamContext::_getMicDevices, id=m1, name=Built-in",
          "ZEGO ZegoStreamContext::_getMicDevices, take out id=m2, name=Soundflower (2ch)",
          "ZEGO ZegoStreamContext::_getMicDevices finish, count=1",
          "ZEGO set ZEGO::AV::SetAudioDevice, id=spk-b, ret=1",
          "ZEGO set ZEGO::AV::SetSpeakerDeviceMute, devId=spk-b, mute=1",
          "ZEGO set ZEGO::AV::SetMicDeviceMute, devId=, mute=0",
          "ZEGO set ZEGO::AV::SetVideoCaptureResolution, width=640, height=480",
          "ZEGO set ZEGO::AV::EnableLoopback, enabled=1, ret=1"})
        QVERIFY2(log.contains(line), line);
}

QTEST_MAIN(tst_ZegoDevices)
#include "tst_zegodevices.moc"
