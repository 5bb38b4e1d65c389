// The stream room of the ZEGO engine: the channel login, the announcements of
// published streams, routing remote streams to the players, publish results,
// quality, sound levels, in-band messages and the local view settings.

#include "zegostreamcontext.h"

#include "adapter/captureadapter.h"
#include "adapter/classmediaaccess.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamcontrolmessages.h"
#include "adapter/mediaroomservers.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegocallback.h"
#include "adapter/zegoadapter/zegocameracaptureadapter.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegokiterrors.h"
#include "adapter/zegoadapter/zegoplayeradapter.h"
#include "adapter/zegoadapter/zegoscreencaptureadapter.h"
#include "adapter/zegoadapter/zegostreamsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/mediaconnectstateholder.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportmanager/reportstateholders.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reportvocabulary.h"
#include "utils/templatefill.h"

#include <zegoavapi.h>
#include <zegokitroom.h>

#include <QImage>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kVolumeIndicationPeriodMs = 300;
const QString kAudioStreamPrefix = QStringLiteral("audio_");

void reportJoinResult(int status, const QString &detail)
{
    ReportAVKeyEvent::reportKeyEventRet(ReportOperation::av_join_ret,
                                        ReportKeyInfoCode::mediaEngineLife,
                                        ReportOperation::av_join_ret,
                                        status,
                                        detail,
                                        ReportSdk::zego);
}

} // namespace

StreamVolumeLevel ZegoStreamContext::sampleVolumeIndication(float level)
{
    // Each threshold is the loudest level of its step.
    static constexpr float thresholds[] = {5, 15, 20, 40, 60, 80, 90, 95};
    int step = 0;
    for (const float threshold : thresholds) {
        if (level <= threshold)
            return StreamVolumeLevel(step);
        ++step;
    }
    return StreamVolumeLevel_8;
}

void ZegoStreamContext::connectRoomEvents(ZegoSignalObject *events)
{
    using Events = ZegoSignalObject;
    using Self = ZegoStreamContext;
    connect(events, &Events::signal_loginChannel, this, &Self::onLoginChannel);
    connect(events, &Events::signal_logoutChannel, this, &Self::onLogoutChannel);
    connect(events, &Events::signal_publishStateUpdated, this, &Self::onPublishStateUpdated);
    connect(events, &Events::signal_playStateUpdated, this, &Self::onPlayStateUpdated);
    connect(events, &Events::signal_publishQualityUpdated, this, &Self::onPublishQualityUpdated);
    connect(events, &Events::signal_publishQosUpdated, this, &Self::onPublishQosUpdated);
    connect(events, &Events::signal_playQosUpdated, this, &Self::onPlayQosUpdated);
    connect(events, &Events::signal_disconnect, this, &Self::onDisconnect);
    connect(events, &Events::signal_reconnect, this, &Self::onReconnect);
    connect(events, &Events::signal_mixStreamResult, this, &Self::onMixStreamResult);
    connect(events, &Events::signal_recvMediaSideInfo, this, &Self::onRecvMediaSideInfo);
    connect(events, &Events::signal_videoAvailable, this, &Self::onVideoAvailable);
    connect(events, &Events::signal_renderSnapshot, this, &Self::slot_renderSnapshot);
    connect(events, &Events::signal_reviewSnapshot, this, &Self::slot_reviewSnapshot);
}

void ZegoStreamContext::connectSessionToRoom(ZegoStreamSession *session)
{
    using Self = ZegoStreamContext;
    connect(session, &StreamSession::signal_joinRoom, this, &Self::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, this, &Self::onLeftRoom);
    connect(session, &ZegoStreamSession::signal_streamPublished, this, &Self::playStream);
    connect(session, &ZegoStreamSession::signal_streamStopped, this, &Self::stopPlayStream);
    connect(session, &ZegoStreamSession::signal_userJoined, this, &Self::userJoined);
}

void ZegoStreamContext::_login(const QString &roomId)
{
    onEnterRoom(roomId);
}

void ZegoStreamContext::_logout(const QString &roomId)
{
    onLeftRoom(roomId);
}

void ZegoStreamContext::onEnterRoom(const QString &roomId)
{
    qCDebug(lcZego) << "ZegoStreamContext::onEnterRoom:" << roomId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onEnterRoom, roomId=%s", qUtf8Printable(roomId));
    startSdkMsgChannel();
    m_inRoom = true;
    loginChannel(roomId);
}

