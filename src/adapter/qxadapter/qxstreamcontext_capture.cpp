// The maker engine's captures and its mixed stream. The engine keeps one
// camera and one screen capture, each with a frame callback of its own;
// the large class's mixed stream is composed here, on this machine: a
// second screen capture publishes the canvas of a QxMixStreamProvider,
// which lays the screen share's frames (or the board window the share
// snapshots) and the camera's frames over a background image.

#include "qxstreamcontext.h"

#include "adapter/mixstreamconfig.h"
#include "adapter/qxmixstreamprovider.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxscreencaptureadapter.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportvocabulary.h"
#include "view/mainwindow.h"

#include <utility>

namespace {

constexpr VekMediaSdk::IMediaCallBack::MediaType screenFrames = 3;
constexpr VekMediaSdk::IMediaCallBack::MediaType cameraFrames = 4;

// An input's rectangle on the canvas: right and bottom lie one past it.
QRect inputRect(const MixStreamInput &input)
{
    return QRect(QPoint(input.layout.left, input.layout.top),
                 QPoint(input.layout.right - 1, input.layout.bottom - 1));
}

const ClassController *classController()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->classController : nullptr;
}

void setOutputEnabled(QxMediaCallback *callback, bool enabled)
{
    if (callback)
        callback->setOutputEnabled(enabled);
}

// Hands the callback's buffer to the mixed stream when it still holds a
// frame of that size.
void forwardFrame(QxMediaCallback *callback,
                  QxMixStreamProvider *provider,
                  void (QxMixStreamProvider::*deliver)(const char *, int, int),
                  int width,
                  int height)
{
    if (!callback || !provider)
        return;
    char *pixels = nullptr;
    callback->lockData(&pixels, width, height);
    if (pixels)
        (provider->*deliver)(pixels, width, height);
    callback->unlockData();
}

} // namespace

CaptureAdapter *QxStreamContext::_createCameraCaptureAdapter()
{
    if (m_cameraCapture)
        return m_cameraCapture;
    m_cameraCapture = new QxCameraCaptureAdapter(this);
    if (!m_cameraFrameCallback)
        m_cameraFrameCallback = new QxMediaCallback(cameraFrames);
    // A capture made again after the last one went keeps the one delivery.
    connect(m_cameraFrameCallback,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onVideoDataOutput,
            Qt::UniqueConnection);
    m_cameraCapture->setVideoOutputCallback(m_cameraFrameCallback);
    return m_cameraCapture;
}

CaptureAdapter *QxStreamContext::_createScreenCaptureAdapter()
{
    if (m_screenCapture)
        return m_screenCapture;
    qCDebug(lcQx) << "QxStreamContext::_createScreenCaptureAdapter:QxScreenCaptureAdapter";
    m_screenCapture = new QxScreenCaptureAdapter(this);
    if (!m_screenFrameCallback)
        m_screenFrameCallback = new QxMediaCallback(screenFrames);
    connect(m_screenFrameCallback,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onScreenDataOutput,
            Qt::UniqueConnection);
    m_screenCapture->setVideoOutputCallback(m_screenFrameCallback);
    return m_screenCapture;
}

void QxStreamContext::releaseCapture(CaptureAdapter *capture)
{
    if (capture == m_cameraCapture)
        m_cameraCapture = nullptr;
    else if (capture == m_screenCapture)
        m_screenCapture = nullptr;
}

void QxStreamContext::destroyCaptures()
{
    delete std::exchange(m_cameraCapture, nullptr);
    delete std::exchange(m_screenCapture, nullptr);
    delete std::exchange(m_deviceTestCapture, nullptr);
    delete std::exchange(m_mixStreamCapture, nullptr);
    delete std::exchange(m_mixStreamProvider, nullptr);
    delete std::exchange(m_cameraFrameCallback, nullptr);
    delete std::exchange(m_screenFrameCallback, nullptr);
}

void QxStreamContext::onVideoDataOutput(int width, int height)
{
    forwardFrame(m_cameraFrameCallback,
                 m_mixStreamProvider,
                 &QxMixStreamProvider::overlayVideoFrameDataReceived,
                 width,
                 height);
}

void QxStreamContext::onScreenDataOutput(int width, int height)
{
    forwardFrame(m_screenFrameCallback,
                 m_mixStreamProvider,
                 &QxMixStreamProvider::overlayScreenFrameDataReceived,
                 width,
                 height);
}

