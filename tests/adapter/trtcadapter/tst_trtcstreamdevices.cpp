#include "adapter/trtcadapter/trtccameracaptureadapter.h"
#include "trtctestengine.h"

#include <trtckittest.h>

#include <QDataStream>
#include <QFrame>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <memory>

/*
 * The TRTC engine's devices against the kit stand-in: the lists with the
 * virtual sound devices left out, the current speaker, volumes and mutes,
 * the local picture's mirror, rotation and beauty filter, the kit's device
 * events, and the device tests, which show the camera's picture (the
 * generated one here), measure the microphone and play a sound file.
 */
class tst_TRtcStreamDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deviceLists_data();
    void deviceLists();
    void machineDevicesWhileTheKitRuns();
    void currentSpeaker();
    void volumesAndMutes();
    void mirror_data();
    void mirror();
    void beautyAndRotation();
    void deviceEvents_data();
    void deviceEvents();
    void inputTestsOutsideTheRoom();
    void inputTestInTheRoomUsesThePreview();
    void speakerTest();

private:
    std::unique_ptr<TRtcTestEngine> m_engine;
};

namespace {

// Pictures and sound come from real pipelines: room for a loaded machine.
constexpr int pipelineWaitMs = 20000;

using DeviceHash = QHash<QString, QString>;

std::unique_ptr<QFrame> shownFrame()
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(160, 90);
    frame->show();
    return frame;
}

// A second of a 440 Hz tone as a WAV file (48 kHz, mono, 16 bits).
QString writeTone(const QString &folder)
{
    const int rate = 48000;
    QByteArray samples;
    QDataStream out(&samples, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < rate; ++i)
        out << qint16(12000 * qSin(2 * M_PI * 440 * i / rate));
    QByteArray wav;
    QDataStream header(&wav, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    header << quint32(36 + samples.size());
    header.writeRawData("WAVEfmt ", 8);
    header << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
           << quint16(2) << quint16(16);
    header.writeRawData("data", 4);
    header << quint32(samples.size());
    const QString path = folder + "/tone.wav";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(wav + samples);
    return path;
}

void useTestDevices()
{
    TRtcKitTest::setDevices(trtc::TXMediaDeviceTypeCamera,
                            {{"cam1", "Camera 1"}, {"cam2", "Camera 2"}});
    TRtcKitTest::setDevices(trtc::TXMediaDeviceTypeMic, {{"mic1", "Microphone"}});
    TRtcKitTest::setDevices(trtc::TXMediaDeviceTypeSpeaker,
                            {{"spk1", "Speakers A"}, {"spk2", "Speakers B"}});
}

} // namespace

void tst_TRtcStreamDevices::init()
{
    m_engine = std::make_unique<TRtcTestEngine>();
    QVERIFY(m_engine->engine());
}

void tst_TRtcStreamDevices::cleanup()
{
    m_engine.reset();
}

void tst_TRtcStreamDevices::deviceLists_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<DeviceHash>("expected");

    QTest::newRow("microphones") << int(trtc::TXMediaDeviceTypeMic)
                                 << DeviceHash{{"m4", "soundflower"}, {"m5", "Built-in"}};
    QTest::newRow("speakers") << int(trtc::TXMediaDeviceTypeSpeaker)
                              << DeviceHash{{"m3", "TRTC Audio Device"},
                                            {"m4", "soundflower"},
                                            {"m5", "Built-in"}};
    QTest::newRow("cameras") << int(trtc::TXMediaDeviceTypeCamera)
                             << DeviceHash{{"m1", "Soundflower (2ch)"},
                                           {"m2", "My Soundflower"},
                                           {"m3", "TRTC Audio Device"},
                                           {"m4", "soundflower"},
                                           {"m5", "Built-in"}};
}

void tst_TRtcStreamDevices::deviceLists()
{
    QFETCH(int, type);
    QFETCH(DeviceHash, expected);
    // The same list for every kind; a later device with the same id wins.
    TRtcKitTest::setDevices(trtc::TXMediaDeviceType(type),
                            {{"m1", "Soundflower (2ch)"},
                             {"m2", "My Soundflower"},
                             {"m3", "TRTC Audio Device"},
                             {"m4", "soundflower"},
                             {"m5", "old name"},
                             {"m5", "Built-in"}});

    const DeviceHash listed = type == trtc::TXMediaDeviceTypeMic ? StreamContext::getMicDevices()
                              : type == trtc::TXMediaDeviceTypeSpeaker
                                      ? StreamContext::getAudioPlayerDevices()
                                      : StreamContext::getCameraDevices();
    QCOMPARE(listed, expected);
}

