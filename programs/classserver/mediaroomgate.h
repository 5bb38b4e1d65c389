#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class BoundedLog;
class QTcpServer;
class QWebSocketServer;

/*
 * The media room server's door for its clients: a WebSocket server on a
 * loopback port that relays each connection to the room server's own
 * transport (on a loopback port only the class server knows), message for
 * message both ways. The room server cannot tie a publisher's id to the
 * token it joins with, nor ask a token of who plays, so the door holds back
 * the room requests a member may not make, and answers them as the room
 * server answers a refusal:
 * - a publisher's join must name, with a token of the room's member, a
 *   stream id of that member's ("<user>_<n>" or "<app>_<room>_<user>_<n>",
 *   as the clients make them), so that no member takes another's stream;
 * - a player's join needs a member's token for the room, the room's pin
 *   alone is not enough;
 * - "exists", "listparticipants" and "list" need the room's pin or a
 *   member's token, in the request or earlier on the same connection;
 * - no request may ask for a recording or name its file (the room server
 *   writes it where the request says).
 * What a client sends is relayed as the door read it, so that the room
 * server reads what was checked, with the room server's own token in place
 * of any the client gave: the room server answers no one else. Refusals
 * are logged at a bounded rate. A client asking for the room server's
 * subprotocol is answered with it.
 * Lives on one thread; every call on that thread.
 */
class MediaRoomGate : public QObject
{
    Q_OBJECT

public:
    struct Rooms
    {
        // The user a token names in the room; empty when it names nobody.
        // Called on the door's thread.
        std::function<QString(const QString &room, const QString &token)> memberOf;
        std::function<QString(const QString &room)> pin;
        // The token each request to the room server carries, whatever the
        // client put there; none when it is empty. Asked once a connection.
        std::function<QString()> roomServerToken;
    };

    MediaRoomGate(Rooms rooms, const QUrl &roomServer, QObject *parent = nullptr);
    ~MediaRoomGate() override;

    // 0: a free port. The port listened on, or 0.
    quint16 listen(quint16 port);

private:
    void accept();

    const Rooms m_rooms;
    const QUrl m_roomServer;
    // Does the handshake and the messages; the listener hands it each
    // connection, so that the answer can name the room server's
    // subprotocol.
    QWebSocketServer *m_server;
    QTcpServer *m_listener;
    std::unique_ptr<BoundedLog> m_refusals;
};
