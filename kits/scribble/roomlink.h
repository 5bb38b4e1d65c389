#pragma once

#include "strokewire.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace ScribbleKit {

/*
 * The engine's connection to the whiteboard room service: one line of
 * StrokeWire per message. A line that cannot be read is logged and
 * dropped; a peer that sends more than a line's limit without ending it is
 * cut off. GUI thread.
 */
class RoomLink : public QObject
{
    Q_OBJECT

public:
    explicit RoomLink(QObject *parent = nullptr);
    ~RoomLink() override;

    void open(const QString &host, quint16 port);
    void close();
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // One encoded line (StrokeWire::encode).
    void send(const QByteArray &line);

Q_SIGNALS:
    void opened();
    // The link could not be made or broke; reason for the log.
    void closed(const QString &reason);
    // The message and the line it was read from.
    void received(const StrokeWire::Message &message, const QByteArray &line);

private:
    void readLines();
    void fail(const QString &reason);

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QByteArray m_buffer;
};

} // namespace ScribbleKit
