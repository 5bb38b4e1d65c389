#pragma once

#include <QObject>
#include <QString>

class QTimerEvent;

/*
 * The watch two clients keep on each other while a student talks with the
 * teacher on stage (the co-host, or talker): each side counts down once a
 * second and reports signal_pingTimeout once the other side has been quiet
 * for the whole count. A ping or an acknowledgement fills the count again.
 * The class boards end the co-host session on the timeout; they replace a
 * stopped watcher rather than start it again.
 *
 * tick() is what the one-second timer does, public so that tests can count
 * without waiting. GUI thread.
 */
class StreamTalkerWatch : public QObject
{
    Q_OBJECT

public:
    ~StreamTalkerWatch() override;

    QString talkerId() const { return m_talkerId; }
    int countdown() const { return m_countdown; }
    bool isRunning() const { return m_timerId != 0; }

    // One second gone: the count goes down; once it has run out the timer
    // stops and the timeout is reported, once.
    void tick();

Q_SIGNALS:
    void signal_pingTimeout(QString userId);

protected:
    explicit StreamTalkerWatch(const QString &talkerId);

    void startCountdown(int countdown);
    void stop();
    void timerEvent(QTimerEvent *event) override;

    // Ticks left: a fresh start counts 10, a ping or acknowledgement 12.
    static constexpr int kStartCount = 10;
    static constexpr int kRefilledCount = 12;

    const QString m_talkerId;
    int m_countdown = 0;

private:
    int m_timerId = 0;
};

/*
 * The teacher's side: pings the talker and listens to its acknowledgements
 * on the current stream session. An acknowledgement saying the student no
 * longer talks takes the student's streams away at once
 * (NotificationCenter::signal_controlUserStream) without a timeout; one that
 * says it still talks is answered with the next ping two seconds later.
 */
class StreamTalkerMonitor : public StreamTalkerWatch
{
    Q_OBJECT

public:
    explicit StreamTalkerMonitor(const QString &userId);

    // Pings and starts counting; nothing while already counting.
    void start();

    // Multiplies the delay of the ping that answers an acknowledgement;
    // tests shorten it, the product keeps 1.
    static void setRepingDelayScale(double scale);

private Q_SLOTS:
    void ping();
    void onPingAck(QString userId, bool talking);
};

/*
 * The talking student's side: answers the teacher's pings for itself with
 * whether it still talks (the class controller's co-host flag), at most once
 * per second, and times out when the pings stop.
 */
class StreamTalkerPingAcker : public StreamTalkerWatch
{
    Q_OBJECT

public:
    explicit StreamTalkerPingAcker(const QString &userId);

    // Starts counting; nothing while already counting.
    void start();

private Q_SLOTS:
    void onPing(QString userId);
};
