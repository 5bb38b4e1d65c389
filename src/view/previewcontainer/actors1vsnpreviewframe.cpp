#include "view/previewcontainer/actors1vsnpreviewframe.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/floatpreviewcontrolbar.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QEvent>
#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <utility>

Q_LOGGING_CATEGORY(lcSeatRow, "classdesk.view.seatrow")

namespace {

// The user's state when the registry keeps users; null otherwise.
UserState *stateOf(const QString &userId)
{
    return UserManager::soleInstance ? UserManager::soleInstance->getUserState(userId) : nullptr;
}

} // namespace

PreviewBoxLayout::PreviewBoxLayout(Actors1vsNPreviewFrame *owner)
    : m_owner(owner)
{}

void PreviewBoxLayout::setGeometry(const QRect &rect)
{
    QHBoxLayout::setGeometry(rect);
    if (rect.width() == m_lastWidth)
        return;
    m_lastWidth = rect.width();
    m_owner->resizePreviewFrames();
}

bool sortStudentById(const User *a, const User *b)
{
    return a->id.toInt() < b->id.toInt();
}

Actors1vsNPreviewFrame::Actors1vsNPreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    previewControlBar = createPreviewControlBar();
    gatherControlBar = createPreviewControlBar();
    floatControlBar = new FloatPreviewControlBar(roomaccess::mainWindow(), nullptr);
    floatControlBar->setup();
    floatControlBar->hide();
}

Actors1vsNPreviewFrame::~Actors1vsNPreviewFrame()
{
    // The bars live under the main window, which outlives the row.
    for (QWidget *bar : {static_cast<QWidget *>(previewControlBar),
                         static_cast<QWidget *>(gatherControlBar),
                         static_cast<QWidget *>(floatControlBar)}) {
        if (bar)
            bar->deleteLater();
    }
}

void Actors1vsNPreviewFrame::setup()
{
    if (previewLayout)
        return;
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(this);
    outer->addStretch(1);
    outer->addWidget(row);
    outer->addStretch(1);
    auto *layout = new PreviewBoxLayout(this);
    layout->setSpacing(seatSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setFixedHeight(seatHeight);
    previewLayout = layout;
}

PreviewVideoHolder *Actors1vsNPreviewFrame::addActorPreview(const User *user,
                                                            QObject *stream,
                                                            VideoSourceType source,
                                                            StreamType type)
{
    if (!user || !stream)
        return nullptr;
    PreviewVideoHolder *holder = ActorsPreviewFrame::addActorPreview(user, stream, source, type);
    if (!holder)
        return nullptr;
    previewCountChanged();
    return holder;
}

void Actors1vsNPreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreview(userId, type);
    if (previews.size() != before)
        previewCountChanged();
}

void Actors1vsNPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder,
                                                        bool destroy)
{
    const int before = previews.size();
    ActorsPreviewFrame::removeActorPreviewInternal(holder, destroy);
    if (previews.size() != before)
        previewCountChanged();
}

void Actors1vsNPreviewFrame::previewCountChanged()
{
    Q_EMIT signal_previewNumChanged(previews.size());
    adjustPreviewFrameSize();
}

void Actors1vsNPreviewFrame::reset()
{
    ActorsPreviewFrame::reset();
    for (PreviewControlBar *bar :
         {previewControlBar, gatherControlBar, static_cast<PreviewControlBar *>(floatControlBar)}) {
        if (bar)
            bar->enableControl(true);
    }
    m_layoutWidgets.clear();
    previewCountChanged();
}

void Actors1vsNPreviewFrame::adjustPreviewFrameSize()
{
    if (previews.isEmpty())
        return;
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *seat = holder->getVideoFrame();
        if (!seat)
            continue;
        seat->setFixedSize(seatWidth, seatHeight);
        if (previewLayout)
            previewLayout->setAlignment(seat, Qt::AlignVCenter);
    }
    setFixedHeight(seatHeight);
}