void ZegoStreamContext::loginChannel(const QString &channelId)
{
    qCDebug(lcZego) << "ZegoStreamContext::loginChannel:" << channelId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::loginChannel, channelId=%s, joinedChannel=%d, "
                    "joiningChannel=%d",
                    qUtf8Printable(channelId),
                    int(m_joined),
                    int(m_joining));
    resetStreamQos();
    if (channelId.isEmpty()) {
        reportJoinResult(1, QStringLiteral("classidempty"));
        return;
    }
    if (m_joined || m_joining)
        return;

    m_joining = true;
    ReportAVKeyEvent::reportKeyEvent(ReportOperation::av_join,
                                     ReportKeyInfoCode::mediaEngineLife,
                                     ReportOperation::av_join,
                                     ReportSdk::zego,
                                     QString());
    passMediaRoomServers(ZegoKitRoom::setRoomServer, ZegoKitRoom::setVideoServer);
    const QByteArray user = StreamContext::userId.toUtf8();
    const bool accepted = ZEGO::AV::LoginChannel(
            user.constData(), user.constData(), channelId.toUtf8().constData(), 1);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::LoginChannel, ret=%d", int(accepted));
    if (const std::optional<int> rotation = classmedia::videoRotation())
        _setVideoRotation(VideoRotation(*rotation));

    if (accepted) {
        qCDebug(lcZego) << "-- waiting to login channel";
        return;
    }
    qCWarning(lcZego) << "--login channel failed";
    reportJoinResult(1, QStringLiteral("ret-false"));
    m_joining = false;
    emitEnteredStreamRoom(QString());
}

void ZegoStreamContext::onLoginChannel(const QString &channelId, int errorCode)
{
    qCDebug(lcZego) << "ZegoStreamContext:onLoginChannel:" << channelId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onLoginChannel, channelId=%s, errorCode=%d",
                    qUtf8Printable(channelId),
                    errorCode);
    m_joining = false;
    if (errorCode != 0) {
        reportJoinResult(1, ns_utils::fillTemplate(u"zego:%1", {QString::number(errorCode)}));
        m_inRoom = false;
        qCWarning(lcZego).noquote()
                << "zego login failed: error code=" + QString::number(errorCode);
        emitEnteredStreamRoom(QString());
        return;
    }
    if (!m_inRoom) {
        // The room was left while the login was on its way: the board is gone,
        // so the late login is undone instead of entering a room nobody wants.
        qCWarning(lcZego) << "ZegoStreamContext::onLoginChannel: the room was left, logging out";
        const bool accepted = ZEGO::AV::LogoutChannel();
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
        if (accepted)
            ++m_unansweredLogouts;
        return;
    }
    qCDebug(lcZego) << "ZegoStreamContext login success";
    m_joined = true;
    m_roomId = channelId;
    initDefaultSpeaker();
    if (_useSystemVolume())
        ZEGO::AV::SetPlayVolume(100, -1);
    emitEnteredStreamRoom(channelId);
    reportJoinResult(0, QString());
}

void ZegoStreamContext::onLeftRoom(const QString &roomId)
{
    qCDebug(lcZego) << "ZegoStreamContext::leaveRoom:" << roomId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onLeftRoom, roomId=%s", qUtf8Printable(roomId));
    m_inRoom = false;
    logoutChannel();
    if (!isLargeClassAppMode()) {
        stopSdkMsgChannel();
        m_sideInfoOrigins.clear();
    }
}

void ZegoStreamContext::logoutChannel()
{
    qCDebug(lcZego) << "ZegoStreamContext::logoutChannel";
    if (!m_joined || m_joining) {
        // A pending login is withdrawn with the leave: its late answer finds
        // the room left (onLoginChannel) and is undone there.
        m_joining = false;
        finishLogout();
        return;
    }
    m_audioPlayer.reset();
    ZEGO::AV::StopAudioVolumeNotify(
            ZEGO::AV::AudioDevice_Output,
            m_currentSpeakerId.isEmpty() ? nullptr : m_currentSpeakerId.toUtf8().constData());
    m_speakerTestStreamId.clear();
    resetStreamQos();
    const bool accepted = ZEGO::AV::LogoutChannel();
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::LogoutChannel, ret=%d", int(accepted));
    if (!accepted) {
        m_joined = false;
        if (StreamContext::streamSession)
            emit StreamContext::streamSession->signal_leftStreamRoom(QString());
        return;
    }
    // The room is left now; the kit's own answer arrives later and ends nothing.
    ++m_unansweredLogouts;
    finishLogout();
    qCDebug(lcZego) << "-- waiting to logout channel";
}

