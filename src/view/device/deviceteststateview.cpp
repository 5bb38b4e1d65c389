#include "deviceteststateview.h"

#include "controller/remotedevicecontroller.h"
#include "stepdevicetestdialog.h"

namespace {

const RemoteDeviceController *remoteOf(const DeviceController *devices)
{
    return qobject_cast<const RemoteDeviceController *>(devices);
}

} // namespace

namespace DeviceTestDevices {

QStringList ids(const DeviceController *devices, StreamDeviceType type)
{
    if (!devices)
        return {};
    if (const RemoteDeviceController *remote = remoteOf(devices))
        return remote->sortDeviceIds(remote->remoteDevices(type));
    switch (type) {
    case StreamDeviceType_Camera:
        return devices->getCameraIds();
    case StreamDeviceType_Microphone:
        return devices->getMicrophoneIds();
    case StreamDeviceType_Speaker:
        return devices->getSpeakerIds();
    default:
        return {};
    }
}

QString name(const DeviceController *devices, StreamDeviceType type, const QString &id)
{
    if (!devices)
        return QString();
    if (const RemoteDeviceController *remote = remoteOf(devices))
        return remote->remoteDevices(type).value(id);
    switch (type) {
    case StreamDeviceType_Camera:
        return devices->getCameraName(id);
    case StreamDeviceType_Microphone:
        return devices->getMicrophoneName(id);
    case StreamDeviceType_Speaker:
        return devices->getSpeakerName(id);
    default:
        return QString();
    }
}

QStringList names(const DeviceController *devices, StreamDeviceType type, const QStringList &ids)
{
    QStringList names;
    names.reserve(ids.size());
    for (const QString &id : ids)
        names.append(name(devices, type, id));
    return names;
}

QString currentId(const DeviceController *devices, StreamDeviceType type)
{
    if (!devices)
        return QString();
    if (const RemoteDeviceController *remote = remoteOf(devices))
        return remote->remoteCurrentId(type);
    switch (type) {
    case StreamDeviceType_Camera:
        return devices->currentCameraId();
    case StreamDeviceType_Microphone:
        return devices->currentMicrophoneId();
    case StreamDeviceType_Speaker:
        return devices->currentSpeakerId();
    default:
        return QString();
    }
}

bool isAudioMuted(const DeviceController *devices)
{
    if (const RemoteDeviceController *remote = remoteOf(devices))
        return remote->isRemoteAudioMuted();
    return devices && devices->isAudioMuted(QString());
}

bool isVideoMuted(const DeviceController *devices)
{
    if (const RemoteDeviceController *remote = remoteOf(devices))
        return remote->isRemoteVideoMuted();
    return devices && devices->isVideoMuted(QString());
}

QString noneId(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("cameraId_none");
    case StreamDeviceType_Microphone:
        return QStringLiteral("microphoneId_none");
    case StreamDeviceType_Speaker:
        return QStringLiteral("speakerId_none");
    default:
        return QString();
    }
}

} // namespace DeviceTestDevices

DeviceTestStateView::DeviceTestStateView(StepDeviceTestDialog *dialog)
    : m_dialog(dialog)
{}

DeviceController *DeviceTestStateView::devices() const
{
    return m_dialog ? m_dialog->deviceController() : nullptr;
}

bool DeviceTestStateView::isRemoteMode() const
{
    return m_dialog && m_dialog->isRemoteMode();
}

StreamDeviceType DeviceTestStateView::currentDevice() const
{
    return m_dialog ? m_dialog->currentDevice() : StreamDeviceType_None;
}
