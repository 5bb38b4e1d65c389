#include "zegomediaplayer.h"

#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "adapter/zegoadapter/zegokitowners.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "utils/booltext.h"
#include "utils/standardpath/standardpath.h"

#include <zegoavapi.h>

#include <QMetaEnum>
#include <QTimerEvent>
#include <QWidget>

#include <utility>

using namespace ZEGO::MEDIAPLAYER;

namespace {

Q_LOGGING_CATEGORY(lcZegoMediaPlayer, "classdesk.mediaplayer.zego")

// Business type and log settings of a kit the players start themselves.
constexpr int kitBusinessType = 2;
constexpr int kitLogLevel = 4;
constexpr unsigned int kitLogFileBytes = 0x500000;
constexpr int appSignBytes = 32;
// The format the kit is told when the receiver goes.
constexpr int releasedVideoFormat = 4;

QString stateName(QMediaPlayer::State state)
{
    const QMetaObject &player = QMediaPlayer::staticMetaObject;
    return QLatin1String(player.enumerator(player.indexOfEnumerator("State")).valueToKey(state));
}

// The kit's start for the players: the record application, else the stream
// application when ZEGO is the stream service. The sign key is a secret.
bool startKitForPlayers()
{
    QString appId = appcontext::parameter("zegorecordappid");
    QString signKey = appcontext::parameter("zegorecordsignkey");
    if ((appId.isEmpty() || signKey.isEmpty())
        && appcontext::parameter("streamService") == QLatin1String("zego")) {
        appId = appcontext::parameter("streamSdkAppId");
        signKey = appcontext::parameter("streamSdkSignKey");
    }
    if (appId.isEmpty() || signKey.isEmpty()) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer initSDK fail, appId or signKey is empty";
        return false;
    }
    QByteArray sign = QByteArray::fromBase64(signKey.toLatin1());
    // The kit reads exactly this many bytes: a shorter key never reaches it.
    if (sign.size() != appSignBytes) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer initSDK fail, signKey does not decode to"
                                   << appSignBytes << "bytes";
        return false;
    }
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    const QByteArray logFolder = (dataFolder + QStringLiteral("/zegolog/")).toLocal8Bit();
    const unsigned int kitAppId = appId.toUInt();

    ZEGO::AV::SetBusinessType(kitBusinessType);
    ZEGO::AV::SetLogLevel(kitLogLevel, logFolder.constData(), kitLogFileBytes, nullptr);
    const bool started = ZEGO::AV::InitSDK(
            kitAppId, reinterpret_cast<unsigned char *>(sign.data()), appSignBytes);
    sign.fill('\0');
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetBusinessType, type=%d, ZEGO::AV::SetLogLevel, "
                    "level=%d, folder=%s, ZEGO::AV::InitSDK, appId=%u, ret=%d",
                    kitBusinessType,
                    kitLogLevel,
                    logFolder.constData(),
                    kitAppId,
                    int(started));
    if (!started) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer initSDK fail, ZEGO::AV::InitSDK fail";
        return false;
    }
    ZEGO::AV::SetUseTestEnv(false);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetUseTestEnv(false)");
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer ZEGO::AV::InitSDK ok";
    return true;
}

} // namespace

bool ZegoMediaPlayer::m_isInitSdk = false;
QSet<int> ZegoMediaPlayer::m_usedPlayerIndexs;

// ---- The kit's events ----