void tst_TRtcStreamDevices::machineDevicesWhileTheKitRuns()
{
    // The machine's own devices, or the generated one of a kind it lacks.
    QVERIFY(!StreamContext::getCameraDevices().isEmpty());
    QVERIFY(!StreamContext::getMicDevices().isEmpty());
    const DeviceHash speakers = StreamContext::getAudioPlayerDevices();
    QVERIFY(speakers.contains(StreamContext::getCurrentSpeaker()));
    QVERIFY(StreamContext::getMicDevices().contains(StreamContext::getCurrentMicrophone()));
    QSignalSpy refreshed(StreamContext::signalObject(),
                         &StreamContextSignal::signal_deviceRefreshed);
    StreamContext::refreshDevices();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(refreshed.at(0).at(0).toBool(), true);

    StreamContext::uninitialize();
    QVERIFY(StreamContext::getCameraDevices().isEmpty());
    QCOMPARE(StreamContext::getCurrentSpeaker(), QString());
}

void tst_TRtcStreamDevices::currentSpeaker()
{
    useTestDevices();
    QCOMPARE(StreamContext::getCurrentSpeaker(), QStringLiteral("spk1"));
    QSignalSpy changed(StreamContext::signalObject(), &StreamContextSignal::signal_deviceChanged);
    TRtcKitTest::takeJournal();

    // The system output is not the virtual device, so the id is taken as it
    // is.
    QVERIFY(StreamContext::setCurrentSpeaker("spk2"));
    QCOMPARE(TRtcKitTest::journalOf({"setCurrentDevice"}),
             QStringList{R"(setCurrentDevice(1, "spk2"))"});
    QCOMPARE(StreamContext::getCurrentSpeaker(), QStringLiteral("spk2"));
    QVERIFY(changed.wait());
    QCOMPARE(changed.at(0),
             (QVariantList{QVariant::fromValue(StreamDeviceType_Speaker),
                           "spk2",
                           QVariant::fromValue(StreamDeviceWorkingState(5))}));
    TRtcKitTest::takeJournal();

    QVERIFY(StreamContext::setCurrentSpeaker(QString()));
    QVERIFY(TRtcKitTest::journalOf({"setCurrentDevice"}).isEmpty());

    QVERIFY(StreamContext::setCurrentSpeakerByName("Speakers A"));
    QCOMPARE(StreamContext::getCurrentSpeaker(), QStringLiteral("spk1"));
    TRtcKitTest::takeJournal();
    QVERIFY(!StreamContext::setCurrentSpeakerByName("Speakers"));
    QVERIFY(!StreamContext::setCurrentSpeakerByName(QString()));
    QVERIFY(TRtcKitTest::journalOf({"setCurrentDevice"}).isEmpty());
}

void tst_TRtcStreamDevices::volumesAndMutes()
{
    QSignalSpy speakerVolume(StreamContext::signalObject(),
                             &StreamContextSignal::signal_speakerVolumeChanged);
    QSignalSpy speakerMute(StreamContext::signalObject(),
                           &StreamContextSignal::signal_speakerMuteChanged);
    QSignalSpy microphoneMute(StreamContext::signalObject(),
                              &StreamContextSignal::signal_microphoneMuteChanged);

    StreamContext::setAudioVolume(40);
    QCOMPARE(TRtcKitTest::journalOf({"setCurrentDeviceVolume"}),
             QStringList{"setCurrentDeviceVolume(1, 40)"});
    QVERIFY(speakerVolume.wait());
    QCOMPARE(speakerVolume.at(0).at(0).toInt(), 40);
    QCOMPARE(speakerMute.at(0).at(0).toBool(), false);

    QVERIFY(!StreamContext::isMicrophoneMuted());
    StreamContext::setMicrophoneMute(true);
    QVERIFY(StreamContext::isMicrophoneMuted());
    QVERIFY(!StreamContext::isSpeakerMuted());
    QVERIFY(microphoneMute.wait());
    QCOMPARE(microphoneMute.at(0).at(0).toBool(), true);
}

