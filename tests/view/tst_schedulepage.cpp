#include "adapter/hosturlcenter.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "utils/democontroller/democontroller.h"
#include "utils/utility.h"
#include "view/checkupdate/forceupdatedialog.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/schedulepage.h"

#include <cefmanager.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kToken[] = "tok-5e21";
const QByteArray kPage = "<!DOCTYPE html><html><body>start page</body></html>";

QString userRecord(const QString &token, const QString &mobile)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"id", "1001"},
                                                       {"type", "student"},
                                                       {"name", "Ann"},
                                                       {"mobile", mobile},
                                                       {"token", token}})
                                     .toJson(QJsonDocument::Compact));
}

// The client log lines reported for the page.
QList<QVariantList> pageReports(const ReportRecorder &reports)
{
    QList<QVariantList> lines;
    for (const QVariantList &arguments : reports.arguments(QStringLiteral("ReportClientLog"))) {
        if (arguments.value(0) == QLatin1String("page"))
            lines.append(arguments);
    }
    return lines;
}

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

class tst_SchedulePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startPageAddress_data();
    void startPageAddress();
    void refreshBeforeTheTimetableSwitchesLines();
    void savedBackupLineIsTakenAtStart();
    void reloadBuildsTheAddressOnce();
    void failedLoadIsRetried();
    void unansweredLoadTimesOut();
    void simulatedStudentLoadsNothing();
    void directStartFromWeb_data();
    void directStartFromWeb();
    void launchUrlWhileRunningLoadsTheBridgePage();
    void screenSizeLimit_data();
    void screenSizeLimit();
    void tooSmallScreenEndsTheProgram();
    void mustUpdateCoversThePage();

private:
    void signIn(const QString &token = QString::fromLatin1(kToken),
                const QString &mobile = QStringLiteral("555"));
    void setClass();
    // A page made with the context as it stands.
    SchedulePage *makePage();
    QString pageUrl(const QString &path) { return m_loopback.server().url(path).toString(); }
    int requestsTo(const QString &path) { return m_loopback.server().requests(path).size(); }
    void clickTitleButton(const char *name);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<SchedulePage> m_page;
};

void tst_SchedulePage::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    CipherFixture::install();
    for (const char *path : {"/main", "/backup", "/bridge"})
        m_loopback.server().route(QLatin1String(path), 200, kPage, "text/html");
}

void tst_SchedulePage::init()
{
    m_context = m_loopback.reset();
    HostUrlCenter::instance()->changeLineManually(QStringLiteral("startPageUrl"), false);
    m_loopback.server().clearRequests();
}

void tst_SchedulePage::cleanup()
{
    m_page.reset();
    delete MainWindow::mainWindow;
    g_simulate_student = false;
    g_is_directstartfromweb = false;
}

void tst_SchedulePage::signIn(const QString &token, const QString &mobile)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(userRecord(token, mobile));
}

void tst_SchedulePage::setClass()
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context);
}

SchedulePage *tst_SchedulePage::makePage()
{
    m_page = std::make_unique<SchedulePage>();
    return m_page.get();
}

