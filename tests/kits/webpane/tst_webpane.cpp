#include "httpserver.h"
#include "logcapture.h"
#include "pagefixture.h"
#include "testenvironment.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QJsonDocument>
#include <QMainWindow>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <memory>

static const int browserRegistered = registerBrowserForTest();

namespace {

const int kLoadTimeoutMs = 60000;

// Runs expression in the page and gives its value as JSON text, so that
// null, undefined and strings are told apart.
QString jsonOf(CefWebView *view, RecordingBridge *bridge, const QString &expression)
{
    const QVariant value = evaluate(
            view,
            bridge,
            QStringLiteral("(function () { var v = (%1); return v === undefined ? 'undefined' "
                           ": JSON.stringify(v); })()")
                    .arg(expression));
    return value.toString();
}

} // namespace

class tst_Webpane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pageCallsAndAnswers_data();
    void pageCallsAndAnswers();
    void actingCallsArriveWithTypesInOrder();
    void evalAsyncAnswersOnce();
    void loadReportsItsProgress();
    void unansweredAddressFails();
    void endedPageProcessFailsTheLoad();
    void pageClosesItsWindow();
    void framesOfOtherOriginsAreRefused_data();
    void framesOfOtherOriginsAreRefused();
    void callsDuringUnloadDoNotBlock();
    void titleBarIsInjectedOncePerPage();
    void loadStringShowsTheText();
    void printToPdfWritesAFile();
    void autoResizeFollowsTheContent();
    void pageCallsAreNotLogged();
    void unseenPageLetsItsRendererGo_data();
    void unseenPageLetsItsRendererGo();
    void openPagesNameTheirWindows();

private:
    std::unique_ptr<CefWebViewOsr> makeView(RecordingBridge **bridge);
    bool loadAndWait(CefWebView *view, const QUrl &url);

    HttpServer m_server;
    HttpServer m_otherOrigin;
    std::unique_ptr<CefWebViewOsr> m_view;
    RecordingBridge *m_bridge = nullptr;
};

void tst_Webpane::initTestCase()
{
    QVERIFY(browserRegistered == 0);
    QVERIFY(m_server.listen());
    QVERIFY(m_otherOrigin.listen());
    m_server.route(QStringLiteral("/page"),
                   200,
                   htmlPage(QStringLiteral("Fixture page"), QStringLiteral("<p>page</p>")),
                   "text/html");
    m_view = makeView(&m_bridge);
    m_bridge->Register(
            "tools",
            "add",
            [](const QList<QVariant> &args, std::string &result) {
                result = QString::number(args.value(0).toInt() + args.value(1).toInt())
                                 .toStdString();
                return true;
            },
            false);
    m_bridge->Register(
            "tools",
            "refuse",
            [](const QList<QVariant> &, std::string &result) {
                result = "never seen";
                return false;
            },
            false);
    QVERIFY(loadAndWait(m_view.get(), m_server.url(QStringLiteral("/page"))));
}

void tst_Webpane::cleanupTestCase()
{
    m_view.reset();
}

std::unique_ptr<CefWebViewOsr> tst_Webpane::makeView(RecordingBridge **bridge)
{
    auto view = std::make_unique<CefWebViewOsr>();
    view->resize(400, 300);
    *bridge = new RecordingBridge;
    view->setup(*bridge);
    (*bridge)->RegisterJsObject(QStringLiteral("webAdapter"));
    return view;
}

bool tst_Webpane::loadAndWait(CefWebView *view, const QUrl &url)
{
    QSignalSpy finished(view, &CefWebView::loadFinished);
    view->load(url.toString());
    if (!finished.wait(kLoadTimeoutMs))
        return false;
    return finished.last().value(0).toBool();
}

