// The test controls and the room server setting.

#include "kitcore.h"
#include "zegokitroom.h"
#include <roomlink.h>
#include <videosurface.h>

#include <QtEndian>

using namespace ZegoKit;

namespace {
using Lock = std::lock_guard<std::mutex>;
}

void ZegoKitRoom::setRoomServer(const char *address, const char *user, const char *password)
{
    // Never journaled: the password stays in memory only.
    Kit &k = Kit::instance();
    Lock lock(k.mutex);
    k.roomAddress = address ? QString::fromUtf8(address) : QString();
    k.roomUser = user ? QString::fromUtf8(user) : QString();
    k.roomPassword = password ? QString::fromUtf8(password) : QString();
}

void ZegoKitRoom::setVideoServer(const char *address, const char *pin, const char *token)
{
    // Never journaled: the pin and token stay in memory only.
    Kit &k = Kit::instance();
    Lock lock(k.mutex);
    k.videoServer = address ? QString::fromUtf8(address) : QString();
    k.videoPin = pin ? QString::fromUtf8(pin) : QString();
    k.videoToken = token ? QString::fromUtf8(token) : QString();
}

namespace ZegoKitTest {

QStringList journal()
{
    return Kit::instance().journal.entries();
}

QStringList takeJournal()
{
    return Kit::instance().journal.take();
}

QStringList journalOf(const QStringList &functions)
{
    return Kit::instance().journal.of(functions);
}

void reset()
{
    Kit &k = Kit::instance();
    bool running = false;
    {
        Lock lock(k.mutex);
        running = k.running;
    }
    if (running)
        ZEGO::AV::UninitSDK();
    k.thread.stop();
    stopPreviewCamera();
    std::unique_ptr<RoomLink> room;
    {
        Lock lock(k.mutex);
        room = std::move(k.room);
        for (const QPointer<QWidget> &view : qAsConst(k.previewViews))
            attachSurface(view, nullptr, QString());
        for (const QPointer<QWidget> &view : qAsConst(k.playViews))
            attachSurface(view, nullptr, QString());
        k.resetLocked();
        k.roomAddress.clear();
        k.roomUser.clear();
        k.roomPassword.clear();
    }
    room.reset();
    stopAllMediaPlayers();
    k.live = nullptr;
    k.deviceState = nullptr;
    k.liveEvent = nullptr;
    k.mixStream = nullptr;
    k.mediaSide = nullptr;
    for (auto &events : k.playerEvents)
        events = nullptr;
}

bool flush(int timeoutMs)
{
    return Kit::instance().thread.flush(timeoutMs);
}

void setReturn(const QString &function, const QVariant &value)
{
    Lock lock(Kit::instance().mutex);
    Kit::instance().returns.insert(function, value);
}

void setAnswerCode(const QString &function, int code)
{
    Lock lock(Kit::instance().mutex);
    Kit::instance().answerCodes.insert(function, code);
}

void setVideoDevices(const DeviceList &devices)
{
    Lock lock(Kit::instance().mutex);
    Kit::instance().videoDevices = devices;
}

void setAudioDevices(ZEGO::AV::AudioDeviceType type, const DeviceList &devices)
{
    Lock lock(Kit::instance().mutex);
    (type == ZEGO::AV::AudioDevice_Input ? Kit::instance().audioInputs
                                         : Kit::instance().audioOutputs)
            = devices;
}

void raise(std::function<void()> call)
{
    Kit::instance().thread.post(std::move(call));
}

ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback *mediaPlayerEventCallback(int index)
{
    if (index < 0 || index >= ZEGO::MEDIAPLAYER::ZEGO_MEDIAPLAYER_INDEX_COUNT)
        return nullptr;
    return Kit::instance().playerEvents[index].load();
}

ZEGO::AV::IZegoLiveCallback2 *liveCallback()
{
    return Kit::instance().live.load();
}

ZEGO::AV::IZegoDeviceStateCallback *deviceStateCallback()
{
    return Kit::instance().deviceState.load();
}

ZEGO::AV::IZegoLiveEventCallback *liveEventCallback()
{
    return Kit::instance().liveEvent.load();
}

ZEGO::MIXSTREAM::IZegoMixStreamExCallback *mixStreamCallback()
{
    return Kit::instance().mixStream.load();
}

ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *mediaSideCallback()
{
    return Kit::instance().mediaSide.load();
}

void injectPublishQuality(const QString &streamId,
                          const ZEGO::AV::PublishQuality &quality,
                          int channel)
{
    Kit &k = Kit::instance();
    const QByteArray id = streamId.toUtf8();
    k.raise(k.live, [id, quality, channel](ZEGO::AV::IZegoLiveCallback2 *cb) {
        cb->OnPublishQualityUpdate(
                id.constData(), quality, 0, ZEGO::AV::PublishChannelIndex(channel));
    });
}

void injectPlayQuality(const QString &streamId, const ZEGO::AV::PlayQuality &quality)
{
    Kit &k = Kit::instance();
    const QByteArray id = streamId.toUtf8();
    k.raise(k.live, [id, quality](ZEGO::AV::IZegoLiveCallback2 *cb) {
        cb->OnPlayQulityUpdate(id.constData(), quality);
    });
}

void injectLiveEvent(int event, const QVector<QPair<QByteArray, QByteArray>> &info)
{
    Kit &k = Kit::instance();
    k.raise(k.liveEvent, [event, info](ZEGO::AV::IZegoLiveEventCallback *cb) {
        ZEGO::AV::EventInfo record{};
        record.uiInfoCount = unsigned(qMin(info.size(), ZEGO::AV::ZEGO_MAX_EVENT_INFO_COUNT));
        for (unsigned i = 0; i < record.uiInfoCount; ++i) {
            record.arrKeys[i] = info.at(int(i)).first.constData();
            record.arrValues[i] = info.at(int(i)).second.constData();
        }
        cb->OnAVKitEvent(event, &record);
    });
}

void injectSideInfo(const QString &streamId, const QByteArray &packet)
{
    Kit &k = Kit::instance();
    const QByteArray id = streamId.toUtf8();
    k.raise(k.mediaSide, [id, packet](ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *cb) {
        cb->onRecvMediaSideInfo(id.constData(),
                                reinterpret_cast<const unsigned char *>(packet.constData()),
                                packet.size());
    });
}

void injectDeviceError(const QString &deviceName, int errorCode)
{
    Kit &k = Kit::instance();
    const QByteArray name = deviceName.toUtf8();
    k.raise(k.deviceState, [name, errorCode](ZEGO::AV::IZegoDeviceStateCallback *cb) {
        cb->OnDeviceError(name.constData(), errorCode);
    });
}

namespace {

ZEGO::AV::DeviceInfo deviceInfo(const QString &deviceId, const QString &deviceName)
{
    ZEGO::AV::DeviceInfo info{};
    copyText(info.szDeviceId, deviceId);
    copyText(info.szDeviceName, deviceName);
    return info;
}

} // namespace

void injectAudioDeviceState(ZEGO::AV::AudioDeviceType type,
                            const QString &deviceId,
                            const QString &deviceName,
                            ZEGO::AV::DeviceState state)
{
    Kit &k = Kit::instance();
    const ZEGO::AV::DeviceInfo info = deviceInfo(deviceId, deviceName);
    k.raise(k.deviceState, [type, info, state](ZEGO::AV::IZegoDeviceStateCallback *cb) {
        ZEGO::AV::DeviceInfo copy = info;
        cb->OnAudioDeviceStateChanged(type, &copy, state);
    });
}

void injectVideoDeviceState(const QString &deviceId,
                            const QString &deviceName,
                            ZEGO::AV::DeviceState state)
{
    Kit &k = Kit::instance();
    const ZEGO::AV::DeviceInfo info = deviceInfo(deviceId, deviceName);
    k.raise(k.deviceState, [info, state](ZEGO::AV::IZegoDeviceStateCallback *cb) {
        ZEGO::AV::DeviceInfo copy = info;
        cb->OnVideoDeviceStateChanged(&copy, state);
    });
}

void injectAudioVolume(ZEGO::AV::AudioDeviceType type,
                       const QString &deviceId,
                       ZEGO::AV::VolumeType volumeType,
                       unsigned volume,
                       bool muted)
{
    Kit &k = Kit::instance();
    const QByteArray id = deviceId.toUtf8();
    k.raise(k.deviceState,
            [type, id, volumeType, volume, muted](ZEGO::AV::IZegoDeviceStateCallback *cb) {
                cb->OnAudioVolumeChanged(type, id.constData(), volumeType, volume, muted);
            });
}

QStringList roomStreams()
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().room ? Kit::instance().room->streams() : QStringList();
}

int capturedFrameCount(int channel)
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().capturedFrames.value(channel);
}

QString drawnInto(QWidget *view)
{
    const VideoSurface *surface = VideoSurface::of(view);
    return surface ? surface->content() : QString();
}

QByteArray appSign()
{
    Lock lock(Kit::instance().mutex);
    return Kit::instance().sign;
}

} // namespace ZegoKitTest
