#include "recorderpeer.h"

#include "qxrecordserver/recordlinknames.h"
#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

bool placeRecorderScript(const QString &program, const QByteArray &script)
{
    QFile file(program);
    return QDir().mkpath(QFileInfo(program).path())
           && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(script) == script.size()
           && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
}

RecorderPeer::RecorderPeer(const QString &engineWord)
    : m_engineWord(engineWord)
{
    connect(&m_server, &QLocalServer::newConnection, this, &RecorderPeer::accept);
}

RecorderPeer::~RecorderPeer()
{
    // The connections still open are the server's children: it would end
    // them after m_frames, which keeps what they carry, is gone.
    qDeleteAll(m_server.findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly));
}

bool RecorderPeer::listen()
{
    return ns_localpeer::listenForCurrentUser(m_server,
                                              ns_recordlink::recorderServerName(m_engineWord));
}

void RecorderPeer::close()
{
    m_server.close();
}

int RecorderPeer::count(const QString &prefix) const
{
    int found = 0;
    for (const QString &frame : m_frames)
        found += frame.startsWith(prefix) ? 1 : 0;
    return found;
}

void RecorderPeer::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        auto *received = new QByteArray;
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
            received->append(socket->readAll());
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            received->append(socket->readAll());
            // A presence probe carries nothing.
            if (!received->isEmpty()) {
                const QString frame = QString::fromLocal8Bit(*received);
                m_frames << frame;
                if (m_quitOnRequest && frame.startsWith(QLatin1String("WM_USER&1040&")))
                    close();
                Q_EMIT frameReceived(frame);
            }
            delete received;
            socket->deleteLater();
        });
    }
}

bool RecorderPeer::reply(const QString &text)
{
    QLocalSocket socket;
    socket.connectToServer(
            ns_localsocket::socketPath(ns_recordlink::programServerName(m_engineWord)));
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(text.toUtf8() + '\0');
    const bool written = socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    return written;
}
