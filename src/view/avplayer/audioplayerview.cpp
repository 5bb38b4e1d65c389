#include "view/avplayer/audioplayerview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "model/statelocalsaver.h"
#include "report/modules/reportcommonlog.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "view/avplayer/avplayercontrols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcAudioPlayer, "classdesk.avplayer")

const QString kVlcPlayer = QStringLiteral("VLC");
const QString kNormalRate = QStringLiteral("1.0");
const QSize kButtonSize(20, 20);
const QSize kTipSize(40, 20);
constexpr int kHintInset = 5;
constexpr int kAdvanceSeconds = 5;
const QString kTransparentLabel = QStringLiteral("background-color:transparent;");
const QString kPlayIconPrefix = QStringLiteral("icon_lu_audio_");

QLabel *timeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(kTransparentLabel);
    return label;
}

// Half of a difference, rounded toward minus infinity.
int floorHalf(int value)
{
    return int(std::floor(value / 2.0));
}

} // namespace

// --- The rate menu -------------------------------------------------------------------

PlaybackRateMenu::PlaybackRateMenu(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(90, 170);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, m_arrowHeight + 5, 0, 5);
    for (const char *rate : {"2.0", "1.5", "1.25", "1.0"})
        layout->addWidget(createRateButton(QLatin1String(rate)));
    setStyleSheet(QStringLiteral("QWidget{background-color: rgba(69, 73, 97, 90%)}"));
}

QPushButton *PlaybackRateMenu::createRateButton(const QString &rate)
{
    auto *button = new QPushButton(rate + QLatin1Char('X'), this);
    button->setObjectName(rate);
    button->setFixedSize(90, 40);
    button->setStyleSheet(QStringLiteral(
            "QPushButton {border:none; background-color: transparent; font-size: "
            "14px;color:#ffffff;}QPushButton:hover {background-color: rgba(222,228,255,30%); "
            "font-size:14px; color:#ffffff;}"));
    connect(button, &QPushButton::clicked, this, &PlaybackRateMenu::slot_playbackRateChanged);
    return button;
}

void PlaybackRateMenu::slot_playbackRateChanged()
{
    if (auto *button = qobject_cast<QPushButton *>(sender())) {
        m_currentRate = button->objectName();
        Q_EMIT signal_playbackRateChanged();
    }
    close();
}

void PlaybackRateMenu::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97, 255));
    const int w = width();
    const int middle = w / 2;
    const QPoint arrow[] = {{middle, 0},
                            {middle - m_arrowHeight, m_arrowHeight},
                            {middle + m_arrowHeight, m_arrowHeight}};
    painter.drawPolygon(arrow, 3, Qt::OddEvenFill);
    painter.drawRoundedRect(QRect(0, m_arrowHeight, w, height() - m_arrowHeight), 10, 10);
    painter.end();
    QWidget::paintEvent(event);
}

// --- The audio bar -------------------------------------------------------------------

AudioPlayerView::AudioPlayerView(QWidget *parent, bool controller)
    : AVPlayerBaseView(parent, controller)
{
    setAttribute(Qt::WA_NativeWindow);
    m_volume = StateLocalSaver::getMp3Volume();
    m_hintButtonOnlyForRetry = true;
}

AudioPlayerView::~AudioPlayerView()
{
    qCDebug(lcAudioPlayer) << "life-cycle:AudioPlayerView::~AudioPlayerView";
}

