// The container's floating and gather seats. A strip seat that floats goes
// through three places: in the strip (its holder in previews), floating (the
// strip seat widget gone, its holder parked in floatPreviewHolders or, for a
// fixed seat, left vacant in previews; the floating seat showing the stream
// through a holder of its own) and back in the strip (the parked holder gets
// a new seat widget, the floating seat is closed). The teacher's moves leave
// as signals that the teacher's board sends to the students, whose boards
// replay them through the same operations.

#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewcontainer/actorspreviewframe_p.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "model/classentry.h"
#include "model/user.h"
#include "profile.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QCursor>

using namespace seatcontainer;

namespace {

bool isOwnSeat(const QString &userId)
{
    const User *self = currentUser();
    return self && appcontext::classController() && self->id == userId;
}

} // namespace

PreviewVideoHolder *ActorsPreviewFrame::getFloatActorPreview(const QString &userId,
                                                             StreamType type) const
{
    for (const QPointer<FloatPreviewFrame> &frame : floatPreviews) {
        PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
        if (holder && floatingUserId(frame) == userId && holder->getStreamType() == type)
            return holder;
    }
    return nullptr;
}

FloatPreviewFrame *ActorsPreviewFrame::getFloatPreviewFrameByID(const QString &userId) const
{
    for (const QPointer<FloatPreviewFrame> &frame : floatPreviews) {
        if (frame && frame->getPreviewHolder() && floatingUserId(frame) == userId)
            return frame;
    }
    ClassController *controller = appcontext::classController();
    if (!controller || !controller->isGatherMode())
        return nullptr;
    for (const QPointer<FloatPreviewFrame> &frame : gatherPreviews) {
        if (!frame) {
            qCDebug(lcSeatContainer) << "gather previewframe is null";
            continue;
        }
        if (frame->getPreviewHolder() && floatingUserId(frame) == userId)
            return frame;
    }
    return nullptr;
}

FloatPreviewFrame *ActorsPreviewFrame::createFloatPreviewFrame(QWidget *parent,
                                                               QList<QWidget *> dropTargets)
{
    auto *frame = new FloatPreviewFrame(parent, std::move(dropTargets));
    connectFloatFrameSignals(frame);
    return frame;
}

void ActorsPreviewFrame::connectFloatFrameSignals(FloatPreviewFrame *frame)
{
    if (!frame)
        return;
    // Queued: the seat goes back after the frame's own event handling ended.
    connect(frame,
            &FloatPreviewFrame::signal_doubleClickFloatFrame,
            this,
            &ActorsPreviewFrame::onDoubleClickFloatPreviewFrame,
            Qt::QueuedConnection);
    connect(frame, &FloatPreviewFrame::signal_onDrop, this, &ActorsPreviewFrame::onFloatDrop);
    connect(frame,
            &FloatPreviewFrame::signal_onGeometryChanged,
            this,
            &ActorsPreviewFrame::onFloatGeometryChanged);
}

