#include "trtcscreencaptureadapter.h"

#include "clientcontext.h"
#include "trtcenginelog.h"
#include "trtcstreamcontext.h"
#include "utils/mac/machelper.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr long thumbnailWidth = 300;
constexpr long thumbnailHeight = 200;
constexpr long iconSide = 5;

bool newScreenShareMode()
{
    return ClientContext::clientContext && ClientContext::clientContext->newScreenshareFlag;
}

// A window number as the kit's view argument carries it.
trtc::TXView windowView(unsigned long long windowId)
{
    const long number = machelper::getMacWindowCGWindowID(windowId);
    return reinterpret_cast<trtc::TXView>(quintptr(number));
}

quint64 sourceNumber(const trtc::TRTCScreenCaptureSourceInfo &source)
{
    return quint64(reinterpret_cast<quintptr>(source.sourceId));
}

// The kit's thumbnail, copied before its list is released.
QPixmap thumbnailOf(const trtc::TRTCImageBuffer &pixels)
{
    if (!pixels.buffer || pixels.width == 0 || pixels.height == 0
        || pixels.length < pixels.width * pixels.height * 4)
        return QPixmap();
    const QImage image(reinterpret_cast<const uchar *>(pixels.buffer),
                       int(pixels.width),
                       int(pixels.height),
                       int(pixels.width * 4),
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

void addWindowSource(const trtc::TRTCScreenCaptureSourceInfo &source,
                     ScreenShareCaptureSourceInfo info,
                     QVector<ScreenShareCaptureSourceInfo> &windows)
{
    const unsigned int number = unsigned(sourceNumber(source));
    info.type = ScreenShareCaptureSourceTypeWindow;
    info.shareRect = machelper::getMacWindowRect(number);
    // "Editor - notes.txt" is offered as the application, "Editor": the
    // blank before the hyphen belongs to the separator, not to the name.
    const int hyphen = info.name.indexOf(QLatin1Char('-'));
    if (hyphen >= 0) {
        int end = hyphen;
        while (end > 0 && info.name.at(end - 1).isSpace())
            --end;
        info.name.truncate(end);
    }
    info.screenRect = info.shareRect;
    bool exists = false;
    bool minimised = true;
    machelper::getMacWindowStatus(number, exists, minimised);
    if (exists && !minimised)
        windows.append(info);
}

} // namespace

TRtcScreenCaptureAdapter::TRtcScreenCaptureAdapter(TRtcStreamContext *context)
    : TRtcCaptureAdapter(context)
{}

TRtcScreenCaptureAdapter::~TRtcScreenCaptureAdapter()
{
    close();
}

bool TRtcScreenCaptureAdapter::fourByThreeShare()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return true;
    if (context->appMode != AppMode1vsN && context->appMode != AppModeSmallClass)
        return true;
    if (context->appMode == AppMode1vsN)
        return false;
    const QString smallClassMode = context->getParameter(QStringLiteral("smallClassMode"));
    return smallClassMode == QLatin1String("partial") || smallClassMode == QLatin1String("super")
           || context->smallClassMode == QLatin1String("largeGroupClass");
}

trtc::TRTCVideoEncParam TRtcScreenCaptureAdapter::encoderParam() const
{
    trtc::TRTCVideoEncParam param;
    const QSize size(m_captureRect.right() - m_captureRect.left() + 1,
                     m_captureRect.bottom() - m_captureRect.top() + 1);
    param.videoResolution = getTRTCVideoResolution(size, fourByThreeShare());
    param.resMode = trtc::TRTCVideoResolutionModeLandscape;
    param.videoFps = uint32_t(qMax(0, m_fps));
    param.videoBitrate = uint32_t(qMax(0, m_bitrate / 1000));
    param.minVideoBitrate = 0;
    param.enableAdjustRes = true;
    return param;
}

void TRtcScreenCaptureAdapter::applyEncoderParam()
{
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    const trtc::TRTCVideoEncParam param = encoderParam();
    engine->setSubStreamEncoderParam(param);
    TRTC_ENGINE_LOG("TRTC set setSubStreamEncoderParam, videoBitrate=%d kbps, videoFps=%d, "
                    "videoResolution=%d",
                    int(param.videoBitrate),
                    int(param.videoFps),
                    int(param.videoResolution));
}

