#include "view/avplayer/avplayerbaseview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/classtypes.h"
#include "model/runtimestate.h"
#include "notificationcenter.h"
#include "report/modules/reportavkeyevent.h"
#include "utils/booltext.h"
#include "utils/templatefill.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/popup/changemediaplayerpopupview.h"
#include "view/popup/volumepopupview.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtMath>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcAVPlayer, "classdesk.avplayer")

constexpr float kMinPlaybackRate = 0.1F;
constexpr float kMaxPlaybackRate = 3.0F;
// Identical position reports in a row after which the media counts as
// stalled.
constexpr int kStallRepeats = 20;
// Repeats after which moving again counts as recovering from a stall.
constexpr int kRecoveredRepeats = 3;
// How far a follower may land from the position it was sent.
constexpr qint64 kAVPlayerBaseViewSeekToleranceMs = 500;
constexpr int kSynchDelayMs = 1000;
constexpr int kSeekReportDelayMs = 500;
constexpr int kSecondsPerHour = 3600;

const QString kUrlSeparator = QStringLiteral(";");
const QString kRetryKey = QStringLiteral("retry");
const QString kNetworkErrorKey = QStringLiteral("mediaNetworkError");
const QString kFileErrorKey = QStringLiteral("mediaFileError");
const QString kDownloadFailedKey = QStringLiteral("failedToDownloadMedia");
const QString kPreferredHostKey = QStringLiteral("firstVodUrlHost");
constexpr int kChangePlayerBubbleMs = 5000;

bool msgChannelConnected()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->runTimeState && context->runTimeState->isMsgChannelConnect();
}

bool inOngoingClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == kClassOngoing;
}

const char *avPlayerBaseViewStateName(QMediaPlayer::State state)
{
    static const QMetaEnum states = QMediaPlayer::staticMetaObject.enumerator(
            QMediaPlayer::staticMetaObject.indexOfEnumerator("State"));
    const char *name = states.valueToKey(state);
    return name ? name : "UnknownState";
}

} // namespace

AVPlayerBaseView::AVPlayerBaseView(QWidget *parent, bool controller)
    : FrameBase(parent)
    , m_controller(controller)
{
    qRegisterMetaType<QMediaPlayer::State>("QMediaPlayer::State");
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_networkReconnected,
            this,
            &AVPlayerBaseView::onNetworkReconnected);
    // The view watches its own activation, moves and resizes.
    installEventFilter(this);
}

AVPlayerBaseView::~AVPlayerBaseView()
{
    qCDebug(lcAVPlayer) << "AVPlayerBaseView::~AVPlayerBaseView";
    m_corePlayer.reset();
    if (m_screenProvider) {
        m_screenProvider->enableOverlayVideo(false);
        m_screenProvider = nullptr;
    }
}

// --- Opening -------------------------------------------------------------------------

bool AVPlayerBaseView::open(const QString &urls)
{
    qCInfo(lcAVPlayer).noquote() << "AVPlayerBaseView::open:" << urls;
    if (urls.isEmpty()) {
        qCWarning(lcAVPlayer) << "-- media url is empty";
        return false;
    }
    m_urlList = urls.split(kUrlSeparator, Qt::SkipEmptyParts);
    if (m_urlList.isEmpty()) {
        qCWarning(lcAVPlayer) << "-- media url is empty";
        return false;
    }
    m_urlIndex = findFirstVodUrlIndex();
    const QString url = m_urlList.at(m_urlIndex);
    createDefaultPlayer();
    m_defaultPlayerName = m_corePlayer->playerName();
    attatchVideoCanvas();
    return innerOpen(url);
}

bool AVPlayerBaseView::innerOpen(const QString &url)
{
    qCInfo(lcAVPlayer).noquote() << "AVPlayerBaseView::innerOpen:" << url;
    if (!m_corePlayer)
        return false;
    if (m_loading) {
        qCWarning(lcAVPlayer) << "-- is loading, cannot open another new media";
        return false;
    }
    reset();
    if (url.isEmpty()) {
        qCWarning(lcAVPlayer) << "-- media url is empty";
        return false;
    }
    QString mediaUrl = url;
    if (appcontext::parameter(QStringLiteral("forceHttpMediaUrl")) == QLatin1String("true")) {
        mediaUrl.replace(QLatin1String("https://"), QLatin1String("http://"));
        qCInfo(lcAVPlayer).noquote() << "--force to http media url:" << mediaUrl;
    }
    m_corePlayer->addToPlaylist({mediaUrl});
    m_loaded = false;
    m_opened = true;
    m_loading = true;
    m_preloading = m_resumePosition <= 0;
    m_resumePending = m_resumePosition > 0;
    // A player that downloads first starts once the file is there.
    if (!m_corePlayer->needDownload() || m_corePlayer->isMediaReady()) {
        m_corePlayer->play();
        if (!appcontext::isLargeClass() && m_resumePosition <= 0)
            m_corePlayer->setMute(true);
    }
    return true;
}

// Large classes play documents through the stream engine's player, unless the
// backup mixed stream needs the document players.
bool AVPlayerBaseView::isEnginePlayerMode()
{
    return appcontext::isLargeClass()
           && appcontext::parameter(QStringLiteral("backupMixStream")) != QLatin1String("true");
}

