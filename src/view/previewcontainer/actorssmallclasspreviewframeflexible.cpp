#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/previewcontainer/previewpagewidget.h"
#include "view/previewcontainer/seatpaging.h"
#include "view/previewcontainer/smallclassseats.h"
#include "view/previewframe/floatpreviewcontrolbar.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSmallClassTeacherStrip, "classdesk.view.smallclassteacherstrip")

using namespace SmallClassSeats;

namespace {

// Students on stage from which the grid no longer goes back to the row.
const int kMostOnStagePerRow = 5;
const int kGridRows = 4;
const int kGridSpacing = 4;
const int kFlexibleSeatRowSpacing = 10;
// The next-page arrow stops at this page start.
const int kLastPageStart = 15;

QHBoxLayout *box(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout *column()
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(kGridSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QFrame *layoutFrame()
{
    auto *frame = new QFrame;
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->hide();
    return frame;
}

} // namespace

ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible(QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    m_pFrame5 = layoutFrame();
    m_pFrame16 = layoutFrame();
    auto *own = new QHBoxLayout(this);
    own->setSpacing(kGridSpacing);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_pFrame5);
    own->addWidget(m_pFrame16);

    m_pMainRowLayout = new QHBoxLayout(m_pFrame5);
    m_pMainRowLayout->setSpacing(kFlexibleSeatRowSpacing);
    m_pMainRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainRowLayout->addStretch(1);
    for (QHBoxLayout **row :
         {&m_pTeacherBox, &m_pAwayBox, &m_pSeatedBox, &m_pAbsentBox, &m_pFillerBox}) {
        *row = box(kFlexibleSeatRowSpacing);
        m_pMainRowLayout->addLayout(*row);
    }
    m_pMainRowLayout->addStretch(1);

    m_pPrePageWidget = new PreviewPageWidget(roomaccess::mainWindow());
    m_pPrePageWidget->Init(true);
    m_pPrePageWidget->hide();
    m_pNextPageWidget = new PreviewPageWidget(roomaccess::mainWindow());
    m_pNextPageWidget->Init(false);
    m_pNextPageWidget->hide();
    connect(m_pPrePageWidget,
            &PreviewPageWidget::signal_pageClick,
            this,
            &ActorsSmallClassPreviewFrameFlexible::onPrePreviewPageClick);
    connect(m_pNextPageWidget,
            &PreviewPageWidget::signal_pageClick,
            this,
            &ActorsSmallClassPreviewFrameFlexible::onNextPreviewPageClick);

    auto *grid = new PreviewBoxLayout(this);
    grid->setSpacing(kGridSpacing);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pLeftColumn = column();
    m_pTeacherColumn = column();
    m_pRightColumn = column();
    grid->addStretch(1);
    grid->addLayout(m_pLeftColumn);
    grid->addLayout(m_pTeacherColumn);
    grid->addLayout(m_pRightColumn);
    grid->addStretch(1);
    for (int row = 0; row < kGridRows; ++row) {
        m_gridRows.append(new QHBoxLayout);
        (row % 2 == 0 ? m_pLeftColumn : m_pRightColumn)->addLayout(m_gridRows.last());
    }
    m_pFrame16->setLayout(grid);
    previewLayout = grid;
    m_nEasyLayoutStudentNum = getEasylayoutStudentNum();
}

ActorsSmallClassPreviewFrameFlexible::~ActorsSmallClassPreviewFrameFlexible()
{
    reset();
    // The arrows live in the main window, which may outlast many strips.
    delete m_pPrePageWidget;
    delete m_pNextPageWidget;
}

void ActorsSmallClassPreviewFrameFlexible::setup()
{
    if (m_bSetup)
        return;
    m_nLayoutType = rememberedLayout();
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_switchLayout,
            this,
            &ActorsSmallClassPreviewFrameFlexible::onChangeLayoutClick,
            Qt::UniqueConnection);
    m_bSetup = true;
}

// Seats.

