#include "trtccameracaptureadapter.h"

#include "trtcenginelog.h"
#include "trtcstreamcontext.h"

namespace {

constexpr int audioQuality = 1;

} // namespace

TRtcCameraCaptureAdapter::TRtcCameraCaptureAdapter(TRtcStreamContext *context)
    : TRtcCaptureAdapter(context)
{
    if (context) {
        m_bitrate = context->bitrate();
        m_fps = context->fps();
        m_encodedResolution = QSize(context->width(), context->height());
    }
    // The kit's encoder is set as soon as the adapter exists.
    setVideoEncodeParam();
}

TRtcCameraCaptureAdapter::~TRtcCameraCaptureAdapter()
{
    close();
}

void TRtcCameraCaptureAdapter::setDeviceId(const QString &videoDeviceId,
                                           const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
    if (m_context)
        m_context->updateCaptureDevices(this);
}

void TRtcCameraCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    TRTC_ENGINE_LOG("TRtc TRtcCameraCaptureAdapter::setEncodedParameters, bitrate=%d, fps=%d",
                    bitrate,
                    fps);
    if (bitrate == m_bitrate && fps == m_fps)
        return;
    m_bitrate = bitrate;
    m_fps = fps;
    setVideoEncodeParam();
}

void TRtcCameraCaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    TRTC_ENGINE_LOG("TRtc TRtcCameraCaptureAdapter::setEncodedResolution, width=%d, height=%d",
                    resolution.width(),
                    resolution.height());
    if (resolution == m_encodedResolution)
        return;
    m_encodedResolution = resolution;
    setVideoEncodeParam();
}

void TRtcCameraCaptureAdapter::setVideoEncodeParam()
{
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    trtc::TRTCVideoEncParam param;
    // The camera always sends 16:9.
    param.videoResolution = getTRTCVideoResolution(m_encodedResolution, false);
    param.resMode = trtc::TRTCVideoResolutionModeLandscape;
    param.videoFps = uint32_t(qMax(0, m_fps));
    param.videoBitrate = uint32_t(qMax(0, m_bitrate / 1000));
    param.minVideoBitrate = 0;
    param.enableAdjustRes = true;
    engine->setVideoEncoderParam(param);
    TRTC_ENGINE_LOG("TRTC set setVideoEncoderParam, videoBitrate=%d kbps, videoFps=%d, "
                    "videoResolution=%d",
                    int(param.videoBitrate),
                    int(param.videoFps),
                    int(param.videoResolution));
}

trtc::TXView TRtcCameraCaptureAdapter::getRenderView() const
{
    // Canvases stay ordinary widgets: the kit's view is the frame itself.
    return m_previewFrame ? static_cast<trtc::TXView>(m_previewFrame.data()) : nullptr;
}

void TRtcCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::setPreviewFrame, stopped=%d, frame=%p, "
                    "width=%d, height=%d",
                    int(m_stopped),
                    static_cast<void *>(frame),
                    frame ? frame->width() : 0,
                    frame ? frame->height() : 0);
    // A seat's frame set while a device test shows the preview takes over
    // once the test ends.
    if (m_testPreviewFrame && frame != m_testPreviewFrame) {
        m_savedPreviewFrame = frame;
        return;
    }
    if (!frame || frame == m_previewFrame)
        return;
    ICameraCapture::setPreviewFrame(frame);
    trtc::ITRTCCloud *engine = kit();
    if (m_stopped || !engine)
        return;
    engine->updateLocalView(getRenderView());
    TRTC_ENGINE_LOG("TRTC set updateLocalView, hWnd=%p", getRenderView());
}

void TRtcCameraCaptureAdapter::restartCamera()
{
    trtc::ITRTCCloud *engine = kit();
    if (!engine || m_stopped || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty()
        || !m_previewFrame)
        return;
    stopLocalPreview(engine);
    startLocalPreview(engine);
}

void TRtcCameraCaptureAdapter::startLocalPreview(trtc::ITRTCCloud *engine)
{
    engine->startLocalPreview(getRenderView());
    TRTC_ENGINE_LOG("TRTC set startLocalPreview, hWnd=%p", getRenderView());
}

void TRtcCameraCaptureAdapter::stopLocalPreview(trtc::ITRTCCloud *engine)
{
    engine->stopLocalPreview();
    TRTC_ENGINE_LOG("TRTC set stopLocalPreview");
}

void TRtcCameraCaptureAdapter::muteLocalAudio(trtc::ITRTCCloud *engine, bool mute)
{
    engine->muteLocalAudio(mute);
    TRTC_ENGINE_LOG("TRTC set muteLocalAudio, mute=%d", int(mute));
}

void TRtcCameraCaptureAdapter::muteLocalVideo(trtc::ITRTCCloud *engine, bool mute)
{
    engine->muteLocalVideo(mute);
    TRTC_ENGINE_LOG("TRTC set muteLocalVideo, mute=%d", int(mute));
}

void TRtcCameraCaptureAdapter::applySendMutes(trtc::ITRTCCloud *engine)
{
    muteLocalAudio(engine, !m_sendStreamEnabled || !m_audioEnabled);
    muteLocalVideo(engine, !m_sendStreamEnabled || !m_videoEnabled);
}

