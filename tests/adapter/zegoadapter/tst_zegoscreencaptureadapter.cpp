#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/windowsnapshotprovider.h"
#include "adapter/zegoadapter/zegoscreencaptureadapter.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "guispy.h"
#include "mac/macutility.h"
#include "mediaroom.h"
#include "notificationcenter.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "testtiming.h"
#include "userstatestore.h"
#include "utils/mac/machelper.h"
#include "zegotestengine.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// What the kit's external device received.
struct Frame
{
    QByteArray pixels;
    int width = 0;
    int height = 0;
    int stride = 0;
    int rotation = 0;
    int pixelFormat = 0;
    unsigned long long time = 0;
    unsigned int timeScale = 0;
};

class FrameLog
{
public:
    ZegoScreenCaptureAdapter::FrameSink sink()
    {
        return [this](const char *data,
                      int length,
                      const AVE::VideoCaptureFormat &format,
                      unsigned long long time,
                      unsigned int timeScale) {
            QMutexLocker locker(&m_mutex);
            m_frames.push_back({QByteArray(data, length),
                                format.width,
                                format.height,
                                format.strides[0],
                                format.rotation,
                                format.pixel_format,
                                time,
                                timeScale});
            return true;
        };
    }
    // A copy: the capture thread goes on adding.
    QList<Frame> frames() const
    {
        QMutexLocker locker(&m_mutex);
        return QList<Frame>(m_frames.begin(), m_frames.end());
    }

private:
    mutable QMutex m_mutex;
    // Not implicitly shared, so no copy shares its storage with a reader.
    std::vector<Frame> m_frames;
};

// A drawing layer: its left half opaque, its right half clear.
class HalfOpaqueLayer : public QWidget
{
public:
    explicit HalfOpaqueLayer(const QSize &size)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(QRect(0, 0, width() / 2, height()), QColor(250, 10, 10));
    }
};

// A frame source of the size a huge window would give; no pixels are read
// before the adapter has checked the size.
class OversizedSource : public WindowSnapShotProvider
{
public:
    bool captureImage(uchar **data, int &width, int &height) override
    {
        static uchar pixel[4] = {};
        *data = pixel;
        width = 5001;
        height = 5000;
        return true;
    }
};

// A BGRA screen frame of one colour.
struct ScreenFrame
{
    ScreenFrame(int width, int height, QRgb colour)
        : pixels(size_t(width * height), colour)
    {
        format.width = unsigned(width);
        format.height = unsigned(height);
        format.strides[0] = unsigned(width * 4);
        format.rotation = 90;
        format.video_pixel_format = 4;
    }
    std::vector<QRgb> pixels;
    ZegoScreenCaptureVideoCaptureFormat format{};
    unsigned int length() const { return unsigned(pixels.size() * 4); }
};

QRgb pixelOf(const Frame &frame, int x, int y)
{
    return reinterpret_cast<const QRgb *>(frame.pixels.constData())[y * frame.width + x] & RGB_MASK;
}

int countOf(const QStringList &journal, const QString &entry)
{
    return int(journal.count(entry));
}

} // namespace

class tst_ZegoScreenCaptureAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void encodeSizeAndBitrate_data();
    void encodeSizeAndBitrate();
    void bitrateTable_data();
    void bitrateTable();
    void captureTarget_data();
    void captureTarget();
    void emptyTargetRectangleChangesNothing();
    void cameraPausesAndShareSoundIsPublished_data();
    void cameraPausesAndShareSoundIsPublished();
    void largeClassKeepsTheCameraAndPublishesToItsServer();
    void libraryFrameWithoutOverlayPassesUnchanged();
    void overlayIsBlendedOverTheScreen();
    void overlayGrowsTheBufferAndRefusesHugeSnapshots();
    void libraryThreadFramesMeetAChangingOverlay();
    void externalProviderReplacesTheLibrary();
    void libraryErrorsRestartAtMostFiveTimes();
    void lockedDesktopHoldsRestartsUntilUnlock();
    void excludedWindowsAreCountedPerCall();
    void sourceListPutsPrimaryScreenFirstWithPictures();
    void sharedScreenIsPlayedFromTheRoomServer();

