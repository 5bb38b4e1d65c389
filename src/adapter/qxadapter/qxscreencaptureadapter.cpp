#include "qxscreencaptureadapter.h"

#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "qxenginelog.h"

#include <libyuv/convert.h>

#include <QAtomicInt>
#include <QTimerEvent>

namespace {

enum CaptureSource : int {
    ExternalFrames = 1,
    ScreenArea = 2,
};

constexpr int screenIndex = 0;

// Ticks of every screen adapter's frame timer, for the one-in-500 line.
QAtomicInt s_frameTicks;
constexpr int sizeMismatchLogEvery = 500;

bool inClassModeWithFlag()
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry)
        return false;
    const int mode = entry->getClassMode();
    return mode == 1 || mode == 2;
}

int halfUp(int value)
{
    return (value + 1) / 2;
}

} // namespace

QxScreenCaptureAdapter::QxScreenCaptureAdapter(QxStreamContext *context)
    : QxCaptureAdapter(context)
{
    qCDebug(lcQx) << "QxScreenCaptureAdapter::QxScreenCaptureAdapter";
}

QxScreenCaptureAdapter::~QxScreenCaptureAdapter() = default;

void QxScreenCaptureAdapter::setCaptureSource(int source)
{
    m_capture->SetCaptureSource(source);
    QX_ENGINE_LOG("QX set SetCaptureSource, source=%d", source);
}

void QxScreenCaptureAdapter::setScreenArea()
{
    const QPoint &position = m_captureContent.screenPos;
    const QSize &size = m_captureContent.screenSize;
    m_capture->SetScreenArea(
            screenIndex, position.x(), position.y(), size.width(), size.height(), m_fps);
    QX_ENGINE_LOG("QX set SetScreenArea, x=%d, y=%d, width=%d, height=%d, fps=%d",
                  position.x(),
                  position.y(),
                  size.width(),
                  size.height(),
                  m_fps);
}

void QxScreenCaptureAdapter::enableSpeakerCapture()
{
    m_capture->EnableSpeakerCapture(m_speakerCapture, nullptr);
    QX_ENGINE_LOG("QX set EnableSpeakerCapture, on=%d", int(m_speakerCapture));
}

void QxScreenCaptureAdapter::ensurePreviewStarted()
{
    if (m_previewStarted)
        return;
    stopPreview();
    startPreview();
    m_previewStarted = true;
}

void QxScreenCaptureAdapter::start()
{
    qCDebug(lcQx) << "QxScreenCaptureAdapter::start";
    if (!mayStart() || !createCapture())
        return;
    m_capture->SetVideoInput(0);
    QX_ENGINE_LOG("QX set SetVideoInput, input=0");
    setEncodeParam();
    setCaptureSource(ScreenArea);
    setCaptureBasics();
    muteAudio();
    enableSpeakerCapture();
    selectCapture();
    ensurePreviewStarted();
    if (inClassModeWithFlag()) {
        m_capture->SetClassModeFlag(true);
        QX_ENGINE_LOG("QX set SetClassModeFlag, on=1");
    }
    if (!m_publishUrl.isEmpty() && m_sendStreamEnabled)
        startPublish();
    m_stopped = false;
}

void QxScreenCaptureAdapter::selectCapture()
{
    if (m_externalScreenProvider) {
        setupExternalCapture();
        return;
    }
    if (!m_capture)
        return;
    setScreenArea();
    setCaptureSource(ScreenArea);
    if (!m_frameOutputCallback)
        return;
    // The screen's own frames go to the frame callback too (the mixed
    // stream's primary picture).
    stopPush();
    stopPreview();
    setMediaCallback(3);
    startPreview();
    startPush();
}

void QxScreenCaptureAdapter::setupExternalCapture()
{
    qCDebug(lcQx) << "QxScreenCaptureAdapter::setupExternalCapture";
    if (!m_capture || !m_externalScreenProvider)
        return;
    m_externalScreenProvider->start();
    m_capture->SetCamera(externalCameraName);
    QX_ENGINE_LOG("QX set SetCamera, camera=%s", externalCameraName);
    setCaptureParam(m_externalScreenProvider->frameSize());
    if (!m_frameTimer.isActive())
        m_frameTimer.start(frameIntervalMs, Qt::CoarseTimer, this);
    setCaptureSource(ExternalFrames);
}

void QxScreenCaptureAdapter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer.timerId()) {
        QxCaptureAdapter::timerEvent(event);
        return;
    }
    if (m_capture && m_externalScreenProvider)
        pushProviderFrame();
}

