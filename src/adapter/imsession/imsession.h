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

    // Takes the identity of the user in the room and restarts the request
    // numbering; true when the join was taken.
    virtual bool join(const QString &actorId,
                      const QString &actorName,
                      const QString &actorType,
                      const QString &appId,
                      const QString &roomId);
    // The next number of the requests other sessions send through this one:
    // 1 for the first after a join.
    int nextRequestId() { return ++m_requestCounter; }

    // In-class messages may go out now: the session and the class have started.
    virtual bool canSendInclass() const { return false; }
    virtual bool isSessionStarted() const { return false; }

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
    // Once the class runs; dropped before.
    virtual void sendInclassMessage(const QString &message, const QString &target);
    // Once the class runs; held until the class starts.
    virtual void sendInclassMessageWithCache(const QString &message, const QString &target);
    // A message that may be lost, never cached.
    virtual void
    sendLowQualityMessage(const QString &type, const QString &message, const QString &target);

    // Document commands, wrapped as "onlineDoc" messages. The first waits for
    // the class to start unless dropIfOffline; the direct one waits only for
    // the session to start.
    virtual void
    sendOnlineDocCmd(const QString &command, const QString &target, bool dropIfOffline);
    virtual void sendOnlineDocCmdDirect(const QString &command, const QString &target);
    // Class-tool commands, wrapped as "timer", "responder" and "reqsyncstate"
    // messages; dropped while the session cannot send.
    virtual void sendTimerCmd(const QString &command, const QString &target);
    virtual void sendResponderCmd(const QString &command, const QString &target);
    virtual void sendSyncStateRequest(const QString &command, const QString &target);

    // The default target of the session's own messages: the teacher, for a
    // participant who is not the teacher in a large class or a "partial"
    // small class; the whole room (empty) otherwise.
    QString getDestination() const;

Q_SIGNALS:
    // A user-state text arrived for userId, alone or as part of an
    // "alluserstates" message.
    void signal_onReceivedUserState(const QString &userId, const QString &states);
    // A participant's join or leave message, which carries its "actorId".
    void signal_userJoined(const QString &message);
    void signal_userLeft(const QString &message);

protected:
    QString m_actorId;
    QString m_actorName;
    QString m_actorType;
    QString m_appId;
    QString m_roomId;
    int m_requestCounter = 0;
};
