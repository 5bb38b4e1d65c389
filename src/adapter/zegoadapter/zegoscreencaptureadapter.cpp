#include "zegoscreencaptureadapter.h"

#include "adapter/classmediaaccess.h"
#include "adapter/windowsnapshotprovider.h"
#include "adapter/zegoadapter/screenframeblend.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "adapter/zegoadapter/zegovideocapturefactory.h"
#include "clientcontext.h"
#include "mac/macutility.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"

#include <zegoavapi.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstring>

using namespace ZEGO::AV;

namespace {

// The library's log level for the adapter's captures.
constexpr int libraryLogLevel = 4;
// Target-window mode of the new screen share: the window alone, followed.
constexpr int windowTargetMode = 5;
// MixSysPlayoutWithProperty: the system's playout.
constexpr int systemPlayoutProperty = 1;

QByteArray zegoScreenCaptureAdapterUtf8(const QString &text)
{
    return text.toUtf8();
}

bool zegoScreenCaptureAdapterNewScreenShareMode()
{
    return ClientContext::clientContext && ClientContext::clientContext->newScreenshareFlag;
}

int currentInstitutionId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass ? context->currentClass->institutionId : 0;
}

// The first snapshot too large to compose is reported once a run.
std::atomic<int> s_exceedReports{0};

bool deliverToExternalDevice(const char *data,
                             int length,
                             const AVE::VideoCaptureFormat &format,
                             unsigned long long referenceTime,
                             unsigned int referenceTimeScale)
{
    ZegoExternalCaptureFactory *factory = ZegoStreamContext::getExternalCaptureFactory();
    return factory
           && factory->deliverFrame(data, length, format, referenceTime, referenceTimeScale);
}

// Registered with the library; user is the adapter.
void zego_screencapture_captured_frame_available_notify(
        const void *data,
        unsigned int length,
        const ZegoScreenCaptureVideoCaptureFormat *format,
        unsigned long long referenceTime,
        unsigned int referenceTimeScale,
        void *user)
{
    if (auto *adapter = static_cast<ZegoScreenCaptureAdapter *>(user); adapter && format)
        adapter->deliverLibraryFrame(data, length, *format, referenceTime, referenceTimeScale);
}

void zego_screencapture_capture_error_notify(ZegoScreenCaptureCaptureError error, void *user)
{
    qCWarning(lcZego) << "screenshare-process:zego_screencapture_capture_error_notify error:"
                      << int(error);
    if (auto *adapter = static_cast<ZegoScreenCaptureAdapter *>(user))
        emit adapter->signal_screenCaptureError(int(error), captureErrorName(int(error)));
}

} // namespace

ZegoScreenCaptureAdapter::ZegoScreenCaptureAdapter(ZegoStreamContext *context)
    : ZegoCaptureAdapter(context)
    , m_frameSink(&deliverToExternalDevice)
{
    zego_screencapture_init();
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    const QByteArray logFolder
            = zegoScreenCaptureAdapterUtf8(dataFolder + QStringLiteral("/zegolog/"));
    zego_screencapture_set_log_level(libraryLogLevel, logFolder.constData());
}

ZegoScreenCaptureAdapter::~ZegoScreenCaptureAdapter()
{
    // A running capture holds the library's functions with this adapter as
    // their user data: they go before the adapter does.
    stop();
    zego_screencapture_uninit();
}

// ---- Settings ----

void ZegoScreenCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    m_bitrate = bitrate;
    m_fps = fps;
}

void ZegoScreenCaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    m_encodedResolution = resolution;
}

void ZegoScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::setCaptureContent, x=%d, y=%d, w=%d, h=%d",
                    content.screenPos.x(),
                    content.screenPos.y(),
                    content.screenSize.width(),
                    content.screenSize.height());
    if (content != m_captureContent)
        m_captureContent = content;
}

void ZegoScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    m_captureContent.screenPos = position;
    m_captureContent.screenSize = size;
    m_captureRect = QRect(position, size);
    if (!m_stopped && !m_externalScreenProvider)
        updateCaptureScreen();
}

void ZegoScreenCaptureAdapter::SetScreenCaptureTarget(ScreenShareCaptureSourceType type,
                                                      const QString &id,
                                                      QRect rect)
{
    if (rect.width() == 0 || rect.height() == 0)
        return;
    m_targetType = type;
    m_targetId = id;
    m_captureRect = rect;
    if (!m_stopped && !m_externalScreenProvider)
        updateCaptureScreen();
}

void ZegoScreenCaptureAdapter::setAudioSpeakerCapture(bool capture, const char *)
{
    EnableMixSystemPlayout(capture);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMixSystemPlayout, enable=%d", capture);
    MixSysPlayoutWithProperty(capture, systemPlayoutProperty);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::MixSysPlayoutWithProperty, enable=%d", capture);
    if (!capture) {
        EnableMic(m_audioEnabled);
    } else if (!m_audioDeviceId.isEmpty()) {
        // Written back unchanged: mixing the playout in must not move the
        // microphone's level.
        const QByteArray mic = zegoScreenCaptureAdapterUtf8(m_audioDeviceId);
        SetMicDeviceVolume(mic.constData(), GetMicDeviceVolume(mic.constData()));
    }
}

// ---- Windows kept out of the picture ----

void ZegoScreenCaptureAdapter::AddExculudeShareWindow(const QVector<unsigned long long> &windowIds)
{
    for (unsigned long long windowId : windowIds)
        AddExculudeShareWindow(windowId);
}

void ZegoScreenCaptureAdapter::AddExculudeShareWindow(unsigned long long windowId)
{
    const unsigned long long number = (unsigned long)machelper::getMacWindowCGWindowID(windowId);
    zego_screencapture_set_excluded_windows(&number, 1, 1);
    m_excludedWindows.append(windowId);
}

void ZegoScreenCaptureAdapter::RemoveExcludedShareWindow(unsigned long long windowId)
{
    if (QWidget::find(WId(windowId))) {
        const unsigned long long number
                = (unsigned long)machelper::getMacWindowCGWindowID(windowId);
        zego_screencapture_set_excluded_windows(&number, 1, 0);
    }
    m_excludedWindows.removeOne(windowId);
}

void ZegoScreenCaptureAdapter::RemoveAllExcludedShareWindow()
{
    const QVector<unsigned long long> listed = m_excludedWindows;
    for (unsigned long long windowId : listed)
        RemoveExcludedShareWindow(windowId);
    m_excludedWindows.clear();
}

void ZegoScreenCaptureAdapter::AddIncludedShareWindow(const QVector<unsigned long long> &windowIds)
{
    for (unsigned long long windowId : windowIds)
        AddIncludedShareWindow(windowId);
}

void ZegoScreenCaptureAdapter::AddIncludedShareWindow(unsigned long long windowId)
{
    m_includedWindows.append(windowId);
}

void ZegoScreenCaptureAdapter::RemoveIncludedShareWindow(unsigned long long windowId)
{
    m_includedWindows.removeOne(windowId);
}

void ZegoScreenCaptureAdapter::RemoveAllIncludedShareWindow()
{
    m_includedWindows.clear();
}

// ---- Sources and providers ----

