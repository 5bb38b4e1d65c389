// The share video strip: its window, tool bar, layout modes, paging, the
// tiles' buttons and the class events that change a tile. How the videos
// move into the strip and back is in screensharevideoview_handover.cpp.

#include "view/sharescreenview/screensharevideoview.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/booltext.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classroompage/classroomexecutivecenter.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/previewframe/seatcontrol.h"
#include "view/previewframe/videoholder.h"
#include "view/sharescreenview/seatrenderframe.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcShareStrip, "classdesk.view.sharestrip")

namespace {

const int kAdjustDelayMs = 10;

const char kToolButtonStyle[]
        = "QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:2px;}"
          "QToolButton {image: url('%1'); background-color:transparent; border:none;}"
          "QToolButton:checked{background-color:#282A37;border-radius:2px;}"
          "QToolButton:pressed{background-color:#282A37;border-radius:2px;}"
          "QToolButton { background-position:center; width: %2px; height:%3px;} "
          "QToolTip{background-color:white;color:black;}";

const char kPageButtonStyle[]
        = "QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:2px;}"
          "QToolButton {image: url(':/icon/images/screenshare/%1.png'); "
          "background-color:transparent; border:none;}"
          "QToolButton:checked{background-color:#282A37;border-radius:2px;}"
          "QToolButton:pressed{background-color:#282A37;border-radius:2px;}"
          "QToolButton:disabled{image: url(':/icon/images/screenshare/%2.png');}"
          "QToolButton { background-position:center; width: %3px; height:%4px;} "
          "QToolTip{background-color:white;color:black;}";

QString screenshareImage(const QString &name)
{
    return QStringLiteral(":/icon/images/screenshare/%1.png").arg(name);
}

QString toolButtonStyle(const QString &imagePath)
{
    return QString::fromLatin1(kToolButtonStyle)
            .arg(imagePath, QStringLiteral("20"), QStringLiteral("20"));
}

QString screenshareVideoViewMutingText(bool wasMuted)
{
    return wasMuted ? QStringLiteral("unmute") : QStringLiteral("mute");
}

void screenshareVideoViewMetricpost(const QString &event, QMap<QString, QString> properties)
{
    MetricpostManager::instance()->metricpost(event, properties);
}

} // namespace

ScreenshareVideoView::ScreenshareVideoView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("screenshareVideoView"));
}

ScreenshareVideoView::~ScreenshareVideoView()
{
    qDeleteAll(m_entries);
}

// Building.

void ScreenshareVideoView::setup(int x, int y)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("QFrame{background:#454961;}"));
    setFixedWidth(kWidth);
    move(x, y);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createToolFrame(this));
    if (m_videoWindows) {
        m_fixedSeatFrame = buildFixedSeatFrameUI();
        layout->addWidget(m_fixedSeatFrame, 0, Qt::AlignCenter);
        m_upPageButton = createPageButton(this,
                                          QStringLiteral("upPageBtn"),
                                          QStringLiteral("pageup_normal"),
                                          QStringLiteral("pageup_disabled"),
                                          QString(),
                                          false);
        connect(m_upPageButton,
                &QToolButton::clicked,
                this,
                &ScreenshareVideoView::slot_onUpPageBtnClicked);
        layout->addWidget(m_upPageButton, 0, Qt::AlignCenter);
        m_seats.clear();
        for (int i = 0; i < m_seatsPerPage; ++i) {
            SeatRenderFrame *tile = createSinglePosFrameInner(this, kSeatWidth, kSeatHeight, true);
            m_seats.append(tile);
            layout->addWidget(tile, 0, Qt::AlignCenter);
        }
        m_downPageButton = createPageButton(this,
                                            QStringLiteral("downPageBtn"),
                                            QStringLiteral("pagedown_normal"),
                                            QStringLiteral("pagedown_disabled"),
                                            QString(),
                                            false);
        connect(m_downPageButton,
                &QToolButton::clicked,
                this,
                &ScreenshareVideoView::slot_onDownPageBtnClicked);
        layout->addWidget(m_downPageButton, 0, Qt::AlignCenter);
        previewToScreenshare();
        connectCommonEvents(true);
    }
    m_pixelRatio = getDevicePixelRatio(this);
}

void ScreenshareVideoView::unSetup()
{
    previewToSeats();
}

