#pragma once

#include <QObject>
#include <QString>

/*
 * The in-class session: sends and receives the JSON messages of the class
 * room. One session, ImSession::imSession, is made at start-up; until then it
 * is null and nothing is sent.
 */
class ImSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static ImSession *imSession;

    // Stores the identity of this client in the class room and sets the
    // request counter to 0; true when the join was taken.
    virtual bool join(const QString &actorId,
                      const QString &actorName,
                      const QString &actorType,
                      const QString &appId,
                      const QString &roomId);
    QString actorId() const { return m_actorId; }
    QString actorName() const { return m_actorName; }
    // "teacher", "student" or "assistant".
    QString actorType() const { return m_actorType; }
    QString appId() const { return m_appId; }
    QString roomId() const { return m_roomId; }
    // From open to close; the base is never open.
    virtual bool isOpen() const;
    // Joined and started, with stream messages enabled; never in the base.
    virtual bool canSend() const;

    // Sends a "userState" message about actorId; an empty target is the room.
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &target)
            = 0;
    // Sends the small-class groups to the room as a "group" message.
    virtual void sendSmallClassGroupInfo(bool first) = 0;

    // The send paths. They differ in what happens to a message while the
    // session or the class has not started: sent, dropped or held. An empty
    // target is the whole room. The base drops every message.
    // Once joined and sending is enabled; dropped otherwise.
    virtual void sendMessageAfterJoin(const QString &message, const QString &target);
    // The same, with a copy over the stream engine's room messages.
    virtual void sendMessageAfterJoinWithByPass(const QString &message, const QString &target);
    // Once the session has started; dropIfOffline loses it while the channel
    // is not logged in, instead of waiting in the channel's cache.
    virtual void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline);
    // The same, with a copy over the stream engine's room messages.
    virtual void sendStreamMessageWithByPass(const QString &message, const QString &target);
    // Once the class runs; dropped before.
    virtual void sendInclassMessage(const QString &message, const QString &target);
    // Once the class runs; held until the class starts.
    virtual void sendInclassMessageWithCache(const QString &message, const QString &target);
    // A message that may be lost, never cached.
    virtual void
    sendLowQualityMessage(const QString &type, const QString &message, const QString &target);

    // The default target of the session's own messages: the teacher, for a
    // participant who is not the teacher in a large class or a "partial"
    // small class; the whole room (empty) otherwise.
    QString getDestination() const;

protected:
    QString m_actorId;
    QString m_actorName;
    QString m_actorType;
    QString m_appId;
    QString m_roomId;
    int m_requestCounter = 0;

Q_SIGNALS:
    // A user-state text arrived for userId, alone or as part of an
    // "alluserstates" message.
    void signal_onReceivedUserState(const QString &userId, const QString &states);
    // A participant's join or leave message, which carries its "actorId".
    void signal_userJoined(const QString &message);
    void signal_userLeft(const QString &message);
};