void QxScreenCaptureAdapter::pushProviderFrame()
{
    const QSize size = m_externalScreenProvider->frameSize();
    if (size.isEmpty())
        return;
    const size_t argbBytes = size_t(size.width()) * size_t(size.height()) * 4;
    if (m_argbBuffer.size() != argbBytes) {
        qCDebug(lcQx).noquote() << (m_argbBuffer.empty()
                                            ? "QxScreenCaptureAdapter::timerEvent:init memsize:"
                                            : "QxScreenCaptureAdapter::timerEvent:change memsize:")
                                << argbBytes;
        m_argbBuffer.resize(argbBytes);
    }
    std::fill(m_argbBuffer.begin(), m_argbBuffer.end(), 0);

    uchar *pixels = m_argbBuffer.data();
    int width = size.width();
    int height = size.height();
    const bool captured = m_externalScreenProvider->captureImage(&pixels, width, height);
    const int tick = s_frameTicks.fetchAndAddRelaxed(1) + 1;
    if (!captured || width <= 0 || height <= 0) {
        if (tick % sizeMismatchLogEvery == 1)
            qCDebug(lcQx) << "QxScreenCaptureAdapter::timerEvent:mix captrue size not match";
        return;
    }

    const int chromaWidth = halfUp(width);
    const size_t lumaBytes = size_t(width) * size_t(height);
    const size_t chromaBytes = size_t(chromaWidth) * size_t(halfUp(height));
    const size_t i420Bytes = lumaBytes + 2 * chromaBytes;
    if (m_i420Buffer.size() != i420Bytes)
        m_i420Buffer.assign(i420Bytes, 0);
    uint8_t *planeY = m_i420Buffer.data();
    uint8_t *planeU = planeY + lumaBytes;
    uint8_t *planeV = planeU + chromaBytes;
    libyuv::ARGBToI420(pixels,
                       width * 4,
                       planeY,
                       width,
                       planeU,
                       chromaWidth,
                       planeV,
                       chromaWidth,
                       width,
                       height);

    VekMediaSdk::IMediaCallBack::MediaFrame frame{};
    frame.mediaType = 4;
    frame.format = 1;
    frame.width = width;
    frame.height = height;
    frame.field20 = 1;
    frame.field24 = 1;
    frame.planeY = planeY;
    frame.planeU = planeU;
    frame.planeV = planeV;
    frame.strideY = width;
    frame.strideU = chromaWidth;
    frame.strideV = chromaWidth;
    m_capture->PushExternalFrame(&frame);
}

void QxScreenCaptureAdapter::startPublish()
{
    qCDebug(lcQx) << "QxScreenCaptureAdapter::startPublish";
    if (!beginPublish())
        return;
    ensurePreviewStarted();
    startPush();
    sendVideoAspectRatio(m_captureContent.screenSize.width(), m_captureContent.screenSize.height());
}

void QxScreenCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    if (m_capture) {
        m_capture->SetClassModeFlag(false);
        QX_ENGINE_LOG("QX set SetClassModeFlag, on=0");
    }
    QxCaptureAdapter::stop();
    if (m_externalScreenProvider)
        m_externalScreenProvider->stop();
    m_frameTimer.stop();
    m_previewStarted = false;
}

void QxScreenCaptureAdapter::reset()
{
    QxCaptureAdapter::reset();
    if (m_stopped)
        resetCaptureContent();
}

void QxScreenCaptureAdapter::updateMediaCapture()
{
    if (!m_capture || m_externalScreenProvider)
        return;
    setScreenArea();
    if (!m_stopped)
        sendVideoAspectRatio(m_captureContent.screenSize.width(),
                             m_captureContent.screenSize.height());
}

void QxScreenCaptureAdapter::setCaptureContent(const _CaptureContent &content)
{
    if (content == m_captureContent)
        return;
    m_captureContent = content;
    updateMediaCapture();
}

void QxScreenCaptureAdapter::updateCaptureScreen(const QPoint &position, const QSize &size)
{
    if (m_externalScreenProvider)
        return;
    if (position == m_captureContent.screenPos && size == m_captureContent.screenSize)
        return;
    const bool sizeChanged = size != m_captureContent.screenSize;
    m_captureContent.screenPos = position;
    m_captureContent.screenSize = size;
    if (m_stopped || !m_capture)
        return;
    setScreenArea();
    if (sizeChanged)
        sendVideoAspectRatio(size.width(), size.height());
}

void QxScreenCaptureAdapter::setAudioSpeakerCapture(bool capture, const char *)
{
    m_speakerCapture = capture;
    if (m_capture)
        enableSpeakerCapture();
    emit signal_speakerMixed(capture);
}

void QxScreenCaptureAdapter::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    qCDebug(lcQx) << "QxScreenCaptureAdapter::setExternalScreenProvider";
    if (provider == m_externalScreenProvider)
        return;
    m_externalScreenProvider = provider;
    if (!m_stopped)
        selectCapture();
}

void QxScreenCaptureAdapter::onAudioEnabled(bool enabled)
{
    enableAudio(enabled);
}

void QxScreenCaptureAdapter::onSpeakerMixed(bool mixed)
{
    setAudioSpeakerCapture(mixed, nullptr);
}

void QxScreenCaptureAdapter::onAudioDeviceChanged(const QString &deviceId)
{
    setDeviceId(QString(), deviceId);
}
