#include "httpserver.h"

#include <QRegularExpression>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHttp, "serverparts.http")

namespace {

// Never more than this much of a streamed body waits in a socket; nor are
// more requests of a connection read while its answers wait to be taken.
constexpr qint64 streamWindowBytes = 256 * 1024;
// What a socket reads ahead of the request being answered.
constexpr qint64 readAheadBytes = 64 * 1024;
// Longer lengths are beyond any bound (and beyond 64-bit arithmetic).
constexpr int maxLengthDigits = 18;
// A body is held whole in one byte array.
constexpr qint64 largestBodyBytes = std::numeric_limits<int>::max() / 2;
// After the process ran out of descriptors, accepting is tried again.
constexpr int acceptRetryMs = 100;
// How long a connection being closed is read from (and the bytes dropped).
constexpr int lingerMs = 2000;

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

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
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    case 507:
        return "Insufficient Storage";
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

// A header name or a method (RFC 9110, 5.6.2).
bool isToken(const QByteArray &text)
{
    static const QByteArray marks = "!#$%&'*+-.^_`|~";
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !marks.contains(c))
            return false;
    }
    return !text.isEmpty();
}

bool hasToken(const QByteArray &list, const QByteArray &token)
{
    for (const QByteArray &item : list.split(',')) {
        if (item.trimmed().toLower() == token)
            return true;
    }
    return false;
}

bool keepsAlive(const HttpServer::Request &request)
{
    const QByteArray connection = request.headers.value("connection");
    return request.version == "HTTP/1.0" ? hasToken(connection, "keep-alive")
                                         : !hasToken(connection, "close");
}

