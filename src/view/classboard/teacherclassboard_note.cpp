// TeacherClassBoard: the note board beside the courseware, and keeping the
// students' note areas in step with it.

#include "view/classboard/teacherclassboard.h"

#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "utils/viewutility/uihelper.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/classboard_p.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"

#include <QTimer>

namespace {

// The re-layouts after the note area changed wait for the board's own.
constexpr int kRelayoutDelayMs = 10;

} // namespace

void TeacherClassBoard::slot_changeNoteBoardMode(bool open)
{
    noteBoard()->changeMode(*this, open);
}

void TeacherClassBoard::updateUIAfterSyncNote()
{
    resizeWhiteboard();
    QTimer::singleShot(scaledMs(kRelayoutDelayMs), this, [this] {
        centerMediaWindowsOnSlide();
        QTimer::singleShot(scaledMs(kRelayoutDelayMs), this, [this] {
            placeAutoLayoutView();
            rearrangeFloatingSeats();
        });
    });
}

void TeacherClassBoard::rearrangeFloatingSeats()
{
    if (!m_actorsPreviewFrame || !m_actorsPreviewFrame->hasFloatPreviews())
        return;
    FloatPreviewAutoAdjustMgr *arrangement = FloatPreviewAutoAdjustMgr::instance();
    arrangement->resetSliderFrameSize();
    if (arrangement->isAutoAdjustOn())
        arrangement->setIsAutoAdjustOn(true);
    else
        arrangement->adjustFloatSetPosForFreeMode(FloatPreviewFrame::PosType_CenterFixed);
    arrangement->notifyGeometryChanged();
    sendFloatPreviewLayoutModeMessage(m_floatPreviewLayoutMode, QString());
}

void TeacherClassBoard::centerMediaWindowsOnSlide()
{
    for (const DocContainer *container : MutiDocManager::instance()->getActivateDocContainers()) {
        const DocItem *item = container ? container->doc() : nullptr;
        if (!item || (item->getType() != DocType::Video && item->getType() != DocType::Audio))
            continue;
        QWidget *window = item->getIsolatedWindow();
        if (!window)
            continue;
        UiHelper::centerWindow(window, m_slideFrame);
        if (auto *player = qobject_cast<AVPlayerBaseView *>(window))
            player->notifyGeometryChanged();
    }
}

void TeacherClassBoard::placeAutoLayoutView()
{
    if (!m_autoLayoutView || !m_slideFrame)
        return;
    const QPoint inSlide = autoLayoutViewPosition(m_slideFrame->size(), m_autoLayoutView->size());
    // Set up, the switch is a window of its own, placed on the screen.
    const QPoint global = m_slideFrame->mapToGlobal(inSlide);
    QWidget *parent = m_autoLayoutView->parentWidget();
    m_autoLayoutView->move(parent && !m_autoLayoutView->isWindow() ? parent->mapFromGlobal(global)
                                                                   : global);
}

void TeacherClassBoard::slot_syncNote(const QString &targetID)
{
    noteBoard()->sync(*this, targetID);
}

void TeacherClassBoard::slot_syncNoteBoardMode(const QString &targetID)
{
    noteBoard()->syncMode(*this, targetID);
}

void TeacherClassBoard::slot_syncNoteBoardPanel(const QString &targetID)
{
    noteBoard()->syncPlace(*this, targetID);
}

QWidget *TeacherClassBoard::toolArea(ClassToolArea area) const
{
    return area == ClassToolArea::TabBar ? m_tabBar : ClassBoard::toolArea(area);
}