QWidget *ScreenshareVideoView::buildFixedSeatFrameUI()
{
    auto *frame = new QFrame(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_fixedSeat = createSinglePosFrameInner(this, kSeatWidth, kSeatHeight, false);
    layout->addWidget(m_fixedSeat, 0, Qt::AlignCenter);
    return frame;
}

QFrame *ScreenshareVideoView::createToolFrame(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("screenshareToolFrame"));
    bar->setFixedHeight(kToolBarHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(5);
    layout->addSpacing(10);
    if (m_muteAllButtonShown) {
        m_muteAllButton = createControlButton(
                parent, QStringLiteral("micopen_normal"), QStringLiteral("muteAllAudio"), false);
        m_muteAllButton->setObjectName(QStringLiteral("muteAllButton"));
        slot_updateAllMicMuteBtnState();
        connect(m_muteAllButton,
                &QToolButton::clicked,
                this,
                &ScreenshareVideoView::slot_onAllMicMuteBtnClicked);
        connect(ClassRoomExecutiveCenter::instance(),
                &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd,
                this,
                &ScreenshareVideoView::slot_updateAllMicMuteBtnState);
        layout->addWidget(m_muteAllButton);
    }
    if (m_rewardAllButtonShown) {
        QToolButton *rewardAll = createControlButton(
                parent, QStringLiteral("reward_normal"), QStringLiteral("rewardAll"), false);
        rewardAll->setObjectName(QStringLiteral("rewardAllButton"));
        connect(rewardAll, &QToolButton::clicked, this, [this, rewardAll] {
            slot_onAllRewardBtnClicked(rewardAll);
        });
        layout->addWidget(rewardAll);
    }
    layout->addStretch();
    if (m_videoWindows) {
        QList<QPair<QString, SCREENSHARE_VIDEO_WINDOWS_MODE>> modes{
                {QStringLiteral("videono_normal"), SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO},
                {QStringLiteral("videosingle_normal"), SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO}};
        if (m_multiVideo)
            modes.append(
                    {QStringLiteral("videomulti_normal"), SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO});
        for (const auto &mode : modes) {
            QToolButton *button = createControlButton(parent, mode.first, QString(), true);
            button->setObjectName(mode.first);
            connect(button, &QToolButton::clicked, this, [this, button] {
                onVideoWindowsModeBtnClicked(button);
            });
            m_modeButtons.append({button, mode.second});
            layout->addWidget(button);
        }
    } else {
        auto *sharing = new QLabel(uiText(QStringLiteral("sharing")), bar);
        sharing->setObjectName(QStringLiteral("sharingLabel"));
        sharing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sharing->setStyleSheet(QStringLiteral("background:transparent;color:#ffffff;border:none;"
                                              "font-size:14px;font-family:'Microsoft YaHei UI';"));
        layout->addWidget(sharing, 0, Qt::AlignCenter);
    }
    layout->addSpacing(10);
    return bar;
}

QToolButton *ScreenshareVideoView::createControlButton(QWidget *parent,
                                                       const QString &image,
                                                       const QString &tooltipKey,
                                                       bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(20, 20);
    button->setToolTip(uiText(tooltipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(toolButtonStyle(screenshareImage(image)));
    return button;
}

QToolButton *ScreenshareVideoView::createPageButton(QWidget *parent,
                                                    const QString &objectName,
                                                    const QString &image,
                                                    const QString &disabledImage,
                                                    const QString &tooltipKey,
                                                    bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kWidth, kPageButtonHeight);
    button->setToolTip(uiText(tooltipKey));
    button->setCheckable(checkable);
    button->setStyleSheet(QString::fromLatin1(kPageButtonStyle)
                                  .arg(image,
                                       disabledImage,
                                       QString::number(kWidth),
                                       QString::number(kPageButtonHeight)));
    return button;
}

SeatRenderFrame *ScreenshareVideoView::createSinglePosFrameInner(QWidget *parent,
                                                                 int width,
                                                                 int height,
                                                                 bool withRewardButtons)
{
    auto *tile = new SeatRenderFrame(parent);
    tile->hasRewardButtons = withRewardButtons;
    tile->setup();
    tile->setFixedSize(width, height);
    connect(tile, &SeatRenderFrame::signal_onCameraBtnClicked, this, [this, tile] {
        slot_onCameraBtnClicked(tile);
    });
    connect(tile, &SeatRenderFrame::signal_onMicBtnClicked, this, [this, tile] {
        slot_onMicBtnClicked(tile);
    });
    connect(tile, &SeatRenderFrame::signal_reward, this, [this, tile](unsigned int number) {
        slot_onRewardBtnClicked(tile, number);
    });
    return tile;
}

// Tool bar.

void ScreenshareVideoView::slot_updateAllMicMuteBtnState()
{
    ClassController *controller = SeatControl::classController();
    const bool muted = controller && controller->isAllAudioMuted();
    if (!m_muteAllButton)
        return;
    m_muteAllButton->setStyleSheet(
            toolButtonStyle(muted ? QStringLiteral(":/icon/images/preview/bar_mic_close2.png")
                                  : QStringLiteral(":/icon/images/preview/bar_mic_open2.png")));
    m_muteAllButton->setToolTip(
            uiText(muted ? QStringLiteral("unmuteAllAudio") : QStringLiteral("muteAllAudio")));
}

void ScreenshareVideoView::slot_onAllMicMuteBtnClicked()
{
    qCDebug(lcShareStrip) << "ScreenshareVideoView::slot_onAllMicMuteBtnClicked";
    ClassRoomExecutiveCenter::instance()->toggleMuteAllAudio();
}

void ScreenshareVideoView::slot_onAllRewardBtnClicked(QToolButton *button)
{
    if (!button)
        return;
    if (!m_rewardPopup) {
        auto *popup = new RewardPopViewRight(this);
        popup->setupView();
        machelper::setMacWindowLevel(popup, machelper::PopUpMenuLevel);
        m_rewardPopup = popup;
    }
    const QPoint anchor = button->mapToGlobal(QPoint(0, 0));
    m_rewardPopup->move(anchor.x() + (button->width() - m_rewardPopup->width()) / 2,
                        anchor.y() + button->height());
    m_rewardPopup->show();
    Q_EMIT NotificationCenter::instance()->signal_showPopWindow(m_rewardPopup, true);
}

// Modes.

void ScreenshareVideoView::onVideoWindowsModeBtnClicked(QToolButton *button)
{
    SCREENSHARE_VIDEO_WINDOWS_MODE mode = SCREENSHARE_VIDEO_WINDOWS_NONE;
    for (const auto &entry : qAsConst(m_modeButtons)) {
        if (entry.first == button)
            mode = entry.second;
    }
    updateVideoMode(button, mode);
}

void ScreenshareVideoView::setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MODE mode)
{
    for (const auto &entry : qAsConst(m_modeButtons)) {
        if (entry.second == mode) {
            updateVideoMode(entry.first, mode);
            return;
        }
    }
}

void ScreenshareVideoView::updateVideoMode(QToolButton *button, SCREENSHARE_VIDEO_WINDOWS_MODE mode)
{
    updateVideoModeBtnStatus(button);
    updateVideoWindowsMode(mode);
    adjustPreviewsPosLater();
}

void ScreenshareVideoView::updateVideoModeBtnStatus(QToolButton *button)
{
    bool known = false;
    for (const auto &entry : qAsConst(m_modeButtons)) {
        if (entry.first == button)
            known = true;
        else if (entry.first->isChecked())
            entry.first->setChecked(false);
    }
    if (!known && !m_modeButtons.isEmpty())
        button = m_modeButtons.first().first;
    if (button)
        button->setChecked(true);
}

void ScreenshareVideoView::updateVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MODE mode)
{
    if (mode == m_currentMode)
        return;
    m_currentMode = mode;
    changeFixedSeatFrame();
    switch (mode) {
    case SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO:
        updateStudentsFrame();
        break;
    case SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO:
    case SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO:
        for (SeatRenderFrame *tile : qAsConst(m_seats))
            tile->hide();
        if (m_upPageButton)
            m_upPageButton->hide();
        if (m_downPageButton)
            m_downPageButton->hide();
        setFixedHeight(mode == SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO
                               ? m_fixedSeatFrame->height() + kToolBarHeight
                               : kToolBarHeight);
        break;
    default:
        break;
    }
}

