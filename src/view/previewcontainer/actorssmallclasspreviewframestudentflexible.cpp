#include "view/previewcontainer/actorssmallclasspreviewframestudentflexible.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "view/common/roomaccess.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewcontainer/seatpaging.h"
#include "view/previewcontainer/smallclassseats.h"
#include "view/previewframe/floatpreviewcontrolbar.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSmallClassStudentRow, "classdesk.view.smallclassstudentrow")

using namespace SmallClassSeats;

namespace {

const int kStudentSeatRowSpacing = 4;

QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(kStudentSeatRowSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

int maxStudents()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->getSmallClassMaxStudentNumber() : 0;
}

bool gatherModeOn()
{
    ClassController *controller = classController();
    return controller && controller->isGatherMode();
}

} // namespace

ActorsSmallClassPreviewFrameStudentFlexible::ActorsSmallClassPreviewFrameStudentFlexible(
        QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    m_nEasyLayoutStudentNum = getEasylayoutStudentNum();
    // As high as the seat row, never higher: the board's content row below
    // takes the rest, and the board is sized to what is left of it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_pFrame5 = new QFrame;
    m_pFrame5->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pFrame5->hide();
    auto *own = new QHBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_pFrame5);

    m_pPageFrame = new PreviewPageFrame(this);
    m_pPageFrame->setup();
    m_pPageFrame->hide();
    connect(m_pPageFrame,
            &PreviewPageFrame::signal_leftPageClick,
            this,
            &ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick);
    connect(m_pPageFrame,
            &PreviewPageFrame::signal_rightPageClick,
            this,
            &ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick);

    m_pMainRow = row();
    m_pMainRow->addStretch(1);
    for (QHBoxLayout **part :
         {&m_pTeacherRow, &m_pSelfRow, &m_pAwayRow, &m_pSeatedRow, &m_pAbsentRow, &m_pFillerRow}) {
        *part = row();
        m_pMainRow->addLayout(*part);
    }
    m_pMainRow->addWidget(m_pPageFrame);
    m_pMainRow->addStretch(1);
    m_pFrame5->setLayout(m_pMainRow);
}

ActorsSmallClassPreviewFrameStudentFlexible::~ActorsSmallClassPreviewFrameStudentFlexible()
{
    reset();
}

PreviewFrame *ActorsSmallClassPreviewFrameStudentFlexible::createSeat()
{
    PreviewFrame *seat = createActorPreviewFrame();
    seat->setParent(m_pFrame5);
    seat->setFixedSize(m_nSeatWidth, m_nSeatHeight);
    seat->setBFirstShow(true);
    return seat;
}

void ActorsSmallClassPreviewFrameStudentFlexible::setup()
{
    if (m_bSetup)
        return;
    m_nSelfIndex = -1;
    m_bSetup = true;
    m_pTeacherFrame = createSeat();
    // Asked again on every pass: the maximum may change while seats are made.
    for (int i = 0; i < maxStudents(); ++i) {
        auto *seat = new StudentFrame;
        seat->state = StudentFrame::State_Absent;
        seat->frame = createSeat();
        seat->frame->updateUserSeatStatus(StudentFrame::State_Absent);
        m_listStudentFrames.append(seat);
    }
    if (m_nEasyLayoutStudentNum >= 2) {
        for (int i = 0; i < m_nEasyLayoutStudentNum - 1; ++i) {
            auto *filler = new StudentFrame;
            filler->state = StudentFrame::State_Absent;
            filler->frame = createSeat();
            filler->frame->hide();
            filler->frame->updateUserSeatStatus(StudentFrame::State_Absent);
            filler->frame->setStyleSheet(QStringLiteral("background:transparent;"));
            m_listFillerFrames.append(filler);
            m_pFillerRow->addWidget(filler->frame);
        }
    }

    m_pTeacherRow->addWidget(m_pTeacherFrame);
    updateLayoutStudentFrame();
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->state == StudentFrame::State_Absent) {
            seat->visible = false;
            seat->frame->hide();
        }
    }
    m_pFrame5->show();
    updateStudentSeatsShow5(0);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, seat->visible);
    roomaccess::adjustContentSizeAndPos();
    updatePageBtnPos();
}