void tst_TRtcStreamDevices::mirror_data()
{
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("repeatCalls");

    QTest::newRow("preview only") << true << 0
                                  << QStringList{"setLocalRenderParams(0, 0, 1)",
                                                 "setVideoEncoderMirror(false)"}
                                  << false;
    QTest::newRow("preview and sent")
            << true << 1
            << QStringList{"setLocalRenderParams(0, 0, 1)", "setVideoEncoderMirror(true)"} << false;
    QTest::newRow("sent only") << true << 2
                               << QStringList{"setLocalRenderParams(0, 0, 2)",
                                              "setVideoEncoderMirror(true)"}
                               << true;
    QTest::newRow("unknown status")
            << true << 5
            << QStringList{"setLocalRenderParams(0, 0, 2)", "setVideoEncoderMirror(false)"} << true;
    QTest::newRow("negative status")
            << true << -1
            << QStringList{"setLocalRenderParams(0, 0, 2)", "setVideoEncoderMirror(false)"} << true;
    QTest::newRow("off") << false << 1
                         << QStringList{"setLocalRenderParams(0, 0, 2)",
                                        "setVideoEncoderMirror(false)"}
                         << true;
}

void tst_TRtcStreamDevices::mirror()
{
    QFETCH(bool, mirror);
    QFETCH(int, status);
    QFETCH(QStringList, calls);
    QFETCH(bool, repeatCalls);

    StreamContext::enableMirror(mirror, status);
    QCOMPARE(TRtcKitTest::takeJournal(), calls);
    // A mirrored preview asked for again needs nothing of the kit.
    StreamContext::enableMirror(mirror, status);
    QCOMPARE(TRtcKitTest::takeJournal(), repeatCalls ? calls : QStringList());
}

void tst_TRtcStreamDevices::beautyAndRotation()
{
    StreamContext::setBeauty(true);
    StreamContext::setBeauty(false);
    StreamContext::setVideoRotation(StreamContext::VideoRotation_Quarter);

    QCOMPARE(TRtcKitTest::journal(),
             (QStringList{"setBeautyStyle(1, 9, 7, 0)",
                          "setBeautyStyle(1, 0, 0, 0)",
                          "setLocalRenderParams(1, 0, 2)",
                          "setVideoEncoderRotation(1)"}));
    QCOMPARE(StreamContext::getVideoRotation(), int(StreamContext::VideoRotation_Quarter));
}

void tst_TRtcStreamDevices::deviceEvents_data()
{
    QTest::addColumn<int>("kitType");
    QTest::addColumn<int>("kitState");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");

    QTest::newRow("speaker active") << 1 << 2 << int(StreamDeviceType_Speaker) << 5;
    QTest::newRow("microphone added") << 0 << 0 << int(StreamDeviceType_Microphone) << 1;
    QTest::newRow("camera removed") << 2 << 1 << int(StreamDeviceType_Camera) << 2;
    QTest::newRow("unknown kind and state") << 7 << 9 << int(StreamDeviceType_None) << 0;
}

void tst_TRtcStreamDevices::deviceEvents()
{
    QFETCH(int, kitType);
    QFETCH(int, kitState);
    QFETCH(int, type);
    QFETCH(int, state);
    QSignalSpy changed(StreamContext::signalObject(), &StreamContextSignal::signal_deviceChanged);

    TRtcKitTest::injectDeviceChange(
            "dev-1", trtc::TXMediaDeviceType(kitType), trtc::TRTCDeviceState(kitState));

    QVERIFY(changed.wait());
    QCOMPARE(changed.at(0).at(0).value<StreamDeviceType>(), StreamDeviceType(type));
    QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("dev-1"));
    QCOMPARE(int(changed.at(0).at(2).value<StreamDeviceWorkingState>()), state);
}

