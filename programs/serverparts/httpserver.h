#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;
class QThread;
class QTimer;

/*
 * A small HTTP/1.1 server on 127.0.0.1: the local class server's, and the
 * tests' stand-in for the servers that are not ours (the business server,
 * the report server, file hosts). Routes answer by path, on the server's
 * thread or, deferred, from any thread; every request is recorded unless
 * recording is turned off. It speaks plain HTTP, or HTTPS with a certificate
 * the caller provides (see makeSelfSignedIdentity), and can stream large or
 * slow bodies.
 *
 * What a client may make it hold is bounded (see Limits): a request that
 * breaks a bound, or that cannot be read, is answered with its status (400,
 * 408, 413, 431, 501, 505) and its connection closed. A connection answers
 * one request at a time, in the order they came, on one thread.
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
        QByteArray version;                    // "HTTP/1.1" or "HTTP/1.0"
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QString peerAddress;
        // For a path whose bodies go to disk (setBodyToDisk): the body, in
        // a file of its own that goes with the last copy of the request;
        // body is then empty.
        std::shared_ptr<QFile> bodyFile;
        // What the path's admission gave the request, held as long as it.
        std::shared_ptr<const void> admission;

        // The value of one field of a multipart form body; empty when absent.
        QByteArray formField(const QByteArray &name) const;
        qint64 bodySize() const { return bodyFile ? bodyFile->size() : body.size(); }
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
        // Close once this many bytes of the body are sent (the header names
        // the whole length), for transfers broken half-way; -1: never.
        qint64 breakAfterBytes = -1;
        // Instead of the body: this file, read from disk piece by piece as
        // the client takes it; of it the bytes from fileFirst on, fileBytes
        // of them (-1: to its end), their count the Content-Length.
        QString file{};
        qint64 fileFirst = 0;
        qint64 fileBytes = -1;
    };

    // One part of a multipart/form-data body: where its body lies in the
    // request's body, and its bytes, unless the request's body is on disk
    // and the part is longer than a form field (see bodyPiece).
    struct FormPart
    {
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        qint64 at = 0;
        qint64 size = 0;
    };
    // A form field of a body on disk is read into memory up to this length.
    static constexpr qint64 FormFieldBytes = 64 * 1024;

    // Whether a body that is to go to disk may come, asked once its header
    // is read: a refusal status (0: none), or what the request holds while
    // it lives (a place in a count, say).
    struct Admission
    {
        int refusal = 0;
        std::shared_ptr<const void> hold;
    };
    using Admit = std::function<Admission(const Request &header, qint64 bodyBytes)>;

    struct TlsIdentity
    {
        QSslCertificate certificate;
        QSslKey key;
    };

    static constexpr int DefaultHeaderBytes = 64 * 1024;

    // What one client may make the server hold.
    struct Limits
    {
        int headerBytes = DefaultHeaderBytes; // the request line and headers; beyond: 431
        qint64 bodyBytes = 64 * 1024 * 1024;  // paths without a bound of their own; beyond: 413
        int requestTimeoutMs = 30000;         // from a request's first byte to its last: 408
        // A body going to disk has more time: its length at this rate.
        qint64 slowestDiskBodyBytesPerSecond = 256 * 1024;
        int idleTimeoutMs = 120000; // a connection with nothing under way is closed
        // Open connections at once, in all and from one address. At the
        // bound the connection idle longest makes room, else the new one
        // is answered 503.
        int connections = 1024;
        int connectionsPerAddress = 1024;
        // Kept for connections whose caller the caller check knew: others
        // may hold connections minus these at once.
        int knownCallerConnections = 0;
    };

    /*
     * Takes requests one by one out of the bytes one connection received.
     * The end of the header is searched for in new bytes only, and a header
     * is read once however its body arrives.
     */
    class RequestReader
    {
    public:
        enum class Step { NeedMore, Taken, Refused };
        using BodyLimit = std::function<qint64(const QString &path)>;
        // Asked once a header with a body of that length is read: a
        // refusal status, or 0 with header->bodyFile set (open for writing)
        // for the body to go there as it arrives, or left null for it to be
        // held in memory.
        using BodyStore = std::function<int(Request *header, qint64 bodyBytes)>;

        // Without a body limit, bodies as long as a byte array holds.
        explicit RequestReader(int headerBytes = DefaultHeaderBytes,
                               BodyLimit bodyLimit = {},
                               BodyStore bodyStore = {});

        void append(const QByteArray &bytes);
        // A whole request into *request, or why none can be read: refusal()
        // is then the status to answer, and the connection cannot go on.
        Step next(Request *request);
        int refusal() const { return m_refusal; }
        bool isEmpty() const { return m_buffer.isEmpty() && !m_haveHeader; }
        qint64 bufferedBytes() const { return m_buffer.size(); }
        // The length of the body now going to a file; 0 for any other.
        qint64 bodyToDiskBytes() const { return m_pending.bodyFile ? m_bodyLength : 0; }

    private:
        Step refuse(int status);
        bool readHeader(int headerEnd);
        bool storeBody();

        int m_headerBytes;
        BodyLimit m_bodyLimit;
        BodyStore m_bodyStore;
        qint64 m_bodyStored = 0; // bytes of the body already in its file
        QByteArray m_buffer;
        int m_scanned = 0; // bytes of m_buffer already searched for the header's end
        bool m_haveHeader = false;
        Request m_pending; // its header, while its body comes
        qint64 m_bodyLength = 0;
        int m_refusal = 0;
    };

    /*
     * Answers one deferred request: send() may be called from any thread,
     * once. An answer for a connection that has closed, or for a server
     * that is gone, is dropped.
     */
    class Responder
    {
    public:
        void send(const Response &response) const;

    private:
        friend class HttpServer;
        struct Delivery;
        std::shared_ptr<Delivery> m_delivery;
        QTcpSocket *m_socket = nullptr;
        quint64 m_serial = 0;
    };

    using Handler = std::function<Response(const Request &)>;
    using DeferredHandler = std::function<void(const Request &, const Responder &)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen();
    // On that port of 127.0.0.1 (0: any free one).
    bool listen(quint16 port);
    // On that port of an IPv4 address of this machine.
    bool listen(const QHostAddress &host, quint16 port);
    // HTTPS with the given identity.
    bool listenTls(const TlsIdentity &identity);
    quint16 port() const;
    // "http://127.0.0.1:<port>" (or "https://") followed by the path.
    QUrl url(const QString &path = QString()) const;

    const Limits &limits() const { return m_limits; }
    void setLimits(const Limits &limits);
    // The largest body a path takes, instead of Limits::bodyBytes.
    void setBodyLimit(const QString &path, qint64 bytes);
    // The bodies of that path go to a file in the folder as they arrive,
    // never whole into memory, each once admit lets it come; a body the
    // disk cannot take is answered 507.
    void setBodyToDisk(const QString &path, const QString &folder, Admit admit);

    void route(const QString &path, Handler handler);
    void route(const QString &path,
               int status,
               const QByteArray &body,
               const QByteArray &contentType = "application/json");
    // A route that answers through its responder, later or elsewhere.
    void routeDeferred(const QString &path, DeferredHandler handler);
    // Answers with a 302 to the target (a path of this server or a whole URL).
    void redirect(const QString &path, const QString &target);
    // Answers every path without a route of its own (paths that carry ids).
    void setFallback(Handler handler);
    void setDeferredFallback(DeferredHandler handler);
    // Whether a request's caller is known (a valid token, say): a connection
    // that carried one is known from then on and keeps its share of the
    // connections (Limits::knownCallerConnections). Runs on the server's
    // thread for each request.
    void setCallerCheck(std::function<bool(const Request &)> check);
    // A long-running server keeps no request list.
    void setRecording(bool recording);
    // Connections are read and answered on this many threads of the
    // server's own, each taking the next new connection in turn, so that
    // one thread waiting for a core holds up only its share of them; 1 (the
    // default): on the server's own thread. Each thread holds an equal share
    // of the connections the limits allow. Set before listening, after the
    // routes, the limits and the caller check: the threads read them as they
    // are.
    void setIoThreads(int threads);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();

    // A throwaway self-signed certificate for 127.0.0.1, made by the openssl
    // program in the folder given; null members when that fails.
    static TlsIdentity makeSelfSignedIdentity(const QString &folder);
    // The parts of a multipart/form-data request, in the order they came.
    static QList<FormPart> formParts(const Request &request);
    // The body, in memory or on disk, open for reading piece by piece;
    // null when it cannot be read.
    static std::unique_ptr<QIODevice> bodyDevice(const Request &request);

    // The bytes a Range header asks of a body of that size: one range of
    // bytes ("bytes=first-last", "bytes=first-", "bytes=-suffix"). A header
    // that is absent, of another unit, of several ranges or not well formed
    // asks for the whole body, as a server may read any such header; a
    // range that starts beyond the body cannot be satisfied (416).
    struct ByteRange
    {
        enum class Kind { Whole, Part, Unsatisfiable };
        Kind kind = Kind::Whole;
        qint64 first = 0; // with Part: the first and last byte, within the body
        qint64 last = -1;
    };
    static ByteRange byteRange(const QByteArray &header, qint64 size);
    // A file of that type as the answer to a GET or HEAD, read from disk as
    // the client takes it: the part its Range header asks for (206, or 416
    // beyond the end), else the whole of it. 404 when it cannot be read.
    static Response
    fileResponse(const Request &request, const QString &path, const QByteArray &type);

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    class Listener;
    class Shard;
    // A body still being sent, copy by copy.
    struct Stream
    {
        QByteArray copy;
        qint64 remaining = 0;
        bool chunked = false;
        int chunkDelayMs = 0;
        bool waiting = false; // a timer will send the next copy
        bool due = false;     // the next copy has waited its pause
        std::shared_ptr<QFile> file;
        qint64 fileLeft = 0; // bytes of the file still to send
    };
    struct Connection
    {
        quint64 serial = 0;
        QString address;
        RequestReader reader;
        QTimer *timer = nullptr; // the request's or the idle time-out
        qint64 requestStartedMs = 0;
        qint64 idleSinceMs = 0;
        bool answering = false; // a request is taken and not yet answered whole
        bool keepAlive = true;  // the request being answered lets the connection go on
        bool closing = false;
        bool knownCaller = false;
        bool head = false; // the request being answered is a HEAD: no body
    };
    enum class Among { All, Strangers };

    void startShards();
    void handOver(qintptr descriptor);
    void onAcceptError();
    // A shard's part of the limits.
    Limits shareOfLimits() const;
    qint64 bodyLimit(const QString &path) const;
    // The store of a connection's bodies: to disk for the paths set so.
    RequestReader::BodyStore bodyStore(const QString &address) const;

    Listener *m_server;
    int m_ioThreads = 1;
    std::vector<Shard *> m_shards;
    std::vector<std::unique_ptr<QThread>> m_shardThreads;
    size_t m_nextShard = 0;
    Limits m_limits;
    QHash<QString, qint64> m_bodyLimits;
    struct ToDisk
    {
        QString folder;
        Admit admit;
    };
    QHash<QString, ToDisk> m_bodiesToDisk;
    QHash<QString, Handler> m_routes;
    QHash<QString, DeferredHandler> m_deferredRoutes;
    Handler m_fallback;
    DeferredHandler m_deferredFallback;
    bool m_recording = true;
    std::function<bool(const Request &)> m_callerCheck;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};
