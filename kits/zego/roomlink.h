#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace ZegoKit {
class KitThread;
}

/*
 * The kit's view of one channel on the class's MQTT broker. Each client
 * keeps, under "classdesk/<room>/media/<user>/":
 *   login            {"userName"}, retained while logged in; emptied by its
 *                    last will or its logout
 *   stream/<id>      {"channel"}, retained while the stream is published
 *   side/<id>        side-information packets of the stream, not retained
 *   sync             a token the client sends itself once subscribed: when it
 *                    comes back, every retained record before it has arrived
 * Stream ids travel percent-encoded in topics. The broker's access list lets
 * a user write under its own name only, so the topic names the sender.
 *
 * Everything but streams() runs on the kit's thread; libmosquitto's network
 * thread only hands its events over to it.
 */
class RoomLink
{
public:
    struct Events
    {
        // 0 once the room's records have arrived, else a kit error code.
        std::function<void(int code)> loginResult;
        std::function<void()> disconnected;
        std::function<void()> reconnected;
        std::function<void(const QString &streamId, const QByteArray &packet)> sideInfo;
    };

    RoomLink(ZegoKit::KitThread &thread, Events events);
    // Empties this user's records and disconnects.
    ~RoomLink();

    void login(const QString &address,
               const QString &brokerUser,
               const QString &password,
               const QString &roomId,
               const QString &userId,
               const QString &userName);
    void publishStream(const QString &streamId, int channel);
    void unpublishStream(const QString &streamId);
    void sendSideInfo(const QString &streamId, const QByteArray &packet);

    // The streams of logged-in others. Any thread.
    QStringList streams() const;
    bool hasStream(const QString &streamId) const;

    struct Session;

private:
    std::shared_ptr<Session> m_session;
};
