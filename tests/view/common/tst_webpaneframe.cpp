#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/webpane_frame.h"
#include "view/headview/dragbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QString kHostKey = QStringLiteral("groupUrl");
const QString kPath = QStringLiteral("/group");
const char kPage[] = "<!DOCTYPE html><html><body><p>group page</p></body></html>";

// The frame with the slots its page object reaches, for the test to call.
class WebFrame : public CefWebViewFrame
{
public:
    WebFrame()
        : CefWebViewFrame(nullptr, false, false)
    {
        resize(320, 240);
    }
    using CefWebViewFrame::geometryChangeRequested;
    using CefWebViewFrame::reload;
};

} // namespace

// The web frame window in the real browser, its pages served from the
// loopback on a main and a backup line.
class tst_WebpaneFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void runShowsThePageUnderTheStrip();
    void retryMovesToTheOtherLine_data();
    void retryMovesToTheOtherLine();
    void retryBeforeRunDoesNothing();
    void closingWaitsForTheBrowser_data();
    void closingWaitsForTheBrowser();
    void helpReachesTheStartPage();
    void centresOnRequest();
    void centresOverTheClassBoard();

private:
    // A frame showing the fixture page, loaded.
    std::unique_ptr<WebFrame> runFrame(const QString &hostKey);
    QVariant call(CefWebViewFrame &frame, const QString &expression)
    {
        return evalInPage(qobject_cast<CefWebAdapter *>(frame.webAdapter()), expression);
    }

    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    HttpServer m_main;
    HttpServer m_backup;
};

void tst_WebpaneFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(40, 30, 640, 480);
    QVERIFY(m_main.listen());
    QVERIFY(m_backup.listen());
    m_main.route(kPath, 200, kPage, "text/html");
    m_backup.route(kPath, 200, kPage, "text/html");
}

void tst_WebpaneFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(kHostKey, m_main.url().toString());
    m_context->setParameter(kHostKey + "backup", m_backup.url().toString());
    m_main.clearRequests();
    m_backup.clearRequests();
}

