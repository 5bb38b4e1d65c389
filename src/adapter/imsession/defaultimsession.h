#pragma once

#include "adapter/imsession/imsession.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

class ByPassChannelManager;

// A message held back until the session or the class starts.
struct PendingStreamMessage
{
    QString message;
    QString target; // empty: the whole room
};

/*
 * The in-class session of the client over the message channel
 * (MsgChannelManager): it announces the user to the room and takes leave,
 * holds messages back until the session, or the class, has started, offers
 * the send paths and command senders of the class views and tools, and
 * dispatches what arrives.
 *
 * States: closed -> open -> joined -> session started, back to open at every
 * leave. Sending needs the session started and sending enabled, which the
 * join grants when "streamSessionEnabledAfterJoinClass" is "true" and the
 * class start grants otherwise. Nothing is sent or held in an experience
 * lesson. GUI thread only.
 *
 * The definition is split by concern: defaultimsession.cpp (states, join,
 * leave), defaultimsession_send.cpp (send paths and the flush),
 * defaultimsession_receive.cpp (dispatch and the plug-in registry),
 * defaultimsession_commands.cpp (the command senders).
 */
class DefaultImSession : public ImSession
{
    Q_OBJECT

public:
    static constexpr int kLeaveDrainMs = 500;

    explicit DefaultImSession(QObject *parent = nullptr);
    ~DefaultImSession() override;

    void classStarted(bool started) override;
    void startSession() override;
    void stopReceiving() override;

    // Send paths.
    void sendMessageAfterJoin(const QString &message, const QString &target) override;
    void sendMessageAfterJoinWithByPass(const QString &message, const QString &target) override;
    void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline) override;
    void sendStreamMessageWithCache(const QString &message, const QString &target) override;
    void sendStreamMessageWithByPass(const QString &message, const QString &target) override;
    void sendInclassMessage(const QString &message, const QString &target) override;
    void sendInclassMessageWithCache(const QString &message, const QString &target) override;
    void sendInclassMessageWithByPass(const QString &message, const QString &target) override;
    void sendLowQualityMessage(const QString &type,
                               const QString &message,
                               const QString &target) override;
    void sendSyncMsgToUser(const QString &message, const QString &target) override;

    // Sends to the channel and, whatever the session's state, a copy through
    // the stream engine (which has no target).
    void sendMessageWithByPassChannel(const QString &message, const QString &target);
    // The channel send every path ends in: only while open and not in an
    // experience lesson.
    void sendStreamMsgByChannel(const QString &message, const QString &target, bool dropIfOffline);
    void addPendingCommandBeforeStartSession(const PendingStreamMessage &pending);
    void addPendingCommandBeforeStartClass(const PendingStreamMessage &pending);
    // Sends what was held: the join, then the messages held until the session
    // start, then the document session's held state, then the messages held
    // until the class start.
    void sendPendingMessages();
    // Sends every stored sync message (the working space) to target.
    void sendSyncMessages(const QString &target);

    void sendAllCachedInfo(const QString &target, bool isReset);

    // Receiving: filter, log, dispatch by "api", then hand on to the stream
    // session.
    void processReceivedMessage(const QString &message);
    void processJoinMessage(const QString &message);
    void processLeaveMessage(const QString &message);
    void processJoinAckMessage(const QString &message);
    void processSyncStateMessage(const QString &command, const QString &version);
    // A message of an api the session does not handle itself: to the module
    // registered under it, else reported as unknown.
    void processMessageByListeners(const QString &api, const QString &message);

    // The plug-in modules, one per api; not owned.
    void registeNotifyModule(ImSessionToolBase *module) override;
    void unRegisteNotifyModule(ImSessionToolBase *module) override;
    void notifyUserJoinToListeners(const QString &actorId,
                                   const QString &actorName,
                                   const QString &actorType,
                                   bool isJoin);
    void notifyUserLeaveToListeners(const QString &actorId, const QString &actorType);
    void notifySyncstateRequestToListeners(const QString &requester);

    // Command senders.
    void setScribbleColor(const QString &target, unsigned int color) override;
    void setSlideVisible(bool visible) override;
    void
    sendOnlineDocCmd(const QString &command, const QString &target, bool dropIfOffline) override;
    void sendOnlineTestCmd(const QString &command, const QString &target) override;
    void sendOnlineDocCmdDirect(const QString &command, const QString &target) override;
    void sendWorkingspace(int width, int height) override;
    void
    sendUserState(const QString &actorId, const QString &states, const QString &target) override;
    void sendTimerCmd(const QString &command, const QString &target) override;
    void sendResponderCmd(const QString &command, const QString &target) override;
    void sendSyncStateRequest(const QString &command, const QString &target) override;
    void
    sendLargeClassSignIn(const QString &teacherId, const QString &signInId, int duration) override;
    void
    sendLargeClassSignOut(const QString &teacherId, const QString &signInId, int duration) override;
    void sendSmallClassGroupInfo(bool first) override;

    bool canSendInclass() const override { return m_classRunning && m_sessionStarted; }
    bool isSessionStarted() const override { return m_sessionStarted; }
    bool isOpen() const override { return m_opened; }
    bool canSend() const override { return m_sendEnabled && m_sessionStarted; }

    // Tests shorten the wait of leave for the leave message.
    void setTimeScale(double scale) { m_timeScale = scale; }

public Q_SLOTS:
    void open(const QString &name) override;
    void close() override;
    bool join(const QString &actorId,
              const QString &actorName,
              const QString &actorType,
              const QString &appId,
              const QString &roomId) override;
    bool rejoin(const QString &target) override;
    bool rejoin() { return rejoin(QString()); }
    void leave() override;
    void onMessageReceived(const QString &message);
    void onControlMessageReceived(int kind, const QString &message);

private:
    void onChannelSessionLost();
    // The join or joinAck template filled with the session's identity, the
    // engine in use and the group (the eleven values both announce).
    QString fillAnnouncement(QStringView text) const;
    // The room's group id: "<room>_<group>" when the context names a group.
    QString groupIdFor(const QString &roomId) const;
    // Keeps the event loop running for the leave message to go out.
    void drainEvents();
    // Sent at once when canSendNow, else held until the class start.
    void sendOrHoldForClass(const QString &message, const QString &target, bool canSendNow);
    // Sent when canSend(), dropped otherwise; the log line comes first.
    void sendCommandWhenCanSend(const QString &api,
                                const QString &logName,
                                const QString &command,
                                const QString &target);
    void sendSignInCommand(const QString &api,
                           const QString &logName,
                           const QString &cmd,
                           const QString &teacherId,
                           const QString &signInId,
                           int duration);
    void switchMainStream(const QString &api, const QString &message);
    void receiveRedPacket(const QString &message, const QString &senderId);
    void receiveRewards(const QString &message);

    QString m_pendingJoinMessage;
    QHash<QString, QString> m_syncMessages;
    QList<PendingStreamMessage> m_pendingBeforeClassStart;
    QList<PendingStreamMessage> m_pendingBeforeSessionStart;
    QHash<QString, ImSessionToolBase *> m_notifyModules;
    bool m_opened = false;
    bool m_sendEnabled = false;
    bool m_sessionStarted = false;
    bool m_classRunning = false;
    bool m_receivingStopped = false;
    bool m_debugLogEnabled = false;
    QSharedPointer<ByPassChannelManager> m_byPassChannel;
    QMetaObject::Connection m_controlConnection;
    QMetaObject::Connection m_sessionLostConnection;
    QMetaObject::Connection m_messageConnection;
    double m_timeScale = 1.0;
};
