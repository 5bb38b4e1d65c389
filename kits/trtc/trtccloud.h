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
    // A room entry without an application id, a user id or a signature.
    ERR_ENTER_ROOM_PARAM_NULL = -3316,
    ERR_ROOM_ENTER_FAIL = -3301,
    ERR_CAMERA_START_FAIL = -1301,
    ERR_MIC_START_FAIL = -1302,
    // A mix none of whose inputs this user sends.
    ERR_MIX_INPUT_MISSING = -3321,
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

enum TRTCVideoStreamType : int {
    TRTCVideoStreamTypeBig = 0,
    TRTCVideoStreamTypeSmall = 1,
    TRTCVideoStreamTypeSub = 2,
};

enum TRTCVideoPixelFormat : int {
    TRTCVideoPixelFormat_Unknown = 0,
    TRTCVideoPixelFormat_I420 = 1,
    TRTCVideoPixelFormat_BGRA32 = 3,
};

enum TRTCRoleType : int {
    TRTCRoleAnchor = 20,
    TRTCRoleAudience = 21,
};

enum TRTCAppScene : int {
    TRTCAppSceneVideoCall = 0,
    TRTCAppSceneLIVE = 1,
};

enum TRTCQuality : int {
    TRTCQuality_Unknown = 0,
    TRTCQuality_Excellent = 1,
    TRTCQuality_Good = 2,
    TRTCQuality_Poor = 3,
    TRTCQuality_Bad = 4,
    TRTCQuality_Vbad = 5,
    TRTCQuality_Down = 6,
};

// What a room entry names: who enters which room. The texts stay the
// caller's and need to live only until enterRoom() returns.
struct TRTCParams
{
    uint32_t sdkAppId = 0;
    const char *userId = nullptr;
    const char *userSig = nullptr;
    uint32_t roomId = 0;
    const char *strRoomId = nullptr;
    TRTCRoleType role = TRTCRoleAnchor;
    const char *streamId = nullptr;
    const char *userDefineRecordId = nullptr;
    const char *privateMapKey = nullptr;
    // Free JSON; "strGroupId" names the room the class meets in.
    const char *businessInfo = nullptr;
};

// One user's network grade; a null user id is the local user.
struct TRTCQualityInfo
{
    const char *userId = nullptr;
    TRTCQuality quality = TRTCQuality_Unknown;
};

struct TRTCLocalStatistics
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 0;
    uint32_t videoBitrate = 0;
    uint32_t audioSampleRate = 0;
    uint32_t audioBitrate = 0;
    TRTCVideoStreamType streamType = TRTCVideoStreamTypeBig;
};

// The stall totals run from the moment the stream was first received.
struct TRTCRemoteStatistics
{
    const char *userId = nullptr;
    uint32_t finalLoss = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 0;
    uint32_t videoBitrate = 0;
    uint32_t audioSampleRate = 0;
    uint32_t audioBitrate = 0;
    uint32_t jitterBufferDelay = 0;
    uint32_t point2PointDelay = 0;
    uint32_t audioTotalBlockTime = 0;
    uint32_t videoTotalBlockTime = 0;
    TRTCVideoStreamType streamType = TRTCVideoStreamTypeBig;
};

