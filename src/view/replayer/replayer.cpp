#include "replayer.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "clientcontext.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/credentialmask.h"
#include "utils/templatefill.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/framebase.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/popup/changemediaplayerpopupview.h"
#include "view/watermask/drawnwatermark.h"
#include "view/watermask/watermarkframe.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcReplayer, "classdesk.replayer")

const int kDefaultLoadTimeoutMs = 300000;
const int kHideTickMs = 1000;
// Ticks of the hide timer after the last activity before the bar hides.
const int kIdleTicksBeforeHide = 3;
// Equal position reports in a row that still count as a slow network.
const int kTolerableStalls = 20;
// Positions up to this are the engine finding its feet, not the media playing.
const qint64 kLoadedPositionMs = 1000;
const int kArrowKeyStepSecs = 5;
const int kTipDisplayMs = 4000;

const QString kPauseButtonStyle = QStringLiteral(
        "QPushButton{image: "
        "url(':/icon/images/icon_replay_pause.png');background-color:transparent;} "
        "QPushButton:hover{image: url(':/icon/images/icon_replay_pause_hover.png');}");
const QString kPlayButtonStyle = QStringLiteral(
        "QPushButton{image: url(':/icon/images/icon_replay.png');background-color:transparent;} "
        "QPushButton:hover{image: url(':/icon/images/icon_replay_hover.png');}");

QString replayerText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// Addresses may carry a token in their query: logs keep the rest.
QString loggableUrls(const QStringList &urls)
{
    QStringList shown;
    for (const QString &url : urls)
        shown << loggableUrl(url);
    return shown.join(QLatin1Char(' '));
}

} // namespace

CPlayPosRecorder *CPlayPosRecorder::instance()
{
    static CPlayPosRecorder recorder;
    return &recorder;
}

CPlayPosRecorder::CPlayPosRecorder(QObject *parent)
    : QObject(parent)
{}

CPlayPosRecorder::~CPlayPosRecorder() = default;

void CPlayPosRecorder::set(const QString &key, const PlayPosNode &node)
{
    positions.insert(key, node);
}

PlayPosNode CPlayPosRecorder::get(const QString &key) const
{
    return positions.value(key);
}

namespace ReplayerSpace {

Replayer::Replayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_coverLabel = new QLabel(this);
    m_coverLabel->setObjectName(QStringLiteral("coverLabel"));
    m_coverLabel->setAlignment(Qt::AlignCenter);
    m_coverLabel->hide();
    setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/replayer.qss")));
    m_hideTimer = new QTimer(this);
    connect(m_hideTimer, &QTimer::timeout, this, &Replayer::timeout);
    m_canvas = new QWidget(this);
    m_coverLabel->raise();

    createPlayer(QString());
    m_initialPlayerName = m_player->playerName();
    setupMaskFrame();
}

Replayer::~Replayer()
{
    m_hideTimer->stop();
    killLoadTimeout();
    m_player.reset();
}

QWidget *Replayer::maskFrame() const
{
    return m_maskFrame;
}