void Actors1vsNPreviewFrame::sortListItem(PreviewVideoHolder *holder)
{
    UserManager *users = UserManager::soleInstance;
    const User *user = holder ? holder->getUser() : nullptr;
    // A student seated without a roster entry still gets a place in the row.
    if (users && user && user->isStudent() && !users->getStudent(user->id))
        users->addStudent(user->id, user->name, QString(), QString());
    QList<User *> students = users ? users->getStudents() : QList<User *>();
    std::stable_sort(students.begin(), students.end(), sortStudentById);
    const auto seatOf = [this](const std::function<bool(const User *)> &matches) {
        const auto found = std::find_if(previews.cbegin(), previews.cend(), [&](const auto *seat) {
            return seat->getUser() && matches(seat->getUser());
        });
        return found == previews.cend() ? nullptr : *found;
    };
    // Even places go left of the teacher, outwards; odd places right.
    QList<PreviewVideoHolder *> row;
    for (int i = 0; i < students.size(); i += 2) {
        const QString id = students.at(i)->id;
        if (PreviewVideoHolder *seat = seatOf([&id](const User *u) { return u->id == id; }))
            row.prepend(seat);
    }
    if (PreviewVideoHolder *teacher = seatOf([](const User *u) { return u->isTeacher(); }))
        row.append(teacher);
    for (int i = 1; i < students.size(); i += 2) {
        const QString id = students.at(i)->id;
        if (PreviewVideoHolder *seat = seatOf([&id](const User *u) { return u->id == id; }))
            row.append(seat);
    }
    if (!previewLayout)
        return;
    for (const QPointer<QWidget> &placed : qAsConst(m_layoutWidgets)) {
        if (placed)
            previewLayout->removeWidget(placed);
    }
    m_layoutWidgets.clear();
    auto *box = static_cast<QBoxLayout *>(previewLayout);
    for (PreviewVideoHolder *seated : qAsConst(row)) {
        if (PreviewFrame *seat = seated->getVideoFrame()) {
            box->addWidget(seat);
            m_layoutWidgets.append(seat);
        }
    }
}

void Actors1vsNPreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    ActorsPreviewFrame::doubleClickedPreview(frame);
    // The const seat is one of ours: reach it through its holder.
    const PreviewVideoHolder *holder = frame ? getActorPreview(frame) : nullptr;
    if (PreviewFrame *seat = holder ? holder->getVideoFrame() : nullptr)
        seat->enableHandupEffect(false);
}

QWidget *Actors1vsNPreviewFrame::getFloatRegion()
{
    return roomaccess::slideFrame();
}

// --- Floating seats ---

FloatPreviewFrame *Actors1vsNPreviewFrame::changePreviewToFloat(const QString &userId,
                                                                StreamType type)
{
    const PreviewVideoHolder *strip = getActorPreview(userId, type);
    if (PreviewFrame *seat = strip ? strip->getVideoFrame() : nullptr)
        seat->enableHandupEffect(false);
    FloatPreviewFrame *frame = ActorsPreviewFrame::changePreviewToFloat(userId, type);
    if (!frame)
        return nullptr;
    frame->setBorder(0);
    const bool wide = wideSeats();
    frame->setScale(wide ? 16 : 4, wide ? 9 : 3);
    if (PreviewFrame *seat = frame->getPreviewFrame())
        seat->updateUserState(stateOf(userId));
    connect(frame,
            &FloatPreviewFrame::signal_enter,
            this,
            &Actors1vsNPreviewFrame::onEnterFloatPreviewFrame);
    connect(frame,
            &FloatPreviewFrame::signal_left,
            this,
            &Actors1vsNPreviewFrame::onLeftFloatPreviewFrame);
    connect(frame,
            &FloatPreviewFrame::signal_onDragingMove,
            this,
            &Actors1vsNPreviewFrame::onFloatPreviewFrameDraging);
    // The teacher arranges the floating seats by hand; everyone else follows
    // the automatic arrangement.
    const User *self = ClientContext::clientContext
                               ? ClientContext::clientContext->currentUser.data()
                               : nullptr;
    FloatPreviewAutoAdjustMgr::instance()->addFloatSeatInfo(
            userId, true, frame, !(self && self->isTeacher()));
    return frame;
}

