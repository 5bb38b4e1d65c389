#include "qxstreamcontext.h"

#include "adapter/engineshutdown.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/mediaroomservers.h"
#include "adapter/qxmixstreamprovider.h"
#include "clientcontext.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxplayeradapter.h"
#include "qxscreencaptureadapter.h"
#include "qxstreamsession.h"
#include "report/reportmanager/reportmediaquality.h"
#include "vekmediasdkholder.h"

#include <vekmediasdk.h>
#include <vekmediasdkroom.h>

#include <QTimerEvent>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcQx, "classdesk.stream.qx")

QxStreamContext::QxStreamContext(bool rtmpOnly)
    : m_rtmpOnly(rtmpOnly)
{}

QxStreamContext::~QxStreamContext()
{
    detachPlayers();
    destroyCaptures();
}

void QxStreamContext::initialize()
{
    if (initialized) {
        applyMirrorSetting();
        return;
    }
    qCDebug(lcQx) << "QxStreamContext::initialize";
    freeStaticVars();
    auto *context = new QxStreamContext(false);
    streamContext = context;
    if (!VekMediaSdkHolder::initialize()) {
        // The context stays the current one; the next start replaces it.
        qCWarning(lcQx) << "--initialize failed";
        emit signalObject()->signal_initializeFailed();
        return;
    }
    auto *session = new QxStreamSession;
    streamSession = session;
    connect(session, &StreamSession::signal_joinRoom, context, &QxStreamContext::onEnterRoom);
    connect(session, &StreamSession::signal_leaveRoom, context, &QxStreamContext::onLeftRoom);
    connect(session,
            &StreamSession::signal_enteredStreamRoom,
            context,
            &QxStreamContext::playInRoom);
    connect(session, &StreamSession::signal_leftStreamRoom, context, [context] {
        context->m_playRoom.clear();
    });
    rtmpContext = context;
    context->startVolumeMonitor();
    initialized = true;
    emit signalObject()->signal_initializeSuccessed();
}

bool QxStreamContext::initializeAsRtmpContext()
{
    QX_ENGINE_LOG("QX QxStreamContext::initializeAsRtmpContext");
    if (rtmpContext)
        return true;
    qCDebug(lcQx) << "QxStreamContext::initializeAsRtmpContext";
    if (!VekMediaSdkHolder::initialize()) {
        qCWarning(lcQx) << "--initialize failed";
        return false;
    }
    auto *context = new QxStreamContext(true);
    rtmpContext = context;
    if (StreamSession *session = streamSession) {
        connect(session,
                &StreamSession::signal_enteredStreamRoom,
                context,
                &QxStreamContext::playFromRoom);
        connect(session, &StreamSession::signal_leftStreamRoom, context, [context] {
            context->playFromRoom(QString());
        });
        // A same-city class makes it once the engine is in the room.
        context->playFromRoom(session->streamRoomId());
    }
    return true;
}

void QxStreamContext::playFromRoom(const QString &roomId)
{
    qCDebug(lcQx).noquote() << "QxStreamContext::playFromRoom:" << roomId;
    if (roomId.isEmpty()) {
        VekMediaSdk::SetConfId(nullptr);
        m_playRoom.clear();
        return;
    }
    passMediaRoomServers(nullptr, VekMediaSdkRoom::setVideoServer);
    VekMediaSdk::SetConfId(roomId.toUtf8().constData());
    playInRoom(roomId);
}

void QxStreamContext::playInRoom(const QString &roomId)
{
    // An empty id is a refused entry: the room stays what it was.
    if (roomId.isEmpty() || std::exchange(m_playRoom, roomId) == roomId)
        return;
    for (QxPlayerAdapter *player : m_players) {
        if (player && player->isPlaying()) {
            qCDebug(lcQx).noquote()
                    << "QxStreamContext: plays again in room" << roomId << player->streamId();
            player->retryPlay();
        }
    }
}