ZegoMediaPlayerEventWithIndexCallback::ZegoMediaPlayerEventWithIndexCallback(
        ZegoMediaPlayer *player)
    : m_player(player)
{}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayStart(int index)
{
    ZEGO_ENGINE_LOG("ZEGO callback ZEGO::MEDIAPLAYER OnPlayStart, index=%d", index);
    emit m_player->signal_corePlayStart();
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayError(int code, int index)
{
    ZEGO_ENGINE_LOG("ZEGO callback ZEGO::MEDIAPLAYER OnPlayError, code=%d, index=%d", code, index);
    emit m_player->signal_corePlayError(code);
}

void ZegoMediaPlayerEventWithIndexCallback::OnVideoBegin(int) {}

void ZegoMediaPlayerEventWithIndexCallback::OnAudioBegin(int) {}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayEnd(int index)
{
    ZEGO_ENGINE_LOG("ZEGO callback ZEGO::MEDIAPLAYER OnPlayEnd, index=%d", index);
    emit m_player->signal_corePlayEnd();
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayStop(int index)
{
    ZEGO_ENGINE_LOG("ZEGO callback ZEGO::MEDIAPLAYER OnPlayStop, index=%d", index);
    emit m_player->signal_corePlayEnd();
}

void ZegoMediaPlayerEventWithIndexCallback::OnBufferBegin(int) {}

void ZegoMediaPlayerEventWithIndexCallback::OnBufferEnd(int) {}

void ZegoMediaPlayerEventWithIndexCallback::OnSeekComplete(int code, long timestamp, int index)
{
    ZEGO_ENGINE_LOG("ZEGO callback ZEGO::MEDIAPLAYER OnSeekComplete, code=%d, position=%ld, "
                    "index=%d",
                    code,
                    timestamp,
                    index);
    emit m_player->signal_corePlaySeekFinished(code, timestamp);
}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayPause(int) {}

void ZegoMediaPlayerEventWithIndexCallback::OnPlayResume(int) {}

// ---- Life ----

ZegoMediaPlayer::ZegoMediaPlayer()
{
    if (!initSDK()) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer fail, initSdk fail";
        return;
    }
    m_playerIndex = getPlayerIndex();
    if (m_playerIndex == -1) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer fail, get player index fail";
        return;
    }
    InitWithType(MediaPlayerTypeAux, m_playerIndex);
    m_eventCallback = std::make_unique<ZegoMediaPlayerEventWithIndexCallback>(this);
    SetEventWithIndexCallback(m_eventCallback.get(), m_playerIndex);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::InitWithType, type=%d, "
                    "SetEventWithIndexCallback, index=%d",
                    int(MediaPlayerTypeAux),
                    m_playerIndex);
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer ok";

    connect(this, &ZegoMediaPlayer::signal_corePlayStart, this, &ZegoMediaPlayer::onCorePlayStart);
    connect(this, &ZegoMediaPlayer::signal_corePlayEnd, this, &ZegoMediaPlayer::onCorePlayEnd);
    connect(this, &ZegoMediaPlayer::signal_corePlayError, this, &ZegoMediaPlayer::onCorePlayError);
    connect(this,
            &ZegoMediaPlayer::signal_corePlaySeekFinished,
            this,
            &ZegoMediaPlayer::onCorePlayFinished);
}

ZegoMediaPlayer::~ZegoMediaPlayer()
{
    if (hasIndex()) {
        Stop(m_playerIndex);
        // No event or frame reaches this object once these return.
        SetEventWithIndexCallback(nullptr, m_playerIndex);
        if (m_videoOutputOn)
            SetVideoDataWithIndexCallback(nullptr, releasedVideoFormat, m_playerIndex);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::Stop, SetEventWithIndexCallback(null), "
                        "index=%d",
                        m_playerIndex);
        m_usedPlayerIndexs.remove(m_playerIndex);
        if (m_usedPlayerIndexs.isEmpty())
            uninitSDK();
    }
    qCDebug(lcZegoMediaPlayer) << "~ZegoMediaPlayer";
    m_eventCallback.reset();
    stopPositionTimer();
}

bool ZegoMediaPlayer::initSDK()
{
    // One share serves every player; an engine already running holds the
    // kit too, and the share then only keeps it running for us.
    if (!m_isInitSdk) {
        if (ZegoKitOwners::acquire(&startKitForPlayers) == ZegoKitOwners::Share::Refused)
            return false;
        m_isInitSdk = true;
    }
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer initSDK ok";
    return true;
}

bool ZegoMediaPlayer::uninitSDK()
{
    if (!m_isInitSdk)
        return true;
    m_isInitSdk = false;
    const bool released = ZegoKitOwners::release([] {
        const bool stopped = ZEGO::AV::UninitSDK();
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::UninitSDK, ret=%d", int(stopped));
        return stopped;
    });
    if (!released) {
        qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer uninitSDK fail, ZEGO::AV::UninitSDK fail";
        return false;
    }
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer ZEGO::AV::UninitSDK ok";
    return true;
}

int ZegoMediaPlayer::getPlayerIndex()
{
    for (int index = 0; index < ZEGO_MEDIAPLAYER_INDEX_COUNT; ++index) {
        if (!m_usedPlayerIndexs.contains(index)) {
            m_usedPlayerIndexs.insert(index);
            qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer get player index:" << index;
            return index;
        }
    }
    return -1;
}

// ---- Canvas, sound and names ----

void ZegoMediaPlayer::setCanvas(QWidget *canvas)
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::setCanvas(QWidget *canvas): " << canvas;
    if (m_canvas == canvas)
        return;
    m_canvas = canvas;
    if (!hasIndex())
        return;
    // The kit draws into the widget itself: a native child window would hide
    // whatever lies over the video.
    SetView(canvas, m_playerIndex);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::SetView, view=%d, index=%d",
                    int(canvas != nullptr),
                    m_playerIndex);
}

