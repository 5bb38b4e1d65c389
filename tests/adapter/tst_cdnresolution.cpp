#include "adapter/defaultbusinessservice.h"
#include "adapter/largeclasslinemanager.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"

#include <QtTest>

namespace {

const QString kSource = QStringLiteral("rtmp://H/A1/A2/S");
const int kSilentMs = 10 * 60 * 1000;

} // namespace

// Resolving a large-class line's RTMP address through the two CDN suppliers'
// HTTP DNS services, played by the fixture server on the loopback.
class tst_CdnResolution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void components_data();
    void components();
    void aliResolution_data();
    void aliResolution();
    void aliQueryEncoded();
    void wsResolution_data();
    void wsResolution();
    void withoutService();

private:
    HttpServer &dns() { return m_bed.backup(); }

    BusinessTestBed m_bed;
    LargeClassLineManager m_lines;
};

void tst_CdnResolution::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_CdnResolution::init()
{
    m_bed.reset();
    // The DNS services are the bed's second server, apart from the business
    // server.
    m_bed.context()->setParameter("wsHttpDnsUrl", dns().url().toString());
    m_bed.context()->setParameter("aliHttpDnsUrl", dns().url().toString());
}

void tst_CdnResolution::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({}), QStringList());
}

void tst_CdnResolution::components_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("stream");

    QTest::newRow("nested-app") << kSource << "H"
                                << "A1/A2"
                                << "S";
    QTest::newRow("one-app") << "rtmp://h.example:1935/live/s1?k=v"
                             << "h.example:1935"
                             << "live"
                             << "s1?k=v";
    QTest::newRow("no-app") << "rtmp://H/S"
                            << "H" << QString() << "S";
    QTest::newRow("host-only") << "rtmp://H"
                               << "H"
                               << "H"
                               << "H";
}

void tst_CdnResolution::components()
{
    QFETCH(QString, url);
    const QHash<QString, QString> parts = LargeClassLineManager::getAliUrlComponents(url);
    QTEST(parts.value("host_"), "host");
    QTEST(parts.value("app_"), "app");
    QTEST(parts.value("stream_"), "stream");
    QCOMPARE(parts.size(), 3);
}

void tst_CdnResolution::aliResolution_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("first-address")
            << QByteArray(R"({"host":"R","ips":["P","Q"]})") << 200 << "rtmp://P/R/A1/A2/S";
    QTest::newRow("empty-address")
            << QByteArray(R"({"host":"R","ips":[""]})") << 200 << "rtmp://R/A1/A2/S";
    QTest::newRow("no-addresses") << QByteArray(R"({"host":"R","ips":[]})") << 200 << QString();
    QTest::newRow("ips-missing") << QByteArray(R"({"host":"R"})") << 200 << QString();
    QTest::newRow("not-json") << QByteArray("rtmp://P/x") << 200 << QString();
    QTest::newRow("network-error") << QByteArray(R"({"host":"R","ips":["P"]})") << 503 << QString();
    // Blanks go with the body's, but a tab would reach the player.
    QTest::newRow("control-in-host")
            << QByteArray(R"({"host":"R\tx","ips":["P"]})") << 200 << QString();
}

void tst_CdnResolution::aliResolution()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    BusinessTestBed::answer(dns(), "/dns_resolve_stream", body, status);

    QTEST(m_lines.getAliRtmpPath(kSource), "resolved");

    const HttpServer::Request request = dns().requests("/dns_resolve_stream").first();
    QCOMPARE(request.method, QByteArray("GET"));
    using Items = QList<QPair<QString, QString>>;
    const Items expected
            = {{"host", "H"}, {"stream", "S"}, {"app", "A1/A2"}, {"client", "1.1.1.1"}};
    QCOMPARE(request.query.queryItems(QUrl::FullyDecoded), expected);
    // Nothing of the business server's goes with it.
    QVERIFY(!request.headers.contains("authorization"));
    QVERIFY(m_bed.server().requests().isEmpty());
}

void tst_CdnResolution::aliQueryEncoded()
{
    BusinessTestBed::answer(dns(), "/dns_resolve_stream", R"({"host":"R","ips":["P"]})", 200);

    m_lines.getAliRtmpPath("rtmp://H/live/S&client=9#x");

    const HttpServer::Request request = dns().requests("/dns_resolve_stream").first();
    QCOMPARE(request.query.queryItemValue("stream", QUrl::FullyDecoded), QString("S&client=9#x"));
    QCOMPARE(request.query.allQueryItemValues("client"), QStringList({"1.1.1.1"}));
}

void tst_CdnResolution::wsResolution_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("address") << QByteArray("rtmp://p/x\n") << 200 << 0 << "rtmp://p/x";
    QTest::newRow("blanks-removed")
            << QByteArray(" rtmp://p/live/ s1 \n") << 200 << 0 << "rtmp://p/live/s1";
    QTest::newRow("secure") << QByteArray("rtmps://p:443/x") << 200 << 0 << "rtmps://p:443/x";
    QTest::newRow("other-scheme") << QByteArray("file:///etc/passwd") << 200 << 0 << QString();
    QTest::newRow("not-an-address") << QByteArray("<html>busy</html>") << 200 << 0 << QString();
    QTest::newRow("tab") << QByteArray("rtmp://p/x\ty") << 200 << 0 << QString();
    QTest::newRow("too-long") << "rtmp://p/" + QByteArray(3000, 'x') << 200 << 0 << QString();
    QTest::newRow("empty") << QByteArray() << 200 << 0 << QString();
    QTest::newRow("network-error") << QByteArray("rtmp://p/x") << 500 << 0 << QString();
    QTest::newRow("silent") << QByteArray("rtmp://p/x") << 200 << kSilentMs << QString();
}

void tst_CdnResolution::wsResolution()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, delayMs);
    m_bed.service()->setWaitScale(0.05);
    BusinessTestBed::answer(dns(), "/", body, status, delayMs);
    m_bed.log().clear();

    QTEST(m_lines.getWsRtmpPath(kSource), "resolved");

    const HttpServer::Request request = dns().requests("/").first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("ws_url"), kSource.toUtf8());
    QCOMPARE(request.headers.value("ws_retip_num"), QByteArray("1"));
    QCOMPARE(request.headers.value("ws_url_type"), QByteArray("3"));
    QVERIFY(!request.headers.contains("authorization"));
    if (delayMs > 0)
        QVERIFY(m_bed.log().contains("--error=reply is null"));
}

void tst_CdnResolution::withoutService()
{
    // Without a configured service nothing is sent, and the line plays its
    // own address.
    m_bed.context()->setParameter("wsHttpDnsUrl", QString());
    m_bed.context()->setParameter("aliHttpDnsUrl", QString());

    QCOMPARE(m_lines.getWsRtmpPath(kSource), QString());
    QCOMPARE(m_lines.getAliRtmpPath(kSource), QString());
    QVERIFY(dns().requests().isEmpty());
}

QTEST_MAIN(tst_CdnResolution)
#include "tst_cdnresolution.moc"