void Replayer::setupMaskFrame()
{
    m_maskFrame = new FrameBase(this);
    translucency::makeTranslucent(m_maskFrame);
    m_maskFrame->setAttribute(Qt::WA_MouseTracking);
    m_maskFrame->SetTrackVisible(true, false);
    installEventFilter(this);
    // The overlay covers the replayer: the pointer moves over it, not over
    // the replayer beneath.
    m_maskFrame->installEventFilter(this);
    roomaccess::onWindowStateChanged(this,
                                     [this](Qt::WindowStates state) { windowStateChanged(state); });

    auto *maskLayout = new QVBoxLayout(m_maskFrame);
    maskLayout->setContentsMargins(0, 0, 0, 0);
    maskLayout->setSpacing(0);

    m_firstPlayButton = createControlButton(QStringLiteral("firstPlayButton"));
    m_firstPlayButton->setFixedSize(82, 82);
    m_firstPlayButton->hide();
    connect(m_firstPlayButton, &QPushButton::clicked, this, &Replayer::play);

    m_replayTagLabel = new QLabel(replayerText("replayTag"));
    m_replayTagLabel->setObjectName(QStringLiteral("replayTagLabel"));
    m_replayTagLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_replayTagLabel->hide();

    m_controlBar = new QFrame(m_maskFrame);
    m_controlBar->setFixedHeight(60);
    m_controlBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_controlBar->setStyleSheet(
            QStringLiteral("background-color: rgba(67, 70, 92, 80%); border-radius: 8px;"));

    m_videoSlider = new QSlider(Qt::Horizontal);
    m_videoSlider->setObjectName(QStringLiteral("videoSlider"));
    m_videoSlider->setStyleSheet(QStringLiteral("background-color: transparent;"));
    m_videoSlider->setRange(0, int(m_player->duration() / 1000));
    m_videoSlider->setValue(0);
    m_videoSlider->setPageStep(1);
    m_videoSlider->setTracking(false);
    m_videoSlider->installEventFilter(this);

    m_positionLabel = new QLabel(QStringLiteral("00:00"));
    m_positionLabel->setStyleSheet(
            QStringLiteral("background-color:transparent; color: rgba(255, 255, 255, 100%);"));
    m_durationLabel = new QLabel(QStringLiteral("00:00"));
    m_durationLabel->setStyleSheet(
            QStringLiteral("background-color:transparent; color: rgba(242, 244, 246, 80%);"));

    m_togglePlayButton = createControlButton(QStringLiteral("togglePlayButton"));
    connect(m_togglePlayButton, &QPushButton::clicked, this, &Replayer::togglePlay);

    m_changeCorePlayerButton = createControlButton(QStringLiteral("changeCorePlayer"));
    m_changeCorePlayerButton->setStyleSheet(QStringLiteral(
            "QPushButton{image: url(':/icon/lu_images/icon_change_replay_engine.png');"
            "background-color:transparent;} QPushButton:hover{image: "
            "url(':/icon/lu_images/icon_change_replay_engine_hover.png');}"));
    connect(m_changeCorePlayerButton, &QPushButton::clicked, this, &Replayer::onChangeCorePlayer);

    m_changePlayerTip = new ChangeMediaPlayerPopupView(this);
    connect(m_changePlayerTip,
            &ChangeMediaPlayerPopupView::signal_changeMediaPlayer,
            this,
            &Replayer::onChangeCorePlayer);
    m_changePlayerTip->setLabelText(replayerText("replayerLabelText"));
    m_changePlayerTip->setLinkText(replayerText("replayerLinkText"));
    m_changePlayerTip->setShowInterval(kTipDisplayMs);
    m_changePlayerTip->setup();

    m_rateButton = new QPushButton(QStringLiteral("1.0X"));
    m_rateButton->setFixedSize(40, 16);
    m_rateButton->setFocusPolicy(Qt::NoFocus);
    m_rateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rateButton->setStyleSheet(
            QStringLiteral("QPushButton{border:none; font-size: 14px;line-height: "
                           "14px;color:rgba(224, 225, 236, 100%)}"));
    connect(m_rateButton, &QPushButton::clicked, this, &Replayer::slot_showPlaybackRateMenu);

    m_rateMenu = new PlaybackRateMenu(m_controlBar);
    connect(m_rateMenu,
            &PlaybackRateMenu::signal_playbackRateChanged,
            this,
            &Replayer::slot_changePlaybackRate);

    auto *separator = new QLabel(QStringLiteral("/"));
    separator->setStyleSheet(
            QStringLiteral("background-color:transparent; color: rgba(255, 255, 255, 80%);"));

    auto *controlRow = new QHBoxLayout;
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(0);
    controlRow->addSpacing(40);
    controlRow->addWidget(m_togglePlayButton);
    controlRow->addSpacing(16);
    controlRow->addWidget(m_positionLabel);
    controlRow->addWidget(separator);
    controlRow->addWidget(m_durationLabel);
    controlRow->addSpacing(20);
    controlRow->addWidget(m_videoSlider);
    controlRow->addSpacing(20);
    controlRow->addWidget(m_rateButton);
    controlRow->addSpacing(20);
    controlRow->addWidget(m_changeCorePlayerButton);
    controlRow->addSpacing(40);
    auto *barLayout = new QVBoxLayout(m_controlBar);
    barLayout->addLayout(controlRow);

    maskLayout->addWidget(m_replayTagLabel, 0, Qt::AlignRight | Qt::AlignTop);
    auto *centreRow = new QHBoxLayout;
    centreRow->addStretch(1);
    centreRow->addWidget(m_firstPlayButton);
    centreRow->addStretch(1);
    maskLayout->addStretch(1);
    maskLayout->addLayout(centreRow);
    maskLayout->addStretch(1);
    maskLayout->addWidget(m_controlBar, 0, Qt::AlignBottom);

    m_controlBar->hide();
    for (QWidget *part : {static_cast<QWidget *>(m_replayTagLabel),
                          static_cast<QWidget *>(m_firstPlayButton),
                          static_cast<QWidget *>(m_controlBar)})
        followMaskFramePart(part);
    updateMaskFrameRect();
}

