#include "logcapture.h"
#include "modules/cef-web-adapter/cefwebadapter.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QTcpServer>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

class tst_CefWebAdapter : public QObject
{
    Q_OBJECT

private slots:
    void nullViewIsRefused();
    void retryIsIgnoredWithinTheInterval();
    void retryIsAcceptedAfterTheInterval();
    void pageRequestsBecomeSignals();
    void badPageObjectNameIsNotRegistered();
    void failedPageOffersRetryInTheBrowser();
};

void tst_CefWebAdapter::nullViewIsRefused()
{
    LogCapture log;
    CefWebAdapter adapter(nullptr, QStringLiteral("webAdapter"));
    QVERIFY(log.contains(QStringLiteral("no browser view")));
    QVERIFY(!adapter.view());
    adapter.load(QStringLiteral("https://pages.test/"));
    adapter.eval(QStringLiteral("1"));
    QVERIFY(adapter.getUrl().isEmpty());
}

void tst_CefWebAdapter::retryIsIgnoredWithinTheInterval()
{
    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    QSignalSpy retried(adapter, &CefWebAdapter::signal_retry);
    LogCapture log;

    adapter->retry();
    adapter->retry();
    QCOMPARE(retried.count(), 1);
    QCOMPARE(log.count(QStringLiteral("can not retry")), 1);
}

void tst_CefWebAdapter::retryIsAcceptedAfterTheInterval()
{
    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    adapter->setRetryIntervalMs(50);
    QSignalSpy retried(adapter, &CefWebAdapter::signal_retry);

    adapter->retry();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QTRY_COMPARE((adapter->retry(), retried.count()), 2);
    QVERIFY(sinceFirst.elapsed() >= 50);
}

void tst_CefWebAdapter::pageRequestsBecomeSignals()
{
    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    QSignalSpy closed(adapter, &CefWebAdapter::signal_closeWindow);
    QSignalSpy resized(adapter, &CefWebAdapter::signal_resizeWindow);
    LogCapture log;

    adapter->closeWindow();
    QCOMPARE(closed.count(), 0);
    QTRY_COMPARE(closed.count(), 1);

    adapter->resizeWindow(0, 200);
    QVERIFY(log.contains(QStringLiteral("ignored the size")));
    adapter->resizeWindow(320, 200);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.first(), QVariantList({320, 200}));
}

void tst_CefWebAdapter::badPageObjectNameIsNotRegistered()
{
    CefWebViewOsr view;
    LogCapture log;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("web'); alert(1); ('"));
    QVERIFY(adapter->jsObjectName().isEmpty());
    QVERIFY(log.contains(QStringLiteral("no script identifier")));
}

void tst_CefWebAdapter::failedPageOffersRetryInTheBrowser()
{
    QCOMPARE(browserRegistered, 0);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString unanswered = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    adapter->setShowRetryButton(true);
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy retried(adapter, &CefWebAdapter::signal_retry);
    QSignalSpy finished(&view, &CefWebView::loadFinished);

    adapter->load(unanswered);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    // The failure page comes up in the browser and its Retry reaches the bridge.
    QTRY_VERIFY_WITH_TIMEOUT(view.url().startsWith(QLatin1String("data:text/html")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().value(0).toBool(), 60000);
    view.executeJavaScript(QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(retried.count(), 1, 60000);
    QCOMPARE(failed.count(), 1);
}

QTEST_MAIN(tst_CefWebAdapter)
#include "tst_cefwebadapter.moc"
