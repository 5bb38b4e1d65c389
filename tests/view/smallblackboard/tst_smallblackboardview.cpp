#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/utility.h"
#include "view/smallblackboard/smallblackboarddownloader.h"
#include "view/smallblackboard/smallblackboardmanager.h"
#include "view/smallblackboard/smallblackboardview.h"
#include "view/smallblackboard/smallblackboardwebadapter.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QtTest>

#include <functional>
#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

using DownloaderStep = std::function<void(SmallBlackBoardDownloader *)>;
Q_DECLARE_METATYPE(DownloaderStep)

namespace {

const int kBrowserWaitMs = 60000;
const char kCoursewarePage[] = "<!DOCTYPE html><html><body>courseware</body></html>";

QString pageArgument(const QJsonObject &values)
{
    return encodeUrl(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool processRuns(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QList<smallblackBoardView *> offlineWindows()
{
    QList<smallblackBoardView *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<smallblackBoardView *>(widget))
            windows.append(window);
    }
    return windows;
}

} // namespace

// The offline courseware: the manager's page scripts, its windows, and the
// local courseware server it starts, with real pages in the browser.
class tst_SmallBlackBoardView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void downloaderStepsBecomePageScripts_data();
    void downloaderStepsBecomePageScripts();
    void withoutBridgeScriptsAreDroppedButTheTipShows();
    void lastUpdateTimeAnswersLater();

    void localWindowsShareOneServerAndShowTheCourseware();
    void serverThatCannotStartStillOpensTheWindow();
    void pageAddressFollowsTheLanguage_data();
    void pageAddressFollowsTheLanguage();
    void argumentWithoutPageClosesTheWindow();

private:
    smallblackBoardManager *manager() const { return smallblackBoardManager::instance(); }
    SmallBlackBoardDownloader *downloader() const { return SmallBlackBoardDownloader::instance(); }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<RecordingView> m_startPage;
    QString m_program;
    quint16 m_port = 0;
    HttpServer m_pages;
};

void tst_SmallBlackBoardView::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    loadShippedUiTables(QStringLiteral("en"));
    // The client starts the server from its own folder.
    m_program = QCoreApplication::applicationDirPath() + QLatin1String("/loaclwebserver");
    QFile::remove(m_program);
    QVERIFY(QFile::copy(qEnvironmentVariable("CLASSDESK_LOACLWEBSERVER"), m_program));
    m_port = freePort();
    manager()->setServerPort(m_port);
    QVERIFY(m_pages.listen());
    m_pages.route(QStringLiteral("/page"), [](const HttpServer::Request &) {
        return HttpServer::Response{200,
                                    kCoursewarePage,
                                    {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}},
                                    0};
    });
}

void tst_SmallBlackBoardView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("ch"));
    m_startPage = std::make_unique<RecordingView>();
    new CefClientWebAdapter(m_startPage.get(), QStringLiteral("webAdapter"));
    m_pages.clearRequests();
}

