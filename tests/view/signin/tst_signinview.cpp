#include "businessreplies.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_signinwebadapter.h"
#include "notificationcenter.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/signin/signinview.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kPagePath = QStringLiteral("/signin");
const QString kKeyPath = QStringLiteral("/roll/setkey");
const char kNoKeyText[] = "largeclassTeacherGetSignIDError";

// The sign-in page as any page in its place behaves: it asks for its
// parameters as it starts, and keeps every answer in window.fixture.
const char kPage[] = R"HTML(<!DOCTYPE html><html><body><script>
window.fixture = { params: [webAdapter.getRollcallParams()] };
window.askAgain = function () { fixture.params.push(webAdapter.getRollcallParams()); };
</script></body></html>)HTML";

// The session's sign-in commands, as the session was asked to send them.
class SignInSession : public LoopbackImSession
{
public:
    using LoopbackImSession::LoopbackImSession;

    QStringList commands;

    void
    sendLargeClassSignIn(const QString &teacherId, const QString &signId, int duration) override
    {
        commands << QStringLiteral("start %1 %2 %3").arg(teacherId, signId).arg(duration);
    }
    void
    sendLargeClassSignOut(const QString &teacherId, const QString &signId, int duration) override
    {
        commands << QStringLiteral("finish %1 %2 %3").arg(teacherId, signId).arg(duration);
    }
};

} // namespace

/*
 * The teacher's sign-in window over the class room of a real main window,
 * its page in the real browser, the page and the business server's key
 * endpoint served on the loopback: what the page is given, what starting
 * and finishing a sign-in send, and how the window moves and closes.
 */
class tst_SignInView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageGetsItsParameters_data();
    void pageGetsItsParameters();
    void noKeyNoParameters_data();
    void noKeyNoParameters();
    void withoutClassNoParametersNoToast();
    void tokenOnlyForTheConfiguredPage();
    void eachSignInSendsItsOwnKey();
    void headerDragStaysInTheContentArea_data();
    void headerDragStaysInTheContentArea();
    void closingRoutes_data();
    void closingRoutes();
    void pageSizeFitsTheScreen();

private:
    // The board's sign-in window with its page loaded.
    SignInView *openWindow();
    QVariant inPage(SignInView *view, const QString &expression)
    {
        return evalInPage(view->webAdapter(), expression);
    }
    void answerKeys(const QStringList &keys);
    QRect contentArea() const;

    LoopbackContext m_loopback;
    // A page host the configuration does not name.
    HttpServer m_otherHost;
    std::unique_ptr<SignInSession> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    QStringList m_keys;
    QPointer<SignInView> m_view;
};

void tst_SignInView::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kPagePath, 200, kPage, "text/html");
    QVERIFY(m_otherHost.listen());
    m_otherHost.route(kPagePath, 200, kPage, "text/html");
    m_loopback.server().redirect(QStringLiteral("/moved"), m_otherHost.url(kPagePath).toString());
    // Each request sets the next key of the list; none left: refused.
    m_loopback.server().route(kKeyPath, [this](const HttpServer::Request &) {
        if (m_keys.isEmpty())
            return BusinessReplies::response(BusinessReplies::failed());
        const QString key = m_keys.takeFirst();
        if (key == QLatin1String("-slow"))
            return BusinessReplies::response(R"({"status":1,"data":"late"})", 200, 5000);
        return BusinessReplies::response(
                QJsonDocument(QJsonObject{{"status", 1}, {"data", key}}).toJson());
    });
}

void tst_SignInView::cleanupTestCase()
{
    m_mainWindow.reset();
}

void tst_SignInView::init()
{
    ClientContext *context = m_loopback.reset();
    context->businessService->setWaitScale(0.02);
    m_session = std::make_unique<SignInSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    MainViewsCenter::initialize();
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher","token":"tok \"1\""})"));
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    context->currentClass->setParent(context);
    context->appMode = AppMode1vsN;
    context->setParameter(QStringLiteral("largeClassSignIn"),
                          m_loopback.server().url(kPagePath).toString());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(20, 20, 1200, 760);
    m_mainWindow->setupClassRoomPage();
    // As once the board is ready for the class.
    m_mainWindow->getClassRoomPage()->setEnabled(true);
    m_mainWindow->show();
    ToastTipManager::instance()->init(m_mainWindow.get());
    QTRY_VERIFY(!contentArea().isEmpty());
    m_keys.clear();
}

