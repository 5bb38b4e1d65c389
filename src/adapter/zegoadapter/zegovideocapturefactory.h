#pragma once

#include <zegovideocapture.h>

#include <QObject>

/*
 * The video source of the kit's auxiliary publish channel: the screen share
 * pushes its frames into the device this factory makes. The ZEGO engine
 * creates it, installs it before the kit starts and removes it at shut-down.
 *
 * For now it makes no device, so the auxiliary channel publishes no picture.
 */
class ZegoExternalCaptureFactory : public QObject, public AVE::VideoCaptureFactory
{
    Q_OBJECT

public:
    AVE::VideoCaptureDeviceBase *Create(const char *deviceId) override;
    void Destroy(AVE::VideoCaptureDeviceBase *device) override;

    // Hands one frame to the latest device; false when there is none or it
    // does not capture.
    bool deliverFrame(const char *data,
                      int length,
                      const AVE::VideoCaptureFormat &format,
                      unsigned long long referenceTime,
                      unsigned int referenceTimeScale);
};
