#pragma once

#include "utils/safesingleton.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

/*
 * A binary message link over a local socket: every message is an 8-byte
 * header followed by its body. The bases below handle connecting, buffering,
 * framing and the built-in test message; every other message id goes to the
 * handler of a derived class. Everything runs in the event loop of the thread
 * that owns the objects.
 */

// The header, little-endian on the wire: id (32 bits), body length (16 bits),
// version (16 bits, 1 when sending, ignored when receiving).
struct zHeader
{
    static constexpr int kSize = 8;
    static constexpr quint32 kTestMessageId = 0x1001;
    static constexpr int kMaxBodySize = 0xffff;

    quint32 id = 0;
    quint16 length = 0;
    quint16 version = 1;

    QByteArray toBytes() const;
    static zHeader fromBytes(const char *bytes);
};

// The body of the test message: three texts, a 32-bit and an 8-bit integer.
struct zTestRecord
{
    QString first;
    QString second;
    QString third;
    qint32 number = 0;
    qint8 flag = 0;

    QByteArray encode() const;
    static zTestRecord decode(const QByteArray &body);
    bool operator==(const zTestRecord &other) const;
};

namespace ns_zframe {
// Appends header and body; a body over 65,535 bytes is refused (its length
// would not fit the header) and nothing is appended.
bool appendMessage(QByteArray &buffer, quint32 id, const QByteArray &body);
// When the buffer starts with a whole message, takes its header off the front
// (the body is then at the front) and returns true.
bool takeHeader(QByteArray &buffer, zHeader &header);
// Writes from the front of the buffer while the socket takes bytes, removing
// what was written; what is left waits for the next write.
void writeOut(QLocalSocket *socket, QByteArray &buffer);
} // namespace ns_zframe

// The state of one server connection.
struct stInnerClient
{
    QLocalSocket *socket = nullptr;
    QByteArray recvBuf;
    QByteArray sendBuf;
};

// The state of every server connection, by socket; one per process, used
// from the GUI thread.
class CZServerClientManager : public QObject, public ns_utils::SafeSingleton<CZServerClientManager>
{
public:
    CZServerClientManager();

    // Creates an entry with empty buffers when the socket has none.
    stInnerClient *get(QLocalSocket *socket);
    // Takes ownership of the state.
    void set(QLocalSocket *socket, stInnerClient *client);
    void remove(QLocalSocket *socket);
    bool contains(QLocalSocket *socket) const;

private:
    std::unordered_map<QLocalSocket *, std::unique_ptr<stInnerClient>> m_clients;
};

class CZClient : public QObject
{
    Q_OBJECT

public:
    explicit CZClient(QObject *parent = nullptr);

    // Connects unless already connected or connecting; blocks for up to
    // 3000 ms while connecting.
    bool init(const QString &serverName);
    void uninit();
    void discServer();
    bool isConnected() const { return m_connected; }

    bool addHeader(quint32 id, const QByteArray &body);
    bool sendMsg(quint32 id, const QByteArray &body);
    bool sendTest();
    void onMsgOfTest(const zHeader &header);

public Q_SLOTS:
    virtual void slotConnected();
    virtual void slotDisconnected();
    void slotReadyRead();

protected:
    // Every received message but the test message; its body is at the front
    // of the receive buffer (messageBody) while this runs.
    virtual void onMessage(const zHeader &header) = 0;
    QByteArray messageBody(const zHeader &header) const { return m_recvBuf.left(header.length); }

private:
    void clearState();

    QLocalSocket *m_socket = nullptr;
    bool m_connected = false;
    QByteArray m_recvBuf;
    QByteArray m_sendBuf;
};

class CZServer : public QObject
{
    Q_OBJECT

public:
    explicit CZServer(QObject *parent = nullptr);
    ~CZServer() override;

    // Listens for connections of this user only.
    bool init(const QString &serverName);
    void uninit();

    bool addHeader(quint32 id, const QByteArray &body, stInnerClient *client);
    void onMsgOfTest(const zHeader &header, stInnerClient *client);
    void discClient(stInnerClient *client);

protected:
    // Every received message but the test message; its body is at the front
    // of the connection's receive buffer while this runs.
    virtual void onMessage(const zHeader &header, stInnerClient *client) = 0;
    void writeOut(stInnerClient *client);

private:
    void newLocalConnection();
    void slotReadyRead(QLocalSocket *socket);
    void slotDisconnect(QLocalSocket *socket);

    std::unique_ptr<QLocalServer> m_server;
};
