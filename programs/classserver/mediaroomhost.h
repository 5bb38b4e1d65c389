#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class ClassStore;
class MediaRoomGate;
class RoomServerProcess;

/*
 * The class server's media room server: a Janus child on a loopback port
 * only the class server knows, behind a checking door (MediaRoomGate) on
 * the port its clients are told, with one VideoRoom per class, made at start for the classes the
 * store holds, and made or given its new members' tokens when a member the room does not know yet
 * asks for the class's configuration. Each member of a class gets the room's pin and a token of its
 * own for it, both derived from a key kept in the server's data (its user's only) that no client
 * sees, so that they stay the same when the server is started again. The
 * room lets only its members' tokens publish, each under its own stream
 * ids, and only its members play; who knows its pin may ask about it.
 * Rooms are made on a thread of the host's own, and the door relays on
 * another, never on one that serves requests. A room server that dies is
 * started again on its port, and the rooms are made there anew.
 */
class MediaRoomHost
{
public:
    explicit MediaRoomHost(ClassStore &store);
    ~MediaRoomHost();

    // Starts the room server, makes the rooms of the classes known now and
    // opens the door on the port (0: a free one).
    bool start(const QString &folder, quint16 port);
    void stop();

    // Any thread: puts every member's token on the class's room (making the
    // room if need be) unless the user's is on it; returns at once. ready
    // runs once the user's token is on the room (or the room server could
    // not be told), at once when it is there already, else on the host's
    // thread: a member told its token only then is never refused for a
    // room update still waiting.
    void ensureMember(const QString &classId, const QString &userId, std::function<void()> ready);
    // The token the user publishes in the class's room with, and the pin
    // every member joins it with.
    QString token(const QString &userId, const QString &classId) const;
    QString pin(const QString &classId) const;
    // The door's "ws://127.0.0.1:<port>/", as the clients are told it.
    QUrl address() const;
    qint64 processId() const;

private:
    // The rooms of every class the store holds.
    void makeRooms();
    void makeRoom(const QString &classId);
    bool openGate(quint16 port);
    // The user the token names in the class's room; empty for none.
    QString memberOf(const QString &classId, const QString &token);
    QString derived(const QString &purpose, const QString &classId, const QString &userId) const;

    ClassStore &m_store;
    QByteArray m_key; // set by start(), before any thread reads it
    const QString m_adminKey;
    // What the room server's own tokens are signed with: only this server
    // and its door hold one.
    const QString m_tokenSecret;
    quint16 m_port = 0;           // the door's
    quint16 m_roomServerPort = 0; // the room server's own
    std::unique_ptr<RoomServerProcess> m_process;
    QThread m_roomThread;
    QObject *m_roomContext = nullptr;
    QThread m_gateThread;
    MediaRoomGate *m_gate = nullptr;
    std::mutex m_mutex;
    QSet<QString> m_listed; // tokens on their rooms' lists
    struct Member
    {
        QString classId;
        QString userId;
    };
    QHash<QString, Member> m_members; // by token, every room's
};
