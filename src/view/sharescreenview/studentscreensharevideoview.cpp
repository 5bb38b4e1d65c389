#include "view/sharescreenview/studentscreensharevideoview.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "model/user.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/videoholder.h"
#include "view/sharescreenview/seatrenderframe.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcShareStrip)

namespace {

bool isOwnHolder(const PreviewVideoHolder *holder)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *self = context ? context->currentUser.data() : nullptr;
    const User *user = holder ? holder->getUser() : nullptr;
    return self && user && user->id == self->id;
}

} // namespace

StudentScreenShareVideoView::StudentScreenShareVideoView(QWidget *parent)
    : ScreenshareVideoView(parent)
{
    setSeatsPerPage(kSeatsPerPage);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_rewardToTargets,
            this,
            &StudentScreenShareVideoView::slot_rewardToTargets);
    if (!roomaccess::onWindowStateChanged(
                this, [this](Qt::WindowStates state) { slot_mainWindowStateChanged(state); }))
        qCWarning(lcShareStrip) << "No mainWindow";
}

PreviewVideoHolder *StudentScreenShareVideoView::ownHolder() const
{
    return m_ownHolder;
}

void StudentScreenShareVideoView::slot_rewardToTargets(QList<QString> userIds, int count)
{
    playClassReward(userIds, count);
}

void StudentScreenShareVideoView::slot_mainWindowStateChanged(Qt::WindowStates state)
{
    setVisible(state != Qt::WindowMinimized);
}

void StudentScreenShareVideoView::updateUserState(const UserState *state)
{
    if (!state)
        return;
    if (SeatRenderFrame *tile = findSeatRenderFrame(state->getId()))
        tile->setHandsUp(state->isHandup());
}

QWidget *StudentScreenShareVideoView::buildFixedSeatFrameUI()
{
    auto *frame = new QFrame(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_fixedSeat = createSinglePosFrameInner(this, kSeatWidth, kSeatHeight, false);
    m_ownTile = createSinglePosFrameInner(this, kSeatWidth, kSeatHeight, false);
    layout->addWidget(m_fixedSeat, 0, Qt::AlignCenter);
    layout->addWidget(m_ownTile, 0, Qt::AlignCenter);
    return frame;
}

// A student has no camera, microphone or reward controls on any tile.
SeatRenderFrame *StudentScreenShareVideoView::createSinglePosFrameInner(QWidget *parent,
                                                                        int width,
                                                                        int height,
                                                                        bool withRewardButtons)
{
    Q_UNUSED(withRewardButtons)
    auto *tile = new SeatRenderFrame(parent);
    tile->hasControlBar = false;
    tile->hasRewardButtons = false;
    tile->setup();
    tile->setFixedSize(width, height);
    return tile;
}

void StudentScreenShareVideoView::changeFixedSeatFrame()
{
    QWidget *frame = fixedSeatFrame();
    if (!frame || !m_fixedSeat || !m_ownTile)
        return;
    switch (videoWindowsMode()) {
    case SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO:
        m_fixedSeat->hide();
        m_ownTile->hide();
        frame->setFixedHeight(0);
        break;
    case SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO:
        m_fixedSeat->show();
        m_ownTile->hide();
        frame->setFixedHeight(kSeatHeight);
        break;
    case SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO:
        m_fixedSeat->show();
        m_ownTile->show();
        frame->setFixedHeight(2 * kSeatHeight);
        break;
    default:
        break;
    }
}

void StudentScreenShareVideoView::adjustFixedSeatFramePos()
{
    ScreenshareVideoView::adjustFixedSeatFramePos();
    if (m_ownTile)
        m_ownTile->moveWindow();
}

SeatRenderFrame *StudentScreenShareVideoView::findSeatRenderFrame(PreviewVideoHolder *holder) const
{
    if (!holder)
        return nullptr;
    if (holder == m_ownHolder)
        return m_ownTile;
    return ScreenshareVideoView::findSeatRenderFrame(holder);
}

SeatRenderFrame *StudentScreenShareVideoView::findSeatRenderFrame(const QString &userId) const
{
    const User *own = m_ownHolder ? m_ownHolder->getUser() : nullptr;
    if (own && own->id == userId)
        return m_ownTile;
    return ScreenshareVideoView::findSeatRenderFrame(userId);
}

void StudentScreenShareVideoView::takeTeacher(PreviewVideoHolder *holder)
{
    m_fixedHolder = holder;
    connectPreviewHolderEvents(true, holder);
    studentSeatRender(holder, m_fixedSeat);
}

void StudentScreenShareVideoView::takeOwnPreview(PreviewVideoHolder *holder)
{
    m_ownHolder = holder;
    if (auto *camera = dynamic_cast<ICameraCapture *>(holder->getStream()))
        camera->setPreviewFrame(m_ownTile);
    connectPreviewHolderEvents(true, holder);
    updatePreviewHolderStatus(m_ownTile, holder);
}

void StudentScreenShareVideoView::takeOver(PreviewVideoHolder *holder)
{
    if (holder->getUser()->isTeacher()) {
        if (!m_fixedHolder)
            takeTeacher(holder);
    } else if (isOwnHolder(holder)) {
        if (!m_ownHolder)
            takeOwnPreview(holder);
    } else {
        takeParticipant(holder);
    }
}

void StudentScreenShareVideoView::previewToSeats()
{
    connectPreviewHolderEvents(false, m_ownHolder);
    m_ownHolder = nullptr;
    ScreenshareVideoView::previewToSeats();
}

void StudentScreenShareVideoView::slot_previewAdded(PreviewVideoHolder *holder)
{
    const User *user = holder ? holder->getUser() : nullptr;
    if (!user)
        return;
    if (user->isTeacher()) {
        takeTeacher(holder);
        return;
    }
    if (!user->isStudent())
        return;
    if (isOwnHolder(holder)) {
        takeOwnPreview(holder);
        return;
    }
    participantAdded(holder);
}
