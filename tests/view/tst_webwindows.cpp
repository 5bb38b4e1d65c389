#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "uisupport.h"
#include "view/headview/dragedgebase.h"
#include "view/nimboworkbench/nimboworkbenchdragbar.h"
#include "view/nimboworkbench/nimboworkbenchmanager.h"
#include "view/nimboworkbench/nimboworkbenchview.h"
#include "view/nimboworkbench/nimboworkbenchwebadapter.h"
#include "view/showcefview/showcefview.h"
#include "view/showcefview/showcefviewadapter.h"
#include "view/showcefview/showcefviewdragbar.h"
#include "view/showcefview/showcefviewmanager.h"
#include "view/showcefview/showcefviewmask.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
// Records the clicks that reach it.
const char kPage[] = "<!DOCTYPE html><html><head><title>Page title</title></head>"
                     "<body style='margin:0;height:100vh'><script>window.clicks = [];"
                     "document.addEventListener('click',"
                     " e => clicks.push(e.clientX + ',' + e.clientY));</script></body></html>";
const char kOtherPage[] = "<!DOCTYPE html><html><head><title>Other</title></head></html>";

QString openRequest(const QJsonObject &request)
{
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// Also those closing and not yet deleted.
QList<ShowCefView *> webViewWindows()
{
    QList<ShowCefView *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ShowCefView *>(widget))
            windows.append(window);
    }
    return windows;
}

bool workbenchWindowsLeft()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget *widget) {
        return qobject_cast<NimboWorkbenchView *>(widget) != nullptr;
    });
}

QToolButton *button(QWidget *bar, const char *name)
{
    return bar->findChild<QToolButton *>(QLatin1String(name));
}

bool waitForLoad(CefWebView *view)
{
    QSignalSpy finished(view, &CefWebView::loadFinished);
    return finished.wait(kBrowserWaitMs);
}

} // namespace

// The free-standing web windows: web view windows that pages open, and the
// one workbench window, with real pages from the loopback in the real browser.
class tst_WebWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pagesOpenMoreWindows();
    void addressFollowsTheLanguage_data();
    void addressFollowsTheLanguage();
    void fullScreenRequest_data();
    void fullScreenRequest();
    void firstTitleWins_data();
    void firstTitleWins();
    void pageFixesTheSize();
    void loadingMaskFollowsTheWindow();

    void workbenchOpensOnce();
    void workbenchClosesByAnyPath_data();
    void workbenchClosesByAnyPath();
    void minimisedWorkbenchComesBackWithItsPage();
    void workbenchStripHandsPressesToThePage();

private:
    // A new web view window from the manager, its page loaded.
    ShowCefView *openWindow(QJsonObject request);
    NimboWorkbenchView *openWorkbench(const QString &path);
    QString pageUrl(const QString &path) const { return m_server.url(path).toString(); }

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
};

void tst_WebWindows::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_server.listen());
    // Never from the browser's cache: the requests tell which page loaded.
    const auto page = [](const QByteArray &html) {
        return [html](const HttpServer::Request &) {
            return HttpServer::Response{
                    200, html, {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}}, 0};
        };
    };
    m_server.route(QStringLiteral("/page"), page(kPage));
    m_server.route(QStringLiteral("/other"), page(kOtherPage));
}

void tst_WebWindows::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("ch"));
    m_server.clearRequests();
}

void tst_WebWindows::cleanup()
{
    ShowCefViewManager::instance()->uninit();
    NimboWorkbenchManager::instance()->uninit();
    // Every page goes before the next test, and before the browser at exit.
    QTRY_VERIFY_WITH_TIMEOUT(webViewWindows().isEmpty() && !workbenchWindowsLeft(), kBrowserWaitMs);
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

ShowCefView *tst_WebWindows::openWindow(QJsonObject request)
{
    if (!request.contains(QLatin1String("url")))
        request.insert(QStringLiteral("url"), pageUrl(QStringLiteral("/page")));
    const QList<ShowCefView *> before = webViewWindows();
    ShowCefViewManager::instance()->showView(openRequest(request));
    for (ShowCefView *window : webViewWindows()) {
        if (!before.contains(window)) {
            if (!waitForLoad(window->browserView()))
                return nullptr;
            return window;
        }
    }
    return nullptr;
}

NimboWorkbenchView *tst_WebWindows::openWorkbench(const QString &path)
{
    NimboWorkbenchManager::instance()->showView(pageUrl(path));
    NimboWorkbenchView *view = NimboWorkbenchManager::instance()->currentView();
    return view && waitForLoad(view) ? view : nullptr;
}

void tst_WebWindows::pagesOpenMoreWindows()
{
    ShowCefView *first = openWindow({});
    QVERIFY(first);

    // The page opens two more through its bridge.
    const QString other = openRequest({{"url", pageUrl("/other")}});
    evalInPage(first->pageAdapter(),
               QStringLiteral("webAdapter.open('%1'), webAdapter.open('%1'), 1").arg(other));
    QTRY_COMPARE_WITH_TIMEOUT(ShowCefViewManager::instance()->openCount(), 3, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_server.requests(QStringLiteral("/other")).size(), 2, kBrowserWaitMs);

    // The main window's close closes them all, each once.
    QList<QPointer<ShowCefView>> windows;
    for (ShowCefView *window : webViewWindows())
        windows.append(window);
    QCOMPARE(windows.size(), 3);
    LogCapture log;
    ShowCefViewManager::instance()->uninit();
    QCOMPARE(ShowCefViewManager::instance()->openCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(windows.cbegin(),
                                         windows.cend(),
                                         [](const QPointer<ShowCefView> &w) { return !w; }),
                             kBrowserWaitMs);
    QCOMPARE(log.count(QStringLiteral("ShowCefView::closeEvent end")), 3);
}

void tst_WebWindows::addressFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("en") << "en"
                        << "/page"
                        << "/page?lang=en&";
    QTest::newRow("ch") << "ch"
                        << "/page"
                        << "/page";
    QTest::newRow("en, after a query") << "en"
                                       << "/page?a=1"
                                       << "/page?a=1?lang=en&";
}