FloatPreviewFrame *ActorsPreviewFrame::changePreviewToFloat(const QString &userId, StreamType type)
{
    ClassController *controller = appcontext::classController();
    if (controller && controller->isScreenSharing()) {
        popTipDialogWithKey(
                QStringLiteral("ShareScreenOnPlatformTipsText"), true, roomaccess::mainWindow());
        return nullptr;
    }
    PreviewVideoHolder *holder = getActorPreview(userId, type);
    if (!holder)
        return nullptr;

    const int mode = appMode();
    QWidget *strip = nullptr;
    if (mode == AppMode1vsN || mode == AppModeSmallClass) {
        strip = roomaccess::seatContainer();
        if (strip)
            strip->setProperty("objName", QStringLiteral("ActorsPreviewFrame"));
    } else {
        strip = roomaccess::exploreFrame();
        if (strip)
            strip->setProperty("objName", QStringLiteral("ExploreFrame"));
    }
    const QList<QWidget *> targets{strip, getFloatRegion()};

    QSize size(kFloatSeatWidth, kFloatSeatHeight);
    const User *self = currentUser();
    const QWidget *slideFrame = roomaccess::slideFrame();
    if (mode == AppModeSmallClass && self && self->isTeacher() && slideFrame) {
        const int height = int(slideFrame->height() * 7.0 / 20.0);
        size = QSize(height * 16 / 9, height);
    }

    FloatPreviewFrame *frame = createFloatPreviewFrame(roomaccess::mainWindow(), targets);
    floatPreviews.append(frame);
    QPoint topLeft;
    if (self && self->isTeacher()) {
        const QPoint cursor = QCursor::pos();
        topLeft = QPoint(cursor.x() - size.width() / 2, cursor.y() - size.height() / 2);
    } else if (const QWidget *window = roomaccess::mainWindow()) {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        topLeft = QPoint(origin.x() + window->width() / 2 - size.width() / 2,
                         origin.y() + window->height() / 2 - size.height() / 2);
    }
    frame->setGeometry(QRect(topLeft, size));

    // The floating seat takes the stream over before the strip seat lets go:
    // unbinding only releases a stream that still draws into the strip seat.
    frame->attachPreview(holder);
    removeActorPreviewInternal(holder, false);
    if (holder->isFixedSeat())
        holder->detachFromFixedSeat(true);
    else
        floatPreviewHolders.append(holder);

    const PreviewVideoHolder *floating = frame->getPreviewHolder();
    auto *capture = floating ? qobject_cast<CaptureAdapter *>(floating->getStream()) : nullptr;
    if (isOwnSeat(userId) && capture) {
        capture->setEncodedParameters(controller->getOnStageCaptureBitrate(),
                                      controller->getOnStageCaptureFps());
        capture->setEncodedResolution(controller->getOnStageResolution());
    }
    floatPreviewNumChanged();
    return frame;
}

void ActorsPreviewFrame::slot_dragPreview(const PreviewFrame *seat)
{
    if (debugLevelLog())
        qCDebug(lcSeatContainer) << "upplatform:ActorsPreviewFrame::slot_dragPreview:" << seat;
    const User *self = currentUser();
    const ClientContext *context = ClientContext::clientContext;
    if (!self || !self->isTeacher() || !context || !context->currentClass
        || context->currentClass->status != 2)
        return;
    if (Profile::instance()->getString(QStringLiteral("ui.preview.draggable"),
                                       QStringLiteral("true"))
        == QLatin1String("false"))
        return;
    const int mode = appMode();
    if (mode == AppModeLargeClass
        && context->getParameter(QStringLiteral("forbidMaxTeacherVideo")) == QLatin1String("true"))
        return;
    const auto found = std::find_if(previews.cbegin(), previews.cend(), [seat](const auto *holder) {
        return holder->getVideoFrame() == seat;
    });
    PreviewVideoHolder *holder = found == previews.cend() ? nullptr : *found;
    if (!holder || !holder->getStream()) {
        qCDebug(lcSeatContainer) << "upplatform:ActorsPreviewFrame::slot_dragPreview:previewHolder "
                                    "is null";
        return;
    }
    if (mode == AppModeLargeClass && holder->getVideoStatus() != StreamDeviceStatus_Normal)
        return;
    const User *user = holder->getUser();
    if (mode == AppModeSmallClass && !(user && user->isTeacher())
        && getUpPlatformStudentNum(true) >= getMaxiableFloatPreview()) {
        roomaccess::popOutOfMaxAuthorizeStreamNumHint(getMaxiableFloatPreview());
        return;
    }
    FloatPreviewFrame *frame
            = changePreviewToFloat(user ? user->id : QString(), holder->getStreamType());
    if (debugLevelLog())
        qCDebug(lcSeatContainer)
                << "upplatform:ActorsPreviewFrame::slot_dragPreview:create floatpreview:" << frame;
    if (!frame)
        return;
    if (PreviewFrame *stripSeat = holder->getVideoFrame())
        stripSeat->setDragStop();
    frame->setGrabMouse(true);
    frame->setDragingFalg(true);
}

