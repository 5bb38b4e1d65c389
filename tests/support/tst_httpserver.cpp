#include "httpserver.h"
#include "rawhttpclient.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QHttpMultiPart>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

// The server itself: routes, keep-alive and request capture, deferred
// answers, and the bounds of what a client may make it hold.
class tst_HttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAndRecords();
    void streamedBodies_data();
    void streamedBodies();
    void tlsAndRedirect();
    void formParts();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void answersEachConnectionInOrder();
    void closesSlowAndIdleConnections();
    void bodiesToDiskHaveTheTimeTheirLengthNeeds_data();
    void bodiesToDiskHaveTheTimeTheirLengthNeeds();
    void boundsItsConnections();
    void slowRequestsGiveWay();
    void holdsABurstOfConnectionsUntilTaken();
    void answersOnThreadsOfItsOwn();
};

namespace {

// The finished reply, owned by the access manager.
QNetworkReply *fetch(QNetworkAccessManager &network, const QNetworkRequest &request)
{
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait();
    return reply;
}

} // namespace

void tst_HttpServer::answersAndRecords()
{
    HttpServer server;
    QVERIFY(server.listen());
    server.route("/echo", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body = request.method + ':' + request.body;
        return response;
    });
    QNetworkAccessManager network;
    for (int i = 0; i < 2; ++i) {
        QNetworkRequest request(server.url("/echo?x=1"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply *reply = network.post(request, QByteArray("body") + QByteArray::number(i));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->readAll(), QByteArray("POST:body") + QByteArray::number(i));
        reply->deleteLater();
    }
    QNetworkReply *missing = network.get(QNetworkRequest(server.url("/nothing")));
    QSignalSpy finished(missing, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(server.requests("/echo").size(), 2);
    QCOMPARE(server.requests("/echo").first().query.queryItemValue("x"), QString("1"));
    QCOMPARE(server.requests("/echo").first().headers.value("content-type"),
             QByteArray("text/plain"));
}

void tst_HttpServer::streamedBodies_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("chunkDelayMs");

    QTest::newRow("length") << false << 0;
    QTest::newRow("chunked") << true << 0;
    QTest::newRow("slow") << false << 5;
}

void tst_HttpServer::streamedBodies()
{
    QFETCH(bool, chunked);
    QFETCH(int, chunkDelayMs);

    HttpServer server;
    QVERIFY(server.listen());
    const QByteArray copy(100 * 1024, 'c');
    server.route("/big", [=](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = copy;
        response.repeat = 30;
        response.chunked = chunked;
        response.chunkDelayMs = chunkDelayMs;
        return response;
    });
    QNetworkAccessManager network;
    QNetworkReply *reply = fetch(network, QNetworkRequest(server.url("/big")));
    QCOMPARE(reply->readAll(), copy.repeated(30));
    QCOMPARE(reply->hasRawHeader("Transfer-Encoding"), chunked);
}

