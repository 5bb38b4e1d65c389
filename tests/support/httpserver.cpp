#include "httpserver.h"

#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Parses one whole request from the front of the buffer; false while more
// bytes are needed.
bool takeRequest(QByteArray &buffer, HttpServer::Request *request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QHash<QByteArray, QByteArray> headers;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int bodyLength = headers.value("content-length").toInt();
    if (buffer.size() < headerEnd + 4 + bodyLength)
        return false;
    const QUrl target(QString::fromUtf8(requestLine.value(1)));
    request->method = requestLine.value(0);
    request->path = target.path();
    request->query = QUrlQuery(target);
    request->headers = headers;
    request->body = buffer.mid(headerEnd + 4, bodyLength);
    buffer.remove(0, headerEnd + 4 + bodyLength);
    return true;
}

} // namespace

QByteArray HttpServer::Request::formField(const QByteArray &name) const
{
    const QByteArray disposition = "name=\"" + name + '"';
    const int header = body.indexOf(disposition);
    if (header < 0)
        return QByteArray();
    const int start = body.indexOf("\r\n\r\n", header);
    const int end = body.indexOf("\r\n--", start);
    return start < 0 || end < 0 ? QByteArray() : body.mid(start + 4, end - start - 4);
}

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 HttpServer::port() const
{
    return m_server.serverPort();
}

QUrl HttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpServer::route(const QString &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void HttpServer::route(const QString &path, int status, const QByteArray &body,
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

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer.append(socket->readAll());
    Request request;
    while (takeRequest(buffer, &request)) {
        {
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
    if (handler == m_routes.constEnd()) {
        response.status = 404;
        response.body = "not found";
    } else {
        response = (*handler)(request);
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
    for (const auto &header : response.headers)
        bytes += header.first + ": " + header.second + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    bytes += response.body;
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [guarded, bytes] {
        if (guarded)
            guarded->write(bytes);
    });
}
