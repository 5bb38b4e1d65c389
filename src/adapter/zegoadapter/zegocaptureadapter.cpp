#include "zegocaptureadapter.h"

#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegokiterrors.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "report/reportmanager/reportstateholders.h"

#include <zegoavapi.h>

#include <QLoggingCategory>

namespace {

const QString zegoCaptureAdapterEngineName = QStringLiteral("zego");

// The kit takes device ids as UTF-8; an empty id is its null device.
QByteArray kitId(const QString &id)
{
    return id.toUtf8();
}

const char *kitIdOrNull(const QByteArray &id)
{
    return id.isEmpty() ? nullptr : id.constData();
}

} // namespace

ZegoCaptureAdapter::ZegoCaptureAdapter(ZegoStreamContext *context)
    : m_context(context)
{}

ZegoCaptureAdapter::~ZegoCaptureAdapter()
{
    stopAudioVolumeNotify(m_audioDeviceId);
    ZegoCaptureAdapter::stop();
    if (m_context)
        m_context->releaseCapture(this);
}

void ZegoCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoCaptureAdapter::setDeviceId, videoId=%s, audioId=%s",
                    videoDeviceId.toUtf8().constData(),
                    audioDeviceId.toUtf8().constData());
    const bool videoChanged = videoDeviceId != m_videoDeviceId;
    const bool audioChanged = audioDeviceId != m_audioDeviceId;
    if (!videoChanged && !audioChanged)
        return;
    if (audioChanged)
        stopAudioVolumeNotify(m_audioDeviceId);
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (videoChanged) {
        const QByteArray camera = kitId(videoDeviceId);
        ZEGO::AV::SetVideoDevice(kitIdOrNull(camera), ZEGO::AV::PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetVideoDevice, dev=%s",
                        camera.isEmpty() ? "null" : camera.constData());
    }
    if (!audioChanged)
        return;
    const QByteArray mic = kitId(audioDeviceId);
    ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Input, kitIdOrNull(mic));
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Input, kitIdOrNull(mic));
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetAudioDevice, micDev=%s",
                    mic.isEmpty() ? "null" : mic.constData());
    if (m_context)
        m_context->notifyCurrentMicDeviceChanged();
}

void ZegoCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    if (bitrate != m_bitrate) {
        m_bitrate = bitrate;
        setZegoBitrate();
    }
    if (fps != m_fps) {
        m_fps = fps;
        ZEGO::AV::SetVideoFPS(fps, ZEGO::AV::PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetVideoFPS, fps=%d", fps);
    }
}

void ZegoCaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    if (resolution == m_encodedResolution)
        return;
    m_encodedResolution = resolution;
    // The kit's encoder works on multiples of 4.
    const int width = resolution.width() / 4 * 4;
    const int height = resolution.height() / 4 * 4;
    ZEGO::AV::SetVideoEncodeResolution(width, height, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetVideoEncodeResolution, width=%d, height=%d", width, height);
}

void ZegoCaptureAdapter::addPublishUrl(const QString &streamId)
{
    if (streamId == m_publishStreamId)
        return;
    m_publishStreamId = streamId;
    if (isStoped() || !m_sendStreamEnabled)
        return;
    ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    if (!streamId.isEmpty())
        startPublish();
}

void ZegoCaptureAdapter::removePublishUrl(const QString &streamId)
{
    if (streamId == m_publishStreamId)
        m_publishStreamId.clear();
    if (m_publishStreamId.isEmpty() && !isStoped())
        stopPublish();
}

void ZegoCaptureAdapter::clearPublishUrl()
{
    m_publishStreamId.clear();
    if (!isStoped())
        stopPublish();
}

void ZegoCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    m_previewEnabled = enable;
    if (isStoped())
        return;
    if (enable) {
        startPreview();
    } else {
        ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPreview");
    }
}

void ZegoCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    applyCameraSwitch();
}

void ZegoCaptureAdapter::enableAudio(bool enable)
{
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    applyMicSwitch();
}

void ZegoCaptureAdapter::setSendStreamEnabled(bool enable)
{
    enableSendStream(enable);
}

bool ZegoCaptureAdapter::hasPublishUrl(const QString &streamId)
{
    return !streamId.isEmpty() && streamId == m_publishStreamId;
}

void ZegoCaptureAdapter::start()
{
    if (!isStoped())
        return;
    if (m_previewEnabled)
        startPreview();
    qCInfo(lcZego) << "micsound:ZegoCaptureAdapter::start:audioenabled:" << m_audioEnabled;
    applyCameraSwitch();
    applyMicSwitch();
    if (!m_publishStreamId.isEmpty() && m_sendStreamEnabled) {
        m_publishRetryCount = 0;
        startPublish();
    }
    m_stopped = false;
}