void ScreenshareVideoView::changeFixedSeatFrame()
{
    if (!m_fixedSeatFrame || !m_fixedSeat)
        return;
    if (m_currentMode == SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO) {
        m_fixedSeat->hide();
        m_fixedSeatFrame->setFixedHeight(0);
    } else if (m_currentMode == SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO
               || m_currentMode == SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO) {
        m_fixedSeat->show();
        m_fixedSeatFrame->setFixedHeight(kSeatHeight);
    }
}

// Paging. The last page always shows the last entries, so it overlaps the
// page before it when the entries do not fill whole pages.
void ScreenshareVideoView::updateStudentsFrame()
{
    if (m_currentMode != SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO || !m_fixedSeatFrame)
        return;
    m_fixedSeatFrame->show();
    int height = m_fixedSeatFrame->height() + kToolBarHeight;
    const int n = m_entries.size();
    const int per = m_seatsPerPage;
    int shown = 0;
    if (n == 0) {
        for (SeatRenderFrame *tile : qAsConst(m_seats))
            tile->hide();
        m_upPageButton->hide();
        m_downPageButton->hide();
    } else {
        shown = qMin(n, per);
        m_pageCount = int(std::ceil(float(n) / float(per)));
        if (m_currentPage >= m_pageCount)
            m_currentPage = m_pageCount - 1;
        const bool lastPage = m_currentPage == m_pageCount - 1;
        const int start = lastPage ? n - shown : m_currentPage * shown;
        int k = 0;
        for (SeatHolderItem *entry : qAsConst(m_entries)) {
            if (!entry->holder) {
                entry->seat = nullptr;
                entry->shown = false;
                continue;
            }
            if (entry->order < start) {
                entry->seat = nullptr;
                entry->shown = false;
            } else {
                if (k < shown) {
                    entry->seat = m_seats.at(k);
                    entry->seat->setHandsUp(false);
                    entry->shown = true;
                } else {
                    entry->seat = nullptr;
                    entry->shown = false;
                }
                ++k;
            }
            studentSeatRender(entry->holder, entry->seat);
            connectPreviewHolderEvents(entry->shown, entry->holder);
        }
        const bool firstPage = m_currentPage == 0;
        m_upPageButton->setVisible(m_pageCount >= 2 && !firstPage);
        m_downPageButton->setVisible(m_pageCount >= 2 && !lastPage);
        if (m_pageCount >= 2) {
            if (!firstPage)
                height += m_upPageButton->height();
            if (!lastPage)
                height += m_downPageButton->height();
        }
        for (int i = 0; i < m_seats.size(); ++i)
            m_seats.at(i)->setVisible(i < shown);
    }
    setFixedHeight(height + shown * kSeatHeight);
    adjustPreviewsPosLater();
}

