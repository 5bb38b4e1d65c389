#include "classclient.h"

#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/hosturlcenter.h"
#include "adapter/streamcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QtTest>

ClassClient::ClassClient(const Identity &identity, const QString &serverAddress)
    : m_identity(identity)
    , m_user(std::make_unique<User>(
              identity.userId, identity.name, QString(), identity.role, identity.token, "", ""))
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = m_user.get();
    m_context.appId = identity.appId;
    m_context.appMode = AppMode1vsN;
    m_context.setParameter("imserverUrl", serverAddress);
    m_context.setParameter(HostUrlCenter::formatBackUpKey("imserverUrl"), QString());
    // Sending opens with the join, as in a class that is already on.
    m_context.setParameter("streamSessionEnabledAfterJoinClass", "true");
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
    m_context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(identity.roomId));
    m_context.currentClass->teacherId = identity.teacherId;
    m_context.currentClass->status = 1;

    ImSession::imSession = &m_session;
    StreamContext::streamSession = &m_streamSession;
    m_users.intialize(&m_session, nullptr);
    m_users.addSelf(identity.userId, identity.name, identity.role, "", "", "", identity.token, "");
    m_users.getUserState(identity.userId);
}

ClassClient::~ClassClient()
{
    leave();
    StreamContext::streamSession = nullptr;
    ImSession::imSession = nullptr;
    m_context.currentUser = nullptr;
    m_context.clearCurentClass();
    ClientContext::clientContext = nullptr;
}

bool prepareMessageChannel(const QString &userId)
{
    if (!UserStateStore::signIn(userId))
        return false;
    MsgChannelManager::instance()->setChannelFactory([](QObject *parent) {
        auto *channel = new MsgChannelNative(parent);
        channel->setTimeScale(0.01);
        return channel;
    });
    return true;
}

bool enterMessageRoom(ImSession &session, const QString &userId, int timeoutMs, bool &entered)
{
    if (!prepareMessageChannel(userId))
        return false;
    MsgChannelManager *manager = MsgChannelManager::instance();
    ChannelWithBypassAgent::instance()->enter(manager->getSignalNotifier());
    session.open(QStringLiteral("classroom"));
    QSignalSpy logins(manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    manager->enterRoom();
    entered = true;
    return QTest::qWaitFor([&logins] { return logins.count() > 0; }, timeoutMs);
}

bool ClassClient::enter(int timeoutMs)
{
    if (!enterMessageRoom(m_session, m_identity.userId, timeoutMs, m_entered))
        return false;
    if (!m_session.join(m_identity.userId,
                        m_identity.name,
                        m_identity.role,
                        m_identity.appId,
                        m_identity.roomId))
        return false;
    Q_EMIT m_streamSession.signal_enteredStreamRoom(m_identity.roomId);
    m_session.startSession();
    return m_session.canSend();
}

void ClassClient::leave()
{
    if (!m_entered)
        return;
    m_entered = false;
    m_session.setTimeScale(0.01);
    m_session.close();
    MsgChannelManager::instance()->leaveRoom();
    ChannelWithBypassAgent::instance()->leave();
    UserStateStore::signOut();
}