private:
    std::unique_ptr<ZegoScreenCaptureAdapter> newAdapter();
    void setNewScreenShareMode(bool on) { m_context->newScreenshareFlag = on; }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<ClassController> m_controller;
    std::unique_ptr<FrameLog> m_frames;
    std::unique_ptr<QWidget> m_window;
};

void tst_ZegoScreenCaptureAdapter::initTestCase()
{
    QVERIFY(UserStateStore::start());
    // One context for the run: the report thread reads it.
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    ReportManager::instance()->setBeaconSink([](const QString &) {});
}

void tst_ZegoScreenCaptureAdapter::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    ClientContext::clientContext = nullptr;
    UserStateStore::stop();
}

void tst_ZegoScreenCaptureAdapter::init()
{
    ZegoKitTest::reset();
    m_frames = std::make_unique<FrameLog>();
}

void tst_ZegoScreenCaptureAdapter::cleanup()
{
    m_window.reset();
    m_context->classController = nullptr;
    m_context->newScreenshareFlag = false;
    m_controller.reset();
    ZegoKitTest::reset();
}

std::unique_ptr<ZegoScreenCaptureAdapter> tst_ZegoScreenCaptureAdapter::newAdapter()
{
    auto adapter = std::make_unique<ZegoScreenCaptureAdapter>(nullptr);
    adapter->setFrameSink(m_frames->sink());
    adapter->setTimeScale(0);
    return adapter;
}

void tst_ZegoScreenCaptureAdapter::encodeSizeAndBitrate_data()
{
    QTest::addColumn<QSize>("capture");
    QTest::addColumn<bool>("classController");
    QTest::addColumn<int>("storedBitrate");
    QTest::addColumn<QSize>("encoded");
    QTest::addColumn<int>("bitrate");
    QTest::newRow("1366x768") << QSize(1366, 768) << false << 3000000 << QSize(1364, 768)
                              << 1500000;
    QTest::newRow("stored-bitrate-lower")
            << QSize(1366, 768) << false << 800000 << QSize(1364, 768) << 800000;
    QTest::newRow("1024x768") << QSize(1024, 768) << false << 3000000 << QSize(1024, 768)
                              << 1300000;
    QTest::newRow("640x360") << QSize(640, 360) << false << 3000000 << QSize(640, 360) << 600000;
    QTest::newRow("300x180") << QSize(300, 180) << false << 3000000 << QSize(300, 180) << 0;
    QTest::newRow("limit-1920x1080")
            << QSize(1920, 1080) << true << 3000000 << QSize(1280, 720) << 1500000;
    QTest::newRow("limit-1000x900")
            << QSize(1000, 900) << true << 3000000 << QSize(1280, 720) << 1500000;
    QTest::newRow("no-controller-1920x1080")
            << QSize(1920, 1080) << false << 3000000 << QSize(1920, 1080) << 2000000;
}

void tst_ZegoScreenCaptureAdapter::encodeSizeAndBitrate()
{
    QFETCH(QSize, capture);
    QFETCH(bool, classController);
    QFETCH(int, storedBitrate);
    QFETCH(QSize, encoded);
    QFETCH(int, bitrate);
    if (classController) {
        m_controller = std::make_unique<StudentClassController>();
        m_context->classController = m_controller.get();
    }

    auto adapter = newAdapter();
    adapter->setEncodedParameters(storedBitrate, 12);
    adapter->SetScreenCaptureTarget(
            ScreenShareCaptureSourceTypeScreen, "0", QRect(QPoint(0, 0), capture));
    adapter->start();

    QCOMPARE(ZegoKitTest::journalOf({"SetVideoEncodeResolution",
                                     "SetVideoBitrate",
                                     "SetVideoFPS",
                                     "zego_screencapture_set_fps"}),
             QStringList({"zego_screencapture_set_fps(12)",
                          QStringLiteral("SetVideoEncodeResolution(%1, %2, 1)")
                                  .arg(encoded.width())
                                  .arg(encoded.height()),
                          QStringLiteral("SetVideoBitrate(%1, 1)").arg(bitrate),
                          "SetVideoFPS(12, 1)"}));
    adapter->stop();
}