void ScreenshareVideoView::slot_onUpPageBtnClicked()
{
    if (m_currentPage <= 0)
        return;
    --m_currentPage;
    updateStudentsFrame();
}

void ScreenshareVideoView::slot_onDownPageBtnClicked()
{
    if (m_currentPage + 1 >= m_pageCount)
        return;
    ++m_currentPage;
    updateStudentsFrame();
}

void ScreenshareVideoView::adjustPreviewsPosLater()
{
    QTimer::singleShot(kAdjustDelayMs, this, &ScreenshareVideoView::slot_ajustPrewviewsPos);
}

void ScreenshareVideoView::slot_ajustPrewviewsPos()
{
    adjustFixedSeatFramePos();
    for (SeatRenderFrame *tile : qAsConst(m_seats))
        tile->moveWindow();
}

void ScreenshareVideoView::adjustFixedSeatFramePos()
{
    if (m_fixedSeat)
        m_fixedSeat->moveWindow();
}

// Lookups.

PreviewVideoHolder *ScreenshareVideoView::fixedHolder() const
{
    return m_fixedHolder;
}

SeatRenderFrame *ScreenshareVideoView::findSeatRenderFrame(PreviewVideoHolder *holder) const
{
    if (!holder)
        return nullptr;
    if (holder == m_fixedHolder)
        return m_fixedSeat;
    for (const SeatHolderItem *entry : m_entries) {
        if (entry->holder == holder)
            return entry->seat;
    }
    return nullptr;
}

