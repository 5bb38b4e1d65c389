// The kit's devices: the lists of cameras, microphones and speakers, which
// of them the capture and the played streams use, their volumes and mutes.

#include "avapi_p.h"

#include <algorithm>
#include <cstring>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

// Kit thread: a device came or went; the kit's list follows and the
// program hears of it once.
void deviceChanged(MediaCore::DeviceKind kind, const MediaCore::Device &device, bool added)
{
    Kit &k = kit();
    {
        Lock lock(k.mutex);
        ZegoKitTest::DeviceList &list = kind == MediaCore::DeviceKind::Camera ? k.videoDevices
                                        : kind == MediaCore::DeviceKind::Microphone
                                                ? k.audioInputs
                                                : k.audioOutputs;
        const auto listed = std::find_if(list.cbegin(), list.cend(), [&](const auto &entry) {
            return entry.first == device.id;
        });
        if (added == (listed != list.cend()))
            return;
        // Made anew, never edited in place: the kit's readers copy the list
        // under the lock and read their copy after it, and Qt finds data no
        // longer shared (to edit it in place) with a load that is not
        // ordered after their copy's release.
        ZegoKitTest::DeviceList changed = list;
        if (added)
            changed.append({device.id, device.name});
        else
            changed.remove(int(listed - list.cbegin()));
        list = changed;
    }
    DeviceInfo info{};
    copyText(info.szDeviceId, device.id);
    copyText(info.szDeviceName, device.name);
    const DeviceState state = added ? Device_Added : Device_Deleted;
    IZegoDeviceStateCallback *callback = k.deviceState.load();
    if (!callback)
        return;
    if (kind == MediaCore::DeviceKind::Camera)
        callback->OnVideoDeviceStateChanged(&info, state);
    else
        callback->OnAudioDeviceStateChanged(
                kind == MediaCore::DeviceKind::Microphone ? AudioDevice_Input : AudioDevice_Output,
                &info,
                state);
}

// The id of a listed device, the default for an empty one, or empty for an
// unknown one.
QString knownDevice(const ZegoKitTest::DeviceList &devices, const QString &id)
{
    if (id.isEmpty())
        return devices.isEmpty() ? QString() : devices.first().first;
    for (const auto &device : devices) {
        if (device.first == id)
            return id;
    }
    return QString();
}

} // namespace

namespace ZegoKit {
namespace Api {

void watchDevices()
{
    auto watch = std::make_unique<MediaCore::DeviceWatch>(
            [](MediaCore::DeviceKind kind, const MediaCore::Device &device, bool added) {
                kit().thread.post([kind, device, added] { deviceChanged(kind, device, added); });
            });
    if (!watch->start()) {
        qWarning("the kit does not see devices come and go: the device monitor does not start");
        return;
    }
    Lock lock(kit().mutex);
    kit().deviceWatch = std::move(watch);
}

} // namespace Api
} // namespace ZegoKit

