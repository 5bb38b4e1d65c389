#include "mac/macutility.h"

#include <zegokittest.h>
#include <zegoscreencapture.h>

#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <mutex>

namespace {

// What the library delivered last, from its capture thread.
struct Delivered
{
    std::mutex mutex;
    QImage lastFrame;
    int frames = 0;
    QList<int> errors;

    QImage frame()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lastFrame;
    }
    int frameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    QList<int> errorCodes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors;
    }
};

void onFrame(const void *data,
             unsigned int length,
             const ZegoScreenCaptureVideoCaptureFormat *format,
             unsigned long long,
             unsigned int,
             void *user)
{
    auto *delivered = static_cast<Delivered *>(user);
    if (length != format->strides[0] * format->height)
        return;
    const QImage frame(static_cast<const uchar *>(data),
                       int(format->width),
                       int(format->height),
                       int(format->strides[0]),
                       QImage::Format_RGB32);
    std::lock_guard<std::mutex> lock(delivered->mutex);
    delivered->lastFrame = frame.copy();
    ++delivered->frames;
}

void onError(ZegoScreenCaptureCaptureError error, void *user)
{
    auto *delivered = static_cast<Delivered *>(user);
    std::lock_guard<std::mutex> lock(delivered->mutex);
    delivered->errors.append(int(error));
}

// A window of two colours: left half and right half.
class TwoColourWindow : public QWidget
{
public:
    TwoColourWindow()
    {
        setWindowTitle(QStringLiteral("Lesson notes"));
        setGeometry(100, 80, 120, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), QColor(200, 30, 30));
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()),
                         QColor(30, 30, 200));
    }
};

} // namespace

class tst_ZegoScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void grabsARectangleOfTheMainDisplay();
    void grabsOneWindow();
    void listsShownWindowsWithTheirRectangles();
    void aClosedWindowIsReportedOnce();

private:
    bool showWindow();

    std::unique_ptr<TwoColourWindow> m_window;
    Delivered m_delivered;
};

void tst_ZegoScreenCapture::init()
{
    ZegoKitTest::reset();
    zego_screencapture_init();
    zego_screencapture_reg_captured_frame_available_notify(&onFrame, &m_delivered);
    zego_screencapture_reg_capture_error_notify(&onError, &m_delivered);
    zego_screencapture_set_fps(30);
}

void tst_ZegoScreenCapture::cleanup()
{
    zego_screencapture_stop_capture();
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_reg_capture_error_notify(nullptr, nullptr);
    zego_screencapture_uninit();
    m_window.reset();
    std::lock_guard<std::mutex> lock(m_delivered.mutex);
    m_delivered.lastFrame = QImage();
    m_delivered.frames = 0;
    m_delivered.errors.clear();
}