void tst_TRtcStreamDevices::inputTestsOutsideTheRoom()
{
    useTestDevices();
    auto frame = shownFrame();
    auto otherFrame = shownFrame();

    StreamContext::testInputDevices("mic1", "cam1", frame.get());
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{R"(setCurrentDevice(2, "cam1"))",
                          "startCameraDeviceTest(view)",
                          "setLocalRenderParams(0, 0, 2)",
                          "setVideoEncoderRotation(0)",
                          "muteLocalAudio(false)",
                          R"(setCurrentDevice(0, "mic1"))",
                          "startMicDeviceTest(300)"}));
    QCOMPARE(TRtcKitTest::drawnInto(frame.get()), QStringLiteral("camera test"));
    // The camera's pictures reach the frame, and the microphone's level
    // the engine.
    QTRY_VERIFY_WITH_TIMEOUT(TRtcKitTest::capturedPictures() > 0, pipelineWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(StreamContext::getCaptureVolume() > 0, pipelineWaitMs);

    // The running tests keep their first view.
    StreamContext::testInputDevices("mic1", "cam1", otherFrame.get());
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());
    QCOMPARE(TRtcKitTest::drawnInto(otherFrame.get()), QString());

    StreamContext::testInputDevices(QString(), QString(), nullptr);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"stopCameraDeviceTest()", "stopMicDeviceTest()"}));
    QVERIFY(!TRtcKitTest::cameraRunning());
    QVERIFY(!TRtcKitTest::microphoneRunning());
    // Nothing is left to stop.
    StreamContext::stopDeviceTest();
    QCOMPARE(TRtcKitTest::journalOf({"stopCameraDeviceTest", "stopMicDeviceTest"}), QStringList());
}

void tst_TRtcStreamDevices::inputTestInTheRoomUsesThePreview()
{
    useTestDevices();
    QVERIFY(m_engine->joinRoom());
    auto *camera
            = qobject_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    auto seat = shownFrame();
    auto test = shownFrame();
    camera->setDeviceId("cam2", "mic1");
    camera->setPreviewFrame(seat.get());
    camera->start();
    StreamContext::notifyOpenCameraFailed();
    TRtcKitTest::takeJournal();

    StreamContext::testInputDevices("mic1", "cam2", test.get());
    // The seat keeps the preview, the test's frame shows a copy of it, and
    // the camera that failed to open is tried again; no kit test runs.
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"setLocalRenderParams(0, 0, 2)",
                          "setVideoEncoderRotation(0)",
                          "stopLocalPreview()",
                          "startLocalPreview(view)"}));
    QCOMPARE(TRtcKitTest::drawnInto(seat.get()), QStringLiteral("preview"));
    QVERIFY(!test->findChildren<QWidget *>().isEmpty());

    StreamContext::stopDeviceTest();
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());
    QCOMPARE(TRtcKitTest::drawnInto(seat.get()), QStringLiteral("preview"));
    QVERIFY(test->findChildren<QWidget *>().isEmpty());
}

void tst_TRtcStreamDevices::speakerTest()
{
    useTestDevices();
    QTemporaryDir folder;
    const QString tone = writeTone(folder.path());
    QVERIFY(!tone.isEmpty());

    StreamContext::testSpeaker("spk2", tone);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"stopSpeakerDeviceTest()",
                          R"(setCurrentDevice(1, "spk2"))",
                          QStringLiteral(R"(startSpeakerDeviceTest("%1"))").arg(tone)}));
    QCOMPARE(TRtcKitTest::speakerTestFile(), tone);
    // The tone plays to its end.
    QTRY_COMPARE_WITH_TIMEOUT(TRtcKitTest::speakerTestFile(), QString(), 2 * pipelineWaitMs);

    StreamContext::testSpeaker("spk2", QString());
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList{"stopSpeakerDeviceTest()"});
    // The speaker is still recorded as tested.
    StreamContext::testSpeaker("spk2", tone);
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());

    // A file that is not there plays nothing and breaks nothing.
    StreamContext::testSpeaker("spk1", folder.path() + "/missing.wav");
    QCOMPARE(TRtcKitTest::speakerTestFile(), QString());
    TRtcKitTest::takeJournal();
    StreamContext::stopDeviceTest();
    QCOMPARE(TRtcKitTest::journal(), QStringList{"stopSpeakerDeviceTest()"});
}

QTEST_MAIN(tst_TRtcStreamDevices)
#include "tst_trtcstreamdevices.moc"
