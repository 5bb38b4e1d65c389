#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "utils/utility.h"
#include "view/mainwindow.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <stdexcept>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kToken[] = "tok-5f1e9a";

// Opens the protected state a derived adapter works with.
class TestAdapter : public CefWebAdapter
{
public:
    using CefWebAdapter::CefWebAdapter;
    using CefWebAdapter::m_bCanRetry;
    using CefWebAdapter::m_cachedCmds;
    using CefWebAdapter::m_strCallbackReplacer;
    using CefWebAdapter::m_strPageCallback;
};

// Records the addresses handed to the system's URL handlers.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QString errorPageOf(const QString &dataUrl)
{
    const QString prefix = QStringLiteral("data:text/html;base64,");
    if (!dataUrl.startsWith(prefix))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(dataUrl.mid(prefix.size()).toLatin1()));
}

void fireTimeOut(CefWebAdapter *adapter)
{
    QTimerEvent event(adapter->timeOutTimerId());
    QCoreApplication::sendEvent(adapter, &event);
}

} // namespace

class tst_CefWebAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nullViewIsRefused();
    void loadTimeOut_data();
    void loadTimeOut();
    void timeOutShowsTheErrorPage_data();
    void timeOutShowsTheErrorPage();
    void failedLoadNotifiesOncePerLoad();
    void errorPageFollowsTheButtons_data();
    void errorPageFollowsTheButtons();
    void retryGate();
    void heldBackScriptsRunWithTheCallback();
    void asyncAnswersReachTheirCallbackOnce();
    void confirmDialogAnswersThePage_data();
    void confirmDialogAnswersThePage();
    void updateUserInfo();
    void tokenStaysWithServiceHostsAndOutOfTheLog();
    void classroomInfoIsJson();
    void onlyWebAddressesOpenOutside_data();
    void onlyWebAddressesOpenOutside();
    void updateInfoSetsTheInstitution_data();
    void updateInfoSetsTheInstitution();

    void failedPageOffersRetryInTheBrowser();
    void pageQueriesFollowTheCallersHost();
    void pageRequestsReachTheWindow();

private:
    User *signIn();

    // Dialogs show over the main window.
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<RecordingView> m_view;
    TestAdapter *m_adapter = nullptr;
};

void tst_CefWebAdapter::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_CefWebAdapter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_view = std::make_unique<RecordingView>();
    m_adapter = new TestAdapter(m_view.get(), QStringLiteral("webAdapter"));
}

void tst_CefWebAdapter::cleanup()
{
    m_view.reset();
    m_adapter = nullptr;
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_user.reset();
}

User *tst_CefWebAdapter::signIn()
{
    m_user = std::make_unique<User>(QStringLiteral("1001"),
                                    QStringLiteral("Ann"),
                                    QString(),
                                    QStringLiteral("student"),
                                    QString::fromLatin1(kToken),
                                    QStringLiteral("a.png"),
                                    QStringLiteral("555"));
    m_context->currentUser = m_user.get();
    return m_user.get();
}

void tst_CefWebAdapter::nullViewIsRefused()
{
    QVERIFY_EXCEPTION_THROWN(CefWebAdapter(nullptr, QStringLiteral("webAdapter")),
                             std::invalid_argument);
}

void tst_CefWebAdapter::loadTimeOut_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("0 is the default") << 0 << 20000;
    QTest::newRow("30") << 30 << 30000;
    QTest::newRow("50") << 50 << 50000;
    QTest::newRow("60 is capped") << 60 << 50000;
}

void tst_CefWebAdapter::loadTimeOut()
{
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);
    m_adapter->m_nTimeOutSeconds = seconds;
    QCOMPARE(m_adapter->loadTimeOutMs(), milliseconds);

    m_adapter->load(QStringLiteral("http://pages.test/a"));
    QVERIFY(m_adapter->timeOutTimerId() != 0);
    QCOMPARE(m_view->loads, QStringList{QStringLiteral("http://pages.test/a")});
    QCOMPARE(m_view->stops, 1);
    emit m_view->loadFinished(true);
    QCOMPARE(m_adapter->timeOutTimerId(), 0);
}

