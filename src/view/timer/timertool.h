#pragma once

#include "classtools/classtool.h"

#include <QPointer>

#include <functional>

class QJsonObject;
class StudentTimerDialog;
class TeacherTimerDialog;
class TimerDialog;

/*
 * The class countdown on one board. On the teacher's board it opens her
 * window, keeps every student's copy in step (the large class's periodic
 * tick, a student's sync request, a newcomer, the channel's return) and
 * reopens a timer that ran when she enters the class again. On a student's
 * board it follows the teacher's "timer" commands in a read-only window.
 *
 * The window lives with the class, not with the teacher's presence: the
 * board ends it when the class ends or the room is left (closeWindow());
 * close(), which the other tools take when the teacher leaves or comes
 * back, leaves it open. GUI thread.
 */
class TimerTool : public ClassTool
{
    Q_OBJECT

public:
    explicit TimerTool(QObject *parent = nullptr);

    void openForTeacher(ClassToolHost &host) override;
    // A "timer" command from the teacher, on a student's board.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    // Sends the teacher's timer state to one student (all: empty).
    void bringInStep(const QString &targetUserId);
    // Answers a student's sync request. Returns the requester when the
    // running timer's state went to it, else empty.
    QString answerSyncRequest(const QString &command, const QString &senderId);
    // Reopens the teacher's saved timer after she entered the class again.
    void restore(ClassToolHost &host);
    // The teacher's countdown stops, the class is told, the window closes.
    void closeTellingClass();
    // Forgotten at once: a command right after the close makes a new window
    // rather than reuse the closing one.
    void closeWindow();
    // Shows the student's window that a command made while the main window
    // was minimised.
    void showWindow();

    TimerDialog *dialog() const;
    // The wall clock a restored timer's time left is reckoned by; tests
    // inject it.
    void setClock(std::function<qint64()> clock);

private:
    TeacherTimerDialog *createTeacherDialog(ClassToolHost &host, QWidget *parent, QWidget *centre);
    void restoreWindow(ClassToolHost &host, int seconds, bool running);
    std::function<qint64()> clock() const;

    StudentTimerDialog *createStudentDialog(ClassToolHost &host, QWidget *centre, int index);
    void followStart(ClassToolHost &host, const QJsonObject &command);
    void followPause(const QJsonObject &command);
    void followContinue(const QJsonObject &command);
    void followSync(ClassToolHost &host, const QJsonObject &command);

    QPointer<TimerDialog> m_dialog;
    std::function<qint64()> m_clock;
};