// Losses in percent, CPU in percent, round trip in ms.
struct TRTCStatistics
{
    uint32_t upLoss = 0;
    uint32_t downLoss = 0;
    uint32_t appCpu = 0;
    uint32_t systemCpu = 0;
    uint32_t rtt = 0;
    TRTCLocalStatistics *localStatisticsArray = nullptr;
    uint32_t localStatisticsArraySize = 0;
    TRTCRemoteStatistics *remoteStatisticsArray = nullptr;
    uint32_t remoteStatisticsArraySize = 0;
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
    virtual void onUserAudioAvailable(const char *, bool) {}
    virtual void onFirstVideoFrame(const char *, TRTCVideoStreamType, int, int) {}
    virtual void onFirstAudioFrame(const char *) {}
    virtual void onSendFirstLocalVideoFrame(TRTCVideoStreamType) {}
    virtual void onSendFirstLocalAudioFrame() {}
    virtual void onNetworkQuality(TRTCQualityInfo, TRTCQualityInfo *, uint32_t) {}
    virtual void onStatistics(const TRTCStatistics &) {}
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
    virtual void onScreenCaptureStarted() {}
    virtual void onScreenCapturePaused(int) {}
    virtual void onScreenCaptureResumed(int) {}
    virtual void onScreenCaptureStoped(int) {}
    virtual void onScreenCaptureCovered() {}
    // The answer to setMixConfig(), with the mix's user: 0, or
    // ERR_MIX_INPUT_MISSING when no input is the local user's.
    virtual void onMixConfigResult(TXLiteAVError, const char *) {}
    // The pixels are the kit's and valid during the call only.
    virtual void onSnapshotComplete(const char *,
                                    TRTCVideoStreamType,
                                    char *,
                                    uint32_t,
                                    uint32_t,
                                    uint32_t,
                                    TRTCVideoPixelFormat)
    {}
};

// Where the kit draws a picture: the view widget itself (views stay
// ordinary widgets), null for none.
typedef void *TXView;

// One device: its id ("PID") and name, UTF-8, valid until release().
class TRTCDeviceInfo
{
public:
    virtual const char *getDevicePID() = 0;
    virtual const char *getDeviceName() = 0;
    virtual void release() = 0;

protected:
    virtual ~TRTCDeviceInfo() = default;
};

// A list of devices of one kind, the system's default first; its texts are
// valid until release().
class TXDeviceCollectionImpl
{
public:
    virtual uint32_t getCount() = 0;
    // Null outside 0 .. getCount() - 1.
    virtual const char *getDeviceName(uint32_t index) = 0;
    virtual const char *getDevicePID(uint32_t index) = 0;
    virtual void release() = 0;

protected:
    virtual ~TXDeviceCollectionImpl() = default;
};

// The kit's devices: cameras, microphones and speakers, the current one of
// each kind, its volume and mute, and the device tests. Owned by the cloud.
class ITXDeviceManagerImpl
{
public:
    virtual TXDeviceCollectionImpl *getDevicesList(TXMediaDeviceType type) = 0;
    // 0, or -1 for a device the kit does not list.
    virtual int setCurrentDevice(TXMediaDeviceType type, const char *deviceId) = 0;
    // Null when the kit has no device of the kind.
    virtual TRTCDeviceInfo *getCurrentDevice(TXMediaDeviceType type) = 0;
    // Volumes 0-100.
    virtual int setCurrentDeviceVolume(TXMediaDeviceType type, uint32_t volume) = 0;
    virtual uint32_t getCurrentDeviceVolume(TXMediaDeviceType type) = 0;
    virtual int setCurrentDeviceMute(TXMediaDeviceType type, bool mute) = 0;
    virtual bool getCurrentDeviceMute(TXMediaDeviceType type) = 0;
    // The current camera's picture in the view, outside the room.
    virtual int startCameraDeviceTest(TXView view) = 0;
    virtual int stopCameraDeviceTest() = 0;
    // The current microphone's level every interval ms, as onTestMicVolume().
    virtual int startMicDeviceTest(uint32_t interval) = 0;
    virtual int stopMicDeviceTest() = 0;
    // Plays the file once on the current speaker; its level as
    // onTestSpeakerVolume().
    virtual int startSpeakerDeviceTest(const char *filePath) = 0;
    virtual int stopSpeakerDeviceTest() = 0;

protected:
    virtual ~ITXDeviceManagerImpl() = default;
};

enum TRTCVideoResolution : int {
    TRTCVideoResolution_160_120 = 50,
    TRTCVideoResolution_240_180 = 52,
    TRTCVideoResolution_280_210 = 54,
    TRTCVideoResolution_320_240 = 56,
    TRTCVideoResolution_400_300 = 58,
    TRTCVideoResolution_480_360 = 60,
    TRTCVideoResolution_640_480 = 62,
    TRTCVideoResolution_960_720 = 64,
    TRTCVideoResolution_160_90 = 100,
    TRTCVideoResolution_256_144 = 102,
    TRTCVideoResolution_320_180 = 104,
    TRTCVideoResolution_480_270 = 106,
    TRTCVideoResolution_640_360 = 108,
    TRTCVideoResolution_960_540 = 110,
    TRTCVideoResolution_1280_720 = 112,
    TRTCVideoResolution_1920_1080 = 114,
};

