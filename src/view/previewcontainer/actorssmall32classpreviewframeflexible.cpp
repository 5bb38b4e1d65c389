#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/previewcontainer/actorssmall32classteacherbtnframe.h"
#include "view/previewcontainer/layouttypeoperation.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewcontainer/smallclassseats.h"
#include "view/previewframe/floatpreviewcontrolbar.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSmallClassStrip, "classdesk.view.smallclassstrip")

using namespace SmallClassSeats;

namespace {

const char kSeatOrderKey[] = "studentseatorder";
// Students on stage from which the grid no longer goes back to the row.
const int kMostOnStageForTheRow = 5;
const int kSeatsPerGridPage = 16;

bool smallClassTeacherOrAssistant()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeSmallClass && self()
           && (self()->isTeacher() || self()->isAssistant());
}

void seatStatusChanged(const QString &userId)
{
    roomaccess::seatUpStatusChanged();
    if (!userId.isEmpty())
        SmallClassGroupManager::instance()->studentSeatUpStatusChanged(userId);
}

// The seat order read back: seconds since 1970, -1 for none.
qint64 storedSeatOrder(const QJsonObject &orders, const QString &userId)
{
    bool ok = false;
    const qulonglong order = orders.value(userId).toString().toULongLong(&ok, 10);
    return ok && order != 0 ? qint64(order) : -1;
}

} // namespace

ActorsSmall32ClassPreviewFrameFlexible::ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    m_pLayout5Operation = new LayoutType5Operation(this);
    m_pLayout5Operation->initLayout();
    m_pLayout16Operation = new LayoutType16Operation(this);
    m_pLayout16Operation->initLayout();
    m_pCurrentOperation = m_pLayout16Operation;

    m_pLine = new QLabel(this);
    m_pLine->setFixedHeight(1);
    m_pLine->setStyleSheet(QStringLiteral("background:#30354F;"));
    m_pLine->hide();

    auto *layouts = new QHBoxLayout;
    layouts->setSpacing(0);
    layouts->setContentsMargins(0, 0, 0, 0);
    layouts->setObjectName(QStringLiteral("pLayout"));
    layouts->addWidget(m_pFrame5);
    layouts->addWidget(m_pFrame16);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(layouts);
    column->addWidget(m_pLine);

    m_pPageFrame = new PreviewPageFrame(this);
    m_pPageFrame->setup();
    m_pPageFrame->hide();
    connect(m_pPageFrame,
            &PreviewPageFrame::signal_leftPageClick,
            this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_prePreviewPageClick);
    connect(m_pPageFrame,
            &PreviewPageFrame::signal_rightPageClick,
            this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_nextPreviewPageClick);
    m_nEasyLayoutStudentNum = getEasylayoutStudentNum();
}

ActorsSmall32ClassPreviewFrameFlexible::~ActorsSmall32ClassPreviewFrameFlexible()
{
    reset();
}

void ActorsSmall32ClassPreviewFrameFlexible::setup()
{
    if (m_bSetup)
        return;
    m_nLayoutType = rememberedLayout();
    m_pCurrentOperation = is5SeatsLayout() ? static_cast<LayoutTypeOperation *>(m_pLayout5Operation)
                                           : m_pLayout16Operation;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_switchLayout,
            this,
            &ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick,
            Qt::UniqueConnection);
    m_pTeacherBtnFrame16->setup();
    m_pTeacherBtnFrame5->setup();
    m_bSetup = true;
    m_pLine->show();
}

// Seats.

PreviewFrame *ActorsSmall32ClassPreviewFrameFlexible::createSeat(QSize size, QWidget *parent)
{
    PreviewFrame *seat = createActorPreviewFrame();
    seat->setFixedSize(size);
    seat->setBFirstShow(true);
    seat->setParent(parent);
    return seat;
}

void ActorsSmall32ClassPreviewFrameFlexible::setupSeatsIfNeed()
{
    if (m_pTeacherFrame)
        return;
    if (smallClassTeacher())
        m_pCurrentOperation->ShowSmallclassChangeLayouBtn(true);
    const bool five = is5SeatsLayout();
    m_pTeacherFrame = createSeat(five ? m_fiveSeatSize : m_teacherSeatSize16,
                                 five ? m_pFrame5 : m_pFrame16);
    teacherSeatIntoLayout();
    createStudentSeats();
    changeSeatlayout(false);
    m_pLine->show();
}

