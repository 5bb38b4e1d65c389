#pragma once

#include "adapter/imsession/timersession.h"

/*
 * The timer session over the in-class session ImSession::imSession, which
 * decides whether a command leaves the client. The commands name the current
 * user and class; every text is escaped for the JSON string it goes into.
 */
class DefaultTimerSession : public TimerSession
{
    Q_OBJECT

public:
    using TimerSession::TimerSession;

    // Makes the one instance (freed at program exit); start-up calls it once.
    static void initialize();

    int getNextTimerIndex() override;
    void startTimer(int index, int seconds, const QString &target) override;
    void pauseTimer(int index, const QString &target) override;
    void continueTimer(int index, const QString &target) override;
    void resetTimer(int index, const QString &target) override;
    void closeTimer(int index, const QString &target) override;
    void restartTimer(int index, const QString &target) override;
    void syncTimer(int index, int seconds, const QString &state, const QString &target) override;
    void requestSyncState(const QString &target) override;
    // Nothing is held back, and the indexes stay unique across classes.
    void enableSend() override {}
    void reset() override {}

private:
    // A "timer" command naming only the index besides the sender and class.
    void sendIndexCommand(QStringView templ, int index, const QString &target) const;
    static void send(const QString &command, const QString &target);

    int m_nextTimerIndex = 1;
};