void tst_HttpServer::tlsAndRedirect()
{
    const HttpServer::TlsIdentity identity
            = HttpServer::makeSelfSignedIdentity(TestEnvironment::freshDir("tls"));
    HttpServer server;
    QVERIFY(server.listenTls(identity));
    QCOMPARE(server.url("/a").scheme(), QString("https"));
    server.redirect("/a", "/b");
    server.route("/b", 200, "secure");

    QNetworkAccessManager network;
    QNetworkRequest request(server.url("/a"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.setCaCertificates({identity.certificate});
    request.setSslConfiguration(trusting);
    QCOMPARE(fetch(network, request)->readAll(), QByteArray("secure"));

    // Untrusted, the same certificate fails.
    network.clearConnectionCache();
    QCOMPARE(fetch(network, QNetworkRequest(server.url("/b")))->error(),
             QNetworkReply::SslHandshakeFailedError);
}

void tst_HttpServer::formParts()
{
    HttpServer server;
    QVERIFY(server.listen());
    server.route("/form", 200, "{}");
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setRawHeader("Content-Disposition", R"(form-data; name="a")");
    field.setBody("one");
    QHttpPart file;
    file.setRawHeader("Content-Disposition", R"(form-data; name="file"; filename="x.bin")");
    file.setRawHeader("Content-Type", "application/octet-stream");
    // A body that holds a boundary-like line, a NUL and a byte after it.
    const char binary[] = "\r\n--binary\0\xff";
    const QByteArray body(binary, sizeof binary - 1);
    file.setBody(body);
    multiPart->append(field);
    multiPart->append(file);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.post(QNetworkRequest(server.url("/form")), multiPart);
    multiPart->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    reply->deleteLater();

    const QList<HttpServer::FormPart> parts = HttpServer::formParts(server.requests().first());
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).headers.value("content-disposition"),
             QByteArray(R"(form-data; name="a")"));
    QCOMPARE(parts.at(0).body, QByteArray("one"));
    QCOMPARE(parts.at(1).headers.value("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(parts.at(1).body, body);
}

namespace {

const int kHeaderBytes = 1024;
const qint64 kBodyBytes = 4096;
const qint64 kUploadBytes = 16384;

// A server with small bounds, recording, that answers "/x" and "/upload".
void smallBounds(HttpServer &server)
{
    HttpServer::Limits limits;
    limits.headerBytes = kHeaderBytes;
    limits.bodyBytes = kBodyBytes;
    server.setLimits(limits);
    server.setBodyLimit("/upload", kUploadBytes);
    server.route("/x", 200, "x");
    server.route("/upload", 200, "taken");
}

QByteArray withLength(const QByteArray &head, qint64 length)
{
    return head + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n"
           + QByteArray(int(length), 'b');
}

} // namespace

void tst_HttpServer::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray post = "POST /x HTTP/1.1\r\nHost: h\r\n";
    QTest::newRow("plain") << QByteArray("GET /x?a=1 HTTP/1.1\r\nHost: h\r\n\r\n") << 200;
    QTest::newRow("length-overflow")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\n"
                          "GET /x HTTP/1.1\r\n\r\n")
            << 413;
    QTest::newRow("length-past-64-bits")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 18446744073709551617\r\n\r\n")
            << 413;
    QTest::newRow("body-past-its-bound") << withLength(post, kBodyBytes + 1) << 413;
    QTest::newRow("upload-within-its-bound")
            << withLength("POST /upload HTTP/1.1\r\n", kBodyBytes + 1) << 200;
    QTest::newRow("upload-past-its-bound")
            << withLength("POST /upload HTTP/1.1\r\n", kUploadBytes + 1) << 413;
    QTest::newRow("header-past-its-bound") << QByteArray(
            "GET /x HTTP/1.1\r\nX-Long: " + QByteArray(kHeaderBytes, 'h') + "\r\n\r\n")
                                           << 431;
    QTest::newRow("no-version") << QByteArray("GET /x\r\nHost: h\r\n\r\n") << 400;
    QTest::newRow("absolute-url") << QByteArray(
            "GET http://127.0.0.1/x HTTP/1.1\r\nHost: h\r\n\r\n")
                                  << 400;
    QTest::newRow("header-without-colon") << QByteArray("GET /x HTTP/1.1\r\nHost h\r\n\r\n") << 400;
    QTest::newRow("folded-header") << QByteArray("GET /x HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n") << 400;
    QTest::newRow("space-before-colon")
            << QByteArray("GET /x HTTP/1.1\r\nContent-Length : 0\r\n\r\n") << 400;
    QTest::newRow("lengths-differ")
            << QByteArray(post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nbb") << 400;
    QTest::newRow("length-not-a-number") << QByteArray(post + "Content-Length: -1\r\n\r\n") << 400;
    // Its body holds a request: read as one more, it would be answered.
    QTest::newRow("chunked-body") << QByteArray(post
                                                + "Transfer-Encoding: chunked\r\n\r\n"
                                                  "12\r\nGET /x HTTP/1.1\r\n\r\n\r\n0\r\n\r\n")
                                  << 501;
    QTest::newRow("other-version") << QByteArray("GET /x HTTP/2.0\r\n\r\n") << 505;
}

void tst_HttpServer::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    HttpServer server;
    smallBounds(server);
    QVERIFY(server.listen());
    RawHttpClient client;
    QVERIFY(client.connectTo(server.port()));
    QVERIFY(client.send(request));
    QCOMPARE(client.readAnswer().status, status);
    if (status == 200) {
        QCOMPARE(server.requests().size(), 1);
        return;
    }
    // Nothing of it was taken for a request, and the connection is over.
    QVERIFY(client.waitForClose());
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(RawHttpClient::request(server.port(), "GET /x HTTP/1.1\r\n\r\n").status, 200);
}