void tst_SmallBlackBoardView::cleanup()
{
    manager()->uninit();
    QTRY_VERIFY_WITH_TIMEOUT(offlineWindows().isEmpty(), kBrowserWaitMs);
    m_startPage.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_SmallBlackBoardView::downloaderStepsBecomePageScripts_data()
{
    using D = SmallBlackBoardDownloader;
    QTest::addColumn<DownloaderStep>("step");
    QTest::addColumn<QString>("script");

    QTest::newRow("newest") << DownloaderStep([](D *d) { Q_EMIT d->signal_isNewest(); })
                            << "window.coursewareIsNewest();";
    QTest::newRow("list failed") << DownloaderStep([](D *d) { Q_EMIT d->signal_getFileListFail(); })
                                 << "window.coursewareGetFileListFail();";
    QTest::newRow("batch begins") << DownloaderStep([](D *d) { Q_EMIT d->signal_downLoadBegin(); })
                                  << "window.coursewareDownLoadBegin();";
    QTest::newRow("batch done") << DownloaderStep([](D *d) { Q_EMIT d->signal_downLoaded(); })
                                << "window.coursewareDownLoaded();";
    QTest::newRow("file begins") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_fileDownLoadBegin("package2");
    }) << "window.coursewareFileDownLoadBegin('package2');";
    QTest::newRow("quote in a name")
            << DownloaderStep([](D *d) { Q_EMIT d->signal_fileDownLoadSuc("Tom's');alert(1);//"); })
            << R"(window.coursewareFileDownLoadSuc('Tom\'s\');alert(1);//');)";
    QTest::newRow("progress") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_fileDownloadProgess("Lesson", "1.5MB/S", "42");
    }) << "window.coursewareFileDownloadProgess('Lesson','1.5MB/S',42);";
    QTest::newRow("failed file") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_fileDownLoadFail("package3", 0, "");
    }) << "window.coursewareFileDownLoadFail('package3',0,'');";
    // A line break goes on the next line of the same string.
    QTest::newRow("error text escaped") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_fileDownLoadFail("Lesson", 5, "bad\\ 'zip'\n");
    }) << "window.coursewareFileDownLoadFail('Lesson',5,'bad\\\\ \\'zip\\'\\\n');";
    QTest::newRow("stall") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_fileDownLoadTimeOut("Lesson");
    }) << "window.coursewareFileDownLoadFail('Lesson',400,'timeout');";
    QTest::newRow("unzip begins") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_unZipfileBegin("Lesson");
    }) << "window.coursewareUnZipfileBegin('Lesson');";
    QTest::newRow("unzipped") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_unZipfileSuc("Lesson");
    }) << "window.coursewareUnZipfileSuc('Lesson');";
    QTest::newRow("unzip failed") << DownloaderStep([](D *d) {
        Q_EMIT d->signal_unZipfileFail("Lesson", 4, "no index");
    }) << "window.coursewareUnZipfileFail('Lesson',4,'no index');";
}

void tst_SmallBlackBoardView::downloaderStepsBecomePageScripts()
{
    QFETCH(DownloaderStep, step);
    QFETCH(QString, script);

    step(downloader());
    QTRY_COMPARE(m_startPage->scripts, QStringList{script});
}

void tst_SmallBlackBoardView::withoutBridgeScriptsAreDroppedButTheTipShows()
{
    RecordingView *page = m_startPage.get();
    manager()->setJsAdapter(nullptr);
    QSignalSpy tips(manager(), &smallblackBoardManager::signal_UIShowToast);

    Q_EMIT downloader()->signal_downLoadBegin();
    Q_EMIT downloader()->signal_fileDownLoadTimeOut(QStringLiteral("Lesson"));
    QVERIFY(tips.wait());
    QCOMPARE(tips.first().first().toString(), QString("Courseware download failed"));
    Q_EMIT downloader()->signal_downLoaded();
    QCoreApplication::processEvents();
    QVERIFY(page->scripts.isEmpty());
}

void tst_SmallBlackBoardView::lastUpdateTimeAnswersLater()
{
    manager()->getCoursewareLastUpdateTime(QStringLiteral("never-downloaded"));
    // Never within the page's own call.
    QVERIFY(m_startPage->scripts.isEmpty());
    QTRY_COMPARE(m_startPage->scripts, QStringList{"window.coursewareLastUpdateTime('0');"});
}

