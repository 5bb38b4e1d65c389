#include "adapter/imsession/streamsession.h"
#include "adapter/trtcadapter/trtccameracaptureadapter.h"
#include "reportrecorder.h"
#include "trtctestengine.h"

#include <trtckittest.h>

#include <QFrame>
#include <QPointer>
#include <QtTest>

#include <memory>

/*
 * The TRTC camera publish against the kit stand-in: the encoder's
 * resolution codes, the mutes that follow the send, audio and video
 * switches, and the kit's preview, which shows the machine's camera (the
 * generated picture here) in the seat's frame or a device test's frame.
 */
class tst_TRtcCameraCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolutionCodes_data();
    void resolutionCodes();
    void encoderFollowsTheSettings();
    void sendSwitchMutes_data();
    void sendSwitchMutes();
    void startAndStopRunThePreview();
    void testFrameShowsACopyOfTheSeat();
    void snapshotIsTheCamerasPicture();
    void videoSwitchOnAStoppedAdapter_data();
    void videoSwitchOnAStoppedAdapter();
    void audioSwitchAndMixSpeaker();
    void theEngineOwnsTheAdapter();

private:
    TRtcCameraCaptureAdapter *adapter() const
    {
        return qobject_cast<TRtcCameraCaptureAdapter *>(
                StreamContext::createCameraCaptureAdapter());
    }

    std::unique_ptr<TRtcTestEngine> m_engine;
};

namespace {

// Pictures and sound come from real pipelines: room for a loaded machine.
constexpr int pipelineWaitMs = 20000;

const QStringList muteCalls{"muteLocalAudio", "muteLocalVideo"};
const QStringList previewCalls{"startLocalPreview", "updateLocalView", "stopLocalPreview"};

QStringList mutes(bool audio, bool video)
{
    return {QStringLiteral("muteLocalAudio(%1)").arg(audio ? "true" : "false"),
            QStringLiteral("muteLocalVideo(%1)").arg(video ? "true" : "false")};
}

std::unique_ptr<QFrame> seatFrame()
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(160, 90);
    frame->show();
    return frame;
}

} // namespace

void tst_TRtcCameraCapture::init()
{
    m_engine = std::make_unique<TRtcTestEngine>();
    QVERIFY(m_engine->engine());
}

void tst_TRtcCameraCapture::cleanup()
{
    m_engine.reset();
}

void tst_TRtcCameraCapture::resolutionCodes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("encoded");
    QTest::addColumn<bool>("fourByThree");
    QTest::addColumn<int>("code");

    const QSize none(-1, -1);
    QTest::newRow("640x360") << QSize(640, 360) << none << false << 108;
    QTest::newRow("1280x720") << QSize(1280, 720) << none << false << 112;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << none << false << 114;
    QTest::newRow("larger than 1080p falls back to 720p")
            << QSize(2560, 1440) << none << false << 112;
    QTest::newRow("641 rounds down to 640") << QSize(641, 360) << none << false << 108;
    QTest::newRow("642 needs the next row") << QSize(642, 360) << none << false << 110;
    QTest::newRow("4:3 320x240") << QSize(320, 240) << none << true << 56;
    QTest::newRow("4:3 321 rounds down") << QSize(321, 240) << none << true << 56;
    QTest::newRow("4:3 322x240") << QSize(322, 240) << none << true << 58;
    QTest::newRow("4:3 fallback") << QSize(1024, 768) << none << true << 64;
    QTest::newRow("taller than the encoded height is scaled")
            << QSize(1920, 1200) << QSize(1280, 720) << false << 112;
    QTest::newRow("4:3 scaled") << QSize(1920, 1200) << QSize(1280, 720) << true << 64;
    QTest::newRow("within a tenth is kept") << QSize(1920, 790) << QSize(1280, 720) << false << 114;
    QTest::newRow("encoded size 0 scales nothing")
            << QSize(1920, 1080) << QSize(0, 0) << false << 114;
    QTest::newRow("4:3 no encoded size") << QSize(1920, 1080) << none << true << 64;
}

void tst_TRtcCameraCapture::resolutionCodes()
{
    QFETCH(QSize, size);
    QFETCH(QSize, encoded);
    QFETCH(bool, fourByThree);
    QFETCH(int, code);
    adapter()->setEncodedResolution(encoded);

    QCOMPARE(int(adapter()->getTRTCVideoResolution(size, fourByThree)), code);
}

