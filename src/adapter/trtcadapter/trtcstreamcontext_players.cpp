// The remote side of the engine: the players' registry, remote users'
// arrivals, departures and video availability, their voice levels, and the
// local network quality.

#include "trtcstreamcontext.h"

#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportstatemanager.h"
#include "trtccameracaptureadapter.h"
#include "trtcenginelog.h"
#include "trtcplayeradapter.h"

#include <QMap>

namespace {

QString availabilityKey(const QString &userId, bool subStream)
{
    return QStringLiteral("%1_%2").arg(userId, QString::number(subStream ? 1 : 0));
}

bool largeClass()
{
    return ReportStateManager::instance()->isLargeClass();
}

QString playersText(const char *characters)
{
    return characters ? QString::fromUtf8(characters) : QString();
}

} // namespace

std::unique_ptr<PlayerAdapter> TRtcStreamContext::_createPlayerAdapter()
{
    return std::make_unique<TRtcPlayerAdapter>(this);
}

void TRtcStreamContext::addPlayer(TRtcPlayerAdapter *player)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::addPlayer");
    if (!player)
        return;
    const QString streamId = player->streamId();
    mPlayers.insert(streamId, player);
    const QString user = TRtcPlayerAdapter::userOf(streamId);
    // An id without a number names no stream of a user.
    if (TRtcPlayerAdapter::numberOf(streamId) < 0)
        return;
    const auto known = mRemoteVideoStreams.constFind(
            availabilityKey(user, TRtcPlayerAdapter::isSubStream(streamId)));
    if (known != mRemoteVideoStreams.cend())
        player->render(user, known.value());
}

void TRtcStreamContext::removePlayer(TRtcPlayerAdapter *player)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::removePlayer");
    if (!player)
        return;
    for (auto it = mPlayers.begin(); it != mPlayers.end(); ++it) {
        if (it.value() == player) {
            mPlayers.erase(it);
            return;
        }
    }
}

QObject *TRtcStreamContext::getPlayerByUID(const QString &uid) const
{
    if (uid.isEmpty())
        return mCameraCaptureAdapter;
    for (TRtcPlayerAdapter *player : qAsConst(mPlayers)) {
        if (player->renderedUserId() == uid)
            return player;
    }
    return nullptr;
}

void TRtcStreamContext::onRemoteVideoAvailable(const QString &userId,
                                               bool subStream,
                                               bool available)
{
    mRemoteVideoStreams.insert(availabilityKey(userId, subStream), available);
    for (auto it = mPlayers.cbegin(); it != mPlayers.cend(); ++it) {
        if (TRtcPlayerAdapter::numberOf(it.key()) >= 0
            && TRtcPlayerAdapter::userOf(it.key()) == userId
            && TRtcPlayerAdapter::isSubStream(it.key()) == subStream) {
            it.value()->render(userId, available);
            return;
        }
    }
}

void TRtcStreamContext::onUserVideoAvailable(const char *userId, bool available)
{
    onRemoteVideoAvailable(playersText(userId), false, available);
}

void TRtcStreamContext::onUserSubStreamAvailable(const char *userId, bool available)
{
    onRemoteVideoAvailable(playersText(userId), true, available);
}

void TRtcStreamContext::onRemoteUserEnterRoom(const char *userId)
{
    if (!largeClass())
        ReportCommonLog::keyInfo(QStringLiteral("media"),
                                 QStringLiteral("1001"),
                                 QStringLiteral("trtc-user-join:%1").arg(playersText(userId)));
}

void TRtcStreamContext::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    const QString user = playersText(userId);
    // The user's players stay: the kit stops delivering their streams.
    mRemoteVideoStreams.remove(availabilityKey(user, false));
    mRemoteVideoStreams.remove(availabilityKey(user, true));
    if (!largeClass())
        ReportCommonLog::keyInfo(
                QStringLiteral("media"),
                QStringLiteral("1002"),
                QStringLiteral("trtc-user-leave:%1,reason:%2").arg(user, QString::number(reason)));
}

StreamVolumeLevel TRtcStreamContext::evaluateVolumeLevel(int volume)
{
    if (volume < 26)
        return StreamVolumeLevel_0;
    if (volume <= 30)
        return StreamVolumeLevel(1);
    if (volume > 90)
        return StreamVolumeLevel(8);
    // 31-40 is level 2, and so on by tens up to 81-90 at level 7.
    return StreamVolumeLevel((volume - 1) / 10 - 1);
}

void TRtcStreamContext::onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes,
                                          unsigned int userVolumesCount,
                                          unsigned int)
{
    QMap<QObject *, StreamVolumeLevel> levels;
    for (unsigned int i = 0; userVolumes && i < userVolumesCount; ++i) {
        const QString user = playersText(userVolumes[i].userId);
        const int volume = int(userVolumes[i].volume);
        if (user.isEmpty())
            mCaptureVolume = volume;
        if (QObject *owner = getPlayerByUID(user))
            levels.insert(owner, evaluateVolumeLevel(volume));
    }
    if (!levels.isEmpty())
        emit signalObject()->signal_streamVolumedChanged(levels);
}

void TRtcStreamContext::slot_localNetworkQuality(StreamQuality quality, int rttMs, int lossRate)
{
    if (int(quality) == m_publishQuality && rttMs == m_publishRttMs
        && lossRate == m_publishLossRate)
        return;
    m_publishQuality = int(quality);
    m_publishRttMs = rttMs;
    m_publishLossRate = lossRate;
    emit signalObject()->signal_streamQualityChanged(quality);
    emit signalObject()->signal_streamQualityChanged(quality, rttMs, lossRate);
}
