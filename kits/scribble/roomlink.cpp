#include "roomlink.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoomLink, "scribble.link")

namespace ScribbleKit {

namespace {
const int kConnectTimeoutMs = 10000;
}

RoomLink::RoomLink(QObject *parent)
    : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no answer in time"));
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit opened();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &RoomLink::readLines);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        fail(QStringLiteral("closed by the room service"));
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { fail(m_socket.errorString()); });
}

// The socket would report its end to members already gone.
RoomLink::~RoomLink()
{
    close();
}

void RoomLink::open(const QString &host, quint16 port)
{
    m_buffer.clear();
    m_connectTimer.start();
    m_socket.connectToHost(host, port);
}

void RoomLink::close()
{
    m_connectTimer.stop();
    m_buffer.clear();
    const QSignalBlocker quiet(&m_socket);
    m_socket.abort();
}

void RoomLink::send(const QByteArray &line)
{
    if (isOpen())
        m_socket.write(line);
}

void RoomLink::readLines()
{
    m_buffer.append(m_socket.readAll());
    int start = 0;
    for (int end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        const QByteArray line = m_buffer.mid(start, end - start);
        start = end + 1;
        StrokeWire::Message message;
        QString error;
        if (!StrokeWire::parse(line, &message, &error)) {
            qCWarning(lcRoomLink).noquote() << "dropped a message of the room service:" << error;
            continue;
        }
        emit received(message, line);
        if (!isOpen())
            return;
    }
    m_buffer.remove(0, start);
    if (m_buffer.size() > StrokeWire::kMaxLineBytes)
        fail(QStringLiteral("a message over the size limit"));
}

void RoomLink::fail(const QString &reason)
{
    close();
    emit closed(reason);
}

} // namespace ScribbleKit
