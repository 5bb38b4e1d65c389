#pragma once

#include "timerdialog.h"

/*
 * The teacher's countdown window. While stopped the teacher sets the time
 * with the digit arrows; start, pause/continue, reset, restart and close
 * tell the class through the timer session. Running and paused states are
 * written to the saved record so that the timer comes back after a restart
 * of the client; stopping clears it. In a large class the first start also
 * starts a synchronisation tick (signal_peridNotify every 15 s) that runs
 * until reset, restart or the window's end, pauses included.
 */
class TeacherTimerDialog : public TimerDialog
{
    Q_OBJECT

public:
    static constexpr int periodicSyncMs = 15000;

    explicit TeacherTimerDialog(QWidget *parent);
    ~TeacherTimerDialog() override;

    void setupView() override;
    void setSelfDefineLayout(QFrame *content) override;
    void doAfterCloseBtnClicked() override;

    bool runTimer() override;
    void pauseTimer() override;
    void stopTimer() override;
    void resetTimer() override;
    // Stops, tells the class and closes the window.
    void close() override;

    void setPeriodicSyncMs(int ms) { m_periodicSyncMs = ms; }
    bool isSyncTickRunning() const { return m_syncTimerId != 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void onStartButtonClicked(bool checked);
    void onPauseContinueButtonClicked(bool checked);
    void onResetButtonClicked(bool checked);
    void onRestartButtonClicked(bool checked);

private:
    QPushButton *makeButton(const char *textKey, int width, const char *style);
    void showRunningButtons(const char *pauseContinueKey);
    void stopSyncTick();

    int m_periodicSyncMs = periodicSyncMs;
    int m_syncTimerId = 0;
};
