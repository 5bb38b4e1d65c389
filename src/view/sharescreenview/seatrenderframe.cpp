#include "view/sharescreenview/seatrenderframe.h"

#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"
#include "view/classreward/classrewardplayer.h"
#include "view/common/flickermanager.h"
#include "view/common/uisettings.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSeatRenderFrameIconSize = 20;
constexpr int kSeatRenderFrameControlBarHeight = 30;
// The volume level engines report for a closed microphone.
constexpr int kClosedMicLevel = 32767;
constexpr int kMaxShownRewards = 999;

QString volumeImage(int level, bool micOn)
{
    if (level == kClosedMicLevel || !micOn)
        return QStringLiteral("bar_mic_close");
    switch (level) {
    case 1:
        return QStringLiteral("preview_volume_level1");
    case 2:
        return QStringLiteral("preview_volume_level2");
    case 3:
    case 4:
        return QStringLiteral("preview_volume_level3");
    case 5:
    case 6:
        return QStringLiteral("preview_volume_level4");
    case 7:
    case 8:
        return QStringLiteral("preview_volume_level5");
    default:
        return QStringLiteral("preview_volume_level0");
    }
}

QString seatRenderFrameIconStyle(const QString &path)
{
    return QStringLiteral("QLabel{image:url(:/icon/images/%1.png);background:transparent;}")
            .arg(path);
}

} // namespace

SeatRenderFrame::SeatRenderFrame(QWidget *parent)
    : QFrame(parent)
{}

SeatRenderFrame::~SeatRenderFrame()
{
    if (m_statusWindow) {
        m_statusWindow->deleteLater();
        m_statusWindow = nullptr;
    }
}

void SeatRenderFrame::setup()
{
    createStatusFrame();
    machelper::setMacWindowLevel(m_statusWindow, machelper::StatusLevel);
    if (!hasControlBar)
        return;
    installEventFilter(this);
    // On X11 the status window takes the pointer over its clear parts too,
    // so that the tile under it never hears of it.
    m_statusWindow->installEventFilter(this);
    m_controlBar->installEventFilter(this);
    m_tipLabel->installEventFilter(this);
}

void SeatRenderFrame::createStatusFrame()
{
    m_statusWindow = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_statusWindow->setObjectName(QStringLiteral("seatStatusWindow"));
    translucency::makeTranslucent(m_statusWindow, translucency::Fallback::Background);
    m_statusWindow->setAttribute(Qt::WA_AlwaysShowToolTips);
    m_statusWindow->setFixedSize(size());

    m_tipLabel
            = createTextStatusLabel(m_statusWindow, QString(), width(), height(), 20, false, true);
    m_tipLabel->setObjectName(QStringLiteral("seatTipLabel"));
    m_tipLabel->lower();

    auto *layout = new QVBoxLayout(m_statusWindow);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    m_offlineIcon = createIconStatusLabel(m_statusWindow,
                                          QStringLiteral("preview/someoneoffline"),
                                          kSeatRenderFrameIconSize,
                                          kSeatRenderFrameIconSize);
    m_offlineIcon->setObjectName(QStringLiteral("seatOfflineIcon"));
    m_cameraClosedIcon = createIconStatusLabel(m_statusWindow,
                                               QStringLiteral("preview/bar_camera_close"),
                                               kSeatRenderFrameIconSize,
                                               kSeatRenderFrameIconSize);
    m_cameraClosedIcon->setObjectName(QStringLiteral("seatCameraClosedIcon"));
    m_volumeIcon = createIconStatusLabel(m_statusWindow,
                                         QStringLiteral("preview/preview_volume_level0"),
                                         kSeatRenderFrameIconSize,
                                         kSeatRenderFrameIconSize);
    m_volumeIcon->setObjectName(QStringLiteral("seatVolumeIcon"));
    m_volumeIcon->hide();
    topRow->addWidget(m_offlineIcon);
    topRow->addStretch();
    topRow->addWidget(m_cameraClosedIcon);
    topRow->addWidget(m_volumeIcon);

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    m_nameLabel = createTextStatusLabel(m_statusWindow, QString(), 100, 20, 14, true, false);
    m_nameLabel->setObjectName(QStringLiteral("seatNameLabel"));
    m_rewardIcon = createIconStatusLabel(m_statusWindow,
                                         QStringLiteral("preview/status_rewardnum"),
                                         kSeatRenderFrameIconSize,
                                         kSeatRenderFrameIconSize);
    m_rewardIcon->setObjectName(QStringLiteral("seatRewardIcon"));
    m_rewardCountLabel = createTextStatusLabel(m_statusWindow, QString(), 0, 0, 12, true, false);
    m_rewardCountLabel->setObjectName(QStringLiteral("seatRewardCount"));
    bottomRow->addWidget(m_nameLabel);
    bottomRow->addStretch();
    bottomRow->addWidget(m_rewardIcon);
    bottomRow->addWidget(m_rewardCountLabel);

    layout->addLayout(topRow);
    layout->addStretch();
    layout->addLayout(bottomRow);

    if (hasControlBar)
        createControlBar();
}