PreviewFrame *ActorsSmallClassPreviewFrameFlexible::createSeat(QSize size, QWidget *parent)
{
    PreviewFrame *seat = createActorPreviewFrame();
    seat->setParent(parent);
    seat->setFixedSize(size);
    seat->showSeat();
    return seat;
}

void ActorsSmallClassPreviewFrameFlexible::setupSeats()
{
    if (m_pTeacherFrame)
        return;
    showLayoutButton(true);
    const bool five = is5SeatsLayout();
    m_pTeacherFrame = createSeat(five ? m_fiveSeatSize : m_teacherSeatSize16,
                                 five ? m_pFrame5 : m_pFrame16);
    m_pTeacherFrame->hide();
    (five ? static_cast<QBoxLayout *>(m_pTeacherBox) : m_pTeacherColumn)
            ->addWidget(m_pTeacherFrame);
    createStudentsFrame();
    changeSeatlayout(false);
    m_pPrePageWidget->move(0, 0);
    m_pNextPageWidget->move(200, 200);
}

void ActorsSmallClassPreviewFrameFlexible::createStudentsFrame()
{
    const bool five = is5SeatsLayout();
    const QSize size = five ? m_fiveSeatSize : m_studentSeatSize16;
    const ClientContext *context = ClientContext::clientContext;
    const int max = context ? context->getSmallClassMaxStudentNumber() : 0;
    for (int i = 0; i < max; ++i) {
        auto *seat = new StudentFrame;
        seat->state = StudentFrame::State_Absent;
        seat->frame = createSeat(size, five ? m_pFrame5 : m_pFrame16);
        seat->frame->updateUserSeatStatus(StudentFrame::State_Absent);
        m_listStudentFrames.append(seat);
        if (five)
            m_pAbsentBox->addWidget(seat->frame);
        else
            placeInGrid(seat, i);
        seat->frame->installEventFilter(this);
    }
    if (m_nEasyLayoutStudentNum < 2)
        return;
    for (int i = 0; i < m_nEasyLayoutStudentNum - 1; ++i) {
        auto *filler = new StudentFrame;
        filler->state = StudentFrame::State_Absent;
        filler->frame = createSeat(size, m_pFrame5);
        filler->frame->hide();
        filler->frame->updateUserSeatStatus(StudentFrame::State_Absent);
        filler->frame->setStyleSheet(QStringLiteral("background:transparent;"));
        m_listFillerFrames.append(filler);
        m_pFillerBox->addWidget(filler->frame);
    }
}

// Even places grow leftwards from the teacher, odd ones rightwards.
void ActorsSmallClassPreviewFrameFlexible::placeInGrid(StudentFrame *seat, int index)
{
    QHBoxLayout *row = m_gridRows.at(index % kGridRows);
    if (index % 2 == 0)
        row->insertWidget(0, seat->frame);
    else
        row->addWidget(seat->frame);
}

void ActorsSmallClassPreviewFrameFlexible::takeOutOfLayouts(QWidget *seat)
{
    for (QBoxLayout *layout : {static_cast<QBoxLayout *>(m_pTeacherBox),
                               static_cast<QBoxLayout *>(m_pAwayBox),
                               static_cast<QBoxLayout *>(m_pSeatedBox),
                               static_cast<QBoxLayout *>(m_pAbsentBox),
                               static_cast<QBoxLayout *>(m_pFillerBox),
                               static_cast<QBoxLayout *>(m_pTeacherColumn)})
        layout->removeWidget(seat);
    for (QHBoxLayout *row : qAsConst(m_gridRows))
        row->removeWidget(seat);
}

