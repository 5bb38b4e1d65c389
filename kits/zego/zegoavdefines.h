#pragma once

/*
 * The media kit's records and codes. Plain data, no allocation: texts are
 * NUL-terminated UTF-8 in fixed arrays or borrowed pointers that live for the
 * call that hands them over.
 */

namespace ZEGO {
namespace AV {

constexpr int ZEGO_MAX_COMMON_LEN = 512;
constexpr int ZEGO_MAX_EVENT_INFO_COUNT = 10;
constexpr int ZEGO_MAX_URL_COUNT = 10;

struct DeviceInfo
{
    char szDeviceId[ZEGO_MAX_COMMON_LEN];
    char szDeviceName[ZEGO_MAX_COMMON_LEN];
};

enum DeviceState {
    Device_Added = 0,
    Device_Deleted = 1,
};

enum AudioDeviceType {
    AudioDevice_Input = 0,
    AudioDevice_Output = 1,
};

enum VolumeType {
    Volume_EndPoint = 0, // the device's own volume
    Volume_Simple = 1,   // this application's volume on the device
};

enum PublishChannelIndex {
    PUBLISH_CHN_MAIN = 0,
    PUBLISH_CHN_AUX = 1,
};

enum ZegoVideoViewMode {
    ZegoVideoViewModeScaleAspectFit = 0,  // the whole picture, bars where needed
    ZegoVideoViewModeScaleAspectFill = 1, // fills the view, cropping the picture
    ZegoVideoViewModeScaleToFill = 2,     // fills the view, stretching the picture
};

enum VideoMirrorMode {
    VideoMirrorModePreviewMirrorPublishNoMirror = 0,
    VideoMirrorModePreviewCaptureBothMirror = 1,
    VideoMirrorModePreviewCaptureBothNoMirror = 2,
    VideoMirrorModePreviewNoMirrorPublishMirror = 3,
};

enum ZegoAVAPILatencyMode {
    ZEGO_LATENCY_MODE_NORMAL = 0,
    ZEGO_LATENCY_MODE_LOW = 1,
    ZEGO_LATENCY_MODE_NORMAL2 = 2,
    ZEGO_LATENCY_MODE_LOW2 = 3,
    ZEGO_LATENCY_MODE_LOW3 = 4,
};

// The kit's live events (IZegoLiveEventCallback::OnAVKitEvent).
enum EventType {
    Play_BeginRetry = 1,
    Play_RetrySuccess = 2,
    Publish_BeginRetry = 3,
    Publish_RetrySuccess = 4,
    Play_TempDisconnected = 5,
    Publish_TempDisconnected = 6,
    Play_VideoBreak = 7,
    Play_VideoBreakEnd = 8,
    Play_AudioBreak = 9,
    Play_AudioBreakEnd = 10,
};

// Key and value texts of a live event; a stream is named by the key "StreamID".
struct EventInfo
{
    unsigned int uiInfoCount;
    const char *arrKeys[ZEGO_MAX_EVENT_INFO_COUNT];
    const char *arrValues[ZEGO_MAX_EVENT_INFO_COUNT];
};

struct PublishQuality
{
    double cfps;     // video capture frame rate
    double vencFps;  // video encode frame rate
    double fps;      // video send frame rate
    double kbps;     // video bitrate
    double acapFps;  // audio capture frame rate
    double afps;     // audio send frame rate
    double akbps;    // audio bitrate
    int rtt;         // round trip in ms
    int pktLostRate; // packet loss, 0-255
    int quality;     // 0 excellent, 1 good, 2 medium, 3 poor
    int width;
    int height;
};

struct PlayQuality
{
    double fps;     // video frame rate received
    double vrndFps; // video frame rate rendered
    double kbps;    // video bitrate
    double afps;    // audio frame rate received
    double arndFps; // audio frame rate rendered
    double akbps;   // audio bitrate
    int rtt;
    int pktLostRate; // packet loss, 0-255
    int quality;
    int width;
    int height;
};

struct ZegoStreamInfo
{
    const char *arrRtmpURLs[ZEGO_MAX_URL_COUNT];
    unsigned int uiRtmpURLCount;
    const char *arrFlvURLs[ZEGO_MAX_URL_COUNT];
    unsigned int uiFlvURLCount;
    const char *arrHlsURLs[ZEGO_MAX_URL_COUNT];
    unsigned int uiHlsURLCount;
};

// What a play may carry beside the stream id.
struct ZegoStreamExtraPlayInfo
{
    const char *params;
};

struct ZegoMixStreamResultEx
{
    unsigned int uiErrorCode;
    int nNonExistsStreamCount;
    const char *ppNonExistsStreamIDList[ZEGO_MAX_URL_COUNT * 10];
    int nStreamInfoCount;
};

} // namespace AV

namespace MIXSTREAM {

struct ZegoMixStreamOutput
{
    bool isUrl;
    char target[AV::ZEGO_MAX_COMMON_LEN];
};

struct ZegoMixStreamInput
{
    char szStreamID[AV::ZEGO_MAX_COMMON_LEN];
    struct Layout
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    } layout;
    int nContentControl = 0; // 0 audio and video, 1 audio only, 2 video only
    ZegoMixStreamInput() { szStreamID[0] = '\0'; }
};

// One mix task: its inputs laid out on one output canvas. The arrays are the
// caller's and must live for the MixStreamEx call.
struct ZegoMixStreamConfig
{
    ZegoMixStreamInput *pInputStreamList = nullptr;
    int nInputStreamCount = 0;
    ZegoMixStreamOutput *pOutputList = nullptr;
    int nOutputListCount = 0;
    int nOutputFps = 0;
    int nOutputBitrate = 0;
    int nOutputAudioConfig = 0;
    int nOutputWidth = 0;
    int nOutputHeight = 0;
    int nOutputBackgroundColor = 0; // 0xRRGGBB00
    const char *pOutputBackgroundImage = nullptr;
};

} // namespace MIXSTREAM
} // namespace ZEGO
