#include "zegovideocapturefactory.h"

#include "adapter/zegoadapter/zegoenginelog.h"

#include <QLoggingCategory>

#include <algorithm>

ZegoExternalCaptureDevice::ZegoExternalCaptureDevice() = default;
ZegoExternalCaptureDevice::~ZegoExternalCaptureDevice() = default;

void ZegoExternalCaptureDevice::AllocateAndStart(AVE::VideoCaptureDeviceBase::Client *client)
{
    AllocateAndStart(static_cast<AVE::VideoCaptureDevice::Client *>(client));
}

void ZegoExternalCaptureDevice::AllocateAndStart(AVE::VideoCaptureDevice::Client *client)
{
    QMutexLocker locker(&m_frameLock);
    m_client = client;
    if (client)
        static_cast<AVE::VideoCaptureInput *>(client)->SetFillMode(0);
}

void ZegoExternalCaptureDevice::StopAndDeAllocate()
{
    QMutexLocker locker(&m_frameLock);
    AVE::VideoCaptureDevice::Client *client = m_client.exchange(nullptr);
    m_capturing = false;
    if (client)
        static_cast<AVE::VideoCaptureDeviceBase::Client *>(client)->Destroy();
}

int ZegoExternalCaptureDevice::StartCapture()
{
    m_capturing = true;
    return 0;
}

int ZegoExternalCaptureDevice::StopCapture()
{
    // Under the lock: once this returns no frame is on its way to the client.
    QMutexLocker locker(&m_frameLock);
    m_capturing = false;
    return 0;
}

AVE::VideoBufferType ZegoExternalCaptureDevice::SupportBufferType()
{
    return AVE::BUFFER_TYPE_MEM;
}

void *ZegoExternalCaptureDevice::GetInterface()
{
    return static_cast<AVE::SupportsVideoCapture *>(this);
}

int ZegoExternalCaptureDevice::SetFrameRate(int)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetResolution(int, int)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetFrontCam(int)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetView(void *)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetViewMode(int)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetViewRotation(int)
{
    return 0;
}

int ZegoExternalCaptureDevice::SetCaptureRotation(int)
{
    return 0;
}

int ZegoExternalCaptureDevice::StartPreview()
{
    return 0;
}

int ZegoExternalCaptureDevice::StopPreview()
{
    return 0;
}

int ZegoExternalCaptureDevice::EnableTorch(bool)
{
    return 0;
}

int ZegoExternalCaptureDevice::TakeSnapshot()
{
    return 0;
}

int ZegoExternalCaptureDevice::SetPowerlineFreq(unsigned int)
{
    return 0;
}

bool ZegoExternalCaptureDevice::IsCapturing() const
{
    return m_capturing;
}

AVE::VideoCaptureDevice::Client *ZegoExternalCaptureDevice::Client() const
{
    return m_capturing ? m_client.load() : nullptr;
}

bool ZegoExternalCaptureDevice::deliverFrame(const char *data,
                                             int length,
                                             const AVE::VideoCaptureFormat &format,
                                             unsigned long long referenceTime,
                                             unsigned int referenceTimeScale)
{
    if (!Client())
        return false;
    QMutexLocker locker(&m_frameLock);
    AVE::VideoCaptureDevice::Client *client = Client();
    if (!client)
        return false;
    static_cast<AVE::VideoCaptureInput *>(client)->OnIncomingCapturedData(
            data, length, format, referenceTime, referenceTimeScale);
    return true;
}

ZegoExternalCaptureFactory::ZegoExternalCaptureFactory() = default;
ZegoExternalCaptureFactory::~ZegoExternalCaptureFactory() = default;

AVE::VideoCaptureDeviceBase *ZegoExternalCaptureFactory::Create(const char *)
{
    ZegoExternalCaptureDevice *device = nullptr;
    {
        QMutexLocker locker(&m_lock);
        m_devices.push_back(std::make_unique<ZegoExternalCaptureDevice>());
        device = m_devices.back().get();
        m_device = device;
    }
    emit sigDeviceCreated();
    return device;
}

void ZegoExternalCaptureFactory::Destroy(AVE::VideoCaptureDeviceBase *device)
{
    std::unique_ptr<ZegoExternalCaptureDevice> destroyed;
    {
        QMutexLocker locker(&m_lock);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(), [device](auto &own) {
            return static_cast<AVE::VideoCaptureDeviceBase *>(own.get()) == device;
        });
        if (found == m_devices.end()) {
            qCWarning(lcZego)
                    << "ZegoExternalCaptureFactory::Destroy: not a device of this factory";
            return;
        }
        destroyed = std::move(*found);
        m_devices.erase(found);
        if (m_device == destroyed.get())
            m_device = nullptr;
    }
    destroyed.reset();
    emit sigDeviceDestroyed();
}

ZegoExternalCaptureDevice *ZegoExternalCaptureFactory::Device() const
{
    return m_device;
}

bool ZegoExternalCaptureFactory::deliverFrame(const char *data,
                                              int length,
                                              const AVE::VideoCaptureFormat &format,
                                              unsigned long long referenceTime,
                                              unsigned int referenceTimeScale)
{
    QMutexLocker locker(&m_lock);
    ZegoExternalCaptureDevice *device = m_device;
    return device && device->deliverFrame(data, length, format, referenceTime, referenceTimeScale);
}
