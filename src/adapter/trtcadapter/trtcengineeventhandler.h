#pragma once

#include "model/classtypes.h"

#include <trtccloud.h>

#include <QObject>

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
};

/*
 * The kit's callback object, registered on the cloud by the engine. It does
 * not yet pass the kit's events on: they arrive with the room, player and
 * device work of the engine.
 */
class TRtcEngineEventHandler : public trtc::ITRTCCloudCallback
{
public:
    TRtcSignalObject *signalObject() { return &m_signals; }

private:
    TRtcSignalObject m_signals;
};