void ZegoScreenCaptureAdapter::EnumScreenShareCaptureSourceInfoList(
        QVector<ScreenShareCaptureSourceInfo> &screens,
        QVector<ScreenShareCaptureSourceInfo> &windows)
{
    unsigned int count = 0;
    ZegoThumbnailWindowInfo *entries = zego_windowthumbnail_find_windows(&count);
    const QList<QScreen *> qtScreens = QGuiApplication::screens();
    const QScreen *primary = QGuiApplication::primaryScreen();
    int screenIndex = 0;
    for (unsigned int i = 0; entries && i < count; ++i) {
        const ZegoThumbnailWindowInfo &entry = entries[i];
        ScreenShareCaptureSourceInfo info;
        info.name = QString::fromUtf8(entry.title, int(qstrnlen(entry.title, sizeof entry.title)));
        info.id = QString::number(entry.handle);
        if (entry.thumbnailRgba && entry.thumbnailWidth > 0 && entry.thumbnailHeight > 0) {
            const QImage thumbnail(entry.thumbnailRgba,
                                   int(entry.thumbnailWidth),
                                   int(entry.thumbnailHeight),
                                   int(entry.thumbnailWidth) * 4,
                                   QImage::Format_RGBA8888);
            info.thumbnail = QPixmap::fromImage(thumbnail.copy());
        } else {
            info.thumbnail = QPixmap(QStringLiteral(":/icon/images/screenshare/%1.png")
                                             .arg(entry.isScreen ? QStringLiteral("sharescreen")
                                                                 : QStringLiteral("sharewindow")));
        }
        if (!entry.isScreen) {
            info.type = ScreenShareCaptureSourceTypeWindow;
            int left = 0, top = 0, right = 0, bottom = 0;
            zego_screencapture_get_window_rect(entry.handle, &left, &top, &right, &bottom);
            info.shareRect = info.screenRect
                    = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            windows.append(info);
            continue;
        }
        info.type = ScreenShareCaptureSourceTypeScreen;
        const QScreen *screen
                = screenIndex < qtScreens.size() ? qtScreens.at(screenIndex) : nullptr;
        ++screenIndex;
        if (screen) {
            info.shareRect = info.screenRect = screen->geometry();
            info.isPrimary = screen == primary;
        }
        if (info.isPrimary)
            screens.prepend(info);
        else
            screens.append(info);
    }
    zego_windowthumbnail_free_windows(entries);
}

void ZegoScreenCaptureAdapter::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::setExternalScreenProvider, provider=%p",
                    static_cast<void *>(provider));
    m_externalScreenProvider = provider;
    if (m_stopped)
        return;
    if (!provider) {
        startDefaultScreenCapture();
        return;
    }
    stopDefaultScreenCapture();
    startExternalProvider();
}

void ZegoScreenCaptureAdapter::setWindowScreenProvider(WindowSnapShotProvider *provider)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::setWindowScreenProvider, provider=%p",
                    static_cast<void *>(provider));
    {
        QMutexLocker locker(&m_frameLock);
        m_windowScreenProvider = provider;
        if (provider && !m_compositionBuffer)
            m_compositionBuffer.reset(new unsigned char[size_t(m_compositionCapacity)]());
    }
    if (provider)
        provider->start();
}

void ZegoScreenCaptureAdapter::startExternalProvider()
{
    connect(m_externalScreenProvider,
            &WindowSnapShotProvider::signal_imageAvailable,
            this,
            &ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable,
            Qt::UniqueConnection);
    m_externalScreenProvider->start();
}

void ZegoScreenCaptureAdapter::stopExternalProvider()
{
    disconnect(m_externalScreenProvider,
               &WindowSnapShotProvider::signal_imageAvailable,
               this,
               &ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable);
    m_externalScreenProvider->stop();
}

// ---- Configuring the capture ----

QSize ZegoScreenCaptureAdapter::normalizeScreenEncodedResolution(const QSize &size)
{
    return QSize(size.width() / 4 * 4, size.height() / 4 * 4);
}

int ZegoScreenCaptureAdapter::calcBitrateByResolution(const QSize &size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels >= 2073600)
        return 2000000;
    if (pixels >= 921600)
        return 1500000;
    if (pixels >= 786432)
        return 1300000;
    if (pixels >= 518400)
        return 1000000;
    if (pixels >= 230400)
        return 600000;
    if (pixels >= 153600)
        return 500000;
    if (pixels >= 57600)
        return 300000;
    return 0;
}