void QxStreamContext::uninitializeRtmpContext()
{
    QX_ENGINE_LOG("QX QxStreamContext::uninitializeRtmpContext");
    qCDebug(lcQx) << "QxStreamContext::uninitializeRtmpContext";
    auto *context = qobject_cast<QxStreamContext *>(rtmpContext);
    // Only a context of its own: the current engine's RTMP context is the
    // engine itself, which its own shut-down ends.
    if (!context || !context->isRtmpOnly()) {
        qCDebug(lcQx) << "QxStreamContext::uninitializeRtmpContext: no rtmp context" << __LINE__;
        return;
    }
    rtmpContext = nullptr;
    delete context;
    VekMediaSdkHolder::uninitialize();
}

void QxStreamContext::_uninitialize()
{
    if (!initialized)
        return;
    qCDebug(lcQx) << "QxStreamContext::_uninitialize";
    detachPlayers();
    destroyCaptures();
    VekMediaSdkHolder::uninitialize();
    if (rtmpContext == this)
        rtmpContext = nullptr;
    finishEngineShutdown(this);
}

QString QxStreamContext::streamAddress(const QString &streamId, int number)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString server
            = context ? context->getParameter(QStringLiteral("streamServerUrl")) : QString();
    return QStringLiteral("%1/%2").arg(server,
                                       streamId + QLatin1Char('_') + QString::number(number));
}

QString QxStreamContext::_getStreamPublishUrl(const QString &streamId, StreamType type)
{
    return streamAddress(streamId, int(type));
}

QString QxStreamContext::_getPublishUrlByPlayMode(const QString &streamId, StreamPlayMode mode)
{
    return streamAddress(streamId, int(mode));
}

std::unique_ptr<PlayerAdapter> QxStreamContext::_createPlayerAdapter()
{
    QX_ENGINE_LOG("QX QxStreamContext::_createPlayerAdapter");
    std::unique_ptr<QxPlayerAdapter> player;
    const auto place = std::find(m_players.begin(), m_players.end(), nullptr);
    if (place != m_players.end()) {
        const int index = int(place - m_players.begin());
        player = std::make_unique<QxPlayerAdapter>(this, index);
        *place = player.get();
        player->setVolume(playerVolume());
        connect(this,
                &VekStreamContext::signal_volumeChanged,
                player.get(),
                &QxPlayerAdapter::setVolume);
    } else {
        qCWarning(lcQx) << "QxStreamContext::_createPlayerAdapter: all" << maxPlayers
                        << "players are taken";
    }
    if (m_rtmpOnly)
        startQualityTimer();
    return player;
}

QxPlayerAdapter *QxStreamContext::playerAt(int index) const
{
    return index >= 0 && index < maxPlayers ? m_players[size_t(index)] : nullptr;
}

void QxStreamContext::releasePlayer(int index)
{
    if (index < 0 || index >= maxPlayers)
        return;
    m_players[size_t(index)] = nullptr;
    if (!m_rtmpOnly)
        return;
    if (std::all_of(m_players.cbegin(), m_players.cend(), [](QxPlayerAdapter *p) { return !p; })) {
        stopQualityTimer();
        m_downStreamQos.clear();
    }
}

void QxStreamContext::detachPlayers()
{
    for (QxPlayerAdapter *&player : m_players) {
        if (!player)
            continue;
        qCDebug(lcQx) << "QxStreamContext: the player of" << player->streamId()
                      << "outlives the engine";
        disconnect(this, nullptr, player, nullptr);
        std::exchange(player, nullptr)->detachContext();
    }
    if (m_rtmpOnly)
        stopQualityTimer();
}

void QxStreamContext::startQualityTimer()
{
    if (m_qualityTimerId == -1)
        m_qualityTimerId = startTimer(qualityPeriodMs, Qt::CoarseTimer);
}