void tst_CefWebAdapter::timeOutShowsTheErrorPage_data()
{
    QTest::addColumn<QString>("shownUrl");
    QTest::addColumn<bool>("errorPage");
    QTest::newRow("page") << QStringLiteral("http://pages.test/slow") << true;
    QTest::newRow("nothing shown") << QString() << false;
    QTest::newRow("blank") << QStringLiteral("about:blank") << false;
}

void tst_CefWebAdapter::timeOutShowsTheErrorPage()
{
    QFETCH(QString, shownUrl);
    QFETCH(bool, errorPage);
    QSignalSpy failed(m_adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy timedOut(m_adapter, &CefWebAdapter::signal_page_loadtimeout);

    m_adapter->load(QStringLiteral("http://pages.test/slow"));
    m_view->shownUrl = shownUrl;
    fireTimeOut(m_adapter);
    QCOMPARE(m_adapter->timeOutTimerId(), 0);
    QCOMPARE(failed.count(), errorPage ? 1 : 0);
    QCOMPARE(timedOut.count(), errorPage ? 1 : 0);
    if (errorPage)
        QTRY_VERIFY(m_view->loads.last().startsWith(QLatin1String("data:text/html;base64,")));
    else
        QCOMPARE(m_view->loads.size(), 1);
}

void tst_CefWebAdapter::failedLoadNotifiesOncePerLoad()
{
    QSignalSpy failed(m_adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy succeeded(m_adapter, &CefWebAdapter::signal_loadSuccess);

    m_adapter->load(QStringLiteral("http://pages.test/gone"));
    emit m_view->loadFinished(false);
    QTRY_COMPARE(m_view->loads.size(), 2);
    // The error page's own report is skipped.
    emit m_view->loadFinished(true);
    QCOMPARE(succeeded.count(), 0);
    // A second failure before the next load shows the page again, silently.
    m_view->shownUrl = QStringLiteral("http://pages.test/gone");
    emit m_view->loadFinished(false);
    QTRY_COMPARE(m_view->loads.size(), 3);
    QCOMPARE(failed.count(), 1);

    m_adapter->load(QStringLiteral("http://pages.test/gone"));
    emit m_view->loadFinished(false);
    QCOMPARE(failed.count(), 2);
    m_adapter->load(QStringLiteral("http://pages.test/fine"));
    emit m_view->loadFinished(true);
    QCOMPARE(succeeded.count(), 1);
}

void tst_CefWebAdapter::errorPageFollowsTheButtons_data()
{
    QTest::addColumn<bool>("showClose");
    QTest::addColumn<bool>("showRetry");
    QTest::addColumn<QString>("message");
    const QString retryText = QStringLiteral("Oops! Page lost. Please click to retry.");
    QTest::newRow("close") << true << false << retryText;
    QTest::newRow("retry") << false << true << retryText;
    QTest::newRow("both") << true << true << retryText;
    QTest::newRow("none") << false << false << QStringLiteral("Oops! Page lost. Please wait...");
}

void tst_CefWebAdapter::errorPageFollowsTheButtons()
{
    QFETCH(bool, showClose);
    QFETCH(bool, showRetry);
    QFETCH(QString, message);
    m_adapter->m_bShowClose = showClose;
    m_adapter->m_bShowRetry = showRetry;

    m_adapter->load(QStringLiteral("http://pages.test/gone"));
    emit m_view->loadFinished(false);
    QTRY_COMPARE(m_view->loads.size(), 2);
    const QString page = errorPageOf(m_view->loads.last());
    QVERIFY(page.contains(QStringLiteral("<p id=\"message\">%1</p>").arg(message)));
    QVERIFY(page.contains(
            QStringLiteral("id=\"close\" class=\"%1\"").arg(showClose ? "show" : "hide")));
    QVERIFY(page.contains(
            QStringLiteral("id=\"retry\" class=\"%1\"").arg(showRetry ? "show" : "hide")));
    QVERIFY(page.contains(QLatin1String(">Retry<")) && page.contains(QLatin1String(">Close<")));
    QVERIFY(!page.contains(QLatin1String("{$")));
}

void tst_CefWebAdapter::retryGate()
{
    QSignalSpy retried(m_adapter, &CefWebAdapter::signal_retry);
    LogCapture log;

    m_adapter->retry();
    m_adapter->retry();
    QCOMPARE(retried.count(), 1);
    QCOMPARE(log.count(QStringLiteral("can not retry")), 1);

    emit m_view->loadProgress(40);
    m_adapter->retry();
    QCOMPARE(retried.count(), 2);

    // Without progress the gate reopens on its own.
    m_adapter->setRetryGateMs(50);
    m_adapter->m_bCanRetry = true;
    m_adapter->retry();
    QTRY_COMPARE((m_adapter->retry(), retried.count()), 4);
}

void tst_CefWebAdapter::heldBackScriptsRunWithTheCallback()
{
    const QString placeholder = m_adapter->m_strCallbackReplacer;
    m_adapter->load(QStringLiteral("http://pages.test/"));
    m_adapter->m_cachedCmds = QStringList{
            placeholder + QStringLiteral("('first');") + placeholder + QStringLiteral("('again');"),
            QStringLiteral("window.") + placeholder + QStringLiteral("('second');"),
    };

    m_adapter->setPageGlobalCallback(QStringLiteral("pageCb"));
    const QStringList expected{QStringLiteral("pageCb('first');pageCb('again');"),
                               QStringLiteral("window.pageCb('second');")};
    QCOMPARE(m_view->scripts, expected);
    QCOMPARE(m_adapter->m_strPageCallback, QStringLiteral("pageCb"));

    m_adapter->setPageGlobalCallback(QStringLiteral("otherCb"));
    QCOMPARE(m_view->scripts, expected + expected);

    m_adapter->load(QStringLiteral("http://pages.test/next"));
    QVERIFY(m_adapter->m_cachedCmds.isEmpty());
    QVERIFY(m_adapter->m_strPageCallback.isEmpty());
}

void tst_CefWebAdapter::asyncAnswersReachTheirCallbackOnce()
{
    QVariantList first;
    QVariantList second;
    m_view->nextId = 7;
    m_adapter->evalAsync(QStringLiteral("1+1"), [&](const QVariant &v) { first.append(v); });
    // The same id while the first waits: the first callback stays.
    m_adapter->evalAsync(QStringLiteral("2+2"), [&](const QVariant &v) { second.append(v); });
    m_view->nextId = 0;
    m_adapter->evalAsync(QStringLiteral("refused"), [&](const QVariant &v) { second.append(v); });

    m_adapter->OnResponse(99, 1);
    m_adapter->OnResponse(7, 2);
    m_adapter->OnResponse(7, 3);
    QCOMPARE(first, QVariantList{2});
    QVERIFY(second.isEmpty());
}

void tst_CefWebAdapter::confirmDialogAnswersThePage_data()
{
    QTest::addColumn<int>("dlgtype");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("answer");
    QTest::newRow("question yes") << 1 << QStringLiteral("okButton") << 1 << 1;
    QTest::newRow("question no") << 1 << QStringLiteral("cancelButton") << 1 << 0;
    QTest::newRow("information") << 2 << QStringLiteral("okButton") << 1 << 1;
    QTest::newRow("unknown type") << 3 << QStringLiteral("okButton") << 0 << 0;
}

void tst_CefWebAdapter::confirmDialogAnswersThePage()
{
    QFETCH(int, dlgtype);
    QFETCH(QString, button);
    QFETCH(int, dialogs);
    QFETCH(int, answer);
    DialogAnswerer answerer(DialogAnswerer::pressButton(button));

    m_adapter->webConfirmDlg(QStringLiteral("Sure?"), dlgtype, 7);
    QCOMPARE(answerer.count(), dialogs);
    if (dialogs)
        QCOMPARE(answerer.texts().first(), QStringLiteral("Sure?"));
    QCOMPARE(m_view->scripts,
             QStringList{QStringLiteral("window.stuList.setWebConfirm(%1,7,%2)")
                                 .arg(dlgtype)
                                 .arg(answer)});
}

void tst_CefWebAdapter::updateUserInfo()
{
    DialogAnswerer answerer;
    // Before any login only the timetable mark is set.
    m_adapter->updateuserinfo(QStringLiteral("{\"name\":\"Bea\"}"));
    QVERIFY(m_context->runTimeState->timetableLoaded);
    QCOMPARE(answerer.count(), 0);

    User *user = signIn();
    m_adapter->updateuserinfo(QStringLiteral("{\"id\":\"2002\",\"name\":\"Eve\"}"));
    QCOMPARE(answerer.texts(),
             QStringList{QStringLiteral("Login account has expired, please login again!")});
    QCOMPARE(user->name, QStringLiteral("Ann"));

    // A page of no service host changes the name but neither role nor token.
    LogCapture log;
    m_adapter->updateuserinfo(QStringLiteral(
            "{\"id\":\"\",\"name\":\"Bea\",\"type\":\"teacher\",\"token\":\"stolen-77\"}"));
    QCOMPARE(user->id, QStringLiteral("1001"));
    QCOMPARE(user->name, QStringLiteral("Bea"));
    QCOMPARE(user->type, QStringLiteral("student"));
    QCOMPARE(user->token, QString::fromLatin1(kToken));
    QCOMPARE(user->avatar, QStringLiteral("a.png"));
    QVERIFY(!log.contains(QStringLiteral("stolen-77")));
    QVERIFY(m_context->localData.value(QStringLiteral("user")).contains(QLatin1String("Bea")));

    // Not JSON: nothing changes.
    m_adapter->updateuserinfo(QStringLiteral("not json"));
    QCOMPARE(user->name, QStringLiteral("Bea"));
}

void tst_CefWebAdapter::tokenStaysWithServiceHostsAndOutOfTheLog()
{
    QVERIFY(m_adapter->getToken().isEmpty());
    signIn();
    LogCapture log;
    // Called from no page at all: no service host asks.
    QVERIFY(m_adapter->getToken().isEmpty());
    m_adapter->load(QStringLiteral("https://start.test/index?uid=1&token=%1&x=2").arg(kToken));
    m_adapter->setUrl(QUrl(QStringLiteral("https://start.test/?token=%1").arg(kToken)));
    m_adapter->m_cachedCmds = QStringList{
            QStringLiteral("%1({\"token\":\"%2\"})").arg(m_adapter->m_strCallbackReplacer, kToken)};
    m_adapter->setPageGlobalCallback(QStringLiteral("cb"));
    m_adapter->updateuserinfo(QStringLiteral("{\"token\":\"%1\"}").arg(kToken));
    QVERIFY(log.contains(QStringLiteral("CefWebAdapter::setUrl:")));
    QVERIFY(log.contains(QStringLiteral("excute cached JS cmd")));
    const QStringList leaking = log.messages().filter(QString::fromLatin1(kToken));
    QVERIFY2(leaking.isEmpty(), qPrintable(leaking.join(QLatin1Char('\n'))));
}

void tst_CefWebAdapter::classroomInfoIsJson()
{
    QVERIFY(m_adapter->getClassroomInfo().isEmpty());
    User *user = signIn();
    QVERIFY(m_adapter->getClassroomInfo().isEmpty());

    user->name = QStringLiteral("A \"quoted\", name");
    m_context->currentClass = new ClassEntry(QStringLiteral("{\"id\":\"c-42\"}"));
    m_context->currentClass->id = QStringLiteral("c-42");
    const QJsonObject info
            = QJsonDocument::fromJson(m_adapter->getClassroomInfo().toUtf8()).object();
    QCOMPARE(info.value(QLatin1String("classRoomId")).toString(), QStringLiteral("c-42"));
    const QJsonObject userInfo = info.value(QLatin1String("userInfo")).toObject();
    QCOMPARE(userInfo.value(QLatin1String("id")).toString(), QStringLiteral("1001"));
    QCOMPARE(userInfo.value(QLatin1String("userName")).toString(), user->name);
}

void tst_CefWebAdapter::onlyWebAddressesOpenOutside_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << QStringLiteral("https://help.test/a?b=1") << true;
    QTest::newRow("http") << QStringLiteral("http://help.test/") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("other scheme") << QStringLiteral("smb://share.test/x") << false;
    QTest::newRow("not an address") << QStringLiteral("::") << false;
}

void tst_CefWebAdapter::onlyWebAddressesOpenOutside()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    UrlCatcher catcher;
    const QStringList schemes{QStringLiteral("http"),
                              QStringLiteral("https"),
                              QStringLiteral("file"),
                              QStringLiteral("smb")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    LogCapture log;

    QCOMPARE(m_adapter->openUrlByExternal(address), opened);
    QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    QVERIFY(log.contains(QStringLiteral("CefWebAdapter::openUrlByExternal result: %1")
                                 .arg(opened ? "true" : "false")));
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void tst_CefWebAdapter::updateInfoSetsTheInstitution_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("institution");
    QTest::newRow("text id") << QStringLiteral("{\"inner_institution_id\":\"42\"}") << 42;
    QTest::newRow("number id") << QStringLiteral("{\"inner_institution_id\":17}") << 17;
    QTest::newRow("zero") << QStringLiteral("{\"inner_institution_id\":\"0\"}") << 0;
    QTest::newRow("missing") << QStringLiteral("{\"x\":1}") << 0;
    QTest::newRow("not json") << QStringLiteral("oops") << 0;
}

void tst_CefWebAdapter::updateInfoSetsTheInstitution()
{
    QFETCH(QString, info);
    QFETCH(int, institution);
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_setUpdateInfo);
    QSignalSpy announcedForMac(NotificationCenter::instance(),
                               &NotificationCenter::signal_setUpdateInfoForMac);

    m_context->institutionId = 5;
    m_adapter->setUpdateInfo(info);
    QCOMPARE(m_context->localData.value(QStringLiteral("update_info")), info);
    QCOMPARE(announced.count(), 0);
    QTRY_COMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().toString(), info);
    QCOMPARE(m_context->institutionId, institution);

    m_context->localData.clear();
    m_context->institutionId = 5;
    m_adapter->setUpdateInfoForMac(info);
    QCOMPARE(announcedForMac.count(), 1);
    QCOMPARE(m_context->institutionId, institution);
    QVERIFY(m_context->localData.isEmpty());
}

