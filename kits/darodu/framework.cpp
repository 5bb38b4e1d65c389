// The framework's entry functions: start and stop, its log, the conference,
// the machine's devices and the speaker, and the thread its callbacks come
// from. Each call writes its journal entry and its log line, then does what
// it stands for.

#include "darodukit.h"
#include "vekmediasdkroom.h"
#include "vekmediasdktest.h"

#include <generatedmedia.h>
#include <machinedevices.h>
#include <videosurface.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

using Lock = std::lock_guard<std::mutex>;
using DaroduKit::text;
using KitBase::Role;
using VekMediaSdk::DeviceInfo;

constexpr const char *logFileName = "vekmediasdk.log";
constexpr int typeCount = 3;

enum DeviceType { Camera = 1, Microphone = 2, Speaker = 3 };

struct Framework
{
    KitBase::CallJournal journal;
    std::mutex mutex;
    bool startable = true;
    bool running = false;
    QString logFolder;
    std::unique_ptr<QFile> log;
    QString conference;
    // The media room server, its pin and the user's token.
    QString videoServer;
    QString videoPin;
    QString videoToken;
    // A test's lists by type - 1, in place of the machine's.
    VekMediaSdkTest::DeviceList testLists[typeCount];
    QString speaker;
    int speakerVolume = 100;
    bool speakerMuted = false;
    QRgb generatedColour = GeneratedMedia::pictureColour();
    int generatedToneHz = GeneratedMedia::toneHz();
    QSet<DaroduKit::OutputFollower *> followers;
    std::atomic<int> liveObjects{0};

    // The device callback is called under its lock, so that once replaced
    // it is called no more.
    std::recursive_mutex callbackMutex;
    VekMediaSdk::IVekDeviceStateCallback *deviceCallback = nullptr;

    // Last, so that it stops before the state its tasks use goes.
    KitBase::KitThread thread{"vekmediasdk"};
};

Framework &framework()
{
    static Framework instance;
    return instance;
}

MediaCore::DeviceKind kindOf(int type)
{
    switch (type) {
    case Camera:
        return MediaCore::DeviceKind::Camera;
    case Microphone:
        return MediaCore::DeviceKind::Microphone;
    default:
        return MediaCore::DeviceKind::Speaker;
    }
}

// The devices of a type as the framework lists them.
VekMediaSdkTest::DeviceList devicesOf(int type)
{
    {
        Lock lock(framework().mutex);
        const VekMediaSdkTest::DeviceList &test = framework().testLists[type - 1];
        if (!test.isEmpty())
            return test;
    }
    VekMediaSdkTest::DeviceList list;
    for (const MediaCore::Device &device : KitBase::machineDevices(kindOf(type)))
        list.append({device.id, device.name, list.isEmpty()});
    return list;
}

bool listed(int type, const QString &id)
{
    for (const VekMediaSdkTest::Device &device : devicesOf(type)) {
        if (device.id == id)
            return true;
    }
    return false;
}

// Copies a text into a record's field, cut to fit on a character's
// boundary and NUL-terminated.
void copyText(char *field, std::size_t size, const QString &value)
{
    QByteArray bytes = value.toUtf8();
    if (std::size_t(bytes.size()) >= size) {
        int end = int(size) - 1;
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
    field[bytes.size()] = '\0';
}

void fill(DeviceInfo *info, int type, const VekMediaSdkTest::Device &device)
{
    std::memset(info, 0, sizeof(DeviceInfo));
    copyText(info->szDeviceId, sizeof(info->szDeviceId), device.id);
    copyText(info->szDeviceName, sizeof(info->szDeviceName), device.name);
    info->isDefault = device.isDefault ? 1 : 0;
    info->type = type;
}

bool getDevice(int type, int index, DeviceInfo *info)
{
    const VekMediaSdkTest::DeviceList list = devicesOf(type);
    if (!info || index < 0 || index >= list.size())
        return false;
    fill(info, type, list.at(index));
    return true;
}

// The speaker played sound goes to: the one chosen while it is listed,
// else the default.
QString currentSpeaker()
{
    const VekMediaSdkTest::DeviceList list = devicesOf(Speaker);
    QString chosen;
    {
        Lock lock(framework().mutex);
        chosen = framework().speaker;
    }
    QString fallback = list.isEmpty() ? QString() : list.first().id;
    for (const VekMediaSdkTest::Device &device : list) {
        if (device.id == chosen)
            return chosen;
        if (device.isDefault)
            fallback = device.id;
    }
    return fallback;
}

void tellFollowers()
{
    QSet<DaroduKit::OutputFollower *> followers;
    {
        Lock lock(framework().mutex);
        followers = framework().followers;
    }
    for (DaroduKit::OutputFollower *follower : followers)
        follower->outputChanged();
}

bool running()
{
    Lock lock(framework().mutex);
    return framework().running;
}

// Raises a device callback on the framework's thread.
void raiseDeviceCallback(std::function<void(VekMediaSdk::IVekDeviceStateCallback *)> call)
{
    framework().thread.post([call = std::move(call)] {
        std::lock_guard<std::recursive_mutex> lock(framework().callbackMutex);
        if (framework().deviceCallback)
            call(framework().deviceCallback);
    });
}

} // namespace

