#include "httpserver.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/mainwindow.h"
#include "view/popup/webonlinetestpopup.h"

#include <cefmanager.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const QByteArray kPage = "<!DOCTYPE html><html><body>test</body></html>";

// Waits until the page at path can call its bridge.
bool bridgeReady(CefWebAdapter *adapter, const QString &path)
{
    const QString ready = QStringLiteral("location.pathname === '%1' && typeof webAdapter === "
                                         "'object' && typeof webAdapter.retry === 'function'")
                                  .arg(path);
    return QTest::qWaitFor([&] { return evalInPage(adapter, ready).toBool(); }, 60000);
}

} // namespace

/*
 * The online-test strip in a real browser: what the page may ask of it
 * (load again, another page, close) and when it shows.
 */
class tst_WebOnlineTestPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageAsksToLoadAgain();
    void anotherPageGetsAViewOfItsOwn();
    void pageClosesTheStrip();
    void staysHiddenWhileTheMainWindowIsMinimised();

private:
    WebOnlineTestPopup *openStrip();

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WebOnlineTest> m_test;
    QPointer<WebOnlineTestPopup> m_strip;
};

void tst_WebOnlineTestPopup::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/a.html"), 200, kPage, "text/html");
    m_server.route(QStringLiteral("/b.html"), 200, kPage, "text/html");
}

void tst_WebOnlineTestPopup::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_window = std::make_unique<MainWindow>();
    m_test = std::make_unique<WebOnlineTest>();
}

void tst_WebOnlineTestPopup::cleanup()
{
    if (m_strip)
        m_strip->closePopup();
    QTRY_VERIFY_WITH_TIMEOUT(m_strip.isNull(), 60000);
    m_test.reset();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

WebOnlineTestPopup *tst_WebOnlineTestPopup::openStrip()
{
    m_strip = new WebOnlineTestPopup(m_test.get(), m_window.get());
    m_strip->setFixedSize(400, 200);
    m_strip->openUrl(m_server.url(QStringLiteral("/a.html")).toString());
    m_strip->run();
    return m_strip;
}

void tst_WebOnlineTestPopup::pageAsksToLoadAgain()
{
    openStrip();
    QCOMPARE(m_strip->windowLevel(), 6);
    CefWebOnlineTestAdapter *adapter = m_strip->webAdapter();
    QVERIFY(bridgeReady(adapter, QStringLiteral("/a.html")));
    QCOMPARE(evalInPage(adapter, QStringLiteral("window.mark = 1")).toInt(), 1);

    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.retry(), 1")).toInt(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(
            evalInPage(adapter, QStringLiteral("window.mark === undefined")).toBool(), 60000);
    QCOMPARE(m_strip->webAdapter(), adapter);
}

void tst_WebOnlineTestPopup::anotherPageGetsAViewOfItsOwn()
{
    openStrip();
    QPointer<CefWebOnlineTestAdapter> first = m_strip->webAdapter();
    QVERIFY(bridgeReady(first, QStringLiteral("/a.html")));
    const QString next = m_server.url(QStringLiteral("/b.html")).toString();

    emit first->signal_loadNewPage(next);

    QTRY_VERIFY(first.isNull());
    CefWebOnlineTestAdapter *second = m_strip->webAdapter();
    QVERIFY(second);
    QCOMPARE(m_strip->url(), next);
    QVERIFY(bridgeReady(second, QStringLiteral("/b.html")));
}

void tst_WebOnlineTestPopup::pageClosesTheStrip()
{
    openStrip();
    QSignalSpy closed(m_strip.data(), &WebOnlineTestPopup::signal_close);
    QVERIFY(m_strip->isVisible());
    QVERIFY(bridgeReady(m_strip->webAdapter(), QStringLiteral("/a.html")));

    // No answer comes back from a page that closes.
    m_strip->webAdapter()->eval(QStringLiteral("webAdapter.closeWindow()"));

    QTRY_COMPARE(closed.count(), 1);
    // Out of sight at once; gone once its browser view has closed.
    QVERIFY(!m_strip || m_strip->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(m_strip.isNull(), 60000);
    QCOMPARE(closed.count(), 1);
}

void tst_WebOnlineTestPopup::staysHiddenWhileTheMainWindowIsMinimised()
{
    m_window->showMinimized();
    QVERIFY(m_window->isMinimized());

    openStrip();

    QVERIFY(m_strip->isHidden());
}

QTEST_MAIN(tst_WebOnlineTestPopup)
#include "tst_webonlinetestpopup.moc"
