#pragma once

#include <QFrame>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class ScribbleContext;
class ScribbleRoom;

/*
 * The note board: a second writing surface beside the courseware. A header
 * with a title and a close button over a tall, vertically scrolling canvas.
 * The panel draws nothing itself: the drawing is a document of the board's
 * whiteboard room shown on the canvas. The class board places, opens, closes
 * and sizes it and reads its geometry to keep the students in step.
 *
 * The teacher's and the students' variants are TeacherNoteBoardPanel and
 * StudentNoteBoardPanel. GUI thread.
 */
class NoteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    explicit NoteBoardPanel(QWidget *parent);
    ~NoteBoardPanel() override;

    // Shows the note docId at page; kept pending until the room is ready.
    virtual void setCurrentDoc(const QString &docId, int page);
    // Fixes the panel to width x height (note the order) and the canvas to
    // canvasWidth x canvasHeight; a 0 there gives a canvas twenty times as
    // tall as the visible area.
    virtual void resetDrawBoard(int height, int width, int canvasWidth, int canvasHeight);
    // Scrolls the canvas vertically to v; h is not used.
    virtual void setScrollOffset(int h, int v);
    // Acts on the student's panel only.
    virtual void setScrollRatio(float ratio);
    // The room's drawing context of the current note; null without a room.
    virtual ScribbleContext *getScribbleContext() const;
    // Store and restore the writing of the note's current page; the
    // teacher's panel only, whose note is kept in the class-state store.
    virtual void serializeNote() {}
    virtual void unserializeNote() {}

    // Keeps the room; a null room leaves the old one.
    void setScribbleRoom(const QSharedPointer<ScribbleRoom> &room);
    // The whiteboard tools act on the note from now on.
    void switchScribbleToNoteBoard();

    QString getCurrentNoteId() const { return m_currentNoteId; }
    QString getPendingNoteId() const { return m_pendingNoteId; }
    // The header and the separator line under it.
    int getHeaderFrameHeight() const;
    int getCanvasWidth() const;
    int getCanvasHeight() const;
    int getScrollHOffset() const { return 0; }
    int getScrollVOffset() const { return m_scrollVOffset; }
    void setNoteBoardMovableArea(int x, int y, int w, int h);
    // The panel's offset inside the movable area, with the area's size.
    QRect getNoteBoardMovableArea() const;
    // The panel's position and size in its parent.
    QRect getNoteBoardRect() const { return geometry(); }

public Q_SLOTS:
    // The close button: asks the board to close the note area.
    void onCloseBtn();
    virtual void reset();

Q_SIGNALS:
    // The panel's position changed; toUserid empty means everyone.
    void signal_syncNoteBordPos(const QString &toUserid = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The room exists and can draw.
    bool roomReady() const;
    // The new note becomes current; the old one's drawing leaves the canvas.
    void makeCurrent(const QString &docId, int page);
    // Puts the current note's drawing on the canvas and shows its page;
    // false when there is no drawing or no page to show.
    bool showCurrentNote();
    QScrollBar *verticalScrollBar() const;
    // The teacher scrolls the canvas by hand; everyone else follows.
    void showScrollBarAsNeeded();
    QPushButton *closeButton() const { return m_closeButton; }

    QSharedPointer<ScribbleRoom> m_room;
    QString m_currentNoteId;
    int m_currentPage = -1;
    QString m_pendingNoteId;
    int m_pendingPage = -1;
    int m_boardWidth = 0;
    int m_boardHeight = 0;
    int m_scrollVOffset = 0;

private:
    void onScribbleRoomEnterComplete(int result);

    QPushButton *m_closeButton = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QFrame *m_drawBoard = nullptr;
    int m_areaLeft = 0;
    int m_areaTop = 0;
    int m_areaRight = -1;
    int m_areaBottom = -1;
};