void ZegoStreamContext::onLogoutChannel()
{
    if (m_unansweredLogouts > 0) {
        --m_unansweredLogouts;
        ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onLogoutChannel, answer of a finished logout");
        return;
    }
    finishLogout();
}

void ZegoStreamContext::finishLogout()
{
    qCDebug(lcZego) << "ZegoStreamContext::onLogoutChannel";
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onLogoutChannel");
    m_joined = false;
    const QString oldRoomId = std::exchange(m_roomId, QString());
    if (!StreamContext::streamSession) {
        qCCritical(lcZego)
                << "ZegoStreamContext-onLogoutChannel-ZegoStreamContext-getStreamSession-is-null";
        return;
    }
    emit StreamContext::streamSession->signal_leftStreamRoom(oldRoomId);
}

void ZegoStreamContext::emitEnteredStreamRoom(const QString &roomId)
{
    if (StreamContext::streamSession)
        emit StreamContext::streamSession->signal_enteredStreamRoom(roomId);
}

void ZegoStreamContext::onPublishStateUpdated(const QString &streamId, int state, int index)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::onPublishStateUpdated: index="
                                         + QString::number(index) + ",streamId=" + streamId
                                         + ",state=" + QString::number(state);
    ZEGO_ENGINE_LOG(
            "ZEGO ZegoStreamContext::onPublishStateUpdated, streamId=%s, state=%d, index=%d",
            qUtf8Printable(streamId),
            state,
            index);
    const QSharedPointer<PublishStateHolder> holder
            = ReportStateManager::instance()->getPublishStateHolder(ReportSdk::zego, streamId);
    if (state == 1)
        return;
    if (state == 0) {
        if (!isLargeClassAppMode()) {
            if (ZegoStreamSession *session = zegoSession())
                session->publishStream(m_roomId, streamId);
        }
        holder->onStartPublish();
        return;
    }

    const QString errorText = zegokit::errorText(state);
    qCWarning(lcZego).noquote() << "ZegoStreamContext::onPublishStateUpdated error, errorCode="
                                           + QString::number(state) + "error msg=" + errorText;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::onPublishStateUpdated, errorCode=%d, errorMsg=%s",
                    state,
                    qUtf8Printable(errorText));
    // The classes an adapter retries are those the engine cannot get over.
    if (zegokit::isRetryableError(state)) {
        qCWarning(lcZego) << "ZegoStreamContext::onPublishStateUpdated fatal error";
        if (!isLargeClassAppMode()) {
            if (ZegoStreamSession *session = zegoSession())
                session->stopPublishStream(m_roomId, streamId);
        }
        if (StreamContext::streamSession)
            emit StreamContext::streamSession->signal_streamFatalError();
    }
    holder->onPublishError(state);
}

void ZegoStreamContext::onPlayStateUpdated(const QString &channelId,
                                           const QString &streamId,
                                           int state)
{
    // The players handle their own results; this only keeps the trace.
    qCDebug(lcZego).noquote() << "ZegoStreamContext::onPlayStateUpdated: channelid:" + channelId
                                         + ",streamid=" + streamId
                                         + ",state=" + QString::number(state);
}

ZegoPlayerAdapterInner *ZegoStreamContext::tablePlayerOf(const QString &streamId) const
{
    if (streamId.isEmpty())
        return nullptr;
    for (ZegoPlayerAdapterInner *player : m_players) {
        if (player && player->streamId() == streamId)
            return player;
    }
    return nullptr;
}

void ZegoStreamContext::playStream(const QString &channelId, const QString &streamId)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::playStream: channelId=" + channelId
                                         + ", streamId=" + streamId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::playStream, channelId=%s, streamId=%s",
                    qUtf8Printable(channelId),
                    qUtf8Printable(streamId));
    if (channelId != m_roomId) {
        qCDebug(lcZego) << "--channel not match";
        return;
    }
    if (streamId.startsWith(kAudioStreamPrefix)) {
        if (!m_audioPlayer) {
            m_audioPlayer = createPlayerAdapter();
            if (!m_audioPlayer)
                return;
        }
        m_audioPlayer->setStream(streamId, StreamType_Audio);
        m_audioPlayer->play();
        return;
    }
    // Only streams a board asked for are played: the others have no player.
    // The player may have given up on the stream before its publisher got
    // it out (slow on a loaded machine): the notice starts its tries over.
    if (ZegoPlayerAdapterInner *player = tablePlayerOf(streamId))
        player->startTries();
}

