// The capture objects over the media core: the camera and microphone, an
// area of a screen or the frames the engine pushes, shown in the preview,
// handed to the frame callback as I420 and published to the media room as
// the streams the push addresses name; and the file a speaker test plays
// while the preview runs.

#include "darodukit.h"
#include "vekmediasdktest.h"

#include <generatedmedia.h>
#include <videosurface.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<std::mutex>;
using DaroduKit::callbackThread;
using DaroduKit::text;
using KitBase::Role;
using VekMediaSdk::IMediaCallBack;

enum Event {
    PushStarted = 1003,
    PushStopped = 1004,
    CameraOpened = 1007,
    MicrophoneOpened = 1008,
    FileEnded = 1012,
    NetworkError = 2001,
    CameraFailed = 2012,
    MicrophoneFailed = 2013,
};
enum Input { ScreenInput = 0, CameraInput = 1 };
enum Source { ExternalFrames = 1, ScreenArea = 2 };
enum FrameKind { ScreenFrames = 3, CameraFrames = 4 };
constexpr int i420Format = 1;
// How often a played file is looked at, and the largest frame taken.
constexpr int fileCheckMs = 100;
constexpr int largestSide = 8192;

std::atomic<int> pushedFrameCount{0};

// The files played now, by the capture playing them.
std::mutex filesMutex;
QHash<const void *, QString> playingFiles;

void setPlayingFile(const void *capture, const QString &file)
{
    Lock lock(filesMutex);
    if (file.isEmpty())
        playingFiles.remove(capture);
    else
        playingFiles.insert(capture, file);
}

bool sameCapture(const MediaCore::CaptureSettings &a, const MediaCore::CaptureSettings &b)
{
    return a.cameraId == b.cameraId && a.microphoneId == b.microphoneId && a.width == b.width
           && a.height == b.height && a.fps == b.fps && a.videoBitrateBps == b.videoBitrateBps
           && a.cameraOn == b.cameraOn && a.microphoneOn == b.microphoneOn
           && a.pictures == b.pictures;
}

/*
 * What the framework's thread and the streaming threads reach of a capture
 * object: its callbacks, its preview and the file it plays. The callbacks
 * are called under the lock, so that once replaced or released they are
 * called no more; nothing that waits for those threads is done under it.
 */
struct Outlet : std::enable_shared_from_this<Outlet>
{
    std::mutex mutex;
    VekMediaSdk::ICaptureCallback *events = nullptr;
    IMediaCallBack *frames = nullptr;
    void *framesUserData = nullptr;
    QPointer<QWidget> preview;
    bool pictureSeen = false;
    std::shared_ptr<MediaCore::SoundFilePlayer> file;
    unsigned fileGeneration = 0;

    // On the framework's thread, later.
    void raise(int event)
    {
        std::weak_ptr<Outlet> outlet = weak_from_this();
        callbackThread().post([outlet, event] {
            if (std::shared_ptr<Outlet> alive = outlet.lock())
                alive->tell(event);
        });
    }

    void tell(int event)
    {
        Lock lock(mutex);
        if (events)
            events->OnCaptureEvent(event, 0, nullptr, nullptr);
    }

    // A picture captured, on whichever thread captured it.
    void deliver(const QImage &picture, int kind)
    {
        QPointer<QWidget> view;
        bool first = false;
        bool wanted = false;
        {
            Lock lock(mutex);
            view = preview;
            first = !std::exchange(pictureSeen, true);
            wanted = frames != nullptr;
        }
        KitBase::showFrame(view, picture);
        if (first && kind == CameraFrames)
            raise(CameraOpened);
        if (wanted)
            handOver(picture, kind);
    }