void QxStreamContext::endMixStream(const MixStreamConfig &config)
{
    if (m_mixStreamCapture) {
        m_mixStreamCapture->stop();
        delete std::exchange(m_mixStreamCapture, nullptr);
    }
    if (m_mixStreamProvider) {
        m_mixStreamProvider->stop();
        delete std::exchange(m_mixStreamProvider, nullptr);
    }
    setOutputEnabled(m_cameraFrameCallback, false);
    setOutputEnabled(m_screenFrameCallback, false);
    ReportAvEventWithParas(ReportKeyInfoCode::mixStreamStopped,
                           QStringLiteral("stop_mix_stream"),
                           mixReportParameters(config),
                           ReportSdk::qx,
                           QStringLiteral("stop_mix_stream_qx"));
}

bool QxStreamContext::_mixStream(const MixStreamConfig &config)
{
    if (config.inputStreams.isEmpty()) {
        endMixStream(config);
        return true;
    }
    // The mixed stream takes the screen share's microphone and frames.
    if (!m_screenCapture)
        return false;

    if (!m_mixStreamCapture) {
        qCDebug(lcQx) << "QxStreamContext::_mixStream:QxScreenCaptureAdapter";
        m_mixStreamCapture = new QxScreenCaptureAdapter(this);
        // It starts as the share's sound is now and follows it from then on.
        m_mixStreamCapture->enableAudio(m_screenCapture->isAudioEnabled());
        m_mixStreamCapture->setAudioSpeakerCapture(m_screenCapture->capturesSpeaker(), nullptr);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_audioEnabled,
                m_mixStreamCapture,
                &QxScreenCaptureAdapter::onAudioEnabled);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_speakerMixed,
                m_mixStreamCapture,
                &QxScreenCaptureAdapter::onSpeakerMixed);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_audioDeviceChanged,
                m_mixStreamCapture,
                &QxScreenCaptureAdapter::onAudioDeviceChanged);
    }
    m_mixStreamCapture->setEncodedParameters(config.nOutputBitrate, config.nOutputFps);
    m_mixStreamCapture->setDeviceId(QString(), m_screenCapture->audioDeviceId());
    if (!m_mixStreamProvider) {
        m_mixStreamProvider = new QxMixStreamProvider;
        m_mixStreamCapture->setExternalScreenProvider(m_mixStreamProvider);
    }

    qCDebug(lcQx).noquote() << "QxStreamContext::_mixStream:" + config.outputTarget;
    ReportAvEventWithParas(ReportKeyInfoCode::mixStreamStarted,
                           QStringLiteral("start_mix_stream"),
                           mixReportParameters(config),
                           ReportSdk::qx,
                           QStringLiteral("start_mix_stream_qx"));
    m_mixStreamCapture->addPublishUrl(config.outputTarget);
    m_mixStreamProvider->setBackgroundImage(config.outputBackgroundImage);
    applyMixLayout(config);

    m_mixStreamProvider->start();
    m_mixStreamCapture->setEncodedResolution(QSize(config.nOutputWidth, config.nOutputHeight));
    m_mixStreamCapture->enableSendStream(true);
    m_mixStreamCapture->start();
    return true;
}

void QxStreamContext::applyMixLayout(const MixStreamConfig &config)
{
    const QList<MixStreamInput> &inputs = config.inputStreams;
    const ClassController *controller = classController();
    const QString screenStreamId
            = controller ? controller->getLargeClassScreenStreamId() : QString();
    const QString cameraStreamId
            = controller ? controller->getLargeClassCameraStreamId() : QString();
    QRect primary;
    QRect overlay;
    if (!screenStreamId.isEmpty() && inputs.first().streamID == screenStreamId) {
        primary = inputRect(inputs.first());
        if (inputs.size() > 1 && !cameraStreamId.isEmpty()
            && inputs.at(1).streamID == cameraStreamId)
            overlay = inputRect(inputs.at(1));
        WindowSnapShotProvider *boardWindow = m_screenCapture->externalScreenProvider();
        if (boardWindow) {
            // The share snapshots a board window: the mix snapshots the same.
            setOutputEnabled(m_screenFrameCallback, false);
            m_mixStreamProvider->enableShareScreen(false);
            m_mixStreamProvider->setWindow(boardWindow->capturedWindow(), MainWindow::mainWindow);
        } else {
            setOutputEnabled(m_screenFrameCallback, true);
            m_mixStreamProvider->enableShareScreen(true);
            m_mixStreamProvider->setWindow(nullptr, nullptr);
        }
    } else {
        // Not the screen: the input is drawn alone, at the canvas's corner.
        overlay = QRect(QPoint(0, 0), inputRect(inputs.first()).size());
        m_mixStreamProvider->enableShareScreen(false);
    }

    const bool withOverlay = overlay.width() > 0;
    setOutputEnabled(m_cameraFrameCallback, withOverlay);
    m_mixStreamProvider->enableOverlayVideo(withOverlay);
    m_mixStreamProvider->setVideoLayout(
            QSize(config.nOutputWidth, config.nOutputHeight), primary, overlay);
}