void ActorsSmallClassPreviewFrameFlexible::setStudents(const QList<User *> &students)
{
    if (m_nStudentNum > 0) {
        reset();
        showLayoutButton(false);
    }
    setupSeats();
    const ClientContext *context = ClientContext::clientContext;
    const int max = context ? context->getSmallClassMaxStudentNumber() : 0;
    m_nStudentNum = students.size();
    qCDebug(lcSmallClassTeacherStrip)
            << "ActorsSmallClassPreviewFrameFlexible::setStudents:" << m_nStudentNum;
    if (m_nStudentNum > max) {
        qCDebug(lcSmallClassTeacherStrip) << "-- exceed out the max number:" << max;
        m_nStudentNum = max;
    }
    for (int i = 0; i < students.size() && i < max && i < m_listStudentFrames.size(); ++i) {
        User *student = students.at(i);
        StudentFrame *seat = m_listStudentFrames.at(i);
        fixedHolder(previews, student, seat->frame);
        if (student)
            seat->userId = student->id;
        seat->assigned = true;
    }
}

PreviewVideoHolder *ActorsSmallClassPreviewFrameFlexible::addActorPreview(const User *user,
                                                                          QObject *stream,
                                                                          VideoSourceType source,
                                                                          StreamType type)
{
    if (!user || !stream)
        return nullptr;
    setupSeats();
    auto *actor = const_cast<User *>(user);
    PreviewVideoHolder *holder = getActorPreview(user->id);
    if (user->isTeacher()) {
        holder = seatTeacher(
                m_pTeacherHolder, previews, actor, source, stream, type, m_pTeacherFrame);
    } else {
        if (holder && holder->isFixedSeat()) {
            holder->detachFromFixedSeat(false);
        } else if (!holder) {
            const ClientContext *context = ClientContext::clientContext;
            if (!context || m_nStudentNum >= context->getSmallClassMaxStudentNumber())
                return nullptr;
            StudentFrame *seat = allocSeat(m_listStudentFrames, user->id);
            if (!seat)
                return nullptr;
            if (UserManager::soleInstance)
                UserManager::soleInstance->addStudent(user->id, user->name, QString(), QString());
            holder = fixedHolder(previews, actor, seat->frame);
            ++m_nStudentNum;
        }
        holder->setUser(actor);
        if (!is5SeatsLayout())
            holder->getVideoFrame()->setVisible(true);
        holder->getVideoFrame()->hideSeat();
        holder->getVideoFrame()->showPreviewFrameBar(true);
        putFrameToFront(m_listStudentFrames, holder->getVideoFrame());
        setStudentState(holder, StudentFrame::State_Seated, true);
        resortStudentList();
    }
    holder->setVideoSource(source, stream);
    holder->setStreamType(type);
    holder->getVideoFrame()->enableHandupEffect(true);
    if (!m_bFloatReturning)
        updateStudentSeatsShow5(0);
    return holder;
}

void ActorsSmallClassPreviewFrameFlexible::resortStudentList()
{
    SeatPaging::resortFiveSeats(m_listStudentFrames);
}

void ActorsSmallClassPreviewFrameFlexible::setStudentState(const PreviewVideoHolder *holder,
                                                           int state,
                                                           bool show)
{
    if (!holder)
        return;
    const int index = indexOfSeat(m_listStudentFrames, holder->getVideoFrame());
    if (index >= 0) {
        StudentFrame *seat = m_listStudentFrames.at(index);
        seat->state = state;
        if (state == StudentFrame::State_Seated) {
            seat->frame->hideSeat();
        } else {
            seat->frame->showSeat();
            if (index == m_nStudentShowStartIndex)
                m_nStudentShowStartIndex = qMax(0, nextSeatedIndex(m_listStudentFrames, index));
        }
        seat->frame->setVisible(show);
        seat->visible = show;
        if (state == StudentFrame::State_Absent)
            seat->frame->updateActorName();
        seat->frame->updateUserSeatStatus(state);
    }
    updateLayoutStudentFrame();
}

void ActorsSmallClassPreviewFrameFlexible::updateLayoutStudentFrame()
{
    if (!is5SeatsLayout())
        return;
    for (const StudentFrame *seat : qAsConst(m_listStudentFrames))
        moveToStateRow(seat, {m_pAwayBox, m_pSeatedBox, m_pAbsentBox});
}

void ActorsSmallClassPreviewFrameFlexible::setActorFrameVisible(StudentFrame *seat, bool show)
{
    seat->visible = show;
    playOnPage(previews, seat, show);
}

