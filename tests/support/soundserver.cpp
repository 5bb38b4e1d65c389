#include "soundserver.h"

#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QTest>

#include <sys/un.h>

namespace {

const int kStartTimeoutMs = 15000;
const int kPactlTimeoutMs = 10000;

// The module's arguments take the properties in single quotes, and the
// property list the description in double quotes (so it holds neither).
QString sinkArgument(const SoundServer::Sink &sink)
{
    return QStringLiteral("module-null-sink sink_name=%1 rate=%2 "
                          "sink_properties='device.description=\"%3\"'")
            .arg(sink.name, QString::number(sink.sampleRate), sink.description);
}

} // namespace

SoundServer::SoundServer() = default;

SoundServer::~SoundServer()
{
    stop();
}

QString SoundServer::socketPath() const
{
    return m_userRuntime.isEmpty() ? m_runtime.path() + QStringLiteral("/native")
                                   : m_userRuntime + QStringLiteral("/pulse/native");
}

QString SoundServer::address() const
{
    return QStringLiteral("unix:") + socketPath();
}

void SoundServer::useInThisProcess() const
{
    qputenv("PULSE_SERVER", address().toUtf8());
}

bool SoundServer::start(const QVector<Sink> &sinks)
{
    if (!m_runtime.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (socketPath().toLocal8Bit().size() >= int(sizeof(sockaddr_un::sun_path))) {
        m_error = QStringLiteral("the socket path is too long for a local socket: ") + socketPath();
        return false;
    }
    if (!m_userRuntime.isEmpty() && !QDir().mkpath(m_userRuntime + QStringLiteral("/pulse"))) {
        m_error = QStringLiteral("no pulse folder in ") + m_userRuntime;
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All the server's files stay in the runtime folder; without a display or
    // session bus it starts no bus of its own.
    for (const char *name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "HOME", "XDG_CONFIG_HOME"})
        environment.insert(name, m_runtime.path());
    for (const char *name :
         {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "XDG_RUNTIME_DIR"})
        environment.remove(name);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());

    // Root may run a per-user server: it only warns.
    QStringList arguments{"--daemonize=no",
                          "-n",
                          "--use-pid-file=no",
                          "--exit-idle-time=-1",
                          "--log-target=stderr",
                          "--log-level=error",
                          "-L",
                          QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1")
                                  .arg(socketPath())};
    for (const Sink &sink : sinks)
        arguments << "-L" << sinkArgument(sink);
    m_process.start(QStringLiteral("pulseaudio"), arguments);
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("pulseaudio does not start: ") + m_process.errorString();
        return false;
    }
    if (!waitUntilReady()) {
        stop();
        return false;
    }
    // A sink the server refused leaves it running without it.
    const QByteArray loaded = pactl({"list", "short", "sinks"}).value_or(QByteArray());
    for (const Sink &sink : sinks) {
        if (!loaded.contains(sink.name.toUtf8() + '\t')) {
            m_error = QStringLiteral("pulseaudio refused the sink ") + sink.name;
            stop();
            return false;
        }
    }
    return true;
}

bool SoundServer::waitUntilReady()
{
    const bool ready = QTest::qWaitFor(
            [this] {
                if (m_process.state() != QProcess::Running)
                    return true;
                QLocalSocket probe;
                probe.connectToServer(socketPath());
                return probe.waitForConnected(100);
            },
            kStartTimeoutMs);
    if (m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("pulseaudio ended at start, exit code %1")
                          .arg(m_process.exitCode());
        return false;
    }
    if (!ready)
        m_error = QStringLiteral("pulseaudio takes no connection");
    return ready;
}

void SoundServer::stop()
{
    TestEnvironment::stopProcess(m_process);
}

bool SoundServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

qint64 SoundServer::processId() const
{
    return m_process.processId();
}

std::optional<QByteArray> SoundServer::pactl(const QStringList &arguments) const
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", address());
    // Fixed words in pactl's answers, whatever the machine's language.
    environment.insert("LC_ALL", "C");
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("pactl"), arguments);
    if (!client.waitForFinished(kPactlTimeoutMs) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0) {
        qWarning() << "pactl" << arguments << "failed:" << client.readAllStandardError();
        return std::nullopt;
    }
    return client.readAllStandardOutput();
}
