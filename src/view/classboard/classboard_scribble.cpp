// ClassBoard: the whiteboard modes, the room's notices and the note board
// beside the courseware.

#include "view/classboard/classboard.h"

#include "controller/joinstatehandler.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/note_board/noteboardtool.h"
#include "scribble/windows/scribbleroom.h"
#include "view/classboard/classboard_p.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QHBoxLayout>

UserState *classboard::currentUserState()
{
    const User *self = currentUser();
    UserManager *users = UserManager::soleInstance;
    return self && users ? users->getUserState(self->id) : nullptr;
}

void ClassBoard::showCourseAreaAndNoteArea()
{
    noteBoard()->showArea(*this);
}

void ClassBoard::showCourseArea()
{
    noteBoard()->hideArea(*this);
}

void ClassBoard::insertIntoContentRow(QWidget *panel, int spacing)
{
    if (!m_contentHLayout || m_contentHLayout->indexOf(panel) >= 0)
        return;
    // Before the closing stretch, so the row stays centred.
    const int last = qMax(0, m_contentHLayout->count() - 1);
    m_contentHLayout->insertSpacing(last, spacing);
    m_contentHLayout->insertWidget(last + 1, panel);
}

void ClassBoard::drawOnWhiteboard()
{
    if (m_scribbleFrame && m_whiteBoardPanel)
        m_scribbleFrame->scribbleContextIdChanged(m_whiteBoardPanel->getCurrentDisplayDocId());
}

void ClassBoard::switchScribbleMode(bool on)
{
    if (m_scribbleRoom)
        m_scribbleRoom->EnableDraw(on);
    if (m_whiteBoardPanel) {
        m_whiteBoardPanel->setScribbleMode(on);
        m_whiteBoardPanel->enableScribble(on);
    }
}

void ClassBoard::onPullStaticStrokesBegin()
{
    qCInfo(lcClassBoard) << "ClassBoard::onPullStaticStrokesBegin";
}

void ClassBoard::onPullStaticStrokesEnd()
{
    qCInfo(lcClassBoard) << "ClassBoard::onPullStaticStrokesEnd";
}

void ClassBoard::onScribbleDisconnect()
{
    qCInfo(lcClassBoard) << "ClassBoard::onScribbleDisconnect";
}

void ClassBoard::onScribbleReconnect()
{
    qCInfo(lcClassBoard) << "ClassBoard::onScribbleReconnect";
}

void ClassBoard::slot_onScribbleEnterRoom(int result)
{
    qCInfo(lcClassBoard) << "ClassBoard::slot_onScribbleEnterRoom:" << result;
    JoinStateHandler::instance()->scribbleJoinFinished(result == 0);
}

void ClassBoard::resizeWhiteboardPanel()
{
    if (!m_whiteBoardPanel || !m_slideFrame)
        return;
    // Over the courseware frame, drawing over all of it; under a notice the
    // board shows over the content.
    const QRect area(m_slideFrame->mapTo(this, QPoint(0, 0)), m_slideFrame->size());
    m_whiteBoardPanel->setGeometry(area);
    m_whiteBoardPanel->resize(area.width(), area.height(), QRect(QPoint(0, 0), area.size()));
    m_whiteBoardPanel->raise();
    if (m_contentMaskFrame && !m_contentMaskFrame->isHidden())
        m_contentMaskFrame->raise();
}

void ClassBoard::resizeScribbleFrame()
{
    if (!m_scribbleFrame || !m_slideFrame || !m_scribbleFrame->parentWidget())
        return;
    // Against the left edge of the slide, vertically centred; the tool bar
    // is a window of its own, placed on the screen.
    const QPoint slideTopLeft
            = m_scribbleFrame->isWindow()
                      ? m_slideFrame->mapToGlobal(QPoint(0, 0))
                      : m_slideFrame->mapTo(m_scribbleFrame->parentWidget(), QPoint(0, 0));
    const int height = qMin(m_scribbleFrame->sizeHint().height(), m_slideFrame->height());
    m_scribbleFrame->setGeometry(slideTopLeft.x(),
                                 slideTopLeft.y() + (m_slideFrame->height() - height) / 2,
                                 m_scribbleFrame->width(),
                                 height);
}
