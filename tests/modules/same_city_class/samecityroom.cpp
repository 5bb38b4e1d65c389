#include "samecityroom.h"

#include "userstatestore.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "model/classentry.h"

#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
const QString kApp = QStringLiteral("A");

QString tokenOf(const QString &userId)
{
    return QStringLiteral("token-") + userId.toLower();
}

} // namespace

bool SameCityRoom::start(const QString &roomId,
                         const Member &self,
                         const Member &peer,
                         const QString &teacherId,
                         const QString &liveUrl,
                         ClassController *(*makeController)(ClientContext *))
{
    m_roomId = roomId;
    m_broker.addUser(self.userId, tokenOf(self.userId), {roomId});
    m_broker.addUser(peer.userId, tokenOf(peer.userId), {roomId});
    for (const QString &student : qAsConst(m_students))
        m_broker.addUser(student, tokenOf(student), {roomId});
    if (!m_broker.start() || !UserStateStore::start())
        return false;
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    StreamContext::rtmpContext = m_engine.get();
    m_client = std::make_unique<ClassClient>(ClassClient::Identity{self.userId,
                                                                   self.name,
                                                                   self.role,
                                                                   tokenOf(self.userId),
                                                                   kApp,
                                                                   roomId,
                                                                   teacherId},
                                             m_broker.httpAddress());
    ClientContext *context = ClientContext::clientContext;
    context->classController = makeController(context);
    context->classController->setLargeClassPlayUrl(liveUrl);
    context->appMode = AppModeSmallClass;
    context->smallClassMode = QStringLiteral("largeGroupClass");
    m_client->classEntry().roomId = roomId;
    if (!m_client->enter(kWaitMs) || !m_peer.start())
        return false;
    const QString role
            = peer.role == QLatin1String("teacher") ? QStringLiteral("1") : QStringLiteral("2");
    m_peer.enterRoom(MosquittoBroker::enterText(
            m_broker.httpAddress(), peer.userId, tokenOf(peer.userId), roomId, role));
    return QTest::qWaitFor([this] { return m_peer.count("loginResponse") > 0; }, kWaitMs);
}

bool SameCityRoom::sendAs(const QString &userId, const QString &text)
{
    return m_broker.sendStreamAs(userId, m_roomId, QStringLiteral("stream"), text) == 0;
}

void SameCityRoom::stop()
{
    m_peer.kill();
    m_client.reset();
    StreamContext::rtmpContext = nullptr;
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}