void tst_ZegoScreenCaptureAdapter::bitrateTable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitrate");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 2000000;
    QTest::newRow("just-below-1080p") << QSize(2073599, 1) << 1500000;
    QTest::newRow("1280x720") << QSize(1280, 720) << 1500000;
    QTest::newRow("just-below-720p") << QSize(921599, 1) << 1300000;
    QTest::newRow("960x540") << QSize(960, 540) << 1000000;
    QTest::newRow("just-below-960x540") << QSize(518399, 1) << 600000;
    QTest::newRow("153600") << QSize(480, 320) << 500000;
    QTest::newRow("320x180") << QSize(320, 180) << 300000;
    QTest::newRow("below-320x180") << QSize(57599, 1) << 0;
}

void tst_ZegoScreenCaptureAdapter::bitrateTable()
{
    QFETCH(QSize, size);
    QTEST(ZegoScreenCaptureAdapter::calcBitrateByResolution(size), "bitrate");
}

void tst_ZegoScreenCaptureAdapter::captureTarget_data()
{
    QTest::addColumn<bool>("newMode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("calls");
    const QString mainDisplay = QString::number(ns_winutility::getMainDisplayID());
    const QStringList legacy{
            QStringLiteral("zego_screencapture_set_target_rect(%1, 10, 20, 640, 360)")
                    .arg(mainDisplay)};
    QTest::newRow("legacy-window") << false << 0 << legacy;
    QTest::newRow("legacy-screen") << false << 1 << legacy;
    QTest::newRow("legacy-area") << false << 2 << legacy;
    QTest::newRow("new-window") << true << 0
                                << QStringList{"zego_screencapture_set_target_window_mode(5)",
                                               "zego_screencapture_set_target_rect(0, 0, 0, 0, 0)",
                                               "zego_screencapture_set_target_window(77)"};
    QTest::newRow("new-screen")
            << true << 1 << QStringList{"zego_screencapture_set_target_rect(77, 0, 0, 640, 360)"};
    QTest::newRow("new-area")
            << true << 2 << QStringList{"zego_screencapture_set_target_rect(77, 10, 20, 640, 360)"};
}

void tst_ZegoScreenCaptureAdapter::captureTarget()
{
    QFETCH(bool, newMode);
    QFETCH(int, kind);
    QFETCH(QStringList, calls);
    setNewScreenShareMode(newMode);
    auto adapter = newAdapter();
    adapter->start();
    ZegoKitTest::takeJournal();
    // While running, a new target reconfigures the capture at once.
    adapter->SetScreenCaptureTarget(
            ScreenShareCaptureSourceType(kind), "77", QRect(10, 20, 640, 360));
    QCOMPARE(ZegoKitTest::journalOf({"zego_screencapture_set_target_window_mode",
                                     "zego_screencapture_set_target_rect",
                                     "zego_screencapture_set_target_window"}),
             calls);
    // A window's cursor always shows; a screen's only in large classes.
    QCOMPARE(ZegoKitTest::journalOf({"zego_screencapture_set_cursor_visible"}),
             QStringList{QStringLiteral("zego_screencapture_set_cursor_visible(%1)")
                                 .arg(int(kind == 0))});
    adapter->stop();
}

void tst_ZegoScreenCaptureAdapter::emptyTargetRectangleChangesNothing()
{
    setNewScreenShareMode(true);
    auto adapter = newAdapter();
    adapter->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeWindow, "5", QRect(0, 0, 300, 200));
    adapter->start();
    ZegoKitTest::takeJournal();
    adapter->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, "9", QRect(0, 0, 0, 200));
    adapter->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, "9", QRect(0, 0, 300, 0));
    QVERIFY(ZegoKitTest::takeJournal().isEmpty());
    // The window target is still the stored one.
    adapter->updateCaptureScreen();
    QVERIFY(ZegoKitTest::journal().contains("zego_screencapture_set_target_window(5)"));
    adapter->stop();
}

