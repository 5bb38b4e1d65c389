#include "httpserver.h"
#include "loopbackimsession.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/mainwindow.h"

#include <cefmanager.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
// The page keeps what the window ran in it, in order.
const QByteArray kPage = "<!DOCTYPE html><html><body><script>"
                         "window.tests = [];"
                         "window.globalStartTest = function (m) { tests.push(m); };"
                         "window.globalStopTest = function (m) { tests.push(m); };"
                         "</script>test</body></html>";

bool pageReady(CefWebAdapter *adapter)
{
    return QTest::qWaitFor(
            [&] {
                return evalInPage(adapter,
                                  QStringLiteral("typeof webAdapter === 'object' && "
                                                 "typeof webAdapter.closeWindow === 'function'"))
                        .toBool();
            },
            kBrowserWaitMs);
}

} // namespace

/*
 * The online-test window with its page in a real browser: scripts that wait
 * for the page, reloads of a page that does not load, the page's centring
 * and what its close tells the room.
 */
class tst_WebOnlineTestDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scriptsWaitForThePage();
    void newPageGetsTheWaitingScripts();
    void failedLoadsAreRetriedThenGiveUp();
    void screenCentringKeepsThePageSize();
    void pageCloseTellsTheRoom_data();
    void pageCloseTellsTheRoom();
    void runHoldsTheProgramUntilClosed();
    void runShowsNothingWithoutAMainWindow();
    void pageSizesFitTheScreen_data();
    void pageSizesFitTheScreen();

private:
    WebOnlineTestDialog *openWindow(const QString &path);

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<WebOnlineTest> m_test;
    QPointer<WebOnlineTestDialog> m_dialog;
    QList<qint64> m_failedAt;
    QElapsedTimer m_clock;
};

void tst_WebOnlineTestDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    WebOnlineTestDialog::setLoadTimeOutSeconds(50);
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/test.html"), 200, kPage, "text/html");
    m_server.route(QStringLiteral("/gone.html"), [this](const HttpServer::Request &request) {
        m_failedAt << m_clock.elapsed();
        return droppedConnection(request);
    });
}

void tst_WebOnlineTestDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"t1","name":"T","type":"teacher"})"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_window = std::make_unique<MainWindow>();
    m_window->setGeometry(20, 10, 760, 580);
    m_window->show();
    ToastTipManager::instance()->init(m_window.get());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("t1"));
    m_session->inclassOpen = true;
    ImSession::imSession = m_session.get();
    m_test = std::make_unique<WebOnlineTest>();
}

void tst_WebOnlineTestDialog::cleanup()
{
    if (m_dialog)
        m_dialog->closePopup();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), kBrowserWaitMs);
    m_test.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

WebOnlineTestDialog *tst_WebOnlineTestDialog::openWindow(const QString &path)
{
    m_dialog = new WebOnlineTestDialog(m_test.get(), m_window.get(), true);
    m_dialog->setFixedSize(600, 1);
    m_dialog->openUrl(m_server.url(path).toString());
    m_dialog->run();
    return m_dialog;
}

void tst_WebOnlineTestDialog::scriptsWaitForThePage()
{
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    QSignalSpy loaded(dialog->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    // Issued at once: queued, run once the page has loaded, in order.
    dialog->onStartTest(4, QStringLiteral(R"({"tid":"q1"})"));
    dialog->onStopTest(4, QStringLiteral("no json"));
    QVERIFY(loaded.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kBrowserWaitMs);
    QJsonArray tests;
    QTRY_VERIFY_WITH_TIMEOUT((tests = QJsonDocument::fromJson(evalInPage(dialog->webAdapter(),
                                                                         "JSON.stringify(tests)")
                                                                      .toString()
                                                                      .toUtf8())
                                              .array())
                                             .size()
                                     == 2,
                             kBrowserWaitMs);
    QCOMPARE(tests.at(0).toObject(),
             (QJsonObject{{"notify", "starttest"},
                          {"testid", 4},
                          {"body", QJsonObject{{"args", QJsonObject{{"tid", "q1"}}}}}}));
    // Text that is no JSON arrives as a string.
    QCOMPARE(tests.at(1).toObject().value("body").toObject().value("args").toString(),
             QStringLiteral("no json"));
    // Run once: a script issued now goes straight in.
    dialog->safeInjectScript(QStringLiteral("tests.push(3)"));
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(dialog->webAdapter(), "tests.length").toInt(), 3, kBrowserWaitMs);
}

void tst_WebOnlineTestDialog::newPageGetsTheWaitingScripts()
{
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    QVERIFY(pageReady(dialog->webAdapter()));
    QPointer<CefWebOnlineTestAdapter> first = dialog->webAdapter();

    // The page opens another: a new view and bridge; a stop issued before the
    // new page is ready runs there once it is.
    const QString next = m_server.url(QStringLiteral("/test.html")).toString() + "?next=1";
    Q_EMIT first->signal_loadNewPage(next);
    dialog->onStopTest(2, QStringLiteral("{}"));
    QTRY_VERIFY(first.isNull());
    QCOMPARE(dialog->url(), next);
    QVERIFY(pageReady(dialog->webAdapter()));
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(dialog->webAdapter(), "tests.length && tests[0].notify").toString(),
            QStringLiteral("stoptest"),
            kBrowserWaitMs);
}

