#include "brokersetup.h"

#include "childprocess.h"
#include "roomwire.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The broker's PBKDF2-SHA512 form: "$7$<iterations>$<salt>$<hash>".
const int kHashIterations = 101;
const int kSaltBytes = 12;
const int kHashBytes = 64;

const int kFirstRestartDelayMs = 100;
const int kLastRestartDelayMs = 5000;
const int kGonePollMs = 10;

// The broker's process: the kernel ends it with the thread that starts it.
class BrokerChild : public QProcess
{
protected:
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The starter may have ended before the request was in place.
        if (::getppid() != m_starter)
            ::_exit(1);
    }

private:
    const pid_t m_starter = ::getpid();
};

// The account this program runs as: the broker stays under it, so that it
// reads its files where only this account may.
QByteArray currentUserName()
{
    const passwd *account = ::getpwuid(::geteuid());
    return account ? QByteArray(account->pw_name) : QByteArray();
}

// Whether that process is a broker this account started on that
// configuration.
bool isBrokerOf(pid_t pid, const QString &configurationFile)
{
    const QByteArray folder = "/proc/" + QByteArray::number(pid);
    struct stat info;
    if (::stat(folder.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    QFile commandLine(QString::fromLatin1(folder + "/cmdline"));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    // "<program>\0-c\0<configuration>\0".
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    return arguments.size() == 4
           && QFileInfo(QFile::decodeName(arguments[0])).fileName() == QLatin1String("mosquitto")
           && arguments[1] == "-c" && arguments[2] == QFile::encodeName(configurationFile);
}

// Waits (at most kWaitMs) until that broker is gone.
bool waitUntilGone(pid_t pid, const QString &configurationFile)
{
    const QDeadlineTimer deadline(BrokerProcess::kWaitMs);
    while (isBrokerOf(pid, configurationFile)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kGonePollMs);
    }
    return true;
}

} // namespace

namespace BrokerSetup {

QByteArray passwordLine(const QString &userId, const QString &token)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha512, token.toUtf8(), salt, kHashIterations, kHashBytes);
    return userId.toUtf8() + ":$7$" + QByteArray::number(kHashIterations) + '$' + salt.toBase64()
           + '$' + hash.toBase64() + '\n';
}

QByteArray accessList(const QList<User> &users)
{
    QByteArray acl = QByteArray("user ") + ServerIdentity + "\ntopic readwrite classdesk/#\n";
    for (const User &user : users) {
        const QByteArray self = user.id.toUtf8();
        acl += "\nuser " + self + '\n';
        for (const QString &room : user.rooms) {
            const QByteArray base = "classdesk/" + room.toUtf8() + '/';
            // A member publishes only under its own id: the topic names the
            // sender, whatever the message says.
            acl += "topic write " + base + "all/" + self + '\n'        //
                   + "topic read " + base + "all/+\n"                  //
                   + "topic write " + base + "user/+/" + self + '\n'   //
                   + "topic read " + base + "user/" + self + "/+\n"    //
                   + "topic read " + base + "presence/#\n"             //
                   + "topic write " + base + "presence/" + self + '\n' //
                   + "topic read " + base + "push\n"                   //
                   + "topic write " + base + "ping/" + self + '\n'     //
                   + "topic write " + base + "reward/" + self
                   + '\n'
                   // The media kit's records: everyone's read, one's own written.
                   + "topic read " + base + "media/#\n" //
                   + "topic write " + base + "media/" + self + "/#\n";
        }
    }
    return acl;
}

QByteArray
configuration(const QString &passwordFile, const QString &accessFile, const Listeners &listeners)
{
    QByteArray config
            = "per_listener_settings false\n"
              "allow_anonymous false\n"
              "password_file "
              + QFile::encodeName(passwordFile) + "\nacl_file " + QFile::encodeName(accessFile)
              + "\nset_tcp_nodelay true\n"
                // A burst of a class's messages (board strokes, a tool's
                // commands) to a member that reads slower than the sender
                // writes must wait in the broker, not be dropped at the
                // default 1,000 queued messages.
                "max_queued_messages 20000\n"
                "persistence false\n"
                "max_packet_size "
              + QByteArray::number(RoomWire::MaxPacketBytes)
              + "\nlog_dest stderr\n"
                "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
    // As root too, so that no file of the broker's has to be opened to others.
    const QByteArray user = currentUserName();
    if (!user.isEmpty())
        config += "user " + user + '\n';
    config += "listener " + QByteArray::number(listeners.port) + " 127.0.0.1\n";
    if (listeners.tlsPort != 0)
        config += "listener " + QByteArray::number(listeners.tlsPort) + " 127.0.0.1\ncertfile "
                  + QFile::encodeName(listeners.certificateFile) + "\nkeyfile "
                  + QFile::encodeName(listeners.keyFile) + '\n';
    return config;
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace BrokerSetup

BrokerProcess::BrokerProcess(QObject *parent)
    : QObject(parent)
    , m_process(std::make_unique<BrokerChild>())
{
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardError);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &BrokerProcess::onLog);
    connect(m_process.get(),
            QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this,
            &BrokerProcess::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFinished();
    });
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &BrokerProcess::launch);
}

