#include "httpserver.h"

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Never more than this much of a streamed body waits in a socket.
constexpr qint64 streamWindowBytes = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QHash<QByteArray, QByteArray> parseHeaders(const QList<QByteArray> &lines)
{
    QHash<QByteArray, QByteArray> headers;
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

qint64 unsentBytes(QTcpSocket *socket)
{
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

} // namespace

// Hands out TLS sockets, already encrypting, when given an identity.
class HttpServer::Listener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

    TlsIdentity identity;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (identity.certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(identity.certificate);
        socket->setPrivateKey(identity.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

QByteArray HttpServer::Request::formField(const QByteArray &name) const
{
    static const QRegularExpression fieldName(QStringLiteral(";\\s*name=\"([^\"]*)\""));
    for (const FormPart &part : formParts(*this)) {
        const QString disposition = QString::fromUtf8(part.headers.value("content-disposition"));
        if (fieldName.match(disposition).captured(1).toUtf8() == name)
            return part.body;
    }
    return QByteArray();
}

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new Listener(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen()
{
    return listen(0);
}

bool HttpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool HttpServer::listenTls(const TlsIdentity &identity)
{
    if (identity.certificate.isNull() || identity.key.isNull())
        return false;
    m_server->identity = identity;
    return listen();
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QUrl HttpServer::url(const QString &path) const
{
    const QString scheme = m_server->identity.certificate.isNull() ? "http" : "https";
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(path));
}

void HttpServer::route(const QString &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void HttpServer::route(const QString &path,
                       int status,
                       const QByteArray &body,
                       const QByteArray &contentType)
{
    route(path, [=](const Request &) {
        Response response;
        response.status = status;
        response.body = body;
        response.headers.append({"Content-Type", contentType});
        return response;
    });
}

void HttpServer::redirect(const QString &path, const QString &target)
{
    route(path, [target](const Request &) {
        Response response;
        response.status = 302;
        response.body = "moved";
        response.headers.append({"Location", target.toUtf8()});
        return response;
    });
}

void HttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void HttpServer::setRecording(bool recording)
{
    m_recording = recording;
}

QList<HttpServer::Request> HttpServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

QList<HttpServer::Request> HttpServer::requests(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : requests()) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void HttpServer::clearRequests()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
}

HttpServer::TlsIdentity HttpServer::makeSelfSignedIdentity(const QString &folder)
{
    QDir().mkpath(folder);
    const QString keyPath = folder + "/key.pem";
    const QString certificatePath = folder + "/cert.pem";
    QProcess openssl;
    const QStringList arguments = QStringLiteral("req -x509 -newkey ec -pkeyopt "
                                                 "ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                                 "-subj /CN=127.0.0.1 -addext "
                                                 "subjectAltName=IP:127.0.0.1")
                                          .split(' ');
    openssl.start("openssl", arguments + QStringList{"-keyout", keyPath, "-out", certificatePath});
    TlsIdentity identity;
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        qWarning("openssl failed: %s", openssl.readAllStandardError().constData());
        return identity;
    }
    QFile key(keyPath);
    QFile certificate(certificatePath);
    if (key.open(QIODevice::ReadOnly) && certificate.open(QIODevice::ReadOnly)) {
        identity.key = QSslKey(key.readAll(), QSsl::Ec);
        identity.certificate = QSslCertificate(certificate.readAll());
    }
    return identity;
}

QList<HttpServer::FormPart> HttpServer::formParts(const Request &request)
{
    const QByteArray contentType = request.headers.value("content-type");
    const int boundaryAt = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || boundaryAt < 0)
        return {};
    QByteArray boundary = contentType.mid(boundaryAt + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    int at = request.body.indexOf(delimiter);
    while (at >= 0) {
        const int start = at + delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        const int next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(start + 2, next - start - 2);
        const int headerEnd = part.indexOf("\r\n\r\n");
        FormPart formPart;
        formPart.headers = parseHeaders(part.left(headerEnd).split('\n'));
        formPart.body = part.mid(headerEnd + 4);
        parts.append(formPart);
        at = next + 2;
    }
    return parts;
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedStream(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            m_streams.remove(socket);
            socket->deleteLater();
        });
    }
}

bool HttpServer::takeRequest(QByteArray &buffer, Request *request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    const QHash<QByteArray, QByteArray> headers = parseHeaders(lines);
    // Counted in 64 bits: a length near the int limit must wait for its
    // bytes, not wrap round to a request that seems complete.
    const qint64 bodyLength = qMax(qint64(0), headers.value("content-length").toLongLong());
    const qint64 requestLength = qint64(headerEnd) + 4 + bodyLength;
    if (buffer.size() < requestLength)
        return false;
    const QUrl target(QString::fromUtf8(requestLine.value(1)));
    request->method = requestLine.value(0);
    request->path = target.path();
    request->query = QUrlQuery(target);
    request->headers = headers;
    request->body = buffer.mid(headerEnd + 4, int(bodyLength));
    buffer.remove(0, int(requestLength));
    return true;
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer.append(socket->readAll());
    Request request;
    while (takeRequest(buffer, &request)) {
        if (m_recording) {
            QMutexLocker locker(&m_mutex);
            m_requests.append(request);
        }
        Q_EMIT requestReceived(request.path);
        answer(socket, request);
    }
}

void HttpServer::answer(QTcpSocket *socket, const Request &request)
{
    const auto handler = m_routes.constFind(request.path);
    Response response;
    if (handler != m_routes.constEnd()) {
        response = (*handler)(request);
    } else if (m_fallback) {
        response = m_fallback(request);
    } else {
        response.status = 404;
        response.body = "not found";
    }
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded)
            writeResponse(guarded, response);
    });
}

void HttpServer::writeResponse(QTcpSocket *socket, const Response &response)
{
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(response.body.size() * response.repeat)
                + "\r\n";
    head += "\r\n";
    const bool streamed = response.chunked || response.repeat > 1 || response.chunkDelayMs > 0;
    if (!streamed) {
        socket->write(head + response.body);
        return;
    }
    socket->write(head);
    Stream stream;
    stream.copy = response.body;
    stream.remaining = response.repeat;
    stream.chunked = response.chunked;
    stream.chunkDelayMs = response.chunkDelayMs;
    m_streams.insert(socket, stream);
    feedStream(socket);
}

void HttpServer::feedStream(QTcpSocket *socket)
{
    const auto found = m_streams.find(socket);
    if (found == m_streams.end() || found->waiting)
        return;
    Stream &stream = *found;
    while (stream.remaining > 0 && unsentBytes(socket) < streamWindowBytes) {
        if (stream.chunkDelayMs > 0 && !stream.due) {
            stream.waiting = true;
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(stream.chunkDelayMs, this, [this, guarded] {
                const auto delayed = m_streams.find(guarded.data());
                if (!guarded || delayed == m_streams.end())
                    return;
                delayed->waiting = false;
                delayed->due = true;
                feedStream(guarded);
            });
            return;
        }
        socket->write(stream.chunked ? QByteArray::number(stream.copy.size(), 16) + "\r\n"
                                               + stream.copy + "\r\n"
                                     : stream.copy);
        --stream.remaining;
        stream.due = false;
    }
    if (stream.remaining == 0) {
        if (stream.chunked)
            socket->write("0\r\n\r\n");
        m_streams.erase(found);
    }
}
