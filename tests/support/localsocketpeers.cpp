#include "localsocketpeers.h"
#include "testenvironment.h"
#include "utils/localserver/socketfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LocalSocketPeers {

QString uniqueName(const QString &tag)
{
    static int counter = 0;
    return QStringLiteral("cdt-%1-%2-%3")
            .arg(tag)
            .arg(QCoreApplication::applicationPid())
            .arg(++counter);
}

QString sharedSocketPath(const QString &tag)
{
    // Like the temporary folder of a machine: every user may add to it.
    const QString folder = TestEnvironment::root() + QStringLiteral("/shared-sockets");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 01777);
    return folder + QLatin1Char('/') + uniqueName(tag);
}

} // namespace LocalSocketPeers

FrameServer::FrameServer(QObject *parent)
    : QObject(parent)
    , m_policy([](const QString &, int) { return Reply(); })
{
    connect(&m_server, &QLocalServer::newConnection, this, &FrameServer::onNewConnection);
}

bool FrameServer::listen(const QString &name)
{
    const QString path = ns_localsocket::socketPath(name);
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void FrameServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QString frame = QString::fromUtf8(socket->readAll());
            m_frames.append(frame);
            const Reply reply = m_policy(frame, m_frames.size());
            if (!reply.bytes.isEmpty()) {
                socket->write(reply.bytes);
                socket->flush();
            }
            emit frameReceived(frame);
            if (reply.close)
                socket->disconnectFromServer();
        });
    }
}

DeafListener::DeafListener(const QString &name)
    : m_name(name)
    , m_path(ns_localsocket::socketPath(name))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_path);
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ::unlink(path.constData());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

DeafListener::~DeafListener()
{
    if (m_listener >= 0)
        ::close(m_listener);
    ::unlink(QFile::encodeName(m_path).constData());
}

bool DeafListener::hasConnection() const
{
    pollfd request{m_listener, POLLIN, 0};
    return ::poll(&request, 1, 0) == 1;
}

namespace {
const uid_t kForeignUid = 65534; // nobody
}

bool ForeignUserScope::available()
{
    if (::getuid() != 0)
        return false;
    // The other user must reach the test's folders (and the programs beside
    // them): a checkout inside a folder only its owner may enter is out of
    // its reach.
    QDir folder(TestEnvironment::root());
    do {
        struct stat status;
        if (::stat(QFile::encodeName(folder.absolutePath()).constData(), &status) != 0
            || !(status.st_mode & S_IXOTH))
            return false;
    } while (folder.cdUp());
    return true;
}

ForeignUserScope::ForeignUserScope()
{
    if (::seteuid(kForeignUid) != 0)
        qFatal("seteuid failed: %s", std::strerror(errno));
}

ForeignUserScope::~ForeignUserScope()
{
    if (::seteuid(0) != 0)
        qFatal("seteuid back failed: %s", std::strerror(errno));
}
