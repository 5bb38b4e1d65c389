// TeacherClassBoard: the note board beside the courseware, and keeping the
// students' note areas in step with it.

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/imsession.h"
#include "adapter/imsession/onlinedocsession.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/note_board/imsessionnoteboard.h"
#include "modules/note_board/teachernoteboardpanel.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "utils/viewutility/uihelper.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/avplayer/avplayerbaseview.h"
#include "view/classboard/classboard_p.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QTimer>

namespace {

constexpr int kNoteAreaGap = 25;
constexpr int kSeatRowGap = 5;
// The re-layouts after the note area changed wait for the board's own.
constexpr int kRelayoutDelayMs = 10;

int widthOf(const QWidget *widget)
{
    return widget ? widget->width() : 0;
}

} // namespace

void TeacherClassBoard::setupNote()
{
    if (m_noteBoardPanel)
        return;
    auto *panel = new TeacherNoteBoardPanel(this);
    m_noteBoardPanel = panel;
    connect(panel,
            &NoteBoardPanel::signal_syncNoteBordPos,
            this,
            &TeacherClassBoard::slot_syncNoteBoardPanel);
    m_noteBoardImSession = QSharedPointer<ImSessionNoteBoard>::create();
    if (ImSession *session = ImSession::imSession)
        session->registeNotifyModule(m_noteBoardImSession.data());
    // Whoever asks for the class state gets the note board's mode and place.
    connect(m_noteBoardImSession.data(),
            &ImSessionNoteBoard::signal_syncNoteState,
            this,
            &TeacherClassBoard::slot_syncNote);
    ClassBoard::setupNote();
    panel->setCurrentDoc(noteId(), 1);
}

QString TeacherClassBoard::noteId() const
{
    const User *self = classboard::currentUser();
    return QStringLiteral("note_%1_%2_%3")
            .arg(m_currentClass ? m_currentClass->getClassId() : QString(),
                 self ? self->id : QString(),
                 QStringLiteral("01"));
}

void TeacherClassBoard::slot_changeNoteBoardMode(bool open)
{
    // A second open request closes the note area again.
    if (open && !m_noteAreaShown)
        showCourseAreaAndNoteArea();
    else
        showCourseArea();
}

void TeacherClassBoard::showCourseAreaAndNoteArea()
{
    if (!m_noteBoardPanel)
        setupNote();
    if (m_noteAreaShown)
        return;
    const int noteWidth = (width() - widthOf(m_scribbleFrame) - widthOf(m_floatExploreFrame)
                           - widthOf(m_tabBar) - kNoteAreaGap)
                          / 3;
    m_noteBoardPanel->resetDrawBoard(m_coreSlideFrameHeight, noteWidth, 0, 0);

    const QSize window = mainWindowSize();
    const int top = m_actorsPreviewFrame ? m_actorsPreviewFrame->y()
                                                   + m_actorsPreviewFrame->height() + kSeatRowGap
                                         : kSeatRowGap;
    m_noteBoardPanel->setNoteBoardMovableArea(widthOf(m_scribbleFrame),
                                              top,
                                              window.width() - 2 * widthOf(m_scribbleFrame),
                                              window.height() - top
                                                      - (m_headerBar ? m_headerBar->height() : 0));
    ClassBoard::showCourseAreaAndNoteArea();
    m_noteAreaShown = true;
    slot_syncNote(QString());
    updateUIAfterSyncNote();
}

void TeacherClassBoard::showCourseArea()
{
    if (!m_noteBoardPanel)
        return;
    m_noteAreaShown = false;
    ClassBoard::showCourseArea();
    slot_syncNote(QString());
    updateUIAfterSyncNote();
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
    if (getCurrentClassStatus() != 2 || !classboard::currentUser() || !m_noteBoardPanel)
        return;
    slot_syncNoteBoardMode(targetID);
    slot_syncNoteBoardPanel(targetID);
}

void TeacherClassBoard::slot_syncNoteBoardMode(const QString &targetID)
{
    OnlineDocSession *docSession = OnlineDocSession::instance();
    const User *self = classboard::currentUser();
    if (getCurrentClassStatus() != 2 || !m_noteBoardPanel || !docSession || !self)
        return;
    const QSize window = mainWindowSize();
    const QWidget *panel = m_noteBoardPanel;
    docSession->syncNoteMode(noteId(),
                             self->id,
                             self->type,
                             m_noteAreaShown ? 2 : 1,
                             panel->width(),
                             panel->height(),
                             m_noteBoardPanel->getCanvasWidth(),
                             m_noteBoardPanel->getCanvasHeight(),
                             window.width(),
                             window.height(),
                             widthOf(m_slideFrame) + panel->width(),
                             panel->height(),
                             widthOf(m_slideFrame),
                             m_slideFrame ? m_slideFrame->height() : 0,
                             targetID);
}

void TeacherClassBoard::slot_syncNoteBoardPanel(const QString &targetID)
{
    OnlineDocSession *docSession = OnlineDocSession::instance();
    const User *self = classboard::currentUser();
    if (!self || getCurrentClassStatus() != 2 || !m_noteBoardPanel || !docSession)
        return;
    const QSize window = mainWindowSize();
    const QRect movable = m_noteBoardPanel->getNoteBoardMovableArea();
    docSession->syncNotePos(noteId(),
                            self->id,
                            self->type,
                            m_noteBoardPanel->getNoteBoardRect(),
                            m_noteBoardPanel->getScrollHOffset(),
                            m_noteBoardPanel->getScrollVOffset(),
                            movable.x(),
                            movable.y(),
                            widthOf(m_slideFrame) + m_noteBoardPanel->width(),
                            m_noteBoardPanel->height(),
                            widthOf(m_slideFrame),
                            m_slideFrame ? m_slideFrame->height() : 0,
                            window.width(),
                            window.height(),
                            targetID);
}

QSize TeacherClassBoard::mainWindowSize() const
{
    if (const MainWindow *mainWindow = MainWindow::mainWindow)
        return mainWindow->size();
    return window()->size();
}
