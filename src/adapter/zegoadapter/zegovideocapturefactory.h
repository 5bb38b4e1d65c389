#pragma once

#include <zegovideocapture.h>

#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

/*
 * The video source the kit takes for the auxiliary publish channel: it makes
 * nothing itself; the screen adapter pushes its frames through it into the
 * kit's client.
 *
 * The kit drives the device from its own thread while frames arrive from the
 * capture library's thread or the GUI thread. The client and the capturing
 * flag are atomic for the quick checks; a frame reaches the client only under
 * the device's lock, which the kit's stop also takes, so no frame is handed
 * to a client the kit has taken back.
 */
class ZegoExternalCaptureDevice : public QObject,
                                  public AVE::VideoCaptureDevice,
                                  public AVE::SupportsVideoCapture
{
    Q_OBJECT

public:
    ZegoExternalCaptureDevice();
    ~ZegoExternalCaptureDevice() override;

    // AVE::VideoCaptureDeviceBase
    void AllocateAndStart(AVE::VideoCaptureDeviceBase::Client *client) override;
    void StopAndDeAllocate() override;
    int StartCapture() override;
    int StopCapture() override;
    AVE::VideoBufferType SupportBufferType() override;
    void *GetInterface() override;
    // AVE::VideoCaptureDevice
    void AllocateAndStart(AVE::VideoCaptureDevice::Client *client) override;

    // AVE::SupportsVideoCapture: the publish channel carries these settings,
    // so each one is accepted and changes nothing here.
    int SetFrameRate(int framerate) override;
    int SetResolution(int width, int height) override;
    int SetFrontCam(int bFront) override;
    int SetView(void *view) override;
    int SetViewMode(int mode) override;
    int SetViewRotation(int rotation) override;
    int SetCaptureRotation(int rotation) override;
    int StartPreview() override;
    int StopPreview() override;
    int EnableTorch(bool bEnable) override;
    int TakeSnapshot() override;
    int SetPowerlineFreq(unsigned int freq) override;

    bool IsCapturing() const;
    // The kit's client while capturing, else null.
    AVE::VideoCaptureDevice::Client *Client() const;

    // Hands one frame to the kit's client; false (the frame dropped) while
    // the kit has not started capture. Any thread.
    bool deliverFrame(const char *data,
                      int length,
                      const AVE::VideoCaptureFormat &format,
                      unsigned long long referenceTime,
                      unsigned int referenceTimeScale);

private:
    mutable QMutex m_frameLock;
    std::atomic<AVE::VideoCaptureDevice::Client *> m_client{nullptr};
    std::atomic<bool> m_capturing{false};
};

/*
 * Makes the external capture devices the kit asks for. Created and kept by
 * the ZEGO engine, which installs it for the auxiliary publish channel.
 * Create and Destroy come from the kit's thread; Device() and deliverFrame()
 * from any thread.
 */
class ZegoExternalCaptureFactory : public QObject, public AVE::VideoCaptureFactory
{
    Q_OBJECT

public:
    ZegoExternalCaptureFactory();
    ~ZegoExternalCaptureFactory() override;

    AVE::VideoCaptureDeviceBase *Create(const char *deviceId) override;
    // Frees the device the kit names, which need not be the latest one.
    void Destroy(AVE::VideoCaptureDeviceBase *device) override;

    // The latest device made, until the kit destroys it.
    ZegoExternalCaptureDevice *Device() const;

    // Hands one frame to the latest device; false when there is none or it
    // does not capture. Safe against the kit destroying the device meanwhile.
    bool deliverFrame(const char *data,
                      int length,
                      const AVE::VideoCaptureFormat &format,
                      unsigned long long referenceTime,
                      unsigned int referenceTimeScale);

signals:
    void sigDeviceCreated();
    void sigDeviceDestroyed();

private:
    mutable QMutex m_lock;
    // Every device made and not yet destroyed by the kit; owned.
    std::vector<std::unique_ptr<ZegoExternalCaptureDevice>> m_devices;
    std::atomic<ZegoExternalCaptureDevice *> m_device{nullptr};
};
