#include "view/previewcontainer/layouttypeoperation.h"

#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewcontainer/actorssmall32classteacherbtnframe.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewcontainer/seatpaging.h"
#include "view/previewcontainer/smallclassseats.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSeatLayout, "classdesk.view.seatlayout")

namespace {

int indexOfFrame(const QList<StudentFrame *> &seats, const PreviewFrame *frame)
{
    for (int i = 0; i < seats.size(); ++i) {
        if (seats.at(i)->frame == frame)
            return i;
    }
    return -1;
}

int layoutTypeOperationWidthOf(const QWidget *widget)
{
    // QRect's right is one short of the width.
    return widget ? widget->geometry().right() - widget->geometry().left() : 0;
}

void applyButtons(LayoutTypeOperation &operation,
                  PreviewPageFrame *pageFrame,
                  const SeatPaging::PageButtons &buttons)
{
    if (!pageFrame)
        return;
    pageFrame->setVisible(buttons.shown);
    operation.showLefBtn(buttons.left);
    operation.showRightBtn(buttons.right);
}

} // namespace

LayoutTypeOperation::LayoutTypeOperation(ActorsSmall32ClassPreviewFrameFlexible *container)
    : QObject(container)
    , c(*container)
{}

void LayoutTypeOperation::refreshAfterRowsSettle()
{
    ActorsSmall32ClassPreviewFrameFlexible *container = &c;
    QTimer::singleShot(1, container, [container] {
        container->onUpdatePreviewShow();
        if (container->m_pCurrentOperation)
            container->m_pCurrentOperation->updatePageBtnPos();
    });
}

void LayoutTypeOperation::applySeatVisibility()
{
    for (StudentFrame *seat : qAsConst(c.m_listStudentFrames))
        c.setActorFrameVisible(seat, seat->visible);
    for (StudentFrame *seat : qAsConst(c.m_listStudentFrames))
        seat->frame->setVisible(seat->visible);
}

// The five-seat row.

LayoutType5Operation::~LayoutType5Operation()
{
    qCDebug(lcSeatLayout) << "LayoutType5Operation::~LayoutType5Operation";
}

void LayoutType5Operation::initLayout()
{
    c.m_pFrame5 = new QFrame(&c);
    c.m_pFrame5->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    c.m_pFrame5->hide();
    c.m_pMainRow5 = new QHBoxLayout;
    c.m_pTeacherRow5 = new QHBoxLayout;
    c.m_pTeacherBtnFrame5 = new ActorsSmall32ClassTeacherBtnFrame(c.m_pFrame5);
    c.m_pAwayRow5 = new QHBoxLayout;
    c.m_pSeatedRow5 = new QHBoxLayout;
    c.m_pOtherRow5 = new QHBoxLayout;
    c.m_pFillerRow5 = new QHBoxLayout;
    c.m_pPageRow5 = new QHBoxLayout;
    c.m_pPageRow5->setContentsMargins(0, 0, 4, 0);

    c.m_pMainRow5->addWidget(c.m_pTeacherBtnFrame5);
    c.m_pMainRow5->addStretch();
    for (QHBoxLayout *row : {c.m_pTeacherRow5,
                             c.m_pAwayRow5,
                             c.m_pSeatedRow5,
                             c.m_pOtherRow5,
                             c.m_pFillerRow5,
                             c.m_pPageRow5})
        c.m_pMainRow5->addLayout(row);
    c.m_pMainRow5->addStretch();
    c.m_pMainRow5->setSpacing(0);
    c.m_pMainRow5->setContentsMargins(0, 0, 0, 0);

    c.m_pTeacherRow5->setSpacing(0);
    c.m_pTeacherRow5->setContentsMargins(0, 4, 4, 4);
    for (QHBoxLayout *row : {c.m_pAwayRow5, c.m_pSeatedRow5, c.m_pOtherRow5}) {
        row->setSpacing(4);
        row->setContentsMargins(0, 0, 0, 0);
    }
    c.m_pFillerRow5->setSpacing(4);
    c.m_pFillerRow5->setContentsMargins(4, 0, 0, 0);
    c.m_pFrame5->setLayout(c.m_pMainRow5);
}