qint64 unsentBytes(QTcpSocket *socket)
{
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

QByteArray statusHead(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

// Ends the sending side once the last answer left, but goes on reading:
// closing with bytes of the client unread would reset the connection, and
// the client could lose the answer.
void closeSending(QTcpSocket *socket)
{
    if (qobject_cast<QSslSocket *>(socket)) {
        socket->disconnectFromHost();
        return;
    }
    socket->flush();
    if (unsentBytes(socket) == 0 && socket->state() == QAbstractSocket::ConnectedState)
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
}

// A request read in part is acknowledged now, not after the kernel's
// delayed-acknowledgement pause: a client whose socket holds small writes
// until the last one is acknowledged (Nagle's rule, as Qt's HTTP client
// leaves it, writing a header and then its body) would otherwise wait about
// 40 ms on a reused connection before sending the rest of the request.
void acknowledgeAtOnce(QTcpSocket *socket)
{
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

} // namespace

// Hands each accepted connection to the server, which gives it to a shard.
class HttpServer::Listener : public QTcpServer
{
public:
    explicit Listener(HttpServer *owner)
        : QTcpServer(owner)
        , m_owner(owner)
    {}

    TlsIdentity identity;

protected:
    void incomingConnection(qintptr descriptor) override { m_owner->handOver(descriptor); }

private:
    HttpServer *m_owner;
};

/*
 * The connections one thread reads and answers, with their share of the
 * limits; it lives on that thread. The server's routes and settings are
 * read from it as they are.
 */
class HttpServer::Shard : public QObject
{
public:
    explicit Shard(HttpServer *owner);
    ~Shard() override;

    // A connection the listener accepted; plain, or encrypting when the
    // server has an identity.
    void take(qintptr descriptor);
    bool closeStalest(const QString &address, Among among);
    void answer(QTcpSocket *socket, quint64 serial, const Response &response);
    // The answers its responders left for it.
    void answerWaiting();

private:
    QTcpSocket *socketOf(qintptr descriptor);
    bool makeRoomFor(const QString &address);
    void refuseConnection(QTcpSocket *socket);
    void readRequests(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status);
    void close(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, const Request &request);
    void writeResponse(QTcpSocket *socket, const Response &response);
    void feedStream(QTcpSocket *socket);
    bool feedFile(QTcpSocket *socket, Stream &stream);
    void finishAnswer(QTcpSocket *socket);
    void armTimer(QTcpSocket *socket);
    // How long the request being read may take.
    qint64 requestTimeMs(const RequestReader &reader) const;
    void onTimeout(QTcpSocket *socket);
    void forget(QTcpSocket *socket);

    HttpServer *m_owner;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QString, int> m_connectionsPerAddress;
    quint64 m_lastSerial = 0;
    QHash<QTcpSocket *, Stream> m_streams;
    std::shared_ptr<Responder::Delivery> m_delivery;
};

// Shared by the server and its responders, which may outlive it. The
// answers wait here for the shard, not in the queued call that wakes it: Qt
// counts the references to that call inside its library, and the sender's
// thread may drop the last one after the shard has run it, destroying there
// the response bytes the shard read, ordered only by that hidden count.
// Taken out under the lock, an answer ends on the shard's thread.
struct HttpServer::Responder::Delivery
{
    struct Answer
    {
        QTcpSocket *socket;
        quint64 serial;
        Response response;
    };
    QMutex mutex;
    Shard *shard = nullptr;
    std::vector<Answer> answers;
};

void HttpServer::Responder::send(const Response &response) const
{
    QMutexLocker locker(&m_delivery->mutex);
    Shard *shard = m_delivery->shard;
    if (!shard)
        return;
    m_delivery->answers.push_back({m_socket, m_serial, response});
    QMetaObject::invokeMethod(
            shard, [shard] { shard->answerWaiting(); }, Qt::QueuedConnection);
}

void HttpServer::Shard::answerWaiting()
{
    std::vector<Responder::Delivery::Answer> answers;
    {
        QMutexLocker locker(&m_delivery->mutex);
        answers.swap(m_delivery->answers);
    }
    for (const Responder::Delivery::Answer &waiting : answers)
        answer(waiting.socket, waiting.serial, waiting.response);
}

HttpServer::RequestReader::RequestReader(int headerBytes, BodyLimit bodyLimit, BodyStore bodyStore)
    : m_headerBytes(headerBytes)
    , m_bodyLimit(std::move(bodyLimit))
    , m_bodyStore(std::move(bodyStore))
{}

void HttpServer::RequestReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

HttpServer::RequestReader::Step HttpServer::RequestReader::refuse(int status)
{
    m_refusal = status;
    m_buffer.clear();
    return Step::Refused;
}

HttpServer::RequestReader::Step HttpServer::RequestReader::next(Request *request)
{
    if (m_refusal != 0)
        return Step::Refused;
    if (!m_haveHeader) {
        // Empty lines before a request are allowed (RFC 9112, 2.2).
        int blank = 0;
        while (m_buffer.size() >= blank + 2 && m_buffer.at(blank) == '\r'
               && m_buffer.at(blank + 1) == '\n')
            blank += 2;
        if (blank > 0) {
            m_buffer.remove(0, blank);
            m_scanned = qMax(0, m_scanned - blank);
        }
        // Only the bytes that came since the last search, and the three
        // before them that may start the header's end.
        const int headerEnd = m_buffer.indexOf("\r\n\r\n", qMax(0, m_scanned - 3));
        if (headerEnd < 0) {
            m_scanned = m_buffer.size();
            return m_buffer.size() > m_headerBytes ? refuse(431) : Step::NeedMore;
        }
        if (headerEnd + 4 > m_headerBytes)
            return refuse(431);
        if (!readHeader(headerEnd))
            return Step::Refused;
        m_buffer.remove(0, headerEnd + 4);
        m_scanned = 0;
        m_haveHeader = true;
    }
    if (m_pending.bodyFile) {
        if (!storeBody())
            return refuse(507);
        if (m_bodyStored < m_bodyLength)
            return Step::NeedMore;
        *request = std::exchange(m_pending, Request());
        m_haveHeader = false;
        m_bodyLength = 0;
        m_bodyStored = 0;
        return Step::Taken;
    }
    if (m_buffer.size() < m_bodyLength)
        return Step::NeedMore;
    *request = m_pending;
    // The body shares no bytes with the buffer: a request goes on to other
    // threads while the buffer takes the connection's next bytes.
    if (m_buffer.size() == m_bodyLength) {
        request->body = std::exchange(m_buffer, QByteArray());
    } else {
        request->body = QByteArray(m_buffer.constData(), int(m_bodyLength));
        m_buffer.remove(0, int(m_bodyLength));
    }
    m_pending = Request();
    m_haveHeader = false;
    m_bodyLength = 0;
    return Step::Taken;
}

// The request line and the header fields of m_buffer up to headerEnd, into
// m_pending and m_bodyLength; false (and the refusal set) when they cannot
// be taken.
bool HttpServer::RequestReader::readHeader(int headerEnd)
{
    QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\r') || line.contains('\0')) {
            refuse(400);
            return false;
        }
    }
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    // Only a path: a whole URL, "*" or a missing part is no request for us.
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || !requestLine.at(1).startsWith('/')
        || !requestLine.at(2).startsWith("HTTP/")) {
        refuse(400);
        return false;
    }
    if (requestLine.at(2) != "HTTP/1.1" && requestLine.at(2) != "HTTP/1.0") {
        refuse(505);
        return false;
    }
    QHash<QByteArray, QByteArray> headers;
    QList<QByteArray> lengths;
    for (const QByteArray &line : qAsConst(lines)) {
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        // No folded lines, no blank before the colon (RFC 9112, 5).
        if (colon <= 0 || !isToken(name)) {
            refuse(400);
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            lengths.append(value);
        const auto existing = headers.find(name);
        if (existing == headers.end())
            headers.insert(name, value);
        else
            *existing += ", " + value;
    }
    // A body in chunks is not taken: read wrongly it would be taken for
    // further requests.
    if (headers.contains("transfer-encoding")) {
        refuse(501);
        return false;
    }
    qint64 length = 0;
    for (const QByteArray &text : qAsConst(lengths)) {
        bool digits = !text.isEmpty();
        for (const char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (!digits || text != lengths.first()) {
            refuse(400);
            return false;
        }
        if (text.size() > maxLengthDigits) {
            refuse(413);
            return false;
        }
        length = text.toLongLong();
    }
    const QUrl target = QUrl::fromEncoded("http://127.0.0.1" + requestLine.at(1));
    if (!target.isValid()) {
        refuse(400);
        return false;
    }
    m_pending = Request();
    m_pending.method = requestLine.at(0);
    m_pending.path = target.path();
    m_pending.query = QUrlQuery(target);
    m_pending.version = requestLine.at(2);
    m_pending.headers = headers;
    const qint64 limit
            = m_bodyLimit ? qMin(m_bodyLimit(m_pending.path), largestBodyBytes) : largestBodyBytes;
    if (length > limit) {
        refuse(413);
        return false;
    }
    m_bodyLength = length;
    if (length > 0 && m_bodyStore) {
        const int refusal = m_bodyStore(&m_pending, length);
        if (refusal != 0) {
            m_pending = Request();
            refuse(refusal);
            return false;
        }
    }
    return true;
}

// The body's bytes received so far, out of the buffer into its file, which
// is rewound once the body is whole; false when the file does not take them.
bool HttpServer::RequestReader::storeBody()
{
    QFile &file = *m_pending.bodyFile;
    const int taken = int(qMin<qint64>(m_buffer.size(), m_bodyLength - m_bodyStored));
    if (taken > 0) {
        if (file.write(m_buffer.constData(), taken) != taken) {
            qCWarning(lcHttp).noquote()
                    << "a body cannot be kept in" << file.fileName() << ":" << file.errorString();
            m_pending = Request();
            return false;
        }
        m_buffer.remove(0, taken);
        m_bodyStored += taken;
    }
    if (m_bodyStored == m_bodyLength && !(file.flush() && file.seek(0))) {
        m_pending = Request();
        return false;
    }
    return true;
}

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
    connect(m_server, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
}

HttpServer::~HttpServer()
{
    m_server->close();
    for (const std::unique_ptr<QThread> &thread : m_shardThreads) {
        thread->quit();
        thread->wait();
    }
}

void HttpServer::setIoThreads(int threads)
{
    m_ioThreads = qMax(1, threads);
}

// One shard on the server's own thread, or one on each thread of its own.
void HttpServer::startShards()
{
    if (!m_shards.empty())
        return;
    if (m_ioThreads == 1) {
        m_shards.push_back(new Shard(this));
        m_shards.back()->setParent(this);
        return;
    }
    for (int i = 0; i < m_ioThreads; ++i) {
        m_shardThreads.push_back(std::make_unique<QThread>());
        m_shardThreads.back()->setObjectName(QStringLiteral("http-io"));
        Shard *shard = new Shard(this);
        m_shards.push_back(shard);
        shard->moveToThread(m_shardThreads.back().get());
        // Each shard ends on its own thread, as the thread ends: its sockets
        // and timers are that thread's.
        connect(m_shardThreads.back().get(), &QThread::finished, [shard] { delete shard; });
        m_shardThreads.back()->start();
    }
}

void HttpServer::handOver(qintptr descriptor)
{
    Shard *shard = m_shards[m_nextShard++ % m_shards.size()];
    if (m_shardThreads.empty()) {
        shard->take(descriptor);
        return;
    }
    QMetaObject::invokeMethod(
            shard, [shard, descriptor] { shard->take(descriptor); }, Qt::QueuedConnection);
}

HttpServer::Limits HttpServer::shareOfLimits() const
{
    const int shards = int(m_shards.size());
    Limits share = m_limits;
    share.connections = qMax(1, m_limits.connections / shards);
    share.connectionsPerAddress = qMax(1, m_limits.connectionsPerAddress / shards);
    share.knownCallerConnections = m_limits.knownCallerConnections / shards;
    return share;
}

bool HttpServer::listen()
{
    return listen(0);
}

bool HttpServer::listen(quint16 port)
{
    return listen(QHostAddress(QHostAddress::LocalHost), port);
}

// Qt's own listen has the kernel hold 50 connections not yet taken: a
// burst beyond (a class logging in at once) is dropped there, and each
// connection dropped tries again only a second later. The kernel's own
// bound instead.
bool HttpServer::listen(const QHostAddress &host, quint16 port)
{
    bool isIpv4 = false;
    const quint32 hostAddress = host.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return false;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    // A port of an earlier run that still has closing connections is taken.
    const int reuse = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostAddress);
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(descriptor, SOMAXCONN) != 0 || !m_server->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        return false;
    }
    startShards();
    return true;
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

