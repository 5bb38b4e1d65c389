#pragma once

#include <QtGlobal>

class QLocalServer;
class QLocalSocket;
class QString;

/*
 * Who is at the other end of a local socket. Socket names live in a folder
 * every local user can write to, so a client confirms that the server it
 * reached runs as the same user before it hands over anything.
 */
namespace ns_localpeer {

// The user id of the peer process of a connected socket; -1 when unknown.
qint64 peerUid(const QLocalSocket &socket);

// True when the peer of a connected socket runs as this process's user.
bool isPeerSameUser(const QLocalSocket &socket);

// Listens under name for processes of this user only. Whatever socket is left
// under the name (by a process that ended without closing it) is replaced:
// callers reach this only after no live server answered there.
bool listenForCurrentUser(QLocalServer &server, const QString &name);

} // namespace ns_localpeer
