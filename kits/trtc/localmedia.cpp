// The kit's devices and local media over the media core: the machine's
// device lists, the camera drawn into the preview and the camera test's
// view, the microphone's level, and a sound file played on the speaker.

#include "trtckit.h"
#include "trtckittest.h"

#include <generatedmedia.h>
#include <localcamera.h>
#include <machinedevices.h>
#include <mediacore.h>
#include <videosurface.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

using namespace TRtcKit;
using KitBase::Role;

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr int kindCount = 3;
constexpr const char *previewContent = "preview";
constexpr const char *cameraTestContent = "camera test";
// How often the speaker test tells the level of what it plays.
constexpr int speakerLevelMs = 300;

MediaCore::DeviceKind deviceKind(int type)
{
    switch (type) {
    case trtc::TXMediaDeviceTypeMic:
        return MediaCore::DeviceKind::Microphone;
    case trtc::TXMediaDeviceTypeSpeaker:
        return MediaCore::DeviceKind::Speaker;
    default:
        return MediaCore::DeviceKind::Camera;
    }
}

bool knownType(int type)
{
    return type >= 0 && type < kindCount;
}

// The views the camera draws into and its last picture: read on the
// camera's thread, so under their own lock.
struct CameraViews
{
    std::mutex mutex;
    QPointer<QWidget> preview;
    QPointer<QWidget> test;
    QImage last;
    int pictures = 0;
    bool ready = false;
    // How the preview shows the picture (the camera test shows it as
    // captured).
    bool previewMirrored = false;
    int previewQuarterTurns = 0;
};

struct Media
{
    // Devices by kit type; a test's list replaces the machine's.
    QVector<MediaCore::Device> testLists[kindCount];
    bool listSet[kindCount] = {};
    QString current[kindCount];
    uint32_t volume[kindCount] = {100, 100, 100};
    bool mute[kindCount] = {};

    CameraViews views;
    bool previewing = false;
    bool cameraTesting = false;
    int width = 640;
    int height = 360;
    int fps = 15;
    std::unique_ptr<MediaCore::LocalCapture> camera;

    bool audioStarted = false;
    bool micTesting = false;
    std::unique_ptr<MediaCore::LocalCapture> microphone;
    QPointer<QTimer> micTestTimer;

    bool videoMuted = false;
    bool audioMuted = false;
    bool systemSoundMixed = false;
    int captureVolume = 100;
    // What the generated devices make.
    QRgb generatedColour = GeneratedMedia::pictureColour();
    int generatedToneHz = GeneratedMedia::toneHz();

    std::unique_ptr<MediaCore::SoundFilePlayer> speakerTest;
    QString speakerTestFile;
    QPointer<QTimer> speakerTestTimer;
};

Media &media()
{
    static Media instance;
    return instance;
}

const QVector<MediaCore::Device> &devicesOf(int type)
{
    Media &m = media();
    return m.listSet[type] ? m.testLists[type] : KitBase::machineDevices(deviceKind(type));
}

// The current device of a kind: the one chosen while it is listed, else the
// default.
MediaCore::Device currentDevice(int type)
{
    const QVector<MediaCore::Device> &list = devicesOf(type);
    for (const MediaCore::Device &device : list) {
        if (device.id == media().current[type])
            return device;
    }
    return list.value(0);
}

// The media core's id of a device: one the core does not know (a test's
// list) is captured as the generated one.
QString coreId(int type, const QString &id)
{
    return KitBase::coreDeviceId(deviceKind(type), id);
}

QTimer *gui(QPointer<QTimer> &timer, std::function<void()> tick, int intervalMs)
{
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, tick);
    }
    if (timer)
        timer->start(intervalMs);
    return timer;
}

void stopTimer(QPointer<QTimer> &timer)
{
    if (timer)
        timer->stop();
}

// --- Camera -------------------------------------------------------------------

void pictureCaptured(const QImage &picture)
{
    CameraViews &views = media().views;
    QPointer<QWidget> preview;
    QPointer<QWidget> test;
    bool first = false;
    bool mirrored = false;
    int quarterTurns = 0;
    {
        Lock lock(views.mutex);
        views.last = picture;
        ++views.pictures;
        first = !std::exchange(views.ready, true);
        preview = views.preview;
        test = views.test;
        mirrored = views.previewMirrored;
        quarterTurns = views.previewQuarterTurns;
    }
    if (preview) {
        QImage shown = mirrored ? picture.mirrored(true, false) : picture;
        if (quarterTurns != 0)
            shown = shown.transformed(QTransform().rotate(90.0 * quarterTurns));
        KitBase::showFrame(preview, shown);
    }
    KitBase::showFrame(test, picture);
    if (first)
        raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onCameraDidReady(); });
}

