#include "brokersetup.h"

#include "childprocess.h"
#include "roomwire.h"
#include "securerandom.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The broker's PBKDF2-SHA512 form: "$7$<iterations>$<salt>$<hash>".
const int kHashIterations = 101;
const int kSaltBytes = 12;
const int kHashBytes = 64;

const int kGonePollMs = 10;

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
    if (!RoomWire::isTopicLevel(userId)) {
        qWarning("user %s cannot use the broker: the id is no topic level", qPrintable(userId));
        return QByteArray(""); // empty, not null: it is kept as a text
    }
    const QByteArray salt = SecureRandom::bytes(kSaltBytes);
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha512, token.toUtf8(), salt, kHashIterations, kHashBytes);
    return userId.toUtf8() + ":$7$" + QByteArray::number(kHashIterations) + '$' + salt.toBase64()
           + '$' + hash.toBase64() + '\n';
}

QByteArray accessList(const QList<User> &users)
{
    QByteArray acl = QByteArray("user ") + ServerIdentity + "\ntopic readwrite classdesk/#\n";
    for (const User &user : users) {
        // A wildcard for an id would let the member speak as every other.
        if (!RoomWire::isTopicLevel(user.id))
            continue;
        const QByteArray self = user.id.toUtf8();
        acl += "\nuser " + self + '\n';
        for (const QString &room : user.rooms) {
            if (!RoomWire::isTopicLevel(room)) {
                qWarning("room %s left out of the broker's access list: the id is no topic level",
                         qPrintable(room));
                continue;
            }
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
                   + "topic read " + base + "push/" + self + '\n'      //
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

QByteArray memberRate(const QString &libraryFolder)
{
    const QFileInfo library(
            QDir(libraryFolder).filePath(QStringLiteral(CLASSDESK_BROKER_RATE_LIBRARY)));
    if (!library.isFile()) {
        qWarning("the broker's rate library %s is missing: a member may publish without a bound",
                 qPrintable(library.filePath()));
        return QByteArray();
    }
    return "plugin " + QFile::encodeName(library.canonicalFilePath()) + "\nplugin_opt_burst "
           + QByteArray::number(MemberBurstMessages) + "\nplugin_opt_per_second "
           + QByteArray::number(MemberMessagesPerSecond) + "\nplugin_opt_exempt " + ServerIdentity
           + '\n';
}

namespace {

// Where the kernel's range for outgoing connections' own ports starts.
quint16 outgoingPortsStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    const int start = range.open(QIODevice::ReadOnly)
                              ? range.readAll().simplified().split(' ').value(0).toInt()
                              : 0;
    return start > 0 && start < 65536 ? quint16(start) : quint16(32768);
}

} // namespace

quint16 freeLoopbackPort()
{
    // Below the range the kernel gives outgoing connections: a broker or
    // room server started again binds the same port again, and on a busy
    // machine an outgoing connection took a port of that range meanwhile.
    const quint16 outgoingStart = outgoingPortsStart();
    QTcpServer probe;
    if (outgoingStart >= 2048) {
        for (int attempt = 0; attempt < 64; ++attempt) {
            const auto port = quint16(
                    QRandomGenerator::global()->bounded(outgoingStart / 2, int(outgoingStart)));
            if (probe.listen(QHostAddress::LocalHost, port))
                return port;
        }
    }
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace BrokerSetup

BrokerProcess::BrokerProcess(QObject *parent)
    : QObject(parent)
    , m_child(QStringLiteral("the broker"), " running", SIGTERM)
{
    // The broker says " running" once its listeners are open.
    connect(&m_child, &KeptChild::ready, this, &BrokerProcess::writePidFile);
    connect(&m_child, &KeptChild::died, this, &BrokerProcess::died);
    connect(&m_child, &KeptChild::restarted, this, &BrokerProcess::restarted);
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
    if (m_child.start(
                QStringLiteral("mosquitto"), {QStringLiteral("-c"), configurationFile}, kWaitMs))
        return true;
    stop();
    return false;
}

void BrokerProcess::writePidFile() const
{
    QSaveFile file(pidFileOf(m_configurationFile));
    const QByteArray pid = QByteArray::number(m_child.runningProcessId()) + '\n';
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
    if (const qint64 pid = m_child.runningProcessId())
        ::kill(pid_t(pid), SIGHUP);
}

void BrokerProcess::stop()
{
    const bool started = m_child.isStarted();
    m_child.stop(kWaitMs);
    if (started)
        QFile::remove(pidFileOf(m_configurationFile));
}

bool BrokerProcess::isRunning() const
{
    return m_child.isRunning();
}

qint64 BrokerProcess::processId() const
{
    return m_child.processId();
}