void tst_HttpServer::answersEachConnectionInOrder()
{
    HttpServer server;
    QVERIFY(server.listen());
    QList<HttpServer::Responder> waiting;
    server.routeDeferred(
            "/slow", [&waiting](const HttpServer::Request &, const HttpServer::Responder &respond) {
                waiting.append(respond);
            });
    server.route("/fast", 200, "fast");
    RawHttpClient client;
    QVERIFY(client.connectTo(server.port()));
    QVERIFY(client.send("GET /slow HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n"));
    QTRY_COMPARE(waiting.size(), 1);
    // The second request waits for the first one's answer.
    QVERIFY(server.requests("/fast").isEmpty());
    // Answered from another thread.
    HttpServer::Response slow;
    slow.body = "slow";
    std::unique_ptr<QThread> answering(
            QThread::create([respond = waiting.first(), slow] { respond.send(slow); }));
    answering->start();
    QVERIFY(answering->wait(60000));
    QCOMPARE(client.readAnswer().body, QByteArray("slow"));
    QCOMPARE(client.readAnswer().body, QByteArray("fast"));
    // An answer for a connection that is gone is dropped.
    QVERIFY(client.send("GET /slow HTTP/1.1\r\n\r\n"));
    QTRY_COMPARE(waiting.size(), 2);
    client.socket().abort();
    QTRY_COMPARE(server.findChildren<QTcpSocket *>().size(), 0);
    waiting.last().send(slow);
    QCoreApplication::processEvents();
    QCOMPARE(RawHttpClient::request(server.port(), "GET /fast HTTP/1.1\r\n\r\n").body,
             QByteArray("fast"));
}

void tst_HttpServer::closesSlowAndIdleConnections()
{
    HttpServer server;
    HttpServer::Limits limits;
    limits.requestTimeoutMs = 300;
    limits.idleTimeoutMs = 600;
    server.setLimits(limits);
    server.route("/x", 200, "x");
    QVERIFY(server.listen());
    // A request that never ends is answered 408, whatever trickles in.
    RawHttpClient slow;
    QVERIFY(slow.connectTo(server.port()));
    QVERIFY(slow.send("GET /x HTTP/1.1\r\nX-A: "));
    QCOMPARE(slow.readAnswer().status, 408);
    QVERIFY(slow.waitForClose());
    // A connection with nothing to do is closed, one at work is not.
    RawHttpClient idle;
    QVERIFY(idle.connectTo(server.port()));
    QVERIFY(idle.send("GET /x HTTP/1.1\r\n\r\n"));
    QCOMPARE(idle.readAnswer().status, 200);
    QVERIFY(idle.waitForClose());
}

void tst_HttpServer::bodiesToDiskHaveTheTimeTheirLengthNeeds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("to disk") << "/upload" << 200;
    QTest::newRow("in memory") << "/x" << 408;
}