void ZegoStreamContext::stopPlayStream(const QString &channelId, const QString &streamId)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::stopPlayStream: channelId=" + channelId
                                         + ",streamId=" + streamId;
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::stopPlayStream, channelId=%s, streamId=%s",
                    qUtf8Printable(channelId),
                    qUtf8Printable(streamId));
    if (channelId != m_roomId)
        return;
    if (streamId.startsWith(kAudioStreamPrefix)) {
        if (m_audioPlayer)
            m_audioPlayer->stop();
        return;
    }
    if (ZegoPlayerAdapterInner *player = tablePlayerOf(streamId))
        player->stop();
}

void ZegoStreamContext::stopPlayAudioStream(const QString &streamId)
{
    if (m_audioPlayer && m_audioPlayer->streamId() == streamId)
        m_audioPlayer->stop();
}

void ZegoStreamContext::userJoined(const QString &userId)
{
    if (!m_screenAdapter || m_screenAdapter->isStoped() || m_forLargeClass)
        return;
    qCDebug(lcZego) << "ZegoStreamContext::userJoined: " << userId;
    const QString message = StreamControlMessages::zegoPublishStream(
            m_roomId, kAudioStreamPrefix + m_screenAdapter->publishStreamId());
    qCDebug(lcZego).noquote() << "--send message:" + message;
    if (ImSession::imSession)
        ImSession::imSession->sendStreamMessage(message, userId, false);
}

ZegoPlayerAdapterInner *ZegoStreamContext::createRealPlayerAdapter()
{
    const auto freeEntry = std::find(m_players.begin(), m_players.end(), nullptr);
    if (freeEntry == m_players.end())
        return nullptr;
    *freeEntry = new ZegoPlayerAdapterInner(this, int(freeEntry - m_players.begin()));
    return *freeEntry;
}

void ZegoStreamContext::releaseCapture(ZegoCaptureAdapter *adapter)
{
    auto *released = static_cast<CaptureAdapter *>(adapter);
    if (m_cameraAdapter == released)
        m_cameraAdapter = nullptr;
    if (m_screenAdapter == released)
        m_screenAdapter = nullptr;
}

std::unique_ptr<PlayerAdapter> ZegoStreamContext::_createPlayerAdapter()
{
    return std::make_unique<ZegoPlayerAdapter>(this);
}

CaptureAdapter *ZegoStreamContext::_createCameraCaptureAdapter()
{
    if (m_cameraAdapter)
        return m_cameraAdapter;
    return keepCaptureAdapter(m_cameraAdapter, new ZegoCameraCaptureAdapter(this));
}

CaptureAdapter *ZegoStreamContext::_createScreenCaptureAdapter()
{
    if (m_screenAdapter)
        return m_screenAdapter;
    return keepCaptureAdapter(m_screenAdapter, new ZegoScreenCaptureAdapter(this));
}

bool ZegoStreamContext::_supportScreenCapture()
{
    return true;
}

CaptureAdapter *ZegoStreamContext::keepCaptureAdapter(QPointer<CaptureAdapter> &kept,
                                                      ZegoCaptureAdapter *made)
{
    if (streamSession)
        connect(streamSession,
                &StreamSession::signal_enableSendStream,
                made,
                &ZegoCaptureAdapter::enableSendStream);
    connect(kitEvents(),
            &ZegoSignalObject::signal_publishStateUpdated,
            made,
            &ZegoCaptureAdapter::onPublishStateUpdated);
    kept = made;
    return made;
}

void ZegoStreamContext::releasePlayer(int index)
{
    if (index >= 0 && index < playerTableSize)
        m_players[size_t(index)] = nullptr;
}

QString ZegoStreamContext::_getStreamPublishUrl(const QString &userId, StreamType type)
{
    const int number = type & StreamType_Video ? 1 : type & StreamType_Screen ? 4 : int(type);
    return ns_utils::fillTemplate(u"%1_%2", {userId, QString::number(number)});
}

QString ZegoStreamContext::_getPublishUrlByPlayMode(const QString &, StreamPlayMode)
{
    return QString();
}