void tst_SignInView::cleanup()
{
    if (m_view)
        Q_EMIT NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    MainViewsCenter::uninitialize();
    UserManager::soleInstance->reset();
    ImSession::imSession = nullptr;
    m_session.reset();
}

SignInView *tst_SignInView::openWindow()
{
    ClassBoard *board = m_mainWindow->getClassRoomPage()->getClassBoard();
    Q_EMIT NotificationCenter::instance()->signal_LargeClassSignIn();
    m_view = board->findChild<SignInView *>();
    if (!m_view || !m_view->webAdapter())
        return m_view;
    QSignalSpy loaded(m_view->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    if (!loaded.wait(kWaitMs))
        qWarning("the sign-in page did not load");
    return m_view;
}

void tst_SignInView::answerKeys(const QStringList &keys)
{
    m_keys = keys;
}

QRect tst_SignInView::contentArea() const
{
    const QWidget *content = m_mainWindow->getClassRoomPage()->getClassBoard()->getContentFrame();
    return content && content->isVisible()
                   ? QRect(content->mapToGlobal(QPoint(0, 0)), content->size())
                   : QRect();
}

void tst_SignInView::pageGetsItsParameters_data()
{
    QTest::addColumn<QString>("institution");
    QTest::addColumn<QString>("duration"); // "-": no parameter
    QTest::addColumn<QString>("expected");

    QTest::newRow("no institution, no duration") << ""
                                                 << "-"
                                                 << "0 10";
    QTest::newRow("institution, 30 s") << "12"
                                       << "30"
                                       << "12 30";
    QTest::newRow("negative duration") << "12"
                                       << "-5"
                                       << "12 10";
    QTest::newRow("duration no number") << ""
                                        << "abc"
                                        << "0 0";
}

void tst_SignInView::pageGetsItsParameters()
{
    QFETCH(QString, institution);
    QFETCH(QString, duration);
    QFETCH(QString, expected);
    ClientContext *context = m_loopback.context();
    context->appId = institution;
    if (duration != QLatin1String("-"))
        context->setParameter(QStringLiteral("signinDuration"), duration);
    const QString institutionSent = expected.section(' ', 0, 0);
    const QString durationSent = expected.section(' ', 1, 1);
    answerKeys({QStringLiteral("K-1\"/")});
    LogCapture log;

    SignInView *view = openWindow();
    QVERIFY(view);

    // The key came before the page, which had it at its first question.
    const QList<HttpServer::Request> requests = m_loopback.server().requests();
    const auto pathAt = [&requests](const QString &path) {
        return std::find_if(requests.begin(), requests.end(), [&path](const auto &r) {
            return r.path == path;
        });
    };
    QVERIFY(pathAt(kKeyPath) < pathAt(kPagePath));
    const BusinessReplies::Fields form = BusinessReplies::formFields(*pathAt(kKeyPath));
    QCOMPARE(form.mid(0, 5),
             (BusinessReplies::Fields{{"teacher_id", "me"},
                                      {"lesson_id", "c1"},
                                      {"third_token", "tok \"1\""},
                                      {"user_id", "me"},
                                      {"institution_id", institutionSent}}));
    QCOMPARE(pathAt(kPagePath)->query.queryItemValue(QStringLiteral("duration")), durationSent);
    QCOMPARE(view->getDuration(), durationSent.toInt());
    // Values escaped as JSON strings, a blank after each colon and comma; the
    // page of the configured address gets the token.
    QCOMPARE(inPage(view, QStringLiteral("fixture.params[0]")).toString(),
             QStringLiteral(R"({"institution_id": "%1", "lesson_id": "c1", "key": "K-1\"/", )"
                            R"("token": "tok \"1\"", "duration": "%2"})")
                     .arg(institutionSent, durationSent));
    QCOMPARE(view->webAdapter()->getSignID(), QStringLiteral("K-1\"/"));
    QVERIFY(!log.contains("tok \"1\""));
    QVERIFY(!log.contains("K-1"));
}

void tst_SignInView::noKeyNoParameters_data()
{
    QTest::addColumn<QString>("firstAnswer");
    QTest::newRow("refused") << "";
    QTest::newRow("no answer in time") << "-slow";
}

