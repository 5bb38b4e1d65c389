#pragma once

#include <QtGlobal>

class QLocalServer;
class QLocalSocket;
class QString;

/*
 * Who is at the other end of a local socket. Socket names live in the user's
 * own socket folder (socketfolder.h); a client still confirms that the server
 * it reached runs as the same user before it hands over anything, since a
 * name may also be a path anywhere.
 */
namespace ns_localpeer {

// The user id of the peer process of a connected socket; -1 when unknown.
qint64 peerUid(const QLocalSocket &socket);

// True when the peer of a connected socket runs as this process's user.
bool isPeerSameUser(const QLocalSocket &socket);

// Listens on the name, in the user's socket folder, for this process's user
// only, after removing a socket file a server of that name left behind. A name another user holds
// stays theirs: listening then fails.
bool listenForCurrentUser(QLocalServer &server, const QString &name);

} // namespace ns_localpeer