void TRtcScreenCaptureAdapter::selectCaptureTarget()
{
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    trtc::TRTCScreenCaptureSourceInfo source;
    trtc::RECT area;
    if (!newScreenShareMode()) {
        const QPoint position = m_captureContent.screenPos;
        const QSize size = m_captureContent.screenSize;
        source.type = trtc::TRTCScreenCaptureSourceTypeScreen;
        area.left = position.x();
        area.top = position.y();
        area.right = position.x() + size.width();
        area.bottom = position.y() + size.height();
        m_captureRect = QRect(position, size);
    } else {
        switch (m_captureSourceType) {
        case ScreenShareCaptureSourceTypeArea:
            source.type = trtc::TRTCScreenCaptureSourceTypeScreen;
            area.left = m_captureRect.left();
            area.top = m_captureRect.top();
            area.right = m_captureRect.right();
            area.bottom = m_captureRect.bottom();
            break;
        case ScreenShareCaptureSourceTypeScreen:
            source.type = trtc::TRTCScreenCaptureSourceTypeScreen;
            break;
        case ScreenShareCaptureSourceTypeWindow:
            source.type = trtc::TRTCScreenCaptureSourceTypeWindow;
            break;
        default:
            source.type = trtc::TRTCScreenCaptureSourceTypeUnknown;
            break;
        }
        // An id that is not a number selects source 0.
        source.sourceId = reinterpret_cast<trtc::TXView>(quintptr(m_captureSourceId.toULongLong()));
    }
    trtc::TRTCScreenCaptureProperty property;
    property.enableCaptureMouse = true;
    property.enableHighLight = false;
    property.enableHighPerformance = true;
    property.highLightColor = 0;
    property.highLightWidth = 0;
    property.enableCaptureChildWindow = false;
    engine->selectScreenCaptureTarget(source, area, property);
    TRTC_ENGINE_LOG("TRTC set selectScreenCaptureTarget");
    applyEncoderParam();
}

void TRtcScreenCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    const bool changed = bitrate != m_bitrate || fps != m_fps;
    m_bitrate = bitrate;
    m_fps = fps;
    if (changed && !m_stopped)
        applyEncoderParam();
}

void TRtcScreenCaptureAdapter::enablePreview(bool enable)
{
    TRTC_ENGINE_ERROR("TRTC TRtcScreenCaptureAdapter::enablePreview, enabled=%d", int(enable));
}

void TRtcScreenCaptureAdapter::enableVideo(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCaptureAdapter::enableVideo, enabled=%d, stopped=%d",
                    int(enable),
                    int(m_stopped));
    if (!enable && !m_stopped)
        stop();
}

void TRtcScreenCaptureAdapter::start()
{
    TRTC_ENGINE_LOG("TRTC TRtcScreenCaptureAdapter::start, stopped=%d, sendStreamEnabled=%d",
                    int(m_stopped),
                    int(m_sendStreamEnabled));
    if (!m_stopped)
        return;
    if (!m_sendStreamEnabled) {
        enableSendStream(false);
        return;
    }
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    selectCaptureTarget();
    trtc::TRTCVideoEncParam param = encoderParam();
    engine->startScreenCapture(nullptr, trtc::TRTCVideoStreamTypeSub, &param);
    TRTC_ENGINE_LOG("TRTC set startScreenCapture");
    m_stopped = false;
    reportPublish(true);
}

void TRtcScreenCaptureAdapter::stop()
{
    TRTC_ENGINE_LOG("TRTC TRtcScreenCaptureAdapter::stop, stopped=%d", int(m_stopped));
    if (m_stopped)
        return;
    RemoveAllExcludedShareWindow();
    if (trtc::ITRTCCloud *engine = kit())
        engine->stopScreenCapture();
    m_stopped = true;
    reportPublish(false);
}

void TRtcScreenCaptureAdapter::reset()
{
    TRtcCaptureAdapter::reset();
    if (m_stopped)
        m_captureContent = _CaptureContent();
}

void TRtcScreenCaptureAdapter::enableSendStream(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCaptureAdapter::enableSendStream, enabled=%d, sendStreamEnabled=%d",
                    int(enable),
                    int(m_sendStreamEnabled));
    trtc::ITRTCCloud *engine = storeSendSwitch(enable);
    if (!engine)
        return;
    const bool audioMute = enable ? !m_audioEnabled : true;
    engine->muteLocalAudio(audioMute);
    TRTC_ENGINE_LOG("TRTC set muteLocalAudio, mute=%d", int(audioMute));
    const bool videoOff = enable ? !m_videoEnabled : true;
    if (videoOff) {
        engine->stopScreenCapture();
        TRTC_ENGINE_LOG("TRTC set stopScreenCapture");
        return;
    }
    // Sending again: the capture that sending off stopped starts anew on
    // the same target.
    selectCaptureTarget();
    trtc::TRTCVideoEncParam param = encoderParam();
    engine->startScreenCapture(nullptr, trtc::TRTCVideoStreamTypeSub, &param);
    TRTC_ENGINE_LOG("TRTC set startScreenCapture");
}

void TRtcScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    if (content != m_captureContent)
        m_captureContent = content;
}

void TRtcScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (position == m_captureContent.screenPos && size == m_captureContent.screenSize)
        return;
    TRTC_ENGINE_LOG("TRTC TRtcScreenCaptureAdapter::updateCaptureScreen, stopped=%d, x=%d, y=%d, "
                    "width=%d, height=%d",
                    int(m_stopped),
                    position.x(),
                    position.y(),
                    size.width(),
                    size.height());
    m_captureContent.screenPos = position;
    m_captureContent.screenSize = size;
    if (m_stopped)
        start();
    else
        selectCaptureTarget();
}