void stopCamera()
{
    // Outside the views' lock: the camera's last picture may wait for it.
    std::unique_ptr<MediaCore::LocalCapture> camera = std::move(media().camera);
    camera.reset();
    Lock lock(media().views.mutex);
    media().views.ready = false;
}

// What the local captures and the room's capture share.
MediaCore::CaptureSettings captureSettings()
{
    const Media &m = media();
    MediaCore::CaptureSettings settings;
    settings.cameraId = coreId(trtc::TXMediaDeviceTypeCamera,
                               currentDevice(trtc::TXMediaDeviceTypeCamera).id);
    settings.microphoneId
            = coreId(trtc::TXMediaDeviceTypeMic, currentDevice(trtc::TXMediaDeviceTypeMic).id);
    settings.width = m.width;
    settings.height = m.height;
    settings.fps = m.fps;
    settings.generatedColour = m.generatedColour;
    settings.generatedToneHz = m.generatedToneHz;
    settings.stampTime = GeneratedMedia::stampsPictures();
    return settings;
}

// The camera runs while the camera test or a preview the room does not
// capture for shows it.
void updateCamera()
{
    Media &m = media();
    const bool needed
            = m.cameraTesting || (m.previewing && !(TRtcKit::roomCaptures() && !m.videoMuted));
    if (!needed) {
        stopCamera();
        return;
    }
    if (m.camera)
        return;
    QString error;
    std::unique_ptr<MediaCore::LocalCapture> camera
            = KitBase::startCamera(captureSettings(), pictureCaptured, &error);
    if (!camera) {
        const QByteArray message = ("camera does not start: " + error).toUtf8();
        raiseLater([message](trtc::ITRTCCloudCallback *receiver) {
            receiver->onError(TXLiteAVError::ERR_CAMERA_START_FAIL, message.constData(), nullptr);
        });
        return;
    }
    m.camera = std::move(camera);
}

void restartCamera()
{
    stopCamera();
    updateCamera();
}

void showIn(QPointer<QWidget> CameraViews::*slot, QWidget *view, const char *content, bool running)
{
    CameraViews &views = media().views;
    QPointer<QWidget> old;
    {
        Lock lock(views.mutex);
        old = views.*slot;
        views.*slot = running ? view : nullptr;
    }
    if (running)
        KitBase::attachSurface(old, view, QString::fromLatin1(content));
}

// --- Microphone ------------------------------------------------------------------

// The microphone runs while the microphone test or local audio the room
// does not capture needs it.
void updateMicrophone()
{
    Media &m = media();
    if (!m.micTesting && !(m.audioStarted && !(TRtcKit::roomCaptures() && !m.audioMuted))) {
        m.microphone.reset();
        return;
    }
    if (m.microphone)
        return;
    MediaCore::CaptureSettings settings = captureSettings();
    settings.cameraOn = false;
    auto microphone = std::make_unique<MediaCore::LocalCapture>(settings, nullptr);
    QString error;
    if (!microphone->start(&error)) {
        const QByteArray message = ("microphone does not start: " + error).toUtf8();
        raiseLater([message](trtc::ITRTCCloudCallback *receiver) {
            receiver->onError(TXLiteAVError::ERR_MIC_START_FAIL, message.constData(), nullptr);
        });
        return;
    }
    m.microphone = std::move(microphone);
    raiseLater([](trtc::ITRTCCloudCallback *receiver) { receiver->onMicDidReady(); });
}

// The level as the kit tells it: what the microphone hears, at the capture
// volume, nothing while the device is muted.
uint32_t microphoneLevel()
{
    const Media &m = media();
    if (!m.microphone || m.mute[trtc::TXMediaDeviceTypeMic])
        return 0;
    return uint32_t(
            qBound(0.0f, m.microphone->microphoneLevel() * m.captureVolume / 100.0f, 100.0f));
}

void stopSpeakerTest()
{
    Media &m = media();
    stopTimer(m.speakerTestTimer);
    m.speakerTest.reset();
    m.speakerTestFile.clear();
}

// --- The device manager -------------------------------------------------------------

