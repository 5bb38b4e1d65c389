// The screen-capture library: on an X display (the xcb platform) it grabs
// the target rectangle of a display, or one window, with GetImage at the set
// rate; elsewhere it generates frames of the target's size. Frames and errors
// come from a capture thread of its own. The source list carries a picture of
// each display and window, no larger than 300 x 200.

#include "kitcore.h"
#include "zegoscreencapture.h"

#include <desktopwindows.h>
#include <generatedmedia.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace ZegoKit;

namespace {

constexpr int defaultFps = 15;
constexpr int windowWidth = 640;
constexpr int windowHeight = 360;

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> adopt(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// One connection to the X display of the calling thread's use; xcb
// connections may be shared, but each thread here keeps its own.
class XConnection
{
public:
    XConnection()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (screens.rem)
            m_screen = screens.data;
    }
    ~XConnection() { xcb_disconnect(m_connection); }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool isValid() const { return m_screen && !xcb_connection_has_error(m_connection); }
    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    QRect rootRect() const
    {
        return QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels);
    }

    // Where a display (a RandR output) lies on the root window; the whole
    // root for an output that is unknown or off.
    QRect displayRect(unsigned int output) const
    {
        auto info = adopt(xcb_randr_get_output_info_reply(
                m_connection,
                xcb_randr_get_output_info(m_connection, output, XCB_CURRENT_TIME),
                nullptr));
        if (!output || !info || info->crtc == XCB_NONE)
            return rootRect();
        auto crtc = adopt(xcb_randr_get_crtc_info_reply(
                m_connection,
                xcb_randr_get_crtc_info(m_connection, info->crtc, XCB_CURRENT_TIME),
                nullptr));
        return crtc ? QRect(crtc->x, crtc->y, crtc->width, crtc->height) : rootRect();
    }