void tst_WebOnlineTestDialog::failedLoadsAreRetriedThenGiveUp()
{
    m_failedAt.clear();
    m_clock.start();
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/gone.html"));
    QSignalSpy closed(dialog, &WebOnlineTestDialog::signal_closed);
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), 4 * kBrowserWaitMs);
    QVERIFY(toastShowsTextOf(QStringLiteral("onlinetestopenfailed")));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), kBrowserWaitMs);
    // The first load and four more, a second apart at least (the browser
    // itself may try a dropped request again at once: one load).
    QList<qint64> loads;
    for (qint64 at : qAsConst(m_failedAt)) {
        if (loads.isEmpty() || at - loads.last() >= 500)
            loads << at;
    }
    QCOMPARE(loads.size(), 5);
    for (int i = 1; i < loads.size(); ++i)
        QVERIFY2(loads.at(i) - loads.at(i - 1) >= 1000,
                 qPrintable(QString::number(loads.at(i) - loads.at(i - 1))));
}

void tst_WebOnlineTestDialog::screenCentringKeepsThePageSize()
{
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    QVERIFY(pageReady(dialog->webAdapter()));
    QCOMPARE(dialog->centerMode(), QStringLiteral("content"));
    evalInPage(dialog->webAdapter(), QStringLiteral("webAdapter.requestCenterWindow('screen'), 1"));
    QTRY_COMPARE(dialog->centerMode(), QStringLiteral("screen"));

    // The loaded page's default size with the window's shadow round it,
    // centred over the main window.
    dialog->showDefaultSizeAndPos(390, 576);
    QCOMPARE(dialog->size(), QSize(402, 588));
    const QRect main = m_window->frameGeometry();
    QVERIFY2(qAbs(dialog->geometry().center().x() - main.center().x()) <= 1,
             qPrintable(QStringLiteral("%1 over %2")
                                .arg(dialog->geometry().center().x())
                                .arg(main.center().x())));
}

void tst_WebOnlineTestDialog::pageCloseTellsTheRoom_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("told");

    QTest::newRow("teacher") << "teacher" << false << true;
    QTest::newRow("teacher-silent") << "teacher" << true << false;
    QTest::newRow("student") << "student" << false << false;
}

void tst_WebOnlineTestDialog::pageCloseTellsTheRoom()
{
    QFETCH(QString, role);
    QFETCH(bool, silent);
    QFETCH(bool, told);
    m_context->currentUser->type = role;
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    dialog->setSilentClose(silent);
    QSignalSpy closed(dialog, &WebOnlineTestDialog::signal_closed);
    QVERIFY(pageReady(dialog->webAdapter()));

    dialog->webAdapter()->eval(QStringLiteral("webAdapter.closeWindow()"));
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), kBrowserWaitMs);
    QStringList sent;
    for (const LoopbackImSession::Message &message : m_session->messages)
        sent << LoopbackImSession::commandTextOf(message.message, QStringLiteral("onlineTest"));
    QCOMPARE(sent, told ? QStringList{R"({"cmd": "closedialog","id": "-1"})"} : QStringList());
}

void tst_WebOnlineTestDialog::runHoldsTheProgramUntilClosed()
{
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    // run() has returned: the window is shown, modal to the whole program,
    // and the main window's dialog until it closes.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(m_window->shownDialog(), dialog);
    dialog->closePopup();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), kBrowserWaitMs);
    QCOMPARE(m_window->shownDialog(), nullptr);
}

void tst_WebOnlineTestDialog::runShowsNothingWithoutAMainWindow()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_dialog = new WebOnlineTestDialog(m_test.get(), nullptr, true);
    m_dialog->openUrl(m_server.url(QStringLiteral("/test.html")).toString());
    m_dialog->run();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->windowModality(), Qt::NonModal);
}

void tst_WebOnlineTestDialog::pageSizesFitTheScreen_data()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("taken");
    QTest::newRow("fits") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("too wide") << QSize(100000, 200) << QSize(screen.width(), 200);
    QTest::newRow("too tall") << QSize(300, 2000000000) << QSize(300, screen.height());
    QTest::newRow("negative") << QSize(-20, 200) << QSize(0, 200);
}

void tst_WebOnlineTestDialog::pageSizesFitTheScreen()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, taken);
    WebOnlineTestDialog *dialog = openWindow(QStringLiteral("/test.html"));
    QVERIFY(pageReady(dialog->webAdapter()));
    Q_EMIT dialog->webAdapter()->signal_resizeWindow(asked.width(), asked.height());
    QTRY_COMPARE(dialog->size(), taken);
}

QTEST_MAIN(tst_WebOnlineTestDialog)
#include "tst_webonlinetestdialog.moc"