void tst_WebWindows::addressFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    QFETCH(QString, loaded);
    m_context->setParameter(QStringLiteral("language"), language);
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    LogCapture log;
    QVERIFY(openWindow({{"url", origin + path}}));
    QVERIFY2(log.contains(QStringLiteral("openUrl ") + origin + loaded),
             qPrintable(log.messages().filter("openUrl").join('\n')));
    QCOMPARE(m_server.requests(QStringLiteral("/page")).size(), 1);
}

void tst_WebWindows::fullScreenRequest_data()
{
    QTest::addColumn<QJsonValue>("fullscreen");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("the number 1") << QJsonValue(1) << true;
    QTest::newRow("the text 1") << QJsonValue("1") << true;
    QTest::newRow("0") << QJsonValue(0) << false;
    QTest::newRow("absent") << QJsonValue() << false;
}

void tst_WebWindows::fullScreenRequest()
{
    QFETCH(QJsonValue, fullscreen);
    QFETCH(bool, maximised);
    QJsonObject request;
    if (!fullscreen.isNull())
        request.insert(QStringLiteral("fullscreen"), fullscreen);
    ShowCefView *window = openWindow(request);
    QVERIFY(window);
    QToolButton *restore = button(window->dragBar(), "nimboWorkbenchResetButton");
    QToolButton *maximise = button(window->dragBar(), "nimboWorkbenchMaxButton");
    QVERIFY(restore && maximise);
    QTRY_COMPARE(window->isMaximized(), maximised);
    QCOMPARE(restore->isVisibleTo(window), maximised);
    QCOMPARE(maximise->isVisibleTo(window), !maximised);
    QCOMPARE(window->edgeResizer()->canDragEdge(), !maximised);

    // Restore brings back the normal window and its edges.
    if (maximised) {
        QTest::mouseClick(restore, Qt::LeftButton);
        QTRY_VERIFY(!window->isMaximized());
        QVERIFY(window->edgeResizer()->canDragEdge());
        QVERIFY(maximise->isVisibleTo(window));
    }
}

void tst_WebWindows::firstTitleWins_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the request's title") << "Homework"
                                         << "Homework";
    QTest::newRow("the page's first title") << ""
                                            << "Page title";
}