void ZegoCaptureAdapter::stop()
{
    if (isStoped())
        return;
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPreview");
    stopPublish();
    m_stopped = true;
}

bool ZegoCaptureAdapter::isStoped()
{
    return m_stopped;
}

void ZegoCaptureAdapter::close()
{
    stop();
}

void ZegoCaptureAdapter::resetPreview()
{
    if (isStoped())
        return;
    ZEGO::AV::StopPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO::AV::StartPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
}

void ZegoCaptureAdapter::takeSnapShot()
{
    const bool asked = ZEGO::AV::TakeSnapshotPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    qCInfo(lcZego) << "takeSnapShot" << asked;
}

void ZegoCaptureAdapter::reset()
{
    if (!isStoped())
        return;
    CaptureAdapter::reset();
    m_publishStreamId.clear();
}

void ZegoCaptureAdapter::startPreview()
{
    ZEGO::AV::SetAudioBitrate(25000);
    ZEGO::AV::SetCapturePipelineScaleMode(1);
    ZEGO::AV::StartPreview(ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StartPreview");
}

void ZegoCaptureAdapter::startPublish()
{
    qCInfo(lcZego).noquote() << "ZegoCaptureAdapter::startPublish:" << m_publishStreamId;
    const QString server
            = m_context && m_context->isForLargeClass() ? m_context->streamServerUrl() : QString();
    if (!server.isEmpty()) {
        const QByteArray target = (server + QLatin1Char('/') + m_publishStreamId).toUtf8();
        ZEGO::AV::SetCustomPublishTarget(target.constData(), ZEGO::AV::PUBLISH_CHN_MAIN);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetCustomPublishTarget, rtmp=%s", target.constData());
    } else {
        ZEGO::AV::SetCustomPublishTarget(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    }
    const QByteArray id = m_publishStreamId.toUtf8();
    ZEGO::AV::StartPublish2(id.constData(), id.constData(), 0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StartPublish2, streamId=%s", id.constData());
    reportPublish(true);
}

void ZegoCaptureAdapter::stopPublish()
{
    ZEGO::AV::SetCustomPublishTarget(nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPublish");
    reportPublish(false);
}

void ZegoCaptureAdapter::setZegoBitrate()
{
    ZEGO::AV::SetVideoBitrate(m_bitrate, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetVideoBitrate, bitrate=%d", m_bitrate);
}

void ZegoCaptureAdapter::stopAudioVolumeNotify(const QString &deviceId)
{
    const QByteArray mic = kitId(deviceId);
    ZEGO::AV::StopAudioVolumeNotify(ZEGO::AV::AudioDevice_Input, kitIdOrNull(mic));
}

void ZegoCaptureAdapter::enableSendStream(bool enable)
{
    if (enable == m_sendStreamEnabled)
        return;
    m_sendStreamEnabled = enable;
    if (isStoped())
        return;
    if (enable)
        startPublish();
    else
        stopPublish();
}

void ZegoCaptureAdapter::onPublishStateUpdated(const QString &streamId, int state, int)
{
    if (state == 1)
        return;
    if (state == 0) {
        m_publishRetryCount = 0;
        return;
    }
    qCInfo(lcZego).noquote() << "ZegoCaptureAdapter::onPublishStateUpdated error, errorCode="
                             << state << "error msg=" << zegokit::errorText(state);
    // Only a failure of this adapter's own stream is its business: another
    // adapter's failing publish must not restart this one or use up its
    // retries.
    if (!zegokit::isRetryableError(state) || !hasPublishUrl(streamId))
        return;
    if (isStoped() || !m_sendStreamEnabled)
        return;
    if (m_publishRetryCount >= maxPublishRetries) {
        qCInfo(lcZego)
                << "ZegoCaptureAdapter::onPublishStateUpdated error, reach max try count, stop try";
        return;
    }
    ++m_publishRetryCount;
    qCInfo(lcZego) << "ZegoCaptureAdapter::onPublishStateUpdated error, try count="
                   << m_publishRetryCount;
    startPublish();
}

void ZegoCaptureAdapter::reportPublish(bool started) const
{
    reportPublishState(started, zegoCaptureAdapterEngineName, m_publishStreamId);
}

void ZegoCaptureAdapter::applyCameraSwitch()
{
    ZEGO::AV::EnableCamera(m_videoEnabled, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableCamera, enable=%d", int(m_videoEnabled));
}

void ZegoCaptureAdapter::applyMicSwitch()
{
    ZEGO::AV::EnableMic(m_audioEnabled);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMic, enable=%d", int(m_audioEnabled));
}