void LayoutType5Operation::updateStudentSeatsShow(int direction)
{
    for (StudentFrame *filler : qAsConst(c.m_listFillerFrames)) {
        if (filler->frame->isHidden())
            continue;
        c.m_pFillerRow5->removeWidget(filler->frame);
        filler->frame->hide();
    }
    c.m_pFillerRow5->setContentsMargins(0, 0, 0, 0);
    for (StudentFrame *seat : qAsConst(c.m_listStudentFrames)) {
        seat->frame->updateSeatSize();
        seat->visible = false;
    }
    c.m_pTeacherBtnFrame5->show();

    const SeatPaging::FiveSeatPage page = SeatPaging::fiveSeatPage(c.m_listStudentFrames,
                                                                   c.m_nStudentShowStartIndex,
                                                                   c.m_nEasyLayoutStudentNum,
                                                                   direction);
    c.m_nStudentShowStartIndex = page.start;
    for (int i = 0; i < c.m_listStudentFrames.size(); ++i)
        c.m_listStudentFrames.at(i)->visible = page.visible.at(i);
    if (page.fillers > 0) {
        c.m_pFillerRow5->setContentsMargins(4, 0, 0, 0);
        for (int i = 0; i < page.fillers && i < c.m_listFillerFrames.size(); ++i) {
            PreviewFrame *filler = c.m_listFillerFrames.at(i)->frame;
            c.m_pFillerRow5->addWidget(filler);
            filler->show();
        }
    }
    applySeatVisibility();
    if (c.m_pPageFrame)
        c.m_pPageRow5->addWidget(c.m_pPageFrame);
    refreshAfterRowsSettle();
}

void LayoutType5Operation::updatePageBtnPos()
{
    applyButtons(*this,
                 c.m_pPageFrame,
                 SeatPaging::fiveSeatPageButtons(c.m_listStudentFrames, c.m_nEasyLayoutStudentNum));
}

void LayoutType5Operation::resortStudentList()
{
    SeatPaging::resortFiveSeats(c.m_listStudentFrames);
}

void LayoutType5Operation::putFrameToFront(const PreviewVideoHolder *holder)
{
    QList<StudentFrame *> &seats = c.m_listStudentFrames;
    const int p = indexOfFrame(seats, holder ? holder->getVideoFrame() : nullptr);
    if (p < 0)
        return;
    const int state = seats.at(p)->state;
    if (state == StudentFrame::State_Seated || state == StudentFrame::State_Away)
        return;
    const auto firstFree = std::find_if(seats.cbegin(), seats.cend(), [](const auto *seat) {
        return seat->state == StudentFrame::State_Empty
               || seat->state == StudentFrame::State_Absent;
    });
    const int f = int(firstFree - seats.cbegin());
    // The first place is left to the resort that follows.
    if (p != f && p > 0 && f > 0 && f < seats.size())
        seats.swapItemsAt(p, f);
}

void LayoutType5Operation::ShowSmallclassChangeLayouBtn(bool enable)
{
    c.m_pTeacherBtnFrame5->ShowChangeLayouBtn(enable);
}

void LayoutType5Operation::UpdateSmallclassChangeLayoutBtn(bool fiveSeat)
{
    c.m_pTeacherBtnFrame5->updateChangeLayouBtn(fiveSeat);
}

void LayoutType5Operation::updateLayoutStudentFrame()
{
    for (const StudentFrame *seat : qAsConst(c.m_listStudentFrames))
        SmallClassSeats::moveToStateRow(seat, {c.m_pAwayRow5, c.m_pSeatedRow5, c.m_pOtherRow5});
}

int LayoutType5Operation::getExtSpacing() const
{
    return layoutTypeOperationWidthOf(c.m_pPageFrame)
           + layoutTypeOperationWidthOf(c.m_pTeacherBtnFrame5) + 10;
}

void LayoutType5Operation::showLefBtn(bool enable)
{
    if (c.m_pPageFrame)
        c.m_pPageFrame->setLeftBtnEnable(enable);
}

void LayoutType5Operation::showRightBtn(bool enable)
{
    if (!c.m_pPageFrame)
        return;
    c.m_pPageRow5->setContentsMargins(0, 0, 0, 0);
    c.m_pPageFrame->setRightBtnEnable(enable);
}

void LayoutType5Operation::showRandomRollCallSeats(PreviewFrame *seat)
{
    const std::optional<int> start
            = SeatPaging::fiveSeatRollCallStart(c.m_listStudentFrames,
                                                c.m_nStudentShowStartIndex,
                                                indexOfFrame(c.m_listStudentFrames, seat),
                                                c.m_nEasyLayoutStudentNum);
    if (!start)
        return;
    c.m_nStudentShowStartIndex = *start;
    qCDebug(lcSeatLayout) << "m_nDownStudentShowStartIndex=" << *start;
    updateStudentSeatsShow(0);
}

// The sixteen-seat grid.