void tst_SchedulePage::clickTitleButton(const char *name)
{
    auto *button = m_page->findChild<QToolButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

void tst_SchedulePage::startPageAddress_data()
{
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<QString>("bridgePage");
    QTest::addColumn<QString>("startMode");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("expected");
    const QString start = QStringLiteral("https://start.test/index");
    const QString bridge = QStringLiteral("https://bridge.test/b");
    const QString query = QStringLiteral("token=tok-5e21&uid=1001&mobile=555");
    QTest::newRow("not signed in")
            << start << QString() << QString() << QString() << QString() << start;
    QTest::newRow("signed in") << start << QString() << QString() << kToken << "555"
                               << start + "?" + query;
    QTest::newRow("address with a query") << start + "?lang=en" << QString() << QString() << kToken
                                          << "555" << start + "?lang=en&" + query;
    QTest::newRow("no mobile number")
            << start << QString() << QString() << kToken << QString() << start;
    QTest::newRow("values percent-encoded")
            << start << QString() << QString() << "t+k/1=&x"
            << "+86 555" << start + "?token=t%2Bk%2F1%3D%26x&uid=1001&mobile=%2B86%20555";
    QTest::newRow("bridge page in web mode")
            << start << bridge << "web" << kToken << "555" << bridge + "?" + query;
    QTest::newRow("web mode without a bridge page")
            << start << QString() << "web" << kToken << "555" << start + "?" + query;
    QTest::newRow("bridge page outside web mode")
            << start << bridge << "isolated" << kToken << "555" << start + "?" + query;
    QTest::newRow("no start page")
            << QString() << QString() << QString() << kToken << "555" << QString();
}

void tst_SchedulePage::startPageAddress()
{
    QFETCH(QString, startPage);
    QFETCH(QString, bridgePage);
    QFETCH(QString, startMode);
    QFETCH(QString, token);
    QFETCH(QString, mobile);
    QFETCH(QString, expected);
    makePage();
    m_context->setParameter(QStringLiteral("startPageUrl"), startPage);
    m_context->setParameter(QStringLiteral("bridgePageUrl"), bridgePage);
    m_context->setParameter(QStringLiteral("startMode"), startMode);
    if (!token.isEmpty())
        signIn(token, mobile);
    LogCapture log;

    QCOMPARE(m_page->makeStartPageUrl(), expected);
    QVERIFY(log.contains(QStringLiteral("SchedulePage::makeStartPageUrl:")));
    if (!token.isEmpty())
        QCOMPARE(log.count(token), 0);
}

void tst_SchedulePage::refreshBeforeTheTimetableSwitchesLines()
{
    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/main")));
    m_context->setParameter(QStringLiteral("startPageUrlbackup"),
                            pageUrl(QStringLiteral("/backup")));
    m_context->runTimeState->timetableLoaded = false;
    makePage();
    auto *cover = m_page->findChild<QLabel *>(QStringLiteral("scheduleLoadingCover"));
    QVERIFY(cover && !cover->isHidden());
    QSignalSpy loaded(m_page->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QVERIFY(cover->isHidden());
    QCOMPARE(requestsTo(QStringLiteral("/main")), 1);
    ReportRecorder reports;

    clickTitleButton("refreshButton-black");
    QCOMPARE(m_context->getLocalData(QStringLiteral("backupstartpage")), QStringLiteral("1"));
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/backup")));
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/backup")), 1, 60000);
    // A reload reloads what the view shows: each page has to be shown before
    // the next click, or a slow load is cut short by the next one.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 60000);

    clickTitleButton("refreshButton-black");
    QCOMPARE(m_context->getLocalData(QStringLiteral("backupstartpage")), QStringLiteral("0"));
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/main")));
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/main")), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 60000);
    const QList<QVariantList> lines = pageReports(reports);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0),
             QVariantList(
                     {"page", "refresh-page-change-line-" + pageUrl(QStringLiteral("/backup"))}));
    QCOMPARE(
            lines.at(1),
            QVariantList({"page", "refresh-page-change-line-" + pageUrl(QStringLiteral("/main"))}));

    // Saved at once.
    m_context->localData.clear();
    QVERIFY(m_context->loadLocalData());
    QCOMPARE(m_context->getLocalData(QStringLiteral("backupstartpage")), QStringLiteral("0"));

    // Once the timetable came, refresh only reloads the page shown.
    m_context->runTimeState->setTimetableLoaded();
    clickTitleButton("refreshButton-black");
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/main")), 3, 60000);
    QCOMPARE(requestsTo(QStringLiteral("/backup")), 1);
    QCOMPARE(m_context->getLocalData(QStringLiteral("backupstartpage")), QStringLiteral("0"));
    QCOMPARE(pageReports(reports).size(), 2);
}

void tst_SchedulePage::savedBackupLineIsTakenAtStart()
{
    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/main")));
    m_context->setParameter(QStringLiteral("startPageUrlbackup"),
                            pageUrl(QStringLiteral("/backup")));
    m_context->localData.insert(QStringLiteral("backupstartpage"), QStringLiteral("1"));
    makePage();
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/backup")));
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/backup")), 1, 60000);
    QCOMPARE(requestsTo(QStringLiteral("/main")), 0);
}

