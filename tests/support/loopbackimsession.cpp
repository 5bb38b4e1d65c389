#include "loopbackimsession.h"

#include "adapter/imsession/imsessiontoolbase.h"

#include "utils/utility.h"

#include <QMetaObject>
#include <QTimer>

LoopbackImSession::LoopbackImSession(const QString &userId, QObject *parent)
    : ImSession(parent)
    , m_userId(userId)
{}

void LoopbackImSession::join(LoopbackImSession &first, LoopbackImSession &second)
{
    first.m_peer = &second;
    second.m_peer = &first;
}

void LoopbackImSession::sendUserState(const QString &actorId,
                                      const QString &states,
                                      const QString &target)
{
    sent.append({actorId, states, target});
    if (!m_peer || !(target.isEmpty() || target == m_peer->m_userId))
        return;
    QPointer<LoopbackImSession> peer = m_peer;
    QMetaObject::invokeMethod(
            peer,
            [peer, actorId, states] {
                if (peer)
                    Q_EMIT peer->signal_onReceivedUserState(actorId, states);
            },
            Qt::QueuedConnection);
}

void LoopbackImSession::sendSmallClassGroupInfo(bool first)
{
    groupInfoSent.append(first);
}

void LoopbackImSession::sendMessageAfterJoin(const QString &message, const QString &target)
{
    messages.append({QStringLiteral("sendMessageAfterJoin"), message, target, {}, false});
}

void LoopbackImSession::sendMessageAfterJoinWithByPass(const QString &message,
                                                       const QString &target)
{
    messages.append({QStringLiteral("sendMessageAfterJoinWithByPass"), message, target, {}, false});
}

void LoopbackImSession::sendStreamMessage(const QString &message,
                                          const QString &target,
                                          bool dropIfOffline)
{
    messages.append({QStringLiteral("sendStreamMessage"), message, target, {}, dropIfOffline});
}

void LoopbackImSession::sendStreamMessageWithByPass(const QString &message, const QString &target)
{
    messages.append({QStringLiteral("sendStreamMessageWithByPass"), message, target, {}, false});
}

void LoopbackImSession::sendInclassMessage(const QString &message, const QString &target)
{
    messages.append({QStringLiteral("sendInclassMessage"), message, target, {}, false});
}

void LoopbackImSession::sendInclassMessageWithCache(const QString &message, const QString &target)
{
    messages.append({QStringLiteral("sendInclassMessageWithCache"), message, target, {}, false});
}

void LoopbackImSession::sendLowQualityMessage(const QString &type,
                                              const QString &message,
                                              const QString &target)
{
    messages.append({QStringLiteral("sendLowQualityMessage"), message, target, type});
}

void LoopbackImSession::sendOnlineDocCmd(const QString &command,
                                         const QString &target,
                                         bool dropIfOffline)
{
    record("sendOnlineDocCmd", "onlineDoc", command, target, dropIfOffline);
}

void LoopbackImSession::sendOnlineDocCmdDirect(const QString &command, const QString &target)
{
    record("sendOnlineDocCmdDirect", "onlineDoc", command, target);
}

void LoopbackImSession::sendTimerCmd(const QString &command, const QString &target)
{
    record("sendTimerCmd", "timer", command, target);
}

void LoopbackImSession::sendResponderCmd(const QString &command, const QString &target)
{
    record("sendResponderCmd", "responder", command, target);
}

void LoopbackImSession::sendOnlineTestCmd(const QString &command, const QString &target)
{
    record("sendOnlineTestCmd", "onlineTest", command, target);
}

void LoopbackImSession::sendSyncMsgToUser(const QString &message, const QString &target)
{
    messages.append({QStringLiteral("sendSyncMsgToUser"), message, target, {}, false});
}

void LoopbackImSession::sendSyncStateRequest(const QString &command, const QString &target)
{
    record("sendSyncStateRequest", "reqsyncstate", command, target);
}

QString LoopbackImSession::commandTextOf(const QString &message, const QString &api)
{
    const QString marker = QStringLiteral("\u0001");
    const QString wrapped = formatMsgWithCommad(api, marker, QStringLiteral("1.0"));
    const QString head = wrapped.section(marker, 0, 0);
    const QString tail = wrapped.section(marker, 1);
    if (!message.startsWith(head) || !message.endsWith(tail))
        return QString();
    return message.mid(head.size(), message.size() - head.size() - tail.size());
}

void LoopbackImSession::record(const char *path,
                               const char *api,
                               const QString &command,
                               const QString &target,
                               bool dropIfOffline)
{
    messages.append({QLatin1String(path),
                     formatMsgWithCommad(QLatin1String(api), command, QStringLiteral("1.0")),
                     target,
                     {},
                     dropIfOffline});
}

void LoopbackImSession::registeNotifyModule(ImSessionToolBase *module)
{
    if (module)
        modules.insert(module->getApiName(), module);
}

void LoopbackImSession::unRegisteNotifyModule(ImSessionToolBase *module)
{
    if (module && modules.value(module->getApiName()) == module)
        modules.remove(module->getApiName());
}

void LoopbackImSession::leave()
{
    ++leaveCount;
    QTimer::singleShot(0, this, [this] { Q_EMIT signal_left(roomId()); });
}