class DeviceInfo final : public trtc::TRTCDeviceInfo
{
public:
    explicit DeviceInfo(const MediaCore::Device &device)
        : m_id(device.id.toUtf8())
        , m_name(device.name.toUtf8())
    {}
    const char *getDevicePID() override { return m_id.constData(); }
    const char *getDeviceName() override { return m_name.constData(); }
    void release() override { delete this; }

private:
    ~DeviceInfo() override = default;
    QByteArray m_id;
    QByteArray m_name;
};

class DeviceCollection final : public trtc::TXDeviceCollectionImpl
{
public:
    explicit DeviceCollection(const QVector<MediaCore::Device> &devices)
    {
        for (const MediaCore::Device &device : devices)
            m_devices.append({device.id.toUtf8(), device.name.toUtf8()});
    }
    uint32_t getCount() override { return uint32_t(m_devices.size()); }
    const char *getDeviceName(uint32_t index) override
    {
        return index < getCount() ? m_devices.at(int(index)).second.constData() : nullptr;
    }
    const char *getDevicePID(uint32_t index) override
    {
        return index < getCount() ? m_devices.at(int(index)).first.constData() : nullptr;
    }
    void release() override { delete this; }

private:
    ~DeviceCollection() override = default;
    QVector<QPair<QByteArray, QByteArray>> m_devices;
};

class DeviceManager final : public trtc::ITXDeviceManagerImpl
{
public:
    trtc::TXDeviceCollectionImpl *getDevicesList(trtc::TXMediaDeviceType type) override
    {
        record("getDevicesList", int(type));
        return new DeviceCollection(knownType(type) ? devicesOf(type)
                                                    : QVector<MediaCore::Device>());
    }

    int setCurrentDevice(trtc::TXMediaDeviceType type, const char *deviceId) override
    {
        record("setCurrentDevice", int(type), deviceId);
        const QString id = QString::fromUtf8(deviceId);
        if (!knownType(type))
            return -1;
        bool listed = false;
        for (const MediaCore::Device &device : devicesOf(type))
            listed = listed || device.id == id;
        if (!listed)
            return -1;
        const QString previous = std::exchange(media().current[type], id);
        if (previous == id)
            return 0;
        // What runs moves to the new device.
        if (type == trtc::TXMediaDeviceTypeCamera && media().camera)
            restartCamera();
        if (type == trtc::TXMediaDeviceTypeMic && media().microphone) {
            media().microphone.reset();
            updateMicrophone();
        }
        TRtcKit::roomCaptureChanged();
        const QByteArray active = id.toUtf8();
        raiseLater([active, type](trtc::ITRTCCloudCallback *receiver) {
            receiver->onDeviceChange(active.constData(), type, trtc::TRTCDeviceStateActive);
        });
        return 0;
    }

    trtc::TRTCDeviceInfo *getCurrentDevice(trtc::TXMediaDeviceType type) override
    {
        record("getCurrentDevice", int(type));
        if (!knownType(type) || devicesOf(type).isEmpty())
            return nullptr;
        return new DeviceInfo(currentDevice(type));
    }

    int setCurrentDeviceVolume(trtc::TXMediaDeviceType type, uint32_t volume) override
    {
        record("setCurrentDeviceVolume", int(type), volume);
        if (!knownType(type) || volume > 100)
            return -1;
        media().volume[type] = volume;
        tellVolume(type);
        return 0;
    }

    uint32_t getCurrentDeviceVolume(trtc::TXMediaDeviceType type) override
    {
        record("getCurrentDeviceVolume", int(type));
        return knownType(type) ? media().volume[type] : 0;
    }

    int setCurrentDeviceMute(trtc::TXMediaDeviceType type, bool mute) override
    {
        record("setCurrentDeviceMute", int(type), mute);
        if (!knownType(type))
            return -1;
        media().mute[type] = mute;
        tellVolume(type);
        return 0;
    }

    bool getCurrentDeviceMute(trtc::TXMediaDeviceType type) override
    {
        record("getCurrentDeviceMute", int(type));
        return knownType(type) && media().mute[type];
    }

    int startCameraDeviceTest(trtc::TXView view) override
    {
        record("startCameraDeviceTest", Role{"view", view});
        if (!view)
            return -1;
        media().cameraTesting = true;
        showIn(&CameraViews::test, static_cast<QWidget *>(view), cameraTestContent, true);
        updateCamera();
        return 0;
    }