SeatRenderFrame *ScreenshareVideoView::findSeatRenderFrame(const QString &userId) const
{
    const User *fixedUser = m_fixedHolder ? m_fixedHolder->getUser() : nullptr;
    if (fixedUser && fixedUser->id == userId)
        return m_fixedSeat;
    for (const SeatHolderItem *entry : m_entries) {
        if (entry->userId == userId)
            return entry->seat;
    }
    return nullptr;
}

PreviewVideoHolder *ScreenshareVideoView::findPreviewVideoHolder(SeatRenderFrame *tile) const
{
    if (!tile)
        return nullptr;
    if (tile == m_fixedSeat)
        return m_fixedHolder;
    for (const SeatHolderItem *entry : m_entries) {
        if (entry->shown && entry->seat == tile)
            return entry->holder;
    }
    return nullptr;
}

void ScreenshareVideoView::getScreenshareExcludedWnd(QVector<quint64> &ids)
{
    QVector<unsigned long long> windows;
    if (m_fixedSeat)
        m_fixedSeat->getWId(windows);
    for (SeatRenderFrame *tile : qAsConst(m_seats))
        tile->getWId(windows);
    for (unsigned long long id : qAsConst(windows))
        ids.append(id);
}

void ScreenshareVideoView::playClassReward(QList<QString> userIds, int count)
{
    for (const QString &userId : qAsConst(userIds)) {
        if (SeatRenderFrame *tile = findSeatRenderFrame(userId))
            tile->setRewardPlayer(count);
    }
}

// Tile buttons.

PreviewVideoHolder *ScreenshareVideoView::clickedHolder(SeatRenderFrame *tile) const
{
    PreviewVideoHolder *holder = findPreviewVideoHolder(tile);
    return holder && holder->getUser() ? holder : nullptr;
}

void ScreenshareVideoView::slot_onRewardBtnClicked(SeatRenderFrame *tile, unsigned int number)
{
    PreviewVideoHolder *holder = clickedHolder(tile);
    if (!holder)
        return;
    const QString userId = holder->getUser()->id;
    // A refused reward shows its own tip; the click counts all the same.
    SeatControl::reward({userId}, int(number), false);
    screenshareVideoViewMetricpost(QStringLiteral("PC_Reward_Click"),
                                   {{QStringLiteral("id"), userId}});
}

void ScreenshareVideoView::slot_onCameraBtnClicked(SeatRenderFrame *tile)
{
    PreviewVideoHolder *holder = clickedHolder(tile);
    DeviceController *devices = SeatControl::deviceController();
    if (!holder || !devices)
        return;
    const User *user = holder->getUser();
    const bool wasMuted = devices->isVideoMuted(user->id);
    if (!devices->muteVideo(!wasMuted, user->id, true)) {
        tile->setCameraStatus(!wasMuted);
        return;
    }
    qCDebug(lcShareStrip).noquote().nospace()
            << "--mute video: id=" << user->id << ", name=" << user->name
            << ",muted=" << boolText(!wasMuted);
    if (user->isTeacher())
        Q_EMIT NotificationCenter::instance()->signal_teacherToggleCamera(wasMuted);
    screenshareVideoViewMetricpost(
            QStringLiteral("PC_Mute_Video_Click"),
            {{QStringLiteral("mute_video"), screenshareVideoViewMutingText(wasMuted)},
             {QStringLiteral("id"), user->id}});
}

void ScreenshareVideoView::slot_onMicBtnClicked(SeatRenderFrame *tile)
{
    PreviewVideoHolder *holder = clickedHolder(tile);
    DeviceController *devices = SeatControl::deviceController();
    if (!holder || !devices)
        return;
    const User *user = holder->getUser();
    const bool wasMuted = devices->isAudioMuted(user->id);
    if (!devices->muteAudio(!wasMuted, user->id, true, false, true)) {
        tile->setMicStatus(!wasMuted);
        return;
    }
    qCDebug(lcShareStrip).noquote().nospace()
            << "--mute audio: id=" << user->id << ", name=" << user->name
            << ",muted=" << boolText(!wasMuted);
    screenshareVideoViewMetricpost(
            QStringLiteral("PC_Mute_Audio_Click"),
            {{QStringLiteral("mute_auido"), screenshareVideoViewMutingText(wasMuted)},
             {QStringLiteral("id"), user->id}});
}

