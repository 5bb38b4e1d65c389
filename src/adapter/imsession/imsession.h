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

    // Document commands, wrapped as "onlineDoc" messages. The first waits for
    // the class to start unless dropIfOffline; the direct one waits only for
    // the session to start.
    virtual void sendOnlineDocCmd(const QString & /*command*/,
                                  const QString & /*target*/,
                                  bool /*dropIfOffline*/)
    {}
    virtual void sendOnlineDocCmdDirect(const QString & /*command*/, const QString & /*target*/) {}
    // Class-tool commands, wrapped as "timer", "responder" and "reqsyncstate"
    // messages; dropped while the session cannot send.
    virtual void sendTimerCmd(const QString & /*command*/, const QString & /*target*/) {}
    virtual void sendResponderCmd(const QString & /*command*/, const QString & /*target*/) {}
    virtual void sendSyncStateRequest(const QString & /*command*/, const QString & /*target*/) {}

    // Sends a "userState" message about actorId; an empty target is the room.
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &target)
            = 0;
    // Sends the small-class groups to the room as a "group" message.
    virtual void sendSmallClassGroupInfo(bool first) = 0;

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