void tst_SchedulePage::reloadBuildsTheAddressOnce()
{
    makePage();
    QVERIFY(m_page->startUrl().isEmpty());
    QVERIFY(m_page->url().isEmpty());

    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/main")));
    QSignalSpy loaded(m_page->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    m_page->reload();
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/main")));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QCOMPARE(requestsTo(QStringLiteral("/main")), 1);

    // The address built stays: a changed configuration does not move it.
    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/backup")));
    m_page->reload();
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/main")), 2, 60000);
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/main")));
    QCOMPARE(requestsTo(QStringLiteral("/backup")), 0);
}

void tst_SchedulePage::failedLoadIsRetried()
{
    // The first answer never comes; the page's Retry loads the same address.
    // A server of its own: the browser retries a request by itself when a
    // connection it kept from an earlier page drops.
    HttpServer flaky;
    QVERIFY(flaky.listen());
    auto answered = std::make_shared<int>(0);
    flaky.route(QStringLiteral("/flaky"), [answered](const HttpServer::Request &) {
        HttpServer::Response response;
        response.dropConnection = (*answered)++ == 0;
        response.body = kPage;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        return response;
    });
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            flaky.url(QStringLiteral("/flaky")).toString());
    signIn(QStringLiteral("tok/+=5e"));
    makePage();
    CefClientWebAdapter *adapter = m_page->webAdapter();
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    QSignalSpy finished(m_page.get(), &CefWebView::loadFinished);
    auto *cover = m_page->findChild<QLabel *>(QStringLiteral("scheduleLoadingCover"));

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QVERIFY(cover->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(m_page->url().startsWith(QLatin1String("data:text/html")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().value(0).toBool(), 60000);
    m_page->executeJavaScript(QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);

    const QList<HttpServer::Request> requests = flaky.requests(QStringLiteral("/flaky"));
    QCOMPARE(requests.size(), 2);
    for (const HttpServer::Request &request : requests) {
        QCOMPARE(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
                 QStringLiteral("tok/+=5e"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("uid")), QStringLiteral("1001"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("mobile")), QStringLiteral("555"));
    }
    // The error page offers Retry only.
    QVERIFY(!adapter->m_bShowClose);
    QVERIFY(adapter->m_bShowRetry);
}

// A server that takes the request and never answers: after the adapter's
// load time the page shows the adapter's error page with Retry, not a blank
// page for good.
void tst_SchedulePage::unansweredLoadTimesOut()
{
    HttpServer silent;
    QVERIFY(silent.listen());
    silent.route(QStringLiteral("/silent"), [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.delayMs = 10 * 60 * 1000;
        return response;
    });
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            silent.url(QStringLiteral("/silent")).toString());
    makePage();
    CefClientWebAdapter *adapter = m_page->webAdapter();
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QTRY_VERIFY_WITH_TIMEOUT(!silent.requests(QStringLiteral("/silent")).isEmpty(), 60000);
    // The adapter's load time, shortened, for the page's next load.
    adapter->m_nTimeOutSeconds = 1;
    LogCapture log;
    m_page->reload();

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QVERIFY(log.contains(QStringLiteral("SchedulePage: the start page did not answer:")));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->url().startsWith(QLatin1String("data:text/html")), 60000);
    QVERIFY(m_page->findChild<QLabel *>(QStringLiteral("scheduleLoadingCover"))->isHidden());
}

void tst_SchedulePage::simulatedStudentLoadsNothing()
{
    g_simulate_student = true;
    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/main")));
    makePage();
    QCOMPARE(m_page->startUrl(), pageUrl(QStringLiteral("/main")));
    m_page->reload();
    emit m_page->webAdapter()->signal_retry();
    clickTitleButton("refreshButton-black");
    // No browser was ever made.
    QVERIFY(m_page->url().isEmpty());
}

void tst_SchedulePage::directStartFromWeb_data()
{
    QTest::addColumn<QString>("startMode");
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<bool>("mainWindowShown");
    QTest::newRow("web, user and class")
            << "web" << true << "init:direct start from web and join classroom" << true << true;
    QTest::newRow("isolated, user and class")
            << "isolated" << true << "init:direct start from web and join classroom" << true
            << true;
    QTest::newRow("web, no class")
            << "web" << false << "init:start SchedulePage by click" << false << false;
    QTest::newRow("class entered at start-up")
            << "normal" << true << "init:direct start native classroom" << false << true;
}

