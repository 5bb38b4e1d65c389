#include "view/previewcontainer/actorspreviewframe.h"

#include "model/user.h"
#include "model/usermanager.h"
#include "profile.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The seat height for a width, at the profile's seat aspect ratio.
int seatHeightFor(int width)
{
    const bool wide = Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                                     QStringLiteral("4:3"))
                      == QLatin1String("16:9");
    return int(width * (wide ? 0.5625 : 0.75));
}

bool isSeatOf(const PreviewVideoHolder *holder, const QString &userId, StreamType type)
{
    const User *user = holder->getUser();
    return user && user->id == userId && holder->getStreamType() == type;
}

} // namespace

ActorsPreviewFrame::~ActorsPreviewFrame()
{
    qDeleteAll(previews);
}

PreviewVideoHolder *ActorsPreviewFrame::addActorPreview(const User *user,
                                                        QObject *stream,
                                                        VideoSourceType source,
                                                        StreamType type)
{
    if (!user || !stream || source == VideoSourceNotSeated)
        return nullptr;
    PreviewVideoHolder *holder = findActorPreview(user, type);
    if (!holder) {
        holder = new PreviewVideoHolder(
                const_cast<User *>(user), source, stream, nullptr, type, false);
        previews.append(holder);
    } else if (holder->isFixedSeat()) {
        holder->detachFromFixedSeat(false);
    }
    if (!holder->getVideoFrame()) {
        PreviewFrame *seat = createActorPreviewFrame();
        holder->setVideoFrame(seat);
    }
    sortListItem(holder);
    return holder;
}

PreviewVideoHolder *ActorsPreviewFrame::findActorPreview(const User *user, StreamType type) const
{
    if (!user)
        return nullptr;
    if (PreviewVideoHolder *holder = getActorPreview(user->id, type))
        return holder;
    // A vacant seat: a holder whose user was never set or is gone.
    const auto vacant = std::find_if(previews.cbegin(), previews.cend(), [](const auto *holder) {
        return !holder->getUser();
    });
    return vacant == previews.cend() ? nullptr : *vacant;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreview(const QString &userId,
                                                        StreamType type) const
{
    for (PreviewVideoHolder *holder : previews) {
        if (isSeatOf(holder, userId, type))
            return holder;
    }
    return nullptr;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreview(const PreviewFrame *seat) const
{
    for (PreviewVideoHolder *holder : previews) {
        if (holder->getVideoFrame() == seat)
            return holder;
    }
    return nullptr;
}

void ActorsPreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    const QList<PreviewVideoHolder *> holders = previews;
    const auto found = std::find_if(holders.cbegin(), holders.cend(), [&](const auto *holder) {
        return isSeatOf(holder, userId, type);
    });
    if (found != holders.cend()) {
        PreviewVideoHolder *holder = *found;
        if (holder->isFixedSeat()) {
            vacateFixedSeat(holder, userId);
        } else {
            PreviewFrame *seat = holder->getVideoFrame();
            holder->reset();
            dropSeatWidget(seat);
            previews.removeOne(holder);
            delete holder;
        }
    }
    // The user's floating seat leaves with the strip seat.
    removeFloatActorPreview(userId, type);
}

void ActorsPreviewFrame::vacateFixedSeat(PreviewVideoHolder *holder, const QString &userId)
{
    PreviewFrame *seat = holder->getVideoFrame();
    holder->unbindVideoFrame();
    holder->setVideoSource(VideoSourceNone, nullptr);
    holder->setStreamType(StreamType_None);
    if (holder->getUser() && holder->getUser()->isStudent() && UserManager::soleInstance)
        holder->setUser(UserManager::soleInstance->getStudent(userId));
    if (!seat)
        return;
    seat->reset();
    seat->showSeat();
    seat->updateUserSeatStatus(PreviewSeatStatusFrame::UserStatus_Left);
    seat->showPreviewFrameBar(false);
}

void ActorsPreviewFrame::dropSeatWidget(PreviewFrame *seat)
{
    if (!seat)
        return;
    seat->disconnect();
    if (previewLayout)
        previewLayout->removeWidget(seat);
    seat->deleteLater();
}

void ActorsPreviewFrame::reset()
{
    const QList<PreviewVideoHolder *> holders = std::exchange(previews, {});
    for (PreviewVideoHolder *holder : holders) {
        PreviewFrame *seat = holder->getVideoFrame();
        holder->reset();
        // A fixed seat's widget stays in the layout for the next class.
        if (!holder->isFixedSeat() && seat) {
            seat->disconnect();
            if (previewLayout)
                previewLayout->removeWidget(seat);
            delete seat;
        }
        delete holder;
    }
}

PreviewFrame *ActorsPreviewFrame::createActorPreviewFrame()
{
    auto *seat = new PreviewFrame(this, false);
    seat->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seat->setFixedWidth(width());
    seat->setFixedHeight(seatHeightFor(width()));
    return seat;
}

void ActorsPreviewFrame::sortListItem(PreviewVideoHolder *holder)
{
    Q_UNUSED(holder) // every key is read afresh
    // The teacher first, then by numeric id; a holder whose user is gone
    // sorts last rather than by a key gone with the user.
    const auto key = [](const PreviewVideoHolder *seat) {
        const User *user = seat->getUser();
        if (!user)
            return std::numeric_limits<qint64>::max();
        return user->isTeacher() ? qint64(-1) : qint64(user->id.toInt());
    };
    std::stable_sort(previews.begin(), previews.end(), [&key](const auto *a, const auto *b) {
        return key(a) < key(b);
    });
    auto *box = qobject_cast<QBoxLayout *>(previewLayout);
    if (!box)
        return;
    for (int i = 0; i < previews.size(); ++i) {
        if (PreviewFrame *seat = previews.at(i)->getVideoFrame())
            box->insertWidget(i, seat);
    }
}

void ActorsPreviewFrame::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (PreviewFrame *seat = holder->getVideoFrame())
            seat->resize();
    }
}