void Replayer::followMaskFramePart(QWidget *part)
{
    if (translucency::compositorRunning())
        return;
    part->installEventFilter(this);
    shapeMaskFrame();
}

void Replayer::shapeMaskFrame()
{
    QRegion shown;
    for (QWidget *part :
         m_maskFrame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isVisibleTo(m_maskFrame))
            continue;
        // The watermark lies over the whole replay: only its text is shown.
        shown += part == m_drawnWatermark ? m_drawnWatermark->textArea().translated(part->pos())
                                          : QRegion(part->geometry());
    }
    // An empty region would take the shape away and show the whole window:
    // a pixel outside it leaves none of it.
    m_maskFrame->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
}

QPushButton *Replayer::createControlButton(const QString &name)
{
    auto *button = new QPushButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(24, 24);
    button->setStyleSheet(QStringLiteral("background-color:transparent;"));
    return button;
}

void Replayer::createPlayer(const QString &name)
{
    if (m_player && m_player->isName(name))
        return;
    // The old engine lets the canvas go before the new one takes it.
    m_player.reset();
    m_player.reset(MediaPlayer::createPlayer(name));
    m_player->setCanvas(m_canvas);
    m_player->setFillMode(Qt::KeepAspectRatio);
    connect(m_player.get(), &MediaPlayer::signal_durationChanged, this, &Replayer::durationChanged);
    connect(m_player.get(), &MediaPlayer::signal_positionChanged, this, &Replayer::positionChanged);
    connect(m_player.get(), &MediaPlayer::signal_playEnd, this, &Replayer::playFinished);
    connect(m_player.get(), &MediaPlayer::signal_playStateChanged, this, &Replayer::setState);
    connect(m_player.get(), &MediaPlayer::signal_error, this, &Replayer::onError);
    connect(m_player.get(), &MediaPlayer::signal_loaded, this, &Replayer::slot_changePlaybackRate);
}

void Replayer::replay(const QString &lesson, const QStringList &urls)
{
    qCInfo(lcReplayer).noquote() << "Replayer::replay:" << lesson
                                 << ", urls:" << loggableUrls(urls);
    reset();
    m_lessonKey = lesson;
    m_currentNode = PlayPosNode();
    if (urls.isEmpty()) {
        setVisible(false);
    } else {
        m_isLoading = true;
        m_coverLabel->setText(replayerText("loading"));
        addToPlaylist(urls);
        const PlayPosNode remembered = CPlayPosRecorder::instance()->get(lesson);
        m_player->setPlaylistIndex(remembered.lessonId.isEmpty() ? 0 : remembered.playlistIndex);
        m_player->play();
        startLoadTimeout();
        m_firstPlayButton->hide();
    }
    reportAction(QStringLiteral("replay"));
}

int Replayer::loadTimeoutMs()
{
    const QString configured = ClientContext::clientContext
                                       ? ClientContext::clientContext->getParameter(
                                               QStringLiteral("replayLoadingTimeOut"))
                                       : QString();
    bool ok = false;
    const int timeoutMs = configured.toInt(&ok);
    // A time-out of 0 ms would fire at once and repeat the tip without end.
    return ok && timeoutMs > 0 ? timeoutMs : kDefaultLoadTimeoutMs;
}

void Replayer::startLoadTimeout()
{
    if (m_loadTimerId > 0)
        return;
    m_loadTimerId = startTimer(loadTimeoutMs(), Qt::CoarseTimer);
}

void Replayer::killLoadTimeout()
{
    if (m_loadTimerId > 0)
        killTimer(m_loadTimerId);
    m_loadTimerId = -1;
}