void tst_Webpane::pageCallsAndAnswers_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("json");

    const QString raw = QStringLiteral(
            "prompt('classdesk-bridge:answer', JSON.stringify({o: %1, f: %2, a: []}))");
    QTest::newRow("tagged query") << "webAdapter.echo('abc')"
                                  << "\"abc\"";
    QTest::newRow("argument and value over 10240 characters")
            << "webAdapter.echo('x'.repeat(20000) + 'end')"
            << "\"" + QString(20000, QLatin1Char('x')) + "end\"";
    QTest::newRow("quotes and NUL arrive whole")
            << "webAdapter.echo('a\\u0000\"b\\'c') === 'a\\u0000\"b\\'c'"
            << "true";
    QTest::newRow("untagged slot is not offered") << "typeof webAdapter.untagged"
                                                  << "\"undefined\"";
    QTest::newRow("untagged slot called by hand")
            << raw.arg(QStringLiteral("'webAdapter'"), QStringLiteral("'untagged'")) << "null";
    QTest::newRow("unregistered object") << "typeof hiddenObject"
                                         << "\"undefined\"";
    QTest::newRow("unregistered object called by hand")
            << raw.arg(QStringLiteral("'hiddenObject'"), QStringLiteral("'echo'")) << "null";
    QTest::newRow("malformed payload") << "prompt('classdesk-bridge:answer', '{not json')"
                                       << "null";
    QTest::newRow("registered function answers") << "tools.add(2, 3)"
                                                 << "\"5\"";
    QTest::newRow("handler declining gives null") << "tools.refuse()"
                                                  << "null";
    QTest::newRow("caller origin of the page") << "webAdapter.caller() === location.origin"
                                               << "true";
}

void tst_Webpane::pageCallsAndAnswers()
{
    QFETCH(QString, expression);
    QFETCH(QString, json);
    QCOMPARE(jsonOf(m_view.get(), m_bridge, expression), json);
    QCOMPARE(m_bridge->untaggedCalls, 0);
}

void tst_Webpane::actingCallsArriveWithTypesInOrder()
{
    m_bridge->records.clear();
    QList<QVariantList> noted;
    m_bridge->Register(
            "tools",
            "note",
            [&noted](const QList<QVariant> &args, std::string &) {
                noted.append(args);
                return true;
            },
            true);

    // The query after the acting call sees it done.
    QCOMPARE(jsonOf(m_view.get(),
                    m_bridge,
                    "[webAdapter.record(7.0, 'seven', true, {k: [1, 2]}), "
                    "tools.note('hello', 3), webAdapter.recordCount()]"),
             QStringLiteral("[null,null,\"1\"]"));
    QCOMPARE(m_bridge->records.size(), 1);
    const QVariantList record = m_bridge->records.first();
    QCOMPARE(record.value(0).userType(), int(QMetaType::Int));
    QCOMPARE(record.value(0).toInt(), 7);
    QCOMPARE(record.value(1), QVariant(QStringLiteral("seven")));
    QCOMPARE(record.value(2), QVariant(true));
    QCOMPARE(record.value(3).toMap().value(QStringLiteral("k")).toList(), QVariantList({1, 2}));
    QTRY_COMPARE(noted.size(), 1);
    QCOMPARE(noted.first(), QVariantList({QStringLiteral("hello"), 3}));

    // Arguments that do not fit refuse the call; missing ones are defaults.
    evaluate(m_view.get(), m_bridge, "webAdapter.record('not a number', 'x', false, {})");
    evaluate(m_view.get(), m_bridge, "webAdapter.record(2)");
    QTRY_COMPARE(m_bridge->records.size(), 2);
    QCOMPARE(m_bridge->records.last(), QVariantList({2, QString(), false, QVariantMap()}));
}

void tst_Webpane::evalAsyncAnswersOnce()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QCOMPARE(view->evalAsync(QStringLiteral("1")), 0u);

    m_bridge->responses.clear();
    const uint32_t first = m_view->evalAsync(QStringLiteral("6 * 7"));
    const uint32_t second = m_view->evalAsync(QStringLiteral("document.title"));
    QVERIFY(first != 0);
    QVERIFY(second != 0 && second != first);
    QTRY_COMPARE(m_bridge->responses.size(), 2);
    QCOMPARE(m_bridge->responses.at(0).id, first);
    QCOMPARE(m_bridge->responses.at(0).value.toInt(), 42);
    QCOMPARE(m_bridge->responses.at(1).id, second);
    QCOMPARE(m_bridge->responses.at(1).value.toString(), QStringLiteral("Fixture page"));
    QVERIFY(m_bridge->responses.at(0).onGuiThread);

    // Scripts without an answer still run.
    m_view->executeJavaScript(QStringLiteral("window.ranBy = 'execute'"));
    m_view->eval(QStringLiteral("window.ranBy += ' eval'"));
    QCOMPARE(evaluate(m_view.get(), m_bridge, QStringLiteral("window.ranBy")).toString(),
             QStringLiteral("execute eval"));
    QCOMPARE(m_bridge->responses.size(), 3);
}

