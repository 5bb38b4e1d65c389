#include "view/scribbleviews/whiteboardpanel.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "scribble/windows/scribbleroom.h"

namespace {

constexpr Scribble::PenType kPenTool = Scribble::PenType_Pen;

} // namespace

void WhiteBoardPanel::setScribbleMode(bool on)
{
    m_scribbleMode = on;
    // Off: the courseware beneath takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void WhiteBoardPanel::enableScribble(bool on)
{
    m_drawingEnabled = on;
    Q_EMIT onScribbleStatusChanged(on);
}

void WhiteBoardPanel::setAuthorizeMode(bool authorized)
{
    m_drawRight = authorized;
    if (!m_courswareRight)
        enableRoomDrawing(authorized);
    const QSharedPointer<ScribbleRoom> room = m_room.toStrongRef();
    if (authorized && room && room->getPenType() == 0)
        room->setPenType(kPenTool);
}

void WhiteBoardPanel::setAuthorizeCourswareMode(bool authorized)
{
    m_courswareRight = authorized;
    enableRoomDrawing(!authorized && m_drawRight);
}

void WhiteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    m_pendingDocId.clear();
    m_pendingPage = -1;
    m_currentPage = page;
    if (docId == m_currentDocId)
        return;
    m_currentDocId = docId;
    m_scrollOffset = 0;
    m_canvasArea = QSize();
    Q_EMIT onScribbleCurrentDocIdChanged(docId);
}

void WhiteBoardPanel::setCurrentDocOnRecvMsg(const QString &docId, int page)
{
    if (classOngoing()) {
        setCurrentDoc(docId, page);
        return;
    }
    m_pendingDocId = docId;
    m_pendingPage = page;
}

void WhiteBoardPanel::showPage(const QString &docId, int page)
{
    if (docId == m_pendingDocId)
        m_pendingPage = page;
    if (docId == m_currentDocId)
        m_currentPage = page;
}

void WhiteBoardPanel::removeScribbleWithDocId(const QString &docId)
{
    if (docId == m_pendingDocId) {
        m_pendingDocId.clear();
        m_pendingPage = -1;
    }
    if (docId.isEmpty() || docId != m_currentDocId)
        return;
    m_currentPage = -1;
    m_currentDocId.clear();
    m_scrollOffset = 0;
    m_canvasArea = QSize();
    Q_EMIT onScribbleCurrentDocIdChanged(QString());
}

void WhiteBoardPanel::updateScribbleScrollOffset(const QString &docId, int offset)
{
    if (docId == m_currentDocId)
        m_scrollOffset = offset;
}

void WhiteBoardPanel::updateScribbleCanvasArea(const QString &docId, int width, int height)
{
    if (docId == m_currentDocId)
        m_canvasArea = QSize(width, height);
}

bool WhiteBoardPanel::classOngoing()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == 2;
}

void WhiteBoardPanel::enableRoomDrawing(bool on) const
{
    if (const QSharedPointer<ScribbleRoom> room = m_room.toStrongRef())
        room->EnableDraw(on);
}