void ZegoMediaPlayer::setCanvasVisible(bool visible)
{
    if (m_canvas)
        m_canvas->setVisible(visible);
}

QWidget *ZegoMediaPlayer::canvas() const
{
    return m_canvas;
}

void ZegoMediaPlayer::setFillMode(Qt::AspectRatioMode) {}

void ZegoMediaPlayer::setMute(bool mute)
{
    qCDebug(lcZegoMediaPlayer).noquote() << QStringLiteral("setMute ") + boolWord(mute);
    if (!hasIndex())
        return;
    const int volume = mute ? 0 : getVolume();
    SetVolume(volume, m_playerIndex);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::MEDIAPLAYER::SetVolume, volume=%d, index=%d", volume, m_playerIndex);
}

void ZegoMediaPlayer::setVolume(int volume)
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::setVolume:" << volume;
    m_volume = volume;
    if (!hasIndex())
        return;
    SetVolume(volume, m_playerIndex);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::MEDIAPLAYER::SetVolume, volume=%d, index=%d", volume, m_playerIndex);
}

int ZegoMediaPlayer::getVolume()
{
    return m_volume;
}

QString ZegoMediaPlayer::playerName() const
{
    return QStringLiteral("Zego");
}

bool ZegoMediaPlayer::isName(const QString &name) const
{
    return name == playerName();
}

// ---- Play list and playing ----

void ZegoMediaPlayer::addToPlaylist(const QStringList &urls)
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::addToPlaylist(const QStringList &fileNames): "
                               << urls;
    clearPlaylist();
    if (urls.isEmpty())
        return;
    // The kit plays one file at a time.
    m_playlist.addMedia(urls.first());
    m_playlist.setCurrentIndex(0);
    m_currentMedia = m_playlist.currentUrl();
}

void ZegoMediaPlayer::clearPlaylist()
{
    m_playlist.clear();
    m_currentMedia.clear();
}

void ZegoMediaPlayer::setPlaylistIndex(int index)
{
    m_playlist.setCurrentIndex(index);
    openFile(m_playlist.currentUrl());
}

void ZegoMediaPlayer::openFile(const QString &media)
{
    m_currentMedia = media;
    if (media.isEmpty() || !hasIndex())
        return;
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::openFile " << media;
    const QByteArray path = media.toUtf8();
    Start(path.constData(), false, m_playerIndex);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::Start, repeat=0, index=%d", m_playerIndex);
}

void ZegoMediaPlayer::play()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::play(): " << m_currentMedia;
    if (!hasIndex() || m_currentMedia.isEmpty() || m_playerState == QMediaPlayer::PlayingState)
        return;
    if (m_playerState == QMediaPlayer::PausedState) {
        Resume(m_playerIndex);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::Resume, index=%d", m_playerIndex);
    } else {
        openFile(m_currentMedia);
    }
    setState(QMediaPlayer::PlayingState);
}

void ZegoMediaPlayer::pause()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::pause(): " << m_currentMedia;
    if (!hasIndex() || m_playerState != QMediaPlayer::PlayingState)
        return;
    Pause(m_playerIndex);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::Pause, index=%d", m_playerIndex);
    setState(QMediaPlayer::PausedState);
}

void ZegoMediaPlayer::stop()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::stop(): " << m_currentMedia;
    if (!hasIndex() || m_playerState == QMediaPlayer::StoppedState)
        return;
    Stop(m_playerIndex);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::Stop, index=%d", m_playerIndex);
    setState(QMediaPlayer::StoppedState);
    reset();
}

void ZegoMediaPlayer::reset()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::reset()";
    m_duration = 0;
    m_position = 0;
    m_startPosition = 0;
    m_loaded = false;
    m_playerState = QMediaPlayer::StoppedState;
}

void ZegoMediaPlayer::setState(QMediaPlayer::State state)
{
    qCDebug(lcZegoMediaPlayer).noquote()
            << QStringLiteral("ZegoMediaPlayer::setState(QMediaPlayer::State state): ")
                       + stateName(state) + QStringLiteral(", oldState = ")
                       + stateName(m_playerState);
    if (state == m_playerState)
        return;
    const QMediaPlayer::State old = std::exchange(m_playerState, state);
    emit signal_playStateChanged(state, old);
}

void ZegoMediaPlayer::seek(qint64 position)
{
    if (!hasIndex())
        return;
    SeekTo(position, m_playerIndex);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::MEDIAPLAYER::SeekTo, position=%lld, index=%d", position, m_playerIndex);
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::seek position=" << position;
}

