#pragma once

#include "adapter/imsession/imsession.h"

#include <QList>
#include <QPointer>
#include <QString>

/*
 * An in-class session double for the client logged in as one user: records
 * what it is asked to send and, once joined with a peer, delivers user
 * states to it on the next turn of the event loop, as a channel would: an
 * empty target reaches the peer, a named target only when it is the peer.
 */
class LoopbackImSession : public ImSession
{
    Q_OBJECT

public:
    struct Sent
    {
        QString actorId;
        QString states;
        QString target;
    };

    explicit LoopbackImSession(const QString &userId, QObject *parent = nullptr);

    static void join(LoopbackImSession &first, LoopbackImSession &second);

    void
    sendUserState(const QString &actorId, const QString &states, const QString &target) override;
    void sendSmallClassGroupInfo(bool first) override;

    QList<Sent> sent;
    QList<bool> groupInfoSent;

private:
    QString m_userId;
    QPointer<LoopbackImSession> m_peer;
};