void AVPlayerBaseView::createDefaultPlayer()
{
    createCorePlayer(QStringLiteral("Qt"));
}

void AVPlayerBaseView::createCorePlayer(const QString &name)
{
    if (m_corePlayer && m_corePlayer->isName(name))
        return;
    releaseCorePlayer();
    m_corePlayer.reset(
            MediaPlayer::createPlayer(isEnginePlayerMode() ? QStringLiteral("Zego") : name));

    MediaPlayer *player = m_corePlayer.get();
    connect(player, &MediaPlayer::signal_durationChanged, this, &AVPlayerBaseView::durationChanged);
    connect(player, &MediaPlayer::signal_positionChanged, this, &AVPlayerBaseView::positionChanged);
    connect(player,
            &MediaPlayer::signal_positionChanged,
            this,
            &AVPlayerBaseView::signal_player_times);
    connect(player, &MediaPlayer::signal_loaded, this, &AVPlayerBaseView::loaded);
    connect(player, &MediaPlayer::signal_playStateChanged, this, &AVPlayerBaseView::stateChanged);
    connect(player,
            &MediaPlayer::signal_playStateChanged,
            this,
            &AVPlayerBaseView::signal_playStateChanged);
    connect(player, &MediaPlayer::signal_error, this, &AVPlayerBaseView::onError);
    connect(player, &MediaPlayer::signal_playEnd, this, &AVPlayerBaseView::playFinished);
    connect(player, &MediaPlayer::signal_errorResumed, this, &AVPlayerBaseView::onErrorResumed);
    if (player->needDownload()) {
        connect(player,
                &MediaPlayer::signal_mediaDownloaded,
                this,
                &AVPlayerBaseView::onMediaDownloaded);
        connect(player,
                &MediaPlayer::signal_downloadingMedia,
                this,
                &AVPlayerBaseView::onMediaDownloading);
        connect(player,
                &MediaPlayer::signal_mediaDownloadError,
                this,
                &AVPlayerBaseView::onMediaDownloadFailed);
    }
    if (qAbs(m_playbackRate - 1.0F) > 0.1F)
        player->setPlaybackRate(m_playbackRate);
    player->setVolume(m_volume);
}

// The old player may be the one whose report led here: it goes once its
// signal has returned.
void AVPlayerBaseView::releaseCorePlayer()
{
    if (!m_corePlayer)
        return;
    MediaPlayer *old = m_corePlayer.release();
    old->disconnect(this);
    old->stop();
    old->deleteLater();
}

int AVPlayerBaseView::findFirstVodUrlIndex() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (m_urlList.size() < 2 || !context)
        return 0;
    const QString host = context->getLocalData(kPreferredHostKey);
    if (host.isEmpty())
        return 0;
    for (int index = 0; index < m_urlList.size(); ++index) {
        if (m_urlList.at(index).contains(host))
            return index;
    }
    return 0;
}

// The next document with alternatives, in this run or a later one, starts
// with its URL on the host that last loaded.
void AVPlayerBaseView::recordCurrentVodUrlHost()
{
    ClientContext *context = ClientContext::clientContext;
    if (!context || m_urlList.size() < 2 || m_urlIndex < 0 || m_urlIndex >= m_urlList.size())
        return;
    const QString host
            = QUrl(m_urlList.at(m_urlIndex), QUrl::TolerantMode).host(QUrl::FullyDecoded);
    const QStringList labels = host.split(QLatin1Char('.'));
    const QString kept = labels.size() >= 4 ? QStringLiteral("%1.%2.%3")
                                                      .arg(labels.at(labels.size() - 3),
                                                           labels.at(labels.size() - 2),
                                                           labels.last())
                                            : host;
    context->localData.insert(kPreferredHostKey, kept);
}

void AVPlayerBaseView::loaded()
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::loaded";
    if (m_loaded)
        return;
    // The muted preload ends paused.
    if (!appcontext::isLargeClass() && m_preloading && m_resumePosition <= 0)
        pauseCorePlayer();
    recordCurrentVodUrlHost();
    m_loaded = true;
    m_loading = false;
    m_preloading = false;
    showHint(QString(), false);
    updatePlayButton();
    if (std::exchange(m_playWhenLoaded, false))
        play();
    if (!m_controller) {
        qCInfo(lcAVPlayer) << "-- request synch";
        Q_EMIT signal_requestSynch();
    }
    Q_EMIT signal_loaded();
}

// --- Reports of the core player ------------------------------------------------------

void AVPlayerBaseView::durationChanged(qint64 duration)
{
    if (duration <= 0 && m_durationMs > 0)
        return;
    m_durationMs = qMax<qint64>(duration, 0);
    m_durationSeconds = int(m_durationMs / 1000);
    if (m_slider)
        m_slider->setMaximum(m_durationSeconds);
    if (m_durationLabel)
        m_durationLabel->setText(getFormatTimeText(m_durationSeconds));
}

