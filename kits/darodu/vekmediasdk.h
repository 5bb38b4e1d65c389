#pragma once

#include <cstddef>
#include <cstdint>

/*
 * The maker's media framework as the maker engine calls it: start and
 * stop, devices, capture objects (camera, screen area or external frames,
 * published to RTMP addresses), player objects (RTMP streams drawn into a
 * native view) and the callbacks the engine implements. Records have the
 * framework's byte layouts; only the named fields are read or written by
 * the engine, the rest is reserved.
 *
 * The framework calls back on its own threads; raw frames come on the
 * thread that captured them. A view is the widget the framework draws into
 * (a QWidget pointer): it puts a surface of its own over it.
 */
namespace VekMediaSdk {

// One device as the device lists give it (1032 bytes).
struct DeviceInfo
{
    char szDeviceId[512];   // NUL-terminated UTF-8; the key of every list
    char szDeviceName[512]; // NUL-terminated UTF-8
    uint8_t isDefault;      // not 0 on the system's default device
    uint8_t reserved[3];
    int32_t type; // 1 camera, 2 microphone, 3 speaker
};
static_assert(sizeof(DeviceInfo) == 1032, "the framework's device record");

// Passed with a DeviceInfo; other values are ignored.
enum DeviceState : int {
    DeviceAdded = 0,
    DeviceRemoved = 1,
};

// An int as the capture callback carries it (1003 publishing started,
// 1004 stopped, 1007 camera opened, 1008 microphone opened, 1012 a played
// file ended, 2001 network error, 2002 network resumed, 2008 encoder
// error, 2012 camera failed, 2013 microphone failed).
using CaptureEvent = int;

// A player's statistics (644 bytes).
struct PlayMediaStatistics
{
    float audioFrameRate; // byte 0
    float audioBitrate;   // byte 4
    uint8_t reserved8[16];
    uint32_t audioLost; // byte 24
    uint8_t reserved28[32];
    float videoFrameRate; // byte 60
    float videoBitrate;   // byte 64
    uint8_t reserved68[16];
    uint32_t videoLost; // byte 84
    uint8_t reserved88[556];
};
static_assert(offsetof(PlayMediaStatistics, videoLost) == 84 && sizeof(PlayMediaStatistics) == 644,
              "the framework's play statistics");

// A capture's statistics (660 bytes).
struct CaptureMediaStatistics
{
    uint8_t reserved0[4];
    float audioSentBitrate;     // byte 4
    float audioExpectedBitrate; // byte 8
    uint8_t reserved12[60];
    float videoSentBitrate;     // byte 72
    float videoExpectedBitrate; // byte 76
    float videoFrameRate;       // byte 80
    uint8_t reserved84[8];
    int32_t quality; // byte 92
    uint8_t reserved96[564];
};
static_assert(offsetof(CaptureMediaStatistics, quality) == 92
                      && sizeof(CaptureMediaStatistics) == 660,
              "the framework's capture statistics");

// A file a capture object plays, for the speaker test (5176 bytes).
struct FilePlayInfo
{
    char path[4136]; // NUL-terminated UTF-8
    float volume;    // byte 4136; 1.0 as recorded
    uint8_t reserved[1036];
};
static_assert(sizeof(FilePlayInfo) == 5176, "the framework's file record");

class IVekDeviceStateCallback
{
public:
    enum VolumeType : int {
        VolumeApplication = 1,
        VolumeSpeaker = 2,
        VolumeMicrophone = 3,
    };

    virtual ~IVekDeviceStateCallback() = default;
    virtual void OnMediaDeviceStateChanged(DeviceInfo *info, DeviceState state) = 0;
    virtual void OnAudioVolumeChanged(const char *device, VolumeType type, int volume, bool muted)
            = 0;
};

class ICaptureCallback
{
public:
    virtual ~ICaptureCallback() = default;
    virtual void OnCaptureEvent(CaptureEvent event, int value, void *data, void *userData) = 0;
};

class IMediaCallBack
{
public:
    // 3 screen or external frames, 4 camera.
    using MediaType = int;

    // One raw video frame (144 bytes).
    struct MediaFrame
    {
        int32_t mediaType; // byte 0
        uint8_t reserved4[4];
        int32_t format;  // byte 8: 1 = I420
        int32_t width;   // byte 12
        int32_t height;  // byte 16
        int32_t field20; // byte 20: 1 in external frames
        int32_t field24; // byte 24: 1 in external frames
        uint8_t reserved28[12];
        uint8_t *planeY; // byte 40
        uint8_t *planeU; // byte 48
        uint8_t *planeV; // byte 56
        int32_t strideY; // byte 64
        int32_t strideU; // byte 68
        int32_t strideV; // byte 72
        uint8_t reserved76[68];
    };

