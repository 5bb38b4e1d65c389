#include "adapter/captureadapter.h"
#include "logcapture.h"
#include "testengine.h"

#include <QFrame>
#include <QtTest>

#include <memory>

// The shared behaviour of the capture and player adapter bases, through the
// test engine's adapters.
class tst_CaptureAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluatePlayingStream_data();
    void evaluatePlayingStream();
    void captureErrorNames_data();
    void captureErrorNames();
    void testFrameShowsACopyOfTheSeat_data();
    void testFrameShowsACopyOfTheSeat();
    void testPreviewFrameMovesWithoutASeat();
    void testPreviewFrameUnchanged_data();
    void testPreviewFrameUnchanged();
    void releasePreviewFrames();
    void resetOnlyWhenStopped_data();
    void resetOnlyWhenStopped();
    void resetCaptureContent();
};

void tst_CaptureAdapter::evaluatePlayingStream_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("streamType");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("video");

    QTest::newRow("no mask, camera") << 0 << 3 << true << true;
    QTest::newRow("no mask, nothing carried") << 0 << 0 << true << true;
    QTest::newRow("audio of a camera stream") << 2 << 3 << true << false;
    QTest::newRow("screen of a screen stream") << 4 << 6 << false << true;
    QTest::newRow("camera video of a camera stream") << 1 << 3 << false << true;
    QTest::newRow("camera video of a screen stream") << 1 << 6 << false << false;
    QTest::newRow("everything of a screen stream") << 7 << 6 << true << true;
}

void tst_CaptureAdapter::evaluatePlayingStream()
{
    QFETCH(int, mask);
    QFETCH(int, streamType);
    TestPlayerAdapter player;
    player.setStream(QStringLiteral("c_u_1"), StreamType(streamType));
    player.controlPlay(StreamType(mask));
    bool audio = false;
    bool video = false;

    player.evaluatePlayingStream(audio, video);

    QTEST(audio, "audio");
    QTEST(video, "video");
}

void tst_CaptureAdapter::captureErrorNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "CaptureErrorUnexpected";
    QTest::newRow("2") << 2 << "CaptureErrorTargetUnspecified";
    QTest::newRow("3") << 3 << "CaptureErrorTargetInvalid";
    QTest::newRow("4") << 4 << "CaptureErrorCaptureFunctionFailed";
    QTest::newRow("5") << 5 << "Unknown";
    QTest::newRow("7") << 7 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
}

void tst_CaptureAdapter::captureErrorNames()
{
    QFETCH(int, code);
    QTEST(captureErrorName(code), "name");
}

void tst_CaptureAdapter::testFrameShowsACopyOfTheSeat_data()
{
    QTest::addColumn<bool>("deletePreview");
    QTest::addColumn<bool>("deleteTestFrame");

    QTest::newRow("seat still there") << false << false;
    QTest::newRow("seat deleted meanwhile") << true << false;
    QTest::newRow("test frame deleted before it is cleared") << false << true;
}

// A device test's frame shown while a seat shows the preview: the seat keeps
// it, and the test's frame shows a copy of the seat's picture until the test
// ends.
void tst_CaptureAdapter::testFrameShowsACopyOfTheSeat()
{
    QFETCH(bool, deletePreview);
    QFETCH(bool, deleteTestFrame);
    TestCameraAdapter camera;
    auto preview = std::make_unique<QFrame>();
    preview->resize(80, 45);
    preview->setAutoFillBackground(true);
    QPalette green;
    green.setColor(QPalette::Window, QColor(0, 200, 0));
    preview->setPalette(green);
    auto testFrame = std::make_unique<QFrame>();
    testFrame->resize(160, 90);
    camera.setPreviewFrame(preview.get());

    camera.setTestPreviewFrame(testFrame.get());
    QCOMPARE(camera.previewFrame(), preview.get());
    QTRY_COMPARE(testFrame->grab().toImage().pixelColor(80, 45), QColor(0, 200, 0));
    if (deletePreview)
        preview.reset();
    if (deleteTestFrame)
        testFrame.reset();
    QTest::qWait(200);
    camera.setTestPreviewFrame(nullptr);

    QCOMPARE(camera.previewFrame(), preview.get());
    if (testFrame)
        QVERIFY(testFrame->findChildren<QWidget *>().isEmpty());
}

