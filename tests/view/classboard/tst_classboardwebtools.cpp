#include "boardprobe.h"
#include "classboardfixture.h"
#include "logcapture.h"

#include "adapter/imsession/defaultonlinedocsession.h"
#include "httpserver.h"
#include "loopbackimsession.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/signin/signinview.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QPointer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const char kPage[] = "<!DOCTYPE html><html><body><p>page</p></body></html>";

using SignInBoard = TeacherBoardProbe<>;

} // namespace

/*
 * The class boards' web windows in the real browser, their pages served from
 * the loopback: the teacher's sign-in window and the student's rank window.
 */
class tst_ClassBoardWebTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signInWindowOverTheSlides_data();
    void signInWindowOverTheSlides();
    void signInWithoutAddressOpensNoWindow();
    void rankWindowPerClick_data();
    void rankWindowPerClick();

private:
    LoopbackContext m_loopback;
    std::unique_ptr<RecordingDocSessions> m_sessions;
    std::unique_ptr<MainWindow> m_mainWindow;
    HttpServer m_pages;
};

void tst_ClassBoardWebTools::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    QVERIFY(m_pages.listen());
    m_pages.route(QStringLiteral("/signin"), 200, kPage, "text/html");
    m_pages.route(QStringLiteral("/embedded/grouprank"), 200, kPage, "text/html");
    m_pages.route(QStringLiteral("/en/embedded/grouprank"), 200, kPage, "text/html");
    m_sessions = std::make_unique<RecordingDocSessions>();
}

void tst_ClassBoardWebTools::cleanupTestCase()
{
    m_sessions.reset();
}

void tst_ClassBoardWebTools::init()
{
    m_pages.clearRequests();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1366, 768);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
}

void tst_ClassBoardWebTools::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    ClientContext::clientContext = nullptr;
}

void tst_ClassBoardWebTools::signInWithoutAddressOpensNoWindow()
{
    ClientContext *context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    context->setParameter(QStringLiteral("largeClassSignIn"), QString());
    auto *board = new SignInBoard(m_mainWindow.get());
    board->setup();
    m_mainWindow->show();
    LogCapture log;

    Q_EMIT NotificationCenter::instance()->signal_LargeClassSignIn();

    QVERIFY(!board->findChild<SignInView *>());
    QCOMPARE(log.count(QStringLiteral("no address for the tool in largeClassSignIn"), QtWarningMsg),
             1);
}

void tst_ClassBoardWebTools::signInWindowOverTheSlides_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pageLanguage");
    QTest::addColumn<QPoint>("windowPos");
    QTest::newRow("English") << "en"
                             << "en" << QPoint(0, 0);
    // Only the lower-case name is English; the window moved elsewhere.
    QTest::newRow("upper-case name") << "EN"
                                     << "zh" << QPoint(170, 90);
}

void tst_ClassBoardWebTools::signInWindowOverTheSlides()
{
    QFETCH(QString, language);
    QFETCH(QString, pageLanguage);
    QFETCH(QPoint, windowPos);
    ClientContext *context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    context->setParameter(QStringLiteral("largeClassSignIn"),
                          m_pages.url(QStringLiteral("/signin")).toString());
    context->setParameter(QStringLiteral("signinDuration"), QStringLiteral("25"));
    context->setParameter(QStringLiteral("language"), language);
    QCOMPARE(context->getLanguage(), language);
    auto *board = new SignInBoard(m_mainWindow.get());
    board->setFixedSize(1366, 700);
    board->setup();
    board->flipContentToSlide();
    m_mainWindow->move(windowPos);
    m_mainWindow->show();

    Q_EMIT NotificationCenter::instance()->signal_LargeClassSignIn();

    QPointer<SignInView> view = board->findChild<SignInView *>();
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_pages.requests(QStringLiteral("/signin")).size(), 1, kBrowserWaitMs);
    const QUrlQuery query = m_pages.requests(QStringLiteral("/signin")).constFirst().query;
    QCOMPARE(query.queryItemValue(QStringLiteral("lang")), pageLanguage);
    QCOMPARE(query.queryItemValue(QStringLiteral("duration")), QStringLiteral("25"));
    QCOMPARE(query.queryItemValue(QStringLiteral("from")), QStringLiteral("new"));
    QVERIFY(view->isVisible());
    QCOMPARE(view->size(), QSize(395, 270));
    const QWidget *slides = board->m_slideFrame;
    const QPoint centred = slides->mapToGlobal(
            QPoint((slides->width() - 395) / 2, (slides->height() - 270) / 2));
    QCOMPARE(view->pos(), centred);

    // Leaving the class room closes the window, once the browser let it.
    Q_EMIT NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kBrowserWaitMs);
}

void tst_ClassBoardWebTools::rankWindowPerClick_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << "en"
                             << "/en/embedded/grouprank";
    QTest::newRow("Chinese") << "zh"
                             << "/embedded/grouprank";
}

void tst_ClassBoardWebTools::rankWindowPerClick()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    ClientContext *context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    context->setParameter(QStringLiteral("language"), language);
    context->setParameter(QStringLiteral("startPageUrl"),
                          m_pages.url(QStringLiteral("/")).toString());
    // Values that must not change the address's shape.
    context->currentClass->id = QStringLiteral("c&1 x");
    context->currentUser->token = QStringLiteral("to&ken=1");
    auto *board = new StudentClassBoard(m_mainWindow.get());
    board->setup();
    board->setFixedSize(1280, 720);
    m_mainWindow->show();

    board->slot_studentRankButtonClicked();
    board->slot_studentRankButtonClicked();

    const QList<CefWebUIDialog *> windows
            = board->findChildren<CefWebUIDialog *>(QStringLiteral("studentRankDialog"));
    QCOMPARE(windows.size(), 2);
    for (const CefWebUIDialog *window : windows) {
        QCOMPARE(window->geometry(), QRect(QPoint(760, 170), QPoint(1179, 759)));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->isVisible());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_pages.requests(path).size(), 2, kBrowserWaitMs);
    const QUrlQuery query = m_pages.requests(path).constFirst().query;
    QCOMPARE(query.queryItemValue(QStringLiteral("deviceName")), QStringLiteral("pc"));
    QCOMPARE(query.queryItemValue(QStringLiteral("lessonId"), QUrl::FullyDecoded),
             QStringLiteral("c&1 x"));
    QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
             QStringLiteral("to&ken=1"));
}

QTEST_MAIN(tst_ClassBoardWebTools)
#include "tst_classboardwebtools.moc"