namespace DaroduKit {

QString text(const char *characters)
{
    return characters ? QString::fromUtf8(characters) : QString();
}

void appendCall(const QString &entry)
{
    Framework &f = framework();
    f.journal.append(entry);
    Lock lock(f.mutex);
    if (f.log && f.log->isOpen()) {
        const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs)
                             + QLatin1Char(' ') + entry + QLatin1Char('\n');
        f.log->write(line.toUtf8());
        f.log->flush();
    }
}

KitBase::KitThread &callbackThread()
{
    return framework().thread;
}

MediaRoom mediaRoom()
{
    Lock lock(framework().mutex);
    const Framework &f = framework();
    return {f.videoServer, f.videoPin, f.videoToken, f.conference};
}

QString streamOfUrl(const QString &url)
{
    const QString path = QUrl(url).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString coreCameraId(const QString &id)
{
    return id.isEmpty() ? id : KitBase::coreDeviceId(MediaCore::DeviceKind::Camera, id);
}

QString coreMicrophoneId(const QString &id)
{
    return id.isEmpty() ? id : KitBase::coreDeviceId(MediaCore::DeviceKind::Microphone, id);
}

MediaCore::PlaySettings outputSettings(int ownVolume)
{
    MediaCore::PlaySettings settings;
    settings.speakerId = KitBase::coreDeviceId(MediaCore::DeviceKind::Speaker, currentSpeaker());
    Lock lock(framework().mutex);
    const Framework &f = framework();
    settings.volume = f.speakerMuted ? 0 : qBound(0, ownVolume, 100) * f.speakerVolume / 100;
    return settings;
}

QRgb generatedColour()
{
    Lock lock(framework().mutex);
    return framework().generatedColour;
}

int generatedToneHz()
{
    Lock lock(framework().mutex);
    return framework().generatedToneHz;
}

void follow(OutputFollower *follower)
{
    Lock lock(framework().mutex);
    framework().followers.insert(follower);
}

void unfollow(OutputFollower *follower)
{
    Lock lock(framework().mutex);
    framework().followers.remove(follower);
}

void objectMade()
{
    ++framework().liveObjects;
}

void objectReleased()
{
    --framework().liveObjects;
}

} // namespace DaroduKit