    // A window's rectangle on the root window; null when it is gone.
    QRect windowRect(xcb_window_t window) const
    {
        auto geometry = adopt(xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (!geometry)
            return QRect();
        auto place = adopt(xcb_translate_coordinates_reply(
                m_connection,
                xcb_translate_coordinates(m_connection, window, root(), 0, 0),
                nullptr));
        if (!place)
            return QRect();
        return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    }

    // The pixels of an area of a drawable as BGRX rows packed 4 bytes a pixel.
    bool grab(xcb_drawable_t drawable, const QRect &area, std::vector<unsigned char> &pixels) const
    {
        auto image = adopt(xcb_get_image_reply(m_connection,
                                               xcb_get_image(m_connection,
                                                             XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                             drawable,
                                                             int16_t(area.x()),
                                                             int16_t(area.y()),
                                                             uint16_t(area.width()),
                                                             uint16_t(area.height()),
                                                             ~0u),
                                               nullptr));
        const size_t bytes = size_t(area.width()) * size_t(area.height()) * 4;
        if (!image || size_t(xcb_get_image_data_length(image.get())) != bytes)
            return false;
        pixels.assign(xcb_get_image_data(image.get()), xcb_get_image_data(image.get()) + bytes);
        return true;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

// The capture thread's own connection, opened at its first grab.
XConnection &captureConnection()
{
    thread_local XConnection connection;
    return connection;
}

bool onXDisplay()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

struct Capture
{
    std::mutex mutex; // held while a notification runs, so unregistering waits for it
    zego_screencapture_captured_frame_available_notify_func frameNotify = nullptr;
    void *frameUser = nullptr;
    zego_screencapture_capture_error_notify_func errorNotify = nullptr;
    void *errorUser = nullptr;
    int fps = defaultFps;
    // The target: a rectangle of a display, or a window when window is set.
    unsigned int display = 0;
    QRect rect;
    unsigned long long window = 0;
    bool grabX = false;
    bool failed = false;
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

struct Grabbed
{
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};

// The target's pixels from the X display; false when the target is gone.
bool grabTarget(const Capture &c, Grabbed &frame)
{
    const XConnection &x = captureConnection();
    if (!x.isValid())
        return false;
    if (c.window) {
        const QRect area = x.windowRect(xcb_window_t(c.window));
        frame.width = area.width();
        frame.height = area.height();
        return !area.isEmpty()
               && x.grab(xcb_window_t(c.window), QRect(QPoint(0, 0), area.size()), frame.pixels);
    }
    const QRect display = x.displayRect(c.display);
    QRect area = c.rect.isEmpty() ? display : c.rect.translated(display.topLeft());
    area &= x.rootRect();
    frame.width = area.width();
    frame.height = area.height();
    return !area.isEmpty() && x.grab(x.root(), area, frame.pixels);
}

// The generated picture, changing colour at every tick, of the target's size.
void generateFrame(const Capture &c, Grabbed &frame)
{
    frame.width = c.window ? windowWidth : c.rect.width() > 0 ? c.rect.width() : windowWidth;
    frame.height = c.window ? windowHeight : c.rect.height() > 0 ? c.rect.height() : windowHeight;
    // BGRX bytes in memory.
    const QImage image
            = GeneratedMedia::noScreenPicture(QSize(frame.width, frame.height), c.frames);
    frame.pixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
}

void tick(unsigned generation)
{
    Capture &c = capture();
    std::unique_lock<std::mutex> lock(c.mutex);
    if (!c.running || c.generation != generation)
        return;
    if (c.frameNotify && !c.failed) {
        Grabbed frame;
        if (!c.grabX) {
            generateFrame(c, frame);
        } else if (!grabTarget(c, frame)) {
            // A closed window or a removed display: reported once, then no
            // frames until the capture starts again.
            c.failed = true;
            if (c.errorNotify)
                c.errorNotify(c.window ? ZegoScreenCaptureCaptureErrorWindowClosed
                                       : ZegoScreenCaptureCaptureErrorDisplayRemoved,
                              c.errorUser);
        }
        if (!c.failed) {
            ZegoScreenCaptureVideoCaptureFormat format{};
            format.width = unsigned(frame.width);
            format.height = unsigned(frame.height);
            format.strides[0] = unsigned(frame.width * 4);
            format.video_pixel_format = AVE::PIXEL_FORMAT_BGRA32;
            c.frameNotify(frame.pixels.data(),
                          unsigned(frame.pixels.size()),
                          &format,
                          (unsigned long long)QDateTime::currentMSecsSinceEpoch(),
                          1000,
                          c.frameUser);
            ++c.frames;
        }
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
    capture().display = display;
    capture().rect = QRect(x, y, width, height);
    capture().window = 0;
    return 0;
}

int zego_screencapture_set_target_window(unsigned long long window)
{
    record("zego_screencapture_set_target_window", (long long)window);
    std::lock_guard<std::mutex> lock(capture().mutex);
    capture().window = window;
    return 0;
}

int zego_screencapture_start_capture(void)
{
    record("zego_screencapture_start_capture");
    unsigned generation = 0;
    const bool grabX = onXDisplay();
    {
        std::lock_guard<std::mutex> lock(capture().mutex);
        if (capture().running)
            return 0;
        capture().running = true;
        capture().grabX = grabX;
        capture().failed = false;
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
    const XConnection x;
    const QRect rect = onXDisplay() && x.isValid() ? x.windowRect(xcb_window_t(window)) : QRect();
    if (!left || !top || !right || !bottom)
        return -1;
    // Right and bottom lie just outside the window.
    *left = rect.x();
    *top = rect.y();
    *right = rect.x() + rect.width();
    *bottom = rect.y() + rect.height();
    return rect.isNull() ? -1 : 0;
}

namespace {

// The RandR output of the given name; 0 when there is none.
unsigned long long outputNamed(const XConnection &x, const QString &name)
{
    auto resources = adopt(xcb_randr_get_screen_resources_current_reply(
            x.get(), xcb_randr_get_screen_resources_current(x.get(), x.root()), nullptr));
    if (!resources)
        return 0;
    const xcb_randr_output_t *outputs
            = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        auto info = adopt(xcb_randr_get_output_info_reply(
                x.get(),
                xcb_randr_get_output_info(x.get(), outputs[i], resources->config_timestamp),
                nullptr));
        if (!info)
            continue;
        const QByteArray outputName(
                reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                xcb_randr_get_output_info_name_length(info.get()));
        if (QString::fromUtf8(outputName) == name)
            return outputs[i];
    }
    return 0;
}

void setTitle(ZegoThumbnailWindowInfo &entry, const QString &title)
{
    const QByteArray kept = title.toUtf8().left(int(sizeof entry.title) - 1);
    std::memcpy(entry.title, kept.constData(), size_t(kept.size()));
}

const QSize thumbnailBounds(300, 200);

// The pictures of each list handed out, kept until the list is freed.
struct Thumbnails
{
    std::mutex mutex;
    std::map<const ZegoThumbnailWindowInfo *, std::vector<QImage>> byList;
};

Thumbnails &thumbnails()
{
    static Thumbnails *state = new Thumbnails;
    return *state;
}

// A picture of an area of the drawable fitted into the thumbnail bounds, as
// RGBA bytes; null when it cannot be read.
QImage thumbnailOf(const XConnection &x, xcb_drawable_t drawable, const QRect &area)
{
    std::vector<unsigned char> pixels;
    if (area.isEmpty() || !x.grab(drawable, area, pixels))
        return QImage();
    // BGRX bytes: 32-bit pixels with the unused byte on top.
    const QImage grabbed(
            pixels.data(), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    const bool fits
            = area.width() <= thumbnailBounds.width() && area.height() <= thumbnailBounds.height();
    const QImage fitted
            = fits ? grabbed.copy()
                   : grabbed.scaled(thumbnailBounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return fitted.convertToFormat(QImage::Format_RGBA8888);
}

void setThumbnail(ZegoThumbnailWindowInfo &entry, const QImage &image, std::vector<QImage> &kept)
{
    if (image.isNull())
        return;
    kept.push_back(image);
    entry.thumbnailWidth = unsigned(image.width());
    entry.thumbnailHeight = unsigned(image.height());
    entry.thumbnailRgba = kept.back().constBits();
}

} // namespace

ZegoThumbnailWindowInfo *zego_windowthumbnail_find_windows(unsigned int *count)
{
    record("zego_windowthumbnail_find_windows");
    const QList<QScreen *> screens = qGuiApp ? QGuiApplication::screens() : QList<QScreen *>();
    std::unique_ptr<XConnection> x;
    QVector<KitBase::TitledWindow> windows;
    if (onXDisplay()) {
        x = std::make_unique<XConnection>();
        if (x->isValid())
            windows = KitBase::titledWindows();
        else
            x.reset();
    }
    const int total = screens.size() + windows.size();
    if (count)
        *count = unsigned(total);
    if (total == 0)
        return nullptr;
    // Screens in Qt's order, each named by its display; then the windows.
    auto *entries = new ZegoThumbnailWindowInfo[size_t(total)]();
    std::vector<QImage> pictures;
    for (int i = 0; i < screens.size(); ++i) {
        entries[i].handle = x ? outputNamed(*x, screens.at(i)->name()) : (unsigned long long)i;
        setTitle(entries[i], screens.at(i)->name());
        entries[i].isScreen = 1;
        if (x) {
            const QRect display = x->displayRect(unsigned(entries[i].handle)) & x->rootRect();
            setThumbnail(entries[i], thumbnailOf(*x, x->root(), display), pictures);
        }
    }
    for (int i = 0; i < windows.size(); ++i) {
        ZegoThumbnailWindowInfo &entry = entries[screens.size() + i];
        const KitBase::TitledWindow &window = windows.at(i);
        entry.handle = window.id;
        setTitle(entry, window.title);
        const QRect area = x->windowRect(window.id);
        setThumbnail(entry, thumbnailOf(*x, window.id, QRect(QPoint(0, 0), area.size())), pictures);
    }
    if (!pictures.empty()) {
        std::lock_guard<std::mutex> lock(thumbnails().mutex);
        thumbnails().byList[entries] = std::move(pictures);
    }
    return entries;
}

void zego_windowthumbnail_free_windows(ZegoThumbnailWindowInfo *windows)
{
    record("zego_windowthumbnail_free_windows", Role{"list", windows});
    {
        std::lock_guard<std::mutex> lock(thumbnails().mutex);
        thumbnails().byList.erase(windows);
    }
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
