#pragma once

#include "childprocess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

/*
 * The media room server: a Janus child process of our own with a folder of
 * generated configuration. Only its VideoRoom plugin and its WebSocket
 * transport are loaded; the transport listens on one loopback port, the
 * admin API stays closed, and the only ICE candidates it offers are on
 * 127.0.0.1. Rooms are made only with the admin key the server
 * keeps, each room has a secret of its own, only who knows its pin may
 * publish or play there, and only the tokens the server put on its list
 * may publish.
 */
namespace RoomServerSetup {

struct Options
{
    QString folder;   // the configuration folder, written anew
    quint16 port = 0; // the WebSocket port on 127.0.0.1
    QString adminKey; // needed to make rooms and to forward media
    // When set, every request must carry a token signed with it
    // (signedToken): no other process of the machine that finds the port
    // gets an answer.
    QString tokenSecret;
};

// Writes janus.jcfg and the configuration of the plugin and transport it
// loads; false when the folder cannot be written.
bool writeConfiguration(const Options &options);
// "ws://127.0.0.1:<port>/", as the clients are told it.
QUrl address(quint16 port);
// A token signed with the secret, good for the VideoRoom for a week; each
// request carries it as its "token".
QString signedToken(const QString &secret);

} // namespace RoomServerSetup

/*
 * The room server as a child process, stopped by the process id it was
 * started with; it ends with the thread that started it (start it from the
 * main thread). Once it listens it is watched: a room server that dies is
 * started again on the same folder, and so on the same port, with none of
 * the rooms it had.
 */
class RoomServerProcess
{
public:
    static constexpr int kWaitMs = 10000;

    // The library folder holds the library preloaded into Janus so that its
    // candidates are loopback ones (the class server's lib folder).
    explicit RoomServerProcess(const QString &libraryFolder);
    ~RoomServerProcess();

    // Starts Janus on the folder's configuration and waits until its
    // transport listens; false (and its log as a warning) otherwise.
    bool start(const QString &folder);
    void stop();
    bool isRunning() const;
    qint64 processId() const;
    // Says when it died and when it runs again.
    KeptChild *child() { return &m_child; }

private:
    KeptChild m_child;
};

/*
 * Room management for the server that owns the room server. Blocking: call
 * it on a thread that may wait (never the one serving requests). Each call
 * opens its own session and closes it again.
 */
namespace RoomServerAdmin {

struct Room
{
    QString id;
    QString secret;
    QString pin;        // needed to publish in it and to play from it
    QStringList tokens; // the only tokens that may publish in it
};

// Makes the room, or (when it exists) sets its token list to the one given,
// with the room server's own token when it takes signed ones. Returns an
// empty text on success, else the room server's reason.
QString ensureRoom(const QUrl &server,
                   const QString &adminKey,
                   const Room &room,
                   const QString &serverToken = QString());

} // namespace RoomServerAdmin
