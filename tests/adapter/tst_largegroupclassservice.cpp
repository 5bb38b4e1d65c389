#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "modules/large_group_class/large_group_class_service.h"

#include <QtTest>

namespace {

const QString kToken = QStringLiteral("group-SECRET-token");
const int kSilentMs = 10 * 60 * 1000;

} // namespace

// Asking a business server on the loopback for a student's group.
class tst_LargeGroupClassService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void singleInstance();
    void reply_data();
    void reply();
    void request_data();
    void request();

private:
    HttpServer &server() { return m_bed.server(); }

    BusinessTestBed m_bed;
};

void tst_LargeGroupClassService::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_LargeGroupClassService::init()
{
    m_bed.reset();
    server().clearRequests();
    LargeGroupClassService::instance()->setWaitScale(1.0);
}

void tst_LargeGroupClassService::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({kToken}), QStringList());
}

void tst_LargeGroupClassService::singleInstance()
{
    LargeGroupClassService *service = LargeGroupClassService::instance();
    QCOMPARE(LargeGroupClassService::instance(), service);
    QVERIFY(static_cast<DefaultBusinessService *>(service) != m_bed.context()->businessService);
}

void tst_LargeGroupClassService::reply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("group"); // id, name, flag

    QTest::newRow("group") << QByteArray(
            R"({"status":"ok","time":"2026-12-17 10:00:00","data":{"group":)"
            R"({"group_id":"g7","group_name":"Otters","flag":"1"}}})")
                           << 200 << 0 << 1 << QString() << QStringList{"g7", "Otters", "1"};
    QTest::newRow("numbers as text")
            << QByteArray(R"({"status":"ok","data":{"group":)"
                          R"({"group_id":1234567,"group_name":"B","flag":0}}})")
            << 200 << 0 << 1 << QString() << QStringList{"1234567", "B", "0"};
    QTest::newRow("no data") << QByteArray(R"({"status":"ok"})") << 200 << 0 << 1 << QString()
                             << QStringList{"", "", ""};
    QTest::newRow("no group") << QByteArray(R"({"status":"ok","data":{}})") << 200 << 0 << 1
                              << QString() << QStringList{"", "", ""};
    QTest::newRow("refused, group still read")
            << QByteArray(R"({"status":"fail","message":"lesson closed","data":{"group":)"
                          R"({"group_id":"g1"}}})")
            << 200 << 0 << 2 << QString("lesson closed") << QStringList{"g1", "", ""};
    QTest::newRow("array") << QByteArray(R"([{"status":"ok"}])") << 200 << 0 << 2
                           << QString("parse error") << QStringList{"", "", ""};
    QTest::newRow("not json") << QByteArray("<html>") << 200 << 0 << 2 << QString("parse error")
                              << QStringList{"", "", ""};
    QTest::newRow("network error")
            << QByteArray() << 500 << 0 << 3 << QString() << QStringList{"", "", ""};
    QTest::newRow("no reply in time")
            << QByteArray() << 200 << kSilentMs << 4 << QString() << QStringList{"", "", ""};
}

void tst_LargeGroupClassService::reply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QStringList, group);
    BusinessTestBed::answer(server(), "/lesson/group/join/c1_5", body, status, delayMs);
    LargeGroupClassService::instance()->setWaitScale(0.05);

    const GroupInfoResult result
            = LargeGroupClassService::instance()->getGroupInfo(QStringLiteral("c1_5"), kToken);

    QCOMPARE(result.type, type);
    QCOMPARE(result.message, message);
    QCOMPARE((QStringList{result.group_id, result.group_name, result.flag}), group);
    QCOMPARE(server().requests("/lesson/group/join/c1_5").size(), 1);
}

void tst_LargeGroupClassService::request_data()
{
    QTest::addColumn<QString>("lessonId");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("token") << "c1" << kToken << "/lesson/group/join/c1" << kToken.toUtf8();
    QTest::newRow("empty token") << "c1" << QString() << "/lesson/group/join/c1" << QByteArray();
    // An escaped slash arriving decoded proves the id stayed one segment.
    QTest::newRow("id encoded") << "c 1&%2Fx" << kToken << "/lesson/group/join/c 1&%2Fx"
                                << kToken.toUtf8();
    QTest::newRow("id leaving its segment") << "../admin" << kToken << QString() << QByteArray();
    QTest::newRow("id with a query") << "c1?x=1" << kToken << QString() << QByteArray();
}

void tst_LargeGroupClassService::request()
{
    QFETCH(QString, lessonId);
    QFETCH(QString, token);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    BusinessTestBed::answer(server(), path, R"({"status":"ok"})");

    const GroupInfoResult result
            = LargeGroupClassService::instance()->getGroupInfo(lessonId, token);

    if (path.isEmpty()) {
        QCOMPARE(result.type, 3);
        QVERIFY(server().requests().isEmpty());
        return;
    }
    QCOMPARE(result.type, 1);
    const QList<HttpServer::Request> sent = server().requests(path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QVERIFY(sent.first().headers.value("authorization").contains(authorization));
    QCOMPARE(sent.first().headers.contains("authorization"), !authorization.isEmpty());
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(sent.first());
    QCOMPARE(parts.size(), 1);
    QVERIFY(!sent.first().formField("trace_id").isEmpty());
}

QTEST_GUILESS_MAIN(tst_LargeGroupClassService)
#include "tst_largegroupclassservice.moc"
