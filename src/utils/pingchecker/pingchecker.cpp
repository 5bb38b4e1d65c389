#include "pingchecker.h"

#include "utils/utility.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcPing, "classdesk.ping")

namespace {

int s_spanUnitMs = 1000;

} // namespace

PingThreadTask::PingThreadTask(QObject *parent)
    : QObject(parent)
{
    connect(this,
            &PingThreadTask::signal_stop,
            this,
            &PingThreadTask::slot_stop,
            Qt::DirectConnection);
}

PingThreadTask::~PingThreadTask()
{
    Q_EMIT signal_stop();
}

void PingThreadTask::slot_onExcutePing(const QStringList &arguments)
{
    slot_stop();
    m_process = new QProcess(this);
    connect(m_process,
            qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
            this,
            &PingThreadTask::slot_finished);
    connect(m_process, &QProcess::errorOccurred, this, [](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            qCWarning(lcPing) << "PingThreadTask:ping could not be started";
    });
    m_process->start(QStringLiteral("ping"), arguments, QIODevice::ReadWrite);
}

void PingThreadTask::slot_finished()
{
    // The program's own output is text; it ends at a NUL like any C string.
    const QByteArray output = m_process->readAllStandardOutput();
    Q_EMIT signal_pingResult(fromUtf8Str(output.constData()));
}

void PingThreadTask::slot_stop()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->close();
    m_process->deleteLater();
    m_process = nullptr;
}

PingChecker::PingChecker(QObject *parent)
    : QObject(parent)
    , m_host(defaultHost())
{}

PingChecker::~PingChecker()
{
    reset();
}

void PingChecker::setPingHost(const QString &host)
{
    m_host = host;
    buildArguments();
}

void PingChecker::setPeridPingTimes(int times)
{
    m_pingTimes = times;
    buildArguments();
}

void PingChecker::setPingPackageSize(int bytes)
{
    m_packageSize = bytes;
    buildArguments();
}

void PingChecker::setPingSpan(int seconds)
{
    m_pingSpan = seconds;
    startPingTimer();
}

void PingChecker::startPingTimer()
{
    stopPingTimer();
    m_timerId = startTimer(m_pingSpan * s_spanUnitMs, Qt::CoarseTimer);
}

void PingChecker::restartPingTimer()
{
    startPingTimer();
}

void PingChecker::stopPingTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void PingChecker::startPingLoop()
{
    qCInfo(lcPing) << "PingChecker::startPingLoop";
    if (m_started) {
        qCInfo(lcPing) << "PingChecker::startPingLoop already started";
        return;
    }
    m_task = new PingThreadTask(this);
    connect(this, &PingChecker::signal_excuteping, m_task, &PingThreadTask::slot_onExcutePing);
    connect(m_task, &PingThreadTask::signal_pingResult, this, &PingChecker::signal_pingResult);
    // A timer already running (set by setPingSpan) keeps its rhythm; either
    // way the loop now runs and reset() can stop it.
    m_started = true;
    if (m_timerId != 0) {
        qCInfo(lcPing) << "PingChecker::startPingLoop:already start,just return";
        return;
    }
    startPingTimer();
}

void PingChecker::reset()
{
    if (!m_started)
        return;
    qCInfo(lcPing) << "PingChecker::reset";
    m_started = false;
    stopPingTimer();
    if (m_task) {
        m_task->disconnect(this);
        disconnect(this, nullptr, m_task, nullptr);
        m_task->deleteLater(); // ends a ping program still running
    }
}

void PingChecker::startOneRoundPing()
{
    if (m_arguments.isEmpty())
        buildArguments();
    if (m_arguments.isEmpty()) {
        qCWarning(lcPing).noquote() << "PingChecker::startOneRoundPing:host refused:" << m_host;
        return;
    }
    Q_EMIT signal_excuteping(m_arguments);
}

bool PingChecker::isValidHost(const QString &host)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._:][A-Za-z0-9._:-]*$"));
    return pattern.match(host).hasMatch();
}

QString PingChecker::defaultHost()
{
    // Any reachable host serves the diagnosis.
    return QStringLiteral("www.example.com");
}

void PingChecker::setSpanUnitMs(int milliseconds)
{
    s_spanUnitMs = milliseconds;
}

void PingChecker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        startOneRoundPing();
}

void PingChecker::buildArguments()
{
    // The host goes to the program as one argument of its own and may not
    // look like an option.
    if (!isValidHost(m_host)) {
        m_arguments.clear();
        return;
    }
    m_arguments = QStringList{QStringLiteral("-c"),
                              QString::number(m_pingTimes),
                              QStringLiteral("-s"),
                              QString::number(m_packageSize),
                              m_host};
}
