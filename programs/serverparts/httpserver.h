#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

/*
 * A small HTTP/1.1 server on 127.0.0.1: the local class server's, and the
 * tests' stand-in for the servers that are not ours (the business server,
 * the report server, file hosts). Routes answer by path; every request is
 * recorded unless recording is turned off. It speaks plain HTTP, or HTTPS
 * with a certificate the caller provides (see makeSelfSignedIdentity), and
 * can stream large or slow bodies.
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
        // The body is sent this many times over, one copy at a time as the
        // client takes it, so that a large body never sits whole in memory.
        qint64 repeat = 1;
        int chunkDelayMs = 0;        // pause before each copy, for slow bodies
        bool chunked = false;        // Transfer-Encoding: chunked, no Content-Length
        bool dropConnection = false; // close without an answer, for failed loads
    };

    // One part of a multipart/form-data body.
    struct FormPart
    {
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct TlsIdentity
    {
        QSslCertificate certificate;
        QSslKey key;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpServer(QObject *parent = nullptr);

    bool listen();
    // On that port of 127.0.0.1 (0: any free one).
    bool listen(quint16 port);
    // HTTPS with the given identity.
    bool listenTls(const TlsIdentity &identity);
    quint16 port() const;
    // "http://127.0.0.1:<port>" (or "https://") followed by the path.
    QUrl url(const QString &path = QString()) const;

    void route(const QString &path, Handler handler);
    void route(const QString &path,
               int status,
               const QByteArray &body,
               const QByteArray &contentType = "application/json");
    // Answers with a 302 to the target (a path of this server or a whole URL).
    void redirect(const QString &path, const QString &target);
    // Answers every path without a route of its own (paths that carry ids).
    void setFallback(Handler handler);
    // A long-running server keeps no request list.
    void setRecording(bool recording);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();

    // A throwaway self-signed certificate for 127.0.0.1, made by the openssl
    // program in the folder given; null members when that fails.
    static TlsIdentity makeSelfSignedIdentity(const QString &folder);
    // The parts of a multipart/form-data request, in the order they came.
    static QList<FormPart> formParts(const Request &request);
    // Parses one whole request from the front of buffer and takes its bytes
    // out; false while more bytes are needed.
    static bool takeRequest(QByteArray &buffer, Request *request);

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    class Listener;
    // A body still being sent, copy by copy.
    struct Stream
    {
        QByteArray copy;
        qint64 remaining = 0;
        bool chunked = false;
        int chunkDelayMs = 0;
        bool waiting = false; // a timer will send the next copy
        bool due = false;     // the next copy has waited its pause
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void writeResponse(QTcpSocket *socket, const Response &response);
    void feedStream(QTcpSocket *socket);

    Listener *m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    bool m_recording = true;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, Stream> m_streams;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};
