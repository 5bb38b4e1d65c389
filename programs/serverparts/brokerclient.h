#pragma once

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

struct mosquitto;

/*
 * A libmosquitto client (MQTT v5, TCP_NODELAY) whose calls wait for the
 * broker's answers. Messages arrive on the library's network thread. The
 * library reconnects by itself when the connection is lost (the broker was
 * restarted), and the client then subscribes again to what it had.
 */
class BrokerClient
{
public:
    using MessageHandler = std::function<void(const QString &topic, const QByteArray &payload)>;

    explicit BrokerClient(MessageHandler onMessage = {});
    ~BrokerClient();

    BrokerClient(const BrokerClient &) = delete;
    BrokerClient &operator=(const BrokerClient &) = delete;

    // The broker's connect reason code, or -1 when it did not answer.
    int connect(quint16 port, const QString &user, const QString &password);
    bool subscribe(const QString &topic);
    // The acknowledgement's reason code, or -1 without one.
    int publish(const QString &topic, const QByteArray &payload);
    // For the network thread itself, which cannot wait for the answer.
    // Quality 0 goes at most once: the broker keeps no copy for a session
    // that is away.
    void publishWithoutWaiting(const QString &topic, const QByteArray &payload, int qos = 1);

private:
    void onConnected(int code);
    void answer(int mid, int code);
    int awaitAnswer(int mid);
    int awaitAnswer(int mid, std::unique_lock<std::mutex> &lock);

    MessageHandler m_onMessage;
    mosquitto *m_client = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::map<int, int> m_answers;
    QStringList m_topics;
    bool m_connectedOnce = false;
};

/*
 * The message server's own client on the broker: it pushes to rooms, and
 * turns what members send into the server's pushes: rewards sent as
 * "award_new" by a member allowed to reward come back to the room as
 * "award" pushes, and a class start or end that the class's teacher sent to
 * the room gives a class-operation notice. Each member publishes under its
 * own id only, so the topic names the sender, whatever the message says.
 * Messages larger than a member may send are skipped unread.
 */
class ServerRelay
{
public:
    // All are called on the network thread.
    using MayReward = std::function<bool(const QString &roomId, const QString &userId)>;
    using IsTeacher = std::function<bool(const QString &roomId, const QString &userId)>;
    using Refused = std::function<void(const QString &roomId, const QString &userId)>;

    ServerRelay(MayReward mayReward, IsTeacher isTeacher, Refused refused);

    // Logs in as the server's identity and listens to the rooms.
    bool connect(quint16 port, const QString &serverToken);
    // A push to a room: kind "push" (type and content), "unusual",
    // "classoperate" or "qrcode". True once the broker has it, whether or
    // not a member hears it now.
    bool
    push(const QString &roomId, const QString &kind, const QString &type, const QString &content);
    // A push to one member's sessions in a room, for the ones connected now
    // only: a later session of the member (another start on the same device)
    // must not hear it. Any thread.
    void pushToMember(const QString &roomId,
                      const QString &userId,
                      const QString &type,
                      const QString &content);

private:
    void relay(const QString &topic, const QByteArray &payload);

    MayReward m_mayReward;
    IsTeacher m_isTeacher;
    Refused m_refused;
    BrokerClient m_client;
};
