#include "localpeer.h"

#include "utils/localserver/socketfolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLocalPeer, "classdesk.localsocket")

namespace ns_localpeer {

qint64 peerUid(const QLocalSocket &socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return -1;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return credentials.uid;
}

bool isPeerSameUser(const QLocalSocket &socket)
{
    const qint64 uid = peerUid(socket);
    if (uid == qint64(::getuid()))
        return true;
    qCWarning(lcLocalPeer).noquote()
            << "refusing local peer of another user:" << socket.fullServerName() << "uid" << uid;
    return false;
}

bool listenForCurrentUser(QLocalServer &server, const QString &name)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = ns_localsocket::socketPath(name);
    QLocalServer::removeServer(path);
    if (server.listen(path))
        return true;
    qCWarning(lcLocalPeer).noquote()
            << "cannot listen on the local socket" << path << ":" << server.errorString();
    return false;
}

} // namespace ns_localpeer
