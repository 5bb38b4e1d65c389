#pragma once

#include <QObject>
#include <QString>

/*
 * What the message channel manager tells the rest of the client: in-class
 * messages as they arrive, the channel's logins and losses (of the
 * connection, and of the session the server kept for it), and control
 * messages (kind 2: a reward). Signals only; owned by the manager. GUI thread.
 */
class ChannelSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The kind of controlMessageReceived that carries a reward push.
    static constexpr int kRewardControlMessage = 2;

Q_SIGNALS:
    void streamComming(const QString &message);
    void streamLogInSuccess();
    // After a streamLogInSuccess when the server kept nothing of the
    // channel's session: what the others should know of this member is
    // said again.
    void sessionLost();
    void streamDisconnect();
    void membersChanged(int count);
    void controlMessageReceived(int kind, const QString &message);
};