void tst_SignInView::noKeyNoParameters()
{
    QFETCH(QString, firstAnswer);
    if (!firstAnswer.isEmpty())
        answerKeys({firstAnswer});
    LogCapture log;

    SignInView *view = openWindow();
    QVERIFY(view);

    QCOMPARE(inPage(view, QStringLiteral("fixture.params[0]")).toString(), QString());
    QVERIFY(log.contains("CefSignInWebAdapter::getRollcallParams m_key is empty"));
    QVERIFY(ToastTipManager::instance()->isToastHasDisplay(QLatin1String(kNoKeyText)));
    // Without a key a start sends nothing and leaves the window as it is.
    inPage(view, QStringLiteral("webAdapter.startSignIn(45), 0"));
    inPage(view, QStringLiteral("webAdapter.startSignOut(), 0"));
    // A round trip: the page's calls and their signals have run.
    inPage(view, QStringLiteral("0"));
    QCOMPARE(m_session->commands, QStringList());
    QCOMPARE(view->size(), QSize(395, 270));

    // The page's retry opens it again, with a key fetched meanwhile. The
    // fetch the empty answer started is let finish first: a retry during it
    // takes its answer, whatever it is.
    QTRY_VERIFY_WITH_TIMEOUT(!view->webAdapter()->isPreparingSignID(), kWaitMs);
    answerKeys({QStringLiteral("K2")});
    QSignalSpy loaded(view->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    inPage(view, QStringLiteral("webAdapter.retry(), 0"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWaitMs);
    QVERIFY(inPage(view, QStringLiteral("fixture.params[0]"))
                    .toString()
                    .contains("\"key\": \"K2\""));
}

void tst_SignInView::withoutClassNoParametersNoToast()
{
    ClientContext *context = m_loopback.context();
    answerKeys({QStringLiteral("K1")});
    SignInView *view = openWindow();
    QVERIFY(view);
    ClassEntry *entry = context->currentClass;
    context->currentClass = nullptr;

    inPage(view, QStringLiteral("askAgain(), 0"));

    context->currentClass = entry;
    QCOMPARE(inPage(view, QStringLiteral("fixture.params[1]")).toString(), QString());
    QVERIFY(!ToastTipManager::instance()->isToastHasDisplay(QLatin1String(kNoKeyText)));
}

void tst_SignInView::tokenOnlyForTheConfiguredPage()
{
    // The configured address sends the browser to another host.
    m_loopback.context()->setParameter(
            QStringLiteral("largeClassSignIn"),
            m_loopback.server().url(QStringLiteral("/moved")).toString());
    answerKeys({QStringLiteral("K1")});
    LogCapture log;

    SignInView *view = openWindow();
    QVERIFY(view);

    QCOMPARE(m_otherHost.requests(kPagePath).size(), 1);
    const QString params = inPage(view, QStringLiteral("fixture.params[0]")).toString();
    QVERIFY2(params.contains(R"("key": "K1", "token": "", )"), qPrintable(params));
    QVERIFY(log.contains("CefSignInWebAdapter::getRollcallParams: no token for a page of"));
}

void tst_SignInView::eachSignInSendsItsOwnKey()
{
    m_loopback.context()->setParameter(QStringLiteral("signinDuration"), QStringLiteral("30"));
    answerKeys({QStringLiteral("K1"), QStringLiteral("K2")});
    SignInView *view = openWindow();
    QVERIFY(view);

    // The page's duration, whatever the parameter says; the window grows to
    // the running page's size, centred on the board's content area.
    inPage(view, QStringLiteral("webAdapter.startSignIn(45), 0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->commands, QStringList{"start me K1 45"}, kWaitMs);
    QCOMPARE(view->size(), QSize(714, 514));
    QCOMPARE(view->webView()->geometry(), QRect(7, 7, 700, 500));
    const QRect area = contentArea();
    QCOMPARE(view->pos(),
             area.topLeft() + QPoint((area.width() - 714) / 2, (area.height() - 514) / 2));

    // Finishing sends the configured duration, and prepares the next key,
    // which the page's next question gets and the next start sends.
    QSignalSpy prepared(view->webAdapter(), &CefSignInWebAdapter::signal_signIdPrepared);
    inPage(view, QStringLiteral("webAdapter.startSignOut(), 0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->commands.size(), 2, kWaitMs);
    QCOMPARE(m_session->commands.last(), QStringLiteral("finish me K1 30"));
    QTRY_COMPARE_WITH_TIMEOUT(prepared.size(), 1, kWaitMs);
    inPage(view, QStringLiteral("askAgain(), webAdapter.startSignIn(20), 0"));
    QVERIFY(inPage(view, QStringLiteral("fixture.params[1]"))
                    .toString()
                    .contains("\"key\": \"K2\""));
    QTRY_COMPARE_WITH_TIMEOUT(m_session->commands.size(), 3, kWaitMs);
    QCOMPARE(m_session->commands.last(), QStringLiteral("start me K2 20"));
    QCOMPARE(view->signId(), QStringLiteral("K2"));
}

void tst_SignInView::headerDragStaysInTheContentArea_data()
{
    // Where the window's top-left is dragged, relative to the content area's
    // top-left; "w"/"h" stand for the area's size less the window's.
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("beyondRight");
    QTest::addColumn<bool>("beyondBottom");

    QTest::newRow("inside") << QPoint(30, 40) << QPoint(30, 33) << false << false;
    QTest::newRow("beyond left and top") << QPoint(-50, -80) << QPoint(0, -7) << false << false;
    QTest::newRow("beyond right and bottom") << QPoint(90, 60) << QPoint(0, -7) << true << true;
}

void tst_SignInView::headerDragStaysInTheContentArea()
{
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);
    QFETCH(bool, beyondRight);
    QFETCH(bool, beyondBottom);
    SignInView *view = openWindow();
    QVERIFY(view);
    const QRect area = contentArea();
    const QSize room = area.size() - view->size();
    const QPoint goal = area.topLeft() + target
                        + QPoint(beyondRight ? room.width() : 0, beyondBottom ? room.height() : 0);
    const QPoint landed
            = area.topLeft() + expected
              + QPoint(beyondRight ? room.width() : 0, beyondBottom ? room.height() : 0);

    // A left-button drag of the strip: pressed at (20, 10) of it.
    dragHeadbarSignIn *header = view->header();
    QVERIFY(header);
    const QPoint press(20, 10);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent moved(
            QEvent::MouseMove, press, goal + press, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &moved);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, press);

    QTRY_COMPARE(view->pos(), landed);
}

void tst_SignInView::closingRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("page closeSignIn") << "closeSignIn";
    QTest::newRow("page closeWindow") << "closeWindow";
    QTest::newRow("close button") << "button";
    QTest::newRow("class room") << "hub";
}

void tst_SignInView::pageSizeFitsTheScreen()
{
    SignInView *view = openWindow();
    QVERIFY(view);
    const QSize screen = view->screen()->availableGeometry().size();
    view->geometryChangeRequested(QSize(100000, 300));
    QCOMPARE(view->size(), QSize(screen.width(), 300 + 14));
    // The page keeps its margin inside the window.
    QCOMPARE(view->webView()->geometry(), QRect(7, 7, screen.width() - 14, 300));
}

void tst_SignInView::closingRoutes()
{
    QFETCH(QString, route);
    SignInView *view = openWindow();
    QVERIFY(view);
    QVERIFY(view->isShowing());
    QSignalSpy announced(NotificationCenter::instance(),
                         &NotificationCenter::signal_LargeClassSignInViewVisible);

    // Hiding the close button leaves the strip and every other way to close.
    inPage(view, QStringLiteral("webAdapter.setCloseBtnVisible(false), 0"));
    QTRY_VERIFY(view->header()->closeButton()->isHidden());
    QVERIFY(view->header()->isVisible());
    inPage(view, QStringLiteral("webAdapter.setCloseBtnVisible(true), 0"));
    QTRY_VERIFY(!view->header()->closeButton()->isHidden());

    if (route == QLatin1String("button"))
        view->header()->closeButton()->click();
    else if (route == QLatin1String("hub"))
        Q_EMIT NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    else
        // Nothing awaited: the page goes with its window.
        view->webAdapter()->eval(QStringLiteral("webAdapter.%1()").arg(route));

    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first(), QVariantList{false});
}

QTEST_MAIN(tst_SignInView)
#include "tst_signinview.moc"
