#pragma once

#include "view/common/basedragframe.h"

#include <QBasicTimer>
#include <QPointer>

class QLabel;
class QMediaPlayer;

/*
 * The class countdown window: an index, a state (0 stopped, 1 running,
 * 2 paused) and the time left, shown as mm:ss. A running countdown takes one
 * second off per tick; at zero it stops, plays the end sound and turns the
 * digits red. The teacher's and the student's windows derive from it.
 *
 * The window is a tool window of its own (it follows the main window when
 * that is minimised), owned by its Qt parent, and deletes itself when closed.
 * GUI thread.
 */
class TimerDialog : public BaseDragFrame
{
    Q_OBJECT

public:
    enum State { State_Stopped = 0, State_Running = 1, State_Paused = 2 };

    static constexpr int maxSeconds = 3599;
    static constexpr int resetSeconds = 300;
    static constexpr int tickMs = 1000;

    explicit TimerDialog(QWidget *parent);
    ~TimerDialog() override;

    // Indexes below 1 are ignored.
    void setTimerIndex(int index);
    int getTimerIndex() const { return m_index; }
    int getTimerState() const { return m_state; }
    // Held within 0..3599; a shown time above zero is back in the normal colour.
    void setTimerSeconds(int seconds);
    int getTimerSeconds() const { return m_seconds; }
    // The shown time, "mm:ss".
    QString shownTime() const;
    // The countdown reached zero: the digits are red.
    bool isTimeUp() const { return m_timeUp; }

    // Starts the countdown when the shown time is above zero; returns whether
    // it started.
    virtual bool runTimer();
    // Stops the countdown, keeping the shown time.
    virtual void pauseTimer();
    // Stops the countdown (state 0), keeping the shown time.
    virtual void stopTimer();
    // Stops and shows 05:00 in the normal colour.
    virtual void resetTimer();

    // The tick interval; tests scale it.
    void setTickIntervalMs(int ms) { m_tickIntervalMs = ms; }
    // The end sound's player; null until the countdown first ended.
    QMediaPlayer *endSound() const { return m_endSound; }

    void setupView() override;

Q_SIGNALS:
    // The teacher's periodic sync is due (large classes, while running).
    void signal_peridNotify();

protected:
    // After the state or the shown time changed: subclasses follow with
    // their buttons.
    virtual void timerChanged() {}
    // The countdown reached zero (after it stopped).
    virtual void timeUp() {}
    void setSelfDefineLayout(QFrame *content) override;
    void timerEvent(QTimerEvent *event) override;

    void setState(State state);
    QLabel *timeLabel() const { return m_timeLabel; }

private:
    void showTime();
    void playEndSound();

    int m_index = 0;
    int m_state = State_Stopped;
    int m_seconds = resetSeconds;
    bool m_timeUp = false;
    int m_tickIntervalMs = tickMs;
    QBasicTimer m_tick;
    QLabel *m_timeLabel = nullptr;
    QMediaPlayer *m_endSound = nullptr;
};
