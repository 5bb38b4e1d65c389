// The strip's hand-over of the class room's videos. The strip paints no
// video: it points the streams the class-room holders bind at its own tiles
// (the own camera's preview at the fixed seat, each participant's player at
// a tile of the current page, or to sound only) and, at the end, back at the
// class-room canvases. The seat container's signals arrive queued, so a
// holder may be gone by then: every holder is reached through a guard.

#include "view/sharescreenview/screensharevideoview.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/sharescreenview/seatrenderframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShareStrip)

namespace {

ActorsPreviewFrame *handoverSeatContainer()
{
    return roomaccess::seatContainer();
}

PlayerAdapter *playerOf(const PreviewVideoHolder *holder)
{
    return holder ? qobject_cast<PlayerAdapter *>(holder->getStream()) : nullptr;
}

ICameraCapture *cameraOf(const PreviewVideoHolder *holder)
{
    return holder ? dynamic_cast<ICameraCapture *>(holder->getStream()) : nullptr;
}

// Keeps the sound of the stream and stops its picture.
void playAudioOnly(PlayerAdapter *player)
{
    player->controlPlay(StreamType(player->streamType() & StreamType_Audio));
}

QString handoverUserIdOf(const PreviewVideoHolder *holder)
{
    const User *user = holder ? holder->getUser() : nullptr;
    return user ? user->id : QString();
}

bool isOwnUser(const QString &userId)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *self = context ? context->currentUser.data() : nullptr;
    return self && !userId.isEmpty() && self->id == userId;
}

} // namespace

bool ScreenshareVideoView::containVideoHolder(PreviewVideoHolder *holder) const
{
    if (!holder)
        return false;
    for (const SeatHolderItem *entry : m_entries) {
        if (entry->holder == holder)
            return true;
    }
    return false;
}

PreviewVideoHolder *ScreenshareVideoView::findPreviewVideoHolder(const QString &userId)
{
    ActorsPreviewFrame *container = handoverSeatContainer();
    if (!container)
        return nullptr;
    for (PreviewVideoHolder *holder : container->getPreviewList()) {
        const User *user = holder ? holder->getUser() : nullptr;
        if (user && !user->isTeacher() && user->id == userId)
            return holder;
    }
    return nullptr;
}

void ScreenshareVideoView::followSeatContainer(bool follow)
{
    ActorsPreviewFrame *container = handoverSeatContainer();
    if (!container)
        return;
    disconnect(container,
               &ActorsPreviewFrame::signal_previewAdded,
               this,
               &ScreenshareVideoView::slot_previewAdded);
    disconnect(container,
               &ActorsPreviewFrame::signal_previewRemoved,
               this,
               &ScreenshareVideoView::slot_previewRemoved);
    if (!follow)
        return;
    connect(container,
            &ActorsPreviewFrame::signal_previewAdded,
            this,
            &ScreenshareVideoView::slot_previewAdded,
            Qt::QueuedConnection);
    connect(container,
            &ActorsPreviewFrame::signal_previewRemoved,
            this,
            &ScreenshareVideoView::slot_previewRemoved,
            Qt::QueuedConnection);
}

void ScreenshareVideoView::previewToScreenshare()
{
    ActorsPreviewFrame *container = handoverSeatContainer();
    if (!container)
        return;
    followSeatContainer(true);
    const QList<PreviewVideoHolder *> holders = container->getPreviewList();
    for (PreviewVideoHolder *holder : holders) {
        if (holder && holder->getUser())
            takeOver(holder);
    }
}

void ScreenshareVideoView::takeOver(PreviewVideoHolder *holder)
{
    if (holder->getUser()->isTeacher()) {
        // The first teacher seat is the own camera; later ones stay.
        if (!m_fixedHolder)
            takeOwnCamera(holder);
        return;
    }
    takeParticipant(holder);
}

void ScreenshareVideoView::takeOwnCamera(PreviewVideoHolder *holder)
{
    m_fixedHolder = holder;
    if (ICameraCapture *camera = cameraOf(holder))
        camera->setPreviewFrame(m_fixedSeat);
    connectPreviewHolderEvents(true, holder);
    updatePreviewHolderStatus(m_fixedSeat, holder);
}

SeatHolderItem *ScreenshareVideoView::takeParticipant(PreviewVideoHolder *holder)
{
    PlayerAdapter *player = playerOf(holder);
    if (!player)
        return nullptr;
    playAudioOnly(player);
    if (player->streamType() == StreamType_None || containVideoHolder(holder))
        return nullptr;
    auto *entry = new SeatHolderItem;
    entry->holder = holder;
    entry->order = m_entries.size();
    entry->userId = handoverUserIdOf(holder);
    m_entries.append(entry);
    return entry;
}

void ScreenshareVideoView::previewToSeats()
{
    qCDebug(lcShareStrip) << "ScreenshareVideoView::previewToSeats";
    if (ActorsPreviewFrame *container = handoverSeatContainer()) {
        followSeatContainer(false);
        for (PreviewVideoHolder *holder : container->getPreviewList())
            giveBack(holder);
    }
    connectPreviewHolderEvents(false, m_fixedHolder);
    m_fixedHolder = nullptr;
    dropEntries();
}