void HttpServer::setLimits(const Limits &limits)
{
    m_limits = limits;
}

void HttpServer::setBodyLimit(const QString &path, qint64 bytes)
{
    m_bodyLimits.insert(path, bytes);
}

void HttpServer::setBodyToDisk(const QString &path, const QString &folder, Admit admit)
{
    m_bodiesToDisk.insert(path, {folder, std::move(admit)});
}

HttpServer::RequestReader::BodyStore HttpServer::bodyStore(const QString &address) const
{
    if (m_bodiesToDisk.isEmpty())
        return {};
    return [this, address](Request *header, qint64 bodyBytes) {
        const auto toDisk = m_bodiesToDisk.constFind(header->path);
        if (toDisk == m_bodiesToDisk.constEnd())
            return 0;
        header->peerAddress = address;
        const Admission admission = toDisk->admit ? toDisk->admit(*header, bodyBytes) : Admission();
        if (admission.refusal != 0)
            return admission.refusal;
        auto file = std::make_shared<QTemporaryFile>(toDisk->folder + "/body-XXXXXX");
        // Named at once (on Linux it opens unnamed, until its name is
        // asked): each reader of the body opens it by name, for a place of
        // its own.
        if (!QDir().mkpath(toDisk->folder) || !file->open() || file->fileName().isEmpty()) {
            qCWarning(lcHttp).noquote()
                    << "a body cannot be kept in" << toDisk->folder << ":" << file->errorString();
            return 507;
        }
        header->bodyFile = std::move(file);
        header->admission = admission.hold;
        return 0;
    };
}

