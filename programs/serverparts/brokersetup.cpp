#include "brokersetup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTcpServer>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The broker's PBKDF2-SHA512 form: "$7$<iterations>$<salt>$<hash>".
const int kHashIterations = 101;
const int kSaltBytes = 12;
const int kHashBytes = 64;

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
            acl += "topic readwrite " + base + "all\n"                 //
                   + "topic write " + base + "user/#\n"                //
                   + "topic read " + base + "user/" + self + '\n'      //
                   + "topic read " + base + "presence/#\n"             //
                   + "topic write " + base + "presence/" + self + '\n' //
                   + "topic read " + base + "push\n"                   //
                   + "topic write " + base + "ping/" + self
                   + '\n'
                   // Rewards under one's own id, so the server knows the sender.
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
                "log_dest stderr\n"
                "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
                "listener "
              + QByteArray::number(listeners.port) + " 127.0.0.1\n";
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

void handToBrokerUser(const QString &folder, const QStringList &files)
{
    const passwd *account = geteuid() == 0 ? getpwnam("mosquitto") : nullptr;
    if (!account)
        return;
    for (const QString &file : files) {
        const QByteArray path = QFile::encodeName(folder + '/' + file);
        if (chown(path.constData(), account->pw_uid, account->pw_gid) != 0
            || chmod(path.constData(), 0600) != 0)
            qWarning("cannot hand %s to the broker's user", path.constData());
    }
    // Every folder above must be searchable (a private temporary root is not).
    for (QDir dir(folder); !dir.isRoot(); dir.cdUp()) {
        struct stat info;
        const QByteArray path = QFile::encodeName(dir.absolutePath());
        if (stat(path.constData(), &info) == 0 && !(info.st_mode & S_IXOTH))
            chmod(path.constData(), info.st_mode | S_IXOTH);
    }
}

} // namespace BrokerSetup

BrokerProcess::BrokerProcess()
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardError);
    // Once it runs, the broker's log would only pile up here.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
        if (m_running)
            m_process.readAllStandardError();
    });
    QObject::connect(&m_process,
                     QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     &m_process,
                     [this] { m_runningPid = 0; });
}

BrokerProcess::~BrokerProcess()
{
    stop();
}

bool BrokerProcess::start(const QString &configurationFile)
{
    m_process.start("mosquitto", {"-c", configurationFile});
    if (!m_process.waitForStarted(kWaitMs))
        return false;
    // The broker says so once its listeners are open.
    QByteArray log;
    const QDeadlineTimer deadline(kWaitMs);
    while (!log.contains(" running") && m_process.state() == QProcess::Running
           && !deadline.hasExpired()) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        log += m_process.readAllStandardError();
    }
    m_running = log.contains(" running");
    if (m_running) {
        m_runningPid = m_process.processId();
        return true;
    }
    qWarning("mosquitto did not start: %s", log.constData());
    stop();
    return false;
}

void BrokerProcess::reload()
{
    if (const qint64 pid = m_runningPid)
        ::kill(pid_t(pid), SIGHUP);
}

void BrokerProcess::stop()
{
    m_running = false;
    m_runningPid = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(m_process.processId());
    ::kill(pid, SIGTERM);
    if (!m_process.waitForFinished(kWaitMs)) {
        ::kill(pid, SIGKILL);
        m_process.waitForFinished(kWaitMs);
    }
}

bool BrokerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

qint64 BrokerProcess::processId() const
{
    return m_process.processId();
}