void TRtcScreenCaptureAdapter::setAudioSpeakerCapture(bool capture, const char *)
{
    m_audioSpeakerCapture = capture;
}

void TRtcScreenCaptureAdapter::EnumScreenShareCaptureSourceInfoList(
        QVector<ScreenShareCaptureSourceInfo> &screens,
        QVector<ScreenShareCaptureSourceInfo> &windows)
{
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    const QList<QScreen *> qtScreens = QGuiApplication::screens();
    int screenIndex = 0;
    trtc::SIZE thumbnailSize;
    thumbnailSize.width = thumbnailWidth;
    thumbnailSize.height = thumbnailHeight;
    trtc::SIZE iconSize;
    iconSize.width = iconSide;
    iconSize.height = iconSide;
    trtc::ITRTCScreenCaptureSourceList *sources
            = engine->getScreenCaptureSources(thumbnailSize, iconSize);
    if (!sources)
        return;
    for (uint32_t i = 0; i < sources->getCount(); ++i) {
        const trtc::TRTCScreenCaptureSourceInfo source = sources->getSourceInfo(i);
        TRTC_ENGINE_LOG("TRTC set getSourceInfo, type=%d, sourceId=%d, sourceName=%s",
                        int(source.type),
                        int(sourceNumber(source)),
                        source.sourceName ? source.sourceName : "");
        ScreenShareCaptureSourceInfo info;
        info.id = QString::number(sourceNumber(source));
        info.name = QString::fromUtf8(source.sourceName ? source.sourceName : "");
        info.thumbnail = thumbnailOf(source.thumbBGRA);
        if (source.type != trtc::TRTCScreenCaptureSourceTypeScreen) {
            addWindowSource(source, info, windows);
            continue;
        }
        info.type = ScreenShareCaptureSourceTypeScreen;
        // The kit's screens are matched to Qt's by their order.
        if (screenIndex < qtScreens.size()) {
            QScreen *screen = qtScreens.at(screenIndex++);
            info.shareRect = screen->geometry();
            info.isPrimary = screen == QGuiApplication::primaryScreen();
        }
        info.screenRect = info.shareRect;
        if (info.isPrimary)
            screens.prepend(info);
        else
            screens.append(info);
    }
    sources->release();
}

void TRtcScreenCaptureAdapter::SetScreenCaptureTarget(ScreenShareCaptureSourceType type,
                                                      const QString &id,
                                                      QRect rect)
{
    m_captureSourceType = type;
    m_captureSourceId = id;
    m_captureRect = rect;
    if (!m_stopped)
        selectCaptureTarget();
}

void TRtcScreenCaptureAdapter::tellWindow(WindowCall call, unsigned long long windowId) const
{
    if (trtc::ITRTCCloud *engine = kit())
        (engine->*call)(windowView(windowId));
}

void TRtcScreenCaptureAdapter::tellAll(AllCall call) const
{
    if (trtc::ITRTCCloud *engine = kit())
        (engine->*call)();
}

void TRtcScreenCaptureAdapter::AddExculudeShareWindow(const QVector<unsigned long long> &windowIds)
{
    for (unsigned long long windowId : windowIds)
        AddExculudeShareWindow(windowId);
}

void TRtcScreenCaptureAdapter::AddExculudeShareWindow(unsigned long long windowId)
{
    tellWindow(&trtc::ITRTCCloud::addExcludedShareWindow, windowId);
    m_excludedWindows.append(windowId);
}

void TRtcScreenCaptureAdapter::RemoveExcludedShareWindow(unsigned long long windowId)
{
    tellWindow(&trtc::ITRTCCloud::removeExcludedShareWindow, windowId);
    m_excludedWindows.removeOne(windowId);
}

void TRtcScreenCaptureAdapter::RemoveAllExcludedShareWindow()
{
    tellAll(&trtc::ITRTCCloud::removeAllExcludedShareWindow);
    m_excludedWindows.clear();
}

void TRtcScreenCaptureAdapter::AddIncludedShareWindow(const QVector<unsigned long long> &windowIds)
{
    for (unsigned long long windowId : windowIds)
        AddIncludedShareWindow(windowId);
}

void TRtcScreenCaptureAdapter::AddIncludedShareWindow(unsigned long long windowId)
{
    tellWindow(&trtc::ITRTCCloud::addIncludedShareWindow, windowId);
    m_includedWindows.append(windowId);
}

void TRtcScreenCaptureAdapter::RemoveIncludedShareWindow(unsigned long long windowId)
{
    tellWindow(&trtc::ITRTCCloud::removeIncludedShareWindow, windowId);
    m_includedWindows.removeOne(windowId);
}

void TRtcScreenCaptureAdapter::RemoveAllIncludedShareWindow()
{
    tellAll(&trtc::ITRTCCloud::removeAllIncludedShareWindow);
    m_includedWindows.clear();
}