void AVPlayerBaseView::positionChanged(qint64 progress)
{
    if (progress == m_lastPosition) {
        if (m_repeatCount++ < kStallRepeats)
            return;
        m_repeatCount = 0;
        if (m_controller) {
            pauseCorePlayer();
        } else if (m_loaded) {
            qCWarning(lcAVPlayer) << "AVPlayerBase::PositionChanged: mediaNetworkError";
            pauseCorePlayer();
        }
        showHint(QStringLiteral("mediaNetworkError"), true);
        return;
    }

    if (!m_controller && m_syncCheckTarget >= 0 && m_corePlayer && m_corePlayer->buffered()) {
        if (qAbs(progress - m_syncCheckTarget) > kAVPlayerBaseViewSeekToleranceMs) {
            qCWarning(lcAVPlayer)
                    << "AVPlayerBase::PositionChanged: request sync due to fail to seek";
            requestSynchLater();
        }
        m_syncCheckTarget = -1;
    }
    if (!m_hintKey.isEmpty())
        showHint(QString(), false);
    m_lastPosition = progress;
    if (m_repeatCount >= kRecoveredRepeats) {
        // Playback had stalled and moves again.
        if (m_controller)
            Q_EMIT signal_controlUpdated(getPlayerState(), int(progress / 1000));
        else
            requestSynchLater();
    }
    m_repeatCount = 0;
    if (m_preloading) {
        qCDebug(lcAVPlayer) << "Player::positionChanged:" << progress;
        return;
    }

    const int seconds = int(progress / 1000);
    const int shown = qMin(seconds, m_durationSeconds);
    if (seconds < m_durationSeconds && shown <= m_startPosition)
        return;
    m_startPosition = 0;
    if (m_slider && !m_slider->isSliderDown())
        updateSliderValue(shown);
    updatePositionInfo(shown);
    if (m_controller) {
        if (m_resumePosition > 0 && m_resumePending) {
            m_resumePending = false;
            seek(int(m_resumePosition / 1000));
        }
        if (m_resumePosition < m_lastPosition)
            m_resumePosition = m_lastPosition;
    }
}

void AVPlayerBaseView::stateChanged(QMediaPlayer::State state, QMediaPlayer::State oldState)
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::stateChanged:" << avPlayerBaseViewStateName(state)
                       << "<-" << avPlayerBaseViewStateName(oldState);
    if (state != QMediaPlayer::PlayingState)
        m_repeatCount = 0;
    if (m_screenProvider)
        m_screenProvider->overlayVideoStateChanged(state);
    if (m_preloading) {
        qCDebug(lcAVPlayer) << "-- is preloading";
        return;
    }
    if (state == oldState)
        return;
    updatePlayButton();
    if (!m_controller)
        return;
    const qint64 position = m_corePlayer ? m_corePlayer->position() : 0;
    // A restart after the end is reported from the beginning.
    const bool restartFromEnd = oldState == QMediaPlayer::StoppedState
                                && state == QMediaPlayer::PlayingState && position >= m_durationMs;
    Q_EMIT signal_controlUpdated(state, restartFromEnd ? 0 : int(position / 1000));
}

void AVPlayerBaseView::playFinished()
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::playFinished";
    // A later play(true, ...) loads the media again.
    m_loaded = false;
    m_resumePending = false;
    m_resumePosition = 0;
}

// --- Synchronisation and local control -----------------------------------------------

void AVPlayerBaseView::play(bool playing, int position)
{
    qCInfo(lcAVPlayer).noquote() << "AVPlayerBaseView::play:" << (playing ? "true" : "false")
                                 << QStringLiteral(",position=%1").arg(position);
    if (!m_opened || !m_corePlayer) {
        qCInfo(lcAVPlayer) << "-- not open";
        return;
    }
    if (playing && !m_loaded) {
        qCInfo(lcAVPlayer) << "-- need sync after loaded";
        if (m_loading)
            return;
        qCInfo(lcAVPlayer) << " -- play to load";
        m_corePlayer->play();
        m_loading = true;
        return;
    }
    if (!playing && m_preloading) {
        if (m_corePlayer->playerState() == QMediaPlayer::StoppedState) {
            qCInfo(lcAVPlayer) << "-- preloading failed, replay again";
            m_corePlayer->play();
        }
        return;
    }
    const QMediaPlayer::State state = m_corePlayer->playerState();
    qCInfo(lcAVPlayer) << "-- player state=" << avPlayerBaseViewStateName(state);
    if (playing != (state == QMediaPlayer::PlayingState)) {
        qCInfo(lcAVPlayer) << "-- toggle play";
        togglePlay();
    }
    if (playing) {
        m_syncCheckTarget = qint64(position) * 1000;
        seek(position);
    }
}

void AVPlayerBaseView::togglePlay()
{
    if (!m_corePlayer)
        return;
    // The muted preload's play is not the user's, and the button still
    // offers the play: a press meanwhile asks for it.
    if (m_preloading) {
        qCInfo(lcAVPlayer) << "AVPlayerBaseView::togglePlay: play once loaded";
        m_playWhenLoaded = true;
        return;
    }
    if (m_corePlayer->playerState() == QMediaPlayer::PlayingState) {
        qCInfo(lcAVPlayer) << "AVPlayerBaseView::togglePlay: pause";
        m_corePlayer->pause();
    } else {
        qCInfo(lcAVPlayer) << "AVPlayerBaseView::togglePlay: play";
        play();
    }
}

void AVPlayerBaseView::play()
{
    if (m_corePlayer) {
        m_corePlayer->setMute(false);
        m_corePlayer->play();
    }
    if (m_startPosition > 0)
        internalSeek(m_startPosition);
}