void tst_ZegoScreenCaptureAdapter::cameraPausesAndShareSoundIsPublished_data()
{
    QTest::addColumn<bool>("newMode");
    QTest::addColumn<QStringList>("onStart");
    QTest::addColumn<QStringList>("onStop");
    QTest::newRow("classic") << false
                             << QStringList{"EnableCamera(false, 0)",
                                            "SetCustomPublishTarget(null, 1)",
                                            "StartPublish2(\"S\", \"S\", 0, null, 1)",
                                            "EnableMic(true)",
                                            "StartPublish2(\"audio_S\", \"audio_S\", 0, null, 0)"}
                             << QStringList{"EnableCamera(false, 0)",
                                            "EnableMic(true)",
                                            "SetCustomPublishTarget(null, 1)",
                                            "StopPublish(0, null, 1)"};
    QTest::newRow("new-screen-share") << true
                                      << QStringList{"SetCustomPublishTarget(null, 1)",
                                                     "StartPublish2(\"S\", \"S\", 0, null, 1)"}
                                      << QStringList{"EnableMic(true)",
                                                     "SetCustomPublishTarget(null, 1)",
                                                     "StopPublish(0, null, 1)"};
}

void tst_ZegoScreenCaptureAdapter::cameraPausesAndShareSoundIsPublished()
{
    QFETCH(bool, newMode);
    QFETCH(QStringList, onStart);
    QFETCH(QStringList, onStop);
    setNewScreenShareMode(newMode);
    const QStringList publishing{
            "EnableCamera", "EnableMic", "SetCustomPublishTarget", "StartPublish2", "StopPublish"};
    ReportRecorder reports;
    auto adapter = newAdapter();
    adapter->addPublishUrl("S");
    adapter->setSendStreamEnabled(true);
    // The camera's switch is off: stop gives it back as it was.
    adapter->enableVideo(false);
    ZegoKitTest::takeJournal();

    adapter->start();
    QVERIFY(!adapter->isStoped());
    QCOMPARE(ZegoKitTest::journalOf(publishing), onStart);
    ZegoKitTest::takeJournal();
    adapter->stop();
    QVERIFY(adapter->isStoped());
    QCOMPARE(ZegoKitTest::journalOf(publishing), onStop);
}

void tst_ZegoScreenCaptureAdapter::largeClassKeepsTheCameraAndPublishesToItsServer()
{
    ZegoStreamContext *engine = ZegoTestEngine::start(
            ZegoTestEngine::config(0, ZegoTestEngine::appSign(), true, "rtmp://127.0.0.1/live"));
    QVERIFY(engine);
    {
        ZegoScreenCaptureAdapter adapter(engine);
        adapter.setFrameSink(m_frames->sink());
        adapter.addPublishUrl("S");
        adapter.setSendStreamEnabled(true);
        adapter.SetScreenCaptureTarget(
                ScreenShareCaptureSourceTypeScreen, "0", QRect(0, 0, 640, 360));
        ZegoKitTest::takeJournal();
        adapter.start();
        const QStringList journal = ZegoKitTest::takeJournal();
        QCOMPARE(journal.filter(QRegularExpression(
                         "^(EnableCamera|StartPublish2|SetCustomPublishTarget)")),
                 QStringList({"SetCustomPublishTarget(\"rtmp://127.0.0.1/live/S\", 1)",
                              "StartPublish2(\"S\", \"S\", 0, null, 1)"}));
        // The cursor shows on a large class's shared screen.
        QVERIFY(journal.contains("zego_screencapture_set_cursor_visible(1)"));
        adapter.stop();
        QVERIFY(ZegoKitTest::journalOf({"EnableCamera"}).isEmpty());
    }
    QVERIFY(ZegoTestEngine::stop());
}

