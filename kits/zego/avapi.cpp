// The kit's functions: each writes its journal entry, changes the kit's
// state under its lock, and leaves whatever answers it to the kit's thread.

#include "kitcore.h"
#include <roomlink.h>
#include <videosurface.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ZegoKit;
using namespace ZEGO::AV;

namespace {

constexpr int defaultMaxPlayChannels = 100;

using Lock = std::lock_guard<std::mutex>;

Kit &kit()
{
    return Kit::instance();
}

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// A frame of an external device as a picture over its bytes; null in a
// format the kit does not send.
QImage pictureOf(const char *data, int length, const AVE::VideoCaptureFormat &format)
{
    QImage::Format layout = QImage::Format_Invalid;
    if (format.pixel_format == AVE::PIXEL_FORMAT_BGRA32)
        layout = QImage::Format_ARGB32; // B, G, R, A in memory on this byte order
    else if (format.pixel_format == AVE::PIXEL_FORMAT_RGBA32)
        layout = QImage::Format_RGBA8888;
    const int stride = format.strides[0] > 0 ? format.strides[0] : format.width * 4;
    if (layout == QImage::Format_Invalid || stride < format.width * 4
        || qint64(stride) * format.height > length)
        return QImage();
    return QImage(
            reinterpret_cast<const uchar *>(data), format.width, format.height, stride, layout);
}

// The frames a publish channel's external device pushes reach this client.
class CaptureClient final : public AVE::VideoCaptureDevice::Client
{
public:
    void setChannel(int channel) { m_channel = channel; }