void tst_Webpane::loadReportsItsProgress()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QVERIFY(view->url().isEmpty());
    QSignalSpy started(view.get(), &CefWebView::loadStarted);
    QSignalSpy progress(view.get(), &CefWebView::loadProgress);
    QSignalSpy urls(view.get(), &CefWebView::urlChanged);
    QSignalSpy titles(view.get(), &CefWebView::titleChanged);
    const QUrl url = m_server.url(QStringLiteral("/page"));

    QVERIFY(loadAndWait(view.get(), url));
    QCOMPARE(started.count(), 1);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().value(0).toInt(), 100);
    QVERIFY(!urls.isEmpty());
    QCOMPARE(urls.last().value(0).toString(), url.toString());
    QTRY_VERIFY(!titles.isEmpty());
    QCOMPARE(titles.last().value(0).toString(), QStringLiteral("Fixture page"));
    QCOMPARE(view->url(), url.toString());

    view->reload();
    QTRY_COMPARE(started.count(), 2);
}

void tst_Webpane::unansweredAddressFails()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QVERIFY(!loadAndWait(view.get(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
}

void tst_Webpane::endedPageProcessFailsTheLoad()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page"))));
    QSignalSpy finished(view.get(), &CefWebView::loadFinished);
    LogCapture log;
    view->load(QStringLiteral("chrome://crash"));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("the page's process ended")), 60000);
    QTRY_VERIFY(!finished.isEmpty() && !finished.last().value(0).toBool());
}

void tst_Webpane::pageClosesItsWindow()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page"))));
    QSignalSpy closed(view.get(), &CefWebView::closeWindow);
    QVERIFY(!view->is_closing());

    view->executeJavaScript(QStringLiteral("window.close()"));
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(view->is_closing());
    // A closing view loads nothing and closes once.
    view->close();
    view->load(m_server.url(QStringLiteral("/page")).toString());
    QTest::qWait(0);
    QCOMPARE(closed.count(), 1);
}

void tst_Webpane::framesOfOtherOriginsAreRefused_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("other origin") << false;
    QTest::newRow("origin the bridge accepts") << true;
}

void tst_Webpane::framesOfOtherOriginsAreRefused()
{
    QFETCH(bool, accepted);
    // The frame asks its own question and hands the answer to the page.
    m_otherOrigin.route(QStringLiteral("/frame"),
                        200,
                        htmlPage(QStringLiteral("frame"),
                                 QStringLiteral("<script>webAdapter.record(1, 'frame', true, {});"
                                                "parent.postMessage(JSON.stringify("
                                                "webAdapter.caller()), '*');</script>")),
                        "text/html");
    m_server.route(QStringLiteral("/framed"),
                   200,
                   htmlPage(QStringLiteral("framed"),
                            QStringLiteral("<script>window.addEventListener('message', function "
                                           "(e) { window.frameAnswer = e.data; });</script>"
                                           "<iframe src=\"%1\"></iframe>")
                                    .arg(m_otherOrigin.url(QStringLiteral("/frame")).toString())),
                   "text/html");

    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    const QUrl frameOrigin = QUrl(m_otherOrigin.url().toString(QUrl::RemovePath));
    if (accepted)
        bridge->acceptedOrigin = frameOrigin;
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/framed"))));

    QString answer;
    QTRY_VERIFY(
            (answer = evaluate(view.get(), bridge, QStringLiteral("window.frameAnswer")).toString(),
             !answer.isEmpty()));
    if (accepted) {
        QCOMPARE(answer, "\"" + frameOrigin.toString() + "\"");
        QTRY_COMPARE(bridge->records.size(), 1);
    } else {
        QCOMPARE(answer, QStringLiteral("null"));
        QCOMPARE(bridge->records.size(), 0);
    }
}

void tst_Webpane::callsDuringUnloadDoNotBlock()
{
    m_server.route(QStringLiteral("/leaving"),
                   200,
                   htmlPage(QStringLiteral("leaving"),
                            QStringLiteral("<script>function call() { webAdapter.echo('x'); "
                                           "webAdapter.record(1, 'gone', true, {}); }"
                                           "addEventListener('beforeunload', call);"
                                           "addEventListener('pagehide', call);"
                                           "addEventListener('unload', call);</script>")),
                   "text/html");
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/leaving"))));
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page"))));
    QCOMPARE(evaluate(view.get(), bridge, QStringLiteral("document.title")).toString(),
             QStringLiteral("Fixture page"));
}

