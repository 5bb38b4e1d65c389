#include "rawhttpclient.h"

#include <QHostAddress>
#include <QTest>

namespace {

const int kWaitMs = 60000;

} // namespace

RawHttpClient::RawHttpClient(const QString &fromAddress)
    : m_from(fromAddress)
{}

bool RawHttpClient::connectTo(quint16 port)
{
    if (!m_socket.bind(QHostAddress(m_from)))
        return false;
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                           kWaitMs);
}

bool RawHttpClient::send(const QByteArray &bytes)
{
    m_askedHead = bytes.startsWith("HEAD ");
    m_socket.write(bytes);
    return QTest::qWaitFor(
                   [this] {
                       return m_socket.bytesToWrite() == 0
                              || m_socket.state() != QAbstractSocket::ConnectedState;
                   },
                   kWaitMs)
           && m_socket.bytesToWrite() == 0;
}

qint64 RawHttpClient::sendUntilAnswered(const QByteArray &filler, qint64 totalBytes)
{
    qint64 sent = 0;
    const auto answered = [this] {
        return m_socket.bytesAvailable() > 0 || m_socket.state() != QAbstractSocket::ConnectedState;
    };
    while (sent < totalBytes && !answered()) {
        const qint64 size = qMin<qint64>(filler.size(), totalBytes - sent);
        m_socket.write(filler.left(int(size)));
        sent += size;
        if (!QTest::qWaitFor([&] { return m_socket.bytesToWrite() == 0 || answered(); }, kWaitMs))
            break;
    }
    return sent;
}

RawHttpClient::Answer RawHttpClient::readAnswer(int timeoutMs)
{
    Answer answer;
    bool whole = false;
    const auto take = [&] {
        m_received += m_socket.readAll();
        const int headerEnd = m_received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        QList<QByteArray> lines = m_received.left(headerEnd).split('\n');
        answer.status = lines.takeFirst().split(' ').value(1).toInt();
        answer.headers.clear();
        for (const QByteArray &line : qAsConst(lines)) {
            const int colon = line.indexOf(':');
            answer.headers.insert(line.left(colon).trimmed().toLower(),
                                  line.mid(colon + 1).trimmed());
        }
        const qint64 length
                = m_askedHead ? 0 : answer.headers.value("content-length", "0").toLongLong();
        if (m_received.size() < headerEnd + 4 + length)
            return false;
        answer.body = m_received.mid(headerEnd + 4, int(length));
        m_received.remove(0, int(headerEnd + 4 + length));
        return true;
    };
    const bool ended = QTest::qWaitFor(
            [&] {
                whole = whole || take();
                return whole || m_socket.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
    // The last bytes may have come with the close.
    whole = whole || (ended && take());
    return whole ? answer : Answer();
}

bool RawHttpClient::waitForClose(int timeoutMs)
{
    return QTest::qWaitFor(
            [this] {
                m_socket.readAll();
                return m_socket.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
}

RawHttpClient::Answer
RawHttpClient::request(quint16 port, const QByteArray &bytes, const QString &fromAddress)
{
    RawHttpClient client(fromAddress);
    if (!client.connectTo(port) || !client.send(bytes))
        return Answer();
    return client.readAnswer();
}

QByteArray RawHttpClient::jsonPost(const QString &path, const QByteArray &json)
{
    return "POST " + path.toUtf8()
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Connection: close\r\nContent-Length: "
           + QByteArray::number(json.size()) + "\r\n\r\n" + json;
}
