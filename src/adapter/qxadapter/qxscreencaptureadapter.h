#pragma once

#include "qxcaptureadapter.h"

#include <QBasicTimer>

#include <vector>

/*
 * Publishes what is not the camera on the maker's engine: an area of the
 * screen, captured by the framework itself, or the frames of a snapshot
 * provider (a window's area, or the mixed stream's canvas), fetched every
 * 60 ms, converted to I420 and pushed into the capture object as an
 * external camera. The mixed stream's publisher follows the screen share's
 * audio settings through the three slots. Owned by the stream context; GUI
 * thread only, the frame timer included.
 */
class QxScreenCaptureAdapter : public QxCaptureAdapter, public IScreenCapture
{
    Q_OBJECT

public:
    explicit QxScreenCaptureAdapter(QxStreamContext *context);
    ~QxScreenCaptureAdapter() override;

    void start() override;
    void stop() override;
    void reset() override;
    void startPublish() override;
    void updateMediaCapture() override;

    void setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    // The device is not passed on: the framework captures the computer's
    // sound as a whole.
    void setAudioSpeakerCapture(bool capture, const char *deviceId) override;
    void setExternalScreenProvider(WindowSnapShotProvider *provider) override;

    WindowSnapShotProvider *externalScreenProvider() const { return m_externalScreenProvider; }
    bool capturesSpeaker() const { return m_speakerCapture; }
    bool isFrameTimerRunning() const { return m_frameTimer.isActive(); }

    static constexpr int frameIntervalMs = 60;
    // The external camera the provider's frames are pushed as.
    static constexpr const char *externalCameraName = "FakeCamera-RV32";

public slots:
    void onAudioEnabled(bool enabled);
    void onSpeakerMixed(bool mixed);
    void onAudioDeviceChanged(const QString &deviceId);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The provider's frames when one is set, else the screen area.
    void selectCapture();
    void setupExternalCapture();
    void setScreenArea();
    void setCaptureSource(int source);
    void enableSpeakerCapture();
    void ensurePreviewStarted();
    // One provider frame converted and pushed.
    void pushProviderFrame();

    bool m_speakerCapture = false;
    bool m_previewStarted = false;
    QBasicTimer m_frameTimer;
    std::vector<uint8_t> m_argbBuffer;
    std::vector<uint8_t> m_i420Buffer;
};
