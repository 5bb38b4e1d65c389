#include "brokerclassroom.h"

#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "view/common/toasttipmanager.h"

BrokerClassRoom::BrokerClassRoom(const QString &roomId, int waitMs)
    : roomId(roomId)
    , teacherId(BrokerClass::kTeacher)
    , m_waitMs(waitMs)
{}

BrokerClassRoom::~BrokerClassRoom() = default;

void BrokerClassRoom::addUser(const QString &userId, const QString &token, const QString &role)
{
    m_tokens.insert(userId, token);
    const QString brokerRole = !role.isEmpty()       ? role
                               : userId == teacherId ? QStringLiteral("teacher")
                                                     : QStringLiteral("student");
    broker.addUser(userId, token, {roomId}, brokerRole);
}

bool BrokerClassRoom::start()
{
    if (!broker.start() || !UserStateStore::start())
        return false;
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    return true;
}

void BrokerClassRoom::stop(const std::function<void()> &closeWindows)
{
    for (const std::unique_ptr<ChannelPeer> &peer : m_peers)
        peer->kill();
    ToastTipManager::instance()->uninit();
    if (closeWindows)
        closeWindows();
    JoinStateHandler::instance()->reset();
    m_client.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    broker.stop();
}

ChannelPeer &BrokerClassRoom::addPeer(const char *programVariable)
{
    m_peers.push_back(std::make_unique<ChannelPeer>(programVariable));
    return *m_peers.back();
}

bool BrokerClassRoom::startPeer(ChannelPeer &peer,
                                const QString &userId,
                                const QString &role,
                                const QJsonObject &more) const
{
    return peer.startInClass(enterCommand(userId, role, more), m_waitMs);
}

QJsonObject BrokerClassRoom::enterCommand(const QString &userId,
                                          const QString &role,
                                          const QJsonObject &more) const
{
    QJsonObject enter{{"address", broker.httpAddress()},
                      {"userId", userId},
                      {"role", role},
                      {"token", m_tokens.value(userId)},
                      {"appId", appId},
                      {"roomId", roomId},
                      {"teacherId", teacherId}};
    for (auto field = more.begin(); field != more.end(); ++field)
        enter.insert(field.key(), field.value());
    return enter;
}

QString BrokerClassRoom::enterText(const QString &userId, const QString &role) const
{
    return MosquittoBroker::enterText(
            broker.httpAddress(), userId, m_tokens.value(userId), roomId, role);
}

ClassClient &
BrokerClassRoom::addClient(const QString &userId, const QString &name, const QString &role)
{
    m_client = std::make_unique<ClassClient>(
            ClassClient::Identity{
                    userId, name, role, m_tokens.value(userId), appId, roomId, teacherId},
            broker.httpAddress());
    return *m_client;
}

QString BrokerClass::tokenOf(const QString &userId)
{
    return QStringLiteral("token-") + userId.toLower();
}

bool BrokerClass::startRoom(BrokerClassRoom &room, const QStringList &memberIds)
{
    loadShippedUiTables(QStringLiteral("en"));
    for (const QString &userId : memberIds)
        room.addUser(userId, tokenOf(userId));
    return room.start();
}

bool BrokerClass::startBroker(MosquittoBroker &broker,
                              const QString &roomId,
                              const QStringList &memberIds)
{
    for (const QString &userId : memberIds)
        broker.addUser(userId, tokenOf(userId), {roomId});
    return broker.start() && UserStateStore::start();
}
