#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportmsgbase.h"
#include "utils/filecollector/reportersettings.h"

#include <QtTest>

namespace {

const QString kServerKey = QStringLiteral("reportServerUrl");

// A beacon whose query is given whole.
class RawMsg : public ReportMsgBase
{
public:
    RawMsg(const QString &channel, const QString &query)
        : m_query(query)
    {
        setGifChannel(channel);
    }
    QString formatReqPara() override { return m_query; }

private:
    QString m_query;
};

// A server that answers every channel with the status it is set to.
struct ReportServer
{
    ReportServer()
    {
        server.listen();
        server.route(QStringLiteral("/critical.gif"), [this](const HttpServer::Request &) {
            HttpServer::Response response;
            response.status = status;
            return response;
        });
    }
    QString host() const { return server.url().toString(); }
    QStringList tags() const
    {
        QStringList tags;
        for (const HttpServer::Request &request : server.requests())
            tags.append(request.query.queryItemValue(QStringLiteral("tag")));
        return tags;
    }

    HttpServer server;
    int status = 200;
};

} // namespace

class tst_ReportManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void hostAndChannel_data();
    void hostAndChannel();
    void beaconReachesServer();
    void lengthLimits_data();
    void lengthLimits();
    void failuresSwitchLineAndRewriteKeptBeacons();
    void beaconOfLeftLineMovesWithoutSwitchingBack();
    void resendKeepsAtMostHundred();
    void sinkTakesBeaconsInsteadOfNetwork();
    void nothingIsSentOnceStopped();

private:
    void send(const QString &tag);
    // Selects the main line, whichever line earlier tests left selected.
    void selectMainLine();

    ClientContext m_context;
    ReportServer m_main;
    ReportServer m_backup;
    ReportManager *m_manager = nullptr;
};

void tst_ReportManager::initTestCase()
{
    ClientContext::clientContext = &m_context;
    m_context.setParameter(kServerKey, m_main.host());
    m_context.setParameter(kServerKey + QLatin1String("backup"), m_backup.host());
    m_manager = ReportManager::instance();
}

void tst_ReportManager::init()
{
    selectMainLine();
    m_main.status = 200;
    m_backup.status = 200;
    m_main.server.clearRequests();
    m_backup.server.clearRequests();
}

void tst_ReportManager::selectMainLine()
{
    HostUrlCenter *hosts = HostUrlCenter::instance();
    if (hosts->getCurSelectHostUrl(kServerKey) != m_main.host())
        hosts->changeLine(kServerKey);
    QCOMPARE(hosts->getCurSelectHostUrl(kServerKey), m_main.host());
}

void tst_ReportManager::send(const QString &tag)
{
    m_manager->reportMessage(new RawMsg(QStringLiteral("critical.gif"), "tag=" + tag), true);
}

void tst_ReportManager::hostAndChannel_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("url"); // empty: no URL
    QTest::newRow("slash-added") << "http://h:1"
                                 << "common.gif"
                                 << "http://h:1/common.gif?q=1";
    QTest::newRow("slash-kept") << "http://h:1/r/"
                                << "common.gif"
                                << "http://h:1/r/common.gif?q=1";
    QTest::newRow("backslash-kept") << "http://h:1\\"
                                    << "device.gif"
                                    << "http://h:1\\device.gif?q=1";
    QTest::newRow("no-host") << ""
                             << "critical.gif"
                             << ns_reporter::defaultReportServerUrl() + "/critical.gif?q=1";
    QTest::newRow("no-channel") << "http://h:1"
                                << ""
                                << "";
}

void tst_ReportManager::hostAndChannel()
{
    QFETCH(QString, host);
    QFETCH(QString, channel);
    QFETCH(QString, url);
    m_context.setParameter(kServerKey, host);
    RawMsg msg(channel, QStringLiteral("q=1"));
    QString built;
    LogCapture log;
    QCOMPARE(m_manager->generateReqUrl(&msg, built), !url.isEmpty());
    QCOMPARE(built, url);
    QCOMPARE(log.contains("ReportExcutor::generateReqUrl:channel is null"), url.isEmpty());
    m_context.setParameter(kServerKey, m_main.host());
}

void tst_ReportManager::beaconReachesServer()
{
    auto *msg = new ReportMsgBase;
    msg->setGifChannel(QStringLiteral("critical.gif"));
    msg->userName = QStringLiteral("Ann Lee");
    m_manager->reportMessage(msg, true);
    QTRY_COMPARE(m_main.server.requests().size(), 1);
    const HttpServer::Request request = m_main.server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QString("/critical.gif"));
    QCOMPARE(request.query.queryItemValue("uname", QUrl::FullyEncoded), QString("Ann%20Lee"));
    QVERIFY(QDateTime::fromString(request.query.queryItemValue("time"), "yyyy-MM-dd hh:mm:ss:zzz")
                    .isValid());
    QVERIFY(m_backup.server.requests().isEmpty());
}

void tst_ReportManager::lengthLimits_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QString>("log");
    QTest::newRow("1999") << 1999 << true << "";
    QTest::newRow("2000") << 2000 << false << "ReportExcutor:url length exceed:";
    QTest::newRow("19999") << 19999 << false << "ReportExcutor:url length exceed:";
    QTest::newRow("20000") << 20000 << false << "ReportManager::reportMessage:";
}