void ZegoScreenCaptureAdapter::applyAuxiliaryEncoder(const QSize &encodeSize)
{
    SetVideoEncodeResolution(encodeSize.width(), encodeSize.height(), PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d, "
                    "channel=PUBLISH_CHN_AUX",
                    encodeSize.width(),
                    encodeSize.height());
    setEncodedResolution(encodeSize);
    const int bitrate = qMin(m_bitrate, calcBitrateByResolution(encodeSize));
    const bool ret = SetVideoBitrate(bitrate, PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetVideoBitrate, bitrate=%d, channel=PUBLISH_CHN_AUX, ret=%d",
            bitrate,
            ret);
    SetVideoFPS(m_fps, PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetVideoFPS, fps=%d, channel=PUBLISH_CHN_AUX", m_fps);
}

void ZegoScreenCaptureAdapter::updateCaptureScreen()
{
    zego_screencapture_enable_click_animation(1);
    if (m_targetType == ScreenShareCaptureSourceTypeWindow) {
        zego_screencapture_set_cursor_visible(1);
    } else {
        zego_screencapture_set_cursor_visible(m_context && m_context->isForLargeClass());
        if (currentInstitutionId() != 0)
            zego_screencapture_set_cursor_visible(1);
    }
    zego_screencapture_set_fps(m_fps);

    QSize encodeSize = normalizeScreenEncodedResolution(m_captureRect.size());
    if (!m_externalScreenProvider) {
        if (const std::optional<QSize> maxResolution = classmedia::screenShareMaxResolution()) {
            const QSize limit = *maxResolution;
            if (encodeSize.width() > limit.width() || encodeSize.height() > limit.height())
                encodeSize = limit;
        }
    }
    applyAuxiliaryEncoder(encodeSize);
    applyCaptureTarget();
}

void ZegoScreenCaptureAdapter::applyCaptureTarget()
{
    const int x = m_captureRect.x();
    const int y = m_captureRect.y();
    const int w = m_captureRect.width();
    const int h = m_captureRect.height();
    if (!zegoScreenCaptureAdapterNewScreenShareMode()) {
        const unsigned int display = ns_winutility::getMainDisplayID();
        zego_screencapture_set_target_rect(display, x, y, w, h);
        ZEGO_ENGINE_LOG(
                "ZEGO set zego_screencapture_set_target_rect, display=%u, x=%d, y=%d, w=%d, "
                "h=%d",
                display,
                x,
                y,
                w,
                h);
        return;
    }
    switch (m_targetType) {
    case ScreenShareCaptureSourceTypeWindow: {
        const unsigned long long window = m_targetId.toULongLong();
        zego_screencapture_set_target_window_mode(windowTargetMode);
        zego_screencapture_set_target_rect(0, 0, 0, 0, 0);
        zego_screencapture_set_target_window(window);
        ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_set_target_window, window=%llu", window);
        break;
    }
    case ScreenShareCaptureSourceTypeArea:
        zego_screencapture_set_target_rect(m_targetId.toUInt(), x, y, w, h);
        ZEGO_ENGINE_LOG(
                "ZEGO set zego_screencapture_set_target_rect, display=%u, x=%d, y=%d, w=%d, "
                "h=%d",
                m_targetId.toUInt(),
                x,
                y,
                w,
                h);
        break;
    default:
        // A whole screen; also before any target was chosen.
        zego_screencapture_set_target_rect(m_targetId.toUInt(), 0, 0, w, h);
        ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_set_target_rect, display=%u, x=0, y=0, w=%d, "
                        "h=%d",
                        m_targetId.toUInt(),
                        w,
                        h);
        break;
    }
}

bool ZegoScreenCaptureAdapter::_init()
{
    zego_screencapture_reg_captured_frame_available_notify(
            &zego_screencapture_captured_frame_available_notify, this);
    zego_screencapture_reg_capture_error_notify(&zego_screencapture_capture_error_notify, this);
    watchCaptureEvents(true);
    return true;
}

