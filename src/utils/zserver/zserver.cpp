#include "zserver.h"

#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcZServer, "classdesk.zserver")

namespace {
const int kConnectTimeoutMs = 3000;
const QDataStream::Version kTestRecordStreamVersion = QDataStream::Qt_5_5; // version 16

// Takes every whole message off the front of the buffer, in order, handing
// each header to dispatch while its body is at the front. Dispatch returns
// false when its handler closed the connection, buffer and all.
template<typename Dispatch>
void dispatchMessages(QByteArray &buffer, Dispatch dispatch)
{
    zHeader header;
    while (ns_zframe::takeHeader(buffer, header)) {
        if (!dispatch(header))
            return;
        buffer.remove(0, header.length);
    }
}
} // namespace

QByteArray zHeader::toBytes() const
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(id, bytes.data());
    qToLittleEndian<quint16>(length, bytes.data() + 4);
    qToLittleEndian<quint16>(version, bytes.data() + 6);
    return bytes;
}

zHeader zHeader::fromBytes(const char *bytes)
{
    zHeader header;
    header.id = qFromLittleEndian<quint32>(bytes);
    header.length = qFromLittleEndian<quint16>(bytes + 4);
    header.version = qFromLittleEndian<quint16>(bytes + 6);
    return header;
}

QByteArray zTestRecord::encode() const
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(kTestRecordStreamVersion);
    stream << first << second << third << number << flag;
    return body;
}

zTestRecord zTestRecord::decode(const QByteArray &body)
{
    zTestRecord record;
    QDataStream stream(body);
    stream.setVersion(kTestRecordStreamVersion);
    stream >> record.first >> record.second >> record.third >> record.number >> record.flag;
    return record;
}

bool zTestRecord::operator==(const zTestRecord &other) const
{
    return first == other.first && second == other.second && third == other.third
           && number == other.number && flag == other.flag;
}

namespace ns_zframe {

bool appendMessage(QByteArray &buffer, quint32 id, const QByteArray &body)
{
    if (body.size() > zHeader::kMaxBodySize) {
        qCWarning(lcZServer) << "refusing message" << id << "with a body of" << body.size()
                             << "bytes";
        return false;
    }
    zHeader header;
    header.id = id;
    header.length = quint16(body.size());
    buffer.append(header.toBytes()).append(body);
    return true;
}

bool takeHeader(QByteArray &buffer, zHeader &header)
{
    if (buffer.size() < zHeader::kSize)
        return false;
    const zHeader candidate = zHeader::fromBytes(buffer.constData());
    if (buffer.size() < zHeader::kSize + candidate.length)
        return false;
    header = candidate;
    buffer.remove(0, zHeader::kSize);
    return true;
}

void writeOut(QLocalSocket *socket, QByteArray &buffer)
{
    while (!buffer.isEmpty() && socket && socket->isValid()) {
        const qint64 written = socket->write(buffer);
        if (written <= 0)
            break;
        buffer.remove(0, int(written));
    }
}

} // namespace ns_zframe

CZServerClientManager::CZServerClientManager()
    : SafeSingleton(true)
{}

stInnerClient *CZServerClientManager::get(QLocalSocket *socket)
{
    std::unique_ptr<stInnerClient> &entry = m_clients[socket];
    if (!entry) {
        entry = std::make_unique<stInnerClient>();
        entry->socket = socket;
    }
    return entry.get();
}

void CZServerClientManager::set(QLocalSocket *socket, stInnerClient *client)
{
    m_clients[socket].reset(client);
}

bool CZServerClientManager::contains(QLocalSocket *socket) const
{
    return m_clients.count(socket) != 0;
}

void CZServerClientManager::remove(QLocalSocket *socket)
{
    m_clients.erase(socket);
}

CZClient::CZClient(QObject *parent)
    : QObject(parent)
{}

bool CZClient::init(const QString &serverName)
{
    if (m_socket && m_socket->state() != QLocalSocket::UnconnectedState)
        return true;
    if (!m_socket) {
        m_socket = new QLocalSocket(this);
        connect(m_socket, &QLocalSocket::connected, this, &CZClient::slotConnected);
        connect(m_socket, &QLocalSocket::disconnected, this, &CZClient::slotDisconnected);
        connect(m_socket, &QLocalSocket::readyRead, this, &CZClient::slotReadyRead);
    }
    m_socket->connectToServer(ns_localsocket::socketPath(serverName), QIODevice::ReadWrite);
    m_connected = m_socket->waitForConnected(kConnectTimeoutMs)
                  && ns_localpeer::isPeerSameUser(*m_socket);
    if (!m_connected)
        m_socket->abort();
    return m_connected;
}