    void handOver(const QImage &picture, int kind)
    {
        const QImage argb = picture.convertToFormat(QImage::Format_RGB32);
        const int width = argb.width();
        const int height = argb.height();
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        std::vector<uint8_t> y(std::size_t(width) * height);
        std::vector<uint8_t> u(std::size_t(chromaWidth) * chromaHeight);
        std::vector<uint8_t> v(u.size());
        libyuv::ARGBToI420(argb.constBits(),
                           int(argb.bytesPerLine()),
                           y.data(),
                           width,
                           u.data(),
                           chromaWidth,
                           v.data(),
                           chromaWidth,
                           width,
                           height);
        IMediaCallBack::MediaFrame frame;
        std::memset(&frame, 0, sizeof(frame));
        frame.mediaType = kind;
        frame.format = i420Format;
        frame.width = width;
        frame.height = height;
        frame.planeY = y.data();
        frame.planeU = u.data();
        frame.planeV = v.data();
        frame.strideY = width;
        frame.strideU = chromaWidth;
        frame.strideV = chromaWidth;
        Lock lock(mutex);
        if (frames)
            frames->OnMediaCallBack(frame, framesUserData);
    }

    // Looks at the played file until it has ended, on the framework's
    // thread.
    void watchFile(unsigned generation)
    {
        std::weak_ptr<Outlet> outlet = weak_from_this();
        callbackThread().postAfter(fileCheckMs, [outlet, generation] {
            std::shared_ptr<Outlet> alive = outlet.lock();
            if (!alive)
                return;
            std::shared_ptr<MediaCore::SoundFilePlayer> played;
            {
                Lock lock(alive->mutex);
                if (alive->fileGeneration != generation)
                    return;
                played = alive->file;
            }
            if (!played)
                return;
            if (played->finished()) {
                setPlayingFile(alive.get(), QString());
                alive->tell(FileEnded);
                return;
            }
            alive->watchFile(generation);
        });
    }
};

class LiveCapture final : public VekMediaSdk::ILiveCapture
{
public:
    explicit LiveCapture(const char *journalName)
        : m_name(journalName)
    {
        DaroduKit::objectMade();
    }

    void SetCaptureCallback(VekMediaSdk::ICaptureCallback *callback, int flags) override
    {
        call("SetCaptureCallback", Role{"callback", callback}, flags);
        Lock lock(m_outlet->mutex);
        m_outlet->events = callback;
    }

    void SetMediaCallback(IMediaCallBack *callback, int kind, void *userData) override
    {
        call("SetMediaCallback", Role{"callback", callback}, kind, Role{"context", userData});
        Lock lock(m_outlet->mutex);
        m_outlet->frames = callback;
        m_outlet->framesUserData = userData;
    }

    void Release() override
    {
        call("Release");
        m_previewing = m_pushing = false;
        m_file.clear();
        update();
        {
            Lock lock(m_outlet->mutex);
            m_outlet->events = nullptr;
            m_outlet->frames = nullptr;
        }
        KitBase::attachSurface(preview(), nullptr, QString());
        DaroduKit::objectReleased();
        delete this;
    }

    void SetMicrophone(const char *microphoneId) override
    {
        call("SetMicrophone", microphoneId);
        m_microphone = text(microphoneId);
        update();
    }

    void EnableSpeakerCapture(bool on, const char *deviceName) override
    {
        // The media core captures no speaker's sound: the call is
        // journaled only.
        call("EnableSpeakerCapture", on, deviceName);
    }

    void SetEncodeParam(int width, int height, int frameRate) override
    {
        call("SetEncodeParam", width, height, frameRate);
        setFormat(&m_encodeSize, &m_encodeFps, width, height, frameRate);
    }

    void SetBitrate(int bitrate) override
    {
        call("SetBitrate", bitrate);
        if (bitrate > 0)
            m_bitrateBps = bitrate;
        update();
    }

    void SetPreviewView(void *view) override
    {
        call("SetPreviewView", Role{"view", view});
        QWidget *widget = static_cast<QWidget *>(view);
        const QPointer<QWidget> old = preview();
        {
            Lock lock(m_outlet->mutex);
            m_outlet->preview = widget;
        }
        KitBase::attachSurface(old, widget, surfaceContent());
    }