void ZegoScreenCaptureAdapter::watchCaptureEvents(bool watch)
{
    // Each connection exists once however often the capture starts.
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(this,
               &CaptureAdapter::signal_screenCaptureError,
               this,
               &ZegoScreenCaptureAdapter::onScreenCaptureError);
    disconnect(hub,
               &NotificationCenter::signal_unlockDesktop,
               this,
               &ZegoScreenCaptureAdapter::onUnlockDesktop);
    disconnect(hub,
               &NotificationCenter::signal_lockDesktop,
               this,
               &ZegoScreenCaptureAdapter::onLockDesktop);
    if (!watch)
        return;
    connect(this,
            &CaptureAdapter::signal_screenCaptureError,
            this,
            &ZegoScreenCaptureAdapter::onScreenCaptureError);
    connect(hub,
            &NotificationCenter::signal_unlockDesktop,
            this,
            &ZegoScreenCaptureAdapter::onUnlockDesktop);
    connect(hub,
            &NotificationCenter::signal_lockDesktop,
            this,
            &ZegoScreenCaptureAdapter::onLockDesktop);
}

bool ZegoScreenCaptureAdapter::_startCaputerScreen()
{
    updateCaptureScreen();
    zego_screencapture_start_capture();
    ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_start_capture");
    return true;
}

bool ZegoScreenCaptureAdapter::_uninit()
{
    // Once unregistered the library calls neither function again.
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_reg_capture_error_notify(nullptr, nullptr);
    RemoveAllIncludedShareWindow();
    zego_screencapture_stop_capture();
    ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_stop_capture");
    RemoveAllExcludedShareWindow();
    watchCaptureEvents(false);
    return true;
}

void ZegoScreenCaptureAdapter::startDefaultScreenCapture()
{
    _init();
    _startCaputerScreen();
}

void ZegoScreenCaptureAdapter::stopDefaultScreenCapture()
{
    _uninit();
}

// ---- Life ----

bool ZegoScreenCaptureAdapter::keepsCameraOn() const
{
    return zegoScreenCaptureAdapterNewScreenShareMode()
           || (m_context && m_context->isForLargeClass());
}

void ZegoScreenCaptureAdapter::start()
{
    if (!m_stopped)
        return;
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::start, stop=%d, externalScreenProvider=%p, "
                    "streamId=%s, sendStreamEnabled=%d",
                    m_stopped,
                    static_cast<void *>(m_externalScreenProvider),
                    zegoScreenCaptureAdapterUtf8(m_publishStreamId).constData(),
                    m_sendStreamEnabled);
    m_lastCaptureError = 0;
    m_captureRestartCount = 0;
    m_desktopUnlocked = true;
    if (m_externalScreenProvider) {
        startExternalProvider();
        applyAuxiliaryEncoder(normalizeScreenEncodedResolution(m_captureContent.screenSize));
    } else {
        startDefaultScreenCapture();
    }
    if (!keepsCameraOn()) {
        // The camera pauses while the screen is shared.
        EnableCamera(false, PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableCamera, enable=%d", false);
    }
    if (!m_publishStreamId.isEmpty() && m_sendStreamEnabled)
        startPublish();
    m_stopped = false;
}

void ZegoScreenCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::stop, stop=%d, externalScreenProvider=%p, "
                    "streamId=%s",
                    m_stopped,
                    static_cast<void *>(m_externalScreenProvider),
                    zegoScreenCaptureAdapterUtf8(m_publishStreamId).constData());
    if (!keepsCameraOn()) {
        EnableCamera(m_videoEnabled, PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableCamera, enable=%d", m_videoEnabled);
    }
    EnableMixSystemPlayout(false);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMixSystemPlayout, enable=%d", false);
    MixSysPlayoutWithProperty(false, systemPlayoutProperty);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::MixSysPlayoutWithProperty, enable=%d", false);
    EnableMic(m_audioEnabled);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMic, enable=%d", m_audioEnabled);
    stopPublish();
    if (m_externalScreenProvider)
        stopExternalProvider();
    else
        stopDefaultScreenCapture();
    m_stopped = true;
    m_lastCaptureError = 0;
}