void tst_ZegoScreenCaptureAdapter::libraryFrameWithoutOverlayPassesUnchanged()
{
    auto adapter = newAdapter();
    ScreenFrame screen(32, 16, qRgb(1, 2, 3));
    adapter->deliverLibraryFrame(screen.pixels.data(), 0, screen.format, 5, 1000);
    QVERIFY(m_frames->frames().isEmpty());

    adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 5, 1000);
    const QList<Frame> frames = m_frames->frames();
    QCOMPARE(frames.size(), 1);
    const Frame &frame = frames.first();
    QCOMPARE(frame.pixels.size(), int(screen.length()));
    QCOMPARE(QSize(frame.width, frame.height), QSize(32, 16));
    QCOMPARE(frame.stride, 128);
    QCOMPARE(frame.rotation, 90);
    QCOMPARE(frame.pixelFormat, 4);
    QCOMPARE(frame.time, 5ull);
    QCOMPARE(frame.timeScale, 1000u);
}

void tst_ZegoScreenCaptureAdapter::overlayIsBlendedOverTheScreen()
{
    HalfOpaqueLayer layer(QSize(64, 40));
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    WindowSnapShotProvider provider;
    provider.setWindow(&layer);
    QSignalSpy available(&provider, &WindowSnapShotProvider::signal_imageAvailable);
    auto adapter = newAdapter();
    adapter->setWindowScreenProvider(&provider);
    QVERIFY(provider.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!available.isEmpty(), 20000);

    // A screen frame smaller than the snapshot: rows beyond it keep the
    // snapshot's own pixels.
    ScreenFrame screen(64, 30, qRgb(0, 200, 0));
    adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 7, 1000);
    const QList<Frame> frames = m_frames->frames();
    QCOMPARE(frames.size(), 1);
    const Frame &frame = frames.first();
    QCOMPARE(QSize(frame.width, frame.height), QSize(64, 40));
    QCOMPARE(frame.stride, 64 * 4);
    QCOMPARE(frame.pixelFormat, 4);
    QCOMPARE(frame.rotation, 90);
    QCOMPARE(frame.pixels.size(), 64 * 40 * 4);
    QCOMPARE(pixelOf(frame, 5, 5), qRgb(250, 10, 10) & RGB_MASK);
    QCOMPARE(pixelOf(frame, 60, 5), qRgb(0, 200, 0) & RGB_MASK);
    QCOMPARE(pixelOf(frame, 60, 35), QRgb(0));

    // Without the overlay the screen frame passes as it came.
    adapter->setWindowScreenProvider(nullptr);
    adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 8, 1000);
    QCOMPARE(QSize(m_frames->frames().last().width, m_frames->frames().last().height),
             QSize(64, 30));
    provider.stop();
}

void tst_ZegoScreenCaptureAdapter::overlayGrowsTheBufferAndRefusesHugeSnapshots()
{
    ReportRecorder reports;
    ScreenFrame screen(16, 16, qRgb(9, 9, 9));
    auto adapter = newAdapter();

    OversizedSource huge;
    adapter->setWindowScreenProvider(&huge);
    for (int i = 0; i < 2; ++i)
        adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 1, 1000);
    QVERIFY(m_frames->frames().isEmpty());
    const QList<QVariantList> exceeded{{"error", "zego_window_captured_exceed_max_size"}};
    QCOMPARE(reports.arguments("ReportClientLog"), exceeded);

    // Larger than 1920x1080: the buffer grows once.
    reports.clear();
    QWidget wide;
    wide.setFixedSize(2000, 1100);
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    WindowSnapShotProvider provider;
    provider.setWindow(&wide);
    QSignalSpy available(&provider, &WindowSnapShotProvider::signal_imageAvailable);
    adapter->setWindowScreenProvider(&provider);
    QTRY_VERIFY_WITH_TIMEOUT(!available.isEmpty(), 20000);
    for (int i = 0; i < 2; ++i)
        adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 1, 1000);
    QCOMPARE(m_frames->frames().size(), 2);
    QCOMPARE(m_frames->frames().last().pixels.size(), 2000 * 1100 * 4);
    const QList<QVariantList> grown{{"info", "zego_window_captured_need_increase_size_8800000"}};
    QCOMPARE(reports.arguments("ReportClientLog"), grown);
    // The report of a refused snapshot is not made again in this run.
    reports.clear();
    adapter->setWindowScreenProvider(&huge);
    adapter->deliverLibraryFrame(screen.pixels.data(), screen.length(), screen.format, 1, 1000);
    QVERIFY(reports.arguments("ReportClientLog").isEmpty());
    adapter->setWindowScreenProvider(nullptr);
    provider.stop();
}

