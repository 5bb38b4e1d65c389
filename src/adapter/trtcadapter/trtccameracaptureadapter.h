#pragma once

#include "trtccaptureadapter.h"

/*
 * Publishes the user's camera and microphone as the kit's main stream: keeps
 * the kit's local preview in the preview frame (or a device test's frame for
 * a while), sets the main-stream encoder, and mutes, unmutes, starts and
 * stops the kit's local audio and video as the board's switches change. The
 * microphone itself is started by the engine when it enters the room.
 *
 * Mix-speaker mode keeps the local audio track on to carry the computer's
 * sound while the microphone itself is silenced (capture volume 0).
 */
class TRtcCameraCaptureAdapter : public TRtcCaptureAdapter, public ICameraCapture
{
    Q_OBJECT

public:
    explicit TRtcCameraCaptureAdapter(TRtcStreamContext *context);
    ~TRtcCameraCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &resolution) override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void start() override;
    void stop() override;
    void reset() override;

    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;

    // The kit's view of the live preview frame; null when there is none.
    trtc::TXView getRenderView() const;
    void setVideoEncodeParam();
    void setMixSpeaker(bool mix);

    bool isMixSpeaker() const { return m_mixSpeaker; }
    QString videoDeviceId() const { return m_videoDeviceId; }

public slots:
    void enableSendStream(bool enable) override;

private:
    void startLocalPreview(trtc::ITRTCCloud *kit);
    void stopLocalPreview(trtc::ITRTCCloud *kit);
    void muteLocalAudio(trtc::ITRTCCloud *kit, bool mute);
    void muteLocalVideo(trtc::ITRTCCloud *kit, bool mute);
    // The mutes sending calls for: everything while sending is off, else
    // what is switched off.
    void applySendMutes(trtc::ITRTCCloud *kit);
    void silenceMicrophone(trtc::ITRTCCloud *kit);
    void restoreMicrophone(trtc::ITRTCCloud *kit);

    bool m_mixSpeaker = false;
    int m_savedCaptureVolume = 0;
};