PreviewFrame *Actors1vsNPreviewFrame::createActorPreviewFrame()
{
    PreviewFrame *seat = ActorsPreviewFrame::createActorPreviewFrame();
    connectHover(seat);
    return seat;
}

FloatPreviewFrame *Actors1vsNPreviewFrame::createFloatPreviewFrame(QWidget *parent,
                                                                   QList<QWidget *> dropTargets)
{
    QWidget *overlay = roomaccess::transparentLayer();
    auto *frame = new FloatPreviewFrame(overlay ? overlay : parent, std::move(dropTargets));
    connectFloatFrameSignals(frame);
    connect(frame,
            &FloatPreviewFrame::signal_onDetachPreview,
            this,
            &Actors1vsNPreviewFrame::onFloatPreviewFrameDetachPreview);
    return frame;
}

void Actors1vsNPreviewFrame::changeFloatToPreview(const QString &userId, StreamType type)
{
    qCDebug(lcSeatRow).noquote() << "upplatform:Actors1vsNPreviewFrame::changeFloatToPreview:"
                                 << userId;
    ActorsPreviewFrame::changeFloatToPreview(userId, type);
    const PreviewVideoHolder *strip = getActorPreview(userId, type);
    if (PreviewFrame *seat = strip ? strip->getVideoFrame() : nullptr)
        seat->updateUserState(stateOf(userId));
}

void Actors1vsNPreviewFrame::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    PreviewFrame *seat = holder ? holder->getVideoFrame() : nullptr;
    if (!seat)
        return;
    if (const User *user = holder->getUser())
        seat->updateUserState(stateOf(user->id));
}

bool Actors1vsNPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (is5SeatsLayout()) {
        if (const PreviewVideoHolder *moved = detachBarFromMovedSeat(watched, event))
            qCDebug(lcSeatRow) << metaObject()->className() << "eventFilter: seat_position changed:"
                               << (moved->getUser() ? moved->getUser()->id : QString());
    }
    return ActorsPreviewFrame::eventFilter(watched, event);
}

const PreviewVideoHolder *Actors1vsNPreviewFrame::detachBarFromMovedSeat(QObject *watched,
                                                                         const QEvent *event)
{
    if (event->type() != QEvent::Move || !previewControlBar)
        return nullptr;
    auto *seat = qobject_cast<PreviewFrame *>(watched);
    PreviewVideoHolder *holder = seat ? getActorPreview(seat) : nullptr;
    if (!holder || !holder->getStream() || previewControlBar->getPreview() != holder)
        return nullptr;
    previewControlBar->detach(holder);
    return holder;
}

void Actors1vsNPreviewFrame::attachBarTo(PreviewControlBar *bar, PreviewVideoHolder *holder)
{
    if (bar && holder && holder->getStream())
        bar->attach(holder);
}

void Actors1vsNPreviewFrame::detachBarFrom(PreviewControlBar *bar, PreviewFrame *seat) const
{
    if (PreviewVideoHolder *holder = bar && seat ? getActorPreview(seat) : nullptr)
        bar->detach(holder);
}

void Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame)
{
    if (PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr)
        if (floatControlBar)
            floatControlBar->detach(holder);
    ActorsPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}

void Actors1vsNPreviewFrame::onEnterFloatPreviewFrame(PreviewFrame *seat)
{
    attachBarTo(floatControlBar, seat ? getActorPreview(seat) : nullptr);
}

void Actors1vsNPreviewFrame::onLeftFloatPreviewFrame(PreviewFrame *seat)
{
    detachBarFrom(floatControlBar, seat);
}

void Actors1vsNPreviewFrame::onFloatPreviewFrameDetachPreview(PreviewVideoHolder *holder)
{
    if (holder && floatControlBar)
        floatControlBar->detach(holder);
}

void Actors1vsNPreviewFrame::onFloatPreviewFrameDraging(const FloatPreviewFrame *frame)
{
    if (frame && floatControlBar)
        floatControlBar->hideBar(frame->getPreviewHolder());
}