void tst_ZegoScreenCaptureAdapter::libraryThreadFramesMeetAChangingOverlay()
{
    HalfOpaqueLayer layer(QSize(96, 64));
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    WindowSnapShotProvider provider;
    provider.setWindow(&layer);
    auto adapter = newAdapter();
    adapter->setEncodedParameters(600000, 30);
    adapter->SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, "0", QRect(0, 0, 160, 120));
    adapter->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_frames->frames().size() >= 2, 20000);

    // The library's thread composes while the GUI thread repaints the
    // layer, and takes the overlay away and sets it again.
    auto overlaid = [this] {
        int count = 0;
        for (const Frame &frame : m_frames->frames())
            count += frame.width == 96;
        return count;
    };
    for (int round = 0; round < 6; ++round) {
        adapter->setWindowScreenProvider(&provider);
        const int before = overlaid();
        QTRY_VERIFY_WITH_TIMEOUT(overlaid() >= before + 2, 20000);
        layer.update();
        adapter->setWindowScreenProvider(nullptr);
    }
    adapter->stop();
    provider.stop();
}

void tst_ZegoScreenCaptureAdapter::externalProviderReplacesTheLibrary()
{
    QWidget board;
    board.setFixedSize(202, 121);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    WindowSnapShotProvider provider;
    provider.setWindow(&board);

    auto adapter = newAdapter();
    _CaptureContent content;
    content.screenSize = QSize(202, 121);
    adapter->setCaptureContent(content);
    adapter->setEncodedParameters(900000, 10);
    adapter->setExternalScreenProvider(&provider);
    adapter->start();
    QVERIFY(provider.isRunning());
    const QStringList journal = ZegoKitTest::takeJournal();
    QVERIFY(!journal.contains("zego_screencapture_start_capture()"));
    QVERIFY(journal.contains("SetVideoEncodeResolution(200, 120, 1)"));
    QVERIFY(journal.contains("SetVideoBitrate(0, 1)"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_frames->frames().isEmpty(), 20000);
    const Frame frame = m_frames->frames().first();
    QCOMPARE(QSize(frame.width, frame.height), QSize(200, 120));
    QCOMPARE(frame.stride, 800);
    QCOMPARE(frame.timeScale, 1000u);

    // Taking the provider away while running starts the library instead.
    adapter->setExternalScreenProvider(nullptr);
    QVERIFY(ZegoKitTest::journal().contains("zego_screencapture_start_capture()"));
    adapter->stop();
    QVERIFY(provider.isRunning());
    provider.stop();
}

void tst_ZegoScreenCaptureAdapter::libraryErrorsRestartAtMostFiveTimes()
{
    auto adapter = newAdapter();
    // Emitted on the library's thread: heard as the client's listeners hear it.
    GuiSpy errors(adapter.get(), &CaptureAdapter::signal_screenCaptureError);
    adapter->start();
    // Through the library's own thread.
    ZegoKitTest::injectScreenCaptureError(ZegoScreenCaptureCaptureErrorWindowClosed);
    QVERIFY(errors.waitForCount(1, 20000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("CaptureErrorTargetUnspecified"));
    QTRY_COMPARE_WITH_TIMEOUT(
            countOf(ZegoKitTest::journal(), "zego_screencapture_start_capture()"), 2, 20000);

    for (int i = 0; i < 5; ++i)
        adapter->onScreenCaptureError(4, "CaptureErrorCaptureFunctionFailed");
    bool settled = false;
    QTimer::singleShot(0, this, [&settled] { settled = true; });
    QTRY_VERIFY(settled);
    // One start and five restarts.
    QCOMPARE(countOf(ZegoKitTest::journal(), "zego_screencapture_start_capture()"), 6);
    QCOMPARE(countOf(ZegoKitTest::journal(), "zego_screencapture_stop_capture()"), 5);
    adapter->stop();
}

void tst_ZegoScreenCaptureAdapter::lockedDesktopHoldsRestartsUntilUnlock()
{
    auto adapter = newAdapter();
    adapter->start();
    emit NotificationCenter::instance()->signal_lockDesktop();
    adapter->onScreenCaptureError(1, "CaptureErrorUnexpected");
    bool settled = false;
    QTimer::singleShot(0, this, [&settled] { settled = true; });
    QTRY_VERIFY(settled);
    QCOMPARE(countOf(ZegoKitTest::journal(), "zego_screencapture_start_capture()"), 1);

    // The pending error restarts at once on unlock.
    emit NotificationCenter::instance()->signal_unlockDesktop();
    QCOMPARE(countOf(ZegoKitTest::journal(), "zego_screencapture_start_capture()"), 2);
    // Nothing pending any more: a second unlock restarts nothing.
    emit NotificationCenter::instance()->signal_unlockDesktop();
    QCOMPARE(countOf(ZegoKitTest::journal(), "zego_screencapture_start_capture()"), 2);
    adapter->stop();
}

void tst_ZegoScreenCaptureAdapter::excludedWindowsAreCountedPerCall()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const unsigned long long handle = window.winId();
    const QString number = QString::number(machelper::getMacWindowCGWindowID(handle));
    auto adapter = newAdapter();
    adapter->AddExculudeShareWindow(QVector<unsigned long long>{handle, handle});
    adapter->RemoveExcludedShareWindow(handle);
    adapter->AddIncludedShareWindow(handle);
    adapter->RemoveAllExcludedShareWindow();
    const QString add
            = QStringLiteral("zego_screencapture_set_excluded_windows([%1], 1, 1)").arg(number);
    const QString remove
            = QStringLiteral("zego_screencapture_set_excluded_windows([%1], 1, 0)").arg(number);
    QCOMPARE(ZegoKitTest::journalOf({"zego_screencapture_set_excluded_windows"}),
             QStringList({add, add, remove, remove}));
}

void tst_ZegoScreenCaptureAdapter::sourceListPutsPrimaryScreenFirstWithPictures()
{
    const QColor fill(30, 160, 90);
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Class board"));
    m_window->setGeometry(40, 30, 150, 100);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, fill);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto adapter = newAdapter();
    QVector<ScreenShareCaptureSourceInfo> screens;
    QVector<ScreenShareCaptureSourceInfo> windows;
    // The window's first paint may still be on its way to the display.
    const auto windowThumbnail = [&]() -> QImage {
        screens.clear();
        windows.clear();
        adapter->EnumScreenShareCaptureSourceInfoList(screens, windows);
        for (const ScreenShareCaptureSourceInfo &info : qAsConst(windows)) {
            if (info.id == QString::number(m_window->winId()))
                return info.thumbnail.toImage();
        }
        return QImage();
    };
    QTRY_COMPARE(windowThumbnail().pixelColor(75, 50), fill);
    QVERIFY(!screens.isEmpty());
    const ScreenShareCaptureSourceInfo &primary = screens.first();
    QVERIFY(primary.isPrimary);
    QCOMPARE(primary.type, ScreenShareCaptureSourceTypeScreen);
    QCOMPARE(primary.shareRect, QGuiApplication::primaryScreen()->geometry());
    // A whole screen's picture, fitted into 300 x 200.
    const QSize screenSize = primary.shareRect.size();
    QCOMPARE(primary.thumbnail.size(), screenSize.scaled(300, 200, Qt::KeepAspectRatio));
    QVERIFY(primary.icon.isNull());
    QCOMPARE(primary.id, QString::number(ns_winutility::getMainDisplayID()));

    // A shown window: its rectangle ends on its last pixel; a picture that
    // fits is kept at its size.
    bool listed = false;
    for (const ScreenShareCaptureSourceInfo &info : qAsConst(windows)) {
        if (info.id != QString::number(m_window->winId()))
            continue;
        listed = true;
        QCOMPARE(info.type, ScreenShareCaptureSourceTypeWindow);
        QCOMPARE(info.name, QStringLiteral("Class board"));
        const QRect expected(m_window->mapToGlobal(QPoint(0, 0)), QSize(150, 100));
        QCOMPARE(info.shareRect, expected);
        QCOMPARE(info.shareRect.bottomRight(), expected.topLeft() + QPoint(149, 99));
        QCOMPARE(info.screenRect, expected);
        QCOMPARE(info.thumbnail.size(), QSize(150, 100));
    }
    QVERIFY(listed);
    QVERIFY(ZegoKitTest::journal().contains("zego_windowthumbnail_free_windows(list)"));
}

