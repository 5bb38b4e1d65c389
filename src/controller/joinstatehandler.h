#pragma once

#include "model/classtypes.h"
#include "utils/safesingleton.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>

#include <functional>

class QTimerEvent;

/*
 * Watches the joins of a class room for the user: the in-class message
 * channel, the media engine's room (AV) and the whiteboard server, and on a
 * teacher's client the restoring of the class's documents afterwards. One
 * waiting toast stays up while they run and turns into the text of the first
 * failure; a second failed connection gets a toast of its own. The AV and
 * whiteboard joins have a time limit. Once everything is up the toasts go,
 * the reconnection tips take over (ConnectStateHandler) and the hub hears
 * signal_stop_join_waiting(0); every failure is announced there as well.
 *
 * The handler connects nothing itself: the channel manager, the class board,
 * the whiteboard room and the teacher's board report each step. Steps count
 * only while the current class is waiting or under way.
 *
 * The time limits are checked against now(), which tests replace, and the
 * timer handlers are public so that tests can run a tick without waiting.
 * One instance, made on first use; GUI thread.
 */
class JoinStateHandler : public QObject, public ns_utils::SafeSingleton<JoinStateHandler>
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    JoinStateHandler();
    ~JoinStateHandler() override;

    void startShowWaitingTip();
    void startChannelJoin();
    void startAvJoin();
    void startScribbleJoin();
    void startRecoverDoc();

    void channelJoinFinished(bool ok);
    void avJoinFinished(bool ok);
    void scribbleJoinFinished(bool ok);
    void recoverDocFinished(bool ok);

    void startAVCheckTimeOutTimer();
    void stopAVCheckTimer();
    void startScribbleCheckTimer();
    void stopScribbleCheckTimer();
    void startDocRecoverTimeOutCheckTimer();
    void stopDocRecoverTimeOutCheckTimer();
    void startDocRecoverFailTipCloseTimer();
    void stopDocRecoverFailTipCloseTimer();

    // Started, finished and not joined.
    bool isAVJoinFailed() const { return m_av.failed(); }
    bool isChannelJoinFailed() const { return m_channel.failed(); }
    bool isScribbleJoinFailed() const { return m_scribble.failed(); }
    // The whiteboard is not needed (its join never started) or joined.
    bool isScribbleJoinSuccess() const { return !m_scribble.started || m_scribble.joined; }
    // No class, or one that is neither waiting nor under way.
    bool isClassover() const;

    void closeExtraToastTip();
    // Forgets the class room: timers stopped, every mark cleared. The toasts
    // are left to whoever closes the room's window.
    void reset();

    // The clock the time limits are measured with; an empty one restores the
    // system clock.
    void setClock(Clock clock);

    // What the timers do on each tick.
    void onAvCheckTick();
    void onScribbleCheckTick();
    void onFailTipCloseTick();
    void onDocRecoverTimeout();

    bool isAvCheckRunning() const { return m_avCheckTimer != 0; }
    bool isScribbleCheckRunning() const { return m_scribbleCheckTimer != 0; }
    bool isDocRecoverTimeoutRunning() const { return m_docRecoverTimeoutTimer != 0; }
    bool isFailTipCloseRunning() const { return m_failTipCloseTimer != 0; }

    int waitingToastId() const { return m_waitingToast; }
    int channelFailToastId() const { return m_channelFailToast; }
    int scribbleFailToastId() const { return m_scribbleFailToast; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct JoinStep
    {
        bool started = false;
        bool finished = false;
        bool joined = false;
        bool failed() const { return started && finished && !joined; }
    };

    QDateTime now() const;
    // Marks a step joined; the all-joined check runs only for the first join.
    void stepJoined(JoinStep &step);
    bool allStepsJoined() const;
    void checkIsAllConnectSuccess();
    void checkRecoverDocAfterConnectSuccess();
    void checkConnectFailed(eJoinStateResult result);
    void notifyResult(eJoinStateResult result);
    void showToastTip(eJoinStateResult result);
    void showWaitingText(const QString &key);
    void showSeparateFailure(int &toastId, const QString &key);
    static void closeAndForget(int &toastId);
    void startTimerOnce(int &timerId, int intervalMs);
    void stopTimer(int &timerId);

    struct DocRecoverStep
    {
        bool started = false;
        bool finished = false;
        bool succeeded = false;
    };

    JoinStep m_channel;
    JoinStep m_av;
    JoinStep m_scribble;
    DocRecoverStep m_docRecover;
    QDateTime m_avJoinStart;
    QDateTime m_scribbleJoinStart;

    int m_avCheckTimer = 0;
    int m_scribbleCheckTimer = 0;
    int m_failTipCloseTimer = 0;
    int m_docRecoverTimeoutTimer = 0;

    int m_waitingToast = 0;
    int m_channelFailToast = 0;
    int m_scribbleFailToast = 0;

    Clock m_clock;
};