void ActorsSmall32ClassPreviewFrameFlexible::createStudentSeats()
{
    QElapsedTimer cost;
    cost.start();
    const QSize size = is5SeatsLayout() ? m_fiveSeatSize : m_studentSeatSize16;
    const ClientContext *context = ClientContext::clientContext;
    const int max = context ? context->getSmallClassMaxStudentNumber() : kSeatsPerGridPage;
    const int students
            = UserManager::soleInstance ? UserManager::soleInstance->getStudents().size() : 0;
    if (students > max)
        qCCritical(lcSmallClassStrip).noquote()
                << "smallclass-exceed-max-student-count-"
                           + (context && context->currentClass ? context->currentClass->getClassId()
                                                               : QString());
    // Whole grid pages: 0 and 16 students take one, 17 two.
    m_nMaxStudentNum
            = qMin(max, (students - 1) / kSeatsPerGridPage * kSeatsPerGridPage + kSeatsPerGridPage);
    qCInfo(lcSmallClassStrip)
            << "ActorsSmall32ClassPreviewFrameFlexible::createStudentsFrame:students max number "
               "limit:"
            << m_nMaxStudentNum;
    for (int i = 0; i < m_nMaxStudentNum; ++i) {
        auto *seat = new StudentFrame;
        seat->frame = createSeat(size, m_pFrame16);
        seat->frame->installEventFilter(this);
        seat->frame->setAnimationVisable(true);
        roomaccess::relayHandUpClicks(seat->frame);
        m_listStudentFrames.append(seat);
    }
    qCInfo(lcSmallClassStrip) << "createStudentsFrame cost time:" << cost.elapsed();
    for (int i = 0; i < fillerSeatCount; ++i) {
        auto *filler = new StudentFrame;
        filler->state = StudentFrame::State_Absent;
        filler->frame = createSeat(size, m_pFrame5);
        filler->frame->hide();
        filler->frame->setStyleSheet(QStringLiteral("background:transparent;"));
        m_listFillerFrames.append(filler);
    }
}

void ActorsSmall32ClassPreviewFrameFlexible::setStudents(const QList<User *> &students)
{
    if (m_nStudentNum > 0) {
        reset();
        if (smallClassTeacher())
            m_pCurrentOperation->ShowSmallclassChangeLayouBtn(false);
    }
    setupSeatsIfNeed();
    m_nStudentNum = students.size();
    qCInfo(lcSmallClassStrip) << "ActorsSmall32ClassPreviewFrameFlexible::setStudents:"
                              << m_nStudentNum;
    if (m_nStudentNum > m_nMaxStudentNum) {
        qCWarning(lcSmallClassStrip) << "-- exceed out the max number:" << m_nMaxStudentNum;
        m_nStudentNum = m_nMaxStudentNum;
    }
    const QJsonObject orders
            = QJsonDocument::fromJson(StateLocalSaver::getDataBindCourse(kSeatOrderKey).toUtf8())
                      .object();
    for (int i = 0; i < m_nStudentNum; ++i) {
        User *student = students.at(i);
        StudentFrame *seat = m_listStudentFrames.at(i);
        fixedHolder(previews, student, seat->frame);
        seat->userId = student->id;
        seat->orderId = student->orderId;
        seat->seatOrder = storedSeatOrder(orders, student->id);
        seat->assigned = true;
    }
    m_pCurrentOperation->resortStudentList();
}

PreviewFrame *
ActorsSmall32ClassPreviewFrameFlexible::allocStudentPreviewFrame(const QString &userId)
{
    StudentFrame *seat = allocSeat(m_listStudentFrames, userId);
    if (!seat)
        return nullptr;
    qCInfo(lcSmallClassStrip).nospace()
            << "ActorsSmall32ClassPreviewFrameFlexible::allocStudentPreviewFrame:for:" << userId
            << ",frame:" << seat->frame;
    return seat->frame;
}

