#pragma once

#include "model/classtypes.h"

#include <trtccloud.h>

#include <QMap>
#include <QObject>
#include <QString>

class QImage;

/*
 * The signals through which the kit's events reach the engine. The kit
 * raises its callbacks on the GUI thread and the handler emits at once, so
 * receivers run inside the kit's callback: texts and records passed along
 * are valid only during the call.
 */
class TRtcSignalObject : public QObject
{
    Q_OBJECT

signals:
    void signal_onEnterRoom(int result);
    void signal_onExitRoom(int reason);
    void signal_onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo);
    void signal_onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *extraInfo);
    void signal_onRemoteUserEnterRoom(const char *userId);
    void signal_onRemoteUserLeaveRoom(const char *userId, int reason);
    void signal_onUserVideoAvailable(const char *userId, bool available);
    void signal_onUserSubStreamAvailable(const char *userId, bool available);
    void signal_onConnectionLost();
    void signal_onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes,
                                  unsigned int userVolumesCount,
                                  unsigned int totalVolume);
    void signal_onDeviceChange(const char *deviceId,
                               trtc::TXMediaDeviceType type,
                               trtc::TRTCDeviceState state);
    void signal_onTestMicVolume(unsigned int volume);
    void signal_onTestSpeakerVolume(unsigned int volume);
    void signal_onCameraDidReady();
    void signal_onMicDidReady();
    void signal_onAudioDeviceCaptureVolumeChanged(int volume, bool muted);
    void signal_onAudioDevicePlayoutVolumeChanged(int volume, bool muted);
    // The receiver takes the image.
    void signal_reviewSnapshot(QImage *image, int index);
    void signal_localNetworkQuality(StreamQuality quality, int rttMs, int lossRate);
    void signal_onMixConfigResult(int code, const QString &mixUser);
};

/*
 * The kit's callback object, registered on the cloud by the engine. It logs
 * each event, passes on what the engine acts on through its signal object,
 * and turns the kit's periodic statistics into the media-quality reports,
 * with the network grades it keeps from the kit's quality events.
 */
class TRtcEngineEventHandler : public trtc::ITRTCCloudCallback
{
public:
    TRtcSignalObject *signalObject() { return &m_signals; }

    void onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onRemoteUserEnterRoom(const char *userId) override;
    void onRemoteUserLeaveRoom(const char *userId, int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId,
                           trtc::TRTCVideoStreamType streamType,
                           int width,
                           int height) override;
    void onFirstAudioFrame(const char *userId) override;
    void onSendFirstLocalVideoFrame(trtc::TRTCVideoStreamType streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onNetworkQuality(trtc::TRTCQualityInfo localQuality,
                          trtc::TRTCQualityInfo *remoteQuality,
                          uint32_t remoteQualityCount) override;
    void onStatistics(const trtc::TRTCStatistics &statis) override;
    void onMixConfigResult(TXLiteAVError errCode, const char *mixUser) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onCameraDidReady() override;
    void onMicDidReady() override;
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes,
                           uint32_t userVolumesCount,
                           uint32_t totalVolume) override;
    void onDeviceChange(const char *deviceId,
                        trtc::TXMediaDeviceType type,
                        trtc::TRTCDeviceState state) override;
    void onTestMicVolume(uint32_t volume) override;
    void onTestSpeakerVolume(uint32_t volume) override;
    void onAudioDeviceCaptureVolumeChanged(uint32_t volume, bool muted) override;
    void onAudioDevicePlayoutVolumeChanged(uint32_t volume, bool muted) override;
    void onScreenCaptureStarted() override;
    void onScreenCapturePaused(int reason) override;
    void onScreenCaptureResumed(int reason) override;
    void onScreenCaptureStoped(int reason) override;
    void onSnapshotComplete(const char *userId,
                            trtc::TRTCVideoStreamType type,
                            char *data,
                            uint32_t length,
                            uint32_t width,
                            uint32_t height,
                            trtc::TRTCVideoPixelFormat format) override;
    void onScreenCaptureCovered() override;

private:
    void clearRoomRecords();
    void logStatistics(const trtc::TRTCStatistics &statis) const;
    void reportLocalQuality(const trtc::TRTCStatistics &statis);
    void reportRemoteQuality(const trtc::TRTCStatistics &statis);
    int localGrade() const;

    bool m_inRoom = false;
    TRtcSignalObject m_signals;
    QMap<QString, int> m_userQualities;
    // The kit's running stall totals (ms) per remote stream id at the last
    // report.
    QMap<QString, qint64> m_lastAudioBlockTime;
    QMap<QString, qint64> m_lastVideoBlockTime;
};
