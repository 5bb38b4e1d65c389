#include "qxcaptureadapter.h"

#include "qxenginelog.h"
#include "qxstreamcontext.h"
#include "qxstreamsession.h"

#include <cstring>

namespace {

enum CaptureEventCode : int {
    NetworkError = 2001,
    NetworkResumed = 2002,
    CameraFailed = 2012,
    MicrophoneFailed = 2013,
};

// Device kinds as the device controller knows them.
constexpr int cameraDevice = 2;
constexpr int microphoneDevice = 3;

} // namespace

QxCaptureCallback::QxCaptureCallback()
    : m_signals(StreamContext::signalObject())
{}

void QxCaptureCallback::OnCaptureEvent(VekMediaSdk::CaptureEvent event, int, void *, void *)
{
    qCDebug(lcQx).nospace() << "[INFO] QxCaptureCallback::OnCaptureEvent " << event;
    QX_ENGINE_LOG("QX callback OnCaptureEvent, event=%d", int(event));
    switch (event) {
    case NetworkError:
        emit m_signals->signal_qxCaptureAdapterNetworkError();
        break;
    case NetworkResumed:
        emit m_signals->signal_qxCaptureAdapterNetworkResume();
        break;
    case CameraFailed:
        emit m_signals->signal_deviceError(
                cameraDevice, QStringLiteral("failed to open camera"), true);
        break;
    case MicrophoneFailed:
        emit m_signals->signal_deviceError(
                microphoneDevice, QStringLiteral("failed to open microphone"), true);
        break;
    default:
        break;
    }
}

QxCaptureAdapter::QxCaptureAdapter(QxStreamContext *context)
    : m_context(context)
{
    // Only the maker engine's own session switches its captures' sending.
    StreamSession *session = StreamContext::streamSession;
    if (session && session->inherits("QxStreamSession"))
        connect(session,
                &StreamSession::signal_enableSendStream,
                this,
                &QxCaptureAdapter::enableSendStream);
}

QxCaptureAdapter::~QxCaptureAdapter()
{
    QxCaptureAdapter::stop();
    if (m_context)
        m_context->releaseCapture(this);
}

bool QxCaptureAdapter::mayStart() const
{
    if (!m_stopped)
        return false;
    if (m_capture) {
        qCDebug(lcQx) << "[ERROR] vekMediaCapture already exists";
        return false;
    }
    return true;
}

bool QxCaptureAdapter::createCapture()
{
    m_capture = VekMediaSdk::CreateLiveCapture();
    QX_ENGINE_LOG("QX set CreateLiveCapture, capture=%p", static_cast<void *>(m_capture));
    // The framework gives none while it does not run: the adapter stays
    // stopped.
    if (!m_capture)
        qCWarning(lcQx) << "[ERROR] CreateLiveCapture failed, the framework does not run";
    return m_capture != nullptr;
}

void QxCaptureAdapter::setCaptureBasics()
{
    // The adapter owns the callback: the framework is only lent it until
    // Release.
    m_captureCallback = std::make_unique<QxCaptureCallback>();
    m_capture->SetCaptureCallback(m_captureCallback.get(), 0);
    QX_ENGINE_LOG("QX set SetCaptureCallback");
    m_capture->SetBitrate(m_bitrate);
    QX_ENGINE_LOG("QX set SetBitrate, bitrate=%d", m_bitrate);
    const QByteArray microphone = m_audioDeviceId.toUtf8();
    m_capture->SetMicrophone(microphone.constData());
    QX_ENGINE_LOG("QX set SetMicrophone, microphone=%s", microphone.constData());
}

void QxCaptureAdapter::clearPushUrls()
{
    m_capture->ClearPushUrls();
    QX_ENGINE_LOG("QX set ClearPushUrls");
}

void QxCaptureAdapter::stopPush()
{
    m_capture->StopPush();
    QX_ENGINE_LOG("QX set StopPush");
}