void tst_Webpane::titleBarIsInjectedOncePerPage()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    view->set_inject_title_bar(true,
                               "if (!document.getElementById('bar')) {"
                               " var div = document.createElement('div'); div.id = 'bar';"
                               " document.body.appendChild(div); }"
                               "window.injections = (window.injections || 0) + 1;");
    const QString count
            = QStringLiteral("document.querySelectorAll('#bar').length + '/' + window.injections");

    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page"))));
    QCOMPARE(evaluate(view.get(), bridge, count).toString(), QStringLiteral("1/1"));
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page?again"))));
    QCOMPARE(evaluate(view.get(), bridge, count).toString(), QStringLiteral("1/1"));

    view->set_inject_title_bar(false, std::string());
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/page"))));
    QCOMPARE(evaluate(view.get(), bridge, count).toString(), QStringLiteral("0/undefined"));
}

void tst_Webpane::loadStringShowsTheText()
{
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    QSignalSpy finished(view.get(), &CefWebView::loadFinished);
    QSignalSpy titles(view.get(), &CefWebView::titleChanged);
    view->loadString(QString::fromUtf8(htmlPage(QStringLiteral("Written"),
                                                QStringLiteral("<p id=\"text\">written</p>"))),
                     m_server.url(QStringLiteral("/written")).toString());
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QCOMPARE(finished.last().value(0).toBool(), true);
    QTRY_COMPARE(titles.last().value(0).toString(), QStringLiteral("Written"));
    QCOMPARE(jsonOf(view.get(),
                    bridge,
                    "[document.getElementById('text').textContent, webAdapter.echo('bridge')]"),
             QStringLiteral("[\"written\",\"bridge\"]"));
}

void tst_Webpane::printToPdfWritesAFile()
{
    const QString path = TestEnvironment::freshDir(QStringLiteral("pdf")) + "/page.pdf";
    QSignalSpy printed(m_view.get(), &CefWebView::pdfPrinted);
    m_view->printToPDF(path);
    QVERIFY(printed.wait(kLoadTimeoutMs));
    QCOMPARE(printed.first(), QVariantList({path, true}));

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(pdfinfo.waitForFinished(30000));
    QCOMPARE(pdfinfo.exitCode(), 0);
    QVERIFY(pdfinfo.readAllStandardOutput().contains("Pages:"));

    // A page of the content's size, in points; the view's picture and the
    // receiver come back, then the end of the print.
    const QString sized = path + ".sized.pdf";
    QObject receiver;
    QList<QVariantList> calls;
    QSignalSpy finished(m_view.get(), &CefWebView::pdfPrintFinished);
    const auto record = [&calls](const QImage &image, bool ok, QPointer<QObject> to) {
        calls << QVariantList{!image.isNull(), ok, QVariant::fromValue(to.data())};
    };
    m_view->printToPDF(sized, 800, 400, record, &receiver);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kLoadTimeoutMs);
    const QVariantList printedCall{true, true, QVariant::fromValue(&receiver)};
    QCOMPARE(calls, QList<QVariantList>{printedCall});
    pdfinfo.start(QStringLiteral("pdfinfo"), {sized});
    QVERIFY(pdfinfo.waitForFinished(30000));
    QVERIFY(pdfinfo.readAllStandardOutput().simplified().contains("Page size: 600 x 300 pts"));

    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> empty = makeView(&bridge);
    QSignalSpy notPrinted(empty.get(), &CefWebView::pdfPrinted);
    QSignalSpy emptyFinished(empty.get(), &CefWebView::pdfPrintFinished);
    empty->printToPDF(path + ".none");
    QVERIFY(notPrinted.wait(kLoadTimeoutMs));
    QCOMPARE(notPrinted.first(), QVariantList({path + ".none", false}));
    calls.clear();
    empty->printToPDF(sized + ".none", 800, 400, record, &receiver);
    QTRY_COMPARE_WITH_TIMEOUT(emptyFinished.size(), 2, kLoadTimeoutMs);
    const QVariantList refusedCall{false, false, QVariant::fromValue(&receiver)};
    QCOMPARE(calls, QList<QVariantList>{refusedCall});
}

void tst_Webpane::autoResizeFollowsTheContent()
{
    m_server.route(QStringLiteral("/box"),
                   200,
                   htmlPage(QStringLiteral("box"),
                            QStringLiteral("<div style=\"width:300px;height:150px\"></div>")),
                   "text/html");
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    view->resize(100, 100);
    view->show();
    QSignalSpy sized(view.get(), &CefWebView::sizeChanged);
    view->setAutoResizeEnabled(true, QSize(50, 50), QSize(250, 400));
    QVERIFY(loadAndWait(view.get(), m_server.url(QStringLiteral("/box"))));
    QTRY_COMPARE(view->size(), QSize(250, 150));
    QCOMPARE(sized.last().value(0).toSize(), QSize(250, 150));
}

