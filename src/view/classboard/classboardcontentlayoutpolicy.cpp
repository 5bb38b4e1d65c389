#include "view/classboard/classboardcontentlayoutpolicy.h"

#include "clientcontext.h"
#include "model/user.h"
#include "view/classboard/classboard.h"
#include "view/classboard/classboard_p.h"
#include "view/exploreframe/exploreframe.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewframe/corevideoframe.h"

#include <QHBoxLayout>

#include <algorithm>

ClassBoardContentLayoutPolicy::ClassBoardContentLayoutPolicy(ClassBoard *board)
    : QObject(board)
    , m_board(board)
{}

void ClassBoardContentLayoutPolicy::setup(bool fullScreen)
{
    if (fullScreen)
        setupFullScreenLayout();
    else
        setupNormalLayout();
}

void ClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    setCourseFrameSize(fitSlideAspect(contentAreaSize()));
}

void ClassBoardContentLayoutPolicy::setupNormalLayout()
{
    setupFullScreenLayout();
}

QSize ClassBoardContentLayoutPolicy::contentAreaSize() const
{
    QSize area = m_board->size();
    if (m_board->m_actorsPreviewFrameLayout && m_board->m_actorsPreviewFrame) {
        const QMargins margins = m_board->m_actorsPreviewFrameLayout->contentsMargins();
        const int rowHeight
                = m_board->m_actorsPreviewFrame->height() + margins.top() + margins.bottom();
        area.setHeight(std::max(0, area.height() - rowHeight));
    }
    // A side panel docked beside the course frames (a large class's
    // teacher's) takes its width of the row: the frames under it would
    // hide their right part.
    QWidget *panel = m_board->m_exploreFrame;
    if (panel && !panel->isHidden() && m_board->m_contentHLayout
        && m_board->m_contentHLayout->indexOf(panel) >= 0)
        area.setWidth(std::max(0, area.width() - panel->width()));
    return area;
}

void ClassBoardContentLayoutPolicy::setCourseFrameSize(const QSize &size)
{
    if (m_board->m_slideFrame)
        m_board->m_slideFrame->setFixedSize(size);
    if (m_board->m_coreVideoFrame)
        m_board->m_coreVideoFrame->setFixedSize(size);
}

QSize ClassBoardContentLayoutPolicy::fitSlideAspect(const QSize &area)
{
    return QSize(4, 3).scaled(area, Qt::KeepAspectRatio);
}

int FixedApsectSmallGroupClassBoardContentLayoutPolicy::seatHeight(
        const QSize &content, int studentNum, bool fiveSeatsLayout, int spacing, int extSpacing)
{
    const int seatsInRow = fiveSeatsLayout ? studentNum + 1 : 5;
    const int spacings = fiveSeatsLayout ? studentNum : 8;
    int height = int(content.height() * (fiveSeatsLayout ? 0.1616 : 0.2238));
    const double rowWidth = spacings * spacing + extSpacing + seatsInRow * (height * 16.0 / 9.0);
    if (rowWidth > content.width())
        height = int(double(content.width() - extSpacing - spacings * spacing) / seatsInRow * 9.0
                     / 16.0);
    return height;
}

void FixedApsectSmallGroupClassBoardContentLayoutPolicy::setupFullScreenLayout()
{
    auto *seats = qobject_cast<Actors1vsNPreviewFrame *>(m_board->m_actorsPreviewFrame);
    if (classboard::appMode() == AppModeSmallClass && seats) {
        const int height = seatHeight(m_board->size(),
                                      seats->getEasylayoutStudentNum(),
                                      seats->is5SeatsLayout(),
                                      seats->getSpacing(),
                                      seats->getExtSpacing());
        const int status = m_board->getCurrentClassStatus();
        if (status == 1 || status == 2)
            seats->setFrameSize(height);
    }

    const bool studentWatchingShare
            = m_board->m_showingSharedScreen
              && (classboard::currentUser() && classboard::currentUser()->isStudent());
    if (studentWatchingShare && m_board->m_contentFrame)
        setCourseFrameSize(m_board->m_contentFrame->size());
    else
        ClassBoardContentLayoutPolicy::setupFullScreenLayout();
}
