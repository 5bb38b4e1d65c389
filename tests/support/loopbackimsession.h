#pragma once

#include "adapter/imsession/imsession.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

/*
 * An in-class session double for the client logged in as one user: records
 * what it is asked to send and, once joined with a peer, delivers user
 * states to it on the next turn of the event loop, as a channel would: an
 * empty target reaches the peer, a named target only when it is the peer.
 * Messages given to the send paths are recorded, not delivered; session
 * commands are recorded wrapped in their message, as the channel would carry
 * them. Whether in-class messages may go out now is set by the test.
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

    // A message handed to one of the send paths, named by its operation.
    struct Message
    {
        QString path;
        QString message;
        QString target;
        QString type;               // sendLowQualityMessage only
        bool dropIfOffline = false; // sendStreamMessage and sendOnlineDocCmd only
    };

    explicit LoopbackImSession(const QString &userId, QObject *parent = nullptr);

    // The command text of a recorded message of that api, exactly as the
    // session wrapped it; empty for a message of another api.
    static QString commandTextOf(const QString &message, const QString &api);

    // Links two clients' sessions, as if both were in one room.
    static void join(LoopbackImSession &first, LoopbackImSession &second);
    using ImSession::join;

    bool isOpen() const override { return open; }
    bool canSend() const override { return sendAllowed; }

    void
    sendUserState(const QString &actorId, const QString &states, const QString &target) override;
    void sendSmallClassGroupInfo(bool first) override;
    void sendWorkingspace(int width, int height) override { workingSpaces << QSize(width, height); }

    void sendMessageAfterJoin(const QString &message, const QString &target) override;
    void sendMessageAfterJoinWithByPass(const QString &message, const QString &target) override;
    void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline) override;
    void sendStreamMessageWithByPass(const QString &message, const QString &target) override;
    void sendInclassMessage(const QString &message, const QString &target) override;
    void sendInclassMessageWithCache(const QString &message, const QString &target) override;
    void sendLowQualityMessage(const QString &type,
                               const QString &message,
                               const QString &target) override;

    bool canSendInclass() const override { return inclassOpen; }
    void stopReceiving() override { receivingStopped = true; }
    bool isSessionStarted() const override { return sessionStarted; }
    void
    sendOnlineDocCmd(const QString &command, const QString &target, bool dropIfOffline) override;
    void sendOnlineDocCmdDirect(const QString &command, const QString &target) override;
    void sendTimerCmd(const QString &command, const QString &target) override;
    void sendResponderCmd(const QString &command, const QString &target) override;
    void sendSyncStateRequest(const QString &command, const QString &target) override;
    void sendOnlineTestCmd(const QString &command, const QString &target) override;
    void sendSyncMsgToUser(const QString &message, const QString &target) override;
    // Leaves the room: signal_left follows on the next turn of the event
    // loop, as the channel answers.
    void leave() override;
    void classStarted(bool started) override { classStartedCalls << started; }
    // Keeps the registered modules by their api, as the session does.
    void registeNotifyModule(ImSessionToolBase *module) override;
    void unRegisteNotifyModule(ImSessionToolBase *module) override;

    bool receivingStopped = false;
    QList<Sent> sent;
    QList<bool> groupInfoSent;
    QList<QSize> workingSpaces;
    QList<Message> messages;
    QHash<QString, ImSessionToolBase *> modules;
    int leaveCount = 0;
    QList<bool> classStartedCalls;
    // What isOpen(), canSend(), canSendInclass() and isSessionStarted() answer.
    bool open = true;
    bool sendAllowed = true;
    bool inclassOpen = false;
    bool sessionStarted = false;

private:
    void record(const char *path,
                const char *api,
                const QString &command,
                const QString &target,
                bool dropIfOffline = false);

    QString m_userId;
    QPointer<LoopbackImSession> m_peer;
};