void AVPlayerBaseView::seek(int seconds)
{
    m_startPosition = 0;
    internalSeek(seconds);
}

void AVPlayerBaseView::internalSeek(int seconds)
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::seek:" << seconds;
    if (!m_corePlayer)
        return;
    const int target = qBound(0, seconds, qMax(m_durationSeconds, 0));
    const qint64 targetMs = qint64(target) * 1000;
    m_resumePosition = targetMs;
    m_corePlayer->seek(targetMs);
    // The next report counts as movement, whatever it is.
    m_lastPosition = targetMs - 1;
    m_repeatCount = 0;
    if (!m_controller)
        return;
    QTimer::singleShot(scaledMs(kSeekReportDelayMs), this, [this, target] {
        Q_EMIT signal_controlUpdated(getPlayerState(), target);
    });
}

void AVPlayerBaseView::advance(int seconds)
{
    if (!m_corePlayer)
        return;
    const qint64 target = m_corePlayer->position() / 1000 + seconds;
    seek(int(qBound<qint64>(0, target, m_durationSeconds)));
}

void AVPlayerBaseView::setStartPosition(int seconds)
{
    m_startPosition = seconds;
    if (m_corePlayer)
        m_corePlayer->setStartPosition(qint64(seconds) * 1000);
}

void AVPlayerBaseView::refresh()
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::refresh";
    if (m_loaded) {
        qCInfo(lcAVPlayer) << "-- request sync";
        Q_EMIT signal_requestSynch();
    }
}

void AVPlayerBaseView::requestSynchLater()
{
    QTimer::singleShot(scaledMs(kSynchDelayMs), this, &AVPlayerBaseView::signal_requestSynch);
}

void AVPlayerBaseView::pauseCorePlayer()
{
    if (m_corePlayer)
        m_corePlayer->pause();
}

int AVPlayerBaseView::scaledMs(int milliseconds) const
{
    return qMax(1, int(milliseconds * m_timeScale));
}

// --- Reset and closing ---------------------------------------------------------------

void AVPlayerBaseView::reset()
{
    if (m_corePlayer && m_corePlayer->playerState() != QMediaPlayer::StoppedState)
        m_corePlayer->stop();
    m_durationMs = 0;
    m_durationSeconds = 0;
    m_startPosition = 0;
    m_loading = false;
    m_preloading = false;
    m_playWhenLoaded = false;
    m_loaded = false;
    m_opened = false;
    m_lastPosition = -1;
    m_repeatCount = 0;
    // The panel keeps its visibility until the next hint.
    m_hintKey.clear();
    m_resumePending = false;
    if (m_corePlayer)
        m_corePlayer->clearPlaylist();
}

void AVPlayerBaseView::close()
{
    setVisible(false);
    reset();
}

// --- Queries and widgets -------------------------------------------------------------

void AVPlayerBaseView::setContainerFrame(QFrame *frame)
{
    m_containerFrame = frame;
    if (frame)
        frame->installEventFilter(this);
}

int AVPlayerBaseView::getPlayingPosition() const
{
    if (!m_corePlayer)
        return 0;
    return qMax(m_startPosition, int(m_corePlayer->position() / 1000));
}

bool AVPlayerBaseView::isPlaying() const
{
    return getPlayerState() == QMediaPlayer::PlayingState;
}

QMediaPlayer::State AVPlayerBaseView::getPlayerState() const
{
    return m_corePlayer ? m_corePlayer->playerState() : QMediaPlayer::StoppedState;
}

void AVPlayerBaseView::setMediaName(const QString &name)
{
    m_mediaName = name;
    UiHelper::setElidedTextToLabel(m_nameLabel, name, -15);
}

QString AVPlayerBaseView::getFormatTimeText(int seconds) const
{
    const int value = qMax(seconds, 0);
    const QString minutesSeconds = QStringLiteral("%1:%2").arg(
            ns_utils::twoDigits((value / 60) % 60), ns_utils::twoDigits(value % 60));
    if (m_durationSeconds < kSecondsPerHour)
        return minutesSeconds;
    return QStringLiteral("%1:%2").arg(ns_utils::twoDigits(value / 3600), minutesSeconds);
}

void AVPlayerBaseView::updatePositionInfo(int seconds)
{
    if (m_positionLabel)
        m_positionLabel->setText(m_durationMs > 0 ? getFormatTimeText(seconds) : QString());
}

void AVPlayerBaseView::updateSliderValue(int seconds)
{
    if (m_slider)
        m_slider->setValue(seconds);
}

// --- Hints ---------------------------------------------------------------------------

QWidget *AVPlayerBaseView::createHintFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->hide();
    m_hintFrame = frame;
    m_hintLabel = new QLabel(frame);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_hintLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hintLabel->setFixedHeight(20);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintButton = new QPushButton(frame);
    m_hintButton->setFocusPolicy(Qt::NoFocus);
    m_hintButton->setObjectName(QStringLiteral("hintActionButton"));
    m_hintButton->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_hintButton->setCursor(Qt::PointingHandCursor);
    m_hintButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hintButton->setFixedSize(50, 24);
    connect(m_hintButton, &QPushButton::clicked, this, &AVPlayerBaseView::onRetry);
    return frame;
}

