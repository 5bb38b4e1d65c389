#pragma once

#include "adapter/captureadapter.h"

#include <vekmediasdk.h>

#include <QString>

#include <memory>

class QxStreamContext;
class StreamContextSignal;

/*
 * Turns a capture object's events into the engine-neutral signals: the
 * camera or microphone that cannot be opened, the network lost and back.
 * Called on the framework's threads; it only emits, and receivers on the
 * GUI thread get the signals queued.
 */
class QxCaptureCallback : public VekMediaSdk::ICaptureCallback
{
public:
    QxCaptureCallback();

    void
    OnCaptureEvent(VekMediaSdk::CaptureEvent event, int value, void *data, void *userData) override;

private:
    // Taken on the GUI thread: the framework's threads only emit through it.
    StreamContextSignal *m_signals;
};

/*
 * The common part of the maker engine's publishers: one capture object of
 * the framework, alive between start() and stop(), sending to one RTMP
 * publish address. Settings changed while stopped are kept for the next
 * start; while running they go to the capture object at once. The stream
 * context creates and owns its adapters. GUI thread only.
 */
class QxCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT

public:
    explicit QxCaptureAdapter(QxStreamContext *context);
    ~QxCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &resolution) override;
    // The one publish address; a new one replaces the old.
    void addPublishUrl(const QString &url) override;
    void removePublishUrl(const QString &url) override;
    void clearPublishUrl() override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void setSendStreamEnabled(bool enable) override { enableSendStream(enable); }
    bool hasPublishUrl(const QString &url) override;
    QString publishStreamId() const override { return m_publishUrl; }
    void stop() override;
    bool isStoped() override { return m_stopped; }
    void close() override { stop(); }
    // This engine takes no snapshots.
    void takeSnapShot() override {}
    void reset() override;

    virtual void startPublish() = 0;
    virtual void stopPublish();
    // After a change of the encoded size or frame rate.
    virtual void updateMediaCapture() = 0;

    QString publishUrl() const { return m_publishUrl; }
    QString videoDeviceId() const { return m_videoDeviceId; }
    int getCaptureVolume();
    // Filled while the capture runs, zero otherwise; owned by the adapter.
    const VekMediaSdk::CaptureMediaStatistics &getCaptureMediaStatistics();
    // Tells the class the picture's aspect through the stream session, under
    // the last path part of the publish address.
    void sendVideoAspectRatio(int width, int height);
    bool getMicrophoneMute() const;
    void setMicrophoneMute(bool mute);
    // Where the capture object's raw frames go; not owned.
    void setVideoOutputCallback(VekMediaSdk::IMediaCallBack *callback);
    bool hasCaptureObject() const { return m_capture != nullptr; }

signals:
    void signal_audioEnabled(bool enabled);
    void signal_speakerMixed(bool mixed);
    void signal_audioDeviceChanged(const QString &deviceId);

public slots:
    void enableSendStream(bool enable);

protected:
    // False, after its line, when start() must do nothing: running, or a
    // capture object left over.
    bool mayStart() const;
    // A new capture object, kept from now on; false when the framework
    // gives none.
    bool createCapture();
    // The event callback, the bitrate and the microphone of a new capture.
    void setCaptureBasics();
    // The start of every publish: the one address, its video switch. False
    // when there is no capture object or no address to send to.
    bool beginPublish();
    void clearPushUrls();
    void stopPush();
    void addPushUrl();
    void mutePushVideo();
    void muteAudio();
    void setEncodeParam();
    void startPush();
    void startPreview();
    void stopPreview();
    void setPreviewView(void *view);
    void setCaptureParam(const QSize &size);
    void setMediaCallback(int kind);

    QxStreamContext *m_context;
    VekMediaSdk::ILiveCapture *m_capture = nullptr;
    VekMediaSdk::IMediaCallBack *m_frameOutputCallback = nullptr;
    QString m_publishUrl;

private:
    void zeroStatistics();

    std::unique_ptr<QxCaptureCallback> m_captureCallback;
    VekMediaSdk::CaptureMediaStatistics m_statistics{};
};