void ZegoScreenCaptureAdapter::reset()
{
    ZegoCaptureAdapter::reset();
    if (m_stopped)
        resetCaptureContent();
}

void ZegoScreenCaptureAdapter::startPublish()
{
    ZEGO_ENGINE_LOG("ZEGO ZegoScreenCaptureAdapter::startPublish");
    const QByteArray streamId = zegoScreenCaptureAdapterUtf8(m_publishStreamId);
    const QString server = m_context ? m_context->streamServerUrl() : QString();
    if (m_context && m_context->isForLargeClass() && !server.isEmpty()) {
        const QByteArray target
                = zegoScreenCaptureAdapterUtf8(server + QLatin1Char('/') + m_publishStreamId);
        SetCustomPublishTarget(target.constData(), PUBLISH_CHN_AUX);
        ZEGO_ENGINE_LOG(
                "ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=%s, channel=PUBLISH_CHN_AUX",
                target.constData());
    } else {
        SetCustomPublishTarget(nullptr, PUBLISH_CHN_AUX);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=null, "
                        "channel=PUBLISH_CHN_AUX");
    }
    StartPublish2(streamId.constData(), streamId.constData(), 0, nullptr, PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StartPublish2, streamid=%s, channel=PUBLISH_CHN_AUX",
                    streamId.constData());
    if (!keepsCameraOn()) {
        // The share's sound goes out as a stream of its own on the main
        // channel, whose camera is off meanwhile.
        EnableMic(m_audioEnabled);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMic, enable=%d", m_audioEnabled);
        const QByteArray audioId
                = zegoScreenCaptureAdapterUtf8(QStringLiteral("audio_%1").arg(m_publishStreamId));
        StartPublish2(audioId.constData(), audioId.constData(), 0, nullptr, PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StartPublish2, streamid=%s, channel=PUBLISH_CHN_MAIN",
                        audioId.constData());
    }
    reportPublish(true);
}