// Class events.

void ScreenshareVideoView::connectCommonEvents(bool connectThem)
{
    if (!connectThem)
        return;
    if (OnlineListCommunicator *members
        = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(members,
                &OnlineListCommunicator::signal_StudentEnterRoom,
                this,
                &ScreenshareVideoView::slot_onMemberOnline,
                Qt::QueuedConnection);
        connect(members,
                &OnlineListCommunicator::signal_StudentOffline,
                this,
                &ScreenshareVideoView::slot_onMemberOffline,
                Qt::QueuedConnection);
    }
    if (ImSession::imSession)
        connect(ImSession::imSession,
                &ImSession::signal_rewardCountChanged,
                this,
                &ScreenshareVideoView::slot_onRewardChanged);
    if (DeviceController *devices = SeatControl::deviceController())
        connect(devices,
                &DeviceController::signal_streamDeviceStatusUpdated,
                this,
                &ScreenshareVideoView::slot_onStreamDeviceStatusUpdated);
    if (UserManager::soleInstance)
        connect(UserManager::soleInstance,
                &UserManager::signal_userStateUpdated,
                this,
                &ScreenshareVideoView::slot_onUserStateUpdated);
}

void ScreenshareVideoView::slot_onMemberOnline(OnlineMemberItem member)
{
    if (SeatRenderFrame *tile = findSeatRenderFrame(member.uid))
        tile->setNetStatus(true);
}

void ScreenshareVideoView::slot_onMemberOffline(QString userid, bool logout)
{
    Q_UNUSED(logout)
    if (SeatRenderFrame *tile = findSeatRenderFrame(userid))
        tile->setNetStatus(false);
}

void ScreenshareVideoView::slot_onRewardChanged(const QString &userid, int all_cnt, int user_cnt)
{
    Q_UNUSED(all_cnt)
    if (SeatRenderFrame *tile = findSeatRenderFrame(userid))
        tile->setRewardText(user_cnt);
}

void ScreenshareVideoView::slot_onStreamDeviceStatusUpdated(const QString &actorId,
                                                            StreamType streamType,
                                                            StreamDeviceStatus status)
{
    SeatRenderFrame *tile = findSeatRenderFrame(actorId);
    if (!tile)
        return;
    if (streamType == StreamType_Video)
        tile->setCameraStatus(status < StreamDeviceStatus_Muted);
    else if (streamType == StreamType_Audio)
        tile->setMicStatus(status == StreamDeviceStatus_Normal);
}

void ScreenshareVideoView::slot_onUserStateUpdated(const UserState *state)
{
    if (!state)
        return;
    if (SeatRenderFrame *tile = findSeatRenderFrame(state->getId()))
        tile->setHandsUp(state->isHandup());
}

void ScreenshareVideoView::onPlayerVolumeChanged(PreviewVideoHolder *holder,
                                                 StreamVolumeLevel level)
{
    if (SeatRenderFrame *tile = findSeatRenderFrame(holder))
        tile->setMicStatus(level);
}

void ScreenshareVideoView::connectPreviewHolderEvents(bool connectThem, PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    disconnect(holder, &VideoHolder::signal_volumeChanged, this, nullptr);
    if (!connectThem)
        return;
    QPointer<PreviewVideoHolder> guarded(holder);
    connect(holder,
            &VideoHolder::signal_volumeChanged,
            this,
            [this, guarded](StreamVolumeLevel level) { onPlayerVolumeChanged(guarded, level); });
}

// Dragging and placement.

void ScreenshareVideoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPoint = event->localPos().toPoint();
        m_pixelRatio = getDevicePixelRatio(this);
    }
    QFrame::mousePressEvent(event);
}

void ScreenshareVideoView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint target = pos() + (event->localPos().toPoint() - m_pressPoint);
        int x = target.x();
        int y = target.y();
        if (isAcceptMoved(x, y, geometry()))
            move(x, y);
    }
    QFrame::mouseMoveEvent(event);
}

void ScreenshareVideoView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    trtcResetPreview();
    QFrame::mouseReleaseEvent(event);
}

void ScreenshareVideoView::moveEvent(QMoveEvent *event)
{
    if (!m_dragging)
        trtcResetPreview();
    slot_ajustPrewviewsPos();
    QFrame::moveEvent(event);
}