BrokerProcess::~BrokerProcess()
{
    stop();
}

QString BrokerProcess::pidFileOf(const QString &configurationFile)
{
    return QFileInfo(configurationFile).absolutePath() + QStringLiteral("/mosquitto.pid");
}

bool BrokerProcess::start(const QString &configurationFile)
{
    stop();
    m_configurationFile = configurationFile;
    endLeftBroker(configurationFile);
    m_state = State::Starting;
    m_startLog.clear();
    m_process->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), configurationFile});
    // The broker says " running" once its listeners are open.
    const QDeadlineTimer deadline(kWaitMs);
    if (m_process->waitForStarted(kWaitMs)) {
        while (m_state == State::Starting && m_process->state() == QProcess::Running
               && !deadline.hasExpired())
            m_process->waitForReadyRead(int(deadline.remainingTime()));
    }
    if (m_state == State::Running)
        return true;
    qWarning("mosquitto did not start: %s", m_startLog.constData());
    stop();
    return false;
}

void BrokerProcess::launch()
{
    m_startLog.clear();
    m_process->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_configurationFile});
}

void BrokerProcess::onLog()
{
    const QByteArray text = m_process->readAllStandardError();
    // Once it runs, the broker's log would only pile up here.
    if (m_state != State::Starting && m_state != State::Restarting)
        return;
    m_startLog += text;
    if (!m_startLog.contains(" running"))
        return;
    const bool wasRestarting = m_state == State::Restarting;
    m_state = State::Running;
    m_runningPid = m_process->processId();
    writePidFile();
    if (wasRestarting) {
        qWarning("the broker runs again (process %lld)", m_process->processId());
        emit restarted();
    }
}

void BrokerProcess::onFinished()
{
    m_runningPid = 0;
    if (m_state == State::Running) {
        qWarning("the broker (process %lld) ended unexpectedly: starting it again",
                 m_process->processId());
        m_state = State::Restarting;
        m_restartTimer.setInterval(kFirstRestartDelayMs);
        emit died();
    } else if (m_state == State::Restarting) {
        qWarning("the broker did not start again: %s", m_startLog.constData());
        m_restartTimer.setInterval(std::min(m_restartTimer.interval() * 2, kLastRestartDelayMs));
    } else {
        // A first start that failed, or a stop: the caller knows.
        return;
    }
    m_restartTimer.start();
}

void BrokerProcess::writePidFile() const
{
    QSaveFile file(pidFileOf(m_configurationFile));
    const QByteArray pid = QByteArray::number(m_process->processId()) + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(pid) != pid.size() || !file.commit())
        qWarning("cannot write the broker's pid file %s", qPrintable(file.fileName()));
}

void BrokerProcess::endLeftBroker(const QString &configurationFile)
{
    QFile pidFile(pidFileOf(configurationFile));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    bool isNumber = false;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt(&isNumber));
    pidFile.close();
    // The number may name a process that has nothing to do with us by now.
    if (isNumber && pid > 0 && isBrokerOf(pid, configurationFile)) {
        qWarning("ending the broker (process %d) an earlier run left on %s",
                 int(pid),
                 qPrintable(configurationFile));
        ::kill(pid, SIGTERM);
        if (!waitUntilGone(pid, configurationFile)) {
            ::kill(pid, SIGKILL);
            waitUntilGone(pid, configurationFile);
        }
    }
    pidFile.remove();
}

void BrokerProcess::reload()
{
    if (const qint64 pid = m_runningPid)
        ::kill(pid_t(pid), SIGHUP);
}

void BrokerProcess::stop()
{
    m_restartTimer.stop();
    const bool started = m_state != State::Stopped;
    m_state = State::Stopped;
    m_runningPid = 0;
    ChildProcess::stop(*m_process, kWaitMs);
    if (started)
        QFile::remove(pidFileOf(m_configurationFile));
}

bool BrokerProcess::isRunning() const
{
    return m_runningPid != 0;
}

qint64 BrokerProcess::processId() const
{
    return m_process->processId();
}