void AVPlayerBaseView::showHint(QString hintKey, bool canRetry)
{
    qCInfo(lcAVPlayer).noquote()
            << "AVPlayerBaseView::showHint:" << hintKey
            << QStringLiteral(", canRetry=%1").arg(canRetry ? "true" : "false");
    const UISettings *texts = UISettings::soleInstance();
    if (hintKey.isEmpty()) {
        if (m_hintFrame)
            m_hintFrame->hide();
    } else {
        if (m_hintButton) {
            m_hintButton->setVisible(hintKey != QLatin1String("loading")
                                     && (canRetry || !m_hintButtonOnlyForRetry));
            m_hintButton->setText(
                    texts->getString(canRetry ? QStringLiteral("retry") : QStringLiteral("ok")));
        }
        if (m_hintLabel)
            m_hintLabel->setText(texts->getString(hintKey));
        if (m_hintFrame)
            m_hintFrame->show();
    }
    m_hintKey = hintKey;
}

// --- Players that download first -----------------------------------------------------

void AVPlayerBaseView::onMediaDownloading()
{
    showHint(QStringLiteral("downloadingMedia"), false);
}

void AVPlayerBaseView::onMediaDownloaded()
{
    showHint(QString(), false);
    if (m_corePlayer)
        m_corePlayer->play();
}

void AVPlayerBaseView::onMediaDownloadFailed(int error, QString errorString)
{
    qCWarning(lcAVPlayer).noquote()
            << "AVPlayerBaseView::onMediaDownloadFailed:" << error << errorString;
    showHint(QStringLiteral("failedToDownloadMedia"), true);
}

// --- Volume, rate and frames ---------------------------------------------------------

void AVPlayerBaseView::slot_setVolume(int value)
{
    m_volume = value;
    if (m_corePlayer)
        m_corePlayer->setVolume(value);
}

void AVPlayerBaseView::changePlaybackRate(float rate)
{
    if (rate > kMaxPlaybackRate || rate < kMinPlaybackRate) {
        qCWarning(lcAVPlayer) << "AVPlayerBaseView::changePlaybackRate:rate not right:" << rate;
        return;
    }
    m_playbackRate = rate;
    if (!m_corePlayer)
        return;
    // Some engines take a rate only as a change: going through 1.0 makes
    // the same rate given again take hold.
    m_corePlayer->setPlaybackRate(1.0);
    m_corePlayer->setPlaybackRate(rate);
}

void AVPlayerBaseView::compositeToExternalScreenProvider(WindowSnapShotProvider *provider)
{
    m_screenProvider = provider;
    if (!m_corePlayer)
        return;
    m_corePlayer->enableOutputVideoData(provider != nullptr, MediaPlayer::PixelFormat_BGRA32);
    if (!provider) {
        disconnect(m_corePlayer.get(),
                   &MediaPlayer::signal_outputVideoData,
                   this,
                   &AVPlayerBaseView::onVideoDataOutput);
        return;
    }
    provider->enableOverlayVideo(true);
    provider->overlayVideoStateChanged(m_corePlayer->playerState());
    // The pixels live for the emission only: the frames are taken directly.
    connect(m_corePlayer.get(),
            &MediaPlayer::signal_outputVideoData,
            this,
            &AVPlayerBaseView::onVideoDataOutput,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::DirectConnection));
}

WindowSnapShotProvider *AVPlayerBaseView::externalScreenProvider() const
{
    return m_screenProvider.data();
}

void AVPlayerBaseView::onVideoDataOutput(const char *data, int width, int height, int format)
{
    Q_UNUSED(data)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(format)
}

// --- Status, errors and recovery -----------------------------------------------------

void AVPlayerBaseView::setStatusInfo(const QString &text)
{
    qCInfo(lcAVPlayer).noquote() << "player status : " << text;
    m_statusText = text;
    if (text == QLatin1String("loading"))
        showHint(QStringLiteral("loading"), false);
    else if (text == QLatin1String("loaded"))
        showHint(QString(), false);
}

void AVPlayerBaseView::bufferingProgress(int progress)
{
    setStatusInfo(tr("Buffering %4%").arg(progress));
}

void AVPlayerBaseView::onError(int errorCode, QString errorMessage)
{
    setStatusInfo(errorMessage);
    switch (errorCode) {
    case QMediaPlayer::NoError:
        return;
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::FormatError:
        autoHandleError(QMediaPlayer::Error(errorCode));
        break;
    case QMediaPlayer::NetworkError:
        showHint(kNetworkErrorKey, true);
        break;
    case QMediaPlayer::AccessDeniedError:
    case QMediaPlayer::ServiceMissingError:
        showHint(kFileErrorKey, false);
        break;
    case -1:
        // An engine that could not play the downloaded file.
        if (m_corePlayer && m_corePlayer->needDownload())
            showHint(kFileErrorKey, false);
        else
            autoHandleError(QMediaPlayer::ResourceError);
        break;
    default:
        break;
    }
    Q_EMIT signal_status_error(errorCode, errorMessage);
}

