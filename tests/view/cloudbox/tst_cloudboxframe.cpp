#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/cloudbox/cloudboxframe.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QString kHostKey = QStringLiteral("cloudboxUrl");
const QString kToken = QStringLiteral("S3cr3tT0ken");
const QString kPath = QStringLiteral("/cloudbox");
const char kPage[] = "<!DOCTYPE html><html><body><p>cloud box</p></body></html>";

} // namespace

// The cloud box in the real browser, its two lines served from the loopback.
class tst_CloudBoxFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nothingHappensBeforeThePageIsOpened();
    void retriesAlternateTheLines();
    void addressOnAnotherHostReloadsUnchanged();
    void pageRequestsReachTheToolBar();
    void loadResultsAreReportedWithoutTheToken();

private:
    QString address(const HttpServer &server) const
    {
        return QStringLiteral("%1?lesson=7&token=%2&userid=u1&pcnewarch=1")
                .arg(server.url(kPath).toString(), kToken);
    }
    QVariant call(CloudBoxFrame &frame, const QString &expression)
    {
        return evalInPage(frame.webAdapter(), expression);
    }
    // Waits until the frame's view has loaded an address starting with prefix.
    bool waitForPage(CloudBoxFrame &frame, const QString &prefix);

    std::unique_ptr<ClientContext> m_context;
    HttpServer m_main;
    HttpServer m_backup;
};

void tst_CloudBoxFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_main.listen());
    QVERIFY(m_backup.listen());
    m_backup.route(kPath, 200, kPage, "text/html");
}

void tst_CloudBoxFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(kHostKey, m_main.url().toString());
    m_context->setParameter(kHostKey + "backup", m_backup.url().toString());
    m_main.route(kPath, 200, kPage, "text/html");
    m_main.clearRequests();
    m_backup.clearRequests();
}

