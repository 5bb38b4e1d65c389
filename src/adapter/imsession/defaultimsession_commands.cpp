// DefaultImSession: the command senders.

#include "defaultimsession.h"
#include "defaultimsession_p.h"

#include "clientcontext.h"
#include "model/small_class_group_manager.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

namespace {

// The command text goes in as it is: the caller hands a JSON object.
QString commandMessage(const QString &api, const QString &command)
{
    return ns_utils::fillTemplate(uR"({"api":"%1", "command": %2, "version": "1.0"})",
                                  {api, command});
}

void logCommand(const char *line, const QString &command, const QString &target)
{
    qCDebug(lcImSession).noquote()
            << ns_utils::fillTemplate(QString::fromLatin1(line), {command, target});
}

} // namespace

void DefaultImSession::sendOrHoldForClass(const QString &message,
                                          const QString &target,
                                          bool canSendNow)
{
    if (canSendNow)
        sendStreamMsgByChannel(message, target, false);
    else
        addPendingCommandBeforeStartClass({message, target});
}

void DefaultImSession::setScribbleColor(const QString &target, unsigned int color)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message
            = ns_utils::fillTemplate(uR"({"api":"setScribbleColor", "color": %2, "version": 1})",
                                     {QString(), QString::number(color)});
    sendOrHoldForClass(message, target, canSendInclass());
}

void DefaultImSession::setSlideVisible(bool visible)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message
            = QStringLiteral(R"({"api":"setSlideVisible", "visible": %1})").arg(visible ? 1 : 0);
    sendOrHoldForClass(message, QString(), canSendInclass());
}

void DefaultImSession::sendOnlineDocCmd(const QString &command,
                                        const QString &target,
                                        bool dropIfOffline)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message = commandMessage(QStringLiteral("onlineDoc"), command);
    logCommand("send online document command, cmd=%1, targetUserId=%2", command, target);
    if (canSendInclass())
        sendStreamMsgByChannel(message, target, dropIfOffline);
    else if (!dropIfOffline)
        addPendingCommandBeforeStartClass({message, target});
}

void DefaultImSession::sendOnlineDocCmdDirect(const QString &command, const QString &target)
{
    if (isExperienceLesson())
        return;
    const QString message = commandMessage(QStringLiteral("onlineDoc"), command);
    logCommand("send online document command, cmd=%1, targetUserId=%2", command, target);
    sendOrHoldForClass(message, target, m_sessionStarted);
}

void DefaultImSession::sendOnlineTestCmd(const QString &command, const QString &target)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message = commandMessage(QStringLiteral("onlineTest"), command);
    logCommand("send online test command, cmd=%1, targetUserId=%2", command, target);
    sendOrHoldForClass(message, target, canSendInclass());
}

void DefaultImSession::sendWorkingspace(int width, int height)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message = QStringLiteral(R"({"api":"workingspace", "width": %1, "height": %2, )"
                                           R"("version": "1.0"})")
                                    .arg(QString::number(width), QString::number(height));
    qCDebug(lcImSession).noquote().nospace()
            << "DefaultImSession::sendWorkingsapce: width=" << width << ",height=" << height;
    // A user who joins later gets it after the joinAck.
    m_syncMessages.insert(QStringLiteral("workingspace"), message);
    sendOrHoldForClass(message, QString(), canSend());
}

void DefaultImSession::sendUserState(const QString &actorId,
                                     const QString &states,
                                     const QString &target)
{
    if (!m_opened || isExperienceLesson() || !canSend())
        return;
    const QString message = ns_utils::fillTemplate(
            uR"({"api":"userState", "actorId": "%1",  "states": %2, "version": "1.0"})",
            {replaceSpecialCharForJson(actorId), states});
    qCDebug(lcImSession).noquote() << "DefaultImSession::sendUserState:" << message;
    const ClientContext *context = ClientContext::clientContext;
    const bool largeClass = context && context->appMode == AppModeLargeClass;
    sendStreamMsgByChannel(
            message, target.isEmpty() && largeClass ? getDestination() : target, false);
}

void DefaultImSession::sendCommandWhenCanSend(const QString &api,
                                              const QString &logName,
                                              const QString &command,
                                              const QString &target)
{
    if (!m_opened || isExperienceLesson())
        return;
    qCDebug(lcImSession).noquote().nospace() << "DefaultImSession::" << logName
                                             << ": cmd=" << command << ", targetUserId=" << target;
    if (canSend())
        sendStreamMsgByChannel(commandMessage(api, command), target, false);
}

void DefaultImSession::sendTimerCmd(const QString &command, const QString &target)
{
    sendCommandWhenCanSend(
            QStringLiteral("timer"), QStringLiteral("sendTimerCmd"), command, target);
}

void DefaultImSession::sendSyncStateRequest(const QString &command, const QString &target)
{
    sendCommandWhenCanSend(QStringLiteral("reqsyncstate"),
                           QStringLiteral("sendSyncStateRequest"),
                           command,
                           target);
}

void DefaultImSession::sendResponderCmd(const QString &command, const QString &target)
{
    sendCommandWhenCanSend(
            QStringLiteral("responder"), QStringLiteral("sendResponderCmd"), command, target);
}

void DefaultImSession::sendSmallClassGroupInfo(bool first)
{
    if (!m_opened || isExperienceLesson())
        return;
    const QString message = SmallClassGroupManager::instance()->buildGroupMessage(first);
    if (!m_sessionStarted)
        return;
    qCDebug(lcImSession).noquote() << "DefaultImSession::sendSmallClassGroupInfo: msg=" << message;
    sendStreamMsgByChannel(message, QString(), false);
}

void DefaultImSession::sendSignInCommand(const QString &api,
                                         const QString &logName,
                                         const QString &cmd,
                                         const QString &teacherId,
                                         const QString &signInId,
                                         int duration)
{
    if (!m_opened || isExperienceLesson() || !m_sessionStarted)
        return;
    const QString command
            = imsession::escapedFill(uR"({"cmd":"%1","id":"%2","teacherId":"%3","duration":%4})",
                                     {cmd, signInId, teacherId, QString::number(duration)});
    const QString message = commandMessage(api, command);
    qCDebug(lcImSession).noquote().nospace()
            << "DefaultImSession::" << logName << ": msg=" << message;
    sendStreamMsgByChannel(message, QString(), false);
}

void DefaultImSession::sendLargeClassSignIn(const QString &teacherId,
                                            const QString &signInId,
                                            int duration)
{
    sendSignInCommand(QStringLiteral("signIn"),
                      QStringLiteral("sendLargeClassSignIn"),
                      QStringLiteral("start"),
                      teacherId,
                      signInId,
                      duration);
}

void DefaultImSession::sendLargeClassSignOut(const QString &teacherId,
                                             const QString &signInId,
                                             int duration)
{
    sendSignInCommand(QStringLiteral("signOut"),
                      QStringLiteral("sendLargeClassSignOut"),
                      QStringLiteral("finish"),
                      teacherId,
                      signInId,
                      duration);
}
