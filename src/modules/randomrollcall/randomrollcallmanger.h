#pragma once

#include "classtools/classtool.h"

#include <QPointer>
#include <QString>

class ClassEntry;
class RandomRollCallImSession;
class RandomRollCallViewEx;
class QWidget;

/*
 * The random roll call of a class board: owns the roll-call session, which
 * is registered with the in-class session while the class room is entered,
 * opens the teacher's roll-call window on request and a student's window on
 * every received pick, and closes the window on "close" and on every event
 * that ends a roll call (a teacher arriving or leaving, the class end, a
 * screen share starting or stopping, another student-facing tool, gather
 * mode). While the teacher shares the screen, the teacher's window is kept
 * out of the shared picture.
 *
 * The board's class tool of that kind, with the board as parent. At most one
 * window at a time; windows delete themselves once closed. GUI thread.
 */
class RandomRollCallManger : public ClassTool
{
    Q_OBJECT

public:
    explicit RandomRollCallManger(QObject *parent = nullptr);
    ~RandomRollCallManger() override;

    // With fewer than two students online the teacher is told so instead.
    void openForTeacher(ClassToolHost &host) override;
    // Nothing: the roll call's messages come through its own session.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;
    // As every event that ends a roll call closes it.
    void close() override;

    // Roll-call messages are handled from now on.
    void enterRoom();
    // Undoes enterRoom(); harmless when not entered.
    void leaveRoom();
    void startRandomCallByTeacher();
    void closeView();
    void releaseView() { closeView(); }

    RandomRollCallImSession *session() const;
    // The open window; null when none is open.
    RandomRollCallViewEx *view() const;

private Q_SLOTS:
    void slot_onShareScreen();
    void slot_onUnShareScreen();
    void slot_onTriggerStudentModelDlg();
    void slot_randomRollCallStart(const QString &strid, const QString &strlist);
    void slot_randomRollCallClose();
    void slot_onStudentJoin(const QString &userid);
    void slot_onStudentLeave(const QString &userid);
    void slot_onTeacherEnter();
    void slot_onTeacherLeave();
    void slot_viewClose(RandomRollCallViewEx *view);

private:
    // Kept out of the meta-object, which would need the whole class entry.
    void slot_endClass(const ClassEntry *entry);
    void createView();
    static QWidget *getParentWidget();
    static QWidget *getContainerWidget();
    static bool isSharingScreen();
    void notifyScreenMangerShowView(bool show);
    void connectSignals();
    void disconnectSignals();

    QPointer<RandomRollCallImSession> m_session;
    QPointer<RandomRollCallViewEx> m_view;
    bool m_entered = false;
};
