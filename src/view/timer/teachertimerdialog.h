#pragma once

#include "timerdialog.h"

#include <QBasicTimer>

#include <functional>

class QPushButton;
class QSpinBox;

/*
 * The teacher's countdown window. While stopped the teacher sets minutes and
 * seconds; start, pause, continue, reset and restart drive the students'
 * windows through the timer session, and closing the window closes theirs.
 * Running and paused states are kept in the local data under
 * "timer_<class>_<institution>_<user>" so that a teacher who enters the class
 * again finds the timer; a stop empties the record. In a large class a
 * running countdown asks for a sync every 15 s (signal_peridNotify).
 */
class TeacherTimerDialog : public TimerDialog
{
    Q_OBJECT

public:
    static constexpr int periodicSyncMs = 15000;

    explicit TeacherTimerDialog(QWidget *parent);

    // The saved record's key for the current class and user; empty without them.
    static QString recordKey();

    // The wall clock in ms since the epoch; tests inject their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setPeriodicSyncMs(int ms) { m_periodicSyncMs = ms; }

    // Also save the record and switch the buttons; none of them sends.
    bool runTimer() override;
    void pauseTimer() override;
    void stopTimer() override;
    void resetTimer() override;

    // The teacher's buttons.
    void start();
    void pause();
    void resume();
    void reset();
    void restart();

    void setupView() override;

protected:
    void setSelfDefineLayout(QFrame *content) override;
    void timerChanged() override;
    void timeUp() override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void saveRecord();
    void clearRecord();
    void writeRecord(const QString &value);
    int chosenSeconds() const;

    std::function<qint64()> m_clock;
    int m_periodicSyncMs = periodicSyncMs;
    QBasicTimer m_periodicSync;
    // The duration the teacher chose last, which restart brings back.
    int m_chosenSeconds = resetSeconds;
    bool m_closeSent = false;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_secondsBox = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_continueButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_restartButton = nullptr;
};
