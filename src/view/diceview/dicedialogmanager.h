#pragma once

#include <QObject>
#include <QPointer>

class DiceDialog;
class QWidget;

/*
 * The dice tool on both sides. The teacher's startDice() opens the dice
 * window and tells the room ("open"); a roll sends "start" with the number,
 * and closing the window sends "close". A student's manager follows those
 * commands (reciveDiceMessage) with a window that only shows. Commands are
 * {"cmd", "userid", "roomid"[, "number"]} inside the "dice" envelope; one
 * this user sent or of another class is ignored.
 *
 * The board sets the parent widget of the window and whether a new window is
 * raised above a shared screen. GUI thread.
 */
class DiceDialogManager : public QObject
{
    Q_OBJECT

public:
    explicit DiceDialogManager(QObject *parent = nullptr);
    ~DiceDialogManager() override;

    void setParentWidget(QWidget *widget) { m_parentWidget = widget; }
    void setRaiseWindow(bool raise) { m_raiseWindow = raise; }

    // Teacher: replaces an open window with a fresh one and tells the room.
    void startDice();
    // Teacher: rolls a random number and tells the room.
    void rollDice();
    // A received dice command (the command object as JSON text).
    void reciveDiceMessage(const QString &command);
    // Closes the window; a teacher's closes the students' windows too.
    void reset();

    DiceDialog *dialog() const;
    // The tumble's frame interval of new windows; tests shorten it.
    void setFrameMs(int ms) { m_frameMs = ms; }

private:
    DiceDialog *openDialog(bool roller);
    void closeDialog();
    void send(const QString &cmd, const QString &number = QString());
    void onTeacherClosed();

    QPointer<QWidget> m_parentWidget;
    bool m_raiseWindow = false;
    QPointer<DiceDialog> m_dialog;
    int m_frameMs = -1;
};
