#pragma once

#include "zegoavdefines.h"

/*
 * The kit's callback interfaces. Every callback arrives on the kit's own
 * thread, never inside the call that caused it, one at a time and in the
 * order of the events. Texts and records handed to a callback belong to the
 * kit and live only for that call: copy what is kept. A callback that is not
 * overridden does nothing.
 */

namespace ZEGO {
namespace AV {

class IZegoLiveCallback
{
public:
    virtual void OnDisconnected(const char * /*pszUserID*/,
                                const char * /*pszChannelID*/,
                                unsigned int /*uiErrorCode*/)
    {}
    // uiErrorCode 0: the stream plays; otherwise why it does not.
    virtual void OnPlayStateUpdate(const char * /*pszUserID*/,
                                   const char * /*pszChannelID*/,
                                   unsigned int /*uiErrorCode*/,
                                   const char * /*pszStreamID*/)
    {}
    virtual void OnPlayQulityUpdate(const char * /*pszStreamID*/, PlayQuality /*playQuality*/) {}
    virtual void OnVideoSizeChanged(const char * /*pStreamID*/, int /*nWidth*/, int /*nHeight*/) {}
    virtual void
    OnRemoteCameraStatusUpdate(const char * /*pStreamID*/, int /*nStatus*/, int /*nReason*/)
    {}
    virtual void
    OnRemoteMicStatusUpdate(const char * /*pStreamID*/, int /*nStatus*/, int /*nReason*/)
    {}
    virtual void OnRecvRemoteAudioFirstFrame(const char * /*pStreamID*/) {}
    virtual void OnRecvRemoteVideoFirstFrame(const char * /*pStreamID*/) {}
    virtual void OnRenderRemoteVideoFirstFrame(const char * /*pStreamID*/) {}
    virtual void OnRenderSnapshot(void * /*pImage*/, int /*nChannelIdx*/) {}
    virtual void OnAVEngineStart() {}
    virtual void OnAVEngineStop() {}
    virtual void OnInitSDK(int /*nError*/) {}
    virtual void OnCaptureAudioFirstFrame() {}
    virtual void OnKickOut(int /*nReason*/) {}

protected:
    virtual ~IZegoLiveCallback() = default;
};

class IZegoLiveCallback2 : public IZegoLiveCallback
{
public:
    virtual void OnLoginChannel(const char * /*pszUserID*/,
                                const char * /*pszChannelID*/,
                                unsigned int /*uiErrorCode*/)
    {}
    virtual void OnLogoutChannel(const char * /*pszUserID*/,
                                 const char * /*pszChannelID*/,
                                 unsigned int /*uiErrorCode*/)
    {}
    virtual void OnReconnected(const char * /*pszUserID*/, const char * /*pszChannelID*/) {}
    // eState 0: publishing; otherwise the error.
    virtual void OnPublishStateUpdate(unsigned int /*eState*/,
                                      const char * /*pszStreamID*/,
                                      int /*seq*/,
                                      const ZegoStreamInfo & /*oStreamInfo*/,
                                      PublishChannelIndex /*idx*/)
    {}
    virtual void OnPublishQualityUpdate(const char * /*pszStreamID*/,
                                        PublishQuality /*publishQuality*/,
                                        int /*seq*/,
                                        PublishChannelIndex /*idx*/)
    {}
    // pImage is the kit's picture (a QImage here); it lives for the call only.
    virtual void OnPreviewSnapshot(void * /*pImage*/, PublishChannelIndex /*idx*/) {}
    virtual void OnCaptureVideoFirstFrame(PublishChannelIndex /*idx*/) {}
    virtual void OnSendLocalAudioFirstFrame(PublishChannelIndex /*idx*/) {}
    virtual void OnSendLocalVideoFirstFrame(PublishChannelIndex /*idx*/) {}
    virtual void OnStreamExtraInfoUpdated(const char * /*pszStreamID*/,
                                          const char * /*pszExtraInfo*/)
    {}

protected:
    ~IZegoLiveCallback2() override = default;
};

class IZegoDeviceStateCallback
{
public:
    virtual void OnAudioDeviceStateChanged(AudioDeviceType /*deviceType*/,
                                           DeviceInfo * /*deviceInfo*/,
                                           DeviceState /*state*/)
    {}
    virtual void OnVideoDeviceStateChanged(DeviceInfo * /*deviceInfo*/, DeviceState /*state*/) {}
    virtual void OnAudioVolumeChanged(AudioDeviceType /*deviceType*/,
                                      const char * /*deviceId*/,
                                      VolumeType /*volumeType*/,
                                      unsigned int /*volume*/,
                                      bool /*bMuted*/)
    {}
    virtual void OnDeviceError(const char * /*deviceName*/, int /*errorCode*/) {}

protected:
    virtual ~IZegoDeviceStateCallback() = default;
};

class IZegoLiveEventCallback
{
public:
    // event: an EventType; info names the streams it concerns.
    virtual void OnAVKitEvent(int event, EventInfo *info) = 0;

protected:
    virtual ~IZegoLiveEventCallback() = default;
};

} // namespace AV

namespace MIXSTREAM {

class IZegoMixStreamExCallback
{
public:
    virtual void
    OnMixStreamEx(const AV::ZegoMixStreamResultEx &result, const char *mixStreamID, int seq)
            = 0;

protected:
    virtual ~IZegoMixStreamExCallback() = default;
};

} // namespace MIXSTREAM

namespace MEDIASIDEINFO {

class IZegoMediaSideCallback
{
public:
    // A side-information packet of a played stream: a 4-byte big-endian
    // header, then the bytes sent.
    virtual void onRecvMediaSideInfo(const char *pszStreamID, const unsigned char *buf, int dataLen)
            = 0;

protected:
    virtual ~IZegoMediaSideCallback() = default;
};

} // namespace MEDIASIDEINFO
} // namespace ZEGO