void tst_CefWebAdapter::failedPageOffersRetryInTheBrowser()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString unanswered = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    adapter->m_bShowRetry = true;
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QSignalSpy retried(adapter, &CefWebAdapter::signal_retry);
    QSignalSpy closing(adapter, &CefWebAdapter::signal_closeWindow);
    QSignalSpy finished(&view, &CefWebView::loadFinished);

    adapter->load(unanswered);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    // The error page comes up in the browser; its buttons reach the adapter.
    QTRY_VERIFY_WITH_TIMEOUT(view.url().startsWith(QLatin1String("data:text/html")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().value(0).toBool(), 60000);
    view.executeJavaScript(QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(retried.count(), 1, 60000);
    view.executeJavaScript(QStringLiteral("document.getElementById('close').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, 60000);
    QCOMPARE(failed.count(), 1);
}

void tst_CefWebAdapter::pageQueriesFollowTheCallersHost()
{
    signIn();
    // The role as the configuration gives it, so that a report reading the
    // role meanwhile finds the same.
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("student"));
    m_context->setClientTypeValue(QStringLiteral("student"));
    HttpServer service;
    HttpServer stranger;
    QVERIFY(service.listen());
    QVERIFY(stranger.listen());
    const QByteArray page = "<!DOCTYPE html><html><body>page</body></html>";
    service.route(QStringLiteral("/start"), 200, page, "text/html");
    stranger.route(QStringLiteral("/other"), 200, page, "text/html");
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            service.url(QStringLiteral("/start")).toString());

    CefWebViewOsr view;
    auto *adapter = new CefWebAdapter(&view, QStringLiteral("webAdapter"));
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    LogCapture log;

    adapter->load(service.url(QStringLiteral("/start")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getToken()")).toString(),
             QString::fromLatin1(kToken));
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getClientType()")).toString(),
             QStringLiteral("student"));
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getOsType()")).toString(),
             QStringLiteral("mac"));
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getClientVersion()")).toString(),
             getMyVersion());
    evalInPage(adapter, QStringLiteral("webAdapter.setNimboMsg('kept'), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_context->getNimboMsg(), QStringLiteral("kept"), 60000);
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getNimboMsg()")).toString(),
             QStringLiteral("kept"));
    // A trusted page may renew the token.
    evalInPage(adapter,
               QStringLiteral("webAdapter.updateuserinfo('{\"token\":\"renewed-9\"}'), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_user->token, QStringLiteral("renewed-9"), 60000);

    adapter->load(stranger.url(QStringLiteral("/other")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 60000);
    QCOMPARE(evalInPage(adapter, QStringLiteral("webAdapter.getToken()")).toString(), QString());
    evalInPage(adapter,
               QStringLiteral(
                       "webAdapter.updateuserinfo('{\"token\":\"evil\",\"name\":\"Zed\"}'), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_user->name, QStringLiteral("Zed"), 60000);
    QCOMPARE(m_user->token, QStringLiteral("renewed-9"));
    QVERIFY(!log.contains(QStringLiteral("renewed-9")));
    QVERIFY(!log.contains(QString::fromLatin1(kToken)));
}

void tst_CefWebAdapter::pageRequestsReachTheWindow()
{
    HttpServer server;
    QVERIFY(server.listen());
    server.route(QStringLiteral("/page"),
                 200,
                 "<!DOCTYPE html><html><body><script>"
                 "window.got = [];"
                 "function pageCb(v) { window.got.push(v); }"
                 "</script></body></html>",
                 "text/html");

    CefWebViewOsr view;
    auto *adapter = new TestAdapter(&view, QStringLiteral("webAdapter"));
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    QSignalSpy ready(adapter, &CefWebAdapter::signal_onPageTellReady);
    QSignalSpy centred(adapter, &CefWebAdapter::signal_onRequestCenterWindow);
    QSignalSpy resized(adapter, &CefWebAdapter::signal_resizeWindow);
    QSignalSpy closing(adapter, &CefWebAdapter::signal_closeWindow);

    adapter->load(server.url(QStringLiteral("/page")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    adapter->m_cachedCmds.append(adapter->m_strCallbackReplacer + QStringLiteral("('held')"));
    view.executeJavaScript(QStringLiteral("webAdapter.setPageGlobalCallback('pageCb');"
                                          "webAdapter.pageTellReady();"
                                          "webAdapter.requestCenterWindow('dialog');"
                                          "webAdapter.resizeWindow(640, 480);"
                                          "webAdapter.closeWindow();"));
    QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, 60000);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(centred.first().first().toString(), QStringLiteral("dialog"));
    QCOMPARE(resized.first(), QVariantList({640, 480}));
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(adapter, QStringLiteral("window.got.join(',')")).toString(),
            QStringLiteral("held"),
            60000);
}

QTEST_MAIN(tst_CefWebAdapter)
#include "tst_cefwebadapter.moc"