void Replayer::setControlContentMargins(int left, int top, int right, int bottom)
{
    if (QLayout *layout = m_controlBar->layout())
        layout->setContentsMargins(left, top, right, bottom);
    updateMaskFrameRect();
}

void Replayer::reset()
{
    killLoadTimeout();
    m_controlBar->hide();
    m_coverLabel->show();
    m_replayTagLabel->hide();
    m_isLoading = false;
    m_durationMs = 0;
    m_durationSecs = 0;
    m_lastPosition = -1;
    m_stallCount = 0;
    m_coverLabel->setText(QString());
    m_firstPlayButton->hide();
    m_hideTimer->stop();
    m_idleTicks = 0;
    m_player->stop();
    m_player->clearPlaylist();
}

void Replayer::savePlayPosition()
{
    CPlayPosRecorder::instance()->set(m_currentNode.lessonId, m_currentNode);
}

void Replayer::setVisible(bool visible)
{
    // The overlay is a window of its own: it follows the replayer when the
    // window holding the replayer moves too.
    if (visible && window() != this)
        window()->installEventFilter(this);
    QWidget::setVisible(visible);
    m_canvas->setVisible(visible);
    m_maskFrame->setVisible(visible);
    updateMaskFrameRect();
    if (!visible) {
        m_player->stop();
        reset();
    }
}

void Replayer::addToPlaylist(QStringList fileNames)
{
    m_currentNode.playlist = fileNames;
    m_currentNode.playlistIndex = 0;
    m_currentNode.lessonId = m_lessonKey;
    qCInfo(lcReplayer).noquote() << "Replayer::addToPlaylist:" << m_lessonKey
                                 << ", p=" << m_currentNode.lessonId;
    m_player->addToPlaylist(fileNames);
}

void Replayer::playlistPositionChanged(int index)
{
    m_currentNode.playlistIndex = index;
}