void QxCaptureAdapter::addPushUrl()
{
    const QByteArray url = m_publishUrl.toUtf8();
    m_capture->AddPushUrl(url.constData());
    QX_ENGINE_LOG("QX set AddPushUrl, url=%s", url.constData());
}

void QxCaptureAdapter::mutePushVideo()
{
    const QByteArray url = m_publishUrl.toUtf8();
    m_capture->MutePushVideo(url.constData(), !m_videoEnabled);
    QX_ENGINE_LOG("QX set MutePushVideo, url=%s, mute=%d", url.constData(), int(!m_videoEnabled));
}

void QxCaptureAdapter::muteAudio()
{
    m_capture->MuteAudio(!m_audioEnabled);
    QX_ENGINE_LOG("QX set MuteAudio, mute=%d", int(!m_audioEnabled));
}

void QxCaptureAdapter::setEncodeParam()
{
    const int width = m_encodedResolution.width();
    const int height = m_encodedResolution.height();
    m_capture->SetEncodeParam(width, height, m_fps);
    QX_ENGINE_LOG("QX set SetEncodeParam, width=%d, height=%d, fps=%d", width, height, m_fps);
}

void QxCaptureAdapter::startPush()
{
    m_capture->StartPush();
    QX_ENGINE_LOG("QX set StartPush");
}

void QxCaptureAdapter::startPreview()
{
    m_capture->StartPreview();
    QX_ENGINE_LOG("QX set StartPreview");
}

void QxCaptureAdapter::stopPreview()
{
    m_capture->StopPreview(false);
    QX_ENGINE_LOG("QX set StopPreview");
}

void QxCaptureAdapter::setPreviewView(void *view)
{
    m_capture->SetPreviewView(view);
    QX_ENGINE_LOG("QX set SetPreviewView, view=%p", view);
}

void QxCaptureAdapter::setCaptureParam(const QSize &size)
{
    m_capture->SetCaptureParam(size.width(), size.height(), m_fps);
    QX_ENGINE_LOG("QX set SetCaptureParam, width=%d, height=%d, fps=%d",
                  size.width(),
                  size.height(),
                  m_fps);
}

void QxCaptureAdapter::setMediaCallback(int kind)
{
    m_capture->SetMediaCallback(m_frameOutputCallback, kind, m_context);
    QX_ENGINE_LOG("QX set SetMediaCallback, kind=%d", kind);
}

bool QxCaptureAdapter::beginPublish()
{
    if (!m_capture) {
        qCDebug(lcQx) << "[ERROR]: startPublish failed, vekMediaCapture was null";
        return false;
    }
    clearPushUrls();
    stopPush();
    // Sending switched on before an address is known: there is nowhere to
    // send to yet.
    if (m_publishUrl.isEmpty()) {
        qCDebug(lcQx) << "QxCaptureAdapter::startPublish: no publish address";
        return false;
    }
    addPushUrl();
    mutePushVideo();
    return true;
}

void QxCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    const bool microphoneChanged = audioDeviceId != m_audioDeviceId;
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (!microphoneChanged)
        return;
    if (m_capture) {
        const QByteArray microphone = audioDeviceId.toUtf8();
        m_capture->SetMicrophone(microphone.constData());
        QX_ENGINE_LOG("QX set SetMicrophone, microphone=%s", microphone.constData());
    }
    emit signal_audioDeviceChanged(audioDeviceId);
}

void QxCaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    if (resolution == m_encodedResolution)
        return;
    m_encodedResolution = resolution;
    updateMediaCapture();
}

void QxCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        if (m_capture) {
            m_capture->SetBitrate(bitrate);
            QX_ENGINE_LOG("QX set SetBitrate, bitrate=%d", bitrate);
        }
    }
    if (fps != m_fps) {
        m_fps = fps;
        updateMediaCapture();
    }
}

