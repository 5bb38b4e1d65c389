#pragma once

#include <zegovideocapture.h>

#include <QObject>

/*
 * The video source the kit takes for the auxiliary publish channel. Only
 * what the screen adapter calls exists here: it makes no device, so every
 * frame is dropped.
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