void CZClient::uninit()
{
    clearState();
}

void CZClient::discServer()
{
    if (m_socket)
        m_socket->disconnectFromServer();
}

bool CZClient::addHeader(quint32 id, const QByteArray &body)
{
    return ns_zframe::appendMessage(m_sendBuf, id, body);
}

bool CZClient::sendMsg(quint32 id, const QByteArray &body)
{
    if (!addHeader(id, body))
        return false;
    ns_zframe::writeOut(m_socket, m_sendBuf);
    return true;
}

bool CZClient::sendTest()
{
    const zTestRecord sample{
            QStringLiteral("classdesk"), QStringLiteral("link"), QStringLiteral("test"), 33, 1};
    return sendMsg(zHeader::kTestMessageId, sample.encode());
}

void CZClient::onMsgOfTest(const zHeader &header)
{
    const zTestRecord record = zTestRecord::decode(messageBody(header));
    qCDebug(lcZServer).noquote() << "test message:" << record.first << record.second << record.third
                                 << record.number << record.flag;
}

void CZClient::slotConnected() {}

void CZClient::slotDisconnected()
{
    clearState();
}

void CZClient::slotReadyRead()
{
    m_recvBuf.append(m_socket->readAll());
    dispatchMessages(m_recvBuf, [this](const zHeader &header) {
        if (header.id == zHeader::kTestMessageId)
            onMsgOfTest(header);
        else
            onMessage(header);
        return true;
    });
}

void CZClient::clearState()
{
    m_connected = false;
    m_recvBuf.clear();
    m_sendBuf.clear();
}

CZServer::CZServer(QObject *parent)
    : QObject(parent)
{}

CZServer::~CZServer()
{
    uninit();
}

bool CZServer::init(const QString &serverName)
{
    uninit();
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &CZServer::newLocalConnection);
    return m_server->listen(ns_localsocket::socketPath(serverName));
}

void CZServer::uninit()
{
    if (!m_server)
        return;
    // Connections die with the server; their last signals must not reach
    // handlers of a server that is going away.
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>())
        socket->disconnect(this);
    m_server.reset();
}

bool CZServer::addHeader(quint32 id, const QByteArray &body, stInnerClient *client)
{
    return ns_zframe::appendMessage(client->sendBuf, id, body);
}

void CZServer::writeOut(stInnerClient *client)
{
    ns_zframe::writeOut(client->socket, client->sendBuf);
}

void CZServer::onMsgOfTest(const zHeader &header, stInnerClient *client)
{
    const zTestRecord record = zTestRecord::decode(client->recvBuf.left(header.length));
    if (addHeader(header.id, record.encode(), client))
        writeOut(client);
}

void CZServer::discClient(stInnerClient *client)
{
    QLocalSocket *socket = client->socket;
    CZServerClientManager::instance()->remove(socket);
    if (!socket)
        return;
    const QSignalBlocker blocker(socket);
    socket->abort();
    socket->deleteLater();
}

void CZServer::newLocalConnection()
{
    qCDebug(lcZServer) << "got an connection";
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { slotReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { slotDisconnect(socket); });
    // The state is keyed by address: it must go with the socket.
    connect(socket, &QObject::destroyed, CZServerClientManager::instance(), [socket] {
        CZServerClientManager::instance()->remove(socket);
    });
}

void CZServer::slotReadyRead(QLocalSocket *socket)
{
    if (!socket->isValid())
        return;
    stInnerClient *client = CZServerClientManager::instance()->get(socket);
    client->recvBuf.append(socket->readAll());
    dispatchMessages(client->recvBuf, [this, client, socket](const zHeader &header) {
        if (header.id == zHeader::kTestMessageId)
            onMsgOfTest(header, client);
        else
            onMessage(header, client);
        return CZServerClientManager::instance()->contains(socket);
    });
}

void CZServer::slotDisconnect(QLocalSocket *socket)
{
    discClient(CZServerClientManager::instance()->get(socket));
}
