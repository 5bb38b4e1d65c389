#include "httpserver.h"
#include "testenvironment.h"
#include "utils/download/basicfileuploader.h"

#include <QtTest>

// Multipart uploads, checked on the request the fixture server captured.
class tst_BasicFileUploader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void authorization_data();
    void authorization();
    void formParts_data();
    void formParts();
    void missingFileSendsNothing();
    void serverErrorKeepsBody();

private:
    HttpServer::Request
    upload(const QMap<QString, QString> &fields, const QString &filePath, const QString &token);

    HttpServer m_server;
    QString m_dir;
};

namespace {
const QByteArray jpeg = "\xff\xd8 jpeg bytes \xff\xd9";
}

void tst_BasicFileUploader::initTestCase()
{
    qRegisterMetaType<QNetworkReply::NetworkError>();
    QVERIFY(m_server.listen());
    m_server.route("/upload", 200, R"({"status":"ok"})");
    m_server.route("/broken", 500, R"({"status":"fail"})");
}

void tst_BasicFileUploader::init()
{
    m_dir = TestEnvironment::freshDir("upload");
    m_server.clearRequests();
}

HttpServer::Request tst_BasicFileUploader::upload(const QMap<QString, QString> &fields,
                                                  const QString &filePath,
                                                  const QString &token)
{
    BasicFileUploader uploader;
    QSignalSpy finished(&uploader, &BasicFileUploader::finished);
    QSignalSpy progress(&uploader, &BasicFileUploader::uploadProgress);
    uploader.init(m_server.url("/upload").toString(), fields, "image/jpeg", filePath, token);
    if (!finished.wait())
        return {};
    if (progress.isEmpty() || uploader.getResultAfterFinish() != R"({"status":"ok"})")
        return {};
    return m_server.requests("/upload").value(0);
}

void tst_BasicFileUploader::authorization_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("header"); // empty: none at all

    QTest::newRow("no token") << "" << QByteArray();
    QTest::newRow("token") << "t" << QByteArray("Bearer t");
}

void tst_BasicFileUploader::authorization()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, header);

    const QString file = TestEnvironment::writeFile(m_dir + "/pic.jpg", jpeg);
    const HttpServer::Request request = upload({}, file, token);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.contains("authorization"), !header.isEmpty());
    QCOMPARE(request.headers.value("authorization"), header);
}

void tst_BasicFileUploader::formParts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("sentName");

    QTest::newRow("picture") << "pic.jpg" << QByteArray("pic.jpg");
    QTest::newRow("quote") << "a\"b.jpg" << QByteArray("a%22b.jpg");
    QTest::newRow("line breaks") << "a\r\nX-Injected: 1.jpg" << QByteArray("aX-Injected: 1.jpg");
    QTest::newRow("non-ascii") << QString::fromUtf8("板书.jpg")
                               << QString::fromUtf8("板书.jpg").toUtf8();
}

void tst_BasicFileUploader::formParts()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, sentName);

    const QString file = TestEnvironment::writeFile(m_dir + "/folder/" + fileName, jpeg);
    QMap<QString, QString> fields;
    fields.insert("z", "last");
    fields.insert("a", QString::fromUtf8("第一"));
    const HttpServer::Request request = upload(fields, file, QString());
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));

    const QList<HttpServer::FormPart> parts = HttpServer::formParts(request);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0).headers.value("content-disposition"),
             QByteArray(R"(form-data; name="a")"));
    QCOMPARE(parts.at(0).body, QString::fromUtf8("第一").toUtf8());
    QVERIFY(!parts.at(0).headers.contains("content-type"));
    QCOMPARE(parts.at(1).headers.value("content-disposition"),
             QByteArray(R"(form-data; name="z")"));
    QCOMPARE(parts.at(1).body, QByteArray("last"));
    QCOMPARE(parts.at(2).headers.value("content-disposition"),
             R"(form-data; name="file"; filename=")" + sentName + '"');
    QCOMPARE(parts.at(2).headers.value("content-type"), QByteArray("image/jpeg"));
    QCOMPARE(parts.at(2).body, jpeg);
}

void tst_BasicFileUploader::missingFileSendsNothing()
{
    BasicFileUploader uploader;
    QSignalSpy openFailed(&uploader, &BasicFileUploader::openFileFailed);
    QSignalSpy finished(&uploader, &BasicFileUploader::finished);
    uploader.init(m_server.url("/upload").toString(),
                  {{"a", "1"}},
                  "image/jpeg",
                  m_dir + "/none.jpg",
                  "t");
    QCOMPARE(openFailed.size(), 1);

    // A request sent after it is the first the server sees.
    const QString file = TestEnvironment::writeFile(m_dir + "/pic.jpg", jpeg);
    upload({{"marker", "1"}}, file, QString());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(HttpServer::formParts(m_server.requests().first()).first().body, QByteArray("1"));
    QCOMPARE(finished.size(), 0);
}

void tst_BasicFileUploader::serverErrorKeepsBody()
{
    const QString file = TestEnvironment::writeFile(m_dir + "/pic.jpg", jpeg);
    BasicFileUploader uploader;
    QStringList order;
    connect(&uploader, &BasicFileUploader::error, this, [&](QNetworkReply::NetworkError code) {
        order << QString("error %1").arg(code);
    });
    connect(&uploader, &BasicFileUploader::finished, this, [&] { order << "finished"; });
    uploader.init(m_server.url("/broken").toString(), {}, "image/jpeg", file, QString());
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(
            order,
            QStringList({QString("error %1").arg(QNetworkReply::InternalServerError), "finished"}));
    QCOMPARE(uploader.getResultAfterFinish(), QString(R"({"status":"fail"})"));
}

QTEST_GUILESS_MAIN(tst_BasicFileUploader)
#include "tst_basicfileuploader.moc"