void ActorsSmallClassPreviewFrameStudentFlexible::takeAsOwnSeat(int index)
{
    StudentFrame *seat = m_listStudentFrames.at(index);
    takeOutOfRows(seat->frame);
    m_pSelfRow->addWidget(seat->frame);
    m_nSelfIndex = index;
    m_pSelfFrame = seat->frame;
}

void ActorsSmallClassPreviewFrameStudentFlexible::takeOutOfRows(QWidget *seat)
{
    for (QHBoxLayout *part :
         {m_pTeacherRow, m_pSelfRow, m_pAwayRow, m_pSeatedRow, m_pAbsentRow, m_pFillerRow})
        part->removeWidget(seat);
}

void ActorsSmallClassPreviewFrameStudentFlexible::setStudents(const QList<User *> &students)
{
    if (m_nStudentNum > 0)
        reset();
    setup();
    const int max = maxStudents();
    m_nStudentNum = students.size();
    qCInfo(lcSmallClassStudentRow)
            << "ActorsSmallClassPreviewFrameStudentFlexible::setStudents:" << m_nStudentNum;
    if (m_nStudentNum > max) {
        qCWarning(lcSmallClassStudentRow) << "-- exceed out the max number:" << max;
        m_nStudentNum = max;
    }
    const User *me = self();
    for (int i = 0; i < m_nStudentNum && i < m_listStudentFrames.size(); ++i) {
        User *student = students.at(i);
        StudentFrame *seat = m_listStudentFrames.at(i);
        fixedHolder(previews, student, seat->frame);
        seat->assigned = true;
        if (student)
            seat->userId = student->id;
        seat->frame->setBFirstShow(true);
        if (student && me && student->id == me->id && m_nSelfIndex == -1) {
            takeAsOwnSeat(i);
        } else {
            takeOutOfRows(seat->frame);
            m_pAbsentRow->addWidget(seat->frame);
        }
    }
}

PreviewVideoHolder *ActorsSmallClassPreviewFrameStudentFlexible::addActorPreview(
        const User *user, QObject *stream, VideoSourceType source, StreamType type)
{
    if (gatherModeOn())
        qCInfo(lcSmallClassStudentRow)
                << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::addActorPreview:"
                << (user ? user->id : QString());
    if (!user || !stream)
        return nullptr;
    setup();
    auto *actor = const_cast<User *>(user);
    PreviewVideoHolder *holder = getActorPreview(user->id);
    if (user->isTeacher()) {
        holder = seatTeacher(
                m_pTeacherHolder, previews, actor, source, stream, type, m_pTeacherFrame);
        m_strTeacherId = user->id;
    } else {
        if (!holder) {
            if (m_nStudentNum >= maxStudents())
                return nullptr;
            StudentFrame *seat = allocSeat(m_listStudentFrames, user->id);
            if (!seat)
                return nullptr;
            if (UserManager::soleInstance)
                UserManager::soleInstance->addStudent(user->id, user->name, QString(), QString());
            holder = fixedHolder(previews, actor, seat->frame);
            ++m_nStudentNum;
            m_listTempStudentIds.append(user->id);
            const User *me = self();
            if (me && me->id == user->id && m_nSelfIndex == -1)
                takeAsOwnSeat(indexOfSeat(m_listStudentFrames, seat->frame));
        } else if (holder->isFixedSeat()) {
            holder->detachFromFixedSeat(false);
        }
        holder->setUser(actor);
        holder->getVideoFrame()->hideSeat();
        holder->getVideoFrame()->showPreviewFrameBar(true);
        putFrameToFront(m_listStudentFrames, holder->getVideoFrame());
        setStudentState(holder, StudentFrame::State_Seated, true);
        resortStudentList();
    }
    holder->setVideoSource(source, stream);
    holder->setStreamType(type);
    holder->getVideoFrame()->enableHandupEffect(true);
    updateStudentSeatsShow5(0);
    Q_EMIT signal_previewAdded(holder);
    return holder;
}