enum TRTCVideoResolutionMode : int {
    TRTCVideoResolutionModeLandscape = 0,
    TRTCVideoResolutionModePortrait = 1,
};

// The main stream's encoder; bitrates in kbps.
struct TRTCVideoEncParam
{
    TRTCVideoResolution videoResolution = TRTCVideoResolution_640_360;
    TRTCVideoResolutionMode resMode = TRTCVideoResolutionModeLandscape;
    uint32_t videoFps = 15;
    uint32_t videoBitrate = 550;
    uint32_t minVideoBitrate = 0;
    bool enableAdjustRes = false;
};

enum TRTCSnapshotSourceType : int {
    TRTCSnapshotSourceTypeStream = 0,
    TRTCSnapshotSourceTypeView = 1,
};

// A rectangle of the screen, right and bottom exclusive; all zero for the
// whole screen or window.
struct RECT
{
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

struct SIZE
{
    long width = 0;
    long height = 0;
};

// One stream a mix draws, at its place on the mix's picture; an empty or
// null user id is the local user.
struct TRTCMixInput
{
    const char *userId = nullptr;
    TRTCVideoStreamType streamType = TRTCVideoStreamTypeBig;
    RECT rect;
};

// A mix of the room's streams that the room gives its users as the user
// userId, whose main stream the mix is. It carries the local user's sound,
// which the others then play from the mix alone.
struct TRTCMixConfig
{
    const char *userId = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitrateKbps = 0;
    uint32_t fps = 0;
    const TRTCMixInput *inputs = nullptr;
    uint32_t inputCount = 0;
};

enum TRTCScreenCaptureSourceType : int {
    TRTCScreenCaptureSourceTypeUnknown = -1,
    TRTCScreenCaptureSourceTypeWindow = 0,
    TRTCScreenCaptureSourceTypeScreen = 1,
};

// Pixels in blue, green, red, alpha order, rows packed; null when none.
struct TRTCImageBuffer
{
    const char *buffer = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A screen or window that can be shared. A window's id is its native window
// number, a screen's its index; both travel in the kit's view argument.
struct TRTCScreenCaptureSourceInfo
{
    TRTCScreenCaptureSourceType type = TRTCScreenCaptureSourceTypeUnknown;
    TXView sourceId = nullptr;
    const char *sourceName = nullptr;
    TRTCImageBuffer thumbBGRA;
    TRTCImageBuffer iconBGRA;
    bool isMinimizeWindow = false;
    bool isMainScreen = false;
};

// The sources of one getScreenCaptureSources(); valid until release().
class ITRTCScreenCaptureSourceList
{
public:
    virtual uint32_t getCount() = 0;
    // A default record outside 0 .. getCount() - 1.
    virtual TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) = 0;
    virtual void release() = 0;

protected:
    virtual ~ITRTCScreenCaptureSourceList() = default;
};

struct TRTCScreenCaptureProperty
{
    bool enableCaptureMouse = true;
    bool enableHighLight = true;
    bool enableHighPerformance = true;
    int highLightColor = 0;
    int highLightWidth = 0;
    bool enableCaptureChildWindow = false;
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

    // Room. enterRoom() is answered by exactly one onEnterRoom() (the
    // milliseconds the entry took, or a negative error code), exitRoom() by
    // one onExitRoom(); both arrive later, on the GUI thread.
    virtual void enterRoom(const TRTCParams &params, TRTCAppScene scene) = 0;
    virtual void exitRoom() = 0;
    virtual void setDefaultStreamRecvMode(bool autoRecvAudio, bool autoRecvVideo) = 0;
    virtual void setNetworkQosParam(int preference, int controlMode) = 0;

