#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpSocket>

/*
 * An HTTP client that sends whatever bytes it is given, as a client that
 * breaks the rules would, from a loopback address of the test's choice
 * (servers count some things per address), and reads the answers. It
 * blocks, up to the time given: for tests.
 */
class RawHttpClient
{
public:
    struct Answer
    {
        int status = 0;                        // 0: no whole answer came
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit RawHttpClient(const QString &fromAddress = QStringLiteral("127.0.0.1"));

    bool connectTo(quint16 port);
    bool send(const QByteArray &bytes);
    // Sends the filler again and again, up to totalBytes in all, until the
    // server answers or closes; the bytes sent.
    qint64 sendUntilAnswered(const QByteArray &filler, qint64 totalBytes);
    Answer readAnswer(int timeoutMs = 60000);
    // True once the server closed the connection.
    bool waitForClose(int timeoutMs = 60000);
    QTcpSocket &socket() { return m_socket; }

    // One request on a connection of its own, and its answer.
    static Answer request(quint16 port,
                          const QByteArray &bytes,
                          const QString &fromAddress = QStringLiteral("127.0.0.1"));
    // A JSON POST in its bytes, closing the connection after the answer.
    static QByteArray jsonPost(const QString &path, const QByteArray &json);

private:
    QString m_from;
    QTcpSocket m_socket;
    QByteArray m_received;
    // The answer to a HEAD names a length but carries no body.
    bool m_askedHead = false;
};
