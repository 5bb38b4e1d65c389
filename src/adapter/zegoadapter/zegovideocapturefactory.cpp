#include "zegovideocapturefactory.h"

AVE::VideoCaptureDeviceBase *ZegoExternalCaptureFactory::Create(const char *)
{
    return nullptr;
}

void ZegoExternalCaptureFactory::Destroy(AVE::VideoCaptureDeviceBase *) {}