void QxStreamContext::stopQualityTimer()
{
    if (m_qualityTimerId > 0)
        killTimer(m_qualityTimerId);
    m_qualityTimerId = -1;
}

void QxStreamContext::timerEvent(QTimerEvent *event)
{
    // The RTMP context never enters a room, yet the current engine reads its
    // players' quality records: it samples them while it has players.
    if (m_rtmpOnly && event->timerId() == m_qualityTimerId) {
        updateStreamQuality();
        return;
    }
    VekStreamContext::timerEvent(event);
}

StreamQuality QxStreamContext::evaluatePlayStreamQuality(int bufferingCount)
{
    if (bufferingCount == 0)
        return StreamQuality_Excellent;
    if (bufferingCount < 3)
        return StreamQuality_Good;
    if (bufferingCount < 5)
        return StreamQuality_Medium;
    return StreamQuality_Poor;
}

StreamQuality QxStreamContext::evaluatePublishStreamQuality(int expected, int sent, float, int)
{
    if (sent == 0 || expected == 0)
        return StreamQuality_Unknown;
    const float shortfall = float(expected - sent) / float(expected);
    if (shortfall < 0.05f)
        return StreamQuality_Excellent;
    if (shortfall < 0.1f)
        return StreamQuality_Good;
    if (shortfall <= 0.3f)
        return StreamQuality_Medium;
    return StreamQuality_Poor;
}

void QxStreamContext::sampleVolumes()
{
    QMap<QObject *, StreamVolumeLevel> levels;
    for (QxPlayerAdapter *player : m_players) {
        if (player && player->isPlaying())
            levels.insert(player,
                          StreamVolumeLevel(evaluateVolumeLevel(player->getRealTimeVolume())));
    }
    if (!levels.isEmpty())
        emit signalObject()->signal_streamVolumedChanged(levels);
    sampleCaptureVolume();
}

void QxStreamContext::updateCurrentQuality(StreamQuality quality)
{
    if (m_rtmpOnly || int(quality) == m_publishQuality)
        return;
    m_publishQuality = quality;
    emit signalObject()->signal_streamQualityChanged(quality);
}

QString
QxStreamContext::qosText(const char *direction, int bitrate, float frameRate, StreamQuality quality)
{
    // The frame rate with six significant digits.
    return QStringLiteral("{\"%1Bitrate\": %2, \"%1Fps\": %3, \"%1Quality\": %4}")
            .arg(QLatin1String(direction),
                 QString::number(bitrate),
                 QString::number(double(frameRate), 'g', 6),
                 QString::number(int(quality)));
}

void QxStreamContext::sampleOnePlayer(QxPlayerAdapter *player)
{
    const VekMediaSdk::PlayMediaStatistics statistics = player->getPlayMediaStatistics();
    const int bitrate = int(statistics.audioBitrate + statistics.videoBitrate);
    const float frameRate = statistics.videoFrameRate;
    const int buffering = player->getBufferNullCount();
    StreamQuality quality = evaluatePlayStreamQuality(buffering);
    if (player->lastErrorCode() != QxPlayerAdapter::ErrorDelivering || bitrate == 0)
        quality = StreamQuality_Unknown;
    const QString address = player->streamId();
    const QString text = qosText("down", bitrate, frameRate, quality);
    m_downStreamQos.insert(address, text);
    emit signalObject()->signal_streamQosUpdated(address, text);
    updateCurrentQuality(quality);
    ReportMediaQuality::instance()->updateMediaDownQos(
            address,
            getUserIdFromStreamUrl(address),
            quality,
            bitrate,
            int(std::max(statistics.audioLost, statistics.videoLost)),
            0,
            int(frameRate),
            QStringLiteral("qx"));
}

void QxStreamContext::updateStreamQuality()
{
    for (QxPlayerAdapter *player : m_players) {
        if (player)
            sampleOnePlayer(player);
    }
    sampleCaptureQuality();
}
