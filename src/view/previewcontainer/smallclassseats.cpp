#include "view/previewcontainer/smallclassseats.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QBoxLayout>
#include <QMap>

#include <algorithm>

namespace SmallClassSeats {

namespace {

const char kLayoutKey[] = "smallClassLayout";

} // namespace

const User *self()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->currentUser.data() : nullptr;
}

bool smallClassTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeSmallClass && self() && self()->isTeacher();
}

bool classOngoing()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == 2;
}

const User *knownUser(const QString &userId)
{
    const UserManager *users = UserManager::soleInstance;
    if (!users)
        return nullptr;
    const User *user = users->getUser(userId);
    return user ? user : users->getStudent(userId);
}

int rememberedLayout()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->localData.value(QLatin1String(kLayoutKey)) == QLatin1String("0") ? 0
                                                                                                : 1;
}

void rememberLayout(int layoutType)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    context->localData.insert(QLatin1String(kLayoutKey), QString::number(layoutType));
    context->saveLocalData();
}

void reportLayoutApplied(bool fiveSeats)
{
    ReportUserOptWithParas(
            QStringLiteral("common"),
            QStringLiteral("54"),
            QStringLiteral("layout_change"),
            {{QStringLiteral("tolayout"), fiveSeats ? QStringLiteral("5") : QStringLiteral("16")}},
            QStringLiteral("teacher_layout_change_16_5"),
            0);
    QMap<QString, QString> properties{
            {QStringLiteral("layout"),
             fiveSeats ? QStringLiteral("layout_6") : QStringLiteral("layout_16")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Layout_Click"), properties);
}

void playFully(const VideoHolder *holder)
{
    if (auto *player = holder ? qobject_cast<PlayerAdapter *>(holder->getStream()) : nullptr)
        player->controlPlay(player->streamType());
}

void playOnPage(const QList<PreviewVideoHolder *> &holders, const StudentFrame *seat, bool show)
{
    const auto found = std::find_if(holders.cbegin(), holders.cend(), [seat](const auto *h) {
        return h->getVideoFrame() == seat->frame;
    });
    if (found == holders.cend() || !(*found)->getUser())
        return;
    // Off the page only the audio plays: hidden seats decode no video.
    if (auto *player = qobject_cast<PlayerAdapter *>((*found)->getStream()))
        player->controlPlay(show ? player->streamType() : StreamType(player->streamType() & 2));
}

int indexOfSeat(const Seats &seats, const PreviewFrame *frame)
{
    if (!frame)
        return -1;
    const auto found = std::find_if(seats.cbegin(), seats.cend(), [frame](const auto *seat) {
        return seat->frame == frame;
    });
    return found == seats.cend() ? -1 : int(found - seats.cbegin());
}

StudentFrame *seatOf(const Seats &seats, const PreviewVideoHolder *holder)
{
    const int index = indexOfSeat(seats, holder ? holder->getVideoFrame() : nullptr);
    return index < 0 ? nullptr : seats.at(index);
}

StudentFrame *allocSeat(Seats &seats, const QString &userId)
{
    const auto free = std::find_if(
            seats.begin(), seats.end(), [](const auto *seat) { return !seat->assigned; });
    if (free == seats.end())
        return nullptr;
    (*free)->userId = userId;
    (*free)->assigned = true;
    return *free;
}

int countInState(const Seats &seats, int state)
{
    return int(std::count_if(seats.cbegin(), seats.cend(), [state](const auto *seat) {
        return seat->state == state;
    }));
}

bool hasAwaySeat(const Seats &seats)
{
    return countInState(seats, StudentFrame::State_Away) > 0;
}

int nextSeatedIndex(const Seats &seats, int index, int skip)
{
    for (int i = index + 1; i < seats.size(); ++i) {
        if (i != skip && seats.at(i)->state == StudentFrame::State_Seated)
            return i;
    }
    return -1;
}

void putFrameToFront(Seats &seats, const PreviewFrame *frame)
{
    int own = -1;
    int firstAbsent = -1;
    for (int i = 0; i < seats.size(); ++i) {
        const StudentFrame *seat = seats.at(i);
        if (seat->frame == frame) {
            if (seat->state != StudentFrame::State_Absent)
                return;
            own = i;
        }
        if (firstAbsent < 0 && seat->state == StudentFrame::State_Absent)
            firstAbsent = i;
    }
    if (own >= 1 && firstAbsent >= 1 && own != firstAbsent)
        seats.swapItemsAt(own, firstAbsent);
}

void moveToStateRow(const StudentFrame *seat, const StateRows &rows)
{
    PreviewFrame *frame = seat->frame;
    switch (seat->state) {
    case StudentFrame::State_Seated:
        rows.away->removeWidget(frame);
        rows.absent->removeWidget(frame);
        rows.seated->removeWidget(frame);
        rows.seated->addWidget(frame);
        break;
    case StudentFrame::State_Away:
        rows.seated->removeWidget(frame);
        rows.absent->removeWidget(frame);
        if (rows.away->indexOf(frame) < 0)
            rows.away->addWidget(frame);
        break;
    case StudentFrame::State_Absent:
        rows.seated->removeWidget(frame);
        rows.away->removeWidget(frame);
        rows.absent->removeWidget(frame);
        rows.absent->addWidget(frame);
        break;
    default:
        break;
    }
}

void layOutFiveSeatRow(Seats &seats, const StateRows &rows)
{
    exchangeSort(seats, [](const StudentFrame *a, const StudentFrame *b) {
        return a->fiveOrder < b->fiveOrder;
    });
    for (StudentFrame *seat : qAsConst(seats)) {
        switch (seat->state) {
        case StudentFrame::State_Away:
            rows.away->addWidget(seat->frame);
            break;
        case StudentFrame::State_Seated:
            rows.seated->addWidget(seat->frame);
            break;
        default:
            rows.absent->addWidget(seat->frame);
            break;
        }
        if (seat->state == StudentFrame::State_Absent) {
            seat->frame->hide();
            seat->visible = false;
        }
    }
}

PreviewVideoHolder *
fixedHolder(QList<PreviewVideoHolder *> &holders, User *user, PreviewFrame *seat)
{
    auto *holder
            = new PreviewVideoHolder(user, VideoSourceNone, nullptr, seat, StreamType_None, true);
    holder->setVideoFrame(seat);
    holder->render();
    holders.append(holder);
    return holder;
}

PreviewVideoHolder *seatTeacher(PreviewVideoHolder *&holder,
                                QList<PreviewVideoHolder *> &holders,
                                User *teacher,
                                VideoSourceType source,
                                QObject *stream,
                                StreamType type,
                                PreviewFrame *seat)
{
    if (!holder) {
        holder = new PreviewVideoHolder(teacher, source, stream, nullptr, type, true);
        holders.append(holder);
    }
    holder->setUser(teacher);
    if (!holder->getVideoFrame())
        holder->setVideoFrame(seat);
    seat->hideSeat();
    holder->getVideoFrame()->showPreviewFrameBar(true);
    return holder;
}

void resizeSeats(PreviewFrame *teacher,
                 QSize teacherSize,
                 std::initializer_list<const Seats *> lists,
                 QSize seatSize)
{
    if (teacher) {
        teacher->setFixedSize(teacherSize);
        teacher->updateSeatSize();
    }
    for (const Seats *seats : lists) {
        for (StudentFrame *seat : *seats) {
            seat->frame->setFixedSize(seatSize);
            seat->frame->updateSeatSize();
        }
    }
}

void hideSeatsForAMoment(QWidget *strip,
                         PreviewFrame *teacher,
                         std::initializer_list<const Seats *> lists)
{
    if (teacher)
        teacher->hideMeTemporary();
    for (const Seats *seats : lists) {
        for (StudentFrame *seat : *seats)
            seat->frame->hideMeTemporary();
    }
    strip->setWindowOpacity(0.0);
}

void recoverSeats(QWidget *strip, PreviewFrame *teacher, std::initializer_list<const Seats *> lists)
{
    if (teacher)
        teacher->recoverFromHide();
    for (const Seats *seats : lists) {
        for (StudentFrame *seat : *seats)
            seat->frame->recoverFromHide();
    }
    strip->setWindowOpacity(1.0);
}

void dropSeat(PreviewFrame *&seat, const std::function<void(QWidget *)> &takeOut)
{
    if (!seat)
        return;
    takeOut(seat);
    seat->hide();
    seat->deleteLater();
    seat = nullptr;
}

void dropSeats(std::initializer_list<Seats *> lists, const std::function<void(QWidget *)> &takeOut)
{
    for (Seats *seats : lists) {
        for (StudentFrame *seat : qAsConst(*seats))
            dropSeat(seat->frame, takeOut);
        qDeleteAll(*seats);
        seats->clear();
    }
}

void unmuteOnStage(StudentFrame *seat, const QString &userId)
{
    if (DeviceController *devices = appcontext::deviceController()) {
        if (seat)
            seat->downAudioMuted = devices->isAudioMuted(userId);
        devices->muteAudio(false, userId, true, false, true);
    }
    SmallClassGroupManager::instance()->studentSeatUpStatusChanged(userId);
}

void restoreAfterStage(const StudentFrame *seat, const QString &userId)
{
    DeviceController *devices = appcontext::deviceController();
    if (devices && !devices->isAudioMuted(userId))
        devices->muteAudio(seat && seat->downAudioMuted, userId, true, false, true);
    SmallClassGroupManager::instance()->studentSeatUpStatusChanged(userId);
}

} // namespace SmallClassSeats
