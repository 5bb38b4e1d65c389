#pragma once

#include "view/pagecontrol/scrollbarframe.h"

#include <QFrame>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QWeakPointer>

class ScribbleRoom;

/*
 * The whiteboard panel of the class board's content area: the drawing layer
 * over the courseware. Two switches make the local user's mode: drawing
 * enabled (enableScribble) and scribble mode (setScribbleMode; while it is
 * off, mouse input passes through the panel to the courseware beneath). Both
 * off is document mode, both on is drawing mode.
 *
 * The teacher's two rights for a student meet here: the drawing right lets
 * the room draw, the courseware right keeps the room from drawing so that
 * the courseware gets the input. GUI thread.
 */
class WhiteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // The room whose drawing the rights switch; the board renews it.
    void setScribbleRoom(const QSharedPointer<ScribbleRoom> &room) { m_room = room; }

    virtual void setScribbleMode(bool on);
    bool getScribbleEnabled() const { return m_scribbleMode; }
    // Emits onScribbleStatusChanged.
    virtual void enableScribble(bool on);
    bool isScribbleEnabled() const { return m_drawingEnabled; }
    bool isDocMode() const { return !m_drawingEnabled && !m_scribbleMode; }
    bool isDrawMode() const { return m_drawingEnabled && m_scribbleMode; }

    // The drawing right: the room draws with it unless the courseware right
    // is set; granting it gives the room the pen when no tool is chosen.
    void setAuthorizeMode(bool authorized);
    // The courseware right: with it the room does not draw; without it the
    // room's drawing follows the drawing right.
    void setAuthorizeCourswareMode(bool authorized);

    // Points the panel at a document's page.
    virtual void setCurrentDoc(const QString &docId, int page);
    QString currentDocId() const { return m_currentDocId; }
    // A document the teacher opened: made current while the class runs,
    // only remembered before.
    void setCurrentDocOnRecvMsg(const QString &docId, int page);
    QString pendingDocId() const { return m_pendingDocId; }
    // Shows the drawing of that page when docId is the current document.
    virtual void showPage(const QString &docId, int page);
    int currentPage() const { return m_currentPage; }
    // Drops that document's drawing; the panel then has no current document
    // when it was the current one.
    void removeScribbleWithDocId(const QString &docId);
    // A web document's scroll offset and content size, followed by the
    // drawing of that document.
    void updateScribbleScrollOffset(const QString &docId, int offset);
    void updateScribbleCanvasArea(const QString &docId, int width, int height);
    int scrollOffset() const { return m_scrollOffset; }
    QSize canvasArea() const { return m_canvasArea; }

Q_SIGNALS:
    void onScribbleCurrentDocIdChanged(const QString &docId);
    // Drawing was switched on or off for the local user.
    void onScribbleStatusChanged(bool enabled);

public:
    // The scroll bar host of long documents, beside the whiteboard.
    void setScrollFrame(ScrollBarFrame *frame) { m_scrollFrame = frame; }

private:
    // The class status is 2.
    static bool classOngoing();
    void enableRoomDrawing(bool on) const;

    QPointer<ScrollBarFrame> m_scrollFrame;
    QWeakPointer<ScribbleRoom> m_room;
    bool m_drawingEnabled = false;
    bool m_scribbleMode = false;
    bool m_drawRight = false;
    bool m_courswareRight = false;
    QString m_currentDocId;
    int m_currentPage = -1;
    QString m_pendingDocId;
    int m_pendingPage = -1;
    int m_scrollOffset = 0;
    QSize m_canvasArea;
};
