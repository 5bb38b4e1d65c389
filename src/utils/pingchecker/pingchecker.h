#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QProcess;

// Runs one ping program at a time and reports its standard output once it
// has ended. Lives on its creator's thread; the program's end arrives as an
// event, so nothing blocks.
class PingThreadTask : public QObject
{
    Q_OBJECT

public:
    explicit PingThreadTask(QObject *parent = nullptr);
    // Ends a ping program still running.
    ~PingThreadTask() override;

Q_SIGNALS:
    void signal_pingResult(const QString &result);
    void signal_stop();

public Q_SLOTS:
    // Starts the program "ping" with these arguments, no shell in between.
    void slot_onExcutePing(const QStringList &arguments);
    void slot_finished();
    void slot_stop();

private:
    QProcess *m_process = nullptr; // the current cycle's, a child
};

/*
 * Pings one host every span seconds (30 by default) with the system's ping
 * program, a few echo requests of a small size per cycle, and reports each
 * cycle's output. The first cycle runs one span after the loop starts.
 */
class PingChecker : public QObject
{
    Q_OBJECT

public:
    explicit PingChecker(QObject *parent = nullptr);
    ~PingChecker() override;

    // A host is a name or an address: letters, digits, ".", "-", ":" and
    // "_", not beginning with "-". Any other host is refused when pinging.
    void setPingHost(const QString &host);
    void setPeridPingTimes(int times);
    void setPingPackageSize(int bytes);
    void setPingSpan(int seconds);

    void startPingTimer();
    void restartPingTimer();
    void stopPingTimer();

    void startPingLoop();
    void reset();
    void stopPingLoop() { reset(); }

    void startOneRoundPing();

    // The arguments of the program "ping" for one cycle; empty while the
    // host is refused.
    QStringList pingArguments() const { return m_arguments; }
    static bool isValidHost(const QString &host);
    // A public host pinged unless another is set.
    static QString defaultHost();
    // Milliseconds per span second (1000); tests shorten it.
    static void setSpanUnitMs(int milliseconds);

Q_SIGNALS:
    void signal_excuteping(const QStringList &arguments);
    void signal_pingResult(const QString &result);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildArguments();

    int m_pingSpan = 30;
    int m_pingTimes = 4;
    QString m_host;
    int m_packageSize = 20;
    QStringList m_arguments;
    QPointer<PingThreadTask> m_task;
    int m_timerId = 0;
    bool m_started = false;
};
