#include "childprocess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const int kFirstRestartDelayMs = 100;
const int kLastRestartDelayMs = 5000;
// How long a child is given to end when its keeper goes.
const int kStopWaitMs = 10000;

// A child the kernel ends with the thread that starts it.
class ChildOfThread : public QProcess
{
public:
    explicit ChildOfThread(int deathSignal)
        : m_deathSignal(deathSignal)
    {}

protected:
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, m_deathSignal);
        // The starter may have ended before the request was in place.
        if (::getppid() != m_starter)
            ::_exit(1);
    }

private:
    const int m_deathSignal;
    const pid_t m_starter = ::getpid();
};

} // namespace

namespace ChildProcess {

void stop(QProcess &process, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(process.processId());
    ::kill(pid, SIGTERM);
    if (!process.waitForFinished(waitMs)) {
        ::kill(pid, SIGKILL);
        process.waitForFinished(waitMs);
    }
}

} // namespace ChildProcess

KeptChild::KeptChild(const QString &name,
                     const QByteArray &readyText,
                     int deathSignal,
                     QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_readyText(readyText)
    , m_process(std::make_unique<ChildOfThread>(deathSignal))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &KeptChild::onOutput);
    connect(m_process.get(),
            QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this,
            &KeptChild::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFinished();
    });
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &KeptChild::launch);
}

KeptChild::~KeptChild()
{
    // The child must not outlive its keeper.
    stop(kStopWaitMs);
}

bool KeptChild::start(const QString &program, const QStringList &arguments, int waitMs)
{
    stop(waitMs);
    m_program = program;
    m_arguments = arguments;
    m_state = State::Starting;
    launch();
    // The output is read (and the ready text found) while waiting here.
    const QDeadlineTimer deadline(waitMs);
    if (m_process->waitForStarted(waitMs)) {
        while (m_state == State::Starting && m_process->state() == QProcess::Running
               && !deadline.hasExpired())
            m_process->waitForReadyRead(int(deadline.remainingTime()));
    }
    if (m_state == State::Running)
        return true;
    qWarning("%s did not start: %s", qPrintable(m_name), m_startLog.constData());
    stop(waitMs);
    return false;
}

void KeptChild::setEnvironment(const QProcessEnvironment &environment)
{
    m_process->setProcessEnvironment(environment);
}

void KeptChild::stop(int waitMs)
{
    m_restartTimer.stop();
    m_state = State::Stopped;
    m_runningPid = 0;
    ChildProcess::stop(*m_process, waitMs);
}

qint64 KeptChild::processId() const
{
    return m_process->processId();
}

void KeptChild::launch()
{
    m_startLog.clear();
    m_process->start(m_program, m_arguments);
}

void KeptChild::onOutput()
{
    const QByteArray text = m_process->readAllStandardOutput();
    // Once it runs, the child's log would only pile up here.
    if (m_state != State::Starting && m_state != State::Restarting)
        return;
    m_startLog += text;
    if (!m_startLog.contains(m_readyText))
        return;
    const bool wasRestarting = m_state == State::Restarting;
    m_state = State::Running;
    m_runningPid = m_process->processId();
    emit ready();
    if (wasRestarting) {
        qWarning("%s runs again (process %lld)", qPrintable(m_name), m_process->processId());
        emit restarted();
    }
}

void KeptChild::onFinished()
{
    const qint64 ended = m_runningPid.exchange(0);
    if (m_state == State::Running) {
        qWarning("%s (process %lld) ended unexpectedly: starting it again",
                 qPrintable(m_name),
                 ended);
        m_state = State::Restarting;
        m_restartTimer.setInterval(kFirstRestartDelayMs);
        emit died();
    } else if (m_state == State::Restarting) {
        qWarning("%s did not start again: %s", qPrintable(m_name), m_startLog.constData());
        m_restartTimer.setInterval(std::min(m_restartTimer.interval() * 2, kLastRestartDelayMs));
    } else {
        // A first start that failed, or a stop: the caller knows.
        return;
    }
    m_restartTimer.start();
}