// --- Gather seats ---

FloatPreviewFrame *Actors1vsNPreviewFrame::checkExistGatherFloatPreview(const QString &userId,
                                                                        StreamType type) const
{
    for (const QPointer<FloatPreviewFrame> &frame : gatherPreviews) {
        const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
        const User *user = holder ? holder->getUser() : nullptr;
        if (user && user->id == userId && holder->getStreamType() == type)
            return frame;
    }
    return nullptr;
}

FloatPreviewFrame *Actors1vsNPreviewFrame::changePreviewToGather(const QString &userId,
                                                                 StreamType type)
{
    PreviewVideoHolder *holder = getActorPreview(userId, type);
    if (!holder) {
        qCDebug(lcSeatRow)
                << "Gather::Actors1vsNPreviewFrame::changePreviewToGather:preview is null";
        return nullptr;
    }
    if (FloatPreviewFrame *existing = checkExistGatherFloatPreview(userId, type)) {
        qCDebug(lcSeatRow) << "Gather::Actors1vsNPreviewFrame::changePreviewToGather:floatFrame "
                              "already exist,use it";
        if (PreviewVideoHolder *shown = existing->getPreviewHolder())
            shown->render();
        existing->hide();
        return existing;
    }

    FloatPreviewFrame *frame = createGatherPreviewFrame(roomaccess::mainWindow(), {});
    UserState *state = stateOf(userId);
    // The gather scene has no hand to lower: the raised hand goes down.
    if (state)
        state->setHandup(false);
    connect(frame,
            &FloatPreviewFrame::signal_enter,
            this,
            &Actors1vsNPreviewFrame::onEnterGatherPreviewFrame);
    connect(frame,
            &FloatPreviewFrame::signal_left,
            this,
            &Actors1vsNPreviewFrame::onLeftGatherPreviewFrame);
    if (const QWidget *window = roomaccess::mainWindow()) {
        const QPoint centre = window->mapToGlobal(QPoint(0, 0))
                              + QPoint(window->width() / 2, window->height() / 2);
        frame->setGeometry(centre.x() - gatherSeatWidth / 2,
                           centre.y() - gatherSeatHeight / 2,
                           gatherSeatWidth,
                           gatherSeatHeight);
    }
    frame->attachPreview(holder);
    if (PreviewFrame *seat = frame->getPreviewFrame())
        seat->updateUserState(state);
    frame->hide();

    removeActorPreviewInternal(holder, false);
    if (holder->isFixedSeat())
        holder->detachFromFixedSeat(true);
    else
        floatPreviewHolders.append(holder);
    gatherPreviews.append(frame);
    qCDebug(lcSeatRow).noquote().nospace()
            << "Gather::Actors1vsNPreviewFrame::gatherPreviews::push_back:" << userId
            << ",floatFrame:" << frame;
    return frame;
}

void Actors1vsNPreviewFrame::unparkHolder(const QString &userId, StreamType type)
{
    for (PreviewVideoHolder *parked : QList<PreviewVideoHolder *>(floatPreviewHolders)) {
        const User *user = parked->getUser();
        if (!user || user->id != userId)
            continue;
        if (parked->isFixedSeat()) {
            floatPreviewHolders.removeOne(parked);
            return;
        }
        if (parked->getStreamType() == type) {
            previews.append(parked);
            floatPreviewHolders.removeOne(parked);
            return;
        }
    }
}

void Actors1vsNPreviewFrame::changeGatherToPreview(FloatPreviewFrame *frame)
{
    const PreviewVideoHolder *shown = frame ? frame->getPreviewHolder() : nullptr;
    User *user = shown ? shown->getUser() : nullptr;
    if (!user)
        return;
    const QString userId = user->id;
    QObject *stream = shown->getStream();
    const VideoSourceType source = shown->getVideoSource();
    const StreamType type = shown->getStreamType();

    unparkHolder(userId, type);
    PreviewVideoHolder *returned = addActorPreview(user, stream, source, type);
    if (!returned) {
        destroyGatherPreviewFrame(frame);
        qCDebug(lcSeatRow) << "Gather::Actors1vsNPreviewFrame::changeGatherToPreview:previewHolder "
                              "is null,just delete floatFrame";
        return;
    }
    showReturnedSeat(returned, userId);
    if (returned->isFixedSeat())
        returned->detachFromFixedSeat(false);
    destroyGatherPreviewFrame(frame);
}