    void SetVideoInput(int input) override
    {
        call("SetVideoInput", input);
        m_input = input == CameraInput ? CameraInput : ScreenInput;
        KitBase::attachSurface(preview(), preview(), surfaceContent());
        update();
    }

    void SetMicrophoneVolume(bool mute, int volume) override
    {
        call("SetMicrophoneVolume", mute, volume);
        m_microphoneMuted = mute;
        m_microphoneVolume = qBound(0, volume, 100);
        update();
    }

    void GetMicrophoneVolume(bool *mute, int *volume) override
    {
        call("GetMicrophoneVolume");
        if (mute)
            *mute = m_microphoneMuted;
        if (volume)
            *volume = m_microphoneVolume;
    }

    void MuteAudio(bool mute) override
    {
        call("MuteAudio", mute);
        m_audioMuted = mute;
        update();
    }

    int GetCaptureLevel() override
    {
        if (m_microphoneMuted || m_audioMuted)
            return 0;
        float level = 0;
        if (m_session && !m_published.isEmpty())
            level = m_session->publishedLevel(m_published.constBegin().key());
        else if (m_localMicrophone)
            level = m_localMicrophone->microphoneLevel();
        return qBound(0, int(level * m_microphoneVolume / 100), 100);
    }

    void GetStatistics(VekMediaSdk::CaptureMediaStatistics *statistics) override
    {
        if (!statistics)
            return;
        std::memset(statistics, 0, sizeof(*statistics));
        if (!m_session || m_published.isEmpty())
            return;
        const MediaCore::Quality quality
                = m_session->publishQuality(m_published.constBegin().key());
        statistics->audioSentBitrate = float(quality.audioKbps);
        statistics->videoSentBitrate = float(quality.videoKbps);
        statistics->audioExpectedBitrate
                = float(MediaCore::CaptureSettings().audioBitrateBps) / 1000;
        statistics->videoExpectedBitrate = float(m_bitrateBps) / 1000;
        statistics->videoFrameRate = float(quality.fps);
        statistics->quality = gradeOf(quality);
    }

    void StartPreview() override
    {
        call("StartPreview");
        m_previewing = true;
        {
            Lock lock(m_outlet->mutex);
            m_outlet->pictureSeen = false;
        }
        KitBase::attachSurface(preview(), preview(), surfaceContent());
        // A preview started again plays its file from the start.
        stopFile();
        update();
    }

    void StopPreview(bool keepLastFrame) override
    {
        call("StopPreview", keepLastFrame);
        m_previewing = false;
        if (!keepLastFrame)
            KitBase::attachSurface(preview(), nullptr, QString());
        update();
    }

    void StartPush() override
    {
        call("StartPush");
        m_pushing = true;
        m_pushRefusedTold = false;
        update();
    }

    void StopPush() override
    {
        call("StopPush");
        const bool wasPushing = std::exchange(m_pushing, false);
        update();
        if (wasPushing)
            m_outlet->raise(PushStopped);
    }

    void AddPushUrl(const char *url) override
    {
        call("AddPushUrl", url);
        const QString address = text(url);
        if (!address.isEmpty() && !m_urls.contains(address))
            m_urls.append(address);
        update();
    }

    void ClearPushUrls() override
    {
        call("ClearPushUrls");
        m_urls.clear();
        update();
    }

    void MutePushVideo(const char *url, bool mute) override
    {
        call("MutePushVideo", url, mute);
        if (mute)
            m_videoMuted.insert(text(url));
        else
            m_videoMuted.remove(text(url));
        update();
    }

    void SetCamera(const char *cameraId) override
    {
        call("SetCamera", cameraId);
        m_camera = text(cameraId);
        update();
    }

    void SetCaptureParam(int width, int height, int frameRate) override
    {
        call("SetCaptureParam", width, height, frameRate);
        setFormat(&m_captureSize, &m_captureFps, width, height, frameRate);
    }