    // Local media. The camera runs while its preview does; the mutes
    // switch what is sent without stopping capture.
    virtual void startLocalPreview(TXView view) = 0;
    // Moves a running preview to another view (null: drawn nowhere).
    virtual void updateLocalView(TXView view) = 0;
    virtual void stopLocalPreview() = 0;
    virtual void muteLocalVideo(bool mute) = 0;
    virtual void setVideoEncoderParam(const TRTCVideoEncParam &param) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual void setVideoEncoderRotation(TRTCVideoRotation rotation) = 0;
    virtual void setLocalRenderParams(const TRTCRenderParams &params) = 0;
    virtual void startLocalAudio(int quality) = 0;
    virtual void stopLocalAudio() = 0;
    virtual void muteLocalAudio(bool mute) = 0;
    // Mixes the computer's sound (what the speakers play) into the sound
    // sent, until stopped; the device name is not used on this system.
    virtual void startSystemAudioLoopback(const char *deviceName = nullptr) = 0;
    virtual void stopSystemAudioLoopback() = 0;
    // 0-100.
    virtual void setAudioCaptureVolume(int volume) = 0;
    virtual int getAudioCaptureVolume() = 0;
    // The picture of a user's stream (an empty or null user id: the local
    // one) arrives as onSnapshotComplete().
    virtual void snapshotVideo(const char *userId,
                               TRTCVideoStreamType streamType,
                               TRTCSnapshotSourceType sourceType)
            = 0;
    // Voice levels every interval ms through onUserVoiceVolume(); 0 stops.
    virtual void enableAudioVolumeEvaluation(uint32_t interval) = 0;

    // Remote media. The audio of every user in the room plays on its own;
    // a user's main (camera) or sub (screen) video is drawn only into the
    // view its remote view names.
    virtual void startRemoteView(const char *userId, TRTCVideoStreamType streamType, TXView view)
            = 0;
    // Moves a drawn remote video to another view (null: drawn nowhere).
    virtual void updateRemoteView(const char *userId, TRTCVideoStreamType streamType, TXView view)
            = 0;
    virtual void stopRemoteView(const char *userId, TRTCVideoStreamType streamType) = 0;
    virtual void setRemoteRenderParams(const char *userId,
                                       TRTCVideoStreamType streamType,
                                       const TRTCRenderParams &params)
            = 0;
    virtual void muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual void muteRemoteVideoStream(const char *userId, bool mute) = 0;

    // The screen share, sent as the sub stream. The list is the caller's
    // to release.
    virtual ITRTCScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbnailSize,
                                                                  const SIZE &iconSize)
            = 0;
    virtual void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source,
                                           const RECT &captureRect,
                                           const TRTCScreenCaptureProperty &property)
            = 0;
    virtual void setSubStreamEncoderParam(const TRTCVideoEncParam &param) = 0;
    // Captures the selected target until stopScreenCapture(); no preview
    // while view is null.
    virtual void
    startScreenCapture(TXView view, TRTCVideoStreamType streamType, TRTCVideoEncParam *params)
            = 0;
    virtual void stopScreenCapture() = 0;
    // Windows by their native window numbers.
    virtual void addExcludedShareWindow(TXView window) = 0;
    virtual void removeExcludedShareWindow(TXView window) = 0;
    virtual void removeAllExcludedShareWindow() = 0;
    virtual void addIncludedShareWindow(TXView window) = 0;
    virtual void removeIncludedShareWindow(TXView window) = 0;
    virtual void removeAllIncludedShareWindow() = 0;

    // The mix the local user lets the room play, while in the room; a
    // configuration without inputs ends it. Answered by onMixConfigResult().
    virtual void setMixConfig(const TRTCMixConfig &config) = 0;

    // Devices and picture.
    virtual ITXDeviceManagerImpl *getDeviceManager() = 0;
    virtual void setBeautyStyle(int style, uint32_t beauty, uint32_t white, uint32_t ruddiness) = 0;

protected:
    virtual ~ITRTCCloud() = default;
};

} // namespace trtc

// The process-wide cloud object; null when the kit cannot start.
trtc::ITRTCCloud *getTRTCShareInstance();
// Gives the cloud object back; a later getTRTCShareInstance() makes a new one.
void destroyTRTCShareInstance();
