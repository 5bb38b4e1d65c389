#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace KitBase {

/*
 * Where a kit runs its own work: tasks run in the order they were posted,
 * timed ones when they fall due. post() may be called from any thread.
 */
class TaskQueue
{
public:
    virtual ~TaskQueue() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual void postAfter(int delayMs, std::function<void()> task) = 0;
};

/*
 * The kit's view of one channel on the class's MQTT broker. Each client
 * keeps, under "classdesk/<room>/media/<user>/":
 *   login            {"userName"}, retained while logged in; emptied by its
 *                    last will or its logout
 *   stream/<id>      {"channel": number}, retained while the stream is published
 *   side/<id>        side-information packets of the stream, not retained
 *   sync             a token the client sends itself once subscribed: when it
 *                    comes back, every retained record before it has arrived
 * The stream's number is the kit's own (a publish channel, the tracks it
 * carries). Stream ids travel percent-encoded in topics. The broker's access list lets
 * a user write under its own name only, so the topic names the sender.
 *
 * Everything but streams() and members() runs on the kit's queue;
 * libmosquitto's network thread only hands its events over to it.
 */
class RoomLink
{
public:
    enum LoginResult { Ok, Unreachable, Refused };

    struct Events
    {
        // Ok once the room's records have arrived.
        std::function<void(LoginResult result)> loginResult;
        std::function<void()> disconnected;
        std::function<void()> reconnected;
        std::function<void(const QString &streamId, const QByteArray &packet)> sideInfo;
        // Another member came or went, or published or ended a stream
        // (optional).
        std::function<void()> changed;
    };

    // clientName starts the broker client's id.
    RoomLink(TaskQueue &queue, const char *clientName, Events events);
    // Empties this user's records and disconnects.
    ~RoomLink();

    void login(const QString &address,
               const QString &brokerUser,
               const QString &password,
               const QString &roomId,
               const QString &userId,
               const QString &userName);
    void publishStream(const QString &streamId, int number);
    void unpublishStream(const QString &streamId);
    void sendSideInfo(const QString &streamId, const QByteArray &packet);

    // The streams of logged-in others. Any thread.
    QStringList streams() const;
    bool hasStream(const QString &streamId) const;
    // The logged-in others, each with its streams and their numbers. Any
    // thread.
    QHash<QString, QHash<QString, int>> members() const;

    struct Session;

private:
    std::shared_ptr<Session> m_session;
};

} // namespace KitBase
