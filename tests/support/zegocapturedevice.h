#pragma once

#include <zegovideocapture.h>

#include <QByteArray>
#include <QRgb>
#include <QStringList>
#include <QtEndian>

#include <memory>

// A program's external video source as the kit sees it.
class TestDevice : public AVE::VideoCaptureDevice, public AVE::SupportsVideoCapture
{
public:
    explicit TestDevice(QStringList *calls)
        : m_calls(calls)
    {}
    void AllocateAndStart(AVE::VideoCaptureDeviceBase::Client *client) override
    {
        AllocateAndStart(static_cast<AVE::VideoCaptureDevice::Client *>(client));
    }
    void AllocateAndStart(AVE::VideoCaptureDevice::Client *client) override
    {
        *m_calls << "AllocateAndStart";
        m_client = client;
    }
    void StopAndDeAllocate() override
    {
        *m_calls << "StopAndDeAllocate";
        if (m_client)
            m_client->Destroy();
        m_client = nullptr;
    }
    int StartCapture() override
    {
        *m_calls << "StartCapture";
        return 0;
    }
    int StopCapture() override
    {
        *m_calls << "StopCapture";
        return 0;
    }
    AVE::VideoBufferType SupportBufferType() override { return AVE::BUFFER_TYPE_MEM; }
    void *GetInterface() override { return static_cast<AVE::SupportsVideoCapture *>(this); }
    int SetFrameRate(int) override { return 0; }
    int SetResolution(int, int) override { return 0; }
    int SetFrontCam(int) override { return 0; }
    int SetView(void *) override { return 0; }
    int SetViewMode(int) override { return 0; }
    int SetViewRotation(int) override { return 0; }
    int SetCaptureRotation(int) override { return 0; }
    int StartPreview() override { return 0; }
    int StopPreview() override { return 0; }
    int EnableTorch(bool) override { return 0; }
    int TakeSnapshot() override { return 0; }
    int SetPowerlineFreq(unsigned int) override { return 0; }

    // A picture of one colour, as BGRA bytes.
    void push(int width, int height, QRgb colour = qRgba(0x7f, 0x7f, 0x7f, 0x7f))
    {
        QByteArray pixels(width * height * 4, Qt::Uninitialized);
        for (int i = 0; i < width * height; ++i)
            qToLittleEndian<quint32>(colour, pixels.data() + 4 * i);
        AVE::VideoCaptureFormat format;
        format.width = width;
        format.height = height;
        format.strides[0] = width * 4;
        format.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
        if (m_client)
            m_client->OnIncomingCapturedData(pixels.constData(), pixels.size(), format, 0, 1000);
    }

    AVE::VideoCaptureDevice::Client *m_client = nullptr;

private:
    QStringList *m_calls;
};

class TestFactory : public AVE::VideoCaptureFactory
{
public:
    AVE::VideoCaptureDeviceBase *Create(const char *) override
    {
        calls << "Create";
        device = std::make_unique<TestDevice>(&calls);
        return device.get();
    }
    void Destroy(AVE::VideoCaptureDeviceBase *gone) override
    {
        calls << "Destroy";
        if (gone == device.get())
            device.reset();
    }

    QStringList calls;
    std::unique_ptr<TestDevice> device;
};
