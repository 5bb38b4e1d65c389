// The screen-capture library: generated frames of the target's size at the
// set rate, on a capture thread of its own.

#include "kitcore.h"
#include "zegoscreencapture.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstring>

using namespace ZegoKit;

namespace {

constexpr int defaultFps = 15;
constexpr int windowWidth = 640;
constexpr int windowHeight = 360;

struct Capture
{
    std::mutex mutex; // held while a notification runs, so unregistering waits for it
    zego_screencapture_captured_frame_available_notify_func frameNotify = nullptr;
    void *frameUser = nullptr;
    zego_screencapture_capture_error_notify_func errorNotify = nullptr;
    void *errorUser = nullptr;
    int fps = defaultFps;
    int width = 0;
    int height = 0;
    bool running = false;
    unsigned generation = 0;
    int frames = 0;
};

Capture &capture()
{
    static Capture *state = new Capture;
    return *state;
}

KitThread &captureThread()
{
    static KitThread *thread = new KitThread("zegoscreencapture");
    return *thread;
}

void tick(unsigned generation)
{
    Capture &c = capture();
    std::unique_lock<std::mutex> lock(c.mutex);
    if (!c.running || c.generation != generation)
        return;
    const int width = c.width > 0 ? c.width : windowWidth;
    const int height = c.height > 0 ? c.height : windowHeight;
    if (c.frameNotify) {
        QImage frame(width, height, QImage::Format_ARGB32); // BGRA bytes in memory
        frame.fill(QColor::fromHsv(c.frames * 7 % 360, 120, 220));
        ZegoScreenCaptureVideoCaptureFormat format{};
        format.width = unsigned(width);
        format.height = unsigned(height);
        format.strides[0] = unsigned(frame.bytesPerLine());
        format.video_pixel_format = AVE::PIXEL_FORMAT_BGRA32;
        c.frameNotify(frame.constBits(),
                      unsigned(frame.sizeInBytes()),
                      &format,
                      (unsigned long long)QDateTime::currentMSecsSinceEpoch(),
                      1000,
                      c.frameUser);
        ++c.frames;
    }
    const int interval = 1000 / qMax(1, c.fps);
    lock.unlock();
    captureThread().postAfter(interval, [generation] { tick(generation); });
}

} // namespace

void zego_screencapture_init(void)
{
    record("zego_screencapture_init");
}

void zego_screencapture_uninit(void)
{
    record("zego_screencapture_uninit");
    {
        std::lock_guard<std::mutex> lock(capture().mutex);
        capture().running = false;
        ++capture().generation;
    }
    captureThread().stop();
}

void zego_screencapture_set_log_level(int level, const char *folder)
{
    record("zego_screencapture_set_log_level", level, folder);
}

void zego_screencapture_reg_captured_frame_available_notify(
        zego_screencapture_captured_frame_available_notify_func notify, void *user_data)
{
    record("zego_screencapture_reg_captured_frame_available_notify",
           Role{"callback", (void *)notify},
           Role{"user", user_data});
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().frameNotify = notify;
    capture().frameUser = user_data;
}

void zego_screencapture_reg_capture_error_notify(
        zego_screencapture_capture_error_notify_func notify, void *user_data)
{
    record("zego_screencapture_reg_capture_error_notify",
           Role{"callback", (void *)notify},
           Role{"user", user_data});
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().errorNotify = notify;
    capture().errorUser = user_data;
}

void zego_screencapture_enable_click_animation(int enable)
{
    record("zego_screencapture_enable_click_animation", enable);
}

void zego_screencapture_set_cursor_visible(int visible)
{
    record("zego_screencapture_set_cursor_visible", visible);
}

void zego_screencapture_set_fps(int fps)
{
    record("zego_screencapture_set_fps", fps);
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().fps = fps > 0 ? fps : defaultFps;
}

void zego_screencapture_set_target_window_mode(int mode)
{
    record("zego_screencapture_set_target_window_mode", mode);
}

int zego_screencapture_set_target_rect(unsigned int display, int x, int y, int width, int height)
{
    record("zego_screencapture_set_target_rect", display, x, y, width, height);
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().width = width;
    capture().height = height;
    return 0;
}

int zego_screencapture_set_target_window(unsigned long long window)
{
    record("zego_screencapture_set_target_window", (long long)window);
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().width = windowWidth;
    capture().height = windowHeight;
    return 0;
}

int zego_screencapture_start_capture(void)
{
    record("zego_screencapture_start_capture");
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(capture().mutex);
        if (capture().running)
            return 0;
        capture().running = true;
        capture().frames = 0;
        generation = ++capture().generation;
    }
    captureThread().post([generation] { tick(generation); });
    return 0;
}

void zego_screencapture_stop_capture(void)
{
    record("zego_screencapture_stop_capture");
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().running = false;
    ++capture().generation;
}

void zego_screencapture_set_excluded_windows(const unsigned long long *windows, int count, int add)
{
    QStringList ids;
    for (int i = 0; windows && i < count; ++i)
        ids.append(QString::number(windows[i]));
    record("zego_screencapture_set_excluded_windows",
           Raw{QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']')},
           count,
           add);
}

int zego_screencapture_get_window_rect(
        unsigned long long window, int *left, int *top, int *right, int *bottom)
{
    record("zego_screencapture_get_window_rect", (long long)window);
    // This library lists no windows of its own.
    if (left && top && right && bottom)
        *left = *top = *right = *bottom = 0;
    return -1;
}

ZegoThumbnailWindowInfo *zego_windowthumbnail_find_windows(unsigned int *count)
{
    record("zego_windowthumbnail_find_windows");
    const QList<QScreen *> screens = qGuiApp ? QGuiApplication::screens() : QList<QScreen *>();
    if (count)
        *count = unsigned(screens.size());
    if (screens.isEmpty())
        return nullptr;
    auto *entries = new ZegoThumbnailWindowInfo[size_t(screens.size())]();
    for (int i = 0; i < screens.size(); ++i) {
        entries[i].handle = (unsigned long long)i;
        const QByteArray name
                = screens.at(i)->name().toUtf8().left(int(sizeof entries[i].title) - 1);
        std::memcpy(entries[i].title, name.constData(), size_t(name.size()));
        entries[i].isScreen = 1;
    }
    return entries;
}

void zego_windowthumbnail_free_windows(ZegoThumbnailWindowInfo *windows)
{
    record("zego_windowthumbnail_free_windows", Role{"list", windows});
    delete[] windows;
}

namespace ZegoKitTest {

void injectScreenCaptureError(ZegoScreenCaptureCaptureError error)
{
    captureThread().post([error] {
        std::lock_guard<std::mutex> lock(capture().mutex);
        if (capture().errorNotify)
            capture().errorNotify(error, capture().errorUser);
    });
}

int screenFrameCount()
{
    std::lock_guard<std::mutex> lock(capture().mutex);
    return capture().frames;
}

} // namespace ZegoKitTest