// A body sent steadily over longer than the request's time: one going to
// disk has its length's time at the slowest rate on top, and arrives whole
// in its file.
void tst_HttpServer::bodiesToDiskHaveTheTimeTheirLengthNeeds()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    HttpServer server;
    HttpServer::Limits limits;
    limits.requestTimeoutMs = 300;
    limits.slowestDiskBodyBytesPerSecond = 1000;
    server.setLimits(limits);
    QTemporaryDir folder;
    server.setBodyToDisk("/upload", folder.path(), [](const HttpServer::Request &, qint64) {
        return HttpServer::Admission();
    });
    QByteArray kept;
    server.route("/upload", [&kept](const HttpServer::Request &request) {
        kept = request.body.isEmpty() && request.bodyFile ? request.bodyFile->readAll() : "";
        return HttpServer::Response();
    });
    server.route("/x", 200, "x");
    QVERIFY(server.listen());
    const QByteArray piece(500, 'p');
    RawHttpClient client;
    QVERIFY(client.connectTo(server.port()));
    QVERIFY(client.send("POST " + path.toUtf8() + " HTTP/1.1\r\nContent-Length: 2000\r\n\r\n"));
    for (int i = 0; i < 4 && client.socket().bytesAvailable() == 0; ++i) {
        QTest::qWait(200);
        client.send(piece);
    }
    QCOMPARE(client.readAnswer().status, status);
    if (status == 200)
        QCOMPARE(kept, piece.repeated(4));
}

void tst_HttpServer::boundsItsConnections()
{
    HttpServer server;
    HttpServer::Limits limits;
    limits.connections = 3;
    limits.connectionsPerAddress = 2;
    server.setLimits(limits);
    server.route("/x", 200, "x");
    // Requests it holds keep their connections at work.
    QList<HttpServer::Responder> held;
    server.routeDeferred("/hold",
                         [&held](const HttpServer::Request &,
                                 const HttpServer::Responder &respond) { held.append(respond); });
    QVERIFY(server.listen());
    const QByteArray hold = "GET /hold HTTP/1.1\r\n\r\n";
    // One address fills its share: no more of it.
    RawHttpClient first("127.0.0.2"), second("127.0.0.2");
    QVERIFY(first.connectTo(server.port()) && first.send(hold));
    QVERIFY(second.connectTo(server.port()) && second.send(hold));
    QTRY_COMPARE(held.size(), 2);
    QCOMPARE(RawHttpClient::request(server.port(), "GET /x HTTP/1.1\r\n\r\n", "127.0.0.2").status,
             503);
    // Another address is served; its idle connection makes room for a third.
    RawHttpClient idle("127.0.0.3");
    QVERIFY(idle.connectTo(server.port()) && idle.send("GET /x HTTP/1.1\r\n\r\n"));
    QCOMPARE(idle.readAnswer().status, 200);
    RawHttpClient third("127.0.0.4");
    QVERIFY(third.connectTo(server.port()) && third.send(hold));
    QTRY_COMPARE(held.size(), 3);
    QVERIFY(idle.waitForClose());
    // Every connection at work: a new one is turned away.
    QCOMPARE(RawHttpClient::request(server.port(), "GET /x HTTP/1.1\r\n\r\n", "127.0.0.5").status,
             503);
    held.last().send(HttpServer::Response());
    QCOMPARE(third.readAnswer().status, 200);
}