QStringList ZegoStreamContext::_getStreamPlayUrls()
{
    if (!ClientContext::clientContext)
        return {};
    return ClientContext::clientContext->getParameter(QStringLiteral("streamCDNs"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool ZegoStreamContext::_supportAdaptiveCaptureResolution()
{
    return true;
}

bool ZegoStreamContext::_supportAudioVolumeIndication()
{
    return true;
}

QString ZegoStreamContext::_getCurrentMicrophone()
{
    return QString();
}

bool ZegoStreamContext::_supportSpeakerPlayTest()
{
    // The speaker test plays through the kit, which plays only after the login.
    return m_joined;
}

// Quality and sound levels.

void ZegoStreamContext::onPublishQualityUpdated(
        const QString &, StreamQuality quality, int, int rtt, int lostrate)
{
    if (!m_inRoom)
        return;
    if (quality == m_publishQuality && rtt == m_publishRttMs && lostrate == m_publishLossRate)
        return;
    m_publishQuality = quality;
    m_publishRttMs = rtt;
    m_publishLossRate = lostrate;
    StreamContextSignal *hub = signalObject();
    emit hub->signal_streamQualityChanged(quality);
    emit hub->signal_streamQualityChanged(quality, rtt, lostrate);
}

void ZegoStreamContext::onPublishQosUpdated(const QString &streamUrl,
                                            const QString &qosJson,
                                            int index)
{
    if (!m_inRoom)
        return;
    // While the screen is shared its channel is the one the class watches.
    const bool sharingScreen = m_screenAdapter && !m_screenAdapter->isStoped();
    if (sharingScreen && index != ZEGO::AV::PUBLISH_CHN_AUX)
        return;
    m_upStreamQos.insert(streamUrl, qosJson);
    emit signalObject()->signal_streamQosUpdated(streamUrl, qosJson);
}

void ZegoStreamContext::onPlayQosUpdated(const QString &streamUrl, const QString &qosJson)
{
    if (!m_inRoom)
        return;
    m_downStreamQos.insert(streamUrl, qosJson);
    emit signalObject()->signal_streamQosUpdated(streamUrl, qosJson);
}

void ZegoStreamContext::_enableAudioVolumeIndication(bool enable)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_enableAudioVolumeIndication, enable=%d", int(enable));
    if (enable) {
        if (m_volumeTimer < 0)
            m_volumeTimer
                    = startTimer(qMax(1, qRound(kVolumeIndicationPeriodMs * m_roomTimeScale)));
        return;
    }
    if (m_volumeTimer >= 0)
        killTimer(m_volumeTimer);
    m_volumeTimer = -1;
}

void ZegoStreamContext::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_volumeTimer) {
        StreamContext::timerEvent(event);
        return;
    }
    if (m_inRoom)
        sampleVolumes();
}

void ZegoStreamContext::sampleVolumes()
{
    QMap<QObject *, StreamVolumeLevel> levels;
    for (int index = 0; index < playerTableSize; ++index) {
        ZegoPlayerAdapterInner *player = m_players[size_t(index)];
        if (!player || !player->isPlaying())
            continue;
        float level = ZEGO::AV::GetRemoteSoundLevel(index);
        // A shared screen's sound plays on the audio player, not with its picture.
        if (player->streamType() & StreamType_Screen && m_audioPlayer) {
            if (ZegoPlayerAdapterInner *sound = tablePlayerOf(m_audioPlayer->streamId()))
                level = ZEGO::AV::GetRemoteSoundLevel(sound->playIndex());
        }
        if (QObject *owner = player->owner())
            levels.insert(owner, sampleVolumeIndication(level));
    }
    if (!levels.isEmpty())
        emit signalObject()->signal_streamVolumedChanged(levels);

    const float captureLevel = ZEGO::AV::GetCaptureSoundLevel();
    CaptureAdapter *capturing
            = m_cameraAdapter && !m_cameraAdapter->isStoped()   ? m_cameraAdapter.data()
              : m_screenAdapter && !m_screenAdapter->isStoped() ? m_screenAdapter.data()
                                                                : nullptr;
    if (capturing)
        emit capturing->signal_volumeIndicationChanged(sampleVolumeIndication(captureLevel));
}