PreviewVideoHolder *ActorsSmall32ClassPreviewFrameFlexible::addActorPreview(const User *user,
                                                                            QObject *stream,
                                                                            VideoSourceType source,
                                                                            StreamType type)
{
    if (!user || !stream) {
        qCWarning(lcSmallClassStrip).nospace()
                << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::addActorPreview:some is "
                   "null:actor:"
                << user << ",videoSource:" << stream;
        return nullptr;
    }
    setupSeatsIfNeed();
    auto *actor = const_cast<User *>(user);
    PreviewVideoHolder *holder = getActorPreview(user->id);
    if (user->isTeacher()) {
        holder = seatTeacher(
                m_pTeacherHolder, previews, actor, source, stream, type, m_pTeacherFrame);
    } else {
        if (holder && holder->isFixedSeat()) {
            holder->detachFromFixedSeat(false);
        } else if (!holder) {
            if (m_nStudentNum >= m_nMaxStudentNum) {
                qCWarning(lcSmallClassStrip)
                        << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::"
                           "addActorPreview:excced student number";
                return nullptr;
            }
            PreviewFrame *seat = allocStudentPreviewFrame(user->id);
            if (!seat) {
                qCWarning(lcSmallClassStrip)
                        << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::"
                           "can not alloc student seat";
                return nullptr;
            }
            if (UserManager::soleInstance)
                UserManager::soleInstance->addStudent(user->id, user->name, QString(), QString());
            holder = fixedHolder(previews, actor, seat);
            ++m_nStudentNum;
            m_listTempStudentIds.append(user->id);
        }
        holder->setUser(actor);
        holder->getVideoFrame()->hideSeat();
        holder->getVideoFrame()->showPreviewFrameBar(true);
        m_pCurrentOperation->putFrameToFront(holder);
        setStudentState(holder, StudentFrame::State_Seated, true);
        m_pCurrentOperation->resortStudentList();
    }
    holder->setVideoSource(source, stream);
    holder->setStreamType(type);
    holder->getVideoFrame()->enableHandupEffect(true);
    if (!m_bFloatReturning)
        m_pCurrentOperation->updateStudentSeatsShow(0);
    if (!m_bSeatsShown)
        holder->getVideoFrame()->hide();
    Q_EMIT signal_previewAdded(holder);
    return holder;
}

StudentFrame *ActorsSmall32ClassPreviewFrameFlexible::seatOf(const PreviewVideoHolder *holder) const
{
    return SmallClassSeats::seatOf(m_listStudentFrames, holder);
}

int ActorsSmall32ClassPreviewFrameFlexible::indexOfSeat(const PreviewFrame *frame) const
{
    return SmallClassSeats::indexOfSeat(m_listStudentFrames, frame);
}

void ActorsSmall32ClassPreviewFrameFlexible::saveSeatOrders() const
{
    JsonStrBuilder orders;
    for (const StudentFrame *seat : m_listStudentFrames) {
        if (seat->seatOrder != -1)
            orders.addStrNode(seat->userId, QString::number(seat->seatOrder));
    }
    StateLocalSaver::saveDataBindCourse(kSeatOrderKey, orders.toString(), false);
}

void ActorsSmall32ClassPreviewFrameFlexible::setStudentState(const PreviewVideoHolder *holder,
                                                             int state,
                                                             bool show)
{
    if (!holder)
        return;
    const int index = indexOfSeat(holder->getVideoFrame());
    if (index >= 0) {
        StudentFrame *seat = m_listStudentFrames.at(index);
        seat->state = state;
        // The order of the grid is the order of first seating in the course.
        if (state == StudentFrame::State_Seated && seat->seatOrder == -1) {
            seat->seatOrder = QDateTime::currentSecsSinceEpoch();
            saveSeatOrders();
        }
        if (state == StudentFrame::State_Absent || state == StudentFrame::State_Away) {
            seat->frame->showSeat();
            if (is5SeatsLayout() && index == m_nStudentShowStartIndex)
                m_nStudentShowStartIndex = qMax(0, nextSeatedIndex(m_listStudentFrames, index));
        } else {
            seat->frame->hideSeat();
        }
        const bool onPage = is5SeatsLayout() ? show
                                             : show && index >= m_nStudentShowStartIndex
                                                       && index < m_nStudentShowStartIndex
                                                                          + kSeatsPerGridPage;
        seat->frame->setVisible(onPage);
        seat->visible = onPage;
        if (state == StudentFrame::State_Absent)
            seat->frame->updateActorName();
        seat->frame->updateUserSeatStatus(state);
    }
    m_pCurrentOperation->updateLayoutStudentFrame();
}

