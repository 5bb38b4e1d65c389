#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ImSessionToolBase;

/*
 * The in-class session: sends and receives the JSON messages of the class
 * room. One session, ImSession::imSession, is made at start-up; until then it
 * is null and nothing is sent.
 *
 * The base keeps the identity of the user in the room (set by join) and the
 * request counter that the document session numbers its commands with. Its
 * operations send nothing: DefaultImSession is the session of the client,
 * test doubles derive from the base and override what they record.
 * GUI thread only.
 */
class ImSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static ImSession *imSession;

    // Opening, joining and leaving. The base join stores the identity, starts
    // the request counter again and accepts.
    virtual void open(const QString &name);
    virtual void close();
    virtual bool join(const QString &actorId,
                      const QString &actorName,
                      const QString &actorType,
                      const QString &appId,
                      const QString &roomId);
    virtual bool rejoin(const QString &target);
    virtual void leave();
    virtual void registeNotifyModule(ImSessionToolBase *module);
    virtual void unRegisteNotifyModule(ImSessionToolBase *module);
    virtual void classStarted(bool started);
    virtual void startSession();
    virtual void stopReceiving();

    // The send paths. They differ in what happens to a message while the
    // session or the class has not started: sent, dropped or held. An empty
    // target is the whole room.
    virtual void sendMessageAfterJoin(const QString &message, const QString &target);
    virtual void sendMessageAfterJoinWithByPass(const QString &message, const QString &target);
    virtual void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline);
    virtual void sendStreamMessageWithCache(const QString &message, const QString &target);
    virtual void sendStreamMessageWithByPass(const QString &message, const QString &target);
    virtual void sendInclassMessage(const QString &message, const QString &target);
    virtual void sendInclassMessageWithCache(const QString &message, const QString &target);
    virtual void sendInclassMessageWithByPass(const QString &message, const QString &target);
    virtual void
    sendLowQualityMessage(const QString &type, const QString &message, const QString &target);

    // Command senders: each wraps its content in the command's message.
    virtual void setScribbleColor(const QString &target, unsigned int color);
    virtual void setSlideVisible(bool visible);
    virtual void
    sendOnlineDocCmd(const QString &command, const QString &target, bool dropIfOffline);
    virtual void sendOnlineTestCmd(const QString &command, const QString &target);
    virtual void sendOnlineDocCmdDirect(const QString &command, const QString &target);
    virtual void sendWorkingspace(int width, int height);
    // Sends a "userState" message about actorId; an empty target is the room.
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &target)
            = 0;
    virtual void sendTimerCmd(const QString &command, const QString &target);
    virtual void sendResponderCmd(const QString &command, const QString &target);
    virtual void sendSyncStateRequest(const QString &command, const QString &target);
    virtual void sendSyncMsgToUser(const QString &message, const QString &target);
    virtual void
    sendLargeClassSignIn(const QString &teacherId, const QString &signInId, int duration);
    virtual void
    sendLargeClassSignOut(const QString &teacherId, const QString &signInId, int duration);
    // Sends the small-class groups to the room as a "group" message.
    virtual void sendSmallClassGroupInfo(bool first) = 0;

    // State queries.
    virtual bool canSendInclass() const { return false; }
    virtual bool isSessionStarted() const { return false; }
    virtual bool isOpen() const { return false; }
    virtual bool isJoined() const { return !m_actorId.isEmpty(); }
    virtual bool canSend() const { return false; }

    // Where the session's own messages for the room go: the whole room
    // (empty), except that in a large class, and in a "partial" small class,
    // whoever is not a teacher addresses the class's teacher only.
    QString getDestination() const;

    QString actorId() const { return m_actorId; }
    QString actorName() const { return m_actorName; }
    QString actorType() const { return m_actorType; }
    QString appId() const { return m_appId; }
    QString roomId() const { return m_roomId; }
    // The next request number: 1 for the first request after a join.
    int nextRequestId() { return ++m_requestCounter; }

Q_SIGNALS:
    void signal_joined(const QString &roomId);
    void signal_left(const QString &roomId);
    // A participant's join or leave message, which carries its "actorId".
    void signal_userJoined(const QString &message);
    void signal_teacherJoined(const QString &message);
    void signal_userLeft(const QString &message);
    void signal_userJoinedAck(const QString &message);
    void signal_teacherJoinedAck(const QString &message);
    void signal_rewardCountChanged(const QString &targetId, int currentCount, int classCount);
    void signal_classRewardCountChanged(QHash<QString, int> classCounts,
                                        QList<QString> targetIds,
                                        int lastCurrentCount,
                                        const QString &lastAnimationId);
    void signal_onSetScribbleColor(unsigned int color);
    void signal_onSetSlideVisible(bool visible);
    void signal_onSetMainStreamVisible(bool visible);
    // The class-tool commands: the command object's text, the message's
    // version and the sender (the message's "msg_sender", else its
    // "actorId"), with which a receiver obeys only whom the class lets
    // command. Slots without the sender connect as well.
    void signal_onRecivedOnlineDocCmd(const QString &command,
                                      const QString &version,
                                      const QString &senderId);
    void signal_onRecivedOnlineTestCmd(const QString &command,
                                       const QString &version,
                                       const QString &senderId);
    void signal_workingSpace(int width, int height);
    // A user-state text arrived for userId, alone or as part of an
    // "alluserstates" message.
    void signal_onReceivedUserState(const QString &userId, const QString &states);
    void signal_messageReceived(const QString &message);
    void signal_sessionStarted();
    void signal_streamServiceSync(const QString &teacherId, const QString &streamService);
    void signal_largeClassSignIn(const QString &command,
                                 const QString &version,
                                 const QString &senderId);
    void signal_largeClassSignOut(const QString &command,
                                  const QString &version,
                                  const QString &senderId);
    void signal_onRecievedTimerCmd(const QString &command,
                                   const QString &version,
                                   const QString &senderId);
    void signal_onRecievedSyncStateRequest(const QString &command,
                                           const QString &version,
                                           const QString &senderId);
    void signal_onRecievedResponderCmd(const QString &command,
                                       const QString &version,
                                       const QString &senderId);
    void signal_onRecievedDiceCmd(const QString &command,
                                  const QString &version,
                                  const QString &senderId);
    // A command of a type a registered class tool takes (its "api").
    void signal_onReceivedClassToolCmd(const QString &type,
                                       const QString &command,
                                       const QString &version,
                                       const QString &senderId);
    void signal_onRecievedOnlineReadCmd(const QString &command,
                                        const QString &version,
                                        const QString &senderId);
    void signal_onRecievedMainStreamStatus(const QString &command,
                                           const QString &version,
                                           const QString &senderId);
    void signal_onRecievedRedPacketCmd(const QString &command,
                                       const QString &version,
                                       const QString &senderId);
    void signal_onRecievedUnKnownCmd(const QString &api, const QString &message);

protected:
    // Empties the identity and the request counter (the session left).
    void clearIdentity();

    QString m_actorId;
    QString m_actorName;
    QString m_actorType;
    QString m_appId;
    QString m_roomId;
    int m_requestCounter = 0;
};
