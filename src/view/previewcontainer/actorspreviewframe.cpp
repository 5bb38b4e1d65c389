#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewcontainer/actorspreviewframe_p.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "profile.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QBoxLayout>
#include <QLoggingCategory>
#include <QMap>
#include <QResizeEvent>

#include <algorithm>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcSeatContainer, "classdesk.view.seatcontainer")

namespace seatcontainer {

bool isSeatOf(const PreviewVideoHolder *holder, const QString &userId, StreamType type)
{
    const User *user = holder->getUser();
    return user && user->id == userId && holder->getStreamType() == type;
}

bool isSeatOf(const PreviewVideoHolder *holder, const QString &userId)
{
    const User *user = holder->getUser();
    return user && user->id == userId;
}

QString floatingUserId(const FloatPreviewFrame *frame)
{
    const PreviewVideoHolder *holder = frame->getPreviewHolder();
    const User *user = holder ? holder->getUser() : nullptr;
    return user ? user->id : QString();
}

} // namespace seatcontainer

using namespace seatcontainer;

ActorsPreviewFrame::ActorsPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("actorsFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
}

ActorsPreviewFrame::~ActorsPreviewFrame()
{
    qDeleteAll(previews);
    for (PreviewVideoHolder *holder : qAsConst(floatPreviewHolders)) {
        if (!previews.contains(holder))
            delete holder;
    }
}

void ActorsPreviewFrame::setupWithoutCreate()
{
    testEnvDlgAssert(QStringLiteral("ActorsPreviewFrame::setupWithoutCreate() not allowed"));
}

void ActorsPreviewFrame::setStudents(const QList<User *> &students)
{
    qCDebug(lcSeatContainer) << "ActorsPreviewFrame::setStudents:" << students.size();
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
        connectHover(seat);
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
    const auto found = std::find_if(previews.cbegin(), previews.cend(), [&](const auto *holder) {
        return isSeatOf(holder, userId, type);
    });
    return found == previews.cend() ? nullptr : *found;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreview(const QString &userId) const
{
    const auto found = std::find_if(previews.cbegin(), previews.cend(), [&](const auto *holder) {
        return isSeatOf(holder, userId);
    });
    return found == previews.cend() ? nullptr : *found;
}

PreviewVideoHolder *ActorsPreviewFrame::getActorPreview(const PreviewFrame *seat) const
{
    for (PreviewVideoHolder *holder : previews) {
        if (holder->getVideoFrame() == seat)
            return holder;
    }
    for (const QPointer<FloatPreviewFrame> &frame : floatPreviews) {
        PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
        if (holder && holder->getVideoFrame() == seat)
            return holder;
    }
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->classController || !context->classController->isGatherMode())
        return nullptr;
    for (const QPointer<FloatPreviewFrame> &frame : gatherPreviews) {
        if (!frame) {
            qCDebug(lcSeatContainer) << "gatherPreviews is null";
            continue;
        }
        PreviewVideoHolder *holder = frame->getPreviewHolder();
        if (holder && holder->getVideoFrame() == seat)
            return holder;
    }
    return nullptr;
}

PreviewFrame *ActorsPreviewFrame::getPreviewFrameByID(const QString &userId) const
{
    // A user's seats sort alike; of those that show a stream, the camera's
    // comes first, then the screen's, then any other.
    const auto rank = [](StreamType type) {
        return (type & StreamType_Video) ? 0 : (type & StreamType_Screen) ? 1 : 2;
    };
    const PreviewVideoHolder *best = nullptr;
    for (const PreviewVideoHolder *holder : previews) {
        if (!isSeatOf(holder, userId) || holder->getVideoSource() == VideoSourceNone)
            continue;
        if (!best || rank(holder->getStreamType()) < rank(best->getStreamType()))
            best = holder;
    }
    return best ? best->getVideoFrame() : nullptr;
}

void ActorsPreviewFrame::updateUserState(const UserState *state)
{
    if (!state)
        return;
    for (const PreviewVideoHolder *holder : qAsConst(previews)) {
        if (isSeatOf(holder, state->getId()) && holder->getVideoFrame())
            holder->getVideoFrame()->updateUserState(state);
    }
    for (const QPointer<FloatPreviewFrame> &frame : qAsConst(floatPreviews)) {
        const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
        if (holder && holder->getVideoFrame() && floatingUserId(frame) == state->getId())
            holder->getVideoFrame()->updateUserState(state);
    }
}

