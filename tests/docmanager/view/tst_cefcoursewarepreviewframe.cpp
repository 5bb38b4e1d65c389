#include "analyticstap.h"
#include "clientcontext.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "httpserver.h"
#include "logcapture.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/metricpost/metricpostmanager.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QtTest>

#include <memory>

using Properties = AnalyticsTap::Properties;

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QString kPath = QStringLiteral("/sorter");
const QString kToken = QStringLiteral("S3cr3tT0ken");

} // namespace

// The slide sorter window in the real browser, its page served from the
// loopback.
class tst_CefCoursewarePreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void nothingBeforeThePageIsOpened();
    void events_data();
    void events();
    void failedPageRetriesTheSameAddress();

private:
    HttpServer m_server;
    AnalyticsTap m_analytics;
};

void tst_CefCoursewarePreviewFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.start());
    QVERIFY(m_server.listen());
}

void tst_CefCoursewarePreviewFrame::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_CefCoursewarePreviewFrame::init()
{
    m_analytics.clear();
}

void tst_CefCoursewarePreviewFrame::nothingBeforeThePageIsOpened()
{
    LogCapture log;
    CefCoursewarePreviewFrame preview(nullptr);
    QSignalSpy hidden(&preview, &CefCoursewarePreviewFrame::signal_hide);
    preview.show();
    preview.changPreviewPage(3);
    preview.closeCurrentUrl();
    preview.hideWindow();

    QVERIFY(!preview.webView());
    QVERIFY(!preview.isVisible());
    QCOMPARE(hidden.count(), 1);
    QVERIFY(preview.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(preview.testAttribute(Qt::WA_TranslucentBackground));
    QMetaObject::invokeMethod(&preview, "reload");
    QCOMPARE(log.count(QStringLiteral("CefCoursewarePreviewFrame::reload-pageurl-is-empty"),
                       QtCriticalMsg),
             1);
}

void tst_CefCoursewarePreviewFrame::events_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("docType");
    QTest::newRow("web courseware") << true << int(DocType::WebPage) << "PCViewSlideSorter"
                                    << "1";
    QTest::newRow("pdf") << true << int(DocType::SlideKind_Pdf) << "PCViewSlideSorter"
                         << "2";
    QTest::newRow("word closed") << false << int(DocType::SlideKind_Word) << "PCCloseSlideSorter"
                                 << "3";
    QTest::newRow("icourse") << true << 11 << ""
                             << "";
    QTest::newRow("presentation") << false << int(DocType::Slides) << ""
                                  << "";
}

void tst_CefCoursewarePreviewFrame::events()
{
    QFETCH(bool, show);
    QFETCH(int, type);
    QFETCH(QString, event);
    QFETCH(QString, docType);
    CefCoursewarePreviewFrame preview(nullptr);
    preview.report(show, type);
    // A marker event after it: anything the call sent comes first.
    MetricpostManager::instance()->metricpost(QStringLiteral("marker"),
                                              *std::make_unique<QMap<QString, QString>>());
    QTRY_VERIFY(!m_analytics.events().isEmpty()
                && m_analytics.events().last().at(0).toString() == "marker");
    if (event.isEmpty()) {
        QCOMPARE(m_analytics.events().count(), 1);
        return;
    }
    QCOMPARE(m_analytics.events().count(), 2);
    QCOMPARE(m_analytics.events().first().at(0).toString(), event);
    QCOMPARE(m_analytics.events().first().at(1).value<Properties>(),
             (Properties{{"Doc_type", docType}}));
}

void tst_CefCoursewarePreviewFrame::failedPageRetriesTheSameAddress()
{
    m_server.route(kPath, droppedConnection);
    LogCapture log;
    CefCoursewarePreviewFrame preview(nullptr);
    preview.resize(600, 200);
    const QString address
            = QStringLiteral("%1?currentUrl=%2&slidesCount=4&currentPage=1")
                      .arg(m_server.url(kPath).toString(),
                           QStringLiteral("https%3A%2F%2Fcdn.example%2Fd%3Ftoken%3D") + kToken);
    preview.openUrl(address);
    QVERIFY(preview.webView());

    // The failure page offers Retry, not Close.
    const QString shown = QStringLiteral("getComputedStyle(document.getElementById('%1')).display");
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(preview.webAdapter(), shown.arg("retry")).toString(),
                              QStringLiteral("inline-block"),
                              kBrowserWaitMs);
    QCOMPARE(evalInPage(preview.webAdapter(), shown.arg("close")).toString(),
             QStringLiteral("none"));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral(
                                     "CefCoursewarePreviewFrame::courseware-preview-load-failed:")),
                             kBrowserWaitMs);

    m_server.route(kPath, 200, "<!DOCTYPE html><html><body>sorter</body></html>", "text/html");
    evalInPage(preview.webAdapter(), QStringLiteral("document.getElementById('retry').click(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(kPath).size(), 2, kBrowserWaitMs);
    QCOMPARE(preview.pageUrl(), address);
    QCOMPARE(log.count(QStringLiteral("CefCoursewarePreviewFrame::reload:"), QtCriticalMsg), 1);
    // The window's own lines mask the token of the address inside.
    for (const QString &line : log.messages())
        if (line.contains(QLatin1String("CefCoursewarePreviewFrame::")))
            QVERIFY2(!line.contains(kToken), qPrintable(line));
}

QTEST_MAIN(tst_CefCoursewarePreviewFrame)
#include "tst_cefcoursewarepreviewframe.moc"