// Absent seats go behind the others, the own seat to the front.
void ActorsSmallClassPreviewFrameStudentFlexible::resortStudentList()
{
    std::stable_partition(
            m_listStudentFrames.begin(), m_listStudentFrames.end(), [](const StudentFrame *seat) {
                return seat->state != StudentFrame::State_Absent;
            });
    const int own = indexOfSeat(m_listStudentFrames, m_pSelfFrame);
    if (own < 0)
        return;
    m_listStudentFrames.move(own, 0);
    m_nSelfIndex = 0;
}

void ActorsSmallClassPreviewFrameStudentFlexible::setStudentState(const PreviewVideoHolder *holder,
                                                                  int state,
                                                                  bool visible)
{
    const int index = indexOfSeat(m_listStudentFrames, holder ? holder->getVideoFrame() : nullptr);
    if (index >= 0) {
        StudentFrame *seat = m_listStudentFrames.at(index);
        seat->state = state;
        if (state == StudentFrame::State_Seated) {
            seat->frame->hideSeat();
        } else {
            seat->frame->showSeat();
            if (index == m_nDownStudentShowStartIndex && index != m_nSelfIndex) {
                const int next = nextSeatedIndex(m_listStudentFrames, index, m_nSelfIndex);
                m_nDownStudentShowStartIndex
                        = next >= 0 ? next
                                    : downStudentStartIndex(0, m_nEasyLayoutStudentNum - 1, 0);
            }
        }
        seat->frame->setVisible(visible);
        seat->visible = visible;
        if (state == StudentFrame::State_Absent)
            seat->frame->updateActorName();
        seat->frame->updateUserSeatStatus(state);
    }
    updateLayoutStudentFrame();
}

void ActorsSmallClassPreviewFrameStudentFlexible::updateLayoutStudentFrame()
{
    // The own seat stands in a row of its own.
    for (const StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->frame != m_pSelfFrame)
            moveToStateRow(seat, {m_pAwayRow, m_pSeatedRow, m_pAbsentRow});
    }
}

void ActorsSmallClassPreviewFrameStudentFlexible::setActorFrameVisible(StudentFrame *seat,
                                                                       bool show)
{
    playOnPage(previews, seat, show);
}

int ActorsSmallClassPreviewFrameStudentFlexible::downStudentStartIndex(int first,
                                                                       int count,
                                                                       int direction) const
{
    return SeatPaging::downStudentStartIndex(
            m_listStudentFrames, first, count, direction, m_nSelfIndex);
}

int ActorsSmallClassPreviewFrameStudentFlexible::pageCapacity() const
{
    const bool ownAway = m_nSelfIndex >= 0 && m_nSelfIndex < m_listStudentFrames.size()
                         && m_listStudentFrames.at(m_nSelfIndex)->state == StudentFrame::State_Away;
    // On stage, the own seat counts among the away seats.
    return ownAway ? m_nEasyLayoutStudentNum : m_nEasyLayoutStudentNum - 1;
}

void ActorsSmallClassPreviewFrameStudentFlexible::updateStudentSeatsShow5(int direction)
{
    if (m_nDownStudentShowStartIndex == m_nSelfIndex)
        ++m_nDownStudentShowStartIndex;
    for (const QList<StudentFrame *> *seats : {&m_listFillerFrames, &m_listStudentFrames}) {
        for (StudentFrame *seat : *seats)
            seat->visible = false;
    }
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        seat->frame->updateSeatSize();

    const int capacity = pageCapacity();
    int away = 0;
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->state == StudentFrame::State_Away)
            seat->visible = away++ < capacity;
    }
    const int seated = countInState(m_listStudentFrames, StudentFrame::State_Seated);
    StudentFrame *own = m_nSelfIndex >= 0 && m_nSelfIndex < m_listStudentFrames.size()
                                ? m_listStudentFrames.at(m_nSelfIndex)
                                : nullptr;
    if (away < capacity) {
        const int places = capacity - away;
        int &start = m_nDownStudentShowStartIndex;
        if (direction != 0)
            start = downStudentStartIndex(start, places, direction);
        if (away + seated <= m_nEasyLayoutStudentNum || start >= away + seated)
            start = 1;
        if (appcontext::inExperienceLesson()) {
            start = 0;
        } else if (start < 0) {
            qCWarning(lcSmallClassStudentRow) << "error error error error"
                                              << "updateStudentSeatsShow5";
            start = 0;
        }
        int shown = 0;
        for (int i = start; i < m_listStudentFrames.size(); ++i) {
            StudentFrame *seat = m_listStudentFrames.at(i);
            if (seat == own || seat->state != StudentFrame::State_Seated)
                continue;
            seat->visible = shown < places;
            shown = qMin(shown + 1, places);
        }
        if (shown < places && away + seated > m_nEasyLayoutStudentNum) {
            for (int i = 0; i < places - shown && i < m_listFillerFrames.size(); ++i)
                m_listFillerFrames.at(i)->visible = true;
        }
    } else {
        for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
            if (seat->state != StudentFrame::State_Away)
                seat->visible = false;
        }
    }
    if (own)
        own->visible = true;
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, seat->visible);
    for (const QList<StudentFrame *> *seats : {&m_listStudentFrames, &m_listFillerFrames}) {
        for (StudentFrame *seat : *seats)
            seat->frame->setVisible(seat->visible);
    }
    QTimer::singleShot(1, this, [this] {
        if (!m_pTeacherFrame)
            return;
        for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
            if (seat->frame->isVisible())
                seat->frame->show();
        }
        m_pTeacherFrame->show();
        updatePageBtnPos();
    });
}