void tst_TRtcCameraCapture::encoderFollowsTheSettings()
{
    // Before the adapter exists a fixed resolution has nowhere to go.
    StreamContext::setFixedCaptureResolution(1920, 1080);
    QVERIFY(TRtcKitTest::journalOf({"setVideoEncoderParam"}).isEmpty());

    TRtcCameraCaptureAdapter *camera = adapter();
    // The engine's configured 640x480 is sent in the 16:9 family.
    QCOMPARE(camera->encodedResolution(), QSize(640, 480));
    QCOMPARE(TRtcKitTest::takeJournal(),
             QStringList{"setVideoEncoderParam(110, 0, 15, 600, 0, true)"});

    camera->setEncodedParameters(600000, 15);
    camera->setEncodedResolution(QSize(640, 480));
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());

    camera->setEncodedParameters(800000, 15);
    camera->setEncodedParameters(800999, 12);
    StreamContext::setFixedCaptureResolution(1920, 1080);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"setVideoEncoderParam(110, 0, 15, 800, 0, true)",
                          "setVideoEncoderParam(110, 0, 12, 800, 0, true)",
                          "setVideoEncoderParam(114, 0, 12, 800, 0, true)"}));
}

void tst_TRtcCameraCapture::sendSwitchMutes_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("video");

    QTest::newRow("both on") << true << true;
    QTest::newRow("audio off") << false << true;
    QTest::newRow("video off") << true << false;
    QTest::newRow("both off") << false << false;
}

void tst_TRtcCameraCapture::sendSwitchMutes()
{
    QFETCH(bool, audio);
    QFETCH(bool, video);
    TRtcCameraCaptureAdapter *camera = adapter();
    camera->enableAudio(audio);
    camera->enableVideo(video);
    // While stopped the send switch is only stored.
    emit StreamContext::streamSession->signal_enableSendStream(true);
    emit StreamContext::streamSession->signal_enableSendStream(false);
    TRtcKitTest::takeJournal();
    QVERIFY(TRtcKitTest::journalOf(muteCalls).isEmpty());

    camera->start();
    QCOMPARE(TRtcKitTest::journalOf(muteCalls), mutes(true, true));
    TRtcKitTest::takeJournal();

    // The session's switch reaches the adapter.
    emit StreamContext::streamSession->signal_enableSendStream(true);
    QCOMPARE(TRtcKitTest::takeJournal(), mutes(!audio, !video));
    QCOMPARE(TRtcKitTest::localAudioMuted(), !audio);
    QCOMPARE(TRtcKitTest::localVideoMuted(), !video);

    camera->setSendStreamEnabled(false);
    QCOMPARE(TRtcKitTest::takeJournal(), mutes(true, true));
    camera->enableSendStream(false);
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());
}

void tst_TRtcCameraCapture::startAndStopRunThePreview()
{
    ReportRecorder reports;
    TRtcCameraCaptureAdapter *camera = adapter();
    auto seat = seatFrame();
    camera->setPreviewFrame(seat.get());
    camera->enablePreview(false);
    camera->enablePreview(true);
    QVERIFY2(TRtcKitTest::journalOf(previewCalls).isEmpty(), "a stopped adapter shows nothing");

    camera->start();
    QCOMPARE(TRtcKitTest::journalOf(previewCalls), QStringList{"startLocalPreview(view)"});
    QCOMPARE(TRtcKitTest::drawnInto(seat.get()), QStringLiteral("preview"));
    // The kit shows what the camera captures.
    QTRY_VERIFY_WITH_TIMEOUT(TRtcKitTest::capturedPictures() > 0, pipelineWaitMs);
    QCOMPARE(reports.arguments("PublishStateHolder::startPublish"),
             (QList<QVariantList>{{"trtc", "u1_1"}}));
    TRtcKitTest::takeJournal();

    camera->stop();
    QCOMPARE(TRtcKitTest::journal(),
             (QStringList{"muteLocalVideo(true)", "stopLocalPreview()", "stopLocalPreview()"}));
    QVERIFY(!TRtcKitTest::cameraRunning());
    QCOMPARE(reports.arguments("PublishStateHolder::stopPublish"),
             (QList<QVariantList>{{"trtc", "u1_1"}}));
    camera->stop();
    TRtcKitTest::takeJournal();

    // The preview enabled before the stop comes back with the start.
    camera->start();
    camera->start();
    QCOMPARE(TRtcKitTest::journalOf(previewCalls), QStringList{"startLocalPreview(view)"});
    QVERIFY(TRtcKitTest::cameraRunning());
}

void tst_TRtcCameraCapture::testFrameShowsACopyOfTheSeat()
{
    TRtcCameraCaptureAdapter *camera = adapter();
    auto seat = seatFrame();
    auto test = seatFrame();
    auto laterSeat = seatFrame();
    camera->setPreviewFrame(seat.get());
    camera->start();
    TRtcKitTest::takeJournal();

    // The seat keeps the kit's view; the test's frame shows a copy of it.
    camera->setTestPreviewFrame(test.get());
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());
    QCOMPARE(TRtcKitTest::drawnInto(seat.get()), QStringLiteral("preview"));
    QCOMPARE(TRtcKitTest::drawnInto(test.get()), QString());
    QVERIFY(!test->findChildren<QWidget *>().isEmpty());

    // A seat's frame set during the test takes the view at once.
    camera->setPreviewFrame(laterSeat.get());
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList{"updateLocalView(view)"});
    QCOMPARE(camera->previewFrame(), laterSeat.get());

    camera->setTestPreviewFrame(nullptr);
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList());
    QCOMPARE(camera->previewFrame(), laterSeat.get());
    QCOMPARE(TRtcKitTest::drawnInto(laterSeat.get()), QStringLiteral("preview"));
    QVERIFY(test->findChildren<QWidget *>().isEmpty());
}