void ZegoMediaPlayer::setStartPosition(qint64 position)
{
    m_startPosition = position;
    if (m_duration > 0 && m_duration < m_startPosition)
        m_startPosition = m_duration;
    if (m_startPosition < 0)
        m_startPosition = 0;
}

qint64 ZegoMediaPlayer::position() const
{
    return m_position;
}

qint64 ZegoMediaPlayer::duration() const
{
    return m_duration;
}

QString ZegoMediaPlayer::currentMediaUrl() const
{
    return m_currentMedia;
}

QMediaPlayer::State ZegoMediaPlayer::playerState() const
{
    return m_playerState;
}

bool ZegoMediaPlayer::buffered() const
{
    return m_loaded;
}

// ---- Position reports ----

void ZegoMediaPlayer::setNotifyInterval(int interval)
{
    if (interval == m_notifyInterval)
        return;
    m_notifyInterval = qMax(interval, minNotifyIntervalMs);
    stopPositionTimer();
    startPositionTimer();
}

void ZegoMediaPlayer::startPositionTimer()
{
    if (m_positionTimerId == 0)
        m_positionTimerId = startTimer(m_notifyInterval);
}

void ZegoMediaPlayer::stopPositionTimer()
{
    if (m_positionTimerId != 0)
        killTimer(std::exchange(m_positionTimerId, 0));
}

void ZegoMediaPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_positionTimerId) {
        MediaPlayer::timerEvent(event);
        return;
    }
    if (!hasIndex())
        return;
    m_position = GetCurrentDuration(m_playerIndex);
    if (m_playerState == QMediaPlayer::PlayingState)
        emit signal_positionChanged(m_position);
}

// ---- Decoded frames ----

void ZegoMediaPlayer::enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format)
{
    if (enable == m_videoOutputOn && format == m_videoPixelFormat)
        return;
    m_videoOutputOn = enable;
    m_videoPixelFormat = format;
    if (hasIndex()) {
        SetVideoDataWithIndexCallback(enable ? this : nullptr, int(format), m_playerIndex);
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::SetVideoDataWithIndexCallback, on=%d, "
                        "format=%d, index=%d",
                        int(enable),
                        int(format),
                        m_playerIndex);
    }
    qCDebug(lcZegoMediaPlayer).noquote()
            << QStringLiteral("ZegoMediaPlayer::enableOutputVideoData ") + boolWord(enable)
            << int(format);
}

void ZegoMediaPlayer::OnPlayVideoData(const char *data,
                                      int,
                                      const ZegoMediaPlayerVideoDataFormat &format,
                                      int)
{
    if (m_videoOutputOn)
        emit signal_outputVideoData(data, format.width, format.height, m_videoPixelFormat);
}

void ZegoMediaPlayer::OnPlayVideoData2(const char **pData,
                                       int *,
                                       const ZegoMediaPlayerVideoDataFormat &format,
                                       int)
{
    if (m_videoOutputOn && pData)
        emit signal_outputVideoData(pData[0], format.width, format.height, m_videoPixelFormat);
}

// ---- The kit's events, on the GUI thread ----

void ZegoMediaPlayer::onCorePlayStart()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::onCorePlayStart";
    setState(QMediaPlayer::PlayingState);
    m_duration = GetDuration(m_playerIndex);
    emit signal_durationChanged(m_duration);
    if (!m_loaded) {
        emit signal_loaded();
        if (m_startPosition > 0) {
            SeekTo(m_startPosition, m_playerIndex);
            ZEGO_ENGINE_LOG("ZEGO set ZEGO::MEDIAPLAYER::SeekTo, position=%lld, index=%d",
                            m_startPosition,
                            m_playerIndex);
        }
    }
    startPositionTimer();
    m_loaded = true;
}

void ZegoMediaPlayer::onCorePlayEnd()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::onCorePlayEnd";
    stopPositionTimer();
    playEnd();
}

// The stopped state is signalled once, after signal_playEnd, as every player
// reports the end.
void ZegoMediaPlayer::playEnd()
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::playEnd(): " << m_currentMedia;
    emit signal_positionChanged(m_duration);
    const QMediaPlayer::State old = std::exchange(m_playerState, QMediaPlayer::StoppedState);
    emit signal_playEnd();
    if (old != QMediaPlayer::StoppedState)
        emit signal_playStateChanged(QMediaPlayer::StoppedState, old);
    reset();
}

void ZegoMediaPlayer::onCorePlayError(int code)
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::onCorePlayError:" << code;
    emit signal_error(code, QString());
}

void ZegoMediaPlayer::onCorePlayFinished(int code, long positionMs)
{
    qCDebug(lcZegoMediaPlayer) << "ZegoMediaPlayer::onCorePlayError:" << code << positionMs;
}
