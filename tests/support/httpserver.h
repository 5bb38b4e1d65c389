#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

/*
 * A small HTTP/1.1 server on 127.0.0.1 for tests of the parts that talk to a
 * server that is not ours (the business server, the report server, file
 * hosts). Routes answer by path; every request is recorded.
 */
class HttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // The value of one field of a multipart form body; empty when absent.
        QByteArray formField(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0; // answer late, for time-out tests
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpServer(QObject *parent = nullptr);

    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString &path = QString()) const;

    void route(const QString &path, Handler handler);
    void route(const QString &path, int status, const QByteArray &body,
               const QByteArray &contentType = "application/json");

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};