QString Replayer::timeText(qint64 seconds) const
{
    const QString minutesAndSeconds = ns_utils::twoDigits((seconds / 60) % 60) + QLatin1Char(':')
                                      + ns_utils::twoDigits(seconds % 60);
    if (m_durationSecs < 3600)
        return minutesAndSeconds;
    return ns_utils::twoDigits(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

void Replayer::durationChanged(qint64 duration)
{
    if (duration <= 0 && m_durationMs > 0)
        return;
    m_durationMs = duration;
    m_durationSecs = duration / 1000;
    m_videoSlider->setMaximum(int(m_durationSecs));
    m_durationLabel->setText(timeText(m_durationSecs));
}

void Replayer::positionChanged(qint64 progress)
{
    m_currentNode.position = progress;
    if (progress == m_lastPosition) {
        // A stalled network repeats the position; past the tolerance the
        // replay counts as failed. Moving on does not clear the count.
        if (m_stallCount++ >= kTolerableStalls) {
            m_stallCount = 0;
            m_player->pause();
            onError(3, QStringLiteral("networkError"));
        }
        return;
    }
    m_lastPosition = progress;
    if (!m_isLoading) {
        const qint64 seconds = qMin(progress / 1000, m_durationSecs);
        if (!m_sliderHeld)
            m_videoSlider->setValue(int(seconds));
        updatePositionInfo(seconds);
        return;
    }
    if (progress > 0)
        m_coverLabel->hide();
    qCInfo(lcReplayer) << "Player::positionChanged:" << progress;
    if (progress > kLoadedPositionMs)
        loaded();
}

void Replayer::updatePositionInfo(qint64 seconds)
{
    if (seconds == 0 && m_durationSecs == 0) {
        m_positionLabel->setText(QString());
        return;
    }
    m_positionLabel->setText(timeText(seconds));
}

void Replayer::loaded()
{
    qCInfo(lcReplayer).noquote() << "Player::loaded:" << m_lessonKey;
    if (!m_isLoading)
        return;
    m_isLoading = false;
    killLoadTimeout();
    m_controlBar->show();
    m_firstPlayButton->hide();
    if (!m_tipShown) {
        if (m_changePlayerTip) {
            m_changePlayerTip->setVisible(true);
            m_changePlayerTip->raise();
            m_changePlayerTip->show(m_changeCorePlayerButton, true);
        }
        m_tipShown = true;
    }
    const PlayPosNode remembered = CPlayPosRecorder::instance()->get(m_lessonKey);
    if (!remembered.lessonId.isEmpty()) {
        qCInfo(lcReplayer) << "--seek to:" << remembered.position;
        m_player->seek(remembered.position);
    } else {
        qCInfo(lcReplayer) << "--node invalid:" << remembered.lessonId;
        m_player->seek(0);
    }
    slot_changePlaybackRate();
    m_hideTimer->start(kHideTickMs);
    m_replayTagLabel->show();
    setWatermark();
    Q_EMIT signal_loaded(m_lessonKey);
}

void Replayer::setState(QMediaPlayer::State newState, QMediaPlayer::State oldState)
{
    if (newState == oldState)
        return;
    switch (newState) {
    case QMediaPlayer::PlayingState:
        m_togglePlayButton->setStyleSheet(kPauseButtonStyle);
        reportAction(QStringLiteral("play"));
        slot_changePlaybackRate();
        break;
    case QMediaPlayer::PausedState:
        m_togglePlayButton->setStyleSheet(kPlayButtonStyle);
        reportAction(QStringLiteral("pause"));
        break;
    case QMediaPlayer::StoppedState:
        m_togglePlayButton->setStyleSheet(kPlayButtonStyle);
        playFinished();
        break;
    }
}

void Replayer::play()
{
    m_coverLabel->hide();
    m_firstPlayButton->hide();
    m_controlBar->show();
    m_idleTicks = 0;
    m_hideTimer->start(kHideTickMs);
    m_replayTagLabel->show();
    m_player->play();
    m_playedByUser = true;
}

void Replayer::togglePlay()
{
    if (m_player->playerState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    play();
}

void Replayer::playFinished()
{
    m_replayTagLabel->hide();
    m_controlBar->hide();
    m_rateMenu->hide();
    m_firstPlayButton->show();
    m_currentNode.position = 0;
    // The rate button keeps the choice: the next start applies it again.
    m_player->setPlaybackRate(1.0);
    m_hideTimer->stop();
    if (m_playedByUser) {
        m_playedByUser = false;
        reportAction(QStringLiteral("playend"));
    }
}

void Replayer::onError(int errorCode, QString errorString)
{
    qCInfo(lcReplayer).noquote() << "Replayer::displayErrorMessage: code=" << errorCode
                                 << ", msg=" << errorString;
    if (errorCode == 0)
        return;
    if (errorCode == 1 || errorCode == 2 || errorCode == -1) {
        if (m_player->playerName() == m_initialPlayerName && !m_switchGaveSamePlayer) {
            QTimer::singleShot(1, Qt::PreciseTimer, this, &Replayer::onChangeCorePlayer);
            return;
        }
        if (tryHttpUrl())
            return;
    }
    m_coverLabel->hide();
    m_coverLabel->setText(replayerText("loadingMediaFailed"));
    m_coverLabel->show();
}

bool Replayer::tryHttpUrl()
{
    qCInfo(lcReplayer) << "Replayer::tryHttpUrl";
    const QStringList &playlist = m_currentNode.playlist;
    const QLatin1String secure("https://");
    if (playlist.isEmpty() || !playlist.first().startsWith(secure, Qt::CaseInsensitive))
        return false;
    QStringList plain;
    for (QString url : playlist)
        plain << url.replace(secure, QLatin1String("http://"), Qt::CaseInsensitive);
    qCInfo(lcReplayer).noquote() << "--try http url:" << loggableUrls(plain);
    replay(m_lessonKey, plain);
    return true;
}

void Replayer::onChangeCorePlayer()
{
    qCInfo(lcReplayer) << "Replayer::onChangeCorePlayer";
    if (m_switchingPlayer)
        return;
    m_switchingPlayer = true;
    changePlayer();
    m_switchingPlayer = false;
}

void Replayer::changePlayer()
{
    qCInfo(lcReplayer) << "Replayer::changePlayer";
    savePlayPosition();
    const QString previous = m_player->playerName();
    if (m_player->isName(QStringLiteral("Qt"))) {
        createPlayer(QStringLiteral("VLC"));
        qCCritical(lcReplayer) << "Replayer-core-media-player-VLC";
    } else {
        createPlayer(QStringLiteral("Qt"));
        qCCritical(lcReplayer) << "Replayer-core-media-player-Qt";
    }
    // The factory gives the Qt player when the other engine cannot start;
    // switching again would only restart the same player without end.
    m_switchGaveSamePlayer = m_player->playerName() == previous;
    if (m_switchGaveSamePlayer)
        qCWarning(lcReplayer).noquote() << "Replayer::changePlayer: still" << previous;
    replay(m_lessonKey, QStringList(m_currentNode.playlist));
}

void Replayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_loadTimerId || m_loadTimerId <= 0)
        return;
    killLoadTimeout();
    m_player->stop();
    qCCritical(lcReplayer) << "Replayer-load-video-timeout";
    // The tip runs an event loop of its own: the replayer may be gone after.
    const QPointer<Replayer> self(this);
    popTipDialogWithKey(QStringLiteral("loadingReplayTimeOut"), true, nullptr);
    if (self)
        replay(m_lessonKey, QStringList(m_currentNode.playlist));
}

void Replayer::showControlBarOnActivity()
{
    if (m_player->playerState() == QMediaPlayer::StoppedState || m_isLoading)
        return;
    if (m_controlBar->isHidden())
        m_controlBar->show();
    m_idleTicks = 0;
}

void Replayer::mouseMoved()
{
    showControlBarOnActivity();
}

void Replayer::timeout()
{
    const QRect toggleRect(m_togglePlayButton->mapToGlobal(QPoint(0, 0)),
                           m_togglePlayButton->size());
    if (toggleRect.contains(QCursor::pos()) || m_controlBar->testAttribute(Qt::WA_UnderMouse))
        return;
    if (m_idleTicks < kIdleTicksBeforeHide || m_rateMenu->isVisible() || m_sliderHeld) {
        ++m_idleTicks;
        return;
    }
    m_controlBar->hide();
    m_idleTicks = 0;
}

void Replayer::seekToSeconds(qint64 seconds)
{
    m_idleTicks = 0;
    m_player->seek(seconds * 1000);
}

void Replayer::seek(int seconds)
{
    seekToSeconds(seconds);
}

void Replayer::advance(int delta)
{
    seekToSeconds(qBound(qint64(0), m_player->position() / 1000 + delta, m_durationSecs));
}

void Replayer::filterSliderEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_idleTicks = 0;
            m_sliderHeld = true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return;
        m_sliderHeld = false;
        const int x = int(std::lround(mouse->localPos().x()));
        const int span = m_videoSlider->maximum() - m_videoSlider->minimum();
        const int width = qMax(1, m_videoSlider->width());
        // No upper clamp: a release right of the slider seeks past its end.
        const int target = qMax(0, int(m_videoSlider->minimum() + double(span) * x / width));
        seekToSeconds(target);
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Right && key != Qt::Key_Left)
            return;
        const int step = key == Qt::Key_Right ? kArrowKeyStepSecs : -kArrowKeyStepSecs;
        advance(step);
    }
}