// Without a seat showing it, the preview moves to the test's frame, and
// back once the test ends.
void tst_CaptureAdapter::testPreviewFrameMovesWithoutASeat()
{
    TestCameraAdapter camera;
    QFrame testFrame;

    camera.setTestPreviewFrame(&testFrame);
    QCOMPARE(camera.previewFrame(), &testFrame);
    QVERIFY(testFrame.findChildren<QWidget *>().isEmpty());
    camera.setTestPreviewFrame(nullptr);

    QCOMPARE(camera.previewFrame(), nullptr);
    // Once given back, clearing again changes nothing.
    LogCapture log;
    camera.setTestPreviewFrame(nullptr);
    QVERIFY(log.contains(
            QStringLiteral("ICameraCapture::setTestPreviewFrame:already set,or frame is null")));
}

void tst_CaptureAdapter::testPreviewFrameUnchanged_data()
{
    QTest::addColumn<bool>("setTestFrame"); // the frame given twice, else null with none set

    QTest::newRow("clearing with none set") << false;
    QTest::newRow("the same test frame again") << true;
}

void tst_CaptureAdapter::testPreviewFrameUnchanged()
{
    QFETCH(bool, setTestFrame);
    TestCameraAdapter camera;
    QFrame testFrame;
    QFrame *given = setTestFrame ? &testFrame : nullptr;
    if (given)
        camera.setTestPreviewFrame(given);
    QFrame *shown = camera.previewFrame();
    LogCapture log;

    camera.setTestPreviewFrame(given);

    QCOMPARE(camera.previewFrame(), shown);
    QVERIFY(log.contains(
            QStringLiteral("ICameraCapture::setTestPreviewFrame:already set,or frame is null")));
}

void tst_CaptureAdapter::releasePreviewFrames()
{
    TestCameraAdapter camera;
    QFrame preview;
    QFrame testFrame;
    camera.setPreviewFrame(&preview);
    camera.updatePaintAttribute(true);
    QVERIFY(preview.testAttribute(Qt::WA_PaintOnScreen));
    camera.setTestPreviewFrame(&testFrame);

    camera.releasePreviewFrames();

    QCOMPARE(camera.previewFrame(), nullptr);
    // With the references gone, clearing the test frame has nothing to give back.
    camera.setTestPreviewFrame(nullptr);
    QCOMPARE(camera.previewFrame(), nullptr);
}

void tst_CaptureAdapter::resetOnlyWhenStopped_data()
{
    QTest::addColumn<bool>("running");

    QTest::newRow("running") << true;
    QTest::newRow("stopped") << false;
}

void tst_CaptureAdapter::resetOnlyWhenStopped()
{
    QFETCH(bool, running);
    TestCameraAdapter camera;
    camera.setDeviceId(QStringLiteral("cam1"), QStringLiteral("mic1"));
    camera.setEncodedParameters(800000, 15);
    camera.setEncodedResolution(QSize(640, 480));
    camera.enableVideo(false);
    camera.addPublishUrl(QStringLiteral("c_u_3"));
    if (running)
        camera.start();

    camera.reset();

    if (running) {
        QCOMPARE(camera.videoDeviceId(), QStringLiteral("cam1"));
        QCOMPARE(camera.encodedResolution(), QSize(640, 480));
        QCOMPARE(camera.getEncodedFps(), 15);
        QVERIFY(!camera.isVideoEnabled());
        QVERIFY(camera.hasPublishUrl(QStringLiteral("c_u_3")));
    } else {
        QCOMPARE(camera.videoDeviceId(), QString());
        QCOMPARE(camera.encodedResolution(), QSize(0, 0));
        QCOMPARE(camera.getEncodedFps(), 0);
        QCOMPARE(camera.bitrate(), 0);
        QVERIFY(camera.isVideoEnabled());
        QVERIFY(camera.publishUrls.isEmpty());
    }
}

void tst_CaptureAdapter::resetCaptureContent()
{
    TestScreenAdapter screen;
    int marker = 0;
    screen.setCaptureContent({QPoint(10, 20), QSize(300, 200), true, QRect(1, 2, 3, 4), &marker});

    screen.resetCaptureContent();

    QVERIFY(screen.captureContent() == _CaptureContent());
    QCOMPARE(screen.captureContent().screenSize, QSize(-1, -1));
}

QTEST_MAIN(tst_CaptureAdapter)
#include "tst_captureadapter.moc"