void ActorsPreviewFrame::removeActorPreview(const QString &userId, StreamType type)
{
    if (PreviewVideoHolder *holder = getActorPreview(userId, type)) {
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
    // The user's floating and gather seats leave with the strip seat.
    removeFloatActorPreview(userId, type);
    removeGatherActorPreview(userId, type);
}

void ActorsPreviewFrame::changeToCoreVideoRemoveActorPreview(const PreviewVideoHolder *holder)
{
    removeActorPreviewInternal(holder, true);
}

void ActorsPreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy)
{
    if (!holder)
        return;
    auto *own = const_cast<PreviewVideoHolder *>(holder);
    const User *user = holder->getUser();
    if (!previews.contains(own)) {
        if (user)
            removeFloatActorPreview(user->id, holder->getStreamType());
        return;
    }
    if (holder->isFixedSeat()) {
        qCDebug(lcSeatContainer).nospace()
                << "upplatform:removeActorPreviewInternal:fix seat:" << holder
                << ",user:" << (user ? user->id : QString());
        vacateFixedSeat(own, user ? user->id : QString());
        return;
    }
    qCDebug(lcSeatContainer) << "upplatform:removeActorPreviewInternal:not fix seat";
    PreviewFrame *seat = holder->getVideoFrame();
    own->setVideoFrame(nullptr);
    dropSeatWidget(seat);
    previews.removeOne(own);
    if (destroy) {
        qCDebug(lcSeatContainer) << "upplatform:removeActorPreviewInternal:destroyPreview";
        own->reset();
        delete own;
    }
}

void ActorsPreviewFrame::vacateFixedSeat(PreviewVideoHolder *holder, const QString &userId)
{
    PreviewFrame *seat = holder->getVideoFrame();
    dropStream(holder);
    if (holder->getUser() && holder->getUser()->isStudent() && UserManager::soleInstance)
        holder->setUser(UserManager::soleInstance->getStudent(userId));
    if (!seat)
        return;
    seat->reset();
    seat->showSeat();
    seat->updateUserSeatStatus(PreviewSeatStatusFrame::UserStatus_Left);
    seat->showPreviewFrameBar(false);
}

