#pragma once

#include "zegoavcallback.h"
#include "zegoavdefines.h"
#include "zegovideocapture.h"

/*
 * The real-time media kit: one per process, started by InitSDK and ended by
 * UninitSDK. Every function may be called from any thread but the kit's own
 * and returns at once; what it starts is answered later through the
 * registered callbacks (zegoavcallback.h), from the kit's thread. Texts are
 * NUL-terminated UTF-8 and copied before a function returns.
 *
 * Publishing has two channels: 0 the camera and microphone, 1 the auxiliary
 * channel, whose video comes from the capture factory set for it
 * (ZEGO::VCAP::SetVideoCaptureFactory). Playing uses play channels 0 to
 * GetMaxPlayChannelCount() - 1.
 *
 * A view handed to SetPreviewView or SetView is a QWidget*: the kit draws into
 * a child widget of its own that covers it, on the widget's thread. The kit
 * stops drawing into a widget that is destroyed.
 *
 * Users of one channel (room) see each other's published streams and side
 * information through the room server (zegokitroom.h); without one a channel
 * holds only this user.
 */

namespace ZEGO {
namespace AV {

// Life and configuration.
void SetBusinessType(int nType);
int GetMaxPlayChannelCount();
void SetLogLevel(int logLevel,
                 const char *pszLogDir,
                 unsigned int logFileSize = 5 * 1024 * 1024,
                 const char *subFolder = nullptr);
const char *GetSDKVersion();
const char *GetSDKVersion2();
// False when the kit runs already or the sign is not 32 bytes; the outcome
// arrives as OnInitSDK.
bool InitSDK(unsigned int uiAppID, unsigned char *pBufAppSignature, int nSignatureSize);
bool UninitSDK();
void SetUseTestEnv(bool bTestEnv);
void SetLatencyMode(ZegoAVAPILatencyMode mode);
bool EnableAGC(bool bEnable);
bool EnableNoiseSuppress(bool bEnable);
bool EnablePreviewMirror(bool bEnable, int nChannel = PUBLISH_CHN_MAIN);
bool SetVideoMirrorMode(VideoMirrorMode mode, int nChannel = PUBLISH_CHN_MAIN);
void SetPlayQualityMoniterCycle(unsigned int timeInMS);
void SetPublishQualityMoniterCycle(unsigned int timeInMS);
bool SetCallback2(IZegoLiveCallback2 *pCB);
bool SetDeviceStateCallback(IZegoDeviceStateCallback *pCB);
bool SetLiveEventCallback(IZegoLiveEventCallback *pCB);

// Room. nFlag 1: the user may publish. The outcome arrives as OnLoginChannel.
bool LoginChannel(const char *pszUserID,
                  const char *pszUserName,
                  const char *pszChannelID,
                  int nFlag);
bool LogoutChannel();

// Publishing.
bool SetVideoFPS(int nFps, int nChannel = PUBLISH_CHN_MAIN);
bool SetVideoBitrate(int nBitrate, int nChannel = PUBLISH_CHN_MAIN);
bool SetVideoEncodeResolution(int nWidth, int nHeight, int nChannel = PUBLISH_CHN_MAIN);
bool SetVideoCaptureResolution(int nWidth, int nHeight, int nChannel = PUBLISH_CHN_MAIN);
bool SetAudioBitrate(int bitrate);
void SetCapturePipelineScaleMode(int mode);
bool StartPreview(int nChannel = PUBLISH_CHN_MAIN);
bool StopPreview(int nChannel = PUBLISH_CHN_MAIN);
bool SetPreviewView(void *pView, int nChannel = PUBLISH_CHN_MAIN);
bool SetPreviewViewMode(ZegoVideoViewMode mode, int nChannel = PUBLISH_CHN_MAIN);
bool SetCaptureFrameRotation(int nRotation, int nChannel = PUBLISH_CHN_MAIN);
bool EnableCamera(bool bEnable, int nChannel = PUBLISH_CHN_MAIN);
bool EnableMic(bool bEnable);
// A relay target (an RTMP address) instead of the room's; null clears it.
bool SetCustomPublishTarget(const char *target, int nChannel = PUBLISH_CHN_MAIN);
// The outcome arrives as OnPublishStateUpdate.
bool StartPublish2(const char *pszTitle,
                   const char *pszStreamID,
                   int flag,
                   const char *pszParams,
                   int nChannel);
bool StopPublish(int flag = 0, const char *msg = nullptr, int nChannel = PUBLISH_CHN_MAIN);
// The picture arrives as OnPreviewSnapshot.
bool TakeSnapshotPreview(int nChannel = PUBLISH_CHN_MAIN);
void EnableMixSystemPlayout(bool bEnable);
void MixSysPlayoutWithProperty(bool bEnable, int propertyMask);
bool EnableLoopback(bool bEnable);

// Playing. A stream id "file://<path>" plays a local file. The outcome arrives
// as OnPlayStateUpdate.
bool PlayStream(const char *pszStreamID,
                int nPlayChannel,
                ZegoStreamExtraPlayInfo *pInfo = nullptr);
bool StopPlayStream(const char *pszStreamID);
bool SetView(void *pView, int nPlayChannel);
bool SetViewMode(ZegoVideoViewMode mode, int nPlayChannel);
int ActivateAudioPlayStream(int nPlayChannel, bool bActive);
int ActivateVideoPlayStream(int nPlayChannel, bool bActive, int videoLayer = -1);
// Volume 0-100; channel -1 is every channel.
bool SetPlayVolume(int volume, int nPlayChannel = -1);
float GetRemoteSoundLevel(int nPlayChannel);
float GetCaptureSoundLevel();

// Devices. A list is freed with FreeDeviceList.
DeviceInfo *GetVideoDeviceList(int &nDeviceCount);
DeviceInfo *GetAudioDeviceList(AudioDeviceType deviceType, int &nDeviceCount);
void FreeDeviceList(DeviceInfo *parrDeviceList);
// deviceId receives at most nLength bytes; nLength becomes the id's length
// (0 when there is no default).
void GetDefaultAudioDeviceId(AudioDeviceType deviceType, char *deviceId, unsigned int &nLength);
bool SetAudioDevice(AudioDeviceType deviceType, const char *pszDeviceID);
bool SetVideoDevice(const char *pszDeviceID, int nChannel = PUBLISH_CHN_MAIN);
// Volume changes of the device arrive as OnAudioVolumeChanged.
bool SetAudioVolumeNotify(AudioDeviceType deviceType, const char *deviceId);
bool StopAudioVolumeNotify(AudioDeviceType deviceType, const char *deviceId);
int GetSpeakerDeviceVolume(const char *deviceId);
void SetSpeakerDeviceVolume(const char *deviceId, int volume);
bool GetSpeakerDeviceMute(const char *deviceId);
void SetSpeakerDeviceMute(const char *deviceId, bool bMute);
bool GetSpeakerSimpleMute(const char *deviceId);
void SetSpeakerSimpleMute(const char *deviceId, bool bMute);
bool GetMicDeviceMute(const char *deviceId);
void SetMicDeviceMute(const char *deviceId, bool bMute);
int GetMicDeviceVolume(const char *deviceId);
void SetMicDeviceVolume(const char *deviceId, int volume);

} // namespace AV

namespace AUDIOAUX {
void EnableAux(bool bEnable);
} // namespace AUDIOAUX

namespace VCAP {
// The video source of a publish channel; null gives it back to the camera.
// Set before InitSDK.
void SetVideoCaptureFactory(AVE::VideoCaptureFactory *factory, int nChannel = AV::PUBLISH_CHN_MAIN);
} // namespace VCAP

namespace MEDIASIDEINFO {
void SetMediaSideFlags(
        bool bStart, bool bOnlyAudioPublish, int mediaInfoType, int seiSendType, int nChannel);
void SetMediaSideCallback(IZegoMediaSideCallback *pCB);
// Sends the bytes with the channel's stream to its players. bPacket false:
// the kit puts the 4-byte big-endian header in front.
void SendMediaSideInfo(const unsigned char *inData, int dataLen, bool bPacket, int nChannel);
} // namespace MEDIASIDEINFO

namespace MIXSTREAM {
bool SetMixStreamExCallback(IZegoMixStreamExCallback *pCB);
// A request number above 0 when taken; the outcome arrives as OnMixStreamEx.
int MixStreamEx(const char *mixStreamID, const ZegoMixStreamConfig &config);
} // namespace MIXSTREAM

namespace BASE {
// The kit's text for an error code, at most nLength bytes with the NUL.
void getErrorMsg(int errorCode, char *buffer, int nLength);
bool IsInitSDKError(int error);
bool IsNotLoginError(int error);
bool IsMediaServerNetWorkError(int error);
bool IsLogicServerNetWrokError(int error);
bool IsMixStreamNotExistError(int error);
bool IsPlayStreamNotExistError(int error);
bool IsPublishBadNameError(int error);
bool IsPublishStopError(int error);
bool IsPlayForbidError(int error);
bool IsDNSResolveError(int error);
bool IsNetworkUnreachError(int error);
bool IsHttpProtocolError(int error);
bool IsReqFrequencyLimitError(int error);
bool IsLiveRoomError(int error);
bool IsManualKickoutError(int error);
bool IsRoomSessionError(int error);
} // namespace BASE
} // namespace ZEGO

// The sound of the auxiliary publish channel: 0 none, 1 the main channel's.
void zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(int source);