bool Replayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoSlider) {
        filterSliderEvent(event);
    } else if (watched->parent() == m_maskFrame && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            shapeMaskFrame();
            break;
        default:
            break;
        }
    } else if (watched == window() && watched != this) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            updateMaskFrameRect();
    } else if (watched == this || watched == m_maskFrame) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            showControlBarOnActivity();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isFullScreen())
                showNormal();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Replayer::windowStateChanged(Qt::WindowStates states)
{
    if (states.testFlag(Qt::WindowMinimized) && isVisible())
        showNormal();
}

void Replayer::playbackChannelChanged(QStringList urls)
{
    Q_UNUSED(urls)
    m_player->stop();
    reset();
}

void Replayer::slot_showPlaybackRateMenu()
{
    if (m_rateMenu->isVisible()) {
        m_rateMenu->hide();
        return;
    }
    const QPoint buttonTopLeft = m_rateButton->mapToGlobal(QPoint(0, 0));
    const int x = buttonTopLeft.x() - ((m_rateMenu->width() - m_rateButton->width()) >> 1);
    const int y = m_controlBar->mapToGlobal(QPoint(0, 0)).y() - m_rateMenu->height();
    m_rateMenu->move(x, y);
    m_rateMenu->show();
}

void Replayer::slot_changePlaybackRate()
{
    // Set through 1.0 so that an engine that ignores an unchanged rate takes
    // the choice again after a restart.
    m_player->setPlaybackRate(1.0);
    const QString rate = m_rateMenu->currentRate();
    m_rateButton->setText(rate + QLatin1Char('X'));
    m_player->setPlaybackRate(rate.toFloat());
}

