#include "mosquittobroker.h"

#include "brokerclient.h"
#include "brokersetup.h"
#include "httpserver.h"
#include "testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>

MosquittoBroker::MosquittoBroker(QObject *parent)
    : QObject(parent)
    , m_serverToken(QString::number(QRandomGenerator::global()->generate64(), 36))
    , m_process(std::make_unique<BrokerProcess>())
{}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

void MosquittoBroker::addUser(const QString &userId,
                              const QString &token,
                              const QStringList &rooms,
                              const QString &role)
{
    m_users.insert(userId, {token, rooms, role});
}

QString MosquittoBroker::httpAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString MosquittoBroker::httpsAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_tlsPort);
}

QString MosquittoBroker::certificateFile() const
{
    return m_folder + "/cert.pem";
}

qint64 MosquittoBroker::processId() const
{
    return m_process->processId();
}

bool MosquittoBroker::isRunning() const
{
    return m_process->isRunning();
}

bool MosquittoBroker::start()
{
    if (isRunning())
        return true;
    const bool portsChosen = m_port != 0;
    if (!portsChosen && !writeFiles())
        return false;
    // A port found free may be taken before the broker binds it: try anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!portsChosen) {
            m_port = BrokerSetup::freeLoopbackPort();
            m_tlsPort = BrokerSetup::freeLoopbackPort();
        }
        if (launch())
            break;
        if (portsChosen)
            return false;
    }
    if (!isRunning())
        return false;
    m_server = std::make_unique<ServerRelay>(
            [this](const QString &roomId, const QString &userId) {
                return hasRole(roomId, userId, {"teacher", "assistant"});
            },
            [this](const QString &roomId, const QString &userId) {
                return hasRole(roomId, userId, {"teacher"});
            },
            [this](const QString &roomId, const QString &userId) {
                QMetaObject::invokeMethod(
                        this,
                        [this, roomId, userId] { emit rewardRefused(roomId, userId); },
                        Qt::QueuedConnection);
            });
    return m_server->connect(m_port, m_serverToken);
}

bool MosquittoBroker::writeFiles()
{
    m_folder = TestEnvironment::freshDir(
            QStringLiteral("mosquitto-%1").arg(QRandomGenerator::global()->generate(), 0, 16));
    const HttpServer::TlsIdentity identity = HttpServer::makeSelfSignedIdentity(m_folder);
    if (identity.certificate.isNull())
        return false;

    QByteArray passwords = BrokerSetup::passwordLine(BrokerSetup::ServerIdentity, m_serverToken);
    QList<BrokerSetup::User> users;
    for (auto user = m_users.cbegin(); user != m_users.cend(); ++user) {
        passwords += BrokerSetup::passwordLine(user.key(), user->token);
        users.append({user.key(), user->role, user->rooms});
    }
    TestEnvironment::writeFile(m_folder + "/passwd", passwords);
    TestEnvironment::writeFile(m_folder + "/acl", BrokerSetup::accessList(users));
    return true;
}

bool MosquittoBroker::launch()
{
    const BrokerSetup::Listeners listeners{
            m_port, m_tlsPort, m_folder + "/cert.pem", m_folder + "/key.pem"};
    const QString config = TestEnvironment::writeFile(
            m_folder + "/mosquitto.conf",
            BrokerSetup::configuration(m_folder + "/passwd", m_folder + "/acl", listeners));
    return m_process->start(config);
}

void MosquittoBroker::stop()
{
    m_server.reset();
    m_process->stop();
}

bool MosquittoBroker::push(const QString &roomId,
                           const QString &kind,
                           const QString &type,
                           const QString &content)
{
    return m_server && m_server->push(roomId, kind, type, content);
}

void MosquittoBroker::pushToMember(const QString &roomId,
                                   const QString &userId,
                                   const QString &type,
                                   const QString &content)
{
    if (m_server)
        m_server->pushToMember(roomId, userId, type, content);
}

int MosquittoBroker::publishAs(const QString &userId,
                               const QString &topic,
                               const QByteArray &payload)
{
    BrokerClient client;
    if (client.connect(m_port, userId, m_users.value(userId).token) != 0)
        return -1;
    return client.publish(topic, payload);
}

int MosquittoBroker::sendStreamAs(const QString &userId,
                                  const QString &roomId,
                                  const QString &type,
                                  const QString &content)
{
    const QJsonObject envelope{
            {"kind", "stream"}, {"type", type}, {"content", content}, {"from", userId}, {"to", ""}};
    return publishAs(userId,
                     QStringLiteral("classdesk/%1/all/%2").arg(roomId, userId),
                     QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

// On the server client's network thread. The user table is read only: it is
// written before the server's client starts.
bool MosquittoBroker::hasRole(const QString &roomId,
                              const QString &userId,
                              const QStringList &roles) const
{
    const auto user = m_users.constFind(userId);
    return user != m_users.cend() && user->rooms.contains(roomId) && roles.contains(user->role);
}

QString MosquittoBroker::enterText(const QString &address,
                                   const QString &userId,
                                   const QString &token,
                                   const QString &roomId,
                                   const QString &role)
{
    const QJsonObject user{{"userid", userId},
                           {"username", "name of " + userId},
                           {"token", "Bearer " + token},
                           {"role", role},
                           {"avatar", QString()}};
    const QJsonObject room{
            {"roomid", roomId}, {"classmode", 1}, {"playmode", 1}, {"institutionid", "0"}};
    const QJsonObject enter{{"address", address},
                            {"channeltype", "1"},
                            {"clientType", "win"},
                            {"language", 0},
                            {"room", room},
                            {"user", user}};
    return QString::fromUtf8(QJsonDocument(enter).toJson(QJsonDocument::Compact));
}
