#pragma once

#include "view/pagecontrol/scrollbarframe.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QEvent;
class QWheelEvent;
class ScribbleContext;
class ScribbleFrame;
class ScribbleRoom;
class WhiteBoardOverlayFrame;

/*
 * The whiteboard panel: the clear layer of the class board over the document
 * on show, in which that document's drawing context of the whiteboard room
 * is attached. It follows the document changes, keeps a document asked for
 * before the room is entered (pending) or shown by the teacher before the
 * class runs (deferred) until it can be shown, places the drawing rectangle,
 * relays wheel and arrow keys to the scroll bar of long documents and, while
 * the screen is shared, moves the drawing onto the share layer and back.
 *
 * Two switches make the local user's mode: drawing enabled (enableScribble)
 * and scribble mode (setScribbleMode; while it is off, mouse input passes
 * through the panel to the courseware beneath). Both off is document mode,
 * both on is drawing mode. GUI thread.
 */
class WhiteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    // The drawing over a shared screen lives under this document id.
    static const QString kScreenshareDocId;

    explicit WhiteBoardPanel(QWidget *parent = nullptr);
    ~WhiteBoardPanel() override;

    using QFrame::resize;

    // Keeps the room and follows its entry and the pages it shows.
    void setScribbleRoom(const QSharedPointer<ScribbleRoom> &room);
    // Drops every drawing context of the room.
    void resetScribbleRoom();

    virtual void setScribbleMode(bool on);
    bool getScribbleEnabled() const { return m_scribbleMode; }
    // Emits onScribbleStatusChanged; once the room is entered it shows the
    // document that waited for it.
    virtual void enableScribble(bool enabled);
    bool isScribbleEnabled() const { return m_enabled; }
    bool isDocMode() const { return !m_enabled && !m_scribbleMode; }
    bool isDrawMode() const { return m_enabled && m_scribbleMode; }

    // The drawing right: the room draws with it; granting it gives the room
    // the pen when no tool is chosen.
    void setAuthorizeMode(bool authorized);
    // The courseware right: operating the courseware excludes drawing.
    void setAuthorizeCourswareMode(bool authorized);
    void setScribblePenColor(const QColor &color);

    // The board's size for the panel and the drawing rectangle in it.
    void resize(int width, int height, const QRect &drawArea);
    QRect getPaintRegion() const { return m_paintRegion; }

    static bool canSetCurrentDoc();
    QString getCurrentDisplayDocId() const { return m_currentDocId; }
    int currentPage() const { return m_currentPage; }
    QString pendingDocId() const { return m_pendingDocId; }
    int pendingPage() const { return m_pendingPage; }
    QString deferredDocId() const { return m_deferredDocId; }
    // The tool bar binds to the current document again.
    void switchScribbleToWhiteboard();
    // Detaches, resets and closes the drawing of that document.
    void removeScribbleWithDocId(const QString &docId);
    // The scroll bar host of long documents; null for boards without one.
    void setScrollFrame(ScrollBarFrame *frame);

    // Screen sharing: the drawing goes onto the share layer with the share
    // tool bar, and back with the tool bar's settings carried both ways.
    void startScreenshare(QFrame *shareFrame, ScribbleFrame *shareToolBar);
    void setScreenshareScribbleArea(QFrame *shareFrame);
    void clearScreenshareScribble();
    void stopScreenshare(const QString &buttonName);
    bool isScreenSharing() const { return m_screenSharing; }

    // Whether drawing can run: the room is entered and lets this user draw.
    virtual bool shouldEnableScribble();

public Q_SLOTS:
    virtual void onScribbleRoomEnterComplete(int code);
    // The engine shows a page in the room.
    virtual void onScribbleNotifyShowDoc(const QString &docId, int page);
    virtual void flipToVideoMode();
    virtual void flipToSlideMode();
    virtual void setCurrentDoc(const QString &docId, int page);
    // A document message arrived.
    virtual void setCurrentDocOnRecvMsg(const QString &docId, int page);
    virtual void showPage(const QString &docId, int page);
    // Back to having no room; the board gives it a new one.
    virtual void reset();
    virtual void setup();
    void updateScribbleCanvasArea(const QString &docId, int width, int height);
    void updateScribbleScrollOffset(const QString &docId, int offset);
    // A wheel turned over the courseware page.
    void slot_handleWheelEventFromCourse(QEvent *event);

Q_SIGNALS:
    // Drawing was switched on or off for the local user.
    void onScribbleStatusChanged(bool enabled);
    void onScribbleCurrentDocIdChanged(QString docid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

protected Q_SLOTS:
    void overlayClicked();
    void overlayWheelScrolled(int steps);
    void overlayKeyed(int keyCode);

private:
    bool roomEntered() const;
    void followScribbleMode();
    void followRights();
    // Pending and deferred requests: only the last one of each is kept.
    void keepPending(const QString &docId, int page);
    void clearPending();
    void clearDeferred();
    // Shows the document later when the class is not running.
    void followTeacherDoc(const QString &docId, int page);
    // The current document's drawing leaves the panel.
    void hideCurrentContext();
    void attachToPanel(ScribbleContext *context, const QRect &area);
    void filterHostFrame(ScribbleContext *context, bool on);
    ScribbleContext *currentContext() const;
    void scrollBy(const QWheelEvent *wheel);
    static void giveDrawArea(ScribbleContext *context, const QRect &area);
    static void carryToolSettings(ScribbleFrame *from, ScribbleFrame *to);

    WhiteBoardOverlayFrame *m_overlay = nullptr;
    QPointer<ScrollBarFrame> m_scrollFrame;
    QRect m_paintRegion;
    QString m_pendingDocId;
    int m_pendingPage = -1;
    QString m_deferredDocId;
    int m_deferredPage = -1;
    QString m_currentDocId;
    int m_currentPage = -1;
    QSharedPointer<ScribbleRoom> m_room;
    bool m_enabled = false;
    bool m_scribbleMode = false;
    bool m_slideVisible = false;
    // The class tool bar while a screen share is drawn on.
    bool m_screenSharing = false;
    QPointer<ScribbleFrame> m_savedToolBar;
    QString m_savedDocId;
    int m_savedPage = -1;
    // The saved document was turned to during the share, not before it.
    bool m_savedDocChosenDuringShare = false;
    bool m_authorized = false;
    bool m_coursewareAuthorized = false;
};
