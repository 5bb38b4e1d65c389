#pragma once

#include "adapter/captureadapter.h"

class ZegoStreamContext;

/*
 * One local stream published through ZEGO's kit: keeps the publish settings
 * and turns each change into kit calls on publish channel 0. It publishes
 * only while it runs, sending is enabled and a stream id is set. The camera
 * and screen adapters derive from it; the ZEGO engine creates and keeps them.
 * GUI thread only.
 */
class ZegoCaptureAdapter : public CaptureAdapter
{
    Q_OBJECT

public:
    explicit ZegoCaptureAdapter(ZegoStreamContext *context);
    ~ZegoCaptureAdapter() override;

    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &resolution) override;
    void addPublishUrl(const QString &streamId) override;
    void removePublishUrl(const QString &streamId) override;
    void clearPublishUrl() override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void setSendStreamEnabled(bool enable) override;
    bool hasPublishUrl(const QString &streamId) override;
    void start() override;
    void stop() override;
    bool isStoped() override;
    void close() override;
    void resetPreview() override;
    // The picture arrives later through the kit's preview snapshot callback.
    void takeSnapShot() override;
    void reset() override;

    virtual void startPreview();
    virtual void startPublish();
    virtual void stopPublish();
    virtual void setZegoBitrate();

    // Ends the kit's volume notifications of a microphone (all when empty).
    void stopAudioVolumeNotify(const QString &deviceId);

    QString publishStreamId() const override { return m_publishStreamId; }

public slots:
    void enableSendStream(bool enable);
    // The kit's result of a publish, for any stream and channel.
    void onPublishStateUpdated(const QString &streamId, int state, int index);

protected:
    // The report holder of the stored stream is told of a start or a stop.
    void reportPublish(bool started) const;

    ZegoStreamContext *m_context = nullptr;
    QString m_publishStreamId;
    int m_publishRetryCount = 0;

private:
    void applyCameraSwitch();
    void applyMicSwitch();
    // Kit error classes are retried at once, up to this many times in a row.
    static constexpr int maxPublishRetries = 5;
};
