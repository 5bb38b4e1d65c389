#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>

class QProcess;
class QProcessEnvironment;

namespace ChildProcess {

// Ends a child the server started, by the process id it was started with:
// asked to end (SIGTERM), then killed when it has not ended within waitMs.
void stop(QProcess &process, int waitMs);

} // namespace ChildProcess

/*
 * A child the server keeps running. start() waits until the child's output
 * (standard output and error) holds its ready text; a child that ends
 * unexpectedly afterwards is started again with the same program and
 * arguments, at once and then after growing pauses while it fails, until it
 * is ready again. The kernel ends the child with the thread that started
 * it, however the program ends (start it from the main thread), by the
 * death signal. Used on
 * the thread that made it; isRunning() from any thread.
 */
class KeptChild : public QObject
{
    Q_OBJECT

public:
    // The name says which child it is in the log ("the broker"); the death
    // signal is what the kernel ends it with.
    KeptChild(const QString &name,
              const QByteArray &readyText,
              int deathSignal,
              QObject *parent = nullptr);
    ~KeptChild() override;

    // Stops a running child, starts the program and waits at most waitMs
    // until it is ready; false (and its output as a warning) otherwise.
    bool start(const QString &program, const QStringList &arguments, int waitMs);
    // The environment the child starts with, every time; the server's own
    // until set.
    void setEnvironment(const QProcessEnvironment &environment);
    void stop(int waitMs);
    // Started and not stopped since, whether it runs now or not.
    bool isStarted() const { return m_state != State::Stopped; }
    // Ready and not ended since; any thread.
    bool isRunning() const { return m_runningPid != 0; }
    // The ready child's process id, 0 while none is; any thread.
    qint64 runningProcessId() const { return m_runningPid; }
    // The process id of the child started last, 0 when it has ended.
    qint64 processId() const;

Q_SIGNALS:
    // The child is ready, the first time and after every restart.
    void ready();
    // The child ended unexpectedly; it is being started again.
    void died();
    // The child is ready again after it died.
    void restarted();

private:
    void launch();
    void onOutput();
    void onFinished();

    const QString m_name;
    const QByteArray m_readyText;
    std::unique_ptr<QProcess> m_process;
    QString m_program;
    QStringList m_arguments;
    QByteArray m_startLog;
    enum class State { Stopped, Starting, Running, Restarting } m_state = State::Stopped;
    QTimer m_restartTimer;
    std::atomic<qint64> m_runningPid{0};
};