    virtual ~IMediaCallBack() = default;
    virtual void OnMediaCallBack(MediaFrame frame, void *userData) = 0;
};
static_assert(offsetof(IMediaCallBack::MediaFrame, planeY) == 40
                      && offsetof(IMediaCallBack::MediaFrame, strideV) == 72
                      && sizeof(IMediaCallBack::MediaFrame) == 144,
              "the framework's frame record");

class IPlayerCallback
{
public:
    virtual ~IPlayerCallback() = default;
    virtual void OnPlayError(int code) = 0;
    virtual void OnPlayStatus(int status, void *data) = 0;
    virtual void OnPlayerStaticInfo(PlayMediaStatistics *statistics) = 0;
    virtual void OnPlayerRealTimeVolumeLevelChanged(int level) = 0;
};

// A capture object: publishes what it captures to its push addresses.
class ILiveCapture
{
public:
    virtual void SetCaptureCallback(ICaptureCallback *callback, int flags) = 0;
    // kind: 4 camera frames, 3 screen frames, 1 frames of an existing capture.
    virtual void SetMediaCallback(IMediaCallBack *callback, int kind, void *userData) = 0;
    // The object is not touched afterwards.
    virtual void Release() = 0;
    virtual void SetMicrophone(const char *microphoneId) = 0;
    virtual void EnableSpeakerCapture(bool on, const char *deviceName) = 0;
    virtual void SetEncodeParam(int width, int height, int frameRate) = 0;
    virtual void SetBitrate(int bitrate) = 0;
    virtual void SetPreviewView(void *view) = 0;
    // 1 the camera, 0 the screen capture.
    virtual void SetVideoInput(int input) = 0;
    virtual void SetMicrophoneVolume(bool mute, int volume) = 0;
    virtual void GetMicrophoneVolume(bool *mute, int *volume) = 0;
    virtual void MuteAudio(bool mute) = 0;
    virtual int GetCaptureLevel() = 0;
    virtual void GetStatistics(CaptureMediaStatistics *statistics) = 0;
    virtual void StartPreview() = 0;
    virtual void StopPreview(bool keepLastFrame) = 0;
    virtual void StartPush() = 0;
    virtual void StopPush() = 0;
    virtual void AddPushUrl(const char *url) = 0;
    virtual void ClearPushUrls() = 0;
    virtual void MutePushVideo(const char *url, bool mute) = 0;
    virtual void SetCamera(const char *cameraId) = 0;
    virtual void SetCaptureParam(int width, int height, int frameRate) = 0;
    // The speaker test's file playing; the id is above 0 when it plays.
    virtual int StartFilePlay(FilePlayInfo *file) = 0;
    virtual void StopFilePlay(int id) = 0;
    virtual void SetTestSwitch(bool on) = 0;
    // Screen area (screen index 0) or external frames.
    virtual void SetScreenArea(int screen, int x, int y, int width, int height, int frameRate) = 0;
    // 2 the screen area, 1 external frames.
    virtual void SetCaptureSource(int source) = 0;
    virtual void SetClassModeFlag(bool on) = 0;
    // The record and its planes may be reused once the call returns.
    virtual void PushExternalFrame(IMediaCallBack::MediaFrame *frame) = 0;

protected:
    virtual ~ILiveCapture() = default;
};

// A player object: plays one address into a native view.
class ILivePlayer
{
public:
    virtual void SetPlayerCallback(IPlayerCallback *callback) = 0;
    virtual void MuteStreamAudio(bool mute) = 0;
    virtual void SetPos(void *view, int x, int y, int width, int height) = 0;
    virtual void SetFillMode(int mode) = 0;
    virtual void SetPullUrl(const char *url) = 0;
    virtual void ConfigurePlayer(int value) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void GetStatistics(PlayMediaStatistics *statistics) = 0;
    // The object is not touched afterwards.
    virtual void Release() = 0;
    virtual void SetVolume(int volume) = 0;

protected:
    virtual ~ILivePlayer() = default;
};

// Start and stop. InitMediaSdk is true when the framework runs afterwards.
bool InitMediaSdk();
void UnInitMediaSdk();
// The folder the framework writes its log into (the file "vekmediasdk.log").
void SetMediaSdkLogPath(const char *path);
// The conference the objects work in; null when none.
void SetConfId(const char *confId);

// Devices. The device callback is called only while registered: once
// SetDeviceStateCallback has returned, the one it replaced is not called
// again. The getters are true when they filled the record.
void SetDeviceStateCallback(IVekDeviceStateCallback *callback);
int GetCameraDeviceCount();
bool GetCameraDevice(int index, DeviceInfo *info);
int GetMicrophoneCount();
bool GetMicrophone(int index, DeviceInfo *info);
int GetSpeakerDeviceCount();
bool GetSpeakerDevice(int index, DeviceInfo *info);
// These three answer 0 (false) when they succeeded, as the framework's
// status codes do.
bool SetSpeakerDevice(const char *deviceId);
bool GetSpeakerVolume(bool &muted, int &volume);
bool SetSpeakerVolume(bool mute, int volume);

// Objects; null while the framework does not run. An object's callbacks
// are not called once the call that replaced them, or its Release, has
// returned.
ILiveCapture *CreateLiveCapture();
ILiveCapture *CreateRtcCapture();
ILivePlayer *CreateLivePlayer(void *view, int x, int y, int width, int height);

} // namespace VekMediaSdk