namespace ZEGO {
namespace AV {

namespace {

DeviceInfo *deviceArray(const ZegoKitTest::DeviceList &devices, int &count)
{
    count = devices.size();
    if (devices.isEmpty())
        return nullptr;
    auto *list = new DeviceInfo[size_t(devices.size())];
    for (int i = 0; i < devices.size(); ++i) {
        copyText(list[i].szDeviceId, devices.at(i).first);
        copyText(list[i].szDeviceName, devices.at(i).second);
    }
    return list;
}

ZegoKitTest::DeviceList audioDevices(AudioDeviceType type)
{
    Lock lock(kit().mutex);
    return type == AudioDevice_Input ? kit().audioInputs : kit().audioOutputs;
}

} // namespace

DeviceInfo *GetVideoDeviceList(int &nDeviceCount)
{
    record("GetVideoDeviceList");
    ZegoKitTest::DeviceList devices;
    {
        Lock lock(kit().mutex);
        devices = kit().videoDevices;
    }
    return deviceArray(devices, nDeviceCount);
}

DeviceInfo *GetAudioDeviceList(AudioDeviceType deviceType, int &nDeviceCount)
{
    record("GetAudioDeviceList", int(deviceType));
    return deviceArray(audioDevices(deviceType), nDeviceCount);
}

void FreeDeviceList(DeviceInfo *parrDeviceList)
{
    record("FreeDeviceList", Role{"list", parrDeviceList});
    delete[] parrDeviceList;
}

void GetDefaultAudioDeviceId(AudioDeviceType deviceType, char *deviceId, unsigned int &nLength)
{
    record("GetDefaultAudioDeviceId", int(deviceType));
    const ZegoKitTest::DeviceList devices = audioDevices(deviceType);
    const QByteArray id = devices.isEmpty() ? QByteArray() : devices.first().first.toUtf8();
    if (!deviceId || nLength == 0 || unsigned(id.size()) >= nLength) {
        nLength = 0;
        return;
    }
    std::memcpy(deviceId, id.constData(), size_t(id.size()));
    deviceId[id.size()] = '\0';
    nLength = unsigned(id.size());
}

bool SetAudioDevice(AudioDeviceType deviceType, const char *pszDeviceID)
{
    record("SetAudioDevice", int(deviceType), pszDeviceID);
    if (!kit().scriptedReturn(QStringLiteral("SetAudioDevice"), true).toBool())
        return false;
    const QString id = knownDevice(audioDevices(deviceType), text(pszDeviceID));
    if (id.isEmpty())
        return false;
    if (deviceType == AudioDevice_Input) {
        changeCapture(PUBLISH_CHN_MAIN,
                      [id](MediaCore::CaptureSettings &capture) { capture.microphoneId = id; });
    } else {
        {
            Lock lock(kit().mutex);
            kit().speakerId = id;
        }
        playChanged();
    }
    return true;
}

bool SetVideoDevice(const char *pszDeviceID, int nChannel)
{
    record("SetVideoDevice", pszDeviceID, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    ZegoKitTest::DeviceList cameras;
    {
        Lock lock(kit().mutex);
        cameras = kit().videoDevices;
    }
    const QString id = knownDevice(cameras, text(pszDeviceID));
    if (id.isEmpty())
        return false;
    changeCapture(nChannel, [id](MediaCore::CaptureSettings &capture) { capture.cameraId = id; });
    return true;
}

bool SetAudioVolumeNotify(AudioDeviceType deviceType, const char *deviceId)
{
    record("SetAudioVolumeNotify", int(deviceType), deviceId);
    return true;
}

bool StopAudioVolumeNotify(AudioDeviceType deviceType, const char *deviceId)
{
    record("StopAudioVolumeNotify", int(deviceType), deviceId);
    return true;
}

namespace {

// A device setting changed: its volume notification follows, as the kit's do.
void notifyVolume(AudioDeviceType type, const QString &deviceId, VolumeType volumeType)
{
    Kit &k = kit();
    unsigned volume = 0;
    bool muted = false;
    {
        Lock lock(k.mutex);
        volume = unsigned(k.deviceVolumes.value(deviceId, 50));
        muted = volumeType == Volume_Simple ? k.simpleMutes.value(deviceId)
                                            : k.deviceMutes.value(deviceId);
        if (!k.running)
            return;
    }
    const QByteArray id = deviceId.toUtf8();
    k.raise(k.deviceState, [type, id, volumeType, volume, muted](IZegoDeviceStateCallback *cb) {
        cb->OnAudioVolumeChanged(type, id.constData(), volumeType, volume, muted);
    });
}

} // namespace

int GetSpeakerDeviceVolume(const char *deviceId)
{
    record("GetSpeakerDeviceVolume", deviceId);
    Lock lock(kit().mutex);
    return kit().deviceVolumes.value(text(deviceId), 50);
}

void SetSpeakerDeviceVolume(const char *deviceId, int volume)
{
    record("SetSpeakerDeviceVolume", deviceId, volume);
    {
        Lock lock(kit().mutex);
        kit().deviceVolumes[text(deviceId)] = qBound(0, volume, 100);
    }
    notifyVolume(AudioDevice_Output, text(deviceId), Volume_EndPoint);
}

bool GetSpeakerDeviceMute(const char *deviceId)
{
    record("GetSpeakerDeviceMute", deviceId);
    Lock lock(kit().mutex);
    return kit().deviceMutes.value(text(deviceId));
}

void SetSpeakerDeviceMute(const char *deviceId, bool bMute)
{
    record("SetSpeakerDeviceMute", deviceId, bMute);
    {
        Lock lock(kit().mutex);
        kit().deviceMutes[text(deviceId)] = bMute;
    }
    notifyVolume(AudioDevice_Output, text(deviceId), Volume_EndPoint);
}

bool GetSpeakerSimpleMute(const char *deviceId)
{
    record("GetSpeakerSimpleMute", deviceId);
    Lock lock(kit().mutex);
    return kit().simpleMutes.value(text(deviceId));
}

void SetSpeakerSimpleMute(const char *deviceId, bool bMute)
{
    record("SetSpeakerSimpleMute", deviceId, bMute);
    {
        Lock lock(kit().mutex);
        kit().simpleMutes[text(deviceId)] = bMute;
    }
    notifyVolume(AudioDevice_Output, text(deviceId), Volume_Simple);
}

bool GetMicDeviceMute(const char *deviceId)
{
    record("GetMicDeviceMute", deviceId);
    Lock lock(kit().mutex);
    return kit().deviceMutes.value(text(deviceId));
}

void SetMicDeviceMute(const char *deviceId, bool bMute)
{
    record("SetMicDeviceMute", deviceId, bMute);
    {
        Lock lock(kit().mutex);
        kit().deviceMutes[text(deviceId)] = bMute;
    }
    notifyVolume(AudioDevice_Input, text(deviceId), Volume_EndPoint);
}

int GetMicDeviceVolume(const char *deviceId)
{
    record("GetMicDeviceVolume", deviceId);
    Lock lock(kit().mutex);
    return kit().deviceVolumes.value(text(deviceId), 50);
}

void SetMicDeviceVolume(const char *deviceId, int volume)
{
    record("SetMicDeviceVolume", deviceId, volume);
    {
        Lock lock(kit().mutex);
        kit().deviceVolumes[text(deviceId)] = qBound(0, volume, 100);
    }
    notifyVolume(AudioDevice_Input, text(deviceId), Volume_EndPoint);
}
} // namespace AV
} // namespace ZEGO
