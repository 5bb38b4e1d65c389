#include "httpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// The fixture server itself: routes, keep-alive and request capture.
class tst_HttpServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAndRecords();
};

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
    QCOMPARE(server.requests("/echo").first().headers.value("content-type"), QByteArray("text/plain"));
}

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
