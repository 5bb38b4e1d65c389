#include "localserverbase.h"

#include "localpeer.h"
#include "utils/utility.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalServer, "classdesk.localsocket")

LocalServerBase::LocalServerBase(const char *logName, QObject *parent)
    : QObject(parent)
    , m_logName(logName)
{}

bool LocalServerBase::startServer(const QString &name)
{
    if (name.isEmpty()) {
        qCDebug(lcLocalServer).noquote().nospace() << m_logName << "::startServer:name is empty";
        return false;
    }
    m_serverName = name;
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &LocalServerBase::acceptConnection);
    }
    if (m_server->isListening())
        return true;

    if (ns_localpeer::listenForCurrentUser(*m_server, name))
        return true;
    qCCritical(lcLocalServer).noquote() << "Unable to start the server:" << m_server->errorString();
    return false;
}

void LocalServerBase::stopServer()
{
    if (m_serverName.isEmpty() || !m_server || !m_server->isListening())
        return;
    m_server->close();
    qCDebug(lcLocalServer).noquote().nospace() << m_logName << "::stopServer:" << m_serverName;
}

void LocalServerBase::acceptConnection()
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

void LocalServerBase::disconnectClient(QLocalSocket *socket)
{
    if (isTestEvniornment())
        qCDebug(lcLocalServer) << "disconnectClient and delete";
    socket->deleteLater();
}
