// DefaultImSession: the send paths, the held messages and their flush.

#include "defaultimsession.h"
#include "defaultimsession_p.h"

#include "adapter/channelmanager/bypasschannelmanager.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/onlinedocsession.h"
#include "utils/utility.h"

void DefaultImSession::sendStreamMsgByChannel(const QString &message,
                                              const QString &target,
                                              bool dropIfOffline)
{
    if (!m_opened || isExperienceLesson())
        return;
    MsgChannelManager::instance()->sendStream(message, target, dropIfOffline);
}

void DefaultImSession::sendMessageWithByPassChannel(const QString &message, const QString &target)
{
    if (isExperienceLesson())
        return;
    sendStreamMsgByChannel(message, target, false);
    if (!m_byPassChannel)
        m_byPassChannel = QSharedPointer<ByPassChannelManager>::create();
    m_byPassChannel->sendMessage(message);
}

void DefaultImSession::sendStreamMessage(const QString &message,
                                         const QString &target,
                                         bool dropIfOffline)
{
    if (isJoined() && m_sessionStarted && !isExperienceLesson())
        sendStreamMsgByChannel(message, target, dropIfOffline);
}

void DefaultImSession::sendStreamMessageWithCache(const QString &message, const QString &target)
{
    if (isJoined() && m_sessionStarted)
        sendStreamMsgByChannel(message, target, false);
    else
        addPendingCommandBeforeStartSession({message, target});
}

void DefaultImSession::sendStreamMessageWithByPass(const QString &message, const QString &target)
{
    if (isJoined() && m_sessionStarted && !isExperienceLesson())
        sendMessageWithByPassChannel(message, target);
}

void DefaultImSession::sendMessageAfterJoin(const QString &message, const QString &target)
{
    if (isJoined() && m_sendEnabled && !isExperienceLesson())
        sendStreamMsgByChannel(message, target, false);
}

void DefaultImSession::sendMessageAfterJoinWithByPass(const QString &message, const QString &target)
{
    if (isJoined() && m_sendEnabled && !isExperienceLesson())
        sendMessageWithByPassChannel(message, target);
}

void DefaultImSession::sendInclassMessage(const QString &message, const QString &target)
{
    if (m_opened && !isExperienceLesson() && canSendInclass())
        sendStreamMsgByChannel(message, target, false);
}

void DefaultImSession::sendInclassMessageWithCache(const QString &message, const QString &target)
{
    if (!m_opened || isExperienceLesson())
        return;
    if (canSendInclass())
        sendStreamMsgByChannel(message, target, false);
    else
        addPendingCommandBeforeStartClass({message, target});
}

void DefaultImSession::sendInclassMessageWithByPass(const QString &message, const QString &target)
{
    if (!m_opened || isExperienceLesson())
        return;
    // Held messages go out through the channel only: by the time of the
    // flush the channel is the path that works.
    if (canSendInclass())
        sendMessageWithByPassChannel(message, target);
    else
        addPendingCommandBeforeStartClass({message, target});
}

void DefaultImSession::sendSyncMsgToUser(const QString &message, const QString &target)
{
    if (isJoined() && m_sessionStarted && !target.isEmpty() && !isExperienceLesson())
        sendStreamMsgByChannel(message, target, false);
}

void DefaultImSession::sendLowQualityMessage(const QString &type,
                                             const QString &message,
                                             const QString &target)
{
    if (isJoined() && m_sessionStarted && !isExperienceLesson())
        MsgChannelManager::instance()->sendLowQualityMessage(type, message, target);
}

void DefaultImSession::addPendingCommandBeforeStartSession(const PendingStreamMessage &pending)
{
    if (!isExperienceLesson())
        m_pendingBeforeSessionStart.append(pending);
}

void DefaultImSession::addPendingCommandBeforeStartClass(const PendingStreamMessage &pending)
{
    if (!isExperienceLesson())
        m_pendingBeforeClassStart.append(pending);
}

void DefaultImSession::sendPendingMessages()
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString destination = getDestination();
    if (!m_pendingJoinMessage.isEmpty()) {
        sendStreamMsgByChannel(m_pendingJoinMessage, destination, false);
        qCDebug(lcImSession).noquote() << "join:" << m_pendingJoinMessage;
        m_pendingJoinMessage.clear();
    }
    if (m_sessionStarted) {
        // Taken out first: a send may run code that holds a new message.
        const QList<PendingStreamMessage> held = std::exchange(m_pendingBeforeSessionStart, {});
        for (const PendingStreamMessage &pending : held)
            sendStreamMsgByChannel(pending.message, pending.target, false);
    }
    if (m_classRunning) {
        if (OnlineDocSession *documents = OnlineDocSession::instance())
            documents->enableSend();
        const QList<PendingStreamMessage> held = std::exchange(m_pendingBeforeClassStart, {});
        for (const PendingStreamMessage &pending : held)
            sendStreamMsgByChannel(pending.message, pending.target, false);
    }
}

void DefaultImSession::sendSyncMessages(const QString &target)
{
    if (isExperienceLesson())
        return;
    for (const QString &message : qAsConst(m_syncMessages))
        sendStreamMsgByChannel(message, target, false);
}
