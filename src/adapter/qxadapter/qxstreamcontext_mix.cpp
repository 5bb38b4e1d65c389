// The large class's mixed stream, composed on this machine: a second screen
// capture publishes the canvas of a QxMixStreamProvider, which lays the
// screen share's frames (or the board window the share snapshots) and the
// camera's frames over a background image. A configuration is applied in
// full on every call; one without inputs ends the mixed stream.

#include "qxstreamcontext.h"

#include "adapter/classmediaaccess.h"
#include "adapter/mixstreamconfig.h"
#include "adapter/qxmixstreamprovider.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxscreencaptureadapter.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportvocabulary.h"
#include "view/common/roomaccess.h"

#include <utility>

namespace {

// An input's rectangle on the canvas: right and bottom lie one past it.
QRect inputRect(const MixStreamInput &input)
{
    return QRect(QPoint(input.layout.left, input.layout.top),
                 QPoint(input.layout.right - 1, input.layout.bottom - 1));
}

void setOutputEnabled(QxMediaCallback *callback, bool enabled)
{
    if (callback)
        callback->setOutputEnabled(enabled);
}

} // namespace

void QxStreamContext::endMixStream(const MixStreamConfig &config)
{
    if (m_mixCapture) {
        m_mixCapture->stop();
        m_mixCapture.reset();
    }
    if (m_mixProvider) {
        m_mixProvider->stop();
        m_mixProvider.reset();
    }
    setOutputEnabled(m_cameraFrames.get(), false);
    setOutputEnabled(m_screenFrames.get(), false);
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

    if (!m_mixCapture) {
        qCDebug(lcQx) << "QxStreamContext::_mixStream:QxScreenCaptureAdapter";
        m_mixCapture = std::make_unique<QxScreenCaptureAdapter>(this);
        // It starts as the share's sound is now and follows it from then on.
        m_mixCapture->enableAudio(m_screenCapture->isAudioEnabled());
        m_mixCapture->setAudioSpeakerCapture(m_screenCapture->capturesSpeaker(), nullptr);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_audioEnabled,
                m_mixCapture.get(),
                &QxScreenCaptureAdapter::onAudioEnabled);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_speakerMixed,
                m_mixCapture.get(),
                &QxScreenCaptureAdapter::onSpeakerMixed);
        connect(m_screenCapture,
                &QxCaptureAdapter::signal_audioDeviceChanged,
                m_mixCapture.get(),
                &QxScreenCaptureAdapter::onAudioDeviceChanged);
    }
    m_mixCapture->setEncodedParameters(config.nOutputBitrate, config.nOutputFps);
    m_mixCapture->setDeviceId(QString(), mixMicrophone());
    if (!m_mixProvider) {
        m_mixProvider = std::make_unique<QxMixStreamProvider>();
        m_mixCapture->setExternalScreenProvider(m_mixProvider.get());
    }

    qCDebug(lcQx).noquote() << "QxStreamContext::_mixStream:" + config.outputTarget;
    ReportAvEventWithParas(ReportKeyInfoCode::mixStreamStarted,
                           QStringLiteral("start_mix_stream"),
                           mixReportParameters(config),
                           ReportSdk::qx,
                           QStringLiteral("start_mix_stream_qx"));
    m_mixCapture->addPublishUrl(config.outputTarget);
    m_mixProvider->setBackgroundImage(config.outputBackgroundImage);
    applyMixLayout(config);

    m_mixProvider->start();
    m_mixCapture->setEncodedResolution(QSize(config.nOutputWidth, config.nOutputHeight));
    m_mixCapture->enableSendStream(true);
    m_mixCapture->start();
    return true;
}

// The share's microphone; before any share has one, the camera's: the
// teacher is heard from the mix's start.
QString QxStreamContext::mixMicrophone() const
{
    const QString shared = m_screenCapture ? m_screenCapture->audioDeviceId() : QString();
    if (!shared.isEmpty() || !m_cameraCapture)
        return shared;
    return m_cameraCapture->audioDeviceId();
}

void QxStreamContext::applyMixLayout(const MixStreamConfig &config)
{
    const QList<MixStreamInput> &inputs = config.inputStreams;
    const QString screenStreamId = classmedia::largeClassScreenStreamId();
    const QString cameraStreamId = classmedia::largeClassCameraStreamId();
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
            setOutputEnabled(m_screenFrames.get(), false);
            m_mixProvider->enableShareScreen(false);
            m_mixProvider->setWindow(boardWindow->capturedWindow(), roomaccess::mainWindow());
        } else {
            setOutputEnabled(m_screenFrames.get(), true);
            m_mixProvider->enableShareScreen(true);
            m_mixProvider->setWindow(nullptr, nullptr);
        }
    } else {
        // Not the screen: the input is drawn alone, at the canvas's corner.
        overlay = QRect(QPoint(0, 0), inputRect(inputs.first()).size());
        m_mixProvider->enableShareScreen(false);
    }

    const bool withOverlay = overlay.width() > 0;
    setOutputEnabled(m_cameraFrames.get(), withOverlay);
    m_mixProvider->enableOverlayVideo(withOverlay);
    m_mixProvider->setVideoLayout(
            QSize(config.nOutputWidth, config.nOutputHeight), primary, overlay);
}