void tst_TRtcCameraCapture::snapshotIsTheCamerasPicture()
{
    TRtcCameraCaptureAdapter *camera = adapter();
    camera->setEncodedResolution(QSize(640, 360));
    auto seat = seatFrame();
    camera->setPreviewFrame(seat.get());
    camera->start();
    QTRY_VERIFY_WITH_TIMEOUT(TRtcKitTest::capturedPictures() > 0, pipelineWaitMs);
    std::unique_ptr<QImage> picture;
    int index = -1;
    // The receiver takes the image over.
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_snapshot,
            this,
            [&](QImage *image, int streamIndex) {
                picture.reset(image);
                index = streamIndex;
            });

    camera->takeSnapShot();

    QCOMPARE(TRtcKitTest::journalOf({"snapshotVideo"}), QStringList{R"(snapshotVideo("", 0, 0))"});
    QTRY_VERIFY_WITH_TIMEOUT(picture, pipelineWaitMs);
    QCOMPARE(picture->size(), QSize(640, 360));
    QCOMPARE(index, 0);
    disconnect(StreamContext::signalObject(), nullptr, this, nullptr);
}

void tst_TRtcCameraCapture::videoSwitchOnAStoppedAdapter_data()
{
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("sending") << true
                             << QStringList{"muteLocalVideo(true)",
                                            "stopLocalPreview()",
                                            "muteLocalVideo(false)",
                                            "startLocalPreview(view)"};
    QTest::newRow("not sending") << false
                                 << QStringList{"muteLocalVideo(true)",
                                                "stopLocalPreview()",
                                                "muteLocalVideo(true)",
                                                "stopLocalPreview()"};
}

void tst_TRtcCameraCapture::videoSwitchOnAStoppedAdapter()
{
    QFETCH(bool, sending);
    QFETCH(QStringList, calls);
    TRtcCameraCaptureAdapter *camera = adapter();
    auto seat = seatFrame();
    camera->setPreviewFrame(seat.get());
    camera->enableSendStream(sending);
    TRtcKitTest::takeJournal();

    camera->enableVideo(false);
    camera->enableVideo(false);
    camera->enableVideo(true);

    QCOMPARE(TRtcKitTest::journal(), calls);
    QVERIFY(camera->isStoped());
}

void tst_TRtcCameraCapture::audioSwitchAndMixSpeaker()
{
    TRtcCameraCaptureAdapter *camera = adapter();
    camera->enableSendStream(true);
    TRtcKitTest::takeJournal();

    camera->enableAudio(false);
    QCOMPARE(TRtcKitTest::takeJournal(), (QStringList{"stopLocalAudio()", "muteLocalAudio(true)"}));
    QVERIFY(!TRtcKitTest::microphoneRunning());
    camera->enableAudio(true);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"startLocalAudio(1)", "muteLocalAudio(false)"}));
    QVERIFY(TRtcKitTest::microphoneRunning());

    // With the microphone on, switching the mode only adds the computer's
    // sound.
    camera->setMixSpeaker(true);
    QCOMPARE(TRtcKitTest::takeJournal(), QStringList{"startSystemAudioLoopback()"});
    // In the mode the track stays on: the microphone is silenced instead.
    camera->enableAudio(false);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"getAudioCaptureVolume()",
                          "setAudioCaptureVolume(0)",
                          "muteLocalAudio(false)"}));
    camera->enableAudio(true);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"setAudioCaptureVolume(100)", "muteLocalAudio(false)"}));
    camera->enableAudio(false);
    TRtcKitTest::takeJournal();
    camera->setMixSpeaker(false);
    QCOMPARE(TRtcKitTest::takeJournal(),
             (QStringList{"setAudioCaptureVolume(100)",
                          "stopLocalAudio()",
                          "stopSystemAudioLoopback()"}));
}

void tst_TRtcCameraCapture::theEngineOwnsTheAdapter()
{
    QPointer<TRtcCameraCaptureAdapter> first = adapter();
    QCOMPARE(adapter(), first.data());
    delete first.data();
    // A deleted adapter is forgotten: the next request makes a new one.
    QPointer<TRtcCameraCaptureAdapter> second = adapter();
    QVERIFY(second);
    auto seat = seatFrame();
    second->setPreviewFrame(seat.get());
    second->start();

    StreamContext::uninitialize();
    QVERIFY(!second);
    QVERIFY(!TRtcKitTest::cameraRunning());
}

QTEST_MAIN(tst_TRtcCameraCapture)
#include "tst_trtccameracapture.moc"
