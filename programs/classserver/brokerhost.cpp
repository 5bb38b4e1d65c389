#include "brokerhost.h"

#include "brokerclient.h"
#include "brokerlogins.h"
#include "brokersetup.h"
#include "classstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

Q_LOGGING_CATEGORY(lcBroker, "classserver.broker")

namespace {

const int kReloadWaitMs = 15000;
const int kReloadPollMs = 10;
// A reload asked for while the broker reloads is lost: asked again then.
const int kReloadAgainMs = 500;
// Its password is new for every reload, and it may do nothing else.
const char kReloadIdentity[] = "classdesk-reload";

bool writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
           && file.write(content) == content.size() && file.commit();
}

} // namespace

BrokerHost::BrokerHost(ClassStore &store)
    : m_store(store)
    , m_serverToken(QString::number(QRandomGenerator::system()->generate64(), 36)
                    + QString::number(QRandomGenerator::system()->generate64(), 36))
    , m_process(std::make_unique<BrokerProcess>())
    , m_logins(std::make_unique<BrokerLogins>([this] { return publishTokens(); }))
{}

BrokerHost::~BrokerHost()
{
    m_logins.reset();
    stop();
}

bool BrokerHost::start(const QString &folder, quint16 port)
{
    m_folder = folder;
    // The broker runs as this user: its folder is this user's alone.
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFiles();
    const QString config = folder + "/mosquitto.conf";
    // Without a given port, a free one (taken by another in the meantime: try anew).
    for (int attempt = 0; attempt < 3 && !m_process->isRunning(); ++attempt) {
        m_port = port != 0 ? port : BrokerSetup::freeLoopbackPort();
        BrokerSetup::Listeners listeners;
        listeners.port = m_port;
        if (!writeFile(config,
                       BrokerSetup::configuration(folder + "/passwd", folder + "/acl", listeners)
                               + BrokerSetup::memberRate(QCoreApplication::applicationDirPath()
                                                         + QStringLiteral("/../lib")))
            || (!m_process->start(config) && port != 0))
            return false;
    }
    if (!m_process->isRunning())
        return false;
    QObject::connect(m_process.get(), &BrokerProcess::died, m_process.get(), [] {
        qCWarning(lcBroker) << "the broker died; its address is not handed out until it runs "
                               "again";
    });
    m_relay = std::make_unique<ServerRelay>(
            [this](const QString &roomId, const QString &userId) {
                return isTeacher(roomId, userId);
            },
            [this](const QString &roomId, const QString &userId) {
                return isTeacher(roomId, userId);
            },
            [](const QString &roomId, const QString &userId) {
                qCWarning(lcBroker).noquote()
                        << "reward of" << userId << "in room" << roomId << "not pushed";
            });
    return m_relay->connect(m_port, m_serverToken);
}

void BrokerHost::stop()
{
    m_relay.reset();
    m_process->stop();
}

bool BrokerHost::writeFiles()
{
    QMutexLocker filesLocker(&m_filesMutex);
    QByteArray passwords = BrokerSetup::passwordLine(BrokerSetup::ServerIdentity, m_serverToken);
    {
        QMutexLocker locker(&m_mutex);
        passwords += m_reloadLine;
    }
    for (const QByteArray &line : m_store.brokerLines())
        passwords += line;
    QList<BrokerSetup::User> users;
    QHash<QString, QStringList> teacherRooms;
    for (const ClassStore::Membership &member : m_store.memberships()) {
        users.append({member.userId, member.role, member.classIds});
        if (member.role == QLatin1String("teacher"))
            teacherRooms.insert(member.userId, member.classIds);
    }
    {
        QMutexLocker locker(&m_mutex);
        m_teacherRooms = teacherRooms;
    }
    if (!writeFile(m_folder + "/passwd", passwords)
        || !writeFile(m_folder + "/acl", BrokerSetup::accessList(users))) {
        qCWarning(lcBroker) << "cannot write the broker's files in" << m_folder;
        return false;
    }
    return true;
}

void BrokerHost::tellSignedInElsewhere(const QString &userId)
{
    if (!m_relay)
        return;
    for (const ClassStore::ClassRecord &record : m_store.classesOf(userId))
        m_relay->pushToMember(
                record.id, userId, QStringLiteral("force_exit"), QStringLiteral("{}"));
}

bool BrokerHost::tellPhoneUpload(const QString &roomId, const QString &notice)
{
    return m_relay && m_relay->push(roomId, QStringLiteral("qrcode"), QString(), notice);
}

bool BrokerHost::tellRedPacketGame(const QString &roomId, const QString &message)
{
    return m_relay
           && m_relay->push(roomId, QStringLiteral("push"), QStringLiteral("redEnvelope"), message);
}

void BrokerHost::whenTokensKnown(std::function<void(bool)> done)
{
    m_logins->whenKnown(std::move(done));
}

bool BrokerHost::publishTokens()
{
    const QString password = ClassStore::newToken().value;
    {
        QMutexLocker locker(&m_mutex);
        m_reloadLine = BrokerSetup::passwordLine(kReloadIdentity, password);
    }
    if (!writeFiles())
        return false;
    // The files hold the reload's password beside every token kept before:
    // once the broker takes that password, it takes them all.
    const QDeadlineTimer deadline(kReloadWaitMs);
    QDeadlineTimer askAgain(0);
    while (!deadline.hasExpired()) {
        if (askAgain.hasExpired()) {
            m_process->reload();
            askAgain.setRemainingTime(kReloadAgainMs);
        }
        BrokerClient probe;
        if (probe.connect(m_port, kReloadIdentity, password) == 0)
            return true;
        QThread::msleep(kReloadPollMs);
    }
    qCWarning(lcBroker) << "the broker did not take the new log-ins";
    return false;
}

QString BrokerHost::address() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

qint64 BrokerHost::processId() const
{
    return m_process->processId();
}

bool BrokerHost::isRunning() const
{
    return m_process->isRunning();
}

// Only the class's teacher rewards the class, and starts and ends it.
bool BrokerHost::isTeacher(const QString &roomId, const QString &userId)
{
    QMutexLocker locker(&m_mutex);
    return m_teacherRooms.value(userId).contains(roomId);
}