void ActorsSmall32ClassPreviewFrameFlexible::setActorFrameVisible(StudentFrame *seat, bool show)
{
    seat->visible = show;
    playOnPage(previews, seat, show);
}

void ActorsSmall32ClassPreviewFrameFlexible::setStudentDownAudioState(
        const PreviewVideoHolder *holder, bool muted)
{
    if (StudentFrame *seat = seatOf(holder))
        seat->downAudioMuted = muted;
}

bool ActorsSmall32ClassPreviewFrameFlexible::getStudentDownAudioState(
        const PreviewVideoHolder *holder) const
{
    const StudentFrame *seat = seatOf(holder);
    return seat && seat->downAudioMuted;
}

bool ActorsSmall32ClassPreviewFrameFlexible::hasUpFlatformStudent() const
{
    return hasAwaySeat(m_listStudentFrames);
}

void ActorsSmall32ClassPreviewFrameFlexible::removeActorPreview(const QString &userId,
                                                                StreamType type)
{
    if (PreviewVideoHolder *holder = getActorPreview(userId)) {
        if (m_listTempStudentIds.removeOne(userId))
            --m_nStudentNum;
        int removedAt = -1;
        for (int i = 0; i < m_listStudentFrames.size(); ++i) {
            if (m_listStudentFrames.at(i)->frame == holder->getVideoFrame()) {
                m_listStudentFrames.at(i)->frame->hide();
                removedAt = i;
            }
        }
        setStudentState(holder, StudentFrame::State_Absent, !is5SeatsLayout());
        m_pCurrentOperation->resortStudentList();
        // The seat moved behind the others: the same students stay on the page.
        if (is5SeatsLayout() && removedAt >= 0 && m_nStudentShowStartIndex >= removedAt)
            m_nStudentShowStartIndex = qMax(0, m_nStudentShowStartIndex - 1);
    }
    const User *removed = knownUser(userId);
    if (removed && removed->isTeacher())
        m_bTeacherInCoreVideo = false;
    Actors1vsNPreviewFrame::removeActorPreview(userId, type);
    if (removed && removed->isTeacher() && self() && self()->isAssistant() && m_pTeacherFrame) {
        m_pTeacherFrame->hideShareScreen();
        m_pTeacherFrame->showSeat();
    }
    if (m_pTeacherFrame)
        m_pCurrentOperation->updateStudentSeatsShow(0);
    if (classOngoing() && !hasUpFlatformStudent() && !m_bTeacherInCoreVideo && !hasFloatPreviews())
        enableLayoutButton(true);
    Q_EMIT signal_previewRemoved(userId, removed ? removed->type : QString());
    seatStatusChanged(userId);
}

void ActorsSmall32ClassPreviewFrameFlexible::removeActorPreviewInternal(
        const PreviewVideoHolder *holder, bool destroy)
{
    if (holder == m_pTeacherHolder && destroy)
        m_pTeacherHolder = nullptr;
    Actors1vsNPreviewFrame::removeActorPreviewInternal(holder, destroy);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeToCoreVideoRemoveActorPreview(
        const PreviewVideoHolder *holder)
{
    if (holder && holder->getUser() && m_listTempStudentIds.removeOne(holder->getUser()->id))
        --m_nStudentNum;
    Actors1vsNPreviewFrame::changeToCoreVideoRemoveActorPreview(holder);
    if (m_pTeacherFrame)
        m_pCurrentOperation->updateStudentSeatsShow(0);
}

// Stage, core video and gather.

void ActorsSmall32ClassPreviewFrameFlexible::enableLayoutButton(bool enable)
{
    if (smallClassTeacher())
        m_pCurrentOperation->ShowSmallclassChangeLayouBtn(enable);
}

bool ActorsSmall32ClassPreviewFrameFlexible::layoutButtonMayEnable() const
{
    return !hasFloatPreviews() && !focusSwitching && !m_bTeacherInCoreVideo;
}

void ActorsSmall32ClassPreviewFrameFlexible::floatPreviewNumChanged()
{
    if (layoutButtonMayEnable())
        enableLayoutButton(true);
}

FloatPreviewFrame *
ActorsSmall32ClassPreviewFrameFlexible::changePreviewToFloat(const QString &userId, StreamType type)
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
        m_pCurrentOperation->updateStudentSeatsShow(0);
        unmuteOnStage(seatOf(holder), userId);
        playFully(frame->getPreviewHolder());
    }
    enableLayoutButton(false);
    seatStatusChanged(QString());
    return frame;
}