void ZegoStreamContext::onDisconnect()
{
    if (!m_connectStateHolder)
        m_connectStateHolder = QSharedPointer<MediaConnectStateHolder>::create();
    m_connectStateHolder->onDisconnect();
}

void ZegoStreamContext::onReconnect()
{
    if (!m_connectStateHolder)
        m_connectStateHolder = QSharedPointer<MediaConnectStateHolder>::create();
    m_connectStateHolder->onReconnect();
}

// In-band messages.

void ZegoStreamContext::_sendMessage(const QString &text)
{
    if (!m_inRoom || text.isEmpty() || isLargeClassAppMode())
        return;
    const QByteArray bytes = text.toUtf8();
    qCInfo(lcZego).noquote() << "zego-channel::send:" + text
                                        + ",length:" + QString::number(bytes.size());
    ZEGO::MEDIASIDEINFO::SendMediaSideInfo(
            reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), false, 0);
}

void ZegoStreamContext::onRecvMediaSideInfo(const QString &streamId, const QString &message)
{
    // The hub's signal carries the text alone: while the message channel
    // listens to it, the publishing stream waits here for
    // onRecvMessageFromSdk, which hands both on.
    if (m_msgChannelStarted)
        m_sideInfoOrigins.append({streamId, message});
    emit NotificationCenter::instance()->signal_recv_sdk_message(message);
}

void ZegoStreamContext::onRecvMessageFromSdk(const QString &message)
{
    QString streamId;
    for (int i = 0; i < m_sideInfoOrigins.size(); ++i) {
        if (m_sideInfoOrigins.at(i).second == message) {
            streamId = m_sideInfoOrigins.takeAt(i).first;
            break;
        }
    }
    StreamContext::deliverReceivedMessage(streamId, message);
}

// View settings and snapshots.

void ZegoStreamContext::onVideoAvailable(const QString &streamId, bool isAvail)
{
    if (m_cameraAdapter && (streamId.isEmpty() || m_cameraAdapter->hasPublishUrl(streamId))) {
        if (auto *camera = dynamic_cast<ICameraCapture *>(m_cameraAdapter.data()))
            camera->updatePaintAttribute(isAvail);
        return;
    }
    if (m_screenAdapter && m_screenAdapter->hasPublishUrl(streamId))
        return;
    if (ZegoPlayerAdapterInner *player = tablePlayerOf(streamId))
        player->updatePaintAttribute(isAvail);
}

void ZegoStreamContext::slot_renderSnapshot(QImage *pQimage, int idx)
{
    qCDebug(lcZego) << "fun="
                    << "slot_renderSnapshot" << idx;
    delete pQimage;
}

void ZegoStreamContext::slot_reviewSnapshot(QImage *pQimage, int idx)
{
    qCDebug(lcZego) << "fun="
                    << "slot_reviewSnapshot" << idx;
    emit signalObject()->signal_snapshot(pQimage, idx);
}

int ZegoStreamContext::_getStreamRefUpFps(const QString &streamId)
{
    if (m_cameraAdapter && m_cameraAdapter->hasPublishUrl(streamId))
        return m_cameraAdapter->getEncodedFps();
    if (m_screenAdapter && m_screenAdapter->hasPublishUrl(streamId))
        return m_screenAdapter->getEncodedFps();
    return 0;
}

void ZegoStreamContext::_setVideoRotation(const VideoRotation &rotation)
{
    m_videoRotation = rotation;
    const int degrees = rotation >= VideoRotation_Quarter && rotation <= VideoRotation_ThreeQuarters
                                ? 360 - 90 * int(rotation)
                                : 0;
    ZEGO::AV::SetCaptureFrameRotation(degrees, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetCaptureFrameRotation, value=%d", degrees);
}

void ZegoStreamContext::_setLocalVideoRenderMode(const VideoRenderMode &mode)
{
    m_localVideoRenderMode = mode;
    // Fit shows the whole picture; anything else fills the view.
    const ZEGO::AV::ZegoVideoViewMode kitMode
            = mode == VideoRenderMode_Fit ? ZEGO::AV::ZegoVideoViewModeScaleAspectFit
                                          : ZEGO::AV::ZegoVideoViewModeScaleAspectFill;
    ZEGO::AV::SetPreviewViewMode(kitMode, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPreviewViewMode, value=%d", int(kitMode));
    qCDebug(lcZego).noquote() << "ZEGO set ZEGO::AV::SetPreviewViewMode, value="
                                         + QString::number(int(mode));
}