// Requests that never finish, all from the address every local client has:
// a new request takes the place of the slowest, and a known caller's
// connection stays however many come.
void tst_HttpServer::slowRequestsGiveWay()
{
    HttpServer server;
    HttpServer::Limits limits;
    limits.connections = 8;
    limits.connectionsPerAddress = 8;
    limits.knownCallerConnections = 2;
    server.setLimits(limits);
    server.setCallerCheck([](const HttpServer::Request &request) {
        return request.headers.value("authorization") == "Bearer good";
    });
    server.route("/x", 200, "x");
    QVERIFY(server.listen());
    const QByteArray known = "GET /x HTTP/1.1\r\nAuthorization: Bearer good\r\n\r\n";
    RawHttpClient member;
    QVERIFY(member.connectTo(server.port()) && member.send(known));
    QCOMPARE(member.readAnswer().status, 200);

    std::vector<std::unique_ptr<RawHttpClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawHttpClient>());
        QVERIFY(slow.back()->connectTo(server.port()));
        QVERIFY(slow.back()->send("GET /x HTTP/1.1\r\nX-A: "));
        QTest::qWait(20);
    }
    QCOMPARE(RawHttpClient::request(server.port(), "GET /x HTTP/1.1\r\n\r\n").status, 200);
    QVERIFY(slow.front()->waitForClose(5000));
    QVERIFY(member.send(known));
    QCOMPARE(member.readAnswer(5000).status, 200);
}

// A class's connections all at once (a room of students logging in) wait
// in the kernel until the server takes them: none may be dropped there to
// try again a second later.
void tst_HttpServer::holdsABurstOfConnectionsUntilTaken()
{
    HttpServer server;
    QVERIFY(server.listen());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The event loop does not run meanwhile: the server takes none of them.
    const int burst = 200;
    std::vector<pollfd> sockets;
    for (int i = 0; i < burst; ++i) {
        const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        QVERIFY(descriptor >= 0);
        sockets.push_back({descriptor, POLLOUT, 0});
        ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    const QDeadlineTimer deadline(30000);
    int connected = 0;
    while (connected < burst && !deadline.hasExpired()) {
        if (::poll(sockets.data(), sockets.size(), int(deadline.remainingTime())) <= 0)
            break;
        for (pollfd &socket : sockets) {
            if (socket.revents == 0)
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            connected += error == 0 ? 1 : 0;
            socket.events = 0;
        }
    }
    for (const pollfd &socket : sockets)
        ::close(socket.fd);
    QCOMPARE(connected, burst);
}

// With threads of its own, each new connection is read and answered on the
// next of them, its requests in order; an answer given on yet another
// thread reaches the connection on its own.
void tst_HttpServer::answersOnThreadsOfItsOwn()
{
    constexpr int kThreads = 3;
    HttpServer server;
    server.setIoThreads(kThreads);
    QMutex mutex;
    QSet<QThread *> readers;
    server.route("/echo", [&](const HttpServer::Request &request) {
        QMutexLocker locker(&mutex);
        readers.insert(QThread::currentThread());
        HttpServer::Response response;
        response.body = request.query.queryItemValue("n").toUtf8();
        return response;
    });
    server.routeDeferred("/later",
                         [](const HttpServer::Request &, const HttpServer::Responder &respond) {
                             std::unique_ptr<QThread> answering(QThread::create([respond] {
                                 HttpServer::Response response;
                                 response.body = "later";
                                 respond.send(response);
                             }));
                             answering->start();
                             answering->wait();
                         });
    QVERIFY(server.listen());
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < kThreads; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>());
        QVERIFY(clients.back()->connectTo(server.port()));
        const QByteArray n = QByteArray::number(i);
        QVERIFY(clients.back()->send("GET /echo?n=" + n
                                     + "a HTTP/1.1\r\n\r\nGET /later HTTP/1.1\r\n\r\n"
                                       "GET /echo?n="
                                     + n + "b HTTP/1.1\r\n\r\n"));
    }
    for (int i = 0; i < kThreads; ++i) {
        const QByteArray n = QByteArray::number(i);
        QCOMPARE(clients[size_t(i)]->readAnswer().body, n + "a");
        QCOMPARE(clients[size_t(i)]->readAnswer().body, QByteArray("later"));
        QCOMPARE(clients[size_t(i)]->readAnswer().body, n + "b");
    }
    QMutexLocker locker(&mutex);
    QCOMPARE(readers.size(), kThreads);
    QVERIFY(!readers.contains(QThread::currentThread()));
}

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