void AVPlayerBaseView::autoHandleError(QMediaPlayer::Error error)
{
    static const QMetaEnum errors = QMediaPlayer::staticMetaObject.enumerator(
            QMediaPlayer::staticMetaObject.indexOfEnumerator("Error"));
    qCWarning(lcAVPlayer) << "AVPlayerBaseView::autoHandleError:" << errors.valueToKey(error);
    // After a change of player the media's other hosts get their turn.
    const bool playerChanged = m_corePlayer && m_corePlayer->playerName() != m_defaultPlayerName;
    if (error == QMediaPlayer::ResourceError && playerChanged && m_urlList.size() > 1) {
        tryBackupVodUrl();
        return;
    }
    showHint(kNetworkErrorKey, true);
}

bool AVPlayerBaseView::tryBackupVodUrl()
{
    if (m_urlList.size() <= 1)
        return false;
    ++m_urlIndex;
    if (m_urlIndex < m_urlList.size()) {
        reopenFile();
        return true;
    }
    m_urlIndex = 0;
    showHint(kNetworkErrorKey, true);
    return false;
}

void AVPlayerBaseView::onRetry()
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::onRetry:";
    if (m_hintButton && m_hintButton->text() == uiText(kRetryKey)) {
        if (m_controller)
            reopenFile();
        else if (m_preloading && m_corePlayer
                 && m_corePlayer->playerState() == QMediaPlayer::StoppedState)
            m_corePlayer->play();
        else
            Q_EMIT signal_requestSynch();
    }
    if (m_hintButtonOnlyForRetry && m_hintFrame)
        m_hintFrame->hide();
}

void AVPlayerBaseView::reopenFile()
{
    if (m_urlIndex < 0 || m_urlIndex >= m_urlList.size())
        return;
    const QString url = m_urlList.at(m_urlIndex);
    m_loading = false;
    qCCritical(lcAVPlayer).noquote() << "AVPlayerBase::reopenFile:" << url;
    // A failed download is fetched again by the same player.
    if (m_hintKey != kDownloadFailedKey) {
        const QString name = m_corePlayer ? m_corePlayer->playerName() : QString();
        // A Qt player that failed is not trusted to play again.
        if (name == QLatin1String("Qt"))
            releaseCorePlayer();
        if (!m_corePlayer)
            createCorePlayer(name);
        attatchVideoCanvas();
        updatePlayButton();
    }
    innerOpen(url);
}

void AVPlayerBaseView::onErrorResumed(int errorCode)
{
    setStatusInfo(QStringLiteral("error %1 resumed").arg(errorCode));
    if (!m_loaded)
        return;
    if (m_controller) {
        qCInfo(lcAVPlayer) << "-- control updated";
        // One report waits for the message channel, not a queue of them.
        if (msgChannelConnected())
            emitControlState();
        else
            m_controlUpdatePending = true;
    } else {
        qCInfo(lcAVPlayer) << "-- request synch";
        Q_EMIT signal_requestSynch();
    }
}

void AVPlayerBaseView::onNetworkReconnected()
{
    if (!m_corePlayer)
        return;
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::onNetworkReconnected";
    if (m_controlUpdatePending && m_loaded && m_controller) {
        m_controlUpdatePending = false;
        emitControlState();
    }
}

void AVPlayerBaseView::emitControlState()
{
    Q_EMIT signal_controlUpdated(getPlayerState(),
                                 m_corePlayer ? int(m_corePlayer->position() / 1000) : 0);
}

// --- Switching the core player -------------------------------------------------------

void AVPlayerBaseView::onChangeCorePlayer()
{
    changeCorePlayerWrapper(true);
}

void AVPlayerBaseView::onChangeCorePlayerByUser()
{
    changeCorePlayerWrapper(false);
}

void AVPlayerBaseView::changeCorePlayerWrapper(bool autoChange)
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::onChangeCorePlayer:" << boolWord(m_switching);
    // Signals of the players made and dropped on the way may ask again.
    if (m_switching)
        return;
    m_switching = true;
    changeCorePlayer(autoChange);
    m_switching = false;
}

bool AVPlayerBaseView::changeCorePlayer(bool autoChange)
{
    qCInfo(lcAVPlayer) << "AVPlayerBaseView::changeCorePlayer";
    if (m_urlIndex < 0 || m_urlIndex >= m_urlList.size())
        return false;
    const QString url = m_urlList.at(m_urlIndex);
    m_loading = false;
    QString from;
    QString to;
    if (m_corePlayer && m_corePlayer->isName(QStringLiteral("Qt"))) {
        createCorePlayer(QStringLiteral("VLC"));
        from = QStringLiteral("QT");
        to = QStringLiteral("VLC");
    } else {
        // "QT" is no player's name: it gives the Qt player and stays the
        // remembered choice, as stored local data have it.
        createCorePlayer(QStringLiteral("QT"));
        from = QStringLiteral("VLC");
        to = QStringLiteral("QT");
    }
    changeCorePlayerNotify(to);
    reportChangePlayer(autoChange, from, to);
    attatchVideoCanvas();
    updatePlayButton();
    innerOpen(url);
    return true;
}

void AVPlayerBaseView::reportChangePlayer(bool autoChange,
                                          const QString &fromPlayer,
                                          const QString &toPlayer)
{
    const QMap<QString, QString> parameters{
            {QStringLiteral("from_player"), fromPlayer},
            {QStringLiteral("to_player"), toPlayer},
            {QStringLiteral("in_classroom"), QLatin1String(boolWord(inOngoingClass()))},
    };
    ReportAvEventWithParas(autoChange ? QStringLiteral("1033") : QStringLiteral("1034"),
                           autoChange ? QStringLiteral("auto_change_player")
                                      : QStringLiteral("manual_change_player"),
                           parameters,
                           QString(),
                           QString());
}