    void *GetInterface() override { return static_cast<AVE::VideoCaptureInput *>(this); }
    void OnError(const char *) override {}
    void Destroy() override {}
    void OnIncomingCapturedData(const char *data,
                                int length,
                                const AVE::VideoCaptureFormat &format,
                                unsigned long long,
                                unsigned int) override
    {
        if (!data || length <= 0 || format.width <= 0 || format.height <= 0)
            return;
        bool sent = false;
        {
            Lock lock(kit().mutex);
            ++kit().capturedFrames[m_channel];
            sent = m_channel == PUBLISH_CHN_AUX && kit().media
                   && kit().published.contains(PUBLISH_CHN_AUX);
        }
        // The stream copies the picture before this returns.
        if (sent)
            kit().auxPictures->push(pictureOf(data, length, format));
    }
    void OnTakeSnapshot(void *) override {}
    void SetFillMode(int) override {}

private:
    int m_channel = 0;
};

CaptureClient captureClients[2];
AVE::VideoCaptureDeviceBase *captureDevices[2] = {nullptr, nullptr};

bool isPublishChannel(int channel)
{
    return channel == PUBLISH_CHN_MAIN || channel == PUBLISH_CHN_AUX;
}

// Kit thread: the channel's external device starts or stops with its publish.
void startExternalCapture(int channel, AVE::VideoCaptureFactory *factory)
{
    if (!factory || captureDevices[channel])
        return;
    AVE::VideoCaptureDeviceBase *device = factory->Create(nullptr);
    if (!device)
        return;
    captureDevices[channel] = device;
    captureClients[channel].setChannel(channel);
    device->AllocateAndStart(
            static_cast<AVE::VideoCaptureDeviceBase::Client *>(&captureClients[channel]));
    device->StartCapture();
}

void stopExternalCapture(int channel, AVE::VideoCaptureFactory *factory)
{
    AVE::VideoCaptureDeviceBase *device = std::exchange(captureDevices[channel], nullptr);
    if (!device)
        return;
    device->StopCapture();
    device->StopAndDeAllocate();
    if (factory)
        factory->Destroy(device);
}

// A sound level that moves like speech, for streams that carry sound.
float generatedSoundLevel(int seed)
{
    const double t = QDateTime::currentMSecsSinceEpoch() / 1000.0 + seed;
    return float(50.0 + 30.0 * std::sin(t * 2.1) * std::sin(t * 0.7));
}

QImage testPatternImage(const QString &content)
{
    QImage image(320, 180, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, content);
    return image;
}

// Kit thread: the kit's end of a room it leaves (logout or shut-down).
void leaveRoomOnKitThread()
{
    std::unique_ptr<RoomLink> room;
    QMap<int, AVE::VideoCaptureFactory *> factories;
    {
        Lock lock(kit().mutex);
        room = std::move(kit().room);
        factories = kit().factories;
    }
    for (int channel : {0, 1})
        stopExternalCapture(channel, factories.value(channel));
    closeMedia();
    room.reset();
}

void dropRoomState()
{
    Kit &k = kit();
    k.userId.clear();
    k.userName.clear();
    k.channelId.clear();
    k.loggedIn = false;
    k.published.clear();
    k.played.clear();
}

void deliverSideInfo(const QString &streamId, const QByteArray &packet)
{
    bool playing = false;
    {
        Lock lock(kit().mutex);
        for (const PlayedStream &stream : qAsConst(kit().played))
            playing = playing || stream.streamId == streamId;
    }
    if (!playing)
        return;
    if (ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *callback = kit().mediaSide.load())
        callback->onRecvMediaSideInfo(streamId.toUtf8().constData(),
                                      reinterpret_cast<const unsigned char *>(packet.constData()),
                                      packet.size());
}

void raiseLoginResult(int code)
{
    QByteArray user;
    QByteArray channel;
    {
        Lock lock(kit().mutex);
        kit().loggedIn = code == 0;
        user = kit().userId.toUtf8();
        channel = kit().channelId.toUtf8();
    }
    if (IZegoLiveCallback2 *callback = kit().live.load())
        callback->OnLoginChannel(user.constData(), channel.constData(), unsigned(code));
}

template<typename Call>
void raiseWithRoom(Call call)
{
    QByteArray user;
    QByteArray channel;
    {
        Lock lock(kit().mutex);
        user = kit().userId.toUtf8();
        channel = kit().channelId.toUtf8();
    }
    if (IZegoLiveCallback2 *callback = kit().live.load())
        call(callback, user.constData(), channel.constData());
}

void loginOnKitThread()
{
    Kit &k = kit();
    int code = 0;
    if (k.answerCode(QStringLiteral("LoginChannel"), &code)) {
        raiseLoginResult(code);
        return;
    }
    QString address, brokerUser, password, room, user, name;
    {
        Lock lock(k.mutex);
        address = k.roomAddress;
        brokerUser = k.roomUser;
        password = k.roomPassword;
        room = k.channelId;
        user = k.userId;
        name = k.userName;
    }
    openMedia();
    if (address.isEmpty()) {
        raiseLoginResult(0);
        return;
    }
    RoomLink::Events events;
    events.loginResult = [](RoomLink::LoginResult result) {
        raiseLoginResult(result == RoomLink::Ok        ? 0
                         : result == RoomLink::Refused ? int(ZegoKitTest::ErrorLiveRoom)
                                                       : int(ZegoKitTest::ErrorLogicServerNetwork));
    };
    events.disconnected = [] {
        raiseWithRoom([](IZegoLiveCallback2 *cb, const char *u, const char *c) {
            cb->OnDisconnected(u, c, unsigned(ZegoKitTest::ErrorMediaServerNetwork));
        });
    };
    events.reconnected = [] {
        raiseWithRoom([](IZegoLiveCallback2 *cb, const char *u, const char *c) {
            cb->OnReconnected(u, c);
        });
    };
    events.sideInfo = deliverSideInfo;
    auto link = std::make_unique<RoomLink>(k.thread, "zegokit", std::move(events));
    RoomLink *linkPointer = link.get();
    {
        Lock lock(k.mutex);
        k.room = std::move(link);
    }
    linkPointer->login(address, brokerUser, password, room, user, name);
}

void finishPublish(int channel, const QString &streamId, int seq, int code);

void publishOnKitThread(int channel, const QString &streamId, int seq)
{
    Kit &k = kit();
    int code = 0;
    {
        Lock lock(k.mutex);
        if (k.published.value(channel).streamId != streamId)
            return; // stopped meanwhile
        if (!k.loggedIn)
            code = ZegoKitTest::ErrorNotLogin;
    }
    const bool answered = k.answerCode(QStringLiteral("StartPublish2"), &code);
    // The camera and microphone, or the external device's pictures, go to
    // the media room server; what others are told of the stream waits for
    // its answer.
    if (code == 0 && !answered && mediaInUse()) {
        if (channel == PUBLISH_CHN_AUX) {
            AVE::VideoCaptureFactory *factory = nullptr;
            {
                Lock lock(k.mutex);
                factory = k.factories.value(channel);
            }
            // The stream takes its size from the pictures that come.
            startExternalCapture(channel, factory);
        }
        publishMedia(channel, streamId, [channel, streamId, seq](int mediaCode) {
            finishPublish(channel, streamId, seq, mediaCode);
        });
        return;
    }
    // The session with the room server named for the class is gone.
    if (code == 0 && !answered && mediaNamed())
        code = ZegoKitTest::ErrorMediaServerNetwork;
    finishPublish(channel, streamId, seq, code);
}

void finishPublish(int channel, const QString &streamId, int seq, int code)
{
    Kit &k = kit();
    AVE::VideoCaptureFactory *factory = nullptr;
    RoomLink *room = nullptr;
    {
        Lock lock(k.mutex);
        if (k.published.value(channel).streamId != streamId)
            return; // stopped meanwhile
        factory = k.factories.value(channel);
        room = k.room.get();
    }
    if (code == 0) {
        startExternalCapture(channel, factory);
        if (room)
            room->publishStream(streamId, channel);
    } else {
        {
            Lock lock(k.mutex);
            k.published.remove(channel);
        }
        stopExternalCapture(channel, factory);
        updatePreviewCamera();
    }
    const QByteArray id = streamId.toUtf8();
    const QByteArray url = "rtmp://zegokit.local/live/" + QUrl::toPercentEncoding(streamId);
    ZegoStreamInfo info{};
    if (code == 0) {
        info.arrRtmpURLs[0] = url.constData();
        info.uiRtmpURLCount = 1;
    }
    if (IZegoLiveCallback2 *callback = k.live.load())
        callback->OnPublishStateUpdate(
                unsigned(code), id.constData(), seq, info, PublishChannelIndex(channel));
}

void stopPublishOnKitThread(int channel, const QString &streamId)
{
    Kit &k = kit();
    AVE::VideoCaptureFactory *factory = nullptr;
    RoomLink *room = nullptr;
    {
        Lock lock(k.mutex);
        factory = k.factories.value(channel);
        room = k.room.get();
    }
    stopExternalCapture(channel, factory);
    unpublishMedia(streamId);
    if (room)
        room->unpublishStream(streamId);
}

void finishPlay(int playChannel, const QString &streamId, int code);

void playOnKitThread(int playChannel, const QString &streamId)
{
    Kit &k = kit();
    int code = 0;
    const bool answered = k.answerCode(QStringLiteral("PlayStream"), &code);
    if (!answered) {
        Lock lock(k.mutex);
        bool own = false;
        for (const PublishedStream &stream : qAsConst(k.published))
            own = own || stream.streamId == streamId;
        if (streamId.startsWith(QLatin1String("file://")))
            code = QFileInfo::exists(streamId.mid(7)) ? 0 : ZegoKitTest::ErrorPlayStreamNotExist;
        else if (!k.loggedIn)
            code = ZegoKitTest::ErrorNotLogin;
        // With a media room server, it knows which streams exist.
        else if (!own && !k.media && !(k.room && k.room->hasStream(streamId)))
            code = ZegoKitTest::ErrorPlayStreamNotExist;
    }
    // Others' streams come from the media room server; the room server
    // answers whether the stream can be played.
    if (code == 0 && !answered && !streamId.startsWith(QLatin1String("file://")) && mediaInUse()) {
        playMedia(playChannel, streamId, [playChannel, streamId](int mediaCode) {
            finishPlay(playChannel, streamId, mediaCode);
        });
        return;
    }
    if (code == 0 && !answered && !streamId.startsWith(QLatin1String("file://")) && mediaNamed())
        code = ZegoKitTest::ErrorMediaServerNetwork;
    finishPlay(playChannel, streamId, code);
}

void finishPlay(int playChannel, const QString &streamId, int code)
{
    Kit &k = kit();
    {
        Lock lock(k.mutex);
        if (k.played.value(playChannel).streamId != streamId)
            return; // stopped meanwhile
        if (code != 0)
            k.played.remove(playChannel);
    }
    raiseWithRoom([&](IZegoLiveCallback2 *cb, const char *u, const char *c) {
        cb->OnPlayStateUpdate(u, c, unsigned(code), streamId.toUtf8().constData());
    });
}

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
        auto listed = std::find_if(list.begin(), list.end(), [&](const auto &entry) {
            return entry.first == device.id;
        });
        if (added == (listed != list.end()))
            return;
        if (added)
            list.append({device.id, device.name});
        else
            list.erase(listed);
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

// Kit thread: the streams played from the room server are asked for again.
// Right after the room server came back, its rooms may still be being
// made: a stream it refuses then is asked for again, a few times, before the
// refusal is told.
constexpr int kResumeAttempts = 10;
constexpr int kResumePauseMs = 1000;

bool stillPublished(int channel, const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().published.value(channel).streamId == streamId;
}

bool stillPlayed(int playChannel, const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().played.value(playChannel).streamId == streamId;
}

// Kit thread: runs start, whose answer goes to told, again after a pause
// while the room server refuses and the stream is still wanted.
void askAgainWhileRefused(std::function<void(std::function<void(int)>)> start,
                          std::function<bool()> wanted,
                          std::function<void(int)> told,
                          int attempt = 1)
{
    start([=](int code) {
        if (code == ZegoKitTest::ErrorPlayForbid && attempt < kResumeAttempts && wanted()) {
            kit().thread.postAfter(kResumePauseMs,
                                   [=] { askAgainWhileRefused(start, wanted, told, attempt + 1); });
            return;
        }
        told(code);
    });
}

void publishAgain(int channel, const QString &streamId, int seq, std::function<void()> then)
{
    askAgainWhileRefused(
            [channel, streamId](std::function<void(int)> answered) {
                publishMedia(channel, streamId, std::move(answered));
            },
            [channel, streamId] { return stillPublished(channel, streamId); },
            [channel, streamId, seq, then](int code) {
                finishPublish(channel, streamId, seq, code);
                if (then)
                    then();
            });
}

// Kit thread: the streams played from the room server are asked for again.
void playAgain()
{
    QMap<int, PlayedStream> played;
    {
        Lock lock(kit().mutex);
        played = kit().played;
    }
    for (auto it = played.cbegin(); it != played.cend(); ++it) {
        const int playChannel = it.key();
        const QString streamId = it->streamId;
        if (streamId.startsWith(QLatin1String("file://")))
            continue;
        askAgainWhileRefused(
                [playChannel, streamId](std::function<void(int)> answered) {
                    playMedia(playChannel, streamId, std::move(answered));
                },
                [playChannel, streamId] { return stillPlayed(playChannel, streamId); },
                [playChannel, streamId](int code) { finishPlay(playChannel, streamId, code); });
    }
}

void mixOnKitThread(const QString &mixStreamId, const QStringList &inputs, int seq)
{
    Kit &k = kit();
    int code = 0;
    QList<QByteArray> missing;
    {
        Lock lock(k.mutex);
        QStringList own;
        for (const PublishedStream &stream : qAsConst(k.published))
            own.append(stream.streamId);
        for (const QString &input : inputs) {
            if (!own.contains(input) && !(k.room && k.room->hasStream(input)))
                missing.append(input.toUtf8());
        }
    }
    if (!k.answerCode(QStringLiteral("MixStreamEx"), &code) && !missing.isEmpty())
        code = ZegoKitTest::ErrorMixStreamNotExist;
    ZegoMixStreamResultEx result{};
    result.uiErrorCode = unsigned(code);
    const int listed = qMin(missing.size(),
                            int(sizeof result.ppNonExistsStreamIDList / sizeof(const char *)));
    for (int i = 0; i < listed; ++i)
        result.ppNonExistsStreamIDList[i] = missing.at(i).constData();
    result.nNonExistsStreamCount = listed;
    const QByteArray id = mixStreamId.toUtf8();
    if (ZEGO::MIXSTREAM::IZegoMixStreamExCallback *callback = k.mixStream.load())
        callback->OnMixStreamEx(result, id.constData(), seq);
}

// Settings of the main channel reach its capture; the auxiliary channel's
// picture comes from its capture factory and takes none of them.
template<typename Change>
void changeCapture(int channel, Change change)
{
    if (channel != PUBLISH_CHN_MAIN)
        return;
    {
        Lock lock(kit().mutex);
        change(kit().capture);
    }
    captureChanged();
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

void mediaServerLost(const QString &reason)
{
    // A session closed meanwhile (logout) has nothing more to say.
    if (!mediaInUse())
        return;
    // Streams waiting for the session are answered now; said once, however
    // many attempts to open it again fail.
    if (!loseMedia())
        return;
    qWarning("the media room server's connection is lost: %s", qPrintable(reason));
    raiseWithRoom([](IZegoLiveCallback2 *cb, const char *u, const char *c) {
        cb->OnDisconnected(u, c, unsigned(ZegoKitTest::ErrorMediaServerNetwork));
    });
}

void mediaServerBack()
{
    qInfo("the media room server answers again");
    raiseWithRoom(
            [](IZegoLiveCallback2 *cb, const char *u, const char *c) { cb->OnReconnected(u, c); });
    Kit &k = kit();
    QString published[2];
    int seq[2] = {};
    {
        Lock lock(k.mutex);
        for (int channel : {PUBLISH_CHN_MAIN, PUBLISH_CHN_AUX}) {
            published[channel] = k.published.value(channel).streamId;
            if (!published[channel].isEmpty())
                seq[channel] = ++k.publishSeq;
        }
    }
    const QString screen = published[PUBLISH_CHN_AUX];
    if (!screen.isEmpty())
        publishAgain(PUBLISH_CHN_AUX, screen, seq[PUBLISH_CHN_AUX], {});
    // The streams played again once the camera is back, so that the own
    // stream played back is there to be played.
    const QString camera = published[PUBLISH_CHN_MAIN];
    if (camera.isEmpty())
        playAgain();
    else
        publishAgain(PUBLISH_CHN_MAIN, camera, seq[PUBLISH_CHN_MAIN], playAgain);
}

} // namespace ZegoKit

namespace ZEGO {
namespace AV {

void SetBusinessType(int nType)
{
    record("SetBusinessType", nType);
}

int GetMaxPlayChannelCount()
{
    record("GetMaxPlayChannelCount");
    return kit()
            .scriptedReturn(QStringLiteral("GetMaxPlayChannelCount"), defaultMaxPlayChannels)
            .toInt();
}

void SetLogLevel(int logLevel,
                 const char *pszLogDir,
                 unsigned int logFileSize,
                 const char *subFolder)
{
    record("SetLogLevel", logLevel, pszLogDir, logFileSize, subFolder);
}

const char *GetSDKVersion()
{
    record("GetSDKVersion");
    return "zegokit 1.0";
}

const char *GetSDKVersion2()
{
    record("GetSDKVersion2");
    return "zegokit-engine 1.0";
}

bool InitSDK(unsigned int uiAppID, unsigned char *pBufAppSignature, int nSignatureSize)
{
    record("InitSDK", uiAppID, Bytes{nSignatureSize}, nSignatureSize);
    Kit &k = kit();
    if (!pBufAppSignature || nSignatureSize != 32
        || !k.scriptedReturn(QStringLiteral("InitSDK"), true).toBool())
        return false;
    {
        Lock lock(k.mutex);
        if (k.running)
            return false;
        k.running = true;
        k.sign = QByteArray(reinterpret_cast<const char *>(pBufAppSignature), nSignatureSize);
    }
    int code = 0;
    k.answerCode(QStringLiteral("InitSDK"), &code);
    k.raise(k.live, [code](IZegoLiveCallback2 *cb) { cb->OnInitSDK(code); });
    k.thread.post(updatePreviewCamera);
    watchDevices();
    return true;
}

bool UninitSDK()
{
    record("UninitSDK");
    Kit &k = kit();
    {
        Lock lock(k.mutex);
        if (!k.running)
            return false;
        k.running = false;
    }
    // The kit's own end of things runs where the kit runs, then its thread
    // ends: no callback arrives after this returns.
    k.thread.post([] {
        leaveRoomOnKitThread();
        stopAllMediaPlayers();
    });
    std::unique_ptr<MediaCore::DeviceWatch> watch;
    {
        Lock lock(k.mutex);
        watch = std::move(k.deviceWatch);
    }
    watch.reset();
    k.thread.flush(10000);
    k.thread.stop();
    Lock lock(k.mutex);
    dropRoomState();
    return true;
}

void SetUseTestEnv(bool bTestEnv)
{
    record("SetUseTestEnv", bTestEnv);
}

void SetLatencyMode(ZegoAVAPILatencyMode mode)
{
    record("SetLatencyMode", int(mode));
}

bool EnableAGC(bool bEnable)
{
    record("EnableAGC", bEnable);
    return true;
}

bool EnableNoiseSuppress(bool bEnable)
{
    record("EnableNoiseSuppress", bEnable);
    return true;
}

bool EnablePreviewMirror(bool bEnable, int nChannel)
{
    record("EnablePreviewMirror", bEnable, nChannel);
    return isPublishChannel(nChannel);
}

bool SetVideoMirrorMode(VideoMirrorMode mode, int nChannel)
{
    record("SetVideoMirrorMode", int(mode), nChannel);
    return isPublishChannel(nChannel);
}

void SetPlayQualityMoniterCycle(unsigned int timeInMS)
{
    record("SetPlayQualityMoniterCycle", timeInMS);
    Lock lock(kit().mutex);
    kit().playQualityCycleMs = int(qBound(500u, timeInMS, 60000u));
}

void SetPublishQualityMoniterCycle(unsigned int timeInMS)
{
    record("SetPublishQualityMoniterCycle", timeInMS);
    Lock lock(kit().mutex);
    kit().publishQualityCycleMs = int(qBound(500u, timeInMS, 60000u));
}

bool SetCallback2(IZegoLiveCallback2 *pCB)
{
    record("SetCallback2", Role{"callback", pCB});
    kit().live = pCB;
    return true;
}

bool SetDeviceStateCallback(IZegoDeviceStateCallback *pCB)
{
    record("SetDeviceStateCallback", Role{"callback", pCB});
    kit().deviceState = pCB;
    return true;
}

bool SetLiveEventCallback(IZegoLiveEventCallback *pCB)
{
    record("SetLiveEventCallback", Role{"callback", pCB});
    kit().liveEvent = pCB;
    return true;
}

bool LoginChannel(const char *pszUserID,
                  const char *pszUserName,
                  const char *pszChannelID,
                  int nFlag)
{
    record("LoginChannel", pszUserID, pszUserName, pszChannelID, nFlag);
    Kit &k = kit();
    if (!k.scriptedReturn(QStringLiteral("LoginChannel"), true).toBool()
        || text(pszUserID).isEmpty() || text(pszChannelID).isEmpty())
        return false;
    {
        Lock lock(k.mutex);
        if (!k.running || !k.channelId.isEmpty())
            return false;
        k.userId = text(pszUserID);
        k.userName = text(pszUserName);
        k.channelId = text(pszChannelID);
    }
    k.thread.post(loginOnKitThread);
    return true;
}

bool LogoutChannel()
{
    record("LogoutChannel");
    Kit &k = kit();
    QByteArray user;
    QByteArray channel;
    {
        Lock lock(k.mutex);
        if (k.channelId.isEmpty())
            return false;
        user = k.userId.toUtf8();
        channel = k.channelId.toUtf8();
        dropRoomState();
    }
    k.thread.post([user, channel] {
        leaveRoomOnKitThread();
        if (IZegoLiveCallback2 *callback = kit().live.load())
            callback->OnLogoutChannel(user.constData(), channel.constData(), 0);
    });
    return true;
}

bool SetVideoFPS(int nFps, int nChannel)
{
    record("SetVideoFPS", nFps, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel, [nFps](MediaCore::CaptureSettings &capture) {
        if (nFps > 0)
            capture.fps = nFps;
    });
    return true;
}

bool SetVideoBitrate(int nBitrate, int nChannel)
{
    record("SetVideoBitrate", nBitrate, nChannel);
    if (!isPublishChannel(nChannel) || nBitrate <= 0)
        return false;
    changeCapture(nChannel, [nBitrate](MediaCore::CaptureSettings &capture) {
        capture.videoBitrateBps = nBitrate;
    });
    return true;
}

bool SetVideoEncodeResolution(int nWidth, int nHeight, int nChannel)
{
    record("SetVideoEncodeResolution", nWidth, nHeight, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel, [nWidth, nHeight](MediaCore::CaptureSettings &capture) {
        // Encoders take even sizes only.
        if (nWidth > 0 && nHeight > 0) {
            capture.width = nWidth & ~1;
            capture.height = nHeight & ~1;
        }
    });
    return true;
}

bool SetVideoCaptureResolution(int nWidth, int nHeight, int nChannel)
{
    record("SetVideoCaptureResolution", nWidth, nHeight, nChannel);
    return isPublishChannel(nChannel);
}

bool SetAudioBitrate(int bitrate)
{
    record("SetAudioBitrate", bitrate);
    changeCapture(PUBLISH_CHN_MAIN, [bitrate](MediaCore::CaptureSettings &capture) {
        if (bitrate > 0)
            capture.audioBitrateBps = bitrate;
    });
    return true;
}

void SetCapturePipelineScaleMode(int mode)
{
    record("SetCapturePipelineScaleMode", mode);
}

bool StartPreview(int nChannel)
{
    record("StartPreview", nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    Lock lock(kit().mutex);
    kit().previewing[nChannel] = true;
    kit().thread.post(updatePreviewCamera);
    return true;
}

bool StopPreview(int nChannel)
{
    record("StopPreview", nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    Lock lock(kit().mutex);
    kit().previewing[nChannel] = false;
    kit().thread.post(updatePreviewCamera);
    return true;
}

bool SetPreviewView(void *pView, int nChannel)
{
    record("SetPreviewView", Role{"view", pView}, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    auto *view = static_cast<QWidget *>(pView);
    Lock lock(kit().mutex);
    attachSurface(
            kit().previewViews.value(nChannel), view, QStringLiteral("preview %1").arg(nChannel));
    kit().previewViews[nChannel] = view;
    return true;
}

bool SetPreviewViewMode(ZegoVideoViewMode mode, int nChannel)
{
    record("SetPreviewViewMode", int(mode), nChannel);
    return isPublishChannel(nChannel);
}

bool SetCaptureFrameRotation(int nRotation, int nChannel)
{
    record("SetCaptureFrameRotation", nRotation, nChannel);
    return isPublishChannel(nChannel) && nRotation % 90 == 0;
}

bool EnableCamera(bool bEnable, int nChannel)
{
    record("EnableCamera", bEnable, nChannel);
    if (!isPublishChannel(nChannel))
        return false;
    changeCapture(nChannel,
                  [bEnable](MediaCore::CaptureSettings &capture) { capture.cameraOn = bEnable; });
    return true;
}

bool EnableMic(bool bEnable)
{
    record("EnableMic", bEnable);
    changeCapture(PUBLISH_CHN_MAIN, [bEnable](MediaCore::CaptureSettings &capture) {
        capture.microphoneOn = bEnable;
    });
    return true;
}

bool SetCustomPublishTarget(const char *target, int nChannel)
{
    record("SetCustomPublishTarget", target, nChannel);
    return isPublishChannel(nChannel);
}

bool StartPublish2(const char *pszTitle,
                   const char *pszStreamID,
                   int flag,
                   const char *pszParams,
                   int nChannel)
{
    record("StartPublish2", pszTitle, pszStreamID, flag, pszParams, nChannel);
    Kit &k = kit();
    const QString streamId = text(pszStreamID);
    if (!isPublishChannel(nChannel) || streamId.isEmpty()
        || !k.scriptedReturn(QStringLiteral("StartPublish2"), true).toBool())
        return false;
    int seq = 0;
    {
        Lock lock(k.mutex);
        if (!k.running)
            return false;
        k.published[nChannel] = {streamId, text(pszTitle)};
        seq = ++k.publishSeq;
    }
    k.thread.post([nChannel, streamId, seq] { publishOnKitThread(nChannel, streamId, seq); });
    return true;
}

bool StopPublish(int flag, const char *msg, int nChannel)
{
    record("StopPublish", flag, msg, nChannel);
    Kit &k = kit();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.published.contains(nChannel))
            return false;
        streamId = k.published.take(nChannel).streamId;
    }
    k.thread.post([nChannel, streamId] { stopPublishOnKitThread(nChannel, streamId); });
    return true;
}

bool TakeSnapshotPreview(int nChannel)
{
    record("TakeSnapshotPreview", nChannel);
    Kit &k = kit();
    {
        Lock lock(k.mutex);
        if (!k.previewing.value(nChannel))
            return false;
    }
    k.raise(k.live, [nChannel](IZegoLiveCallback2 *cb) {
        QImage image = testPatternImage(QStringLiteral("preview %1").arg(nChannel));
        cb->OnPreviewSnapshot(&image, PublishChannelIndex(nChannel));
    });
    return true;
}

void EnableMixSystemPlayout(bool bEnable)
{
    record("EnableMixSystemPlayout", bEnable);
    changeCapture(PUBLISH_CHN_MAIN, [bEnable](MediaCore::CaptureSettings &capture) {
        capture.systemSound
                = bEnable ? QString::fromLatin1(MediaCore::SystemSoundSourceId) : QString();
    });
}

void MixSysPlayoutWithProperty(bool bEnable, int propertyMask)
{
    record("MixSysPlayoutWithProperty", bEnable, propertyMask);
}

bool EnableLoopback(bool bEnable)
{
    record("EnableLoopback", bEnable);
    return kit().scriptedReturn(QStringLiteral("EnableLoopback"), true).toBool();
}

bool PlayStream(const char *pszStreamID, int nPlayChannel, ZegoStreamExtraPlayInfo *pInfo)
{
    record("PlayStream", pszStreamID, nPlayChannel, Role{"info", pInfo});
    Kit &k = kit();
    const QString streamId = text(pszStreamID);
    const int channels
            = k.scriptedReturn(QStringLiteral("GetMaxPlayChannelCount"), defaultMaxPlayChannels)
                      .toInt();
    if (streamId.isEmpty() || nPlayChannel < 0 || nPlayChannel > channels
        || !k.scriptedReturn(QStringLiteral("PlayStream"), true).toBool())
        return false;
    {
        Lock lock(k.mutex);
        if (!k.running)
            return false;
        k.played[nPlayChannel] = PlayedStream{streamId};
        attachSurface(k.playViews.value(nPlayChannel),
                      k.playViews.value(nPlayChannel),
                      QStringLiteral("stream %1").arg(streamId));
    }
    k.thread.post([nPlayChannel, streamId] { playOnKitThread(nPlayChannel, streamId); });
    return true;
}

bool StopPlayStream(const char *pszStreamID)
{
    record("StopPlayStream", pszStreamID);
    const QString streamId = text(pszStreamID);
    stopPlayMedia(streamId);
    Lock lock(kit().mutex);
    bool found = false;
    for (auto it = kit().played.begin(); it != kit().played.end();) {
        if (it->streamId == streamId) {
            it = kit().played.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found;
}

bool SetView(void *pView, int nPlayChannel)
{
    record("SetView", Role{"view", pView}, nPlayChannel);
    auto *view = static_cast<QWidget *>(pView);
    Lock lock(kit().mutex);
    const auto played = kit().played.constFind(nPlayChannel);
    const bool playing = played != kit().played.cend();
    attachSurface(kit().playViews.value(nPlayChannel),
                  view,
                  QStringLiteral("stream %1").arg(playing ? played->streamId : QString()));
    kit().playViews[nPlayChannel] = view;
    return true;
}

bool SetViewMode(ZegoVideoViewMode mode, int nPlayChannel)
{
    record("SetViewMode", int(mode), nPlayChannel);
    return true;
}

int ActivateAudioPlayStream(int nPlayChannel, bool bActive)
{
    record("ActivateAudioPlayStream", nPlayChannel, bActive);
    {
        Lock lock(kit().mutex);
        const auto played = kit().played.find(nPlayChannel);
        if (played == kit().played.end())
            return -1;
        played->audio = bActive;
    }
    playChanged();
    return 0;
}

int ActivateVideoPlayStream(int nPlayChannel, bool bActive, int videoLayer)
{
    record("ActivateVideoPlayStream", nPlayChannel, bActive, videoLayer);
    {
        Lock lock(kit().mutex);
        const auto played = kit().played.find(nPlayChannel);
        if (played == kit().played.end())
            return -1;
        played->video = bActive;
    }
    playChanged();
    return 0;
}

bool SetPlayVolume(int volume, int nPlayChannel)
{
    record("SetPlayVolume", volume, nPlayChannel);
    if (volume < 0 || volume > 100)
        return false;
    // One volume for every played stream: the channels share the speaker.
    {
        Lock lock(kit().mutex);
        kit().playVolume = volume;
    }
    playChanged();
    return true;
}

float GetRemoteSoundLevel(int nPlayChannel)
{
    record("GetRemoteSoundLevel", nPlayChannel);
    Kit &k = kit();
    const QVariant scripted = k.scriptedReturn(QStringLiteral("GetRemoteSoundLevel"), QVariant());
    if (scripted.isValid())
        return scripted.toFloat();
    QString streamId;
    {
        Lock lock(k.mutex);
        const auto played = k.played.constFind(nPlayChannel);
        if (played == k.played.cend() || !played->audio)
            return 0.0f;
        if (!k.media)
            return generatedSoundLevel(nPlayChannel);
        streamId = played->streamId;
    }
    return mediaPlayedLevel(streamId);
}

float GetCaptureSoundLevel()
{
    record("GetCaptureSoundLevel");
    Kit &k = kit();
    const QVariant scripted = k.scriptedReturn(QStringLiteral("GetCaptureSoundLevel"), QVariant());
    if (scripted.isValid())
        return scripted.toFloat();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.published.contains(PUBLISH_CHN_MAIN))
            return 0.0f;
        if (!k.media)
            return generatedSoundLevel(-1);
        streamId = k.published.value(PUBLISH_CHN_MAIN).streamId;
    }
    return mediaCaptureLevel(streamId);
}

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

namespace AUDIOAUX {

void EnableAux(bool bEnable)
{
    record("EnableAux", bEnable);
}

} // namespace AUDIOAUX

namespace VCAP {

void SetVideoCaptureFactory(AVE::VideoCaptureFactory *factory, int nChannel)
{
    record("SetVideoCaptureFactory", Role{"factory", factory}, nChannel);
    if (!isPublishChannel(nChannel))
        return;
    Lock lock(kit().mutex);
    kit().factories[nChannel] = factory;
}

} // namespace VCAP

namespace MEDIASIDEINFO {

void SetMediaSideFlags(
        bool bStart, bool bOnlyAudioPublish, int mediaInfoType, int seiSendType, int nChannel)
{
    record("SetMediaSideFlags", bStart, bOnlyAudioPublish, mediaInfoType, seiSendType, nChannel);
    if (nChannel != PUBLISH_CHN_MAIN)
        return;
    Lock lock(kit().mutex);
    kit().sideInfoOn = bStart;
}

void SetMediaSideCallback(IZegoMediaSideCallback *pCB)
{
    record("SetMediaSideCallback", Role{"callback", pCB});
    kit().mediaSide = pCB;
}

void SendMediaSideInfo(const unsigned char *inData, int dataLen, bool bPacket, int nChannel)
{
    const QByteArray data = inData && dataLen > 0
                                    ? QByteArray(reinterpret_cast<const char *>(inData), dataLen)
                                    : QByteArray();
    record("SendMediaSideInfo", data.constData(), dataLen, bPacket, nChannel);
    Kit &k = kit();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.sideInfoOn || !k.published.contains(nChannel) || data.isEmpty())
            return;
        streamId = k.published.value(nChannel).streamId;
    }
    QByteArray packet = data;
    if (!bPacket) {
        char header[4];
        qToBigEndian<quint32>(quint32(data.size()), header);
        packet.prepend(header, 4);
    }
    k.thread.post([streamId, packet] {
        RoomLink *room = nullptr;
        {
            Lock lock(kit().mutex);
            room = kit().room.get();
        }
        if (room)
            room->sendSideInfo(streamId, packet);
    });
}

} // namespace MEDIASIDEINFO

namespace MIXSTREAM {

bool SetMixStreamExCallback(IZegoMixStreamExCallback *pCB)
{
    record("SetMixStreamExCallback", Role{"callback", pCB});
    kit().mixStream = pCB;
    return true;
}

int MixStreamEx(const char *mixStreamID, const ZegoMixStreamConfig &config)
{
    QStringList inputs;
    for (int i = 0; config.pInputStreamList && i < config.nInputStreamCount; ++i)
        inputs.append(QString::fromUtf8(config.pInputStreamList[i].szStreamID));
    QStringList quoted;
    for (const QString &input : qAsConst(inputs))
        quoted.append(QLatin1Char('"') + input + QLatin1Char('"'));
    record("MixStreamEx",
           mixStreamID,
           Raw{QStringLiteral("config{inputs=[%1]}").arg(quoted.join(QLatin1Char(',')))});
    Kit &k = kit();
    int seq = 0;
    {
        Lock lock(k.mutex);
        if (!k.running || text(mixStreamID).isEmpty())
            return 0;
        seq = ++k.mixSeq;
    }
    seq = k.scriptedReturn(QStringLiteral("MixStreamEx"), seq).toInt();
    if (seq <= 0)
        return seq;
    const QString id = text(mixStreamID);
    k.thread.post([id, inputs, seq] { mixOnKitThread(id, inputs, seq); });
    return seq;
}

} // namespace MIXSTREAM
} // namespace ZEGO

void zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(int source)
{
    record("zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel", source);
}