void AudioPlayerView::setupView()
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (!isEnginePlayerMode())
        SetTrackVisible(true, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("contentWindow"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->installEventFilter(this);
    m_contentWindow = content;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addSpacing(12);
    contentLayout->addWidget(createHeaderBar());
    contentLayout->addStretch(1);
    contentLayout->addWidget(createFooterBar());
    contentLayout->addSpacing(8);
    createHintFrame(content);
    layout->addWidget(content);

    resize(400, 80);
    setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/audio_player.qss")));
}

QFrame *AudioPlayerView::createHeaderBar()
{
    auto *bar = new QFrame;
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(20);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    m_nameLabel = new QLabel(bar);
    m_nameLabel->setObjectName(QStringLiteral("labelMediaName"));
    m_nameLabel->setFixedSize(190, 20);
    layout->addWidget(m_nameLabel);
    layout->addStretch(1);
    layout->addSpacing(10);

    if (!isEnginePlayerMode()) {
        QPushButton *changePlayer
                = createControlButton(QStringLiteral("changeCorePlayerButton"),
                                      kButtonSize,
                                      QStringLiteral("icon_audio_change_engine"),
                                      QStringLiteral("icon_audio_change_engine_hover"),
                                      QString());
        createChangePlayerBubble(changePlayer,
                                 QStringLiteral("audioPlayerLabelText"),
                                 QStringLiteral("audioPlayerLinkText"));
        layout->addWidget(changePlayer);
        layout->addSpacing(20);
    }

    if (m_controller) {
        m_closeButton = createControlButton(QStringLiteral("closeVideoButton"),
                                            kButtonSize,
                                            QStringLiteral("icon_lu_audio_close"),
                                            QStringLiteral("icon_lu_audio_close_hover"),
                                            QStringLiteral("close"));
        connect(m_closeButton,
                &QPushButton::clicked,
                this,
                &AudioPlayerView::slot_closeButtonClicked);
        layout->addWidget(m_closeButton);
    } else {
        m_refreshButton = createControlButton(QStringLiteral("refreshAudioButton"),
                                              kButtonSize,
                                              QStringLiteral("icon_lu_audio_refresh"),
                                              QStringLiteral("icon_lu_audio_refresh_hover"),
                                              QString());
        connect(m_refreshButton, &QPushButton::clicked, this, &AudioPlayerView::refresh);
        layout->addWidget(m_refreshButton);
    }
    return bar;
}

QFrame *AudioPlayerView::createFooterBar()
{
    auto *bar = new QFrame;
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(32);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    createPlayButton(25, kPlayIconPrefix);
    layout->addWidget(m_playButton);
    layout->addSpacing(15);

    auto *slider = new QSlider(Qt::Horizontal, bar);
    slider->setObjectName(QStringLiteral("audioPlayerSlider"));
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slider->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/audio_player_slider.qss")));
    slider->setValue(0);
    slider->setPageStep(1);
    if (m_controller) {
        slider->installEventFilter(this);
        slider->setAttribute(Qt::WA_Hover);
    } else {
        slider->setEnabled(false);
    }
    m_slider = slider;
    layout->addWidget(slider);
    layout->addSpacing(13);

    m_positionLabel = timeLabel(QStringLiteral("00:00"), bar);
    layout->addWidget(m_positionLabel);
    layout->addWidget(timeLabel(QStringLiteral("/"), bar));
    m_durationLabel = timeLabel(QStringLiteral("00:00"), bar);
    layout->addWidget(m_durationLabel);

    if (m_controller && !isEnginePlayerMode()) {
        layout->addSpacing(23);
        m_rateButton = new QPushButton(kNormalRate + QLatin1Char('X'), bar);
        m_rateButton->setObjectName(QStringLiteral("playbackRateButton"));
        m_rateButton->setFocusPolicy(Qt::NoFocus);
        m_rateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_rateButton->setFixedSize(30, 15);
        m_rateButton->setStyleSheet(QStringLiteral(
                "QPushButton{font-family:MicrosoftYaHei;border:none; font-size: "
                "12px;color:rgba(255,255,255, 100%)}QPushButton:disabled{font-family:"
                "MicrosoftYaHei;border:none; font-size: 12px;color:rgba(200,200,200, 100%)}"));
        connect(m_rateButton,
                &QPushButton::clicked,
                this,
                &AudioPlayerView::slot_showPlaybackRateMenu);
        layout->addWidget(m_rateButton);
        m_rateMenu = new PlaybackRateMenu(this);
        connect(m_rateMenu,
                &PlaybackRateMenu::signal_playbackRateChanged,
                this,
                &AudioPlayerView::slot_changePlaybackRate);
    }

    layout->addSpacing(16);
    layout->addWidget(createVolumeButton());
    return bar;
}

QWidget *AudioPlayerView::createHintFrame(QWidget *parent)
{
    QWidget *frame = AVPlayerBaseView::createHintFrame(parent);
    frame->setStyleSheet(QStringLiteral("border-image: url(':/bkg/lu_images/bg_lu_hint_frame');"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_hintLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_hintButton, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_hintButton->setStyleSheet(QStringLiteral(
            "QPushButton {border-image: url(':/bkg/lu_images/bg_audio_action');}QPushButton:hover "
            "{border-image: url(':/bkg/lu_images/bg_audio_action_hover');}"));
    return frame;
}

// --- Opening and the base's reports --------------------------------------------------

bool AudioPlayerView::open(const QString &urls)
{
    if (!AVPlayerBaseView::open(urls))
        return false;
    if (m_rateButton)
        m_rateButton->setEnabled(m_corePlayer && m_corePlayer->playerName() == kVlcPlayer);
    return true;
}

void AudioPlayerView::loaded()
{
    AVPlayerBaseView::loaded();
    // A document opened at a saved position shows it at once.
    updatePositionInfo(m_startPosition);
    updateSliderValue(m_startPosition);
}

void AudioPlayerView::updatePlayButton()
{
    updatePlayButtonIcons(kPlayIconPrefix);
}

void AudioPlayerView::slot_setVolume(int value)
{
    StateLocalSaver::saveMp3Volume(value);
    AVPlayerBaseView::slot_setVolume(value);
}

// --- Window --------------------------------------------------------------------------

void AudioPlayerView::notifyGeometryChanged()
{
    Q_EMIT signal_geometryUpdated(false, geometry());
}

void AudioPlayerView::resizeEvent(QResizeEvent *event)
{
    AVPlayerBaseView::resizeEvent(event);
    if (m_hintFrame && m_contentWindow)
        m_hintFrame->setGeometry(kHintInset,
                                 kHintInset,
                                 m_contentWindow->width() - 2 * kHintInset,
                                 m_contentWindow->height() - 2 * kHintInset);
}

bool AudioPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_controller)
        return AVPlayerBaseView::eventFilter(watched, event);
    // The type first: a container being destroyed still sends its hide, and
    // its guarded pointer's downcast of it is then undefined.
    if (event->type() == QEvent::Resize && watched == m_containerFrame)
        QTimer::singleShot(0, this, &AudioPlayerView::adjustNormalSize);
    if (watched == m_contentWindow) {
        filterContentEvent(event);
    } else if (watched == m_slider) {
        if (filterSliderEvent(event))
            return true;
    } else if (watched == this && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
               && m_rateMenu && m_rateMenu->isVisible()) {
        placeRateMenu();
    }
    return AVPlayerBaseView::eventFilter(watched, event);
}

// Dragging the bar by its content.
bool AudioPlayerView::filterContentEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            const QPoint press = mouse->localPos().toPoint();
            m_pressX = press.x();
            m_pressY = press.y();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            if (m_moved) {
                m_moved = false;
                Q_EMIT signal_geometryUpdated(false, geometry());
            }
        }
        return false;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
            moveTo(global - QPoint(m_pressX, m_pressY));
            m_moved = true;
            update();
        }
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier)
            Q_EMIT signal_requestProgress();
        return false;
    }
    default:
        return false;
    }
}