void TRtcCameraCaptureAdapter::enablePreview(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::enablePreview, enable=%d, "
                    "previewEnabled=%d, stopped=%d, hWnd=%p",
                    int(enable),
                    int(m_previewEnabled),
                    int(m_stopped),
                    getRenderView());
    if (enable == m_previewEnabled)
        return;
    m_previewEnabled = enable;
    trtc::ITRTCCloud *engine = kit();
    // While stopped the preview follows at start.
    if (m_stopped || !engine)
        return;
    if (enable && m_videoEnabled) {
        if (m_previewFrame)
            startLocalPreview(engine);
        return;
    }
    stopLocalPreview(engine);
}

void TRtcCameraCaptureAdapter::enableVideo(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::enableVideo, enabled=%d, previewEnabled=%d, "
                    "sendStreamEnabled=%d",
                    int(enable),
                    int(m_previewEnabled),
                    int(m_sendStreamEnabled));
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    const bool mute = !m_sendStreamEnabled || !enable;
    muteLocalVideo(engine, mute);
    if (mute)
        stopLocalPreview(engine);
    else if (m_previewFrame)
        startLocalPreview(engine);
}

void TRtcCameraCaptureAdapter::enableAudio(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::enableAudio, enabled=%d, audioEnabled=%d, "
                    "sendStreamEnabled=%d, mixSpeaker=%d",
                    int(enable),
                    int(m_audioEnabled),
                    int(m_sendStreamEnabled),
                    int(m_mixSpeaker));
    if (enable == m_audioEnabled)
        return;
    m_audioEnabled = enable;
    trtc::ITRTCCloud *engine = kit();
    if (!engine)
        return;
    if (m_mixSpeaker) {
        if (enable)
            restoreMicrophone(engine);
        else
            silenceMicrophone(engine);
        // The track stays on for the computer's sound.
        muteLocalAudio(engine, false);
        return;
    }
    if (enable) {
        engine->startLocalAudio(audioQuality);
        TRTC_ENGINE_LOG("TRTC set startLocalAudio");
    } else {
        engine->stopLocalAudio();
        TRTC_ENGINE_LOG("TRTC set stopLocalAudio");
    }
    muteLocalAudio(engine, !m_sendStreamEnabled || !enable);
}

void TRtcCameraCaptureAdapter::silenceMicrophone(trtc::ITRTCCloud *engine)
{
    m_savedCaptureVolume = engine->getAudioCaptureVolume();
    TRTC_ENGINE_LOG("TRTC set getAudioCaptureVolume, volume=%d", m_savedCaptureVolume);
    engine->setAudioCaptureVolume(0);
    TRTC_ENGINE_LOG("TRTC set setAudioCaptureVolume, volume=0");
}

void TRtcCameraCaptureAdapter::restoreMicrophone(trtc::ITRTCCloud *engine)
{
    engine->setAudioCaptureVolume(m_savedCaptureVolume);
    TRTC_ENGINE_LOG("TRTC set setAudioCaptureVolume, volume=%d", m_savedCaptureVolume);
}

void TRtcCameraCaptureAdapter::enableSendStream(bool enable)
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::enableSendStream, enabled=%d, "
                    "sendStreamEnabled=%d, stopped=%d",
                    int(enable),
                    int(m_sendStreamEnabled),
                    int(m_stopped));
    if (trtc::ITRTCCloud *engine = storeSendSwitch(enable))
        applySendMutes(engine);
}

void TRtcCameraCaptureAdapter::start()
{
    TRTC_ENGINE_LOG("TRTC TRtcCameraCaptureAdapter::start, stopped=%d, sendStreamEnabled=%d, "
                    "previewEnabled=%d",
                    int(m_stopped),
                    int(m_sendStreamEnabled),
                    int(m_previewEnabled));
    trtc::ITRTCCloud *engine = kit();
    if (!m_stopped || !engine)
        return;
    m_stopped = false;
    applySendMutes(engine);
    if (m_previewEnabled) {
        m_previewEnabled = false;
        enablePreview(true);
    }
    reportPublish(true);
}

void TRtcCameraCaptureAdapter::stop()
{
    TRTC_ENGINE_LOG("TRTC TRtcCaptureAdapter::stop, stopped=%d", int(m_stopped));
    if (m_stopped)
        return;
    if (trtc::ITRTCCloud *engine = kit()) {
        muteLocalVideo(engine, true);
        stopLocalPreview(engine);
        // The next start shows the preview again.
        const bool previewWasEnabled = m_previewEnabled;
        enablePreview(false);
        m_previewEnabled = previewWasEnabled;
    }
    m_stopped = true;
    reportPublish(false);
}

void TRtcCameraCaptureAdapter::reset()
{
    TRtcCaptureAdapter::reset();
    if (!m_stopped)
        return;
    setPreviewFrame(nullptr);
    releasePreviewFrames();
}

void TRtcCameraCaptureAdapter::setMixSpeaker(bool mix)
{
    if (mix == m_mixSpeaker)
        return;
    trtc::ITRTCCloud *engine = kit();
    if (!m_audioEnabled && engine) {
        if (mix) {
            engine->startLocalAudio(audioQuality);
            TRTC_ENGINE_LOG("TRTC set startLocalAudio");
            muteLocalAudio(engine, false);
            silenceMicrophone(engine);
        } else {
            restoreMicrophone(engine);
            engine->stopLocalAudio();
            TRTC_ENGINE_LOG("TRTC set stopLocalAudio");
        }
    }
    // The computer's sound joins the track in the mode.
    if (engine) {
        if (mix)
            engine->startSystemAudioLoopback();
        else
            engine->stopSystemAudioLoopback();
        TRTC_ENGINE_LOG("TRTC set %s",
                        mix ? "startSystemAudioLoopback" : "stopSystemAudioLoopback");
    }
    m_mixSpeaker = mix;
}