void tst_Webpane::pageCallsAreNotLogged()
{
    LogCapture log;
    const QString secret = QStringLiteral("token-5f1c9e");
    evaluate(m_view.get(),
             m_bridge,
             QStringLiteral("[webAdapter.echo('%1'), webAdapter.record('%1', '%1', true, {}),"
                            " prompt('classdesk-bridge:answer', '{\"o\": \"x%1\"')]")
                     .arg(secret));
    m_view->executeJavaScript(QStringLiteral("console.log('%1')").arg(secret));
    evaluate(m_view.get(), m_bridge, QStringLiteral("1"));
    QVERIFY(!log.messages().join('\n').contains(secret));
}

void tst_Webpane::unseenPageLetsItsRendererGo_data()
{
    QTest::addColumn<bool>("askedBeforeTheLoad");
    QTest::newRow("asked before the load") << true;
    QTest::newRow("asked once loaded") << false;
}

void tst_Webpane::unseenPageLetsItsRendererGo()
{
    QFETCH(bool, askedBeforeTheLoad);
    // The fixture's page is the one other page; renderers of earlier tests'
    // views end a little after them.
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 1, kLoadTimeoutMs);
    RecordingBridge *bridge = nullptr;
    std::unique_ptr<CefWebViewOsr> view = makeView(&bridge);
    const QUrl url = m_server.url(QStringLiteral("/page"));
    if (askedBeforeTheLoad)
        view->releaseUntilShown();
    QVERIFY(loadAndWait(view.get(), url));
    if (!askedBeforeTheLoad) {
        QCOMPARE(rendererProcessCount(), 2);
        view->releaseUntilShown();
    }

    QTRY_VERIFY(view->isPageReleased());
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 1, kLoadTimeoutMs);
    QCOMPARE(view->url(), url.toString());
    // Reloaded unseen, it loads and lets go again.
    QSignalSpy finished(view.get(), &CefWebView::loadFinished);
    view->reload();
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QTRY_VERIFY(view->isPageReleased());
    // Nothing runs in it meanwhile: a query is answered null.
    const uint32_t id = view->evalAsync(QStringLiteral("6 * 7"));
    QTRY_COMPARE(bridge->responses.size(), 1);
    QCOMPARE(bridge->responses.first().id, id);
    QVERIFY(bridge->responses.first().value.isNull());

    // Shown, the page loads again from its address and speaks its bridge.
    view->show();
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QVERIFY(finished.last().value(0).toBool());
    QVERIFY(!view->isPageReleased());
    // The renderer the unseen reload let go may still be ending.
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 2, kLoadTimeoutMs);
    QCOMPARE(view->url(), url.toString());
    QCOMPARE(evaluate(view.get(), bridge, QStringLiteral("webAdapter.echo('back')")).toString(),
             QStringLiteral("back"));

    // Once seen, it keeps running when it is hidden and loads again.
    view->hide();
    view->reload();
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QTest::qWait(100);
    QVERIFY(!view->isPageReleased());
    QCOMPARE(evaluate(view.get(), bridge, QStringLiteral("6 * 7")).toInt(), 42);
}

// What the exit asks before it ends the web engine: a view holds a page from
// its first load (or createBrowser) until it is deleted, named by the window
// that shows it.
void tst_Webpane::openPagesNameTheirWindows()
{
    // The fixture's own view, a top-level window of its own.
    QCOMPARE(CefWebView::windowsWithPages(), QStringList{"CefWebViewOsr"});
    QMainWindow window;
    auto *inWindow = new CefWebView(&window);
    QCOMPARE(CefWebView::windowsWithPages().size(), 1);
    inWindow->createBrowser();
    QStringList expected{"CefWebViewOsr", "QMainWindow"};
    QStringList open = CefWebView::windowsWithPages();
    std::sort(open.begin(), open.end());
    QCOMPARE(open, expected);
    delete inWindow;
    QCOMPARE(CefWebView::windowsWithPages(), QStringList{"CefWebViewOsr"});
}

QTEST_MAIN(tst_Webpane)
#include "tst_webpane.moc"