void tst_WebpaneFrame::cleanup()
{
    HostUrlCenter::instance()->changeLineManually(kHostKey, false);
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_WebpaneFrame::cleanupTestCase()
{
    m_mainWindow.reset();
}

std::unique_ptr<WebFrame> tst_WebpaneFrame::runFrame(const QString &hostKey)
{
    auto frame = std::make_unique<WebFrame>();
    QSignalSpy loaded(frame->webView(), &CefWebView::loadFinished);
    frame->run(m_main.url(kPath).toString() + "?lesson=1&back=" + m_main.url(kPath).toString(),
               hostKey);
    if (!loaded.wait(kBrowserWaitMs))
        qWarning("runFrame: the page did not load");
    return frame;
}

void tst_WebpaneFrame::runShowsThePageUnderTheStrip()
{
    std::unique_ptr<WebFrame> frame = runFrame(kHostKey);

    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(frame->isTrackVisible());
    // The start page adapter is the page object, with its own functions.
    QVERIFY(qobject_cast<CefClientWebAdapter *>(frame->webAdapter()));
    QCOMPARE(call(*frame, "typeof webAdapter.joinClassRoomWithCallback").toString(),
             QStringLiteral("function"));
    QCOMPARE(frame->webView()->geometry(), frame->rect());
    auto *strip = frame->findChild<DragBar *>();
    QVERIFY(strip);
    QCOMPARE(strip->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(strip->width(), frame->width());
    QCOMPARE(m_main.requests(kPath).size(), 1);

    frame->geometryChangeRequested(QRect(1, 2, 3, 4));
    QCOMPARE(frame->webView()->geometry(), QRect(2, 2, 316, 236));
    // The nine-patch background paints at any size, even one below its
    // fixed parts.
    QVERIFY(!frame->grab().isNull());
    frame->resize(3, 3);
    QVERIFY(!frame->grab().isNull());
}

void tst_WebpaneFrame::retryMovesToTheOtherLine_data()
{
    QTest::addColumn<QString>("hostKey");
    QTest::addColumn<bool>("moved");
    QTest::newRow("service line") << kHostKey << true;
    QTest::newRow("no host key") << QString() << false;
}

void tst_WebpaneFrame::retryMovesToTheOtherLine()
{
    QFETCH(QString, hostKey);
    QFETCH(bool, moved);
    std::unique_ptr<WebFrame> frame = runFrame(hostKey);
    const QString first = frame->url();

    call(*frame, "webAdapter.retry(), 1");

    QTRY_COMPARE_WITH_TIMEOUT(frame->reloadCount(), 1, kBrowserWaitMs);
    // Only the host moves: the address in the query stays as it was.
    const QString expected = moved ? m_backup.url(kPath).toString()
                                             + "?lesson=1&back=" + m_main.url(kPath).toString()
                                   : first;
    QCOMPARE(frame->url(), expected);
    HttpServer &reloaded = moved ? m_backup : m_main;
    QTRY_COMPARE_WITH_TIMEOUT(reloaded.requests(kPath).size(), moved ? 1 : 2, kBrowserWaitMs);
}

void tst_WebpaneFrame::retryBeforeRunDoesNothing()
{
    LogCapture log;
    WebFrame frame;
    frame.reload();
    QCOMPARE(frame.reloadCount(), 0);
    QVERIFY(frame.webView()->url().isEmpty());
    QVERIFY(!log.contains(QStringLiteral("CefWebViewFrame::reload:")));
    QVERIFY(!HostUrlCenter::instance()->isSelectBackUpUrl(kHostKey));
}

void tst_WebpaneFrame::closingWaitsForTheBrowser_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the page asks") << "page";
    QTest::newRow("leaving the room") << "leave";
    QTest::newRow("the close button") << "button";
}

void tst_WebpaneFrame::closingWaitsForTheBrowser()
{
    QFETCH(QString, how);
    std::unique_ptr<WebFrame> frame = runFrame(kHostKey);
    QSignalSpy viewClosed(frame->webView(), &CefWebView::closeWindow);

    if (how == QLatin1String("page")) {
        call(*frame, "webAdapter.closeWindow(), 1");
    } else if (how == QLatin1String("leave")) {
        Q_EMIT NotificationCenter::instance()->signal_leaveRoom(nullptr, eLeaveFrom(8));
        // Hidden at once, closed a moment later.
        QVERIFY(!frame->isVisible());
    } else {
        auto *button = frame->findChild<DragBar *>()->findChild<QToolButton *>(
                QStringLiteral("closeWebUIButton"));
        QVERIFY(button);
        button->click();
        QVERIFY(!frame->isVisible());
    }

    QTRY_VERIFY_WITH_TIMEOUT(frame->webView()->is_closing() && !viewClosed.isEmpty(),
                             kBrowserWaitMs);
    QTRY_VERIFY(!frame->isVisible());
    // Once the browser has begun to close, the frame closes at once.
    QVERIFY(frame->close());
}

void tst_WebpaneFrame::helpReachesTheStartPage()
{
    std::unique_ptr<WebFrame> frame = runFrame(kHostKey);
    QSignalSpy help(NotificationCenter::instance(), &NotificationCenter::signal_CallHelpReq);
    const QString content = QStringLiteral(R"({"reason":"no sound"})");

    qobject_cast<CefWebAdapter *>(frame->webAdapter())->passHelpContent(content);

    QCOMPARE(help.count(), 0);
    QTRY_COMPARE(help.count(), 1);
    QCOMPARE(help.first(), (QVariantList{0, content}));
}

void tst_WebpaneFrame::centresOnRequest()
{
    m_mainWindow->show();
    std::unique_ptr<WebFrame> frame = runFrame(kHostKey);
    frame->move(0, 0);
    LogCapture log;

    // Without a class room there is no board to centre on.
    call(*frame, "webAdapter.requestCenterWindow('content'), 1");
    call(*frame, "webAdapter.requestCenterWindow('elsewhere'), 1");
    QTRY_VERIFY(log.contains(QStringLiteral("onRequestCenterWindow: \"elsewhere\"")));
    QVERIFY(log.contains(QStringLiteral("no class board content")));
    QCOMPARE(frame->pos(), QPoint(0, 0));

    call(*frame, "webAdapter.requestCenterWindow('screen'), 1");
    const QPoint centre = m_mainWindow->mapToGlobal(m_mainWindow->rect().center());
    QTRY_VERIFY((frame->mapToGlobal(frame->rect().center()) - centre).manhattanLength() <= 2);
    m_mainWindow->hide();
}

void tst_WebpaneFrame::centresOverTheClassBoard()
{
    LoopbackImSession session(QStringLiteral("me"));
    UserManager::soleInstance->intialize(&session, nullptr);
    ImSession::imSession = &session;
    MainViewsCenter::initialize();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->appMode = AppMode1vsN;
    m_mainWindow->setupClassRoomPage();
    m_mainWindow->show();
    QWidget *content = m_mainWindow->getClassRoomPage()->getClassBoard()->getContentFrame();
    QVERIFY(content);
    QTRY_VERIFY(content->isVisible() && content->width() > 0);

    std::unique_ptr<WebFrame> frame = runFrame(kHostKey);
    frame->move(0, 0);
    call(*frame, "webAdapter.requestCenterWindow('content'), 1");

    const QPoint centre = content->mapToGlobal(content->rect().center());
    QTRY_COMPARE(frame->mapToGlobal(frame->rect().center()), centre);

    frame.reset();
    m_mainWindow->hide();
    m_mainWindow->setCentralWidget(new QWidget);
    MainViewsCenter::uninitialize();
    UserManager::soleInstance->reset();
    ImSession::imSession = nullptr;
}

QTEST_MAIN(tst_WebpaneFrame)
#include "tst_webpaneframe.moc"