void tst_CloudBoxFrame::cleanup()
{
    HostUrlCenter::instance()->changeLineManually(kHostKey, false);
    HostUrlCenter::instance()->setAutoChange(kHostKey, false);
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

bool tst_CloudBoxFrame::waitForPage(CloudBoxFrame &frame, const QString &prefix)
{
    return QTest::qWaitFor(
            [&] {
                return frame.webView()->url().startsWith(prefix)
                       && call(frame, QStringLiteral("document.readyState")).toString()
                                  == QLatin1String("complete");
            },
            kBrowserWaitMs);
}

void tst_CloudBoxFrame::nothingHappensBeforeThePageIsOpened()
{
    LogCapture log;
    CloudBoxFrame frame(nullptr);
    frame.closeCurrentUrl();
    frame.expand(true);
    frame.reload();

    QVERIFY(!frame.webView());
    QVERIFY(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(frame.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(log.count(QStringLiteral("CloudBoxFrame::reload-pageurl-is-empty"), QtCriticalMsg), 1);
    // The line moves only with a page to move.
    QVERIFY(!HostUrlCenter::instance()->isSelectBackUpUrl(kHostKey));
}

void tst_CloudBoxFrame::retriesAlternateTheLines()
{
    m_main.route(kPath, droppedConnection);
    LogCapture log;
    CloudBoxFrame frame(nullptr);
    frame.resize(400, 300);
    frame.openUrl(address(m_main));

    // The main line fails: the error page offers Retry, not Close.
    const QString shown = QStringLiteral("getComputedStyle(document.getElementById('%1')).display");
    QTRY_COMPARE_WITH_TIMEOUT(call(frame, shown.arg("retry")).toString(),
                              QStringLiteral("inline-block"),
                              kBrowserWaitMs);
    QCOMPARE(call(frame, shown.arg("close")).toString(), QStringLiteral("none"));

    // The first Retry moves the page to the backup line...
    call(frame, QStringLiteral("document.getElementById('retry').click(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_backup.requests(kPath).size(), 1, kBrowserWaitMs);
    QCOMPARE(frame.pageUrl(), address(m_backup));
    QVERIFY(HostUrlCenter::instance()->isSelectBackUpUrl(kHostKey));
    QVERIFY(HostUrlCenter::instance()->isAutoChange(kHostKey));
    QVERIFY(waitForPage(frame, m_backup.url().toString()));
    const HttpServer::Request served = m_backup.requests(kPath).first();
    QCOMPARE(served.query.queryItemValue(QStringLiteral("token")), kToken);
    QCOMPARE(served.query.queryItemValue(QStringLiteral("lesson")), QStringLiteral("7"));

    // ...and the second one back to the main line.
    call(frame, QStringLiteral("webAdapter.retry(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_main.requests(kPath).size(), 2, kBrowserWaitMs);
    QCOMPARE(frame.pageUrl(), address(m_main));
    QVERIFY(!HostUrlCenter::instance()->isSelectBackUpUrl(kHostKey));

    QCOMPARE(log.count(QStringLiteral("CloudBoxFrame::reload:"), QtCriticalMsg), 2);
    QVERIFY(log.contains(QStringLiteral("CloudBoxFrame::load cloudboxUrl:")));
    QVERIFY(!log.contains(kToken));
}

void tst_CloudBoxFrame::addressOnAnotherHostReloadsUnchanged()
{
    HttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    // Never from the browser's cache: the reload must reach the server.
    elsewhere.route(kPath, [](const HttpServer::Request &) {
        return HttpServer::Response{
                200, kPage, {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}}, 0};
    });
    CloudBoxFrame frame(nullptr);
    const QString page = address(elsewhere);
    frame.openUrl(page);
    QVERIFY(waitForPage(frame, elsewhere.url().toString()));
    QCOMPARE(elsewhere.requests(kPath).size(), 1);

    frame.refresh();

    QCOMPARE(frame.pageUrl(), page);
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere.requests(kPath).size(), 2, kBrowserWaitMs);
    // The line is switched all the same.
    QVERIFY(HostUrlCenter::instance()->isSelectBackUpUrl(kHostKey));
}

void tst_CloudBoxFrame::pageRequestsReachTheToolBar()
{
    CloudBoxFrame frame(nullptr);
    frame.openUrl(address(m_main));
    QVERIFY(waitForPage(frame, m_main.url().toString()));
    QSignalSpy hide(&frame, &CloudBoxFrame::signal_cloudboxShouldHide);
    QSignalSpy upload(&frame, &CloudBoxFrame::signal_beforeUploadFileSelecting);

    call(frame,
         QStringLiteral("webAdapter.hideCloudbox(), webAdapter.beforeUploadFileSelecting(), 1"));

    QTRY_COMPARE(hide.count(), 1);
    QTRY_COMPARE(upload.count(), 1);
    QVERIFY(!frame.webAdapter()->cloudboxExpanded());
    frame.expand(true);
    QVERIFY(frame.webAdapter()->cloudboxExpanded());
    QCOMPARE(frame.webView()->acceptDrops(), false);

    frame.closeCurrentUrl();
    QVERIFY(waitForPage(frame, QStringLiteral("about:blank")));
    // Blanking the page keeps the address a retry goes back to.
    QCOMPARE(frame.pageUrl(), address(m_main));
}

void tst_CloudBoxFrame::loadResultsAreReportedWithoutTheToken()
{
    CloudBoxFrame frame(nullptr);
    frame.openUrl(address(m_main));
    ReportRecorder reports;
    LogCapture log;

    frame.loadFinished(true);
    frame.loadFinished(false);

    QCOMPARE(reports.arguments(QStringLiteral("ReportCommonLog::info")),
             QList<QVariantList>{{QStringLiteral("CloudBoxFrame::yunpan-load-success")}});
    const QStringList failed
            = log.messages().filter(QStringLiteral("CloudBoxFrame::yunpan-load-failed:"));
    QCOMPARE(failed.size(), 1);
    // The address goes percent-encoded, its token left out.
    QVERIFY(failed.first().contains(QStringLiteral("lesson%3D7")));
    QVERIFY(!failed.first().contains(kToken));
    QVERIFY(!failed.first().contains(QStringLiteral("?")));
}

QTEST_MAIN(tst_CloudBoxFrame)
#include "tst_cloudboxframe.moc"