void ActorsSmallClassPreviewFrameFlexible::removeActorPreview(const QString &userId,
                                                              StreamType type)
{
    if (PreviewVideoHolder *holder = getActorPreview(userId)) {
        int removedAt = -1;
        for (int i = 0; i < m_listStudentFrames.size(); ++i) {
            if (m_listStudentFrames.at(i)->frame == holder->getVideoFrame()) {
                m_listStudentFrames.at(i)->frame->hide();
                removedAt = i;
            }
        }
        setStudentState(holder, StudentFrame::State_Absent, !is5SeatsLayout());
        resortStudentList();
        // The seat moved behind the others: the same students stay on the page.
        if (removedAt >= 0 && removedAt <= m_nStudentShowStartIndex)
            m_nStudentShowStartIndex = qMax(0, m_nStudentShowStartIndex - 1);
    }
    const User *removed
            = UserManager::soleInstance ? UserManager::soleInstance->getUser(userId) : nullptr;
    if (removed && removed->isTeacher())
        m_bTeacherInCoreVideo = false;
    Actors1vsNPreviewFrame::removeActorPreview(userId, type);
    if (removed && removed->isTeacher() && self() && self()->isAssistant() && m_pTeacherFrame) {
        m_pTeacherFrame->hideShareScreen();
        m_pTeacherFrame->showSeat();
    }
    updateStudentSeatsShow5(0);
    if (classOngoing() && !hasAwaySeat(m_listStudentFrames) && !m_bTeacherInCoreVideo
        && !hasFloatPreviews())
        showLayoutButton(true);
}

void ActorsSmallClassPreviewFrameFlexible::removeActorPreviewInternal(
        const PreviewVideoHolder *holder, bool destroy)
{
    if (holder == m_pTeacherHolder && destroy)
        m_pTeacherHolder = nullptr;
    Actors1vsNPreviewFrame::removeActorPreviewInternal(holder, destroy);
}

void ActorsSmallClassPreviewFrameFlexible::changeToCoreVideoRemoveActorPreview(
        const PreviewVideoHolder *holder)
{
    ActorsPreviewFrame::changeToCoreVideoRemoveActorPreview(holder);
    updateStudentSeatsShow5(0);
}

// Stage and core video.

void ActorsSmallClassPreviewFrameFlexible::showLayoutButton(bool show)
{
    if (!smallClassTeacher())
        return;
    if (FloatExploreFrame *toolBar = roomaccess::floatExploreFrame())
        toolBar->ShowSmallclassChangeLayouBtn(show);
}

bool ActorsSmallClassPreviewFrameFlexible::layoutButtonMayShow() const
{
    return !hasFloatPreviews() && !focusSwitching && !m_bTeacherInCoreVideo;
}

void ActorsSmallClassPreviewFrameFlexible::floatPreviewNumChanged()
{
    if (layoutButtonMayShow())
        showLayoutButton(true);
}

FloatPreviewFrame *ActorsSmallClassPreviewFrameFlexible::changePreviewToFloat(const QString &userId,
                                                                              StreamType type)
{
    PreviewVideoHolder *holder = getActorPreview(userId, type);
    if (!holder)
        return nullptr;
    FloatPreviewFrame *frame = Actors1vsNPreviewFrame::changePreviewToFloat(userId, type);
    if (frame) {
        if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame) {
            m_pTeacherFrame->showSeat();
            m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Away);
        } else {
            setStudentState(holder, StudentFrame::State_Away, true);
            updateStudentSeatsShow5(0);
            unmuteOnStage(seatOf(m_listStudentFrames, holder), userId);
            if (self() && self()->isAssistant())
                playFully(frame->getPreviewHolder());
        }
    }
    showLayoutButton(false);
    return frame;
}

