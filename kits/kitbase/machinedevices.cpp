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

QString coreDeviceId(MediaCore::DeviceKind kind, const QString &id)
{
    for (const MediaCore::Device &device : machineDevices(kind)) {
        if (device.id == id)
            return id;
    }
    switch (kind) {
    case MediaCore::DeviceKind::Camera:
        return QString::fromLatin1(MediaCore::GeneratedCameraId);
    case MediaCore::DeviceKind::Microphone:
        return QString::fromLatin1(MediaCore::GeneratedMicrophoneId);
    case MediaCore::DeviceKind::Speaker:
        break;
    }
    return QString::fromLatin1(MediaCore::SilentSpeakerId);
}

} // namespace KitBase