namespace VekMediaSdk {

using DaroduKit::record;

bool InitMediaSdk()
{
    record("InitMediaSdk");
    Lock lock(framework().mutex);
    Framework &f = framework();
    if (f.startable)
        f.running = true;
    return f.running;
}

void UnInitMediaSdk()
{
    record("UnInitMediaSdk");
    {
        Lock lock(framework().mutex);
        framework().running = false;
        framework().conference.clear();
    }
    // What was raised before is delivered; the thread starts again with
    // the next callback.
    framework().thread.flush(10000);
    framework().thread.stop();
}

void SetMediaSdkLogPath(const char *path)
{
    Framework &f = framework();
    {
        Lock lock(f.mutex);
        f.logFolder = text(path);
        f.log.reset();
        if (!f.logFolder.isEmpty()) {
            f.log = std::make_unique<QFile>(QDir(f.logFolder).filePath(logFileName));
            if (!f.log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                f.log.reset();
        }
    }
    record("SetMediaSdkLogPath", path);
}

void SetConfId(const char *confId)
{
    record("SetConfId", confId);
    Lock lock(framework().mutex);
    framework().conference = text(confId);
}

void SetDeviceStateCallback(IVekDeviceStateCallback *callback)
{
    record("SetDeviceStateCallback", Role{"callback", callback});
    std::lock_guard<std::recursive_mutex> lock(framework().callbackMutex);
    framework().deviceCallback = callback;
}

int GetCameraDeviceCount()
{
    record("GetCameraDeviceCount");
    return devicesOf(Camera).size();
}

bool GetCameraDevice(int index, DeviceInfo *info)
{
    record("GetCameraDevice", index);
    return getDevice(Camera, index, info);
}

int GetMicrophoneCount()
{
    record("GetMicrophoneCount");
    return devicesOf(Microphone).size();
}

bool GetMicrophone(int index, DeviceInfo *info)
{
    record("GetMicrophone", index);
    return getDevice(Microphone, index, info);
}

int GetSpeakerDeviceCount()
{
    record("GetSpeakerDeviceCount");
    return devicesOf(Speaker).size();
}

bool GetSpeakerDevice(int index, DeviceInfo *info)
{
    record("GetSpeakerDevice", index);
    return getDevice(Speaker, index, info);
}

bool SetSpeakerDevice(const char *deviceId)
{
    record("SetSpeakerDevice", deviceId);
    const QString id = text(deviceId);
    if (!running() || !listed(Speaker, id))
        return true;
    {
        Lock lock(framework().mutex);
        framework().speaker = id;
    }
    tellFollowers();
    return false;
}

bool GetSpeakerVolume(bool &muted, int &volume)
{
    record("GetSpeakerVolume");
    Lock lock(framework().mutex);
    const Framework &f = framework();
    if (!f.running)
        return true;
    muted = f.speakerMuted;
    volume = f.speakerVolume;
    return false;
}

bool SetSpeakerVolume(bool mute, int volume)
{
    record("SetSpeakerVolume", mute, volume);
    volume = qBound(0, volume, 100);
    {
        Lock lock(framework().mutex);
        Framework &f = framework();
        if (!f.running)
            return true;
        if (f.speakerMuted == mute && f.speakerVolume == volume)
            return false;
        f.speakerMuted = mute;
        f.speakerVolume = volume;
    }
    tellFollowers();
    const QByteArray speaker = currentSpeaker().toUtf8();
    raiseDeviceCallback([speaker, mute, volume](IVekDeviceStateCallback *callback) {
        callback->OnAudioVolumeChanged(
                speaker.constData(), IVekDeviceStateCallback::VolumeSpeaker, volume, mute);
    });
    return false;
}

ILiveCapture *CreateLiveCapture()
{
    record("CreateLiveCapture");
    return running() ? DaroduKit::makeCapture("Capture") : nullptr;
}

ILiveCapture *CreateRtcCapture()
{
    record("CreateRtcCapture");
    return running() ? DaroduKit::makeCapture("RtcCapture") : nullptr;
}

ILivePlayer *CreateLivePlayer(void *view, int x, int y, int width, int height)
{
    record("CreateLivePlayer", Role{"view", view}, x, y, width, height);
    return running() ? DaroduKit::makePlayer(view, x, y, width, height) : nullptr;
}

} // namespace VekMediaSdk

namespace VekMediaSdkRoom {

void setVideoServer(const char *address, const char *pin, const char *token)
{
    Lock lock(framework().mutex);
    Framework &f = framework();
    f.videoServer = text(address);
    f.videoPin = text(pin);
    f.videoToken = text(token);
}

} // namespace VekMediaSdkRoom

namespace VekMediaSdkTest {

QStringList journal()
{
    return framework().journal.entries();
}

QStringList takeJournal()
{
    return framework().journal.take();
}

QStringList journalOf(const QStringList &functions)
{
    return framework().journal.of(functions);
}

void reset()
{
    Framework &f = framework();
    f.thread.flush(10000);
    f.thread.stop();
    {
        std::lock_guard<std::recursive_mutex> lock(f.callbackMutex);
        f.deviceCallback = nullptr;
    }
    {
        Lock lock(f.mutex);
        f.startable = true;
        f.running = false;
        f.logFolder.clear();
        f.log.reset();
        f.conference.clear();
        f.videoServer.clear();
        f.videoPin.clear();
        f.videoToken.clear();
        for (DeviceList &list : f.testLists)
            list.clear();
        f.speaker.clear();
        f.speakerVolume = 100;
        f.speakerMuted = false;
        f.generatedColour = 0;
        f.generatedToneHz = 440;
    }
    DaroduKit::resetCaptureCounts();
    f.journal.clear();
}

void setStartable(bool startable)
{
    Lock lock(framework().mutex);
    framework().startable = startable;
}

void setDevices(int type, const DeviceList &devices)
{
    if (type < Camera || type > Speaker)
        return;
    {
        Lock lock(framework().mutex);
        framework().testLists[type - 1] = devices;
    }
    if (type == Speaker)
        tellFollowers();
}

void notifyDeviceState(int type, const Device &device, VekMediaSdk::DeviceState state)
{
    raiseDeviceCallback([type, device, state](VekMediaSdk::IVekDeviceStateCallback *callback) {
        // The record lives for the call only, as the framework's does.
        DeviceInfo info;
        fill(&info, type, device);
        callback->OnMediaDeviceStateChanged(&info, state);
    });
}

void notifyVolume(const QString &device,
                  VekMediaSdk::IVekDeviceStateCallback::VolumeType type,
                  int volume,
                  bool muted)
{
    const QByteArray name = device.toUtf8();
    raiseDeviceCallback(
            [name, type, volume, muted](VekMediaSdk::IVekDeviceStateCallback *callback) {
                callback->OnAudioVolumeChanged(name.constData(), type, volume, muted);
            });
}

bool flushCallbacks(int timeoutMs)
{
    return framework().thread.flush(timeoutMs);
}

QString currentSpeaker()
{
    return ::currentSpeaker();
}

QString logFilePath()
{
    Lock lock(framework().mutex);
    const Framework &f = framework();
    return f.log ? f.log->fileName() : QString();
}

int liveObjects()
{
    return framework().liveObjects.load();
}

QString drawnInto(QWidget *view)
{
    const VideoSurface *surface = view ? VideoSurface::of(view) : nullptr;
    return surface ? surface->content() : QString();
}

void setGeneratedMedia(QRgb colour, int toneHz)
{
    Lock lock(framework().mutex);
    framework().generatedColour = colour;
    framework().generatedToneHz = toneHz;
}

} // namespace VekMediaSdkTest