void ActorsSmallClassPreviewFrameStudentFlexible::updatePageBtnPos()
{
    if (!m_pPageFrame)
        return;
    const SeatPaging::PageButtons buttons = SeatPaging::fiveSeatPageButtons(
            m_listStudentFrames, pageCapacity(), indexOfSeat(m_listStudentFrames, m_pSelfFrame));
    if (!buttons.shown) {
        m_pPageFrame->hide();
        return;
    }
    m_pPageFrame->setLeftBtnEnable(buttons.left);
    m_pPageFrame->setRightBtnEnable(buttons.right);
    m_pPageFrame->show();
}

void ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick()
{
    if (m_nDownStudentShowStartIndex == 0)
        return;
    qCInfo(lcSmallClassStudentRow)
            << "ActorsSmallClassPreviewFrameStudentFlexible::onPrePreviewPageClick:"
            << m_nDownStudentShowStartIndex;
    updateStudentSeatsShow5(-1);
}

void ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick()
{
    qCInfo(lcSmallClassStudentRow)
            << "ActorsSmallClassPreviewFrameStudentFlexible::onNextPreviewPageClick:"
            << m_nDownStudentShowStartIndex;
    updateStudentSeatsShow5(1);
}

void ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreview(const QString &userId,
                                                                     StreamType type)
{
    qCInfo(lcSmallClassStudentRow).nospace()
            << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreview:actorId:"
            << userId << ",streamType:" << type;
    if (PreviewVideoHolder *holder = getActorPreview(userId)) {
        const int index = indexOfSeat(m_listStudentFrames, holder->getVideoFrame());
        if (index >= 0) {
            m_listStudentFrames.at(index)->frame->hide();
            m_listStudentFrames.at(index)->visible = false;
        }
        setStudentState(holder, StudentFrame::State_Absent, false);
        resortStudentList();
        // The seat moved behind the others: the same classmates stay on the page.
        if (index >= 0 && index < m_nDownStudentShowStartIndex)
            --m_nDownStudentShowStartIndex;
        if (m_listTempStudentIds.contains(userId))
            removeTempSeat(holder);
    }
    if (m_strTeacherId == userId && m_pTeacherFrame) {
        m_pTeacherFrame->hideShareScreen();
        m_pTeacherFrame->showSeat();
        m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Absent);
        m_pTeacherFrame->updateActorName();
    }
    Actors1vsNPreviewFrame::removeActorPreview(userId, type);
    updateStudentSeatsShow5(0);
    const User *removed
            = UserManager::soleInstance ? UserManager::soleInstance->getUser(userId) : nullptr;
    Q_EMIT signal_previewRemoved(userId, removed ? removed->type : QString());
}

