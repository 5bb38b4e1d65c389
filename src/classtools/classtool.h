#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QWidget;
class ScribbleRoom;
class WebOnlineTest;
class WebOnlineTestDialog;

// The parts of a board a tool's windows are placed over or sized to.
enum class ClassToolArea {
    // The board itself.
    Board,
    // The content frame; the board before it is made.
    Content,
    // The slide frame; null before it is made.
    Slides,
    // The course area shown now: the slides, else the core video; null when
    // neither shows.
    Course,
    // The slide frame; null before it is made and while the main window
    // shows a shared screen.
    SlidesUnlessShared,
    // The core video frame; null before it is made.
    CoreVideo,
    // The seat strip attached to the board; null before.
    Seats,
    // The whiteboard tool bar; null before it is made.
    WhiteboardBar,
    // The floating side panel; null before it is made.
    SidePanel,
    // The document tab bar; null on a board without one.
    TabBar,
    // The header bar attached to the board; null before.
    HeaderBar,
    // The main window; the board's own window without one.
    Window,
};

// What a class tool asks of the board that holds it. GUI thread.
class ClassToolHost
{
public:
    // The widget the tool's windows sit over.
    virtual QWidget *toolWindowParent() const = 0;
    // Whether a window the tool opens now is raised above a shared screen.
    virtual bool raisesToolWindows() const = 0;
    // The part of the board a tool's window is placed over or sized to.
    virtual QWidget *toolArea(ClassToolArea area) const = 0;
    // The channel the tools' web pages talk to the room through.
    virtual WebOnlineTest *pageChannel() const = 0;
    // Makes a tool's page window the board's one page window: the one held
    // before closes first, and the room hears of it.
    virtual void holdPageWindow(WebOnlineTestDialog *window) = 0;
    // A wait of ms as the board times it (tests scale the board's waits).
    virtual int scaledMs(int ms) const = 0;
    // The class's teacher as the board knows her.
    virtual QString classTeacherId() const = 0;
    // Whether the core video fills the board's main area (a shared screen
    // fills it instead while one runs).
    virtual bool coreVideoFillsMainArea() const = 0;
    // The height the board gives its course area.
    virtual int coreSlideHeight() const = 0;
    // The board's class: its id, and whether it runs (not waits or ended).
    virtual QString classId() const = 0;
    virtual bool classOngoing() const = 0;
    // Gives take the board's whiteboard room now and each room the board
    // makes after it, for as long as receiver lives.
    virtual void followScribbleRoom(QObject *receiver,
                                    std::function<void(const QSharedPointer<ScribbleRoom> &)> take)
            = 0;

    // The board's layout steps a tool's panel beside the courseware needs.
    // Puts panel into the content row beside the courseware, spacing
    // after it, once; nothing before the row is made.
    virtual void insertIntoContentRow(QWidget *panel, int spacing) = 0;
    // Lays the content row out anew.
    virtual void relayoutContent() = 0;
    // The whiteboard tools draw on the whiteboard's page shown again.
    virtual void drawOnWhiteboard() = 0;
    // What sits on the course area follows its new size.
    virtual void courseAreaChanged() = 0;

protected:
    ~ClassToolHost() = default;
};

/*
 * One class tool on one board: made by its kind (classtoolregistry.h) the
 * first time the board asks for it, owned by the board, GUI thread. The
 * board has already checked what it checks for every tool: that the
 * teacher's channel is up before an open, that a command came from the
 * class's teacher before it is handed on.
 */
class ClassTool : public QObject
{
public:
    using QObject::QObject;

    // The teacher opens the tool (from the tool case, or the board's own
    // slot for it).
    virtual void openForTeacher(ClassToolHost &host) = 0;
    // A student's board hands on a teacher's in-class message of one of
    // the kind's types; the command is its JSON text.
    virtual void receive(ClassToolHost &host, const QString &type, const QString &command) = 0;
    // Closes what the tool has open: the class ends, the room changes, the
    // teacher leaves or comes back. Nothing for a tool whose windows outlive
    // these (the room's own commands or resets close them).
    virtual void close() {}
};
