#pragma once

#include "model/classtypes.h"

#include <zegoavcallback.h>

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ZEGO::AV::DeviceState)
Q_DECLARE_METATYPE(ZEGO::AV::AudioDeviceType)
Q_DECLARE_METATYPE(ZEGO::AV::VolumeType)

/*
 * The media kit's events as Qt signals. Emitted on the kit's threads: the
 * receivers on the GUI thread get them queued. The kit's three enum types
 * travel under the names "DeviceState", "AudioDeviceType" and "VolumeType"
 * (registerKitMetaTypes()).
 */
class ZegoSignalObject : public QObject
{
    Q_OBJECT

public:
    using DeviceState = ZEGO::AV::DeviceState;
    using AudioDeviceType = ZEGO::AV::AudioDeviceType;
    using VolumeType = ZEGO::AV::VolumeType;

    // Registers the kit's enum types for queued delivery; idempotent.
    static void registerKitMetaTypes();

signals:
    void signal_sdkInited(int ret);
    void signal_loginChannel(QString channelId, int errCode);
    void signal_logoutChannel(QString channelId, int errCode);
    void signal_videoDeviceList(QStringList deviceIds, QStringList deviceNames);
    void signal_audioDeviceList(int, QStringList deviceIds, QStringList deviceNames);
    void signal_playStateUpdated(QString channelId, QString streamId, int state);
    void signal_publishStateUpdated(QString streamId, int state, int index);
    void signal_publishQualityUpdated(
            QString streamId, StreamQuality quality, int index, int rtt, int lostrate);
    void signal_deviceError(QString deviceName, int errorCode);
    void signal_publishQosUpdated(QString streamId, QString qosJson, int index);
    void signal_playQosUpdated(QString streamId, QString qosJson);
    // deviceType: 0 microphone, 1 speaker, 2 camera.
    void signal_deviceChanged(int deviceType, QString deviceId, DeviceState deviceState);
    void signal_deviceVolumeChanged(AudioDeviceType deviceType,
                                    QString deviceId,
                                    VolumeType volumeType,
                                    uint volume,
                                    bool bMuted);
    void signal_mixStreamResult(int errorCode, QStringList errorStreams);
    // The stream id stays with the text: it names the publishing user, whom
    // the receiver holds the text's claimed sender against.
    void signal_recvMediaSideInfo(QString streamId, QString message);
    // The receiver owns the image.
    void signal_reviewSnapshot(QImage *pQimage, int idx);
    void signal_renderSnapshot(QImage *pQimage, int idx);
    void signal_disconnect();
    void signal_reconnect();
    void signal_videoAvailable(QString streamId, bool isAvail);
};

/*
 * The one receiver of the media kit's callbacks. Every callback runs on a
 * thread of the kit: it logs, turns the kit's texts and records into Qt
 * values and emits them through the signal object. The quality callbacks
 * also feed the media-quality report, and the live events measure remote
 * stalls, there on the kit's thread; the stall tables are touched by
 * OnAVKitEvent only, which the kit calls from one thread at a time.
 */