// True when the event stops here: the wheel never moves the slider.
bool AudioPlayerView::filterSliderEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::HoverLeave:
        if (m_sliderTipLabel)
            m_sliderTipLabel->hide();
        return false;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            seek(AVPlayerControls::sliderValueAt(m_slider, qRound(mouse->localPos().x())));
        return false;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Right)
            advance(kAdvanceSeconds);
        else if (key == Qt::Key_Left)
            advance(-kAdvanceSeconds);
        return false;
    }
    case QEvent::Wheel:
        return true;
    case QEvent::HoverMove: {
        const int x = qRound(static_cast<QHoverEvent *>(event)->posF().x());
        const int value = AVPlayerControls::sliderValueAt(m_slider, x);
        if (m_slider->isSliderDown())
            updatePositionInfo(value);
        else
            showSliderTip(x, getFormatTimeText(value));
        return false;
    }
    default:
        return false;
    }
}

void AudioPlayerView::showSliderTip(int x, const QString &text)
{
    if (!m_sliderTipLabel) {
        m_sliderTipLabel = new QLabel(m_slider);
        m_sliderTipLabel->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_sliderTipLabel->setFixedSize(kTipSize);
        m_sliderTipLabel->setStyleSheet(
                QStringLiteral("QLabel {color:white; background-color:rgba(69,73,97, 90%);}"));
        m_sliderTipLabel->setAlignment(Qt::AlignCenter);
    }
    m_sliderTipLabel->setText(text);
    m_sliderTipLabel->show();
    const QPoint slider = m_slider->mapToGlobal(QPoint(0, 0));
    m_sliderTipLabel->move(slider.x() + x - 10 - m_sliderTipLabel->width() / 4,
                           slider.y() - m_sliderTipLabel->height());
}

// --- Playback rate -------------------------------------------------------------------

void AudioPlayerView::placeRateMenu()
{
    const QPoint button = m_rateButton->mapToGlobal(QPoint(0, 0));
    m_rateMenu->move(button.x() - floorHalf(m_rateMenu->width() - m_rateButton->width()),
                     button.y() + m_rateButton->height());
}

void AudioPlayerView::slot_showPlaybackRateMenu()
{
    if (!m_rateMenu || !m_rateButton)
        return;
    if (m_rateMenu->isVisible()) {
        m_rateMenu->hide();
        return;
    }
    placeRateMenu();
    m_rateMenu->show();
}

void AudioPlayerView::slot_changePlaybackRate()
{
    if (!m_rateMenu)
        return;
    const QString rate = m_rateMenu->currentRate();
    changePlayRateInner(rate);
    ReportClientLog(QStringLiteral("info"), QStringLiteral("mp3-change-play-rate-") + rate);
}

void AudioPlayerView::changePlayRateInner(const QString &rate)
{
    if (!m_rateButton)
        return;
    m_rateButton->setText(rate + QLatin1Char('X'));
    changePlaybackRate(rate.toFloat());
    if (m_corePlayer && m_corePlayer->playerState() == QMediaPlayer::PlayingState) {
        const qint64 position = m_corePlayer->position();
        if (m_controller)
            Q_EMIT signal_controlUpdated(PlayingState, int(position / 1000));
    }
}

// Only the VLC player plays at other rates: another player plays at normal
// speed until the VLC player returns with the chosen rate.
void AudioPlayerView::changeCorePlayerNotify(const QString &playerName)
{
    if (!m_controller || !m_rateButton || !m_rateMenu)
        return;
    if (m_rateMenu->isVisible())
        m_rateMenu->hide();
    if (playerName == kVlcPlayer) {
        m_rateButton->setEnabled(true);
        if (m_rateReset)
            slot_changePlaybackRate();
        m_rateReset = false;
        return;
    }
    m_rateButton->setEnabled(false);
    if (std::abs(double(getCurrentPlaybackRate()) - 1.0) > 0.1) {
        m_rateReset = true;
        changePlayRateInner(kNormalRate);
    }
}
