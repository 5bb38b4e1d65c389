#include "httpserver.h"
#include "testenvironment.h"

#include <QHttpMultiPart>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// The fixture server itself: routes, keep-alive and request capture.
class tst_HttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAndRecords();
    void streamedBodies_data();
    void streamedBodies();
    void tlsAndRedirect();
    void formParts();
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

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