void ActorsSmall32ClassPreviewFrameFlexible::changeFloatToPreview(const QString &userId,
                                                                  StreamType type)
{
    m_bFloatReturning = true;
    Actors1vsNPreviewFrame::changeFloatToPreview(userId, type);
    m_bFloatReturning = false;
    seatStatusChanged(QString());
    if (self() && self()->id == userId)
        return;
    if (PreviewVideoHolder *holder = getActorPreview(userId, type)) {
        // The returning student's page is shown.
        if (is5SeatsLayout()) {
            const int index = indexOfSeat(holder->getVideoFrame());
            m_nStudentShowStartIndex = qMax(index, 0);
        }
        restoreAfterStage(seatOf(holder), userId);
    }
    if (m_pTeacherFrame)
        m_pCurrentOperation->updateStudentSeatsShow(0);
    if (!hasUpFlatformStudent() && !m_bTeacherInCoreVideo && !hasFloatPreviews())
        enableLayoutButton(true);
}

void ActorsSmall32ClassPreviewFrameFlexible::changePreviewToCoreVideo(
        const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setStudentState(holder, StudentFrame::State_Away, true);
    m_pCurrentOperation->updateStudentSeatsShow(0);
    if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame) {
        m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Away);
        m_bTeacherInCoreVideo = true;
    }
    enableLayoutButton(false);
    const User *user = holder->getUser();
    if (user && user->isStudent())
        unmuteOnStage(seatOf(holder), user->id);
    auto *own = const_cast<PreviewVideoHolder *>(holder);
    if (previewControlBar && previewControlBar->getPreview() == own)
        previewControlBar->detach(own);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    if (holder) {
        if (previewControlBar)
            previewControlBar->enableControl(false);
        setStudentState(holder, StudentFrame::State_Seated, true);
        m_pCurrentOperation->updateStudentSeatsShow(0);
        if (previewControlBar)
            previewControlBar->enableControl(true);
        if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame)
            m_bTeacherInCoreVideo = false;
        if (layoutButtonMayEnable())
            enableLayoutButton(true);
        const User *user = holder->getUser();
        if (user && user->isStudent())
            restoreAfterStage(seatOf(holder), user->id);
    }
    Actors1vsNPreviewFrame::changeCoreVideoToPreview(holder);
}

FloatPreviewFrame *
ActorsSmall32ClassPreviewFrameFlexible::changePreviewToGather(const QString &userId,
                                                              StreamType type)
{
    qCInfo(lcSmallClassStrip)
            << "Gather::ActorsSmall32ClassPreviewFrameFlexible::changePreviewToGather";
    const PreviewVideoHolder *holder = getActorPreview(userId, type);
    if (!holder) {
        qCWarning(lcSmallClassStrip) << "Gather::ActorsSmall32ClassPreviewFrameFlexible::"
                                        "changePreviewToGather:preview is null";
        return nullptr;
    }
    const bool teacherSeat = m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame;
    FloatPreviewFrame *frame = Actors1vsNPreviewFrame::changePreviewToGather(userId, type);
    if (!frame)
        return nullptr;
    if (!teacherSeat) {
        ClassController *controller = classController();
        DeviceController *devices = deviceController();
        if (devices) {
            if (!(controller && controller->isAllAudioMuted()))
                devices->muteAudio(false, userId, true, false, true);
            devices->muteVideo(false, userId, false);
        }
        playFully(frame->getPreviewHolder());
    }
    return frame;
}