void ZegoScreenCaptureAdapter::stopPublish()
{
    SetCustomPublishTarget(nullptr, PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmpurl=null, channel=PUBLISH_CHN_AUX");
    StopPublish(0, nullptr, PUBLISH_CHN_AUX);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPublish, channel=PUBLISH_CHN_AUX");
    reportPublish(false);
}

// ---- Frames ----

unsigned char *ZegoScreenCaptureAdapter::getWindowScreenBuffer(int &capacity)
{
    capacity = m_compositionCapacity;
    return m_compositionBuffer.get();
}

void ZegoScreenCaptureAdapter::setWindowScreenBuffer(unsigned char *buffer, int capacity)
{
    m_compositionBuffer.reset(buffer);
    m_compositionCapacity = capacity;
}

void ZegoScreenCaptureAdapter::setFrameSink(FrameSink sink)
{
    m_frameSink = std::move(sink);
}

void ZegoScreenCaptureAdapter::deliverLibraryFrame(
        const void *data,
        unsigned int length,
        const ZegoScreenCaptureVideoCaptureFormat &format,
        unsigned long long referenceTime,
        unsigned int referenceTimeScale)
{
    if (!data || length == 0)
        return;
    AVE::VideoCaptureFormat frame;
    frame.rotation = int(format.rotation);

    QMutexLocker locker(&m_frameLock);
    WindowSnapShotProvider *overlay = m_windowScreenProvider;
    if (!overlay) {
        locker.unlock();
        frame.width = int(format.width);
        frame.height = int(format.height);
        frame.strides[0] = int(format.strides[0]);
        frame.pixel_format = int(format.video_pixel_format);
        m_frameSink(static_cast<const char *>(data),
                    int(length),
                    frame,
                    referenceTime,
                    referenceTimeScale);
        return;
    }

    int width = 0;
    int height = 0;
    int capacity = 0;
    unsigned char *buffer = getWindowScreenBuffer(capacity);
    {
        // The snapshot is valid only until the provider's next hand-out.
        QMutexLocker snapshotLocker(overlay->frameMutex());
        uchar *snapshot = nullptr;
        if (!overlay->captureImage(&snapshot, width, height) || !snapshot || width <= 0
            || height <= 0)
            return;
        const qint64 pixels = qint64(width) * height;
        const qint64 needed = pixels * 4;
        if (!buffer || needed > capacity) {
            if (pixels > maxOverlayPixels) {
                if (s_exceedReports.fetch_add(1) == 0)
                    ReportClientLog(QStringLiteral("error"),
                                    QStringLiteral("zego_window_captured_exceed_max_size"));
                return;
            }
            ReportClientLog(
                    QStringLiteral("info"),
                    QStringLiteral("zego_window_captured_need_increase_size_%1").arg(needed));
            capacity = int(needed + 4);
            setWindowScreenBuffer(new unsigned char[size_t(capacity)](), capacity);
            buffer = getWindowScreenBuffer(capacity);
        }
        std::memcpy(buffer, snapshot, size_t(needed));
    }
    ScreenFrameBlend::blend(buffer,
                            width,
                            height,
                            static_cast<const uchar *>(data),
                            int(format.height),
                            int(format.strides[0]));
    frame.width = width;
    frame.height = height;
    frame.strides[0] = width * 4;
    frame.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
    m_frameSink(reinterpret_cast<const char *>(buffer),
                width * height * 4,
                frame,
                referenceTime,
                referenceTimeScale);
}

void ZegoScreenCaptureAdapter::onExternalScreenProviderDataAvailable()
{
    WindowSnapShotProvider *provider = m_externalScreenProvider;
    if (!provider || m_stopped)
        return;
    QMutexLocker locker(provider->frameMutex());
    uchar *pixels = nullptr;
    int width = 0;
    int height = 0;
    if (!provider->captureImage(&pixels, width, height) || !pixels || width <= 0 || height <= 0)
        return;
    AVE::VideoCaptureFormat frame;
    frame.width = width;
    frame.height = height;
    frame.strides[0] = width * 4;
    frame.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
    // Straight from the provider's frame: no copy.
    m_frameSink(reinterpret_cast<const char *>(pixels),
                width * 4 * height,
                frame,
                (unsigned long long)QDateTime::currentMSecsSinceEpoch(),
                1000);
}

// ---- Failures ----

int ZegoScreenCaptureAdapter::scaledMs(int milliseconds) const
{
    return qMax(0, int(milliseconds * m_timeScale));
}

void ZegoScreenCaptureAdapter::onScreenCaptureError(int errorCode, const QString &errorName)
{
    ZEGO_ENGINE_LOG("ZEGO callback onScreenCaptureError, err=%d, errStr=%s",
                    errorCode,
                    zegoScreenCaptureAdapterUtf8(errorName).constData());
    m_lastCaptureError = errorCode;
    QTimer::singleShot(scaledMs(restartDelayMs), this, [this] {
        if (m_stopped || !m_desktopUnlocked || m_captureRestartCount >= maxCaptureRestarts)
            return;
        ++m_captureRestartCount;
        restartCapture();
    });
}

void ZegoScreenCaptureAdapter::restartCapture()
{
    zego_screencapture_stop_capture();
    ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_stop_capture");
    zego_screencapture_start_capture();
    ZEGO_ENGINE_LOG("ZEGO set zego_screencapture_start_capture");
}

void ZegoScreenCaptureAdapter::onLockDesktop()
{
    m_desktopUnlocked = false;
}

void ZegoScreenCaptureAdapter::onUnlockDesktop()
{
    m_desktopUnlocked = true;
    m_captureRestartCount = 0;
    if (!m_stopped && m_lastCaptureError != 0) {
        m_lastCaptureError = 0;
        restartCapture();
    }
}