    int StartFilePlay(VekMediaSdk::FilePlayInfo *file) override
    {
        if (!file) {
            call("StartFilePlay", KitBase::Raw{QStringLiteral("null")});
            return -1;
        }
        // The path field may fill its bytes without an end.
        const QString path
                = QString::fromUtf8(file->path, int(qstrnlen(file->path, sizeof(file->path))));
        call("StartFilePlay", path.toUtf8().constData(), double(file->volume));
        if (!QFileInfo(path).isReadable())
            return -1;
        stopFile();
        m_file = path;
        m_fileVolume = qBound(0.0f, file->volume, 1.0f);
        m_fileId = ++m_lastFileId;
        update();
        return m_fileId;
    }

    void StopFilePlay(int id) override
    {
        call("StopFilePlay", id);
        if (id <= 0 || id != m_fileId)
            return;
        m_file.clear();
        m_fileId = 0;
        update();
    }

    void SetTestSwitch(bool on) override
    {
        // Journaled only: the preview shows what is captured either way.
        call("SetTestSwitch", on);
    }

    void SetScreenArea(int screen, int x, int y, int width, int height, int frameRate) override
    {
        call("SetScreenArea", screen, x, y, width, height, frameRate);
        m_screen = screen;
        m_area = QRect(x, y, width, height);
        if (frameRate > 0)
            m_screenFps = frameRate;
        update();
    }

    void SetCaptureSource(int source) override
    {
        call("SetCaptureSource", source);
        m_source = source == ExternalFrames ? ExternalFrames : ScreenArea;
        update();
    }

    void SetClassModeFlag(bool on) override
    {
        // Journaled only: a class's capture is captured as any other.
        call("SetClassModeFlag", on);
    }

    void PushExternalFrame(IMediaCallBack::MediaFrame *frame) override
    {
        ++pushedFrameCount;
        if (m_input != ScreenInput || m_source != ExternalFrames)
            return;
        const QImage picture = pictureOf(frame);
        if (picture.isNull())
            return;
        m_feed->push(picture);
        m_outlet->deliver(picture, ScreenFrames);
    }

private:
    ~LiveCapture() = default;

    template<typename... Args>
    void call(const char *operation, const Args &...args)
    {
        const QByteArray name = m_name + '.' + operation;
        DaroduKit::record(name.constData(), args...);
    }

    // A size and rate given; values that are not above 0 leave theirs.
    void setFormat(QSize *size, int *fps, int width, int height, int frameRate)
    {
        if (width > 0 && height > 0)
            *size = QSize(width, height);
        if (frameRate > 0)
            *fps = frameRate;
        update();
    }

    QPointer<QWidget> preview() const
    {
        Lock lock(m_outlet->mutex);
        return m_outlet->preview;
    }

    QString surfaceContent() const
    {
        return QString::fromLatin1(m_input == CameraInput ? "preview" : "screen");
    }

    static int gradeOf(const MediaCore::Quality &quality)
    {
        if (quality.packetLossRate < 0.02 && quality.rttMs < 300)
            return 1;
        if (quality.packetLossRate < 0.1 && quality.rttMs < 800)
            return 2;
        return 3;
    }

    // An I420 frame of the engine as a picture; a null one for a record
    // the framework does not take.
    static QImage pictureOf(const IMediaCallBack::MediaFrame *frame)
    {
        if (!frame || frame->format != i420Format || frame->width <= 0 || frame->height <= 0
            || frame->width > largestSide || frame->height > largestSide || !frame->planeY
            || !frame->planeU || !frame->planeV || frame->strideY < frame->width
            || frame->strideU < (frame->width + 1) / 2 || frame->strideV < (frame->width + 1) / 2)
            return QImage();
        QImage picture(frame->width, frame->height, QImage::Format_RGB32);
        libyuv::I420ToARGB(frame->planeY,
                           frame->strideY,
                           frame->planeU,
                           frame->strideU,
                           frame->planeV,
                           frame->strideV,
                           picture.bits(),
                           int(picture.bytesPerLine()),
                           frame->width,
                           frame->height);
        return picture;
    }