void ActorsSmallClassPreviewFrameFlexible::changeFloatToPreview(const QString &userId,
                                                                StreamType type)
{
    const int awayBefore = countInState(m_listStudentFrames, StudentFrame::State_Away);
    m_bFloatReturning = true;
    Actors1vsNPreviewFrame::changeFloatToPreview(userId, type);
    m_bFloatReturning = false;
    if (self() && self()->id == userId)
        return;
    if (PreviewVideoHolder *holder = getActorPreview(userId, type)) {
        // The stage was full: the returning student's page is shown.
        if (awayBefore == m_nEasyLayoutStudentNum)
            m_nStudentShowStartIndex
                    = qMax(0, indexOfSeat(m_listStudentFrames, holder->getVideoFrame()));
        restoreAfterStage(seatOf(m_listStudentFrames, holder), userId);
    }
    updateStudentSeatsShow5(0);
    if (!hasAwaySeat(m_listStudentFrames) && !m_bTeacherInCoreVideo && !hasFloatPreviews())
        showLayoutButton(true);
}

void ActorsSmallClassPreviewFrameFlexible::changePreviewToCoreVideo(
        const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    setStudentState(holder, StudentFrame::State_Away, true);
    updateStudentSeatsShow5(0);
    if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame) {
        m_pTeacherFrame->updateUserSeatStatus(StudentFrame::State_Away);
        m_bTeacherInCoreVideo = true;
    }
    showLayoutButton(false);
    const User *user = holder->getUser();
    if (user && user->isStudent())
        unmuteOnStage(seatOf(m_listStudentFrames, holder), user->id);
    auto *own = const_cast<PreviewVideoHolder *>(holder);
    if (previewControlBar && previewControlBar->getPreview() == own)
        previewControlBar->detach(own);
}

void ActorsSmallClassPreviewFrameFlexible::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    if (holder) {
        if (previewControlBar)
            previewControlBar->enableControl(false);
        setStudentState(holder, StudentFrame::State_Seated, true);
        updateStudentSeatsShow5(0);
        if (previewControlBar)
            previewControlBar->enableControl(true);
        if (m_pTeacherFrame && holder->getVideoFrame() == m_pTeacherFrame)
            m_bTeacherInCoreVideo = false;
        if (layoutButtonMayShow())
            showLayoutButton(true);
        const User *user = holder->getUser();
        if (user && user->isStudent())
            restoreAfterStage(seatOf(m_listStudentFrames, holder), user->id);
    }
    Actors1vsNPreviewFrame::changeCoreVideoToPreview(holder);
}

void ActorsSmallClassPreviewFrameFlexible::teahcerSeatShowImage(const QString &teacherName)
{
    // The seat shows the share's look; the teacher's name is not needed.
    Q_UNUSED(teacherName)
    if (m_pTeacherFrame)
        m_pTeacherFrame->showShareScreen(QString());
}

void ActorsSmallClassPreviewFrameFlexible::recoverTeacherSeatShowDefaultImage()
{
    if (m_pTeacherFrame)
        m_pTeacherFrame->hideShareScreen();
}

void ActorsSmallClassPreviewFrameFlexible::reset()
{
    m_nStudentShowStartIndex = 0;
    m_bFloatReturning = false;
    const auto takeOut = [this](QWidget *seat) {
        takeOutOfLayouts(seat);
    };
    dropSeat(m_pTeacherFrame, takeOut);
    m_bTeacherInCoreVideo = false;
    m_pTeacherHolder = nullptr;
    dropSeats({&m_listStudentFrames, &m_listFillerFrames}, takeOut);
    m_nStudentNum = 0;
    m_pPrePageWidget->hide();
    m_pNextPageWidget->hide();
    Actors1vsNPreviewFrame::reset();
    m_bSetup = false;
}

// Layouts.

void ActorsSmallClassPreviewFrameFlexible::onChangeLayoutClick()
{
    if (is5SeatsLayout()
        && !popInquiryDlg(
                UISettings::soleInstance()->getString(QStringLiteral("changelayouttip"), QString()),
                QString(),
                roomaccess::mainWindow()))
        return;
    if (is5SeatsLayout() || getUpPlatformStudentNum(true) < kMostOnStagePerRow) {
        changeSeatlayout(true);
        updateAllSeatsSize();
        return;
    }
    popTipDialogWithKey(
            QStringLiteral("cannotChangeTo6SeatsLayout"), true, roomaccess::mainWindow());
}