void LayoutType16Operation::initLayout()
{
    c.m_pFrame16 = new QFrame(&c);
    c.m_pFrame16->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    c.m_pFrame16->hide();
    auto *outer = new QHBoxLayout;
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 2, 0);
    outer->setObjectName(QStringLiteral("PreviewBoxLayout"));

    c.m_pTeacherBtnFrame16 = new ActorsSmall32ClassTeacherBtnFrame(c.m_pFrame16);
    c.m_pTeacherBtnFrame16->setObjectName(QStringLiteral("teacher16BtnVLayout"));
    c.m_pTeacherBtnFrame16->setContentsMargins(0, 0, 0, 0);
    c.m_pTeacherBtnFrame16->show();
    outer->addWidget(c.m_pTeacherBtnFrame16);
    outer->addStretch();

    auto *inner = new QHBoxLayout;
    inner->setSpacing(0);
    inner->setContentsMargins(0, 2, 0, 2);
    c.m_pTeacherColumn16 = new QVBoxLayout;
    c.m_pTeacherColumn16->setSpacing(0);
    c.m_pTeacherColumn16->setContentsMargins(0, 0, 2, 0);
    inner->addLayout(c.m_pTeacherColumn16);

    c.m_pGridRow1 = new QHBoxLayout;
    c.m_pGridRow2 = new QHBoxLayout;
    c.m_pGridRows = new QVBoxLayout;
    c.m_pGridRows->addLayout(c.m_pGridRow1);
    c.m_pGridRows->addLayout(c.m_pGridRow2);
    c.m_pGridRows->setSpacing(2);
    c.m_pGridRows->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(c.m_pGridRows);

    c.m_pPageHolder16 = new QHBoxLayout;
    c.m_pPageHolder16->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(c.m_pPageHolder16);

    outer->addLayout(inner);
    outer->addStretch();
    c.m_pFrame16->setLayout(outer);
}

void LayoutType16Operation::updateStudentSeatsShow(int direction)
{
    c.cleanLayoutStudent();
    for (StudentFrame *filler : qAsConst(c.m_listFillerFrames))
        filler->frame->hide();
    for (StudentFrame *seat : qAsConst(c.m_listStudentFrames)) {
        seat->frame->updateSeatSize();
        seat->visible = false;
    }
    c.m_pTeacherBtnFrame16->show();

    const QList<StudentFrame *> &seats = c.m_listStudentFrames;
    const int perPage = c.m_nEasyLayoutStudentNum;
    c.m_nStudentShowStartIndex = SeatPaging::sixteenSeatStart(
            c.m_nStudentShowStartIndex, direction, seats.size(), perPage);
    const int start = c.m_nStudentShowStartIndex;
    // Columns fill top then bottom, left to right.
    const auto rowFor = [this](int place) {
        return place % 2 == 0 ? c.m_pGridRow1 : c.m_pGridRow2;
    };
    int placed = 0;
    for (; placed < perPage && start + placed < seats.size(); ++placed) {
        StudentFrame *seat = seats.at(start + placed);
        rowFor(placed)->addWidget(seat->frame);
        seat->frame->show();
        seat->visible = true;
    }
    for (int f = 0; placed + f < perPage && f < c.m_listFillerFrames.size(); ++f) {
        PreviewFrame *filler = c.m_listFillerFrames.at(f)->frame;
        rowFor(placed + f)->addWidget(filler);
        filler->show();
    }
    applySeatVisibility();
    if (c.m_pPageFrame)
        c.m_pPageHolder16->addWidget(c.m_pPageFrame);
    refreshAfterRowsSettle();
}

void LayoutType16Operation::updatePageBtnPos()
{
    applyButtons(*this,
                 c.m_pPageFrame,
                 SeatPaging::sixteenSeatPageButtons(c.m_listStudentFrames,
                                                    c.m_nStudentShowStartIndex,
                                                    c.m_nEasyLayoutStudentNum));
}

void LayoutType16Operation::resortStudentList()
{
    SeatPaging::resortSixteenSeats(c.m_listStudentFrames);
}

void LayoutType16Operation::putFrameToFront(const PreviewVideoHolder *holder)
{
    Q_UNUSED(holder)
}

void LayoutType16Operation::ShowSmallclassChangeLayouBtn(bool enable)
{
    c.m_pTeacherBtnFrame16->ShowChangeLayouBtn(enable);
}

void LayoutType16Operation::UpdateSmallclassChangeLayoutBtn(bool fiveSeat)
{
    c.m_pTeacherBtnFrame16->updateChangeLayouBtn(fiveSeat);
}

void LayoutType16Operation::updateLayoutStudentFrame()
{
    qCDebug(lcSeatLayout) << "do thing LayoutType16Operation::updateLayoutStudentFrame";
}

int LayoutType16Operation::getExtSpacing() const
{
    return layoutTypeOperationWidthOf(c.m_pPageFrame)
           + layoutTypeOperationWidthOf(c.m_pTeacherBtnFrame16) + 11;
}

void LayoutType16Operation::showLefBtn(bool enable)
{
    if (c.m_pPageFrame)
        c.m_pPageFrame->setLeftBtnEnable(enable);
}

void LayoutType16Operation::showRightBtn(bool enable)
{
    if (!c.m_pPageFrame)
        return;
    c.m_pPageFrame->setRightBtnEnable(enable);
    c.m_pPageHolder16->setContentsMargins(0, 0, enable ? 2 : 0, 0);
}

void LayoutType16Operation::showRandomRollCallSeats(PreviewFrame *seat)
{
    const int direction
            = SeatPaging::sixteenSeatRollCallDirection(c.m_nStudentShowStartIndex,
                                                       indexOfFrame(c.m_listStudentFrames, seat),
                                                       c.m_nEasyLayoutStudentNum);
    if (direction != 0)
        updateStudentSeatsShow(direction);
}