void tst_WebWindows::firstTitleWins()
{
    QFETCH(QString, requested);
    QFETCH(QString, shown);
    ShowCefView *window = openWindow({{"title", requested}});
    QVERIFY(window);
    QLabel *title = window->dragBar()->titleLabel();
    QTRY_COMPARE_WITH_TIMEOUT(title->text(), shown, kBrowserWaitMs);
    QSignalSpy titles(window->browserView(), &CefWebView::titleChanged);
    evalInPage(window->pageAdapter(), QStringLiteral("document.title = 'Later', 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty(), kBrowserWaitMs);
    QCOMPARE(title->text(), shown);
}

void tst_WebWindows::pageFixesTheSize()
{
    ShowCefView *window = openWindow({});
    QVERIFY(window);
    evalInPage(window->pageAdapter(), QStringLiteral("webAdapter.resizeWindow(800, 600), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(800, 600), kBrowserWaitMs);
    QCOMPARE(window->minimumSize(), QSize(800, 600));
    QCOMPARE(window->maximumSize(), QSize(800, 600));
    QCOMPARE(window->styleSheet(), QStringLiteral("#ShowCefView{background-color:#EBEDF0;};"));
}

void tst_WebWindows::loadingMaskFollowsTheWindow()
{
    // Looked at before the page loads: the mask shows for two seconds only.
    ShowCefViewManager::instance()->showView(
            openRequest({{"url", pageUrl("/page")}, {"loadingTime", "true"}}));
    ShowCefView *window = webViewWindows().value(0);
    QVERIFY(window);
    ShowCefViewMask *mask = window->loadingMask();
    QVERIFY(mask);
    QCOMPARE(mask->showTime(), 2);
    QVERIFY(mask->isVisible());
    CefWebView *page = window->browserView();
    const auto overThePage = [&] {
        return mask->geometry() == QRect(page->mapToGlobal(QPoint(0, 0)), page->size());
    };
    QVERIFY(overThePage());
    window->move(window->pos() + QPoint(30, 20));
    QTRY_VERIFY(overThePage());
    QTRY_VERIFY_WITH_TIMEOUT(!mask->isVisible(), 20000);

    // A window asked without the mask makes none.
    ShowCefView *plain = openWindow({});
    QVERIFY(plain);
    QVERIFY(!plain->loadingMask());
}

void tst_WebWindows::workbenchOpensOnce()
{
    NimboWorkbenchManager *manager = NimboWorkbenchManager::instance();
    QVERIFY(!manager->IsOpen());
    NimboWorkbenchView *view = openWorkbench(QStringLiteral("/page"));
    QVERIFY(view);
    QVERIFY(manager->IsOpen());
    QVERIFY(view->isVisible());
    QCOMPARE(view->objectName(), QStringLiteral("nimboworkbench"));
    QCOMPARE(view->styleSheet(),
             QStringLiteral("#NimboWorkbench{border:1px solid rgb(69,73,92);background-color:rgb("
                            "59,63,82);};"));

    // Another address while it shows only raises it.
    manager->showView(pageUrl(QStringLiteral("/other")));
    QCOMPARE(manager->currentView(), view);
    QVERIFY(view->url().endsWith(QLatin1String("/page")));
    QVERIFY(m_server.requests(QStringLiteral("/other")).isEmpty());
}

void tst_WebWindows::workbenchClosesByAnyPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("close button") << "button";
    QTest::newRow("the page's own close") << "page";
    QTest::newRow("the start page's request") << "request";
    QTest::newRow("the main window's close") << "main window";
}

void tst_WebWindows::workbenchClosesByAnyPath()
{
    QFETCH(QString, path);
    NimboWorkbenchManager *manager = NimboWorkbenchManager::instance();
    QPointer<NimboWorkbenchView> view = openWorkbench(QStringLiteral("/page"));
    QVERIFY(view);
    if (path == QLatin1String("button"))
        QTest::mouseClick(button(view->dragBar(), "NimboWorkbenchCloseButton"), Qt::LeftButton);
    else if (path == QLatin1String("page"))
        view->executeJavaScript(QStringLiteral("window.close()"));
    else if (path == QLatin1String("request"))
        manager->close();
    else
        manager->uninit();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->IsOpen(), kBrowserWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kBrowserWaitMs);

    // The next request builds a new window.
    QVERIFY(openWorkbench(QStringLiteral("/other")));
    QVERIFY(manager->IsOpen());
}

void tst_WebWindows::minimisedWorkbenchComesBackWithItsPage()
{
    NimboWorkbenchView *view = openWorkbench(QStringLiteral("/page"));
    QVERIFY(view);
    QTest::mouseClick(button(view->dragBar(), "nimboWorkbenchMinimizeButton"), Qt::LeftButton);
    QTRY_VERIFY(view->isMinimized());
    QVERIFY(!view->headerContainer()->isVisible());

    NimboWorkbenchManager::instance()->showView(pageUrl(QStringLiteral("/other")));
    QTRY_VERIFY(!view->isMinimized());
    QVERIFY(view->url().endsWith(QLatin1String("/page")));
    QVERIFY(m_server.requests(QStringLiteral("/other")).isEmpty());
}

void tst_WebWindows::workbenchStripHandsPressesToThePage()
{
    NimboWorkbenchView *view = openWorkbench(QStringLiteral("/page"));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->resize(1200, 700);
    QWidget *strip = view->headerContainer();
    QTRY_COMPARE(strip->geometry(), QRect(0, 0, 1200, 32));
    QVERIFY(strip->isVisible());

    // A press on the strip, away from the buttons, is a click on the page.
    QWidget *bar = view->dragBar();
    const QPoint empty(100, 16);
    QVERIFY(!bar->childAt(bar->mapFrom(strip, empty)));
    const QString clicks = QStringLiteral("window.clicks.join(';')");
    QTRY_VERIFY_WITH_TIMEOUT(
            (QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFrom(strip, empty)),
             QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(strip, empty)),
             evalInPage(view->pageAdapter(), clicks).toString().contains("100,16")),
            30000);

    // A press on a button is the button's.
    const int before = evalInPage(view->pageAdapter(), "window.clicks.length").toInt();
    QTest::mousePress(button(bar, "nimboWorkbenchRefreshButton"), Qt::LeftButton);
    QCOMPARE(evalInPage(view->pageAdapter(), "window.clicks.length").toInt(), before);
}

QTEST_MAIN(tst_WebWindows)
#include "tst_webwindows.moc"