void ActorsPreviewFrame::onFloatDrop(QWidget *target,
                                     const FloatPreviewFrame *frame,
                                     bool firstDrop)
{
    qCDebug(lcSeatContainer) << "upplatform:ActorsPreviewFrame::onFloatDrop:" << frame;
    const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
    if (target != getFloatRegion() || !firstDrop || !holder)
        return;
    if (debugLevelLog())
        qCDebug(lcSeatContainer)
                << "upplatform:ActorsPreviewFrame::onFloatDrop:emit signal_changePreviewToFloat";
    Q_EMIT signal_changePreviewToFloat(holder, floatingUserId(frame), holder->getStreamType());
}

void ActorsPreviewFrame::onFloatGeometryChanged(const FloatPreviewFrame *frame, QRect geometry)
{
    const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
    QWidget *region = getFloatRegion();
    if (!holder || !region)
        return;
    const QRect mapped(region->mapFromGlobal(geometry.topLeft()), geometry.size());
    Q_EMIT signal_floatPreviewGeometryChanged(
            floatingUserId(frame), holder->getStreamType(), mapped);
}

void ActorsPreviewFrame::changeFloatGeometry(const QString &userId, StreamType type, QRect geometry)
{
    for (const QPointer<FloatPreviewFrame> &frame : qAsConst(floatPreviews)) {
        const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
        if (holder && floatingUserId(frame) == userId && holder->getStreamType() == type) {
            frame->forceMoveGeometry(getFloatRegion(), geometry);
            return;
        }
    }
}

void ActorsPreviewFrame::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    qCDebug(lcSeatContainer) << "upplatform:ActorsPreviewFrame::onDoubleClickFloatPreviewFrame:"
                             << frame;
    const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
    if (!holder)
        return;
    const QString userId = floatingUserId(frame);
    const StreamType type = holder->getStreamType();
    changeFloatToPreview(userId, type);
    Q_EMIT signal_changeFloatToPreview(userId, type);
}

void ActorsPreviewFrame::changeFloatToPreview(const QString &userId, StreamType type)
{
    const auto entry = std::find_if(
            floatPreviews.cbegin(),
            floatPreviews.cend(),
            [&](const QPointer<FloatPreviewFrame> &frame) {
                const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
                return holder && floatingUserId(frame) == userId && holder->getStreamType() == type;
            });
    if (entry == floatPreviews.cend())
        return;
    FloatPreviewFrame *frame = *entry;
    FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(userId);
    const PreviewVideoHolder *floating = frame->getPreviewHolder();
    User *user = floating->getUser();
    QObject *stream = floating->getStream();
    const VideoSourceType source = floating->getVideoSource();
    const StreamType streamType = floating->getStreamType();

    for (PreviewVideoHolder *parked : QList<PreviewVideoHolder *>(floatPreviewHolders)) {
        if (parked->isFixedSeat() && parked->getUser() == user) {
            floatPreviewHolders.removeOne(parked);
            break;
        }
        if (isSeatOf(parked, userId, streamType)) {
            previews.append(parked);
            floatPreviewHolders.removeOne(parked);
            break;
        }
    }

    PreviewVideoHolder *holder = addActorPreview(user, stream, source, streamType);
    if (!holder) {
        closeLeakedFrame(frame);
        floatPreviews.removeAll(frame);
        qCDebug(lcSeatContainer)
                << "upplatform:ActorsPreviewFrame::changeFloatToPreview:previewHolder is null:"
                << frame;
        return;
    }
    PreviewFrame *seat = holder->getVideoFrame();
    auto *camera = dynamic_cast<ICameraCapture *>(holder->getStream());
    if (seat && holder->getVideoSource() == VideoSourceCapture && camera)
        camera->setPreviewFrame(seat->getVideoCanvas());
    auto *capture = qobject_cast<CaptureAdapter *>(holder->getStream());
    ClassController *controller = appcontext::classController();
    if (isOwnSeat(userId) && capture) {
        capture->setEncodedParameters(controller->getPreviewCaptureBitrate(),
                                      controller->getPreviewCaptureFps());
        capture->setEncodedResolution(controller->getPreviewResolution());
    }
    if (seat) {
        seat->enableHandupEffect(true);
        if (isFrameShow(userId))
            seat->setVisible(true);
        holder->render();
    }
    if (holder->isFixedSeat())
        holder->detachFromFixedSeat(false);
    frame->detachPreview();
    frame->close();
    frame->deleteLater();
    floatPreviews.removeAll(frame);
    qCDebug(lcSeatContainer) << "upplatform:ActorsPreviewFrame::changeFloatToPreview:remove "
                                "floatPreview:"
                             << frame;
    floatPreviewNumChanged();
}