// What the teacher's screen shows reaches whoever plays the share's stream:
// the capture of the X display, published through the room server.
void tst_ZegoScreenCaptureAdapter::sharedScreenIsPlayedFromTheRoomServer()
{
    const QString room = QStringLiteral("share-room");
    MediaRoomServer server;
    QVERIFY(server.start());
    QVERIFY(server.makeRoom(room, {"teacher-token"}));
    m_context->setParameter(QStringLiteral("mediaVideoServer"), server.address().toString());
    m_context->setParameter(QStringLiteral("mediaVideoPin"), MediaRoomServer::pin(room));
    m_context->setParameter(QStringLiteral("mediaVideoToken"), QStringLiteral("teacher-token"));
    StreamContext::userId = QStringLiteral("teacher");
    ZegoStreamContext *engine = ZegoTestEngine::start();
    QVERIFY(engine);
    QVERIFY(StreamContext::streamSession);
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    engine->onEnterRoom(room);
    QTRY_COMPARE_WITH_TIMEOUT(entered.size(), 1, MediaPeer::kWaitMs);
    QCOMPARE(entered.at(0).at(0).toString(), room);

    // An orange window over the middle of the teacher's screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_window = std::make_unique<QWidget>();
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setStyleSheet(QStringLiteral("background:#ff8000;"));
    m_window->setAutoFillBackground(true);
    m_window->setGeometry(screen.adjusted(
            screen.width() / 4, screen.height() / 4, -screen.width() / 4, -screen.height() / 4));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    {
        ZegoScreenCaptureAdapter adapter(engine);
        adapter.SetScreenCaptureTarget(ScreenShareCaptureSourceTypeScreen, "0", screen);
        adapter.addPublishUrl("teacher_4");
        adapter.setSendStreamEnabled(true);
        adapter.start();

        QWidget view;
        view.resize(320, 180);
        view.show();
        QVERIFY(ZEGO::AV::SetView(&view, 3));
        // Played again each second until the publish is up, as a student
        // does. A second is a plain build's: a play that is answered still
        // needs its connection, a key frame and a decoder before the first
        // picture, some three seconds under ThreadSanitizer, and a play
        // ended sooner never shows one.
        QElapsedTimer waited;
        waited.start();
        bool orange = false;
        while (!orange && waited.elapsed() < TestTiming::scaledMs(MediaPeer::kWaitMs)) {
            ZEGO::AV::StopPlayStream("teacher_4");
            QVERIFY(ZEGO::AV::PlayStream("teacher_4", 3));
            orange = QTest::qWaitFor(
                    [&] { return MediaPicture::isOrange(MediaPicture::centreOf(view)); },
                    TestTiming::scaledMs(1000));
        }
        QVERIFY(orange);
        ZEGO::AV::StopPlayStream("teacher_4");
        adapter.stop();
    }
    QVERIFY(ZegoTestEngine::stop());
    StreamContext::userId.clear();
}

QTEST_MAIN(tst_ZegoScreenCaptureAdapter)
#include "tst_zegoscreencaptureadapter.moc"