void tst_SmallBlackBoardView::localWindowsShareOneServerAndShowTheCourseware()
{
    const QString site = downloader()->getPath() + "/localserver/static/common_web";
    TestEnvironment::writeFile(site + "/index.html", kCoursewarePage);
    const QString courseware = "http://127.0.0.1/static/lesson/index.html?name='a'";
    const QString arg = pageArgument(
            {{"url",
              QStringLiteral("http://127.0.0.1:%1/static/common_web/index.html").arg(m_port)},
             {"coursewareUrl", courseware}});

    manager()->showlocalView(arg);
    const qint64 pid = manager()->serverProcessId();
    QVERIFY(processRuns(pid));
    manager()->showlocalView(arg);
    QCOMPARE(manager()->serverProcessId(), pid);
    QCOMPARE(manager()->openWindows().size(), 2);

    for (smallblackBoardView *window : offlineWindows()) {
        QVERIFY(window->isFullScreen());
        // The page came from the local server, which may need a moment to listen.
        QTRY_COMPARE_WITH_TIMEOUT(
                evalInPage(window->pageAdapter(), "document.body.textContent").toString(),
                QString("courseware"),
                kBrowserWaitMs);
        QCOMPARE(evalInPage(window->pageAdapter(), "webAdapter.getCourseware()").toString(),
                 courseware);
    }

    // The page closes its own window; the other is closed with the rest.
    QPointer<smallblackBoardView> first = offlineWindows().first();
    evalInPage(first->pageAdapter(), "webAdapter.closeWindow(), 1");
    QTRY_VERIFY_WITH_TIMEOUT(!first, kBrowserWaitMs);
    QCOMPARE(manager()->openWindows().size(), 1);
    manager()->closeView();
    QVERIFY(manager()->openWindows().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(offlineWindows().isEmpty(), kBrowserWaitMs);
    QVERIFY(processRuns(pid));

    manager()->uninit();
    QTRY_VERIFY(!processRuns(pid));
    QCOMPARE(manager()->serverProcessId(), 0);
    manager()->uninit();
}

void tst_SmallBlackBoardView::serverThatCannotStartStillOpensTheWindow()
{
    const QString aside = m_program + ".aside";
    QVERIFY(QFile::rename(m_program, aside));
    LogCapture log;
    manager()->showlocalView(pageArgument({{"url", m_pages.url("/page").toString()}}));
    QVERIFY(QFile::rename(aside, m_program));

    QVERIFY(log.contains("loaclwebserver start error"));
    QCOMPARE(manager()->serverProcessId(), 0);
    QCOMPARE(manager()->openWindows().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.requests("/page").size(), 1, kBrowserWaitMs);

    // The next window tries again, and the server comes up.
    manager()->showlocalView(pageArgument({{"url", m_pages.url("/page").toString()}}));
    QVERIFY(processRuns(manager()->serverProcessId()));
}

void tst_SmallBlackBoardView::pageAddressFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("en") << "en"
                        << "/page"
                        << "/page?lang=en&";
    QTest::newRow("en, page with a query") << "en"
                                           << "/page?a=1"
                                           << "/page?a=1?lang=en&";
    QTest::newRow("EN") << "EN"
                        << "/page"
                        << "/page";
    QTest::newRow("ch") << "ch"
                        << "/page"
                        << "/page";
}

void tst_SmallBlackBoardView::pageAddressFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, loaded);

    m_context->setParameter(QStringLiteral("language"), language);
    const QString base = m_pages.url().toString();
    manager()->showView(pageArgument({{"url", base + page}}));
    QCOMPARE(offlineWindows().size(), 1);
    CefWebView *view = offlineWindows().first()->browserView();
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), base + loaded, kBrowserWaitMs);
    QCOMPARE(manager()->serverProcessId(), 0);
    // The page's request is awaited too, so that it cannot reach the server
    // during the next test.
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.requests(QStringLiteral("/page")).size(), 1, kBrowserWaitMs);
}

void tst_SmallBlackBoardView::argumentWithoutPageClosesTheWindow()
{
    auto *window = new smallblackBoardView(nullptr);
    QPointer<smallblackBoardView> guard = window;
    QSignalSpy deleted(window, &smallblackBoardView::signal_deleteThis);
    window->showView(pageArgument({{"coursewareUrl", "http://127.0.0.1/c.zip"}}));
    QCOMPARE(window->pageAdapter()->getCourseware(), QString("http://127.0.0.1/c.zip"));
    QTRY_VERIFY(!guard);
    QCOMPARE(deleted.size(), 1);

    // Nor a text that is no JSON: nothing is loaded, the window goes.
    manager()->showView(QStringLiteral("not%20json"));
    QTRY_VERIFY(manager()->openWindows().isEmpty());
    QTRY_VERIFY(offlineWindows().isEmpty());
    QVERIFY(m_pages.requests(QStringLiteral("/page")).isEmpty());
}

QTEST_MAIN(tst_SmallBlackBoardView)
#include "tst_smallblackboardview.moc"