    // What a push address gets of the capture.
    MediaCore::CaptureSettings settingsFor(const QString &url) const
    {
        MediaCore::CaptureSettings settings;
        settings.width = m_encodeSize.width();
        settings.height = m_encodeSize.height();
        settings.fps = m_encodeFps;
        settings.videoBitrateBps = m_bitrateBps;
        settings.generatedColour = DaroduKit::generatedColour();
        settings.generatedToneHz = DaroduKit::generatedToneHz();
        settings.stampTime = GeneratedMedia::stampsPictures();
        const bool videoOn = !m_videoMuted.contains(url);
        if (m_input == CameraInput) {
            settings.cameraId = DaroduKit::coreCameraId(m_camera);
            settings.cameraOn = videoOn && !m_camera.isEmpty();
        } else {
            settings.pictures = m_feed;
            settings.cameraOn = videoOn;
        }
        settings.microphoneId = DaroduKit::coreMicrophoneId(m_microphone);
        settings.microphoneOn = !m_microphone.isEmpty() && !m_audioMuted && !m_microphoneMuted;
        return settings;
    }

    void update()
    {
        updatePush();
        updateLocalCamera();
        updateLocalMicrophone();
        updateFile();
        updateScreen();
    }

    // --- Publishing ------------------------------------------------------------

    void updatePush()
    {
        if (!m_pushing || m_urls.isEmpty()) {
            m_session.reset();
            m_published.clear();
            return;
        }
        if (!m_session && !openSession())
            return;
        QHash<QString, MediaCore::CaptureSettings> wanted;
        for (const QString &url : qAsConst(m_urls))
            wanted.insert(DaroduKit::streamOfUrl(url), settingsFor(url));
        for (auto it = m_published.begin(); it != m_published.end();) {
            if (wanted.contains(it.key())) {
                ++it;
                continue;
            }
            m_session->unpublish(it.key());
            it = m_published.erase(it);
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const auto published = m_published.constFind(it.key());
            if (published == m_published.cend())
                publish(it.key(), it.value());
            else if (!sameCapture(*published, *it))
                m_session->updateCapture(it.key(), *it);
            m_published.insert(it.key(), *it);
        }
    }

    bool openSession()
    {
        const DaroduKit::MediaRoom room = DaroduKit::mediaRoom();
        if (room.address.isEmpty() || room.conference.isEmpty()) {
            if (!std::exchange(m_pushRefusedTold, true)) {
                std::fprintf(stderr,
                             "vekmediasdk: nowhere to push: no media room server or conference\n");
                m_outlet->raise(NetworkError);
            }
            return false;
        }
        std::weak_ptr<Outlet> outlet = m_outlet;
        MediaCore::Events events;
        events.published = [outlet](const QString &, MediaCore::Code code, const QString &reason) {
            std::shared_ptr<Outlet> alive = outlet.lock();
            if (!alive)
                return;
            if (code == MediaCore::Ok) {
                alive->raise(PushStarted);
                return;
            }
            std::fprintf(stderr, "vekmediasdk: the push fails: %s\n", qPrintable(reason));
            alive->raise(code == MediaCore::PipelineFailed ? CameraFailed : NetworkError);
        };
        events.lost = [outlet](const QString &reason) {
            std::fprintf(stderr, "vekmediasdk: the push is lost: %s\n", qPrintable(reason));
            if (std::shared_ptr<Outlet> alive = outlet.lock())
                alive->raise(NetworkError);
        };
        m_session = std::make_unique<MediaCore::Session>(std::move(events));
        m_session->open(QUrl(room.address), room.conference, room.pin, room.token);
        return true;
    }