void ActorsSmallClassPreviewFrameStudentFlexible::removeTempSeat(PreviewVideoHolder *holder)
{
    const QString userId = holder->getUser() ? holder->getUser()->id : QString();
    qCInfo(lcSmallClassStudentRow)
            << "ActorsSmallClassPreviewFrameStudentFlexible::removeTempSeat:" << userId;
    m_listTempStudentIds.removeOne(userId);
    --m_nStudentNum;
    if (StudentFrame *seat = seatOf(m_listStudentFrames, holder))
        seat->assigned = false;
    previews.removeOne(holder);
    holder->reset();
    delete holder;
}

void ActorsSmallClassPreviewFrameStudentFlexible::removeActorPreviewInternal(
        const PreviewVideoHolder *holder, bool destroy)
{
    if (holder == m_pTeacherHolder && destroy)
        m_pTeacherHolder = nullptr;
    Actors1vsNPreviewFrame::removeActorPreviewInternal(holder, destroy);
    updateStudentSeatsShow5(0);
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeToCoreVideoRemoveActorPreview(
        const PreviewVideoHolder *holder)
{
    // Only a holder fixed to its seat outlives the removal.
    const bool stays = holder && holder->isFixedSeat();
    ActorsPreviewFrame::changeToCoreVideoRemoveActorPreview(holder);
    if (stays)
        setStudentState(holder, StudentFrame::State_Absent, true);
    updateStudentSeatsShow5(0);
}

// Stage and core video.

FloatPreviewFrame *
ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToFloat(const QString &userId,
                                                                  StreamType type)
{
    PreviewVideoHolder *holder = getActorPreview(userId, type);
    FloatPreviewFrame *frame
            = holder ? Actors1vsNPreviewFrame::changePreviewToFloat(userId, type) : nullptr;
    if (!frame)
        return nullptr;
    if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame) {
        m_pTeacherFrame->showSeat();
        m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Away);
    } else {
        setStudentState(holder, StudentFrame::State_Away, true);
    }
    updateStudentSeatsShow5(0);
    playFully(frame->getPreviewHolder());
    return frame;
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeFloatToPreview(const QString &userId,
                                                                       StreamType type)
{
    const bool stageWasFull
            = countInState(m_listStudentFrames, StudentFrame::State_Away) == pageCapacity();
    Actors1vsNPreviewFrame::changeFloatToPreview(userId, type);
    if (stageWasFull) {
        if (const PreviewVideoHolder *holder = getActorPreview(userId, type))
            m_nDownStudentShowStartIndex
                    = qMax(0, indexOfSeat(m_listStudentFrames, holder->getVideoFrame()));
    }
    updateStudentSeatsShow5(0);
}

void ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToCoreVideo(
        const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setStudentState(holder, StudentFrame::State_Away, true);
    updateStudentSeatsShow5(0);
    if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame)
        m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Away);
    if (PreviewFrame *seat = holder->getVideoFrame())
        seat->enableHandupEffect(false);
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeCoreVideoToPreview(
        PreviewVideoHolder *holder)
{
    if (holder) {
        setStudentState(holder, StudentFrame::State_Seated, false);
        updateStudentSeatsShow5(0);
    }
    Actors1vsNPreviewFrame::changeCoreVideoToPreview(holder);
}

// Gather mode.

