#include "defaultimsession.h"
#include "defaultimsession_p.h"

#include "adapter/channelmanager/bypasschannelmanager.h"
#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "utils/eventwait.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcImSession, "classdesk.session")

namespace {

// Spacing as the peers have always received it.
constexpr char16_t kJoinTemplate[]
        = uR"({"api":"join", "actorId": "%1", "actorName": "%2", "actorType": "%3", "appId": "%4", )"
          uR"("roomId": "%5", "streamService": "%6",  "supportStreamServices": "%7", )"
          uR"("groupId": "%8", "groupName": "%9",  "canTalk": 1,  "clientType": "%10",  )"
          uR"("version": %11 })";
constexpr char16_t kRejoinTemplate[]
        = uR"({"api":"join", "actorId": "%1", "actorName": "%2", "actorType": "%3", "appId": "%4", )"
          uR"("roomId": "%5", "groupId": "%6", "groupName": "%7", "for": "rejoin", "version": 1, )"
          uR"("canTalk": 1 })";
constexpr char16_t kLeaveTemplate[]
        = uR"({"api":"leave", "actorId": "%1", "appId": "%2", "roomId": "%3", "version": 1, )"
          uR"("actorType": "%4"})";

StreamSession *streamSession()
{
    return StreamContext::streamSession;
}

} // namespace

QString imsession::escapedFill(QStringView text, QStringList values)
{
    for (QString &value : values)
        value = replaceSpecialCharForJson(value);
    return ns_utils::fillTemplate(text, values);
}

DefaultImSession::DefaultImSession(QObject *parent)
    : ImSession(parent)
{
    // The reward signal's containers, for listeners on queued connections.
    qRegisterMetaType<QHash<QString, int>>();
    qRegisterMetaType<QList<QString>>();
}

DefaultImSession::~DefaultImSession() = default;

void DefaultImSession::open(const QString &name)
{
    qCDebug(lcImSession).noquote() << "ImStreamSession::open:" << name;
    if (m_opened) {
        qCDebug(lcImSession, "--session has opened");
        return;
    }
    if (ChannelSignals *notifier = MsgChannelManager::instance()->getSignalNotifier()) {
        qCDebug(lcImSession, "DefaultImSession::open: message from msgchannel");
        m_controlConnection = connect(notifier,
                                      &ChannelSignals::controlMessageReceived,
                                      this,
                                      &DefaultImSession::onControlMessageReceived);
        m_sessionLostConnection = connect(notifier,
                                          &ChannelSignals::sessionLost,
                                          this,
                                          &DefaultImSession::onChannelSessionLost);
    }
    m_messageConnection = connect(ChannelWithBypassAgent::instance(),
                                  &ChannelWithBypassAgent::signal_receiveStreamMsg,
                                  this,
                                  &DefaultImSession::onMessageReceived);
    m_opened = true;
    if (appcontext::parameter("enableDebugLog") == QLatin1String("true"))
        m_debugLogEnabled = true;
}

void DefaultImSession::close()
{
    qCDebug(lcImSession, "ImStreamSession::close");
    leave();
    if (m_controlConnection) {
        qCDebug(lcImSession, "ImStreamSession::close");
        disconnect(m_controlConnection);
        disconnect(m_sessionLostConnection);
    }
    disconnect(m_messageConnection);
    m_opened = false;
}

bool DefaultImSession::join(const QString &actorId,
                            const QString &actorName,
                            const QString &actorType,
                            const QString &appId,
                            const QString &roomId)
{
    if (!m_opened) {
        qCDebug(lcImSession, "DefaultImSession::join: session is not open");
        return false;
    }
    if (isJoined()) {
        qCDebug(lcImSession, "DefaultImSession::join: session have joined");
        return false;
    }
    m_sendEnabled
            = appcontext::parameter("streamSessionEnabledAfterJoinClass") == QLatin1String("true");
    ImSession::join(actorId, actorName, actorType, appId, roomId);

    const QString message = fillAnnouncement(kJoinTemplate);
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass && !isExperienceLesson()) {
        if (canSend()) {
            sendStreamMsgByChannel(message, getDestination(), false);
            qCDebug(lcImSession).noquote() << "DefaultImSession::join:" << message;
        } else {
            m_pendingJoinMessage = message;
        }
    }
    Q_EMIT signal_joined(roomId);
    return true;
}