void Actors1vsNPreviewFrame::showReturnedSeat(PreviewVideoHolder *holder, const QString &userId)
{
    PreviewFrame *seat = holder->getVideoFrame();
    if (!seat)
        return;
    // The own camera draws into the seat it is shown in.
    auto *capture = dynamic_cast<ICameraCapture *>(holder->getStream());
    if (holder->getVideoSource() == VideoSourceCapture && capture)
        capture->setPreviewFrame(seat->getVideoCanvas());
    seat->enableHandupEffect(true);
    if (isFrameShow(userId))
        seat->show();
    holder->render();
    seat->updateUserState(stateOf(userId));
}

void Actors1vsNPreviewFrame::destroyGatherPreviewFrame(FloatPreviewFrame *frame)
{
    qCDebug(lcSeatRow).nospace() << "Gather::Actors1vsNPreviewFrame::destroyGatherPreviewFrame:"
                                 << frame;
    if (!frame)
        return;
    const PreviewVideoHolder *shown = frame->getPreviewHolder();
    const User *user = shown ? shown->getUser() : nullptr;
    qCDebug(lcSeatRow).noquote().nospace()
            << "Gather::Actors1vsNPreviewFrame::destroyGatherPreviewFrame:userId:"
            << (user ? user->id : QString());
    frame->detachPreview();
    frame->close();
    frame->deleteLater();
    const auto found = std::find(gatherPreviews.begin(), gatherPreviews.end(), frame);
    if (found != gatherPreviews.end())
        gatherPreviews.erase(found);
}

void Actors1vsNPreviewFrame::changeGaherToPreviewEnd()
{
    for (const QPointer<FloatPreviewFrame> &frame : std::exchange(gatherPreviews, {})) {
        if (!frame)
            continue;
        PreviewVideoHolder *shown = frame->getPreviewHolder();
        const User *user = shown ? shown->getUser() : nullptr;
        if (user)
            shown->setVideoFrame(nullptr);
        const QString streamType
                = shown ? QStringLiteral(",streamtype:%1").arg(int(shown->getStreamType()))
                        : QString();
        qCDebug(lcSeatRow).noquote().nospace()
                << "error:Gather::destroy abnormal GatherPreviewFrame:userId:"
                << (user ? user->id : QString()) << streamType;
        frame->detachPreview();
        frame->disconnect();
        frame->close();
        frame->deleteLater();
    }
}

FloatPreviewFrame *Actors1vsNPreviewFrame::createGatherPreviewFrame(QWidget *parent,
                                                                    QList<QWidget *> dropTargets)
{
    // Gather seats lie in the main window's overlay, whoever asks.
    QWidget *overlay = roomaccess::transparentLayer();
    auto *frame = new FloatPreviewFrame(overlay ? overlay : parent, dropTargets);
    frame->setUsedByGather();
    frame->setBorder(0);
    frame->setScale(16, 9);
    connect(frame,
            &FloatPreviewFrame::signal_onDetachPreview,
            this,
            &Actors1vsNPreviewFrame::onGatherPreviewFrameDetachPreview);
    return frame;
}

void Actors1vsNPreviewFrame::onEnterGatherPreviewFrame(PreviewFrame *seat)
{
    attachBarTo(gatherControlBar, seat ? getActorPreview(seat) : nullptr);
}

void Actors1vsNPreviewFrame::onLeftGatherPreviewFrame(PreviewFrame *seat)
{
    detachBarFrom(gatherControlBar, seat);
}

void Actors1vsNPreviewFrame::onGatherPreviewFrameDetachPreview(PreviewVideoHolder *holder)
{
    if (holder && gatherControlBar)
        gatherControlBar->detach(holder);
}