bool tst_ZegoScreenCapture::showWindow()
{
    m_window = std::make_unique<TwoColourWindow>();
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void tst_ZegoScreenCapture::grabsARectangleOfTheMainDisplay()
{
    QVERIFY(showWindow());
    const QRect onScreen(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    // The display's top-left is the root's on a single screen.
    zego_screencapture_set_target_rect(ns_winutility::getMainDisplayID(),
                                       onScreen.x(),
                                       onScreen.y(),
                                       onScreen.width(),
                                       onScreen.height());
    QCOMPARE(zego_screencapture_start_capture(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_delivered.frameCount() >= 2, 20000);
    const QImage frame = m_delivered.frame();
    QCOMPARE(frame.size(), onScreen.size());
    QCOMPARE(QColor(frame.pixel(10, 45)), QColor(200, 30, 30));
    QCOMPARE(QColor(frame.pixel(110, 45)), QColor(30, 30, 200));
    QVERIFY(m_delivered.errorCodes().isEmpty());
}

void tst_ZegoScreenCapture::grabsOneWindow()
{
    QVERIFY(showWindow());
    zego_screencapture_set_target_window_mode(5);
    zego_screencapture_set_target_rect(0, 0, 0, 0, 0);
    zego_screencapture_set_target_window(m_window->winId());
    QCOMPARE(zego_screencapture_start_capture(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_delivered.frameCount() >= 2, 20000);
    const QImage frame = m_delivered.frame();
    QCOMPARE(frame.size(), QSize(120, 90));
    QCOMPARE(QColor(frame.pixel(0, 0)), QColor(200, 30, 30));
    QCOMPARE(QColor(frame.pixel(119, 89)), QColor(30, 30, 200));
}

void tst_ZegoScreenCapture::listsShownWindowsWithTheirRectangles()
{
    QVERIFY(showWindow());
    unsigned int count = 0;
    ZegoThumbnailWindowInfo *entries = zego_windowthumbnail_find_windows(&count);
    QVERIFY(entries);
    int screens = 0;
    const ZegoThumbnailWindowInfo *mine = nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        screens += entries[i].isScreen;
        if (!entries[i].isScreen && entries[i].handle == m_window->winId())
            mine = &entries[i];
    }
    QCOMPARE(screens, QGuiApplication::screens().size());
    // The main display is listed under the id the platform helpers give it.
    QCOMPARE(entries[0].handle, (unsigned long long)ns_winutility::getMainDisplayID());
    QVERIFY(mine);
    QCOMPARE(QString::fromUtf8(mine->title), QStringLiteral("Lesson notes"));
    // A display's picture fits into 300 x 200.
    QVERIFY(entries[0].thumbnailRgba);
    QVERIFY(entries[0].thumbnailWidth <= 300 && entries[0].thumbnailHeight <= 200);
    // A window's picture that fits is its own size.
    QCOMPARE(QSize(int(mine->thumbnailWidth), int(mine->thumbnailHeight)), QSize(120, 90));

    int left = 0, top = 0, right = 0, bottom = 0;
    QCOMPARE(zego_screencapture_get_window_rect(mine->handle, &left, &top, &right, &bottom), 0);
    const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
    QCOMPARE(QRect(left, top, right - left, bottom - top), QRect(origin, QSize(120, 90)));
    zego_windowthumbnail_free_windows(entries);

    // The window's picture as the display shows it, once its paint arrived.
    const auto picture = [this]() {
        unsigned int listed = 0;
        ZegoThumbnailWindowInfo *list = zego_windowthumbnail_find_windows(&listed);
        QImage image;
        for (unsigned int i = 0; i < listed; ++i) {
            const ZegoThumbnailWindowInfo &entry = list[i];
            if (entry.handle == m_window->winId() && entry.thumbnailRgba) {
                image = QImage(entry.thumbnailRgba,
                               int(entry.thumbnailWidth),
                               int(entry.thumbnailHeight),
                               int(entry.thumbnailWidth) * 4,
                               QImage::Format_RGBA8888)
                                .copy();
            }
        }
        zego_windowthumbnail_free_windows(list);
        return image;
    };
    QTRY_COMPARE(QColor(picture().pixel(0, 0)), QColor(200, 30, 30));
    QCOMPARE(QColor(picture().pixel(119, 89)), QColor(30, 30, 200));
}

void tst_ZegoScreenCapture::aClosedWindowIsReportedOnce()
{
    QVERIFY(showWindow());
    const unsigned long long window = m_window->winId();
    zego_screencapture_set_target_window(window);
    QCOMPARE(zego_screencapture_start_capture(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_delivered.frameCount() >= 1, 20000);
    m_window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(
            m_delivered.errorCodes(), QList<int>{ZegoScreenCaptureCaptureErrorWindowClosed}, 20000);
    // A restart tries again, and reports again.
    zego_screencapture_stop_capture();
    zego_screencapture_start_capture();
    QTRY_COMPARE_WITH_TIMEOUT(m_delivered.errorCodes().size(), 2, 20000);
    int left = 0, top = 0, right = 0, bottom = 0;
    QCOMPARE(zego_screencapture_get_window_rect(window, &left, &top, &right, &bottom), -1);
}

QTEST_MAIN(tst_ZegoScreenCapture)
#include "tst_zegoscreencapture.moc"
