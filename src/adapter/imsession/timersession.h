#pragma once

#include <QObject>
#include <QString>

/*
 * The timer session: the "timer" commands of the class countdown that the
 * teacher runs, and the request for the current timer state that any
 * participant may send. Its one instance is made at start-up; instance() is
 * null until then. GUI thread only; an empty target addresses the whole room.
 */
class TimerSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static TimerSession *timerSession;
    static TimerSession *instance() { return timerSession; }

    // 1, 2, 3 ... for the program's run, across classes.
    virtual int getNextTimerIndex() = 0;
    virtual void startTimer(int index, int seconds, const QString &target) = 0;
    virtual void pauseTimer(int index, const QString &target) = 0;
    virtual void continueTimer(int index, const QString &target) = 0;
    // Reset, close and restart all close the timer, each with its own cause.
    virtual void resetTimer(int index, const QString &target) = 0;
    virtual void closeTimer(int index, const QString &target) = 0;
    virtual void restartTimer(int index, const QString &target) = 0;
    // state: "start", "pause" or "close".
    virtual void syncTimer(int index, int seconds, const QString &state, const QString &target) = 0;
    // Asks target for the current state, as a "reqsyncstate" message.
    virtual void requestSyncState(const QString &target) = 0;
    virtual bool enabled() const { return true; }
    virtual void enableSend() = 0;
    virtual void reset() = 0;
};
