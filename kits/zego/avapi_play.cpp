// The kit's playing: the streams played on the play channels, their views,
// what of them plays and how loud.

#include "avapi_p.h"
#include <roomlink.h>

#include <QFileInfo>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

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

} // namespace

namespace ZegoKit {
namespace Api {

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

bool stillPlayed(int playChannel, const QString &streamId)
{
    Lock lock(kit().mutex);
    return kit().played.value(playChannel).streamId == streamId;
}

} // namespace Api
} // namespace ZegoKit

namespace ZEGO {
namespace AV {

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
} // namespace AV
} // namespace ZEGO