void tst_ReportManager::lengthLimits()
{
    QFETCH(int, length);
    QFETCH(bool, requested);
    QFETCH(QString, log);
    const QString prefix = m_main.host() + QStringLiteral("/critical.gif?tag=long&pad=");
    LogCapture capture;
    m_manager->reportMessage(new RawMsg(QStringLiteral("critical.gif"),
                                        "tag=long&pad=" + QString(length - prefix.size(), 'x')),
                             true);
    send(QStringLiteral("after")); // behind the long one on the worker
    QTRY_VERIFY(m_main.tags().contains("after"));
    QCOMPARE(m_main.tags().contains("long"), requested);
    if (!log.isEmpty())
        QTRY_COMPARE(capture.count(log), 1);
}

void tst_ReportManager::failuresSwitchLineAndRewriteKeptBeacons()
{
    m_main.status = 500;
    m_backup.status = 500;
    send(QStringLiteral("a"));
    QTRY_COMPARE(m_main.tags(), (QStringList{"a", "a"})); // tried twice
    QTRY_COMPARE(HostUrlCenter::instance()->getCurSelectHostUrl(kServerKey), m_backup.host());

    send(QStringLiteral("b")); // fails for good on the backup: back to main
    QTRY_COMPARE(m_backup.tags(), (QStringList{"b", "b"}));
    QTRY_COMPARE(HostUrlCenter::instance()->getCurSelectHostUrl(kServerKey), m_main.host());

    m_main.status = 200;
    m_main.server.clearRequests();
    m_backup.server.clearRequests();
    m_manager->resentFailedMsg();
    QTRY_COMPARE(m_main.tags().size(), 2);
    QStringList resent = m_main.tags();
    resent.sort();
    QCOMPARE(resent, (QStringList{"a", "b"}));
    QTest::qWait(100);
    QVERIFY(m_backup.server.requests().isEmpty());

    m_main.server.clearRequests();
    m_manager->resentFailedMsg(); // sent: nothing kept
    QTest::qWait(200);
    QVERIFY(m_main.server.requests().isEmpty());
}

// Both beacons name the main line when they fail: the first failure switches
// the line, the second only moves its beacon to the backup.
void tst_ReportManager::beaconOfLeftLineMovesWithoutSwitchingBack()
{
    m_main.status = 500;
    LogCapture log;
    send(QStringLiteral("first"));
    send(QStringLiteral("second"));
    QTRY_COMPARE(m_main.server.requests().size(), 4);
    QTRY_COMPARE(log.count("reportServerUrl-Change failed url:"), 1);
    QCOMPARE(log.count("reportServerUrl-ChangeLine:"), 1);
    QCOMPARE(HostUrlCenter::instance()->getCurSelectHostUrl(kServerKey), m_backup.host());

    m_manager->resentFailedMsg();
    QTRY_COMPARE(m_backup.tags().size(), 2);
    QCOMPARE(m_main.server.requests().size(), 4);
}

void tst_ReportManager::resendKeepsAtMostHundred()
{
    m_main.status = 500;
    m_backup.status = 500;
    LogCapture log;
    for (int i = 0; i < 150; ++i)
        send(QString::number(i));
    QTRY_COMPARE_WITH_TIMEOUT(
            m_main.server.requests().size() + m_backup.server.requests().size(), 300, 20000);
    // Each beacon's last failure is told as it joins the failed list.
    QTRY_COMPARE(log.count("ReportManager:report failed"), 150);
    m_main.status = 200;
    m_backup.status = 200;
    m_main.server.clearRequests();
    m_backup.server.clearRequests();
    m_manager->resentFailedMsg();
    QTRY_COMPARE(m_main.server.requests().size() + m_backup.server.requests().size(), 100);
    QVERIFY(log.contains("ReportManager:resentFailedMsg drop exception"));

    QTest::qWait(200);
    m_main.server.clearRequests();
    m_backup.server.clearRequests();
    m_manager->resentFailedMsg();
    QTest::qWait(200);
    QCOMPARE(m_main.server.requests().size() + m_backup.server.requests().size(), 0);
}

void tst_ReportManager::sinkTakesBeaconsInsteadOfNetwork()
{
    QStringList urls;
    m_manager->setBeaconSink([&urls](const QString &url) { urls.append(url); });
    send(QStringLiteral("sunk"));
    m_manager->setBeaconSink({});
    QCOMPARE(urls.size(), 1);
    QVERIFY(urls.first().startsWith(m_main.host() + "/critical.gif?tag=sunk"));
    send(QStringLiteral("after"));
    QTRY_COMPARE(m_main.tags(), QStringList{"after"});
}

void tst_ReportManager::nothingIsSentOnceStopped()
{
    m_main.status = 500;
    send(QStringLiteral("kept"));
    QTRY_COMPARE(m_main.server.requests().size(), 2);
    QTest::qWait(100);
    m_manager->stop();
    m_main.status = 200;
    m_main.server.clearRequests();
    send(QStringLiteral("late"));
    m_manager->resentFailedMsg();
    QTest::qWait(300);
    QVERIFY(m_main.server.requests().isEmpty());
    QVERIFY(m_backup.server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ReportManager)
#include "tst_reportmanager.moc"
