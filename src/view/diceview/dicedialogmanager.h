#pragma once

#include "classtools/classtool.h"

#include <QPointer>

class DiceDisplayDialog;
class QWidget;

/*
 * The dice tool on both sides. The teacher's startDice() opens the dice
 * window and tells the room ("open"); a roll in the window sends "start" with
 * the number, and the teacher's close button sends "close". A student's manager follows those
 * commands (reciveDiceMessage) with a window that only shows. Commands are
 * {"cmd", "userid", "roomid"[, "number"]} inside the "dice" envelope; one
 * this user sent or of another class is ignored.
 *
 * As a board's class tool it takes the parent widget of the window and
 * whether a new window is raised above a shared screen from the board.
 * GUI thread.
 */
class DiceDialogManager : public ClassTool
{
    Q_OBJECT

public:
    explicit DiceDialogManager(QObject *parent = nullptr);
    ~DiceDialogManager() override;

    void openForTeacher(ClassToolHost &host) override;
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;
    void close() override { reset(); }

    void setParentWidget(QWidget *widget) { m_parentWidget = widget; }
    void setRaiseWindow(bool raise) { m_raiseWindow = raise; }

    // Teacher: replaces an open window with a fresh one and tells the room.
    void startDice();
    // A received dice command (the command object as JSON text).
    void reciveDiceMessage(const QString &command);
    // Closes the window; a teacher's closes the students' windows too.
    void reset();

    DiceDisplayDialog *dialog() const;

private Q_SLOTS:
    void slot_ondialogClose();
    void slot_onDiceNumberChanged(int number);

private:
    DiceDisplayDialog *showDialog();
    void closeDialog();
    void sendCloseDiceMessage();
    void send(const QString &cmd, const QString &number = QString());

    QPointer<QWidget> m_parentWidget;
    bool m_raiseWindow = false;
    QPointer<DiceDisplayDialog> m_dialog;
};