qint64 HttpServer::bodyLimit(const QString &path) const
{
    return m_bodyLimits.value(path, m_limits.bodyBytes);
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

void HttpServer::routeDeferred(const QString &path, DeferredHandler handler)
{
    m_deferredRoutes.insert(path, std::move(handler));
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

void HttpServer::setDeferredFallback(DeferredHandler handler)
{
    m_deferredFallback = std::move(handler);
}

void HttpServer::setCallerCheck(std::function<bool(const Request &)> check)
{
    m_callerCheck = std::move(check);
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

namespace {

// A byte position of a Range header: plain digits, no more than fit.
bool rangeNumber(const QByteArray &text, qint64 *value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
    }
    *value = text.toLongLong();
    return true;
}

} // namespace

HttpServer::ByteRange HttpServer::byteRange(const QByteArray &header, qint64 size)
{
    ByteRange range;
    const QByteArray unit("bytes=");
    const QByteArray spec = header.trimmed();
    const int dash = spec.indexOf('-', unit.size());
    if (!spec.startsWith(unit) || spec.contains(',') || dash < 0)
        return range;
    const QByteArray from = spec.mid(unit.size(), dash - unit.size()).trimmed();
    const QByteArray to = spec.mid(dash + 1).trimmed();
    qint64 first = 0;
    qint64 last = 0;
    if (from.isEmpty()) {
        // The last bytes of the body.
        if (!rangeNumber(to, &last))
            return range;
        if (last == 0 || size == 0) {
            range.kind = ByteRange::Kind::Unsatisfiable;
            return range;
        }
        range.kind = ByteRange::Kind::Part;
        range.first = qMax<qint64>(0, size - last);
        range.last = size - 1;
        return range;
    }
    if (!rangeNumber(from, &first) || (!to.isEmpty() && !rangeNumber(to, &last))
        || (!to.isEmpty() && last < first))
        return range;
    if (first >= size) {
        range.kind = ByteRange::Kind::Unsatisfiable;
        return range;
    }
    range.kind = ByteRange::Kind::Part;
    range.first = first;
    range.last = to.isEmpty() ? size - 1 : qMin(last, size - 1);
    return range;
}

std::unique_ptr<QIODevice> HttpServer::bodyDevice(const Request &request)
{
    // A file of its own: its place is its reader's alone.
    std::unique_ptr<QIODevice> device;
    if (request.bodyFile)
        device = std::make_unique<QFile>(request.bodyFile->fileName());
    else
        device = std::make_unique<QBuffer>();
    if (auto *buffer = qobject_cast<QBuffer *>(device.get()))
        buffer->setData(request.body);
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

namespace {

// Where the needle first lies in the device at or after from; -1 if
// nowhere. Read a window at a time, so that a body on disk never sits
// whole in memory.
qint64 indexIn(QIODevice &device, const QByteArray &needle, qint64 from)
{
    constexpr qint64 windowBytes = 1024 * 1024;
    const qint64 overlap = needle.size() - 1;
    for (qint64 at = from; device.seek(at); at += windowBytes) {
        const QByteArray window = device.read(windowBytes + overlap);
        const int found = window.indexOf(needle);
        if (found >= 0)
            return at + found;
        if (window.size() < windowBytes + overlap)
            return -1;
    }
    return -1;
}

QByteArray bytesAt(QIODevice &device, qint64 at, qint64 size)
{
    return device.seek(at) ? device.read(size) : QByteArray();
}

} // namespace

HttpServer::Response
HttpServer::fileResponse(const Request &request, const QString &path, const QByteArray &type)
{
    Response response;
    const QFileInfo info(path);
    if (!info.isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
        response.status = 404;
        response.body = "not found";
        return response;
    }
    response.file = path;
    response.headers.append({QByteArray("Content-Type"), type});
    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    const QByteArray size = QByteArray::number(info.size());
    const ByteRange range = byteRange(request.headers.value("range"), info.size());
    if (range.kind == ByteRange::Kind::Part) {
        response.status = 206;
        response.headers.append({QByteArray("Content-Range"),
                                 "bytes " + QByteArray::number(range.first) + '-'
                                         + QByteArray::number(range.last) + '/' + size});
        response.fileFirst = range.first;
        response.fileBytes = range.last - range.first + 1;
    } else if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.headers.append({QByteArray("Content-Range"), "bytes */" + size});
        response.fileBytes = 0;
    }
    return response;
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
    const std::unique_ptr<QIODevice> body = bodyDevice(request);
    if (boundary.isEmpty() || !body)
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qint64 at = indexIn(*body, delimiter, 0);
    while (at >= 0) {
        const qint64 start = at + delimiter.size();
        if (bytesAt(*body, start, 2) == "--")
            break;
        const qint64 next = indexIn(*body, "\r\n" + delimiter, start);
        if (next < 0)
            break;
        at = next + 2;
        // A part's header is a few lines: one longer has no end we read.
        const qint64 partAt = start + 2;
        const QByteArray head
                = bytesAt(*body, partAt, qMin<qint64>(next - partAt, DefaultHeaderBytes));
        const int headerEnd = head.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        FormPart part;
        part.headers = parseHeaders(head.left(headerEnd).split('\n'));
        part.at = partAt + headerEnd + 4;
        part.size = next - part.at;
        if (!request.bodyFile)
            part.body = request.body.mid(int(part.at), int(part.size));
        else if (part.size <= FormFieldBytes)
            part.body = bytesAt(*body, part.at, part.size);
        parts.append(part);
    }
    return parts;
}

HttpServer::Shard::Shard(HttpServer *owner)
    : m_owner(owner)
    , m_delivery(std::make_shared<Responder::Delivery>())
{
    m_delivery->shard = this;
}

HttpServer::Shard::~Shard()
{
    QMutexLocker locker(&m_delivery->mutex);
    m_delivery->shard = nullptr;
}

QTcpSocket *HttpServer::Shard::socketOf(qintptr descriptor)
{
    const TlsIdentity &identity = m_owner->m_server->identity;
    QTcpSocket *socket
            = identity.certificate.isNull() ? new QTcpSocket(this) : new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        qCWarning(lcHttp).noquote() << "cannot take a connection:" << socket->errorString();
        ::close(int(descriptor));
        delete socket;
        return nullptr;
    }
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        tls->setLocalCertificate(identity.certificate);
        tls->setPrivateKey(identity.key);
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->startServerEncryption();
    }
    return socket;
}