void ActorsSmall32ClassPreviewFrameFlexible::changeGatherToPreview(FloatPreviewFrame *frame)
{
    qCInfo(lcSmallClassStrip)
            << "Gather::ActorsSmall32ClassPreviewFrameFlexible::changeGatherToPreview";
    const PreviewVideoHolder *holder = frame ? frame->getPreviewHolder() : nullptr;
    if (!holder || !holder->getUser()) {
        qCWarning(lcSmallClassStrip) << "ActorsSmall32ClassPreviewFrameFlexible::"
                                        "changeGatherToPreview:floatFrame is not valid";
        return;
    }
    Actors1vsNPreviewFrame::changeGatherToPreview(frame);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeGaherToPreviewEnd()
{
    qCInfo(lcSmallClassStrip) << "Gather::changeGaherToPreviewEnd";
    if (m_pTeacherFrame)
        m_pCurrentOperation->updateStudentSeatsShow(0);
    Actors1vsNPreviewFrame::changeGaherToPreviewEnd();
}

// Whole strip.

void ActorsSmall32ClassPreviewFrameFlexible::hideAllSeatFrames()
{
    hideSeatsForAMoment(this, m_pTeacherFrame, {&m_listStudentFrames, &m_listFillerFrames});
}

void ActorsSmall32ClassPreviewFrameFlexible::recoverAllSeatFrames()
{
    recoverSeats(this, m_pTeacherFrame, {&m_listStudentFrames, &m_listFillerFrames});
}

void ActorsSmall32ClassPreviewFrameFlexible::showAllSeatFrames(bool show)
{
    if (m_pTeacherFrame)
        m_pTeacherFrame->setVisible(show);
    for (const QList<StudentFrame *> *seats : {&m_listStudentFrames, &m_listFillerFrames}) {
        for (StudentFrame *seat : *seats)
            seat->frame->setVisible(show);
    }
    if (show)
        m_pCurrentOperation->updateStudentSeatsShow(0);
}

void ActorsSmall32ClassPreviewFrameFlexible::teahcerSeatShowImage(const QString &teacherName)
{
    if (m_pTeacherFrame)
        m_pTeacherFrame->showShareScreen(teacherName);
}

void ActorsSmall32ClassPreviewFrameFlexible::recoverTeacherSeatShowDefaultImage()
{
    if (m_pTeacherFrame)
        m_pTeacherFrame->hideShareScreen();
}

bool ActorsSmall32ClassPreviewFrameFlexible::isFrameShow(const QString &userId) const
{
    const auto found = std::find_if(m_listStudentFrames.cbegin(),
                                    m_listStudentFrames.cend(),
                                    [&userId](const auto *seat) { return seat->userId == userId; });
    return found != m_listStudentFrames.cend() && (*found)->visible;
}

void ActorsSmall32ClassPreviewFrameFlexible::reset()
{
    m_nStudentShowStartIndex = 0;
    m_bFloatReturning = false;
    const auto takeOutOfRows = [this](QWidget *seat) {
        for (QHBoxLayout *row : {m_pTeacherRow5,
                                 m_pAwayRow5,
                                 m_pSeatedRow5,
                                 m_pOtherRow5,
                                 m_pFillerRow5,
                                 m_pGridRow1,
                                 m_pGridRow2})
            row->removeWidget(seat);
        m_pTeacherColumn16->removeWidget(seat);
    };
    dropSeat(m_pTeacherFrame, takeOutOfRows);
    m_pLine->hide();
    m_pTeacherBtnFrame5->hide();
    m_pTeacherBtnFrame16->hide();
    m_bTeacherInCoreVideo = false;
    m_pTeacherHolder = nullptr;
    dropSeats({&m_listStudentFrames, &m_listFillerFrames}, takeOutOfRows);
    m_pFillerRow5->setContentsMargins(0, 0, 0, 0);
    m_nStudentNum = 0;
    m_listTempStudentIds.clear();
    m_pPageFrame->hide();
    Actors1vsNPreviewFrame::reset();
    m_bSetup = false;
}

// Layouts.

void ActorsSmall32ClassPreviewFrameFlexible::teacherSeatIntoLayout()
{
    if (is5SeatsLayout())
        m_pTeacherRow5->addWidget(m_pTeacherFrame);
    else
        m_pTeacherColumn16->addWidget(m_pTeacherFrame);
}

void ActorsSmall32ClassPreviewFrameFlexible::teacherSeatOutOfLayout()
{
    m_pTeacherRow5->removeWidget(m_pTeacherFrame);
    m_pTeacherColumn16->removeWidget(m_pTeacherFrame);
}

int ActorsSmall32ClassPreviewFrameFlexible::getExtSpacing() const
{
    return m_pCurrentOperation->getExtSpacing();
}

void ActorsSmall32ClassPreviewFrameFlexible::setFrameSize(int seatHeight)
{
    if (is5SeatsLayout()) {
        m_fiveSeatSize = wideSeat(seatHeight);
    } else {
        m_teacherSeatSize16 = wideSeat(seatHeight);
        m_studentSeatSize16 = wideSeat((seatHeight - 2) / 2);
    }
    if (m_bSetup && m_pTeacherFrame)
        updateAllSeatsSize();
}

void ActorsSmall32ClassPreviewFrameFlexible::updateAllSeatsSize()
{
    const bool five = is5SeatsLayout();
    resizeSeats(m_pTeacherFrame,
                five ? m_fiveSeatSize : m_teacherSeatSize16,
                {&m_listFillerFrames, &m_listStudentFrames},
                five ? m_fiveSeatSize : m_studentSeatSize16);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_changeLayoutClick()
{
    if (is5SeatsLayout() || getUpPlatformStudentNum(true) < kMostOnStageForTheRow) {
        changeSeatlayout(true);
        updateAllSeatsSize();
        return;
    }
    popTipDialogWithKey(
            QStringLiteral("cannotChangeTo6SeatsLayout"), true, roomaccess::mainWindow());
}

void ActorsSmall32ClassPreviewFrameFlexible::changeTo16SeatsLayout()
{
    if (!is5SeatsLayout())
        return;
    changeSeatlayout(true);
    updateAllSeatsSize();
}

void ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayout(bool toggle)
{
    if (toggle) {
        m_nLayoutType = is5SeatsLayout() ? 0 : 1;
        qCInfo(lcSmallClassStrip) << "ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayout  "
                                     "change to"
                                  << m_nLayoutType;
        rememberLayout(m_nLayoutType);
    }
    const bool five = is5SeatsLayout();
    m_pCurrentOperation
            = five ? static_cast<LayoutTypeOperation *>(m_pLayout5Operation) : m_pLayout16Operation;
    m_nEasyLayoutStudentNum = getEasylayoutStudentNum();
    // The strip's height follows the layout.
    roomaccess::adjustContentSizeAndPos();
    if (five)
        changeSeatlayoutTo5();
    else
        changeSeatlayoutTo16();
    m_pCurrentOperation->updatePageBtnPos();

    reportLayoutApplied(five);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayoutTo5()
{
    if (m_pTeacherFrame)
        m_pTeacherColumn16->removeWidget(m_pTeacherFrame);
    m_pPageFrame->hide();
    m_pPageHolder16->removeWidget(m_pPageFrame);
    cleanLayoutStudent();
    updateFrame(1);
    if (m_pTeacherFrame)
        m_pTeacherRow5->addWidget(m_pTeacherFrame);
    layOutFiveSeatRow(m_listStudentFrames, {m_pAwayRow5, m_pSeatedRow5, m_pOtherRow5});
    m_pFrame16->hide();
    m_pFrame5->show();
    m_pCurrentOperation->updateStudentSeatsShow(0);
    if (smallClassTeacherOrAssistant())
        m_pCurrentOperation->UpdateSmallclassChangeLayoutBtn(true);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, seat->visible);
}

void ActorsSmall32ClassPreviewFrameFlexible::changeSeatlayoutTo16()
{
    m_nStudentShowStartIndex = 0;
    if (m_pTeacherFrame)
        m_pTeacherRow5->removeWidget(m_pTeacherFrame);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        for (QHBoxLayout *row : {m_pAwayRow5, m_pSeatedRow5, m_pOtherRow5})
            row->removeWidget(seat->frame);
    }
    m_pPageFrame->hide();
    m_pPageRow5->removeWidget(m_pPageFrame);
    updateFrame(0);
    // Compared unsigned, so that seats without a student (order -1) go
    // behind the roster instead of filling the grid's first page.
    exchangeSort(m_listStudentFrames, [](const StudentFrame *a, const StudentFrame *b) {
        return uint(a->orderId) < uint(b->orderId);
    });
    m_pCurrentOperation->resortStudentList();
    if (smallClassTeacherOrAssistant())
        m_pCurrentOperation->UpdateSmallclassChangeLayoutBtn(false);
    if (m_pTeacherFrame)
        m_pTeacherColumn16->addWidget(m_pTeacherFrame);
    m_pCurrentOperation->updateStudentSeatsShow(0);
    m_pFrame5->hide();
    m_pFrame16->show();
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, true);
}