// The own camera's preview goes back to its seat's canvas; any other stream
// plays there again, its picture only while the canvas shows.
void ScreenshareVideoView::giveBack(PreviewVideoHolder *holder)
{
    if (!holder || !holder->getUser() || !holder->getVideoFrame())
        return;
    VideoCanvas *canvas = holder->getVideoFrame()->getVideoCanvas();
    if (!canvas)
        return;
    if (ICameraCapture *camera = cameraOf(holder)) {
        camera->setPreviewFrame(canvas);
        return;
    }
    PlayerAdapter *player = playerOf(holder);
    if (!player)
        return;
    player->setVideoFrame(canvas);
    if (canvas->isVisible())
        player->controlPlay(player->streamType());
    else
        playAudioOnly(player);
    player->resize();
    player->play();
}

void ScreenshareVideoView::dropEntries()
{
    for (SeatHolderItem *entry : qAsConst(m_entries))
        connectPreviewHolderEvents(false, entry->holder);
    qDeleteAll(m_entries);
    m_entries.clear();
}

void ScreenshareVideoView::slot_previewAdded(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    // The teacher's own seat rebuilt during the share: its camera stays in
    // the fixed seat rather than becoming a participant.
    const User *user = holder->getUser();
    if (user && user->isTeacher()) {
        takeOwnCamera(holder);
        return;
    }
    participantAdded(holder);
}

void ScreenshareVideoView::participantAdded(PreviewVideoHolder *holder)
{
    const QString userId = handoverUserIdOf(holder);
    SeatHolderItem *known = nullptr;
    for (SeatHolderItem *entry : qAsConst(m_entries)) {
        if (entry->userId == userId) {
            known = entry;
            break;
        }
    }
    bool wasShown = false;
    if (known) {
        // A rebuilt class-room seat keeps its place and its tile.
        if (PlayerAdapter *player = playerOf(holder))
            playAudioOnly(player);
        known->holder = holder;
        wasShown = known->shown;
    } else {
        takeParticipant(holder);
    }
    if (m_currentPage == m_pageCount - 1 || wasShown || m_pageCount <= 1)
        updateStudentsFrame();
}

void ScreenshareVideoView::slot_previewRemoved(const QString &actorId, const QString &actorType)
{
    Q_UNUSED(actorType)
    QList<SeatHolderItem *> removed;
    int next = 0;
    for (SeatHolderItem *entry : qAsConst(m_entries)) {
        if (entry->userId != actorId) {
            entry->order = next++;
            continue;
        }
        if (PlayerAdapter *player = playerOf(entry->holder))
            playAudioOnly(player);
        entry->order = -1;
        removed.append(entry);
    }
    bool refresh = m_pageCount == 1 || m_currentPage == m_pageCount - 1;
    for (SeatHolderItem *entry : qAsConst(removed)) {
        if (entry->shown) {
            entry->seat = nullptr;
            entry->shown = false;
            connectPreviewHolderEvents(false, entry->holder);
            refresh = true;
        }
        m_entries.removeOne(entry);
    }
    qDeleteAll(removed);
    if (refresh)
        updateStudentsFrame();
}

void ScreenshareVideoView::studentSeatRender(PreviewVideoHolder *holder, SeatRenderFrame *tile)
{
    PlayerAdapter *player = playerOf(holder);
    if (!player)
        return;
    player->setVideoFrame(tile);
    if (!tile) {
        playAudioOnly(player);
        return;
    }
    player->controlPlay(player->streamType());
    player->resize();
    player->play();
    updatePreviewHolderStatus(tile, holder);
}

void ScreenshareVideoView::updatePreviewHolderStatus(SeatRenderFrame *tile,
                                                     PreviewVideoHolder *holder)
{
    if (!tile || !holder)
        return;
    const User *user = holder->getUser();
    const QString userId = handoverUserIdOf(holder);
    const bool self = isOwnUser(userId);
    UserManager *users = UserManager::soleInstance;
    const UserState *state = nullptr;
    if (users)
        state = self ? users->getSelfState() : users->getUserState(userId);
    const bool online = self || (state && state->isOnline());
    tile->setNameText(user ? user->name : QString());
    tile->setRewardText(state ? state->getStarNum() : 0);
    slot_onStreamDeviceStatusUpdated(userId, StreamType_Video, holder->getVideoStatus());
    slot_onStreamDeviceStatusUpdated(userId, StreamType_Audio, holder->getAudioStatus());
    tile->setNetStatus(online);
}

void ScreenshareVideoView::trtcResetPreview()
{
    const StreamContextManager *engines = StreamContextManager::manager;
    if (!engines || engines->currentStreamService != QLatin1String("trtc"))
        return;
    const int ratio = getDevicePixelRatio(this);
    if (ratio == m_pixelRatio)
        return;
    m_pixelRatio = ratio;
    restartStream(m_fixedHolder);
    for (const SeatHolderItem *entry : qAsConst(m_entries))
        restartStream(entry->holder);
}

void ScreenshareVideoView::restartStream(PreviewVideoHolder *holder)
{
    QObject *stream = holder ? holder->getStream() : nullptr;
    if (auto *capture = qobject_cast<CaptureAdapter *>(stream)) {
        capture->stop();
        capture->start();
    } else if (auto *player = qobject_cast<PlayerAdapter *>(stream)) {
        player->stop();
        player->play();
    }
}