    void publish(const QString &streamId, const MediaCore::CaptureSettings &settings)
    {
        // The first stream's pictures of the camera are the preview's; the
        // screen's are shown as they are grabbed.
        MediaCore::FrameSink preview = [](const QImage &) {
        };
        if (m_input == CameraInput && m_published.isEmpty()) {
            std::weak_ptr<Outlet> outlet = m_outlet;
            preview = [outlet](const QImage &picture) {
                if (std::shared_ptr<Outlet> alive = outlet.lock())
                    alive->deliver(picture, CameraFrames);
            };
        }
        m_session->publish(streamId, settings, std::move(preview));
        if (settings.microphoneOn)
            m_outlet->raise(MicrophoneOpened);
    }

    // --- Local capture while nothing is published --------------------------------

    MediaCore::CaptureSettings localSettings() const
    {
        MediaCore::CaptureSettings settings = settingsFor(QString());
        settings.width = m_captureSize.width();
        settings.height = m_captureSize.height();
        settings.fps = m_captureFps;
        return settings;
    }

    void updateLocalCamera()
    {
        const bool needed
                = m_previewing && !m_session && m_input == CameraInput && !m_camera.isEmpty();
        MediaCore::CaptureSettings settings = localSettings();
        settings.microphoneOn = false;
        settings.cameraOn = true;
        if (!needed || (m_localCamera && !sameCapture(settings, m_localCameraSettings)))
            m_localCamera.reset();
        if (!needed || m_localCamera)
            return;
        std::weak_ptr<Outlet> outlet = m_outlet;
        auto camera = std::make_unique<MediaCore::LocalCapture>(
                settings, [outlet](const QImage &picture) {
                    if (std::shared_ptr<Outlet> alive = outlet.lock())
                        alive->deliver(picture, CameraFrames);
                });
        QString error;
        if (!camera->start(&error)) {
            std::fprintf(stderr, "vekmediasdk: the camera does not open: %s\n", qPrintable(error));
            m_outlet->raise(CameraFailed);
            return;
        }
        m_localCamera = std::move(camera);
        m_localCameraSettings = settings;
    }

    void updateLocalMicrophone()
    {
        const bool needed = m_previewing && !m_session && !m_microphone.isEmpty();
        MediaCore::CaptureSettings settings = localSettings();
        settings.cameraOn = false;
        settings.microphoneOn = true;
        if (!needed || (m_localMicrophone && !sameCapture(settings, m_localMicrophoneSettings)))
            m_localMicrophone.reset();
        if (!needed || m_localMicrophone)
            return;
        auto microphone = std::make_unique<MediaCore::LocalCapture>(settings, nullptr);
        QString error;
        if (!microphone->start(&error)) {
            std::fprintf(
                    stderr, "vekmediasdk: the microphone does not open: %s\n", qPrintable(error));
            m_outlet->raise(MicrophoneFailed);
            return;
        }
        m_localMicrophone = std::move(microphone);
        m_localMicrophoneSettings = settings;
        m_outlet->raise(MicrophoneOpened);
    }

    // --- The file a speaker test plays ------------------------------------------------

    void stopFile()
    {
        std::shared_ptr<MediaCore::SoundFilePlayer> ending;
        {
            Lock lock(m_outlet->mutex);
            ending = std::move(m_outlet->file);
            ++m_outlet->fileGeneration;
        }
        setPlayingFile(m_outlet.get(), QString());
    }

    void updateFile()
    {
        if (!m_previewing || m_file.isEmpty()) {
            stopFile();
            return;
        }
        {
            Lock lock(m_outlet->mutex);
            if (m_outlet->file)
                return;
        }
        auto player = std::make_shared<MediaCore::SoundFilePlayer>(
                m_file, DaroduKit::outputSettings(int(m_fileVolume * 100)));
        QString error;
        if (!player->start(&error)) {
            std::fprintf(stderr, "vekmediasdk: the file does not play: %s\n", qPrintable(error));
            return;
        }
        unsigned generation = 0;
        {
            Lock lock(m_outlet->mutex);
            m_outlet->file = player;
            generation = ++m_outlet->fileGeneration;
        }
        setPlayingFile(m_outlet.get(), m_file);
        m_outlet->watchFile(generation);
    }