void ActorsSmallClassPreviewFrameFlexible::changeSeatlayout(bool toggle)
{
    if (toggle) {
        m_nLayoutType = is5SeatsLayout() ? 0 : 1;
        qCDebug(lcSmallClassTeacherStrip)
                << "ActorsSmallClassPreviewFrameFlexible::changeSeatlayout  change to"
                << m_nLayoutType;
        rememberLayout(m_nLayoutType);
    }
    // The strip's height follows the layout.
    roomaccess::adjustContentSizeAndPos();
    if (is5SeatsLayout())
        changeSeatlayoutTo5();
    else
        changeSeatlayoutTo16();
    updatePageBtnPos();
    reportLayoutApplied(is5SeatsLayout());
}

void ActorsSmallClassPreviewFrameFlexible::changeSeatlayoutTo16()
{
    if (m_pTeacherFrame)
        takeOutOfLayouts(m_pTeacherFrame);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        takeOutOfLayouts(seat->frame);
    // Students by user id text, seats without a student last.
    exchangeSort(m_listStudentFrames, [](const StudentFrame *a, const StudentFrame *b) {
        return !a->userId.isEmpty() && (b->userId.isEmpty() || a->userId < b->userId);
    });
    if (m_pTeacherFrame)
        m_pTeacherColumn->addWidget(m_pTeacherFrame);
    for (int i = 0; i < m_listStudentFrames.size(); ++i) {
        StudentFrame *seat = m_listStudentFrames.at(i);
        placeInGrid(seat, i);
        seat->frame->show();
        seat->visible = true;
    }
    updateStudentSeatsShow16();
    m_pFrame5->hide();
    m_pFrame16->show();
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, true);
}

void ActorsSmallClassPreviewFrameFlexible::changeSeatlayoutTo5()
{
    if (m_pTeacherFrame)
        takeOutOfLayouts(m_pTeacherFrame);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        takeOutOfLayouts(seat->frame);
    if (m_pTeacherFrame)
        m_pTeacherBox->addWidget(m_pTeacherFrame);
    layOutFiveSeatRow(m_listStudentFrames, {m_pAwayBox, m_pSeatedBox, m_pAbsentBox});
    m_pFrame16->hide();
    m_pFrame5->show();
    updateStudentSeatsShow5(0);
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        setActorFrameVisible(seat, seat->visible);
}

void ActorsSmallClassPreviewFrameFlexible::setFrameSize(int seatHeight)
{
    if (is5SeatsLayout()) {
        m_fiveSeatSize = wideSeat(seatHeight);
    } else {
        // Two rows of students beside the teacher, the spacing between them.
        m_teacherSeatSize16 = wideSeat(seatHeight);
        m_studentSeatSize16 = wideSeat((seatHeight - kGridSpacing) / 2);
    }
    if (m_bSetup && m_pTeacherFrame)
        updateAllSeatsSize();
}

void ActorsSmallClassPreviewFrameFlexible::updateAllSeatsSize()
{
    const bool five = is5SeatsLayout();
    resizeSeats(m_pTeacherFrame,
                five ? m_fiveSeatSize : m_teacherSeatSize16,
                {&m_listFillerFrames, &m_listStudentFrames},
                five ? m_fiveSeatSize : m_studentSeatSize16);
}

// Pages.