void ActorsPreviewFrame::changeAllFloatToPreview()
{
    for (const QPointer<FloatPreviewFrame> &frame :
         QList<QPointer<FloatPreviewFrame>>(floatPreviews))
        onDoubleClickFloatPreviewFrame(frame);
    floatPreviews.clear();
    floatPreviewNumChanged();
}

void ActorsPreviewFrame::removeFloatActorPreview(const QString &userId, StreamType type)
{
    const auto entry = std::find_if(floatPreviews.cbegin(),
                                    floatPreviews.cend(),
                                    [&](const QPointer<FloatPreviewFrame> &frame) {
                                        const PreviewVideoHolder *holder
                                                = frame ? frame->getPreviewHolder() : nullptr;
                                        return holder && isSeatOf(holder, userId, type);
                                    });
    if (entry == floatPreviews.cend())
        return;
    FloatPreviewFrame *frame = *entry;
    frame->getPreviewHolder()->setVideoFrame(nullptr);
    closeLeakedFrame(frame);
    floatPreviews.removeAll(frame);
    // The parked strip holder has no seat to return to: it goes too.
    const auto parked = std::find_if(floatPreviewHolders.cbegin(),
                                     floatPreviewHolders.cend(),
                                     [&](const PreviewVideoHolder *holder) {
                                         const User *user = holder->getUser();
                                         return (user ? user->id : QString()) == userId
                                                && holder->getStreamType() == type;
                                     });
    if (parked != floatPreviewHolders.cend()) {
        PreviewVideoHolder *holder = *parked;
        floatPreviewHolders.removeOne(holder);
        if (!previews.contains(holder)) {
            holder->reset();
            delete holder;
        }
    }
    floatPreviewNumChanged();
}

void ActorsPreviewFrame::removeGatherActorPreview(const QString &userId, StreamType type)
{
    qCDebug(lcSeatContainer).nospace()
            << "Gather::ActorsPreviewFrame::removeGatherActorPreview:actorId:" << userId
            << ",streamType:" << type;
    const auto entry = std::find_if(gatherPreviews.cbegin(),
                                    gatherPreviews.cend(),
                                    [&](const QPointer<FloatPreviewFrame> &frame) {
                                        const PreviewVideoHolder *holder
                                                = frame ? frame->getPreviewHolder() : nullptr;
                                        return holder && isSeatOf(holder, userId);
                                    });
    if (entry == gatherPreviews.cend()) {
        qCDebug(lcSeatContainer).nospace()
                << "Gather::ActorsPreviewFrame::removeGatherActorPreview:actorId:" << userId
                << " not found";
        return;
    }
    FloatPreviewFrame *frame = *entry;
    frame->getPreviewHolder()->setVideoFrame(nullptr);
    closeLeakedFrame(frame);
    gatherPreviews.removeAll(frame);
    qCDebug(lcSeatContainer)
            << "Gather::ActorsPreviewFrame::removeGatherActorPreview:gather frame delete actorId:"
            << userId;
}
