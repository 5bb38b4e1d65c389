#pragma once

#include "zegovideocapture.h"

/*
 * The kit's media players: four (index 0-3), each playing one local file or
 * address. They need the kit started (InitSDK). Events and video frames
 * arrive on the kit's thread.
 */

namespace ZEGO {
namespace MEDIAPLAYER {

constexpr int ZEGO_MEDIAPLAYER_INDEX_COUNT = 4;

enum ZegoMediaPlayerType {
    MediaPlayerTypePlayer = 0, // plays only here
    MediaPlayerTypeAux = 1,    // also mixed into the published sound
};

// The format of the frames a player hands out.
struct ZegoMediaPlayerVideoDataFormat
{
    int width = 0;
    int height = 0;
    int strides[4] = {0, 0, 0, 0};
    int pixelFormat = AVE::PIXEL_FORMAT_UNKNOWN;
};

class IZegoMediaPlayerEventWithIndexCallback
{
public:
    virtual void OnPlayStart(int index) = 0;
    // code: why the file cannot be played (-1 not found, -2 unreadable).
    virtual void OnPlayError(int code, int index) = 0;
    virtual void OnVideoBegin(int index) = 0;
    virtual void OnAudioBegin(int index) = 0;
    virtual void OnPlayEnd(int index) = 0;
    virtual void OnPlayStop(int index) = 0;
    virtual void OnBufferBegin(int index) = 0;
    virtual void OnBufferEnd(int index) = 0;
    // code 0: the position is now timestamp ms.
    virtual void OnSeekComplete(int code, long timestamp, int index) = 0;
    virtual void OnPlayPause(int index) = 0;
    virtual void OnPlayResume(int index) = 0;

protected:
    virtual ~IZegoMediaPlayerEventWithIndexCallback() = default;
};

class IZegoMediaPlayerVideoDataWithIndexCallback
{
public:
    // One frame; the bytes live for the call only.
    virtual void OnPlayVideoData(const char *data,
                                 int len,
                                 const ZegoMediaPlayerVideoDataFormat &format,
                                 int index)
            = 0;
    // The same for formats with several planes.
    virtual void OnPlayVideoData2(const char **pData,
                                  int *len,
                                  const ZegoMediaPlayerVideoDataFormat &format,
                                  int index)
            = 0;

protected:
    virtual ~IZegoMediaPlayerVideoDataWithIndexCallback() = default;
};

void InitWithType(ZegoMediaPlayerType type, int index);
// Once a registration returns, no call into the receiver it replaced runs
// any more (also for SetVideoDataWithIndexCallback).
void SetEventWithIndexCallback(IZegoMediaPlayerEventWithIndexCallback *callback, int index);
// format: an AVE::VideoPixelFormat (4 gives BGRA bytes).
void SetVideoDataWithIndexCallback(IZegoMediaPlayerVideoDataWithIndexCallback *callback,
                                   int format,
                                   int index);
void Start(const char *path, bool repeat, int index);
void Stop(int index);
void Pause(int index);
void Resume(int index);
void SeekTo(long long timestamp, int index);
// 0-100.
void SetVolume(int volume, int index);
void SetView(void *view, int index);
// Milliseconds; 0 before the file is open.
long long GetDuration(int index);
long long GetCurrentDuration(int index);

} // namespace MEDIAPLAYER
} // namespace ZEGO