void ActorsSmall32ClassPreviewFrameFlexible::updateFrame(int layout)
{
    for (const QList<StudentFrame *> *seats : {&m_listStudentFrames, &m_listFillerFrames}) {
        for (StudentFrame *seat : *seats)
            seat->frame->updateDisplay(layout);
    }
}

void ActorsSmall32ClassPreviewFrameFlexible::cleanLayoutStudent()
{
    for (QHBoxLayout *row : {m_pGridRow1, m_pGridRow2}) {
        while (QLayoutItem *item = row->takeAt(0))
            delete item;
    }
}

// Pages.

void ActorsSmall32ClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame(
        const FloatPreviewFrame *frame)
{
    qCInfo(lcSmallClassStrip)
            << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame:"
            << frame;
    Actors1vsNPreviewFrame::onDoubleClickFloatPreviewFrame(frame);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_prePreviewPageClick()
{
    qCInfo(lcSmallClassStrip) << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::"
                                 "slot_prePreviewPageClick:m_nStudentShowStartIndex:"
                              << m_nStudentShowStartIndex;
    if (m_nStudentShowStartIndex != 0)
        m_pCurrentOperation->updateStudentSeatsShow(-1);
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_nextPreviewPageClick()
{
    qCInfo(lcSmallClassStrip) << "upplatform:ActorsSmall32ClassPreviewFrameFlexible::"
                                 "slot_nextPreviewPageClick:m_nStudentShowStartIndex:"
                              << m_nStudentShowStartIndex;
    m_pCurrentOperation->updateStudentSeatsShow(1);
}

void ActorsSmall32ClassPreviewFrameFlexible::updateStudentSeatsShow()
{
    if (is5SeatsLayout()) {
        m_pLayout5Operation->updateStudentSeatsShow(0);
    } else {
        QTimer::singleShot(1, this, [this] {
            if (m_pTeacherFrame) {
                m_pTeacherFrame->updateSeatSize();
                m_pTeacherFrame->show();
            }
            for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
                if (seat->visible)
                    seat->frame->show();
            }
        });
    }
    if (self() && self()->isAssistant())
        m_pCurrentOperation->updatePageBtnPos();
}

void ActorsSmall32ClassPreviewFrameFlexible::onUpdatePreviewShow()
{
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->frame->isVisible())
            seat->frame->setVisible(true);
    }
    const ClassController *controller = classController();
    if (m_pTeacherFrame && !(controller && controller->isScreenSharing()))
        m_pTeacherFrame->show();
}

void ActorsSmall32ClassPreviewFrameFlexible::slot_showRandomRollCallStudent(QString userId,
                                                                            bool show)
{
    qCInfo(lcSmallClassStrip) << "slot_showRandomRollCallStudent";
    const PreviewVideoHolder *holder = getActorPreview(userId);
    PreviewFrame *seat = holder ? holder->getVideoFrame() : nullptr;
    if (!seat)
        return;
    seat->showRandomRollCallStyle(show);
    if (show)
        m_pCurrentOperation->showRandomRollCallSeats(seat);
}