class ZegoCallback : public ZEGO::AV::IZegoLiveCallback2,
                     public ZEGO::AV::IZegoDeviceStateCallback,
                     public ZEGO::MIXSTREAM::IZegoMixStreamExCallback,
                     public ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback,
                     public ZEGO::AV::IZegoLiveEventCallback
{
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;
    // Whether the user's microphone (or camera) is muted; asked on the kit's
    // thread.
    using MuteQuery = std::function<bool(const QString &userId)>;

    // Without a clock the wall clock is used; without mute queries the
    // device controller's thread-safe reads (DeviceController).
    explicit ZegoCallback(Clock clock = {}, MuteQuery audioMuted = {}, MuteQuery videoMuted = {});
    ~ZegoCallback() override;
    ZegoCallback(const ZegoCallback &) = delete;
    ZegoCallback &operator=(const ZegoCallback &) = delete;

    ZegoSignalObject *signalObject() const { return m_signalObject.get(); }

    // IZegoLiveCallback
    void OnDisconnected(const char *pszUserID,
                        const char *pszChannelID,
                        unsigned int uiErrorCode) override;
    void OnPlayStateUpdate(const char *pszUserID,
                           const char *pszChannelID,
                           unsigned int uiErrorCode,
                           const char *pszStreamID) override;
    void OnPlayQulityUpdate(const char *pszStreamID, ZEGO::AV::PlayQuality playQuality) override;
    void OnVideoSizeChanged(const char *pStreamID, int nWidth, int nHeight) override;
    void OnRemoteCameraStatusUpdate(const char *pStreamID, int nStatus, int nReason) override;
    void OnRemoteMicStatusUpdate(const char *pStreamID, int nStatus, int nReason) override;
    void OnRecvRemoteAudioFirstFrame(const char *pStreamID) override;
    void OnRecvRemoteVideoFirstFrame(const char *pStreamID) override;
    void OnRenderRemoteVideoFirstFrame(const char *pStreamID) override;
    void OnRenderSnapshot(void *pImage, int nChannelIdx) override;
    void OnAVEngineStart() override;
    void OnAVEngineStop() override;
    void OnInitSDK(int nError) override;
    void OnCaptureAudioFirstFrame() override;
    // IZegoLiveCallback2
    void OnLoginChannel(const char *pszUserID,
                        const char *pszChannelID,
                        unsigned int uiErrorCode) override;
    void OnLogoutChannel(const char *pszUserID,
                         const char *pszChannelID,
                         unsigned int uiErrorCode) override;
    void OnReconnected(const char *pszUserID, const char *pszChannelID) override;
    void OnPublishStateUpdate(unsigned int eState,
                              const char *pszStreamID,
                              int seq,
                              const ZEGO::AV::ZegoStreamInfo &oStreamInfo,
                              ZEGO::AV::PublishChannelIndex idx) override;
    void OnPublishQualityUpdate(const char *pszStreamID,
                                ZEGO::AV::PublishQuality publishQuality,
                                int seq,
                                ZEGO::AV::PublishChannelIndex idx) override;
    void OnPreviewSnapshot(void *pImage, ZEGO::AV::PublishChannelIndex idx) override;
    void OnCaptureVideoFirstFrame(ZEGO::AV::PublishChannelIndex idx) override;
    void OnSendLocalAudioFirstFrame(ZEGO::AV::PublishChannelIndex idx) override;
    void OnSendLocalVideoFirstFrame(ZEGO::AV::PublishChannelIndex idx) override;
    // IZegoDeviceStateCallback
    void OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType deviceType,
                                   ZEGO::AV::DeviceInfo *deviceInfo,
                                   ZEGO::AV::DeviceState state) override;
    void OnVideoDeviceStateChanged(ZEGO::AV::DeviceInfo *deviceInfo,
                                   ZEGO::AV::DeviceState state) override;
    void OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType deviceType,
                              const char *deviceId,
                              ZEGO::AV::VolumeType volumeType,
                              unsigned int volume,
                              bool bMuted) override;
    void OnDeviceError(const char *deviceName, int errorCode) override;
    // IZegoMixStreamExCallback
    void OnMixStreamEx(const ZEGO::AV::ZegoMixStreamResultEx &result,
                       const char *mixStreamID,
                       int seq) override;
    // IZegoMediaSideCallback
    void
    onRecvMediaSideInfo(const char *pszStreamID, const unsigned char *buf, int dataLen) override;
    // IZegoLiveEventCallback
    void OnAVKitEvent(int event, ZEGO::AV::EventInfo *info) override;

    // The loss rate of a quality record (0-255) in percent, rounded.
    static int lossPercent(int pktLostRate);

private:
    enum class StallKind { Audio, Video };
    void stallBegins(StallKind kind, const QString &streamId, qint64 now);
    void stallEnds(StallKind kind, const QString &streamId, qint64 now);

    std::unique_ptr<ZegoSignalObject> m_signalObject;
    QMap<QString, qint64> m_audioStallStarts;
    QMap<QString, qint64> m_videoStallStarts;
    Clock m_clock;
    MuteQuery m_audioMuted;
    MuteQuery m_videoMuted;
};