void ActorsPreviewFrame::dropStream(PreviewVideoHolder *holder)
{
    holder->unbindVideoFrame();
    holder->setVideoSource(VideoSourceNone, nullptr);
    holder->setStreamType(StreamType_None);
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

void ActorsPreviewFrame::connectHover(PreviewFrame *seat)
{
    disconnectHover(seat);
    connect(seat, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame);
    connect(seat, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame);
}

void ActorsPreviewFrame::disconnectHover(PreviewFrame *seat)
{
    disconnect(seat, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame);
    disconnect(seat, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame);
}

void ActorsPreviewFrame::closeLeakedFrame(FloatPreviewFrame *frame)
{
    frame->detachPreview();
    frame->disconnect();
    frame->close();
    frame->deleteLater();
}

void ActorsPreviewFrame::reset()
{
    // The bar may sit on a seat deleted below: it lets go of it first.
    detachPreviewControlBar();
    for (PreviewVideoHolder *holder : std::exchange(floatPreviewHolders, {})) {
        if (previews.contains(holder))
            continue;
        holder->reset();
        delete holder;
    }
    for (const QPointer<FloatPreviewFrame> &frame : std::exchange(floatPreviews, {})) {
        if (!frame)
            continue;
        qCDebug(lcSeatContainer) << "Clean Leaked FloatPreviewFrame";
        closeLeakedFrame(frame);
    }
    for (const QPointer<FloatPreviewFrame> &frame : std::exchange(gatherPreviews, {})) {
        if (!frame)
            continue;
        qCDebug(lcSeatContainer) << "Clean Leaked gatherPreviews";
        closeLeakedFrame(frame);
    }
    for (PreviewVideoHolder *holder : std::exchange(previews, {})) {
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
    focusSwitching = false;
}

bool ActorsPreviewFrame::wideSeats()
{
    return Profile::instance()->getString(QStringLiteral("ui.preview.aspectRatio"),
                                          QStringLiteral("4:3"))
           == QLatin1String("16:9");
}

int ActorsPreviewFrame::seatHeightFor(int width)
{
    return int(width * (wideSeats() ? 0.5625 : 0.75));
}

PreviewFrame *ActorsPreviewFrame::createActorPreviewFrame()
{
    auto *seat = new PreviewFrame(this, false);
    seat->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    seat->setFixedWidth(width());
    seat->setFixedHeight(seatHeightFor(width()));
    connect(seat,
            &PreviewFrame::signal_doubleClicked,
            this,
            &ActorsPreviewFrame::doubleClickedPreview);
    connect(seat,
            &PreviewFrame::signal_onDragingStart,
            this,
            &ActorsPreviewFrame::slot_dragPreview);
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

void ActorsPreviewFrame::resizePreviewFrames()
{
    for (const PreviewVideoHolder *holder : qAsConst(previews)) {
        PreviewFrame *seat = holder->getVideoFrame();
        if (!seat)
            continue;
        seat->resize();
        auto *player = qobject_cast<PlayerAdapter *>(holder->getStream());
        if (holder->getVideoSource() == VideoSourcePlayer && player)
            player->resize();
    }
}

QWidget *ActorsPreviewFrame::getFloatRegion()
{
    return roomaccess::contentFrame();
}

void ActorsPreviewFrame::slot_showRandomRollCallStudent(QString userId, bool show)
{
    Q_UNUSED(userId)
    Q_UNUSED(show)
}

void ActorsPreviewFrame::onEnterPreviewFrame(PreviewFrame *seat)
{
    if (!seat || !previewControlBar)
        return;
    PreviewVideoHolder *holder = getActorPreview(seat);
    if (holder && holder->getStream())
        previewControlBar->attach(holder);
}

void ActorsPreviewFrame::onLeftPreviewFrame(PreviewFrame *seat)
{
    if (!seat || !previewControlBar)
        return;
    if (PreviewVideoHolder *holder = getActorPreview(seat))
        previewControlBar->detach(holder);
}

PreviewControlBar *ActorsPreviewFrame::createPreviewControlBar()
{
    auto *bar = new PreviewControlBar(roomaccess::mainWindow(), nullptr);
    bar->setup();
    bar->hide();
    return bar;
}

void ActorsPreviewFrame::detachPreviewControlBar()
{
    if (previewControlBar)
        previewControlBar->endDetach();
}

void ActorsPreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass && context->currentClass->status != 2)
        return;
    if (Profile::instance()->getString(QStringLiteral("ui.preview.primaryable"),
                                       QStringLiteral("true"))
        != QLatin1String("true"))
        return;
    const int appMode = context ? context->appMode : AppMode1vs1;
    if (appMode == AppModeLargeClass
        && context->getParameter(QStringLiteral("forbidMaxTeacherVideo")) == QLatin1String("true"))
        return;
    const auto found
            = std::find_if(previews.cbegin(), previews.cend(), [frame](const auto *holder) {
                  return holder->getVideoFrame() == frame;
              });
    if (found == previews.cend() || !(*found)->getStream())
        return;
    const PreviewVideoHolder *holder = *found;
    const User *self = appcontext::currentUser();
    if (appMode == AppModeSmallClass && self && self->isTeacher()
        && !upToPlatformOK(holder->getUser(), true))
        return;
    focusSwitching = true;
    Q_EMIT signal_focusPreview(holder);
    focusSwitching = false;
    QMap<QString, QString> properties{
            {QStringLiteral("onstage_type"), QStringLiteral("onstage_double_click")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Onstage_Click"), properties);
}

int ActorsPreviewFrame::getUpPlatformStudentNum(bool includeCoreVideo) const
{
    int count = floatPreviews.size();
    const User *self = appcontext::currentUser();
    const QString selfId = self ? self->id : QString();
    if (getFloatActorPreview(selfId, StreamType(StreamType_Video | StreamType_Audio)))
        --count;
    if (!includeCoreVideo)
        return count;
    if (roomaccess::isCoreVideoRunning())
        ++count;
    if (roomaccess::isActorCoreVideoRunning(selfId))
        --count;
    return count;
}

bool ActorsPreviewFrame::upToPlatformOK(const User *user, bool fromDoubleClick)
{
    if (user && user->isTeacher())
        return true;
    const int onStage = getUpPlatformStudentNum(!fromDoubleClick);
    if (onStage < getMaxiableFloatPreview())
        return true;
    roomaccess::popOutOfMaxAuthorizeStreamNumHint(getMaxiableFloatPreview());
    return false;
}

void ActorsPreviewFrame::getUpPlatformStudentsID(QList<QString> &ids) const
{
    for (const QPointer<FloatPreviewFrame> &frame : floatPreviews) {
        if (frame && frame->getPreviewHolder())
            ids.append(floatingUserId(frame));
    }
}
