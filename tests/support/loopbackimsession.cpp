#include "loopbackimsession.h"

#include <QMetaObject>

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
