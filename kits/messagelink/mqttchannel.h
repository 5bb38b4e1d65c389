#pragma once

#include "librarythread.h"
#include "messagelink.h"
#include "roomwire.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

struct mosquitto;

/*
 * A channel over MQTT v5 through libmosquitto. Each connection runs its
 * libmosquitto client on a network thread of its own, which only hands the
 * client's events over to the channel's LibraryThread, where all state lives
 * and every notification is made; operations post their work there too.
 * Only the acknowledgement ages that checkSendStatus reads are shared, under
 * a mutex.
 */
class MqttChannel final : public ChannelInterface
{
public:
    MqttChannel();
    ~MqttChannel();

    void setNotify(MsgChannelNotify *notify) override;
    void setMembersNotify(OnlineMembersNotify *notify) override;
    void enterRoom(const char *enterJson) override;
    void reconnectWithAddress(const char *address) override;
    void leaveRoom() override;
    void sendStream(const char *type,
                    const char *content,
                    const char *target,
                    bool keyFlag,
                    bool dropIfOffline) override;
    void sendLowQualityMessage(const char *type, const char *content, const char *target) override;
    void sendReward(const char *type, const char *content, const char *target) override;
    void requestOnlineMemberList(int start, int end) override;
    int checkSendStatus() override;
    void searchMembers(const char *keyword) override;

    // Silences the notifications at once, then leaves the room and ends the
    // thread (waiting for it unless called from it) and frees the channel.
    static void release(MqttChannel *channel);

    // A connection's events, on its network thread.
    struct Connection;
    void networkEvent(std::uint64_t connectionNumber, LibraryThread::Task task);

private:
    enum class Phase { Idle, Connecting, Subscribing, Announcing, LoggedIn, Reconnecting };

    struct Session
    {
        QString roomId;
        QString password;
        QString clientId;
        RoomWire::Member self;
        // Logged in before: a new connection is the member's return.
        bool entered = false;
        // The marks of the messages sent: this entry's own prefix, and a
        // count.
        QString messagePrefix;
        std::uint64_t messagesSent = 0;
    };

    // A message waiting to be sent or acknowledged.
    struct Outgoing
    {
        QString leaf;
        QByteArray payload;
        QString keyName; // empty unless a key message
        std::uint64_t ticket = 0;
    };

    // On the library thread.
    void startSession(const QByteArray &enterJson);
    void reconnect(const QString &address);
    void leave();
    void connectTo(const QString &address);
    void failAttempt(int code);
    enum class Presence { EmptyByWill, AlreadyEmptied };
    // Whether the server keeps the member's session for its return.
    enum class ServerSession { Keep, End };
    void closeConnection(Presence presence = Presence::EmptyByWill,
                         ServerSession session = ServerSession::Keep);
    void dropWaiting(bool reportKeys);
    void send(Outgoing outgoing, bool dropIfOffline);
    void refuse(const Outgoing &outgoing, const QString &reason);
    bool publish(const Outgoing &outgoing, int qos);
    void flushQueue();
    void sendLowQuality(RoomWire::Envelope envelope);
    void answerMemberList(int start, int end);
    void answerSearch(const QString &keyword);
    void sendPing();

    void onConnected(int reasonCode, bool sessionKept);
    void onConnectFailed(const QString &reason);
    void onSubscribed(const QVector<int> &grants);
    void onAnnounced(int reasonCode);
    void refuseRoom();
    void onDisconnected();
    void onPublished(int mid, int reasonCode);
    void onLibraryLog(int level, const QString &line);
    QString ownPushLeaf() const;
    bool isPushLeaf(const QString &leaf) const;
    void onMessage(const QString &topic, const QByteArray &payload, const QString &onlineReason);
    void deliver(const QString &leaf, const QString &sender, const RoomWire::Envelope &envelope);
    // Sent by this member: its id as the sender, the message's own mark.
    void stamp(RoomWire::Envelope &envelope);
    bool heardBefore(const QString &sender, const QString &id);
    void onPresence(const QString &userId, const QByteArray &payload, const QString &onlineReason);

    // Members change quietly until the login is reported.
    void setMembers(const QVector<RoomWire::Member> &members);
    void memberStateChanged(const RoomWire::Member &member, const QString &online);
    RoomWire::Member withHand(RoomWire::Member member) const;
    void noteHand(const QString &sender, const QString &content);
    QVector<RoomWire::Member> students() const;
    void record(const QString &text);
    void keyResult(const QString &keyName, bool delivered);
    template<typename Call>
    void notify(Call call);
    template<typename Call>
    void notifyMembers(Call call);

    std::uint64_t beginWaiting();
    void endWaiting(std::uint64_t ticket);

    std::chrono::milliseconds scaled(int milliseconds) const;

    const double m_timeScale;
    std::atomic<MsgChannelNotify *> m_notify{nullptr};
    std::atomic<OnlineMembersNotify *> m_membersNotify{nullptr};
    std::atomic<bool> m_released{false};
    // Released, leaving the room: only key messages' results are told.
    std::atomic<bool> m_releasing{false};

    // Shared with checkSendStatus.
    std::mutex m_waitingMutex;
    std::map<std::uint64_t, LibraryThread::Clock::time_point> m_waiting;
    std::uint64_t m_lastTicket = 0;

    // Library thread only.
    std::unique_ptr<Session> m_session;
    std::shared_ptr<Connection> m_connection;
    std::uint64_t m_connectionCount = 0;
    Phase m_phase = Phase::Idle;
    std::uint64_t m_connectTimer = 0;
    std::uint64_t m_pingTimer = 0;
    int m_pingMid = 0;
    int m_presenceMid = 0;
    // Back from a lost connection to a server that kept nothing of it.
    bool m_sessionLost = false;
    LibraryThread::Clock::time_point m_pingSentAt;
    std::deque<Outgoing> m_queue;
    std::map<int, Outgoing> m_inFlight;
    QVector<RoomWire::Member> m_members; // this user first, then by arrival
    // The members whose hands are up; kept apart from the members, whose
    // presences arrive anew on every connection.
    QSet<QString> m_raisedHands;
    // What the server kept for a returning member, until the login is
    // reported.
    struct Heard
    {
        QString leaf;
        QString sender;
        RoomWire::Envelope envelope;
    };
    std::deque<Heard> m_beforeLogin;
    // Per sender, the marks of the messages heard last, oldest first.
    struct HeardMarks
    {
        std::deque<QString> order;
        QSet<QString> marks;
    };
    QHash<QString, HeardMarks> m_heardMarks;

    // Last: its thread runs tasks that use the members above.
    LibraryThread m_thread;
};
