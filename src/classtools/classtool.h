#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What a class tool asks of the board that holds it. GUI thread.
class ClassToolHost
{
public:
    // The widget the tool's windows sit over.
    virtual QWidget *toolWindowParent() const = 0;
    // Whether a window the tool opens now is raised above a shared screen.
    virtual bool raisesToolWindows() const = 0;

    // The board's frames a tool window may be centred on; null while absent.
    // The course is the slide frame, and none while the main window shows a
    // shared screen.
    enum class Frame { Course, Slide, TeacherVideo, Content };
    virtual QWidget *toolWindowCentre(Frame frame) const = 0;
    // The board itself: a window the tool restores on entry sits on it.
    virtual QWidget *boardWidget() = 0;
    // A step or wait of the tool's windows, scaled as the board's own.
    virtual int toolStepMs(int ms) const = 0;
    // The class's teacher as the board knows her.
    virtual QString classTeacherId() const = 0;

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
    // Closes what the tool has open: the class ends, the room changes.
    virtual void close() = 0;
};
