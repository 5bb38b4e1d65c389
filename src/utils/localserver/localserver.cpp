#include "localserver.h"

#include "localclient.h"
#include "localpeer.h"
#include "utils/utility.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalServer, "classdesk.localsocket")

LocalServerWrapper::LocalServerWrapper(QObject *parent)
    : QObject(parent)
{}

bool LocalServerWrapper::startServer(const QString &name)
{
    if (name.isEmpty()) {
        qCDebug(lcLocalServer) << "LocalServerWrapper::startServer:name is empty";
        return false;
    }
    m_serverName = name;
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server,
                &QLocalServer::newConnection,
                this,
                &LocalServerWrapper::acceptConnection);
    }
    if (m_server->isListening())
        return true;

    if (ns_localpeer::listenForCurrentUser(*m_server, name))
        return true;
    qCCritical(lcLocalServer).noquote() << "Unable to start the server:" << m_server->errorString();
    return false;
}

void LocalServerWrapper::stopServer()
{
    if (m_serverName.isEmpty() || !m_server || !m_server->isListening())
        return;
    m_server->close();
    qCDebug(lcLocalServer).noquote() << "LocalServerWrapper::stopServer:" << m_serverName;
}

void LocalServerWrapper::acceptConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (isTestEvniornment())
        qCDebug(lcLocalServer) << "acceptConnection:" << socket;
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        disconnectClient(socket);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClientData(socket); });
}

void LocalServerWrapper::readClientData(QLocalSocket *socket)
{
    const QByteArray received = socket->readAll();
    const QString frameText = LocalSendData::fromWire(received);
    if (isTestEvniornment())
        qCDebug(lcLocalServer).noquote() << "LocalServerWrapper::readClientData:" << frameText;

    LocalSendData frame;
    frame.fromJson(frameText);
    if (frame.needAck == 1 && socket->isWritable()) {
        socket->write(LocalSendData::toWire(frameText));
        socket->flush();
    }
    socket->disconnectFromServer();
    emit signal_recvdata(frame.data);
}

void LocalServerWrapper::disconnectClient(QLocalSocket *socket)
{
    if (isTestEvniornment())
        qCDebug(lcLocalServer) << "disconnectClient and delete";
    socket->deleteLater();
}