    int stopCameraDeviceTest() override
    {
        record("stopCameraDeviceTest");
        media().cameraTesting = false;
        showIn(&CameraViews::test, nullptr, cameraTestContent, false);
        updateCamera();
        return 0;
    }

    int startMicDeviceTest(uint32_t interval) override
    {
        record("startMicDeviceTest", interval);
        if (interval == 0)
            return -1;
        media().micTesting = true;
        updateMicrophone();
        gui(
                media().micTestTimer,
                [] {
                    const uint32_t level = microphoneLevel();
                    raiseLater([level](trtc::ITRTCCloudCallback *receiver) {
                        receiver->onTestMicVolume(level);
                    });
                },
                int(interval));
        return 0;
    }

    int stopMicDeviceTest() override
    {
        record("stopMicDeviceTest");
        media().micTesting = false;
        stopTimer(media().micTestTimer);
        updateMicrophone();
        return 0;
    }

    int startSpeakerDeviceTest(const char *filePath) override
    {
        record("startSpeakerDeviceTest", filePath);
        stopSpeakerTest();
        Media &m = media();
        const QString path = QString::fromUtf8(filePath);
        MediaCore::PlaySettings settings;
        settings.speakerId = coreId(trtc::TXMediaDeviceTypeSpeaker,
                                    currentDevice(trtc::TXMediaDeviceTypeSpeaker).id);
        settings.volume = m.mute[trtc::TXMediaDeviceTypeSpeaker]
                                  ? 0
                                  : int(m.volume[trtc::TXMediaDeviceTypeSpeaker]);
        auto player = std::make_unique<MediaCore::SoundFilePlayer>(path, settings);
        QString error;
        if (!player->start(&error)) {
            std::fprintf(
                    stderr, "trtckit: the speaker test does not play: %s\n", qPrintable(error));
            return -1;
        }
        m.speakerTest = std::move(player);
        m.speakerTestFile = path;
        gui(
                m.speakerTestTimer,
                [] {
                    const Media &m = media();
                    if (!m.speakerTest)
                        return;
                    if (m.speakerTest->finished()) {
                        // Played to its end: the test is over.
                        stopSpeakerTest();
                        return;
                    }
                    const uint32_t level = uint32_t(m.speakerTest->level());
                    raiseLater([level](trtc::ITRTCCloudCallback *receiver) {
                        receiver->onTestSpeakerVolume(level);
                    });
                },
                speakerLevelMs);
        return 0;
    }

    int stopSpeakerDeviceTest() override
    {
        record("stopSpeakerDeviceTest");
        stopSpeakerTest();
        return 0;
    }

private:
    // A device's volume or mute changed, as the kit tells it.
    static void tellVolume(int type)
    {
        const int volume = int(media().volume[type]);
        const bool muted = media().mute[type];
        if (type == trtc::TXMediaDeviceTypeMic)
            raiseLater([volume, muted](trtc::ITRTCCloudCallback *receiver) {
                receiver->onAudioDeviceCaptureVolumeChanged(uint32_t(volume), muted);
            });
        else if (type == trtc::TXMediaDeviceTypeSpeaker)
            raiseLater([volume, muted](trtc::ITRTCCloudCallback *receiver) {
                receiver->onAudioDevicePlayoutVolumeChanged(uint32_t(volume), muted);
            });
    }
};

} // namespace

