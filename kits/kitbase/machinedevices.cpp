#include "machinedevices.h"

namespace KitBase {

const QVector<MediaCore::Device> &machineDevices(MediaCore::DeviceKind kind)
{
    static const QVector<MediaCore::Device> cameras
            = MediaCore::devices(MediaCore::DeviceKind::Camera);
    static const QVector<MediaCore::Device> microphones
            = MediaCore::devices(MediaCore::DeviceKind::Microphone);
    static const QVector<MediaCore::Device> speakers
            = MediaCore::devices(MediaCore::DeviceKind::Speaker);
    switch (kind) {
    case MediaCore::DeviceKind::Camera:
        return cameras;
    case MediaCore::DeviceKind::Microphone:
        return microphones;
    case MediaCore::DeviceKind::Speaker:
        break;
    }
    return speakers;
}

} // namespace KitBase
