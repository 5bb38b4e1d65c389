#pragma once

#include "trtccaptureadapter.h"

#include <QRect>
#include <QVector>

/*
 * Publishes the teacher's screen share as the kit's sub stream, next to the
 * camera's main stream. Lists the screens and windows that can be shared,
 * chooses the target (an area of the screen, or a screen, window or
 * rectangle picked from the list in the new screen share), sets the
 * sub-stream encoder, and keeps windows out of or in the capture. The kit
 * captures the target itself. Owned by the engine; GUI thread only.
 */
class TRtcScreenCaptureAdapter : public TRtcCaptureAdapter, public IScreenCapture
{
    Q_OBJECT

public:
    explicit TRtcScreenCaptureAdapter(TRtcStreamContext *context);
    ~TRtcScreenCaptureAdapter() override;

    void setDeviceId(const QString &, const QString &) override {}
    void setEncodedParameters(int bitrate, int fps) override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool) override {}
    void start() override;
    void stop() override;
    void reset() override;

    void setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    // Kept only: this engine adds no computer sound to the share.
    void setAudioSpeakerCapture(bool capture, const char *deviceId) override;
    void mixSpeaker(bool) {}
    void
    EnumScreenShareCaptureSourceInfoList(QVector<ScreenShareCaptureSourceInfo> &screens,
                                         QVector<ScreenShareCaptureSourceInfo> &windows) override;
    void SetScreenCaptureTarget(ScreenShareCaptureSourceType type,
                                const QString &id,
                                QRect rect) override;
    void AddExculudeShareWindow(const QVector<unsigned long long> &windowIds) override;
    void AddExculudeShareWindow(unsigned long long windowId) override;
    void RemoveExcludedShareWindow(unsigned long long windowId) override;
    void RemoveAllExcludedShareWindow() override;
    void AddIncludedShareWindow(const QVector<unsigned long long> &windowIds) override;
    void AddIncludedShareWindow(unsigned long long windowId) override;
    void RemoveIncludedShareWindow(unsigned long long windowId) override;
    void RemoveAllIncludedShareWindow() override;

    QRect captureRect() const { return m_captureRect; }
    QVector<unsigned long long> excludedWindows() const { return m_excludedWindows; }
    QVector<unsigned long long> includedWindows() const { return m_includedWindows; }
    bool capturesSpeaker() const { return m_audioSpeakerCapture; }

public slots:
    void enableSendStream(bool enable) override;

private:
    using WindowCall = void (trtc::ITRTCCloud::*)(trtc::TXView);
    using AllCall = void (trtc::ITRTCCloud::*)();
    // One of the kit's window-list calls, with the window number of the id.
    void tellWindow(WindowCall call, unsigned long long windowId) const;
    void tellAll(AllCall call) const;
    // Selects the target in the kit and sends the sub-stream encoder.
    void selectCaptureTarget();
    trtc::TRTCVideoEncParam encoderParam() const;
    void applyEncoderParam();
    static bool fourByThreeShare();

    // -1 until a target is set: a start in the new screen share before it
    // selects nothing.
    ScreenShareCaptureSourceType m_captureSourceType = ScreenShareCaptureSourceTypeNone;
    QString m_captureSourceId;
    QRect m_captureRect;
    QVector<unsigned long long> m_excludedWindows;
    QVector<unsigned long long> m_includedWindows;
    bool m_audioSpeakerCapture = false;
};