namespace TRtcKit {

trtc::ITXDeviceManagerImpl *deviceManager()
{
    static DeviceManager instance;
    return &instance;
}

void startPreview(QWidget *view)
{
    media().previewing = true;
    showIn(&CameraViews::preview, view, previewContent, true);
    roomCaptureChanged();
}

void movePreview(QWidget *view)
{
    if (!media().previewing)
        return;
    showIn(&CameraViews::preview, view, previewContent, true);
}

void stopPreview()
{
    media().previewing = false;
    showIn(&CameraViews::preview, nullptr, previewContent, false);
    roomCaptureChanged();
}

void setPreviewRendering(bool mirrored, int quarterTurns)
{
    Lock lock(media().views.mutex);
    media().views.previewMirrored = mirrored;
    media().views.previewQuarterTurns = ((quarterTurns % 4) + 4) % 4;
}

void setVideoMuted(bool mute)
{
    media().videoMuted = mute;
    roomCaptureChanged();
}

void setCaptureFormat(int width, int height, int fps)
{
    Media &m = media();
    if (width <= 0 || height <= 0 || fps <= 0
        || (width == m.width && height == m.height && fps == m.fps))
        return;
    m.width = width;
    m.height = height;
    m.fps = fps;
    if (m.camera)
        restartCamera();
    roomCaptureChanged();
}

void startAudio()
{
    media().audioStarted = true;
    roomCaptureChanged();
}

void stopAudio()
{
    media().audioStarted = false;
    roomCaptureChanged();
}

void setAudioMuted(bool mute)
{
    media().audioMuted = mute;
    roomCaptureChanged();
}

void setSystemSoundMixed(bool mixed)
{
    media().systemSoundMixed = mixed;
    roomCaptureChanged();
}

MediaCore::CaptureSettings captureForRoom()
{
    const Media &m = media();
    MediaCore::CaptureSettings settings = captureSettings();
    settings.cameraOn = m.previewing && !m.videoMuted;
    settings.microphoneOn = m.audioStarted && !m.audioMuted;
    if (m.systemSoundMixed)
        settings.systemSound = QString::fromLatin1(MediaCore::SystemSoundSourceId);
    return settings;
}

QString speakerForRoom()
{
    return coreId(trtc::TXMediaDeviceTypeSpeaker, currentDevice(trtc::TXMediaDeviceTypeSpeaker).id);
}

void showRoomPicture(const QImage &picture)
{
    pictureCaptured(picture);
}

void localCaptureChanged()
{
    updateCamera();
    updateMicrophone();
}

void setCaptureVolume(int volume)
{
    media().captureVolume = qBound(0, volume, 100);
}

int captureVolume()
{
    return media().captureVolume;
}

QImage lastPicture()
{
    Lock lock(media().views.mutex);
    return media().views.last;
}

void stopLocalMedia()
{
    Media &m = media();
    stopSpeakerTest();
    stopTimer(m.micTestTimer);
    m.previewing = m.cameraTesting = m.audioStarted = m.micTesting = false;
    showIn(&CameraViews::preview, nullptr, previewContent, false);
    showIn(&CameraViews::test, nullptr, cameraTestContent, false);
    stopCamera();
    m.microphone.reset();
}

void resetLocalMedia()
{
    Media &m = media();
    stopLocalMedia();
    {
        Lock lock(m.views.mutex);
        m.views.last = QImage();
        m.views.pictures = 0;
        m.views.previewMirrored = false;
        m.views.previewQuarterTurns = 0;
    }
    for (int type = 0; type < kindCount; ++type) {
        m.testLists[type].clear();
        m.listSet[type] = false;
        m.current[type].clear();
        m.volume[type] = 100;
        m.mute[type] = false;
    }
    m.width = 640;
    m.height = 360;
    m.fps = 15;
    m.videoMuted = m.audioMuted = false;
    m.captureVolume = 100;
    m.generatedColour = GeneratedMedia::pictureColour();
    m.generatedToneHz = GeneratedMedia::toneHz();
}

} // namespace TRtcKit

namespace TRtcKitTest {

void setGeneratedMedia(QRgb colour, int toneHz)
{
    media().generatedColour = colour;
    media().generatedToneHz = toneHz;
}

void setDevices(trtc::TXMediaDeviceType type, const DeviceList &devices)
{
    if (!knownType(type))
        return;
    Media &m = media();
    m.testLists[type].clear();
    for (const auto &device : devices)
        m.testLists[type].append({device.first, device.second});
    m.listSet[type] = !devices.isEmpty();
}

void injectDeviceChange(const QString &deviceId,
                        trtc::TXMediaDeviceType type,
                        trtc::TRTCDeviceState state)
{
    const QByteArray id = deviceId.toUtf8();
    raiseLater([id, type, state](trtc::ITRTCCloudCallback *receiver) {
        receiver->onDeviceChange(id.constData(), type, state);
    });
}

QString drawnInto(QWidget *view)
{
    const VideoSurface *surface = view ? VideoSurface::of(view) : nullptr;
    return surface ? surface->content() : QString();
}

int capturedPictures()
{
    Lock lock(media().views.mutex);
    return media().views.pictures;
}

bool cameraRunning()
{
    return media().camera != nullptr || (roomCaptures() && captureForRoom().cameraOn);
}

bool microphoneRunning()
{
    return media().microphone != nullptr || (roomCaptures() && captureForRoom().microphoneOn);
}

bool localVideoMuted()
{
    return media().videoMuted;
}

bool localAudioMuted()
{
    return media().audioMuted;
}

QString speakerTestFile()
{
    return media().speakerTestFile;
}

} // namespace TRtcKitTest