void tst_SchedulePage::directStartFromWeb()
{
    QFETCH(QString, startMode);
    QFETCH(bool, withClass);
    QFETCH(QString, logLine);
    QFETCH(bool, joins);
    QFETCH(bool, mainWindowShown);
    m_context->setParameter(QStringLiteral("startMode"), startMode);
    signIn();
    if (withClass)
        setClass();
    LogCapture log;

    makePage();
    QSignalSpy directCall(m_page.get(), &SchedulePage::signal_directCallFromWeb);
    QVERIFY(log.contains(logLine));
    QVERIFY(MainWindow::mainWindow);
    QCOMPARE(MainWindow::mainWindow->getSchedulePage(), m_page.get());
    QCOMPARE(MainWindow::mainWindow->isVisible(), mainWindowShown);
    QCOMPARE(isDirectStartFromWeb(), joins);
    if (joins)
        QTRY_COMPARE(directCall.count(), 1);
    else
        QCOMPARE(directCall.count(), 0);
}

void tst_SchedulePage::launchUrlWhileRunningLoadsTheBridgePage()
{
    m_context->setParameter(QStringLiteral("startPageUrl"), pageUrl(QStringLiteral("/main")));
    m_context->setParameter(QStringLiteral("bridgePageUrl"), pageUrl(QStringLiteral("/bridge")));
    signIn();
    makePage();
    QSignalSpy directCall(m_page.get(), &SchedulePage::signal_directCallFromWeb);
    const QString startUrl = m_page->startUrl();
    LogCapture log;

    m_page->macDirectCallFromWeb();
    QCOMPARE(directCall.count(), 1);
    QVERIFY(isDirectStartFromWeb());
    QCOMPARE(m_page->startUrl(), startUrl);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/bridge")), 1, 60000);
    const HttpServer::Request request
            = m_loopback.server().requests(QStringLiteral("/bridge")).first();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("token")), QString::fromLatin1(kToken));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("uid")), QStringLiteral("1001"));
    QVERIFY(log.contains(
            QStringLiteral("SchedulePage:macDirectCallFromWeb:start with user login")));
    QCOMPARE(log.count(QString::fromLatin1(kToken)), 0);
}

void tst_SchedulePage::screenSizeLimit_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("fits");
    QTest::newRow("1080 x 640") << QSize(1080, 640) << true;
    QTest::newRow("1079 x 640") << QSize(1079, 640) << false;
    QTest::newRow("1080 x 639") << QSize(1080, 639) << false;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << true;
    QTest::newRow("800 x 600") << QSize(800, 600) << false;
}

void tst_SchedulePage::screenSizeLimit()
{
    QFETCH(QSize, screen);
    QFETCH(bool, fits);
    QCOMPARE(SchedulePage::screenFitsPage(screen), fits);
}

void tst_SchedulePage::tooSmallScreenEndsTheProgram()
{
    // The offscreen screen is 800 x 600.
    makePage();
    QCOMPARE(m_page->size(), QSize(1080, 650));
    DialogAnswerer answerer;
    LogCapture log;
    m_page->show();
    QVERIFY(log.contains(QStringLiteral("MainWindow::displayResolutionNotMatch:exitApp")));
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.texts().first(), text("displayResolutionNotMatch"));
}

void tst_SchedulePage::mustUpdateCoversThePage()
{
    makePage();
    emit NotificationCenter::instance()->signal_mustUpdate();
    emit NotificationCenter::instance()->signal_mustUpdate();
    const QList<ForceUpdateDialog *> covers = m_page->findChildren<ForceUpdateDialog *>();
    QCOMPARE(covers.size(), 1);
    QCOMPARE(covers.first()->geometry(), m_page->rect());
    QVERIFY(!covers.first()->isHidden());
}

QTEST_MAIN(tst_SchedulePage)
#include "tst_schedulepage.moc"