bool DefaultImSession::rejoin(const QString &target)
{
    if (!m_opened) {
        qCDebug(lcImSession, "DefaultImSession::rejoin: session is not open");
        return false;
    }
    if (!isJoined()) {
        qCDebug(lcImSession, "DefaultImSession::rejoin: session have not joined");
        return false;
    }
    if (!canSend())
        return false;
    const ClientContext *context = ClientContext::clientContext;
    const QString message = imsession::escapedFill(kRejoinTemplate,
                                                   {m_actorId,
                                                    m_actorName,
                                                    m_actorType,
                                                    m_appId,
                                                    m_roomId,
                                                    groupIdFor(m_roomId),
                                                    context ? context->groupName : QString()});
    sendStreamMsgByChannel(message, target, false);
    qCDebug(lcImSession).noquote().nospace()
            << "DefaultImSession::rejoin:" << message << ", target:" << target;
    return true;
}

// The server lost this member's session, and with it what the others sent
// it meanwhile and what it sent to those the server lost too (a student's
// join to a teacher whose session went, say): the join is said again, and
// the others' answers to it tell who is there.
void DefaultImSession::onChannelSessionLost()
{
    qCDebug(lcImSession, "DefaultImSession::onChannelSessionLost");
    rejoin(getDestination());
}

void DefaultImSession::leave()
{
    qCDebug(lcImSession, "DefaultImSession::leave");
    if (!m_opened) {
        qCDebug(lcImSession, "--session is not open");
        Q_EMIT signal_left(QString());
        return;
    }
    if (!isJoined()) {
        qCDebug(lcImSession, "--session has left");
        Q_EMIT signal_left(QString());
        return;
    }
    if (StreamSession *session = streamSession())
        session->close();

    const bool leaveSent = canSend();
    if (leaveSent) {
        const QString message = imsession::escapedFill(kLeaveTemplate,
                                                       {m_actorId, m_appId, m_roomId, m_actorType});
        const QString destination = getDestination();
        sendStreamMsgByChannel(message, destination, false);
        qCDebug(lcImSession).noquote().nospace()
                << "DefaultImSession::send leave msg: " << message << ",targetid:" << destination;
    }

    m_pendingJoinMessage.clear();
    m_sendEnabled = false;
    m_sessionStarted = false;
    m_classRunning = false;
    m_receivingStopped = false;
    const QString roomId = m_roomId;
    clearIdentity();
    m_syncMessages.clear();
    m_pendingBeforeClassStart.clear();
    m_pendingBeforeSessionStart.clear();
    m_notifyModules.clear();

    QPointer<DefaultImSession> self(this);
    if (leaveSent)
        drainEvents();
    if (self)
        Q_EMIT signal_left(roomId);
}

void DefaultImSession::drainEvents()
{
    eventwait::runFor(qRound(kLeaveDrainMs * m_timeScale), eventwait::AtExit::GoOn);
}

void DefaultImSession::startSession()
{
    qCDebug(lcImSession, "DefaultImSession::startSession");
    if (!m_opened || m_sessionStarted)
        return;
    m_sessionStarted = true;
    if (canSend())
        sendPendingMessages();
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->appMode == AppModeLargeClass && canSend())
        sendSyncMessages(QString());
    if (StreamSession *session = streamSession())
        session->onEnableSend(canSend());
    Q_EMIT signal_sessionStarted();
}

void DefaultImSession::classStarted(bool started)
{
    qCDebug(lcImSession).noquote()
            << "DefaultImSession::enableSend:" << (started ? "true" : "false");
    if (!m_opened) {
        qCDebug(lcImSession, "--session is not open");
        return;
    }
    if (!isJoined()) {
        qCDebug(lcImSession, "--session has not joined");
        return;
    }
    m_sendEnabled = started;
    m_classRunning = started;
    if (canSend())
        sendPendingMessages();
    if (StreamSession *session = streamSession())
        session->onEnableSend(canSend());
}

void DefaultImSession::stopReceiving()
{
    m_receivingStopped = true;
}

QString DefaultImSession::fillAnnouncement(QStringView text) const
{
    const ClientContext *context = ClientContext::clientContext;
    return imsession::escapedFill(text,
                                  {m_actorId,
                                   m_actorName,
                                   m_actorType,
                                   m_appId,
                                   m_roomId,
                                   context ? context->streamService : QString(),
                                   imsession::supportedStreamServices(),
                                   groupIdFor(m_roomId),
                                   context ? context->groupName : QString(),
                                   imsession::clientType(),
                                   QStringLiteral("5")});
}

QString DefaultImSession::groupIdFor(const QString &roomId) const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || context->groupId.isEmpty())
        return {};
    return roomId + QLatin1Char('_') + context->groupId;
}