    // --- An area of a screen -----------------------------------------------------------

    void updateScreen()
    {
        const bool needed = (m_previewing || m_session) && m_input == ScreenInput
                            && m_source == ScreenArea
                            && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!needed) {
            m_screenTimer.reset();
            return;
        }
        if (!m_screenTimer) {
            m_screenTimer = std::make_unique<QTimer>();
            QObject::connect(m_screenTimer.get(), &QTimer::timeout, m_screenTimer.get(), [this] {
                grabScreen();
            });
        }
        const int intervalMs = 1000 / qMax(1, m_screenFps);
        if (!m_screenTimer->isActive() || m_screenTimer->interval() != intervalMs)
            m_screenTimer->start(intervalMs);
    }

    void grabScreen()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QScreen *screen = screens.value(m_screen, QGuiApplication::primaryScreen());
        if (!screen)
            return;
        const QRect area = m_area.isEmpty() ? QRect(QPoint(), screen->geometry().size()) : m_area;
        QImage picture
                = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        if (picture.isNull())
            picture = GeneratedMedia::noScreenPicture(area.size(), m_generatedFrames++);
        if (m_session)
            m_feed->push(picture);
        m_outlet->deliver(picture, ScreenFrames);
    }

    const QByteArray m_name;
    const std::shared_ptr<Outlet> m_outlet = std::make_shared<Outlet>();
    const std::shared_ptr<MediaCore::PictureFeed> m_feed
            = std::make_shared<MediaCore::PictureFeed>();

    QString m_camera;
    QString m_microphone;
    QSize m_captureSize{640, 360};
    int m_captureFps = 15;
    QSize m_encodeSize{640, 360};
    int m_encodeFps = 15;
    int m_bitrateBps = MediaCore::CaptureSettings().videoBitrateBps;
    // Read by PushExternalFrame, which may come from any thread.
    std::atomic<int> m_input{CameraInput};
    std::atomic<int> m_source{ScreenArea};
    // The generated pictures sent for a screen that cannot be captured.
    int m_generatedFrames = 0;
    int m_screen = 0;
    QRect m_area;
    int m_screenFps = 10;
    bool m_microphoneMuted = false;
    int m_microphoneVolume = 100;
    bool m_audioMuted = false;

    bool m_previewing = false;
    bool m_pushing = false;
    bool m_pushRefusedTold = false;
    QStringList m_urls;
    QSet<QString> m_videoMuted;

    QString m_file;
    float m_fileVolume = 1.0f;
    int m_fileId = 0;
    int m_lastFileId = 0;

    // The media, ended last to first: the screen's timer before the rest.
    std::unique_ptr<MediaCore::Session> m_session;
    QHash<QString, MediaCore::CaptureSettings> m_published;
    std::unique_ptr<MediaCore::LocalCapture> m_localCamera;
    MediaCore::CaptureSettings m_localCameraSettings;
    std::unique_ptr<MediaCore::LocalCapture> m_localMicrophone;
    MediaCore::CaptureSettings m_localMicrophoneSettings;
    std::unique_ptr<QTimer> m_screenTimer;
};

} // namespace

namespace DaroduKit {

VekMediaSdk::ILiveCapture *makeCapture(const char *journalName)
{
    return new LiveCapture(journalName);
}

void resetCaptureCounts()
{
    pushedFrameCount = 0;
}

} // namespace DaroduKit

namespace VekMediaSdkTest {

QString playingFile()
{
    Lock lock(filesMutex);
    return playingFiles.isEmpty() ? QString() : playingFiles.constBegin().value();
}

int pushedFrames()
{
    return pushedFrameCount.load();
}

} // namespace VekMediaSdkTest
