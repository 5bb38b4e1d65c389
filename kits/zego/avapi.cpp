// The kit's functions: each writes its journal entry, changes the kit's
// state under its lock, and leaves whatever answers it to the kit's thread.
// Here the kit's life, its settings and callbacks, the room it logs into and
// the media room server's loss and return; publishing, playing, devices and
// the streams' side information and mixes have sources of their own.

#include "avapi_p.h"
#include <roomlink.h>

#include <QDateTime>
#include <QMap>

#include <cmath>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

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
    k.mixRelays.clear();
    k.played.clear();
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

} // namespace

namespace ZegoKit {
namespace Api {

// A stream the room server refuses right after it came back is asked for
// again, a few times, before the refusal is told.
constexpr int kResumeAttempts = 10;
constexpr int kResumePauseMs = 1000;

void askAgainWhileRefused(std::function<void(std::function<void(int)>)> start,
                          std::function<bool()> wanted,
                          std::function<void(int)> told,
                          int attempt)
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

float generatedSoundLevel(int seed)
{
    const double t = QDateTime::currentMSecsSinceEpoch() / 1000.0 + seed;
    return float(50.0 + 30.0 * std::sin(t * 2.1) * std::sin(t * 0.7));
}

} // namespace Api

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
    // Their pictures come as the own streams' captures start again.
    relayMixesAgain();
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
} // namespace AV

namespace AUDIOAUX {

void EnableAux(bool bEnable)
{
    record("EnableAux", bEnable);
}

} // namespace AUDIOAUX
} // namespace ZEGO

void zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(int source)
{
    record("zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel", source);
}