bool AVPlayerBaseView::doChangeCorePlayerInnerWin(QString &fromPlayer, QString &toPlayer)
{
    if (appcontext::isLargeClass() || !m_corePlayer)
        return false;
    const bool onVlc = m_corePlayer->isName(QStringLiteral("VLC"));
    const bool audio = mediaType() == QLatin1String("mp3");
    const QString other = audio ? QStringLiteral("Qt") : QStringLiteral("Zego");
    fromPlayer = onVlc ? QStringLiteral("VLC") : other;
    toPlayer = onVlc ? other : QStringLiteral("VLC");
    qCInfo(lcAVPlayer).noquote() << QStringLiteral(
                                            "AVPlayerBaseView: %1 mode:changeCorePlayer,from:")
                                            .arg(audio ? "mp3" : "mp4")
                                 << fromPlayer << " to " << toPlayer;
    createCorePlayer(toPlayer);
    return true;
}

void AVPlayerBaseView::placeChangePlayerBubble(bool restartTimer)
{
    if (!m_changePlayerBubble)
        return;
    const QWidget *anchor = m_changePlayerButton;
    if (!QMetaObject::invokeMethod(m_changePlayerBubble,
                                   "show",
                                   Q_ARG(const QWidget *, anchor),
                                   Q_ARG(bool, restartTimer)))
        qCWarning(lcAVPlayer) << "AVPlayerBaseView: the change-player bubble cannot be placed";
}

void AVPlayerBaseView::adjustChangeCorePlayerPopupView()
{
    placeChangePlayerBubble(false);
}

void AVPlayerBaseView::createChangePlayerBubble(QPushButton *button,
                                                const QString &labelKey,
                                                const QString &linkKey)
{
    m_changePlayerButton = button;
    connect(button, &QPushButton::clicked, this, &AVPlayerBaseView::onChangeCorePlayerByUser);
    auto *bubble = new ChangeMediaPlayerPopupView(this);
    bubble->setLabelText(uiText(labelKey));
    bubble->setLinkText(uiText(linkKey));
    bubble->setShowInterval(kChangePlayerBubbleMs);
    bubble->setup();
    connect(bubble,
            &ChangeMediaPlayerPopupView::signal_changeMediaPlayer,
            this,
            &AVPlayerBaseView::onChangeCorePlayerByUser);
    m_changePlayerBubble = bubble;
}

// --- Window --------------------------------------------------------------------------

void AVPlayerBaseView::setVisible(bool visible)
{
    FrameBase::setVisible(visible);
    if (m_contentWindow)
        m_contentWindow->setVisible(visible);
}

void AVPlayerBaseView::show()
{
    setVisible(true);
}

void AVPlayerBaseView::hide()
{
    pauseCorePlayer();
    setVisible(false);
    Q_EMIT signal_hidden();
}

void AVPlayerBaseView::minimize()
{
    hide();
}

void AVPlayerBaseView::slot_closeButtonClicked()
{
    hide();
}

bool AVPlayerBaseView::eventFilter(QObject *object, QEvent *event)
{
    if (object != this)
        return FrameBase::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (m_controller && !isFullScreen()) {
            qCInfo(lcAVPlayer) << "AVPlayerBase::eventFilter: signal_activated";
            Q_EMIT signal_activated();
        }
        if (!m_bubbleShown) {
            if (m_changePlayerBubble) {
                m_changePlayerBubble->setVisible(true);
                m_changePlayerBubble->raise();
                placeChangePlayerBubble(true);
            }
            m_bubbleShown = true;
        }
        if (m_normalGeometry.isNull())
            m_normalGeometry = geometry();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_changePlayerBubble && m_changePlayerBubble->isVisible())
            QTimer::singleShot(0, this, &AVPlayerBaseView::adjustChangeCorePlayerPopupView);
        break;
    default:
        break;
    }
    return FrameBase::eventFilter(object, event);
}

// Before its first activation the view has no normal geometry to go back to.
void AVPlayerBaseView::adjustNormalSize()
{
    if (!m_containerFrame || m_normalGeometry.isNull())
        return;
    const QRect view(mapToGlobal(QPoint(0, 0)), size());
    if (containerGlobalGeometry().contains(view))
        return;
    setGeometry(m_normalGeometry);
    Q_EMIT signal_geometryUpdated(false, geometry());
}

void AVPlayerBaseView::moveTo(const QPoint &point)
{
    if (!m_containerFrame) {
        move(point);
        return;
    }
    const QRect frame = containerGlobalGeometry();
    int x = qMax(point.x(), frame.left());
    if (frame.left() + frame.width() < x + width())
        x = frame.left() + frame.width() - width();
    int y = qMax(point.y(), frame.top());
    if (frame.top() + frame.height() < y + height())
        y = frame.top() + frame.height() - height();
    const QPoint target(x, y);
    move(isWindow() || !parentWidget() ? target : parentWidget()->mapFromGlobal(target));
}