void QxCaptureAdapter::addPublishUrl(const QString &url)
{
    if (url == m_publishUrl)
        return;
    m_publishUrl = url;
    if (m_capture && !m_stopped && m_sendStreamEnabled && !url.isEmpty())
        startPublish();
}

void QxCaptureAdapter::removePublishUrl(const QString &url)
{
    if (url == m_publishUrl)
        m_publishUrl.clear();
    if (m_publishUrl.isEmpty() && !m_stopped && m_capture) {
        stopPush();
        clearPushUrls();
    }
}

void QxCaptureAdapter::clearPublishUrl()
{
    m_publishUrl.clear();
    if (!m_stopped && m_capture) {
        stopPush();
        clearPushUrls();
    }
}

bool QxCaptureAdapter::hasPublishUrl(const QString &url)
{
    return !url.isEmpty() && url == m_publishUrl;
}

void QxCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    m_previewEnabled = enable;
    if (m_stopped || !m_capture)
        return;
    if (enable)
        startPreview();
    else
        stopPreview();
}

void QxCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    if (m_capture && !m_publishUrl.isEmpty())
        mutePushVideo();
}

void QxCaptureAdapter::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    if (m_capture)
        muteAudio();
    emit signal_audioEnabled(enable);
}

void QxCaptureAdapter::enableSendStream(bool enable)
{
    if (enable == m_sendStreamEnabled)
        return;
    m_sendStreamEnabled = enable;
    if (m_stopped)
        return;
    if (!m_capture) {
        qCDebug(lcQx) << "[ERROR] enableSendStream failed, vekMediaCapture was null";
        return;
    }
    if (enable)
        startPublish();
    else
        stopPush();
}

int QxCaptureAdapter::getCaptureVolume()
{
    return m_capture ? m_capture->GetCaptureLevel() : 0;
}

void QxCaptureAdapter::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (!m_capture)
        return;
    stopPreview();
    stopPush();
    m_capture->Release();
    QX_ENGINE_LOG("QX set Release");
    m_capture = nullptr;
    m_captureCallback.reset();
}

void QxCaptureAdapter::stopPublish()
{
    if (m_capture)
        stopPush();
    zeroStatistics();
}

void QxCaptureAdapter::reset()
{
    CaptureAdapter::reset();
    if (m_stopped)
        zeroStatistics();
}

void QxCaptureAdapter::zeroStatistics()
{
    std::memset(&m_statistics, 0, sizeof m_statistics);
}

const VekMediaSdk::CaptureMediaStatistics &QxCaptureAdapter::getCaptureMediaStatistics()
{
    if (m_capture && !m_stopped)
        m_capture->GetStatistics(&m_statistics);
    else
        zeroStatistics();
    return m_statistics;
}

void QxCaptureAdapter::sendVideoAspectRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const QStringList parts = m_publishUrl.split(QLatin1Char('/'));
    if (parts.isEmpty() || !StreamContext::streamSession)
        return;
    StreamContext::streamSession->sendVideoAspectRatio(parts.last(), width, height);
}

bool QxCaptureAdapter::getMicrophoneMute() const
{
    if (!m_capture)
        return false;
    bool mute = false;
    int volume = 0;
    m_capture->GetMicrophoneVolume(&mute, &volume);
    return mute;
}

void QxCaptureAdapter::setMicrophoneMute(bool mute)
{
    if (!m_capture)
        return;
    bool muted = false;
    int volume = 0;
    m_capture->GetMicrophoneVolume(&muted, &volume);
    m_capture->SetMicrophoneVolume(mute, volume);
    QX_ENGINE_LOG("QX set SetMicrophoneVolume, mute=%d, volume=%d", int(mute), volume);
}

void QxCaptureAdapter::setVideoOutputCallback(VekMediaSdk::IMediaCallBack *callback)
{
    if (callback == m_frameOutputCallback)
        return;
    m_frameOutputCallback = callback;
    if (m_capture)
        setMediaCallback(1);
}