void Replayer::setWatermark()
{
    ClientContext *context = ClientContext::clientContext;
    if (!context || context->appMode == AppModeLargeClass || !m_maskFrame)
        return;
    const User *user = context->currentUser;
    if (!user || user->isTeacher())
        return;
    QString watermark;
    int seconds = 0;
    context->getWatermarkInfo(watermark, seconds);
    // The page's clear pixels need a compositor; without one the overlay is
    // opaque wherever it is not cut away, and only drawn text can be cut to.
    if (!translucency::compositorRunning()) {
        if (!watermark.isEmpty() && !m_drawnWatermark) {
            m_drawnWatermark = new DrawnWatermark(m_maskFrame);
            m_drawnWatermark->resize(m_maskFrame->size());
            m_drawnWatermark->lower();
            connect(m_drawnWatermark, &DrawnWatermark::moved, this, &Replayer::shapeMaskFrame);
            followMaskFramePart(m_drawnWatermark);
        }
        if (m_drawnWatermark)
            m_drawnWatermark->setWatermark(watermark, seconds);
        return;
    }
    if (!watermark.isEmpty() && !m_watermarkFrame) {
        m_watermarkFrame = new WatermarkFrame(m_maskFrame);
        m_watermarkFrame->resize(m_maskFrame->size());
    }
    if (m_watermarkFrame)
        m_watermarkFrame->setWatermark(watermark, seconds);
}

void Replayer::updateMaskFrameRect()
{
    if (!m_maskFrame)
        return;
    m_maskFrame->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    for (QWidget *watermark :
         {static_cast<QWidget *>(m_watermarkFrame), static_cast<QWidget *>(m_drawnWatermark)}) {
        if (watermark)
            watermark->resize(m_maskFrame->size());
    }
}

void Replayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateMaskFrameRect();
}

void Replayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    m_coverLabel->setGeometry(rect());
    updateMaskFrameRect();
}

void Replayer::reportAction(const QString &action)
{
    ReportUserOptWithParas(ReportModule::replay,
                           ReportUserOptCode::replayPlayerAction,
                           QStringLiteral("replayer"),
                           {{QStringLiteral("action"), action}},
                           QStringLiteral("replayer_action"),
                           0);
}

PlaybackRateMenu::PlaybackRateMenu(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(90, 170);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QWidget{background-color: rgba(69, 73, 97, 90%)}"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, m_arrowHeight + 5);
    for (const QString &rate : {QStringLiteral("2.0"),
                                QStringLiteral("1.5"),
                                QStringLiteral("1.25"),
                                QStringLiteral("1.0")}) {
        auto *button = new QPushButton(rate + QLatin1Char('X'), this);
        button->setObjectName(rate);
        button->setFixedSize(90, 40);
        button->setStyleSheet(QStringLiteral(
                "QPushButton {border:none; background-color: transparent; font-size: "
                "14px;color:#ffffff;}QPushButton:hover {background-color: "
                "rgba(222,228,255,30%); font-size:14px; color:#ffffff;}"));
        connect(button, &QPushButton::clicked, this, [this, button] {
            m_currentRate = button->objectName();
            slot_playbackRateChanged();
        });
        layout->addWidget(button);
    }
}

void PlaybackRateMenu::slot_playbackRateChanged()
{
    Q_EMIT signal_playbackRateChanged();
    close();
}

void PlaybackRateMenu::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97, 255));
    painter.drawRoundedRect(QRect(0, 0, width(), height() - m_arrowHeight), 10, 10);
    const int middle = width() / 2;
    const QPoint arrow[] = {{middle - m_arrowHeight, height() - m_arrowHeight},
                            {middle + m_arrowHeight, height() - m_arrowHeight},
                            {middle, height()}};
    painter.drawPolygon(arrow, 3);
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace ReplayerSpace