void SeatRenderFrame::createControlBar()
{
    m_controlBar = new QFrame(m_statusWindow);
    m_controlBar->setObjectName(QStringLiteral("seatControlBar"));
    m_controlBar->resize(m_statusWindow->width(), kSeatRenderFrameControlBarHeight);
    m_controlBar->setStyleSheet(
            QStringLiteral("#seatControlBar{background-color:rgba(69, 73, 97, 90%);}"));
    auto *layout = new QHBoxLayout(m_controlBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addStretch();
    if (hasRewardButtons) {
        m_rewardButton = createControlButton(m_controlBar,
                                             QStringLiteral("preview/bar_reward2"),
                                             QStringLiteral("preview/bar_reward2"),
                                             QStringLiteral("classreward"),
                                             false);
        m_rewardButton->setObjectName(QStringLiteral("seatRewardButton"));
        layout->addWidget(m_rewardButton, 0, Qt::AlignCenter);
        connect(m_rewardButton, &QToolButton::clicked, this, [this] { Q_EMIT signal_reward(1); });
    }
    m_cameraButton = createControlButton(m_controlBar,
                                         QStringLiteral("preview/bar_camera_open2"),
                                         QStringLiteral("preview/bar_camera_close2"),
                                         QStringLiteral("camera"),
                                         true);
    m_cameraButton->setObjectName(QStringLiteral("seatCameraButton"));
    layout->addWidget(m_cameraButton, 0, Qt::AlignCenter);
    connect(m_cameraButton,
            &QToolButton::clicked,
            this,
            &SeatRenderFrame::signal_onCameraBtnClicked);
    m_micButton = createControlButton(m_controlBar,
                                      QStringLiteral("preview/bar_mic_open2"),
                                      QStringLiteral("preview/bar_mic_close2"),
                                      QStringLiteral("microphone"),
                                      true);
    m_micButton->setObjectName(QStringLiteral("seatMicButton"));
    layout->addWidget(m_micButton, 0, Qt::AlignCenter);
    connect(m_micButton, &QToolButton::clicked, this, &SeatRenderFrame::signal_onMicBtnClicked);
    if (hasRewardButtons) {
        m_moreButton = createControlButton(m_controlBar,
                                           QStringLiteral("preview/bar_more"),
                                           QStringLiteral("preview/bar_more"),
                                           QStringLiteral("previewControlbarMoreButton"),
                                           false);
        m_moreButton->setObjectName(QStringLiteral("seatMoreButton"));
        layout->addWidget(m_moreButton, 0, Qt::AlignCenter);
        connect(m_moreButton, &QToolButton::clicked, this, &SeatRenderFrame::showRewardMenu);

        m_rewardMenu = new PreviewControlBarDropdownMenu(m_controlBar);
        machelper::setMacWindowLevel(m_rewardMenu, machelper::StatusLevel);
        connect(m_rewardMenu,
                &PreviewControlBarDropdownMenu::signal_reward,
                this,
                [this](unsigned int number) {
                    Q_EMIT signal_reward(number);
                    hideRewardMenu();
                });
    }
    layout->addStretch();
    m_controlBar->hide();
}

QLabel *SeatRenderFrame::createTextStatusLabel(QFrame *parent,
                                               const QString &text,
                                               int width,
                                               int height,
                                               int fontSize,
                                               bool transparent,
                                               bool centred)
{
    auto *label = new QLabel(text, parent);
    // The reward count grows with its digits.
    if (width > 0 && height > 0)
        label->setFixedSize(width, height);
    label->setStyleSheet(
            QStringLiteral("QLabel{color:#ffffff;border:none;font-family:'Microsoft YaHei UI';"
                           "font-size:%1px;background:%2;}")
                    .arg(QString::number(fontSize),
                         transparent ? QStringLiteral("transparent") : QStringLiteral("#0F0F14")));
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *
SeatRenderFrame::createIconStatusLabel(QFrame *parent, const QString &name, int width, int height)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(width, height);
    label->setStyleSheet(seatRenderFrameIconStyle(name));
    return label;
}

QToolButton *SeatRenderFrame::createControlButton(QFrame *parent,
                                                  const QString &normalImage,
                                                  const QString &checkedImage,
                                                  const QString &tooltipKey,
                                                  bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(20, 20);
    button->setToolTip(UISettings::soleInstance()->getString(tooltipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(
            QStringLiteral(
                    "QToolButton{image:url(:/icon/images/%1.png);background:transparent;"
                    "border:none;}"
                    "QToolButton:hover{background-color:rgba(222,228,255,50);border-radius:2px;}"
                    "QToolButton:checked{image:url(:/icon/images/%2.png);"
                    "background-color:#282A37;border-radius:2px;}"
                    "QToolButton:pressed{background-color:#282A37;border-radius:2px;}"
                    "QToolTip{background-color:white;color:black;}")
                    .arg(normalImage, checkedImage));
    return button;
}

void SeatRenderFrame::setNetStatus(bool online)
{
    if (m_offlineIcon)
        m_offlineIcon->setVisible(!online);
    m_networkOnline = online;
    setTipStatus();
}

void SeatRenderFrame::setCameraStatus(bool on)
{
    if (m_cameraClosedIcon)
        m_cameraClosedIcon->setVisible(!on);
    if (m_cameraButton)
        m_cameraButton->setChecked(!on);
    m_cameraOn = on;
    setTipStatus();
    if (m_nameLabel)
        m_nameLabel->setVisible(on);
}

void SeatRenderFrame::setMicStatus(bool on)
{
    m_micOn = on;
    if (m_micButton)
        m_micButton->setChecked(!on);
}

void SeatRenderFrame::setMicStatus(StreamVolumeLevel level)
{
    if (!m_volumeIcon)
        return;
    m_volumeIcon->setStyleSheet(seatRenderFrameIconStyle(QStringLiteral("preview/")
                                                         + volumeImage(int(level), m_micOn)));
    m_volumeIcon->show();
}

void SeatRenderFrame::setNameText(const QString &name)
{
    m_name = name;
    if (!m_nameLabel)
        return;
    m_nameLabel->setText(
            m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width() - 10));
    setTipStatus();
}

void SeatRenderFrame::setRewardText(int count)
{
    if (!m_rewardIcon || !m_rewardCountLabel)
        return;
    const bool shown = count != 0;
    m_rewardIcon->setVisible(shown);
    m_rewardCountLabel->setVisible(shown);
    if (!shown)
        return;
    m_rewardCountLabel->setText(count < 1000 ? QString::number(count)
                                             : QStringLiteral("%1+").arg(kMaxShownRewards));
}

void SeatRenderFrame::setTipStatus()
{
    if (!m_tipLabel)
        return;
    const bool covered = !m_cameraOn || !m_networkOnline;
    const QString tip = m_cameraOn ? QString() : m_name;
    m_tipLabel->setText(
            m_tipLabel->fontMetrics().elidedText(tip, Qt::ElideRight, m_statusWindow->width()));
    m_tipLabel->setVisible(covered);
}

void SeatRenderFrame::setHandsUp(bool up)
{
    if (!m_statusWindow)
        return;
    if (!m_handsUpMask) {
        m_handsUpMask = new QFrame(m_statusWindow);
        m_handsUpMask->setObjectName(QStringLiteral("seatHandsUpMask"));
        m_handsUpMask->setStyleSheet(
                QStringLiteral("#seatHandsUpMask{background-color:rgba(0,0,0,150);}"));
        m_handsUpMask->hide();
        if (hasControlBar)
            m_handsUpMask->installEventFilter(this);
        m_handsUpIcon = new QLabel(m_handsUpMask);
        m_handsUpIcon->setObjectName(QStringLiteral("seatHandsUpIcon"));
        m_handsUpIcon->setStyleSheet(QStringLiteral(
                "QLabel{image:url(:/icon/images/icon_handsup_video.png);background:transparent;}"));
        m_handsUpIcon->hide();
    }
    const int w = width();
    const int h = height();
    m_handsUpMask->setGeometry(0, 0, w, h);
    m_handsUpIcon->setGeometry(w / 2 - h / 4, h / 4, h / 2, h / 2);
    FlickerWork *flicker = FlickerManager::getFlickerManager(QStringLiteral("flickHandsUp"));
    if (up)
        flicker->registerFlickWidget(m_handsUpIcon);
    else
        flicker->unregisterFlickWidget(m_handsUpIcon);
    m_handsUpMask->setVisible(up);
    m_handsUpIcon->setVisible(up);
    if (m_controlBar)
        m_controlBar->raise();
}

void SeatRenderFrame::setRewardPlayer(int points)
{
    if (!m_statusWindow)
        return;
    // Deletes itself once played.
    auto *player = new PreviewRewardPlayer(m_statusWindow);
    player->play(points);
    if (m_controlBar)
        m_controlBar->raise();
}

void SeatRenderFrame::getWId(QVector<unsigned long long> &ids)
{
    if (m_statusWindow)
        ids.append(m_statusWindow->winId());
    if (m_rewardMenu)
        ids.append(m_rewardMenu->winId());
}

void SeatRenderFrame::moveWindow()
{
    if (m_statusWindow)
        m_statusWindow->move(mapToGlobal(QPoint(0, 0)));
    hideRewardMenu();
}

void SeatRenderFrame::hideWidget(QWidget *widget)
{
    if (widget && widget->isVisible())
        widget->hide();
}

QLabel *SeatRenderFrame::createSeatLabel(QFrame *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("seatPlaceholder"));
    label->setFixedSize(parent->size());
    label->setStyleSheet(QStringLiteral("QLabel{image:url(:/bkg/images/bg_large_class_seat.png);"
                                        "background-color:#454961;border:none;}"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void SeatRenderFrame::showRewardMenu()
{
    if (!m_rewardMenu)
        return;
    m_rewardMenu->autoResetPosition(m_moreButton);
    m_rewardMenu->setVisible(!m_rewardMenu->isVisible());
}

void SeatRenderFrame::hideRewardMenu()
{
    hideWidget(m_rewardMenu);
}

bool SeatRenderFrame::rewardMenuVisible() const
{
    return m_rewardMenu && m_rewardMenu->isVisible();
}

bool SeatRenderFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_controlBar)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        m_controlBar->show();
        m_controlBar->raise();
        break;
    case QEvent::Leave: {
        const QRect tile(mapToGlobal(QPoint(0, 0)), size());
        if (!tile.contains(QCursor::pos()) && !rewardMenuVisible()) {
            m_controlBar->hide();
            // Hiding and showing the tile takes the status window down and
            // up again, back above the windows that covered it meanwhile.
            hide();
            show();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == m_controlBar)
            hideRewardMenu();
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_controlBar && QApplication::activeWindow() != m_rewardMenu)
            hideRewardMenu();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void SeatRenderFrame::mouseMoveEvent(QMouseEvent *event)
{
    moveWindow();
    QFrame::mouseMoveEvent(event);
}

void SeatRenderFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!m_statusWindow)
        return;
    const int w = width();
    const int h = height();
    m_statusWindow->setFixedSize(w, h);
    m_tipLabel->setFixedSize(w, h);
    if (m_controlBar)
        m_controlBar->setGeometry(0, 3 * h / 4, w, h / 4 + 2);
    hideRewardMenu();
}

void SeatRenderFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_statusWindow)
        m_statusWindow->show();
}

void SeatRenderFrame::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_statusWindow)
        m_statusWindow->hide();
    hideRewardMenu();
}