void ActorsSmallClassPreviewFrameFlexible::updateStudentSeatsShow5(int direction)
{
    if (!is5SeatsLayout())
        return;
    for (StudentFrame *filler : qAsConst(m_listFillerFrames))
        filler->frame->hide();
    for (StudentFrame *seat : qAsConst(m_listStudentFrames))
        seat->frame->updateSeatSize();
    const SeatPaging::FiveSeatPage page = SeatPaging::fiveSeatPage(
            m_listStudentFrames, m_nStudentShowStartIndex, m_nEasyLayoutStudentNum, direction);
    m_nStudentShowStartIndex = page.start;
    for (int i = 0; i < m_listStudentFrames.size(); ++i) {
        StudentFrame *seat = m_listStudentFrames.at(i);
        setActorFrameVisible(seat, page.visible.at(i));
        seat->frame->setVisible(seat->visible);
    }
    for (int i = 0; i < page.fillers && i < m_listFillerFrames.size(); ++i)
        m_listFillerFrames.at(i)->frame->show();
    QTimer::singleShot(1, this, [this] {
        onUpdatePreviewShow();
        updatePageBtnPos();
    });
}

void ActorsSmallClassPreviewFrameFlexible::updateStudentSeatsShow16()
{
    for (StudentFrame *filler : qAsConst(m_listFillerFrames))
        filler->frame->hide();
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        seat->frame->show();
        seat->visible = true;
        seat->frame->updateSeatSize();
    }
    QTimer::singleShot(1, this, [this] {
        for (StudentFrame *seat : qAsConst(m_listStudentFrames))
            seat->frame->setVisible(true);
    });
}

void ActorsSmallClassPreviewFrameFlexible::updateStudentSeatsShow()
{
    if (is5SeatsLayout()) {
        updateStudentSeatsShow5(0);
    } else {
        updateStudentSeatsShow16();
        QTimer::singleShot(1, this, [this] {
            if (m_pTeacherFrame) {
                m_pTeacherFrame->updateSeatSize();
                m_pTeacherFrame->setVisible(true);
            }
            for (StudentFrame *seat : qAsConst(m_listStudentFrames))
                seat->frame->setVisible(true);
        });
    }
    if (self() && self()->isAssistant())
        updatePageBtnPos();
}

void ActorsSmallClassPreviewFrameFlexible::onUpdatePreviewShow()
{
    for (StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->frame->isVisible())
            seat->frame->setVisible(true);
    }
    if (m_pTeacherFrame)
        m_pTeacherFrame->setVisible(true);
}

void ActorsSmallClassPreviewFrameFlexible::updatePageBtnPos()
{
    if (!m_pPrePageWidget)
        return;
    const SeatPaging::PageButtons buttons = is5SeatsLayout() ? SeatPaging::fiveSeatPageButtons(
                                                    m_listStudentFrames, m_nEasyLayoutStudentNum)
                                                             : SeatPaging::PageButtons();
    const PreviewFrame *first = nullptr;
    const PreviewFrame *last = nullptr;
    for (const StudentFrame *seat : qAsConst(m_listStudentFrames)) {
        if (seat->state != StudentFrame::State_Seated || !seat->frame->isVisible())
            continue;
        if (!first)
            first = seat->frame;
        last = seat->frame;
    }
    if (!buttons.shown || !first) {
        m_pPrePageWidget->hide();
        m_pNextPageWidget->hide();
        return;
    }
    // The arrows float over the ends of the page, centred on the seats.
    const QPoint reference = first->mapToGlobal(QPoint(0, 0));
    const QSize button = m_pPrePageWidget->size();
    const int y = reference.y() + first->height() / 2 - button.height() / 2;
    m_pPrePageWidget->move(reference.x(), y);
    m_pNextPageWidget->move(last->mapToGlobal(QPoint(0, 0)).x() + first->width() - button.width(),
                            y);
    m_pPrePageWidget->setVisible(buttons.left);
    m_pNextPageWidget->setVisible(buttons.right);
}

void ActorsSmallClassPreviewFrameFlexible::onPrePreviewPageClick()
{
    if (is5SeatsLayout() && m_nStudentShowStartIndex != 0)
        updateStudentSeatsShow5(-1);
}

void ActorsSmallClassPreviewFrameFlexible::onNextPreviewPageClick()
{
    if (is5SeatsLayout() && m_nStudentShowStartIndex != kLastPageStart)
        updateStudentSeatsShow5(1);
}
