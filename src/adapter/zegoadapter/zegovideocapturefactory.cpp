#include "zegovideocapturefactory.h"

AVE::VideoCaptureDeviceBase *ZegoExternalCaptureFactory::Create(const char *)
{
    return nullptr;
}

void ZegoExternalCaptureFactory::Destroy(AVE::VideoCaptureDeviceBase *) {}

bool ZegoExternalCaptureFactory::deliverFrame(
        const char *, int, const AVE::VideoCaptureFormat &, unsigned long long, unsigned int)
{
    return false;
}