FloatPreviewFrame *
ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToGather(const QString &userId,
                                                                   StreamType type)
{
    qCInfo(lcSmallClassStudentRow)
            << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changePreviewToGather";
    if (!getActorPreview(userId, type)) {
        qCWarning(lcSmallClassStudentRow) << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::"
                                             "changePreviewToGather:preview is null";
        return nullptr;
    }
    FloatPreviewFrame *frame = Actors1vsNPreviewFrame::changePreviewToGather(userId, type);
    if (frame)
        playFully(frame->getPreviewHolder());
    return frame;
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeGatherToPreview(FloatPreviewFrame *frame)
{
    qCInfo(lcSmallClassStudentRow)
            << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changeGatherToPreview";
    const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
    if (!holder || !holder->getUser()) {
        qCWarning(lcSmallClassStudentRow) << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::"
                                             "changeGatherToPreview:floatFrame not valid";
        return;
    }
    Actors1vsNPreviewFrame::changeGatherToPreview(frame);
}

void ActorsSmallClassPreviewFrameStudentFlexible::changeGaherToPreviewEnd()
{
    qCInfo(lcSmallClassStudentRow)
            << "Gather::ActorsSmallClassPreviewFrameStudentFlexible::changeGaherToPreviewEnd";
    updateStudentSeatsShow5(0);
    Actors1vsNPreviewFrame::changeGaherToPreviewEnd();
}

// Whole row.

void ActorsSmallClassPreviewFrameStudentFlexible::teahcerSeatShowImage(const QString &path)
{
    if (!m_pTeacherFrame)
        return;
    m_pTeacherFrame->showShareScreen(path);
    m_pTeacherFrame->showPreviewFrameBar(true);
}

void ActorsSmallClassPreviewFrameStudentFlexible::recoverTeacherSeatShowDefaultImage()
{
    if (m_pTeacherFrame)
        m_pTeacherFrame->hideSeat();
}

void ActorsSmallClassPreviewFrameStudentFlexible::hideAllSeatFrames()
{
    hideSeatsForAMoment(this, m_pTeacherFrame, {&m_listStudentFrames});
}

void ActorsSmallClassPreviewFrameStudentFlexible::recoverAllSeatFrames()
{
    recoverSeats(this, m_pTeacherFrame, {&m_listStudentFrames});
}

int ActorsSmallClassPreviewFrameStudentFlexible::getSpacing() const
{
    return m_pPageFrame->width() / 8 + 4;
}

void ActorsSmallClassPreviewFrameStudentFlexible::setFrameSize(int seatHeight)
{
    m_nSeatHeight = seatHeight;
    m_nSeatWidth = seatHeight * 16 / 9;
    const QSize size(m_nSeatWidth, m_nSeatHeight);
    resizeSeats(m_pTeacherFrame, size, {&m_listStudentFrames, &m_listFillerFrames}, size);
}

void ActorsSmallClassPreviewFrameStudentFlexible::slot_showRandomRollCallStudent(QString userId,
                                                                                 bool show)
{
    const PreviewVideoHolder *holder = getActorPreview(userId);
    PreviewFrame *seat = holder ? holder->getVideoFrame() : nullptr;
    if (!seat)
        return;
    seat->showRandomRollCallStyle(show);
    if (!show)
        return;
    const int index = indexOfSeat(m_listStudentFrames, seat);
    const int capacity = pageCapacity();
    const int away = countInState(m_listStudentFrames, StudentFrame::State_Away);
    const int seated = countInState(m_listStudentFrames, StudentFrame::State_Seated);
    int &start = m_nDownStudentShowStartIndex;
    if (away + seated <= capacity) {
        qCInfo(lcSmallClassStudentRow) << "slot_showRandomRollCallStudent: every seat on the page";
        start = 0;
        updateStudentSeatsShow5(0);
        return;
    }
    if (away >= capacity || index <= 0) {
        qCInfo(lcSmallClassStudentRow) << "slot_showRandomRollCallStudent: the page stays";
        return;
    }
    const int places = capacity - away;
    if (index < start) {
        start = qMax(0, start - (start - index + places - 1) / places * places);
    } else if (index >= start + places) {
        start = index - (index - start) % places;
    } else {
        qCInfo(lcSmallClassStudentRow) << "slot_showRandomRollCallStudent: already on the page";
        return;
    }
    qCInfo(lcSmallClassStudentRow) << "slot_showRandomRollCallStudent: the page starts at" << start;
    updateStudentSeatsShow5(0);
}

void ActorsSmallClassPreviewFrameStudentFlexible::reset()
{
    if (!m_pTeacherFrame)
        return;
    const auto takeOut = [this](QWidget *seat) {
        takeOutOfRows(seat);
    };
    dropSeat(m_pTeacherFrame, takeOut);
    dropSeats({&m_listStudentFrames, &m_listFillerFrames}, takeOut);
    m_pPageFrame->hide();
    Actors1vsNPreviewFrame::reset();
    m_pTeacherHolder = nullptr;
    m_pSelfFrame = nullptr;
    m_nSelfIndex = -1;
    m_strTeacherId.clear();
    m_listTempStudentIds.clear();
    m_nStudentNum = 0;
    m_nDownStudentShowStartIndex = 0;
    m_bSetup = false;
}