void HttpServer::Shard::take(qintptr descriptor)
{
    QTcpSocket *socket = socketOf(descriptor);
    if (!socket)
        return;
    const QString address = socket->peerAddress().toString();
    if (!makeRoomFor(address)) {
        refuseConnection(socket);
        return;
    }
    // Bytes beyond wait in the kernel: a client sending faster than its
    // requests are answered is slowed by TCP itself.
    socket->setReadBufferSize(readAheadBytes);
    Connection &connection = m_connections[socket];
    connection.serial = ++m_lastSerial;
    connection.address = address;
    connection.reader = RequestReader(
            m_owner->m_limits.headerBytes,
            [this](const QString &path) { return m_owner->bodyLimit(path); },
            m_owner->bodyStore(address));
    connection.idleSinceMs = nowMs();
    connection.timer = new QTimer(socket);
    connection.timer->setSingleShot(true);
    ++m_connectionsPerAddress[address];
    connect(connection.timer, &QTimer::timeout, this, [this, socket] { onTimeout(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        const auto found = m_connections.constFind(socket);
        if (found != m_connections.constEnd() && found->closing) {
            closeSending(socket);
            return;
        }
        feedStream(socket);
        readRequests(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    armTimer(socket);
}

// A new connection's caller is not known yet: it takes the place of the
// stalest stranger once strangers hold all but the known callers' share.
bool HttpServer::Shard::makeRoomFor(const QString &address)
{
    const Limits limits = m_owner->shareOfLimits();
    if (m_connectionsPerAddress.value(address) >= limits.connectionsPerAddress
        && !closeStalest(address, Among::All))
        return false;
    const int known = int(std::count_if(m_connections.cbegin(),
                                        m_connections.cend(),
                                        [](const Connection &c) { return c.knownCaller; }));
    if (m_connections.size() - known >= limits.connections - limits.knownCallerConnections
        && !closeStalest(QString(), Among::Strangers))
        return false;
    return m_connections.size() < limits.connections || closeStalest(QString(), Among::All);
}

// Closes the connection (of that address, or of any when empty) that has
// waited longest: idle the longest, or with a request unfinished the
// longest, so that requests sent slowly on purpose cannot hold every
// connection; never one being answered. False when there is none.
bool HttpServer::Shard::closeStalest(const QString &address, Among among)
{
    QTcpSocket *stalest = nullptr;
    qint64 stalestSince = std::numeric_limits<qint64>::max();
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        const Connection &connection = it.value();
        if (connection.answering || connection.closing || unsentBytes(it.key()) > 0
            || (!address.isEmpty() && connection.address != address)
            || (among == Among::Strangers && connection.knownCaller))
            continue;
        const qint64 since = connection.reader.isEmpty() ? connection.idleSinceMs
                                                         : connection.requestStartedMs;
        if (since >= stalestSince)
            continue;
        stalest = it.key();
        stalestSince = since;
    }
    if (!stalest)
        return false;
    forget(stalest);
    stalest->abort();
    return true;
}

void HttpServer::Shard::refuseConnection(QTcpSocket *socket)
{
    qCWarning(lcHttp).noquote() << "too many connections: one from"
                                << socket->peerAddress().toString() << "refused";
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { closeSending(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(lingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(statusHead(503) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    closeSending(socket);
}

// The process ran out of descriptors, and the listener stopped accepting.
void HttpServer::onAcceptError()
{
    qCWarning(lcHttp).noquote() << "cannot accept a connection:" << m_server->errorString();
    for (Shard *shard : m_shards)
        QMetaObject::invokeMethod(shard, [shard] { shard->closeStalest(QString(), Among::All); });
    QTimer::singleShot(acceptRetryMs, m_server, [server = m_server] { server->resumeAccepting(); });
}

void HttpServer::Shard::readRequests(QTcpSocket *socket)
{
    for (;;) {
        // Found anew each time: a handler may run the event loop.
        const auto found = m_connections.find(socket);
        if (found == m_connections.end())
            return;
        Connection &connection = *found;
        if (connection.closing) {
            socket->readAll();
            return;
        }
        if (connection.answering || unsentBytes(socket) >= streamWindowBytes)
            break;
        if (socket->bytesAvailable() > 0) {
            if (connection.reader.isEmpty())
                connection.requestStartedMs = nowMs();
            connection.reader.append(socket->readAll());
        }
        Request request;
        const RequestReader::Step step = connection.reader.next(&request);
        if (step == RequestReader::Step::Refused) {
            refuse(socket, connection.reader.refusal());
            return;
        }
        if (step == RequestReader::Step::NeedMore) {
            if (!connection.reader.isEmpty())
                acknowledgeAtOnce(socket);
            break;
        }
        request.peerAddress = connection.address;
        if (m_owner->m_callerCheck && !connection.knownCaller)
            connection.knownCaller = m_owner->m_callerCheck(request);
        connection.answering = true;
        connection.head = request.method == "HEAD";
        connection.keepAlive = keepsAlive(request);
        dispatch(socket, request);
    }
    armTimer(socket);
}

void HttpServer::Shard::refuse(QTcpSocket *socket, int status)
{
    Connection &connection = m_connections[socket];
    qCInfo(lcHttp).noquote() << "request from" << connection.address << "refused with" << status;
    const QByteArray reason = reasonPhrase(status);
    socket->write(statusHead(status) + "Content-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(reason.size()) + "\r\nConnection: close\r\n\r\n" + reason);
    close(socket);
}

void HttpServer::Shard::close(QTcpSocket *socket)
{
    m_connections[socket].closing = true;
    m_streams.remove(socket);
    armTimer(socket);
    closeSending(socket);
}

void HttpServer::Shard::dispatch(QTcpSocket *socket, const Request &request)
{
    if (m_owner->m_recording) {
        QMutexLocker locker(&m_owner->m_mutex);
        m_owner->m_requests.append(request);
    }
    Q_EMIT m_owner->requestReceived(request.path);
    Responder responder;
    responder.m_delivery = m_delivery;
    responder.m_socket = socket;
    responder.m_serial = m_connections.constFind(socket)->serial;
    const auto deferred = m_owner->m_deferredRoutes.constFind(request.path);
    if (deferred != m_owner->m_deferredRoutes.constEnd()) {
        (*deferred)(request, responder);
        return;
    }
    const auto handler = m_owner->m_routes.constFind(request.path);
    Response response;
    if (handler != m_owner->m_routes.constEnd()) {
        response = (*handler)(request);
    } else if (m_owner->m_deferredFallback) {
        m_owner->m_deferredFallback(request, responder);
        return;
    } else if (m_owner->m_fallback) {
        response = m_owner->m_fallback(request);
    } else {
        response.status = 404;
        response.body = "not found";
    }
    // Written from the event loop, never inside the reading of requests.
    responder.send(response);
}

void HttpServer::Shard::answer(QTcpSocket *socket, quint64 serial, const Response &response)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.constEnd() || found->serial != serial || found->closing)
        return;
    if (response.delayMs <= 0) {
        writeResponse(socket, response);
        return;
    }
    QTimer::singleShot(response.delayMs, this, [this, socket, serial, response] {
        Response now = response;
        now.delayMs = 0;
        answer(socket, serial, now);
    });
}

void HttpServer::Shard::writeResponse(QTcpSocket *socket, const Response &response)
{
    if (response.dropConnection) {
        forget(socket);
        socket->abort();
        return;
    }
    std::shared_ptr<QFile> file;
    if (!response.file.isEmpty()) {
        file = std::make_shared<QFile>(response.file);
        if (!file->open(QIODevice::ReadOnly)) {
            qCWarning(lcHttp).noquote() << "cannot read" << response.file << file->errorString();
            forget(socket);
            socket->abort();
            return;
        }
    }
    const qint64 fileFirst = file ? qBound<qint64>(0, response.fileFirst, file->size()) : 0;
    const qint64 fileBytes = !file ? 0
                             : response.fileBytes < 0
                                     ? file->size() - fileFirst
                                     : qMin(response.fileBytes, file->size() - fileFirst);
    if (file && !file->seek(fileFirst)) {
        forget(socket);
        socket->abort();
        return;
    }
    const Connection &connection = *m_connections.constFind(socket);
    QByteArray head = statusHead(response.status);
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: "
                + QByteArray::number(file ? fileBytes : response.body.size() * response.repeat)
                + "\r\n";
    if (!connection.keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    if (connection.head) {
        socket->write(head);
        finishAnswer(socket);
        return;
    }
    if (response.breakAfterBytes >= 0) {
        const int sentBytes = int(qMin<qint64>(response.breakAfterBytes, response.body.size()));
        socket->write(head + response.body.left(sentBytes));
        close(socket);
        return;
    }
    const bool streamed
            = file || response.chunked || response.repeat > 1 || response.chunkDelayMs > 0;
    if (!streamed) {
        socket->write(head + response.body);
        finishAnswer(socket);
        return;
    }
    socket->write(head);
    Stream stream;
    stream.copy = response.body;
    stream.remaining = response.repeat;
    stream.chunked = response.chunked;
    stream.chunkDelayMs = response.chunkDelayMs;
    stream.file = file;
    stream.fileLeft = fileBytes;
    m_streams.insert(socket, stream);
    feedStream(socket);
}

void HttpServer::Shard::feedStream(QTcpSocket *socket)
{
    const auto found = m_streams.find(socket);
    if (found == m_streams.end() || found->waiting)
        return;
    Stream &stream = *found;
    if (stream.file) {
        if (feedFile(socket, stream)) {
            m_streams.erase(found);
            finishAnswer(socket);
        }
        return;
    }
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
        finishAnswer(socket);
    }
}

// The file's next pieces while the client takes them; true once it is all
// sent. A file that cannot be read on ends the connection: its length is
// told already.
bool HttpServer::Shard::feedFile(QTcpSocket *socket, Stream &stream)
{
    // Held here: forget() below drops the stream.
    const std::shared_ptr<QFile> file = stream.file;
    while (stream.fileLeft > 0 && unsentBytes(socket) < streamWindowBytes) {
        const QByteArray piece = file->read(qMin(stream.fileLeft, streamWindowBytes));
        if (piece.isEmpty()) {
            qCWarning(lcHttp).noquote()
                    << "reading" << file->fileName() << "broke off:" << file->errorString();
            forget(socket);
            socket->abort();
            return false;
        }
        socket->write(piece);
        stream.fileLeft -= piece.size();
    }
    return stream.fileLeft == 0;
}

// The answer is written (or handed to the socket whole): the next request
// of the connection may be read, unless the client asked to close.
void HttpServer::Shard::finishAnswer(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    found->answering = false;
    found->idleSinceMs = nowMs();
    found->requestStartedMs = found->idleSinceMs;
    if (!found->keepAlive) {
        close(socket);
        return;
    }
    readRequests(socket);
}

// A request being read must arrive whole in its time, a connection being
// closed is read from a little longer; any other connection is closed
// after the idle time without a byte either way.
void HttpServer::Shard::armTimer(QTcpSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.constEnd())
        return;
    const Connection &connection = *found;
    if (connection.closing)
        connection.timer->start(lingerMs);
    else if (!connection.answering && !connection.reader.isEmpty())
        connection.timer->start(int(qMax<qint64>(
                0, connection.requestStartedMs + requestTimeMs(connection.reader) - nowMs())));
    else
        connection.timer->start(m_owner->m_limits.idleTimeoutMs);
}

qint64 HttpServer::Shard::requestTimeMs(const RequestReader &reader) const
{
    const Limits &limits = m_owner->m_limits;
    return limits.requestTimeoutMs
           + reader.bodyToDiskBytes() * 1000
                     / qMax<qint64>(1, limits.slowestDiskBodyBytesPerSecond);
}

void HttpServer::Shard::onTimeout(QTcpSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.constEnd())
        return;
    if (!found->answering && !found->closing && !found->reader.isEmpty()) {
        refuse(socket, 408);
        return;
    }
    forget(socket);
    socket->abort();
}

void HttpServer::Shard::forget(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found != m_connections.end()) {
        const auto count = m_connectionsPerAddress.find(found->address);
        if (count != m_connectionsPerAddress.end() && --*count <= 0)
            m_connectionsPerAddress.erase(count);
        m_connections.erase(found);
    }
    m_streams.remove(socket);
    socket->disconnect(this);
    socket->deleteLater();
}
