#pragma once

/*
 * External video capture: a program gives a publish channel its own video
 * source. The kit asks the channel's factory for a device when the channel
 * starts publishing (Create), hands the device a client (AllocateAndStart),
 * and starts capture (StartCapture); the device then pushes frames into the
 * client's frame input from any thread. When the channel stops the kit calls
 * StopCapture, StopAndDeAllocate (the device hands the client back with
 * Destroy) and the factory's Destroy. Every device call comes from the kit's
 * thread.
 */

namespace AVE {

enum VideoBufferType {
    BUFFER_TYPE_UNKNOWN = 0,
    BUFFER_TYPE_MEM = 1, // frames as bytes in memory
};

enum VideoPixelFormat {
    PIXEL_FORMAT_UNKNOWN = 0,
    PIXEL_FORMAT_I420 = 1,
    PIXEL_FORMAT_NV12 = 2,
    PIXEL_FORMAT_NV21 = 3,
    PIXEL_FORMAT_BGRA32 = 4,
    PIXEL_FORMAT_RGBA32 = 5,
    PIXEL_FORMAT_ARGB32 = 6,
    PIXEL_FORMAT_ABGR32 = 7,
};

struct VideoCaptureFormat
{
    int width = 0;
    int height = 0;
    int strides[4] = {0, 0, 0, 0}; // bytes per row of each plane
    int rotation = 0;              // degrees clockwise
    int pixel_format = PIXEL_FORMAT_UNKNOWN;
};

// The twelve settings a capture device may support; each answers 0 when done.
class SupportsVideoCapture
{
public:
    virtual int SetFrameRate(int framerate) = 0;
    virtual int SetResolution(int width, int height) = 0;
    virtual int SetFrontCam(int bFront) = 0;
    virtual int SetView(void *view) = 0;
    virtual int SetViewMode(int mode) = 0;
    virtual int SetViewRotation(int rotation) = 0;
    virtual int SetCaptureRotation(int rotation) = 0;
    virtual int StartPreview() = 0;
    virtual int StopPreview() = 0;
    virtual int EnableTorch(bool bEnable) = 0;
    virtual int TakeSnapshot() = 0;
    virtual int SetPowerlineFreq(unsigned int freq) = 0;

protected:
    virtual ~SupportsVideoCapture() = default;
};

class VideoCaptureDeviceBase
{
public:
    // The kit's side of a device, handed over by AllocateAndStart.
    class Client
    {
    public:
        virtual void *GetInterface() = 0;
        virtual void OnError(const char *reason) = 0;
        // Hands the client back to the kit; it must not be used afterwards.
        virtual void Destroy() = 0;

    protected:
        virtual ~Client() = default;
    };

    virtual void AllocateAndStart(Client *client) = 0;
    virtual void StopAndDeAllocate() = 0;
    virtual int StartCapture() = 0;
    virtual int StopCapture() = 0;
    virtual VideoBufferType SupportBufferType() = 0;
    // The device's settings (a SupportsVideoCapture*), or null.
    virtual void *GetInterface() = 0;

protected:
    virtual ~VideoCaptureDeviceBase() = default;
};

// The frame input of a client.
class VideoCaptureInput
{
public:
    // One frame: its bytes, their length, its format, and its time as
    // reference_time / reference_time_scale seconds.
    virtual void OnIncomingCapturedData(const char *data,
                                        int length,
                                        const VideoCaptureFormat &frame_format,
                                        unsigned long long reference_time,
                                        unsigned int reference_time_scale)
            = 0;
    virtual void OnTakeSnapshot(void *image) = 0;
    // 0: frames fill the output picture as they are; 1: they are fitted.
    virtual void SetFillMode(int mode) = 0;

protected:
    virtual ~VideoCaptureInput() = default;
};

class VideoCaptureDevice : public VideoCaptureDeviceBase
{
public:
    class Client : public VideoCaptureDeviceBase::Client, public VideoCaptureInput
    {
    protected:
        ~Client() override = default;
    };

    // The base's start stays callable beside this one, which takes the
    // client that also reads the pictures.
    using VideoCaptureDeviceBase::AllocateAndStart;
    virtual void AllocateAndStart(Client *client) = 0;

protected:
    ~VideoCaptureDevice() override = default;
};

class VideoCaptureFactory
{
public:
    virtual VideoCaptureDeviceBase *Create(const char *device_id) = 0;
    virtual void Destroy(VideoCaptureDeviceBase *device) = 0;

protected:
    virtual ~VideoCaptureFactory() = default;
};

} // namespace AVE
