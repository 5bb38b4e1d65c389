#pragma once

#include <cstdint>

/*
 * The real-time media kit the TRTC engine runs on, as far as the engine
 * calls it. One process-wide cloud object, taken with getTRTCShareInstance()
 * and given back with destroyTRTCShareInstance(). The cloud and its device
 * manager are used on the GUI thread, and the kit raises its callbacks
 * there too.
 *
 * The kit writes its own log into the folder setLogDirPath() names: one
 * line per call, never a credential.
 */

// The kit's error and warning codes as its error callbacks carry them.
enum TXLiteAVError : int {
    ERR_NULL = 0,
};
enum TXLiteAVWarning : int {
    WARNING_NULL = 0,
};

namespace trtc {

enum TXMediaDeviceType : int {
    TXMediaDeviceTypeUnknown = -1,
    TXMediaDeviceTypeMic = 0,
    TXMediaDeviceTypeSpeaker = 1,
    TXMediaDeviceTypeCamera = 2,
};

enum TRTCDeviceState : int {
    TRTCDeviceStateAdd = 0,
    TRTCDeviceStateRemove = 1,
    TRTCDeviceStateActive = 2,
};

enum TRTCVideoRotation : int {
    TRTCVideoRotation0 = 0,
    TRTCVideoRotation90 = 1,
    TRTCVideoRotation180 = 2,
    TRTCVideoRotation270 = 3,
};

enum TRTCVideoFillMode : int {
    TRTCVideoFillMode_Fill = 0,
    TRTCVideoFillMode_Fit = 1,
};

enum TRTCVideoMirrorType : int {
    TRTCVideoMirrorType_Auto = 0,
    TRTCVideoMirrorType_Enable = 1,
    TRTCVideoMirrorType_Disable = 2,
};

// How a local or remote picture is drawn into its view.
struct TRTCRenderParams
{
    TRTCVideoRotation rotation = TRTCVideoRotation0;
    TRTCVideoFillMode fillMode = TRTCVideoFillMode_Fit;
    TRTCVideoMirrorType mirrorType = TRTCVideoMirrorType_Disable;
};

// One user's voice level (0-100); a null or empty user id is the local user.
struct TRTCVolumeInfo
{
    const char *userId = nullptr;
    uint32_t volume = 0;
};

/*
 * The kit's events. Every operation has an empty body: a receiver overrides
 * what it needs. Texts passed in are valid during the call only.
 */
class ITRTCCloudCallback
{
public:
    virtual ~ITRTCCloudCallback() = default;

    virtual void onError(TXLiteAVError, const char *, void *) {}
    virtual void onWarning(TXLiteAVWarning, const char *, void *) {}
    // result > 0: the milliseconds the entry took; < 0: an error code.
    virtual void onEnterRoom(int) {}
    virtual void onExitRoom(int) {}
    virtual void onRemoteUserEnterRoom(const char *) {}
    virtual void onRemoteUserLeaveRoom(const char *, int) {}
    virtual void onUserVideoAvailable(const char *, bool) {}
    virtual void onUserSubStreamAvailable(const char *, bool) {}
    virtual void onConnectionLost() {}
    virtual void onTryToReconnect() {}
    virtual void onConnectionRecovery() {}
    virtual void onUserVoiceVolume(TRTCVolumeInfo *, uint32_t, uint32_t) {}
    virtual void onDeviceChange(const char *, TXMediaDeviceType, TRTCDeviceState) {}
    virtual void onTestMicVolume(uint32_t) {}
    virtual void onTestSpeakerVolume(uint32_t) {}
    virtual void onCameraDidReady() {}
    virtual void onMicDidReady() {}
    virtual void onAudioDeviceCaptureVolumeChanged(uint32_t, bool) {}
    virtual void onAudioDevicePlayoutVolumeChanged(uint32_t, bool) {}
};

// The kit's devices: cameras, microphones and speakers.
class ITXDeviceManagerImpl
{
public:
    virtual ~ITXDeviceManagerImpl() = default;
};

class ITRTCCloud
{
public:
    // Callbacks and log.
    virtual void addCallback(ITRTCCloudCallback *callback) = 0;
    virtual void removeCallback(ITRTCCloudCallback *callback) = 0;
    virtual const char *getSDKVersion() = 0;
    // A UTF-8 folder path; the kit makes the folder.
    virtual void setLogDirPath(const char *path) = 0;
    virtual void setLogCompressEnabled(bool enabled) = 0;
    // 0 verbose, 1 debug, 2 info, 3 warning, 4 error, 5 fatal, 6 none.
    virtual void setLogLevel(int level) = 0;
    virtual void setConsoleEnabled(bool enabled) = 0;
    // A JSON command {"api": ..., "params": {...}}.
    virtual void callExperimentalAPI(const char *jsonStr) = 0;

    // Devices.
    virtual ITXDeviceManagerImpl *getDeviceManager() = 0;

protected:
    virtual ~ITRTCCloud() = default;
};

} // namespace trtc

// The process-wide cloud object; null when the kit cannot start.
trtc::ITRTCCloud *getTRTCShareInstance();
// Gives the cloud object back; a later getTRTCShareInstance() makes a new one.
void destroyTRTCShareInstance();