void AVPlayerBaseView::placeInContainer()
{
    const QRect frame = containerGlobalGeometry();
    if (frame.isEmpty())
        return;
    if (width() > frame.width() || height() > frame.height())
        resize(size().scaled(size().boundedTo(frame.size()), Qt::KeepAspectRatio));
    moveTo(frame.topLeft()
           + QPoint((frame.width() - width()) / 2, (frame.height() - height()) / 2));
}

QRect AVPlayerBaseView::containerGlobalGeometry() const
{
    if (!m_containerFrame)
        return QRect();
    return QRect(m_containerFrame->mapToGlobal(QPoint(0, 0)), m_containerFrame->size());
}

QRect AVPlayerBaseView::getContentWindowGlobalGeometry() const
{
    if (!m_contentWindow)
        return QRect();
    if (m_contentWindow->isWindow())
        return m_contentWindow->geometry();
    return QRect(m_contentWindow->mapToGlobal(QPoint(0, 0)), m_contentWindow->size());
}

void AVPlayerBaseView::slot_volumeButtonClicked()
{
    auto *popup = new LuVolumePopupView(this);
    popup->setup();
    popup->setInitValue(m_volume);
    connect(popup, &VolumePopupView::signal_volumeChanged, this, &AVPlayerBaseView::slot_setVolume);
    if (m_volumeButton) {
        const QPoint anchor = m_volumeButton->mapToGlobal(QPoint(0, 0));
        // Centred under the button, an odd pixel to the right.
        const int half = qFloor((popup->width() - m_volumeButton->width()) / 2.0);
        popup->move(anchor.x() - half, anchor.y() + m_volumeButton->height());
    }
    // Its own show(anchor) places it elsewhere: the place is the one above.
    static_cast<QWidget *>(popup)->show();
}

// --- Image buttons -------------------------------------------------------------------

namespace {

QString controlButtonStyle(const QSize &size, const QString &image, const QString &hoverImage)
{
    return QStringLiteral(
                   "QPushButton {border: none; width: %1px; height: %2px;  image: "
                   "url(':/icon/lu_images/%3');}QPushButton:hover {image: "
                   "url(':/icon/lu_images/%4')} QPushButton:pressed {image: "
                   "url(':/icon/lu_images/%5_pressed')}QToolTip{background-color:white;color:"
                   "black;}")
            .arg(QString::number(size.width()),
                 QString::number(size.height()),
                 image,
                 hoverImage,
                 image);
}

QString toolTipText(const QString &key)
{
    return key.isEmpty() ? QString() : uiText(key);
}

} // namespace

QPushButton *AVPlayerBaseView::createControlButton(const QString &objectName,
                                                   const QSize &size,
                                                   const QString &image,
                                                   const QString &hoverImage,
                                                   const QString &toolTipKey)
{
    auto *button = new QPushButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size);
    button->setStyleSheet(controlButtonStyle(size, image, hoverImage));
    if (!toolTipKey.isEmpty())
        button->setToolTip(toolTipText(toolTipKey));
    return button;
}

void AVPlayerBaseView::updateControlButton(QPushButton *button,
                                           const QString &image,
                                           const QString &hoverImage,
                                           const QString &toolTipKey)
{
    if (!button)
        return;
    button->setStyleSheet(controlButtonStyle(button->size(), image, hoverImage));
    button->setToolTip(toolTipText(toolTipKey));
}

QPushButton *AVPlayerBaseView::createVolumeButton()
{
    QPushButton *button = createControlButton(QStringLiteral("volumeButton"),
                                              QSize(20, 20),
                                              QStringLiteral("icon_lu_audio_volume"),
                                              QStringLiteral("icon_lu_audio_volume_hover"),
                                              QString());
    connect(button, &QPushButton::clicked, this, &AVPlayerBaseView::slot_volumeButtonClicked);
    m_volumeButton = button;
    return button;
}

QPushButton *AVPlayerBaseView::createPlayButton(int side, const QString &iconPrefix)
{
    // The teacher's button says what a press does, to a pointer's hover and
    // to a screen reader alike.
    m_playButton = createControlButton(QStringLiteral("luTogglePlayButton"),
                                       QSize(side, side),
                                       iconPrefix + QLatin1String("play"),
                                       iconPrefix + QLatin1String("play_hover"),
                                       m_controller ? QStringLiteral("mediaPlay") : QString());
    if (m_controller) {
        connect(m_playButton, &QPushButton::clicked, this, &AVPlayerBaseView::togglePlay);
    } else {
        updatePlayButtonIcons(iconPrefix);
        m_playButton->setEnabled(false);
    }
    return m_playButton;
}

void AVPlayerBaseView::updatePlayButtonIcons(const QString &iconPrefix)
{
    const bool playing = getPlayerState() == QMediaPlayer::PlayingState;
    const QString image = iconPrefix + (playing ? QLatin1String("pause") : QLatin1String("play"));
    if (m_controller)
        updateControlButton(m_playButton,
                            image,
                            image + QLatin1String("_hover"),
                            playing ? QStringLiteral("mediaPause") : QStringLiteral("mediaPlay"));
    else
        updateControlButton(m_playButton,
                            image + QLatin1String("_disabled"),
                            image + QLatin1String("_disabled"),
                            QString());
}
