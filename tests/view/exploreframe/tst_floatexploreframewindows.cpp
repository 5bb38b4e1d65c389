#include "../classboard/classboardfixture.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"
#include "windowmanager.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"
#include "notificationcenter.h"
#include "view/classroompage/classroompage.h"
#include "view/cloudbox/cloudboxframe.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/memberlist/studentrankframe.h"
#include "view/moveablewindow/moveableframe.h"
#include "view/smallclasschatview/smallclasschatview.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const char kProfile[] = R"({"smallClass":{"ui":{"controlBar":{"buttons":["cloudbox",)"
                        R"("studentRank","message"]}}}})";
// Nothing answers here: the pages' addresses are what counts.
const char kCloudHost[] = "http://127.0.0.1:9/cloud/";
const char kRankPage[] = "http://127.0.0.1:9/rank";

QRect screenRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The size the window system holds of a widget's window, shown or not.
QSize windowSystemSize(const QWidget *window)
{
    return WindowManager::geometryOf({"getwindowgeometry",
                                      "--shell",
                                      QString::fromLatin1(WindowManager::windowNumber(window))})
            .size();
}

} // namespace

/*
 * The floating tool bar's windows: the chat panel's place and unread count,
 * the cloud box's address and place, the rank slide-out, and the windows
 * during an isolating activity.
 */
class tst_FloatExploreFrameWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void unreadCount_data();
    void unreadCount();
    void chatPlacement_data();
    void chatPlacement();
    void cloudBoxAddress_data();
    void cloudBoxAddress();
    void cloudBoxPlacedAgainOutsideItsArea();
    void cloudBoxShowsWholeAfterALateWindowManager();
    void pageHidesTheCloudBox();
    void openStreamKeepsTheCloudBox();
    void unopenedCloudBoxHoldsNoRenderer();
    void rankSlideOut_data();
    void rankSlideOut();
    void rankAddressOfALightWeightClass();
    void isolationHidesTheWindows();

private:
    enum class ClassRoomPage { None, Made };
    FloatExploreFrame *makeBar(const QString &role,
                               const QString &smallClassMode = {},
                               ClassRoomPage page = ClassRoomPage::None);

    // The cloud box's window as a window manager takes it.
    WindowManager m_windowManager;
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    // Tracked windows show only while the main window does.
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<FloatExploreFrame> m_bar;
};

void tst_FloatExploreFrameWindows::initTestCase()
{
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    QVERIFY(m_loopback.listen());
    // As in the program: the class room the main window shows is found
    // through the views centre.
    MainViewsCenter::initialize();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1280, 960);
    m_mainWindow->show();
}

void tst_FloatExploreFrameWindows::cleanupTestCase()
{
    m_mainWindow.reset();
    MainViewsCenter::uninitialize();
    m_windowManager.stop();
}

void tst_FloatExploreFrameWindows::init()
{
    // Large enough to hold the cloud box.
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(40, 40, 1200, 880);
    m_window->show();
    getSerializationCenter()->recoverDocDone(true, false);
}

void tst_FloatExploreFrameWindows::cleanup()
{
    // The bar's windows have the main window's layer as parent.
    if (m_bar) {
        delete m_bar->cloudBoxWindow();
        m_bar.reset();
    }
    m_window.reset();
}

FloatExploreFrame *tst_FloatExploreFrameWindows::makeBar(const QString &role,
                                                         const QString &smallClassMode,
                                                         ClassRoomPage page)
{
    m_context = enterOngoingClass(m_loopback, role);
    m_context->appMode = AppModeSmallClass;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_context->setParameter(QStringLiteral("cloudboxUrl"), QLatin1String(kCloudHost));
    m_context->setParameter(QStringLiteral("studentRankUrl"), QLatin1String(kRankPage));
    // As in the program, the class room page comes with the entered class:
    // its board holds parts of that class's context.
    if (page == ClassRoomPage::Made)
        m_mainWindow->setupClassRoomPage();
    m_bar = std::make_unique<FloatExploreFrame>(m_window.get());
    m_bar->setup();
    m_bar->classStatusUpdated(m_context->currentClass);
    return m_bar.get();
}

void tst_FloatExploreFrameWindows::unreadCount_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("chatShown");
    QTest::addColumn<int>("count");
    // The badge's text; empty when it is hidden.
    QTest::addColumn<QString>("badge");
    // What the hub is told; empty when it is told nothing.
    QTest::addColumn<QList<int>>("hub");

    // A partial or super small class's teacher has the bar's own badge.
    QTest::newRow("badge: the count") << "teacher"
                                      << "partial" << false << 7 << "7" << QList<int>{};
    QTest::newRow("badge: 99") << "teacher"
                               << "super" << false << 99 << "99" << QList<int>{};
    QTest::newRow("badge: 100 and more") << "teacher"
                                         << "partial" << false << 100 << "99+" << QList<int>{};
    QTest::newRow("badge: 0 hides") << "teacher"
                                    << "partial" << false << 0 << "" << QList<int>{};
    QTest::newRow("badge: negative hides") << "teacher"
                                           << "partial" << false << -3 << "" << QList<int>{};
    QTest::newRow("badge: chat in view hides") << "teacher"
                                               << "partial" << true << 5 << "" << QList<int>{};
    // Everybody else tells the hub.
    QTest::newRow("hub: teacher") << "teacher"
                                  << "" << false << 5 << "" << QList<int>{5};
    QTest::newRow("hub: student") << "student"
                                  << "" << false << 8 << "" << QList<int>{8};
    QTest::newRow("hub: negative as 0") << "student"
                                        << "" << false << -2 << "" << QList<int>{0};
    QTest::newRow("hub: chat in view") << "teacher"
                                       << "" << true << 5 << "" << QList<int>{0};
}

void tst_FloatExploreFrameWindows::unreadCount()
{
    QFETCH(QString, role);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, chatShown);
    QFETCH(int, count);
    QFETCH(QString, badge);
    QFETCH(QList<int>, hub);
    FloatExploreFrame *bar = makeBar(role, smallClassMode);
    QVERIFY(bar->chatWebView());
    // A badge shown before, where there is one.
    bar->slotImUnreadMsgChanged(3);
    if (chatShown) {
        bar->smallClassChatView()->show();
        QVERIFY(bar->smallClassChatView()->isVisible());
    }
    QSignalSpy told(NotificationCenter::instance(), &NotificationCenter::signal_unreadMsgChanged);

    bar->slotImUnreadMsgChanged(count);

    QList<int> heard;
    for (const QList<QVariant> &call : told)
        heard << call.first().toInt();
    QCOMPARE(heard, hub);
    QLabel *label = bar->unreadCountLabel();
    if (!label)
        return;
    QCOMPARE(label->isHidden(), badge.isEmpty());
    if (!label->isHidden())
        QCOMPARE(label->text(), badge);
}

void tst_FloatExploreFrameWindows::chatPlacement_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("shift");
    QTest::newRow("teacher") << "teacher" << 0;
    QTest::newRow("assistant") << "assistant" << 0;
    QTest::newRow("student") << "student" << 20;
}

void tst_FloatExploreFrameWindows::chatPlacement()
{
    QFETCH(QString, role);
    QFETCH(int, shift);
    FloatExploreFrame *bar = makeBar(role);
    SmallClassChatView *chat = bar->smallClassChatView();
    QVERIFY(chat);
    const QPoint anchor = m_window->mapToGlobal(m_window->rect().bottomRight());
    // The bar asks for 362 x 612; the panel's own fixed size keeps it 340 x 590.
    const QRect placed(QPoint(anchor.x() - 414 - shift, anchor.y() - 665), QSize(340, 590));

    bar->onChat();
    QVERIFY(chat->isVisible());
    QCOMPARE(screenRect(chat), placed);

    // Moved within the parent's area, it keeps its place...
    chat->slot_hideFrame();
    chat->move(chat->pos() - QPoint(100, 100));
    const QRect moved = screenRect(chat);
    bar->onChat();
    QCOMPARE(screenRect(chat), moved);

    // ...moved out of it, it comes back.
    chat->slot_hideFrame();
    chat->move(chat->pos() + QPoint(1000, 0));
    bar->onChat();
    QCOMPARE(screenRect(chat), placed);
}

void tst_FloatExploreFrameWindows::cloudBoxAddress_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("institution");
    QTest::addColumn<QString>("token");
    // The query after the lesson; empty when nothing loads.
    QTest::addColumn<QString>("query");

    QTest::newRow("teacher") << "teacher" << 0 << "tok"
                             << "&token=tok&userid=me&pcnewarch=1";
    QTest::newRow("light-weight class: the institution")
            << "teacher" << 12 << "tok"
            << "&token=tok&userid=me&pcnewarch=1&orgid=12";
    QTest::newRow("a token cannot change the query")
            << "teacher" << 0 << "t&userid=x#"
            << "&token=t%26userid%3Dx%23&userid=me&pcnewarch=1";
    QTest::newRow("student: no cloud box") << "student" << 0 << "tok"
                                           << "";
}

void tst_FloatExploreFrameWindows::cloudBoxAddress()
{
    QFETCH(QString, role);
    QFETCH(int, institution);
    QFETCH(QString, token);
    QFETCH(QString, query);
    FloatExploreFrame *bar = makeBar(role);
    m_context->currentClass->institutionId = institution;
    m_context->currentUser->token = token;
    LogCapture log;

    bar->slot_UnfinishedClassJoin(m_context->currentClass);

    const QString url = bar->cloudBoxFrame()->pageUrl();
    if (query.isEmpty()) {
        QVERIFY(url.isEmpty());
        return;
    }
    QCOMPARE(url,
             QLatin1String(kCloudHost) + "?lesson="
                     + QUrl::toPercentEncoding(m_context->currentClass->getClassId()) + query);
    QVERIFY(log.contains(QStringLiteral("FloatExploreFrame::CloudUrl")));
    QVERIFY(!log.contains(QStringLiteral("token=") + QUrl::toPercentEncoding(token)));
}

void tst_FloatExploreFrameWindows::cloudBoxPlacedAgainOutsideItsArea()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), {}, ClassRoomPage::Made);
    MoveableFrame *box = bar->cloudBoxWindow();
    auto *button = bar->findChild<QToolButton *>(QStringLiteral("cloudboxButton"));
    const QWidget *page = m_mainWindow->getClassRoomPage();
    QVERIFY(box && button && page);
    const QPoint placed(button->mapToGlobal(QPoint(0, 0)).x() - 13 - 589,
                        page->mapToGlobal(QPoint(0, 0)).y() + (page->height() - 684) / 2);

    bar->toggleCloudbox();
    QVERIFY(box->isVisible());
    QCOMPARE(box->size(), QSize(590, 684));
    QCOMPARE(box->mapToGlobal(QPoint(0, 0)), placed);

    // Dragged within the parent's area, it keeps its place...
    box->findChild<QToolButton *>(QStringLiteral("cloudBoxCloseButton"))->click();
    QVERIFY(box->isHidden());
    box->move(screenRect(m_window.get()).topLeft() + QPoint(5, 5));
    bar->toggleCloudbox();
    QCOMPARE(box->mapToGlobal(QPoint(0, 0)), screenRect(m_window.get()).topLeft() + QPoint(5, 5));

    // ...dragged out of it, it comes back beside its button.
    bar->onHideCloudbox();
    box->move(box->pos() + QPoint(0, 400));
    bar->toggleCloudbox();
    QCOMPARE(box->mapToGlobal(QPoint(0, 0)), placed);
    m_mainWindow->destroyClassRoomPage();
}

// On a loaded machine the window manager can act, after the box showed, on
// what it held of the box's window before: what it held is the whole box.
void tst_FloatExploreFrameWindows::cloudBoxShowsWholeAfterALateWindowManager()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), {}, ClassRoomPage::Made);
    MoveableFrame *box = bar->cloudBoxWindow();
    const QSize held = windowSystemSize(box);
    QVERIFY(!held.isEmpty());

    bar->toggleCloudbox();
    QVERIFY(WindowManager::waitForExposed(box));
    // Waits until the window manager has given the window the size, unless
    // that is the size it has.
    QVERIFY(WindowManager::xdotool({"windowsize",
                                    "--sync",
                                    QString::fromLatin1(WindowManager::windowNumber(box)),
                                    QString::number(held.width()),
                                    QString::number(held.height())}));

    QCOMPARE(windowSystemSize(box), QSize(590, 684));
    m_mainWindow->destroyClassRoomPage();
}

// The page's "Hide", and the page opening a document.
void tst_FloatExploreFrameWindows::pageHidesTheCloudBox()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"));
    MoveableFrame *box = bar->cloudBoxWindow();
    bar->toggleCloudbox();
    QVERIFY(box->isVisible());

    Q_EMIT bar->cloudBoxFrame()->signal_cloudboxShouldHide();

    QVERIFY(box->isHidden());
}

void tst_FloatExploreFrameWindows::openStreamKeepsTheCloudBox()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"));
    MoveableFrame *box = bar->cloudBoxWindow();
    DialogAnswerer answerer;
    const QString tip = QStringLiteral("after closs stream");

    bar->RespondToSwitchStream(true);
    bar->toggleCloudbox();
    QCOMPARE(answerer.texts(), QStringList{tip});
    QVERIFY(box->isHidden());

    bar->RespondToSwitchStream(false);
    bar->toggleCloudbox();
    QVERIFY(box->isVisible());
    bar->RespondToSwitchStream(true);
    bar->onHideCloudbox();
    QCOMPARE(answerer.texts(), (QStringList{tip, tip}));
    QVERIFY(box->isVisible());

    // Leaving the class clears the flag first.
    bar->slot_ClassLeave(m_context->currentClass, eLeaveFromHeaderBar);
    QCOMPARE(answerer.count(), 2);
    QVERIFY(box->isHidden());
}

// The box's page loads at the join, but holds no renderer while the box was
// never opened; opened, the page loads again and works, and it keeps running
// when the box is closed.
void tst_FloatExploreFrameWindows::unopenedCloudBoxHoldsNoRenderer()
{
    HttpServer cloud;
    QVERIFY(cloud.listen());
    const QString path = QStringLiteral("/cloud/");
    cloud.route(path,
                200,
                "<!DOCTYPE html><html><body><button id=\"hide\" "
                "onclick=\"webAdapter.hideCloudbox()\">Hide</button></body></html>",
                "text/html");
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"));
    m_context->setParameter(QStringLiteral("cloudboxUrl"), cloud.url(path).toString());
    MoveableFrame *box = bar->cloudBoxWindow();
    // Pages of earlier tests end a little after their views.
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 0, kBrowserWaitMs);

    bar->slot_UnfinishedClassJoin(m_context->currentClass);

    CefWebView *view = bar->cloudBoxFrame()->webView();
    QTRY_COMPARE_WITH_TIMEOUT(cloud.requests(path).size(), 1, kBrowserWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isPageReleased(), kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcessCount(), 0, kBrowserWaitMs);
    QVERIFY(view->url().startsWith(cloud.url(path).toString()));

    QSignalSpy loaded(view, &CefWebView::loadFinished);
    bar->toggleCloudbox();
    QVERIFY(box->isVisible());
    QVERIFY(loaded.wait(kBrowserWaitMs));
    QVERIFY(loaded.last().value(0).toBool());
    QVERIFY(!view->isPageReleased());
    QCOMPARE(rendererProcessCount(), 1);
    QVERIFY(bar->cloudBoxFrame()->webAdapter()->cloudboxExpanded());

    // The page's own Hide closes the box through its bridge...
    evalInPage(bar->cloudBoxFrame()->webAdapter(),
               QStringLiteral("document.getElementById('hide').click(), 1"));
    QTRY_VERIFY(box->isHidden());
    // ...and the page, once seen, keeps running.
    QTest::qWait(100);
    QVERIFY(!view->isPageReleased());
    QCOMPARE(evalInPage(bar->cloudBoxFrame()->webAdapter(), QStringLiteral("6 * 7")).toInt(), 42);
    QCOMPARE(rendererProcessCount(), 1);
}

void tst_FloatExploreFrameWindows::rankSlideOut_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pageLanguage");
    QTest::newRow("English") << "en"
                             << "lang=en";
    QTest::newRow("Chinese") << "ch"
                             << "lang=zh";
    QTest::newRow("anything else") << "fr"
                                   << "lang=zh";
}

void tst_FloatExploreFrameWindows::rankSlideOut()
{
    QFETCH(QString, language);
    QFETCH(QString, pageLanguage);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), QStringLiteral("partial"));
    m_context->setParameter(QStringLiteral("language"), language);
    StudentRankFrame *rank = bar->studentRankFrame();
    auto *button = bar->findChild<QToolButton *>(QStringLiteral("studentRankButton"));
    QVERIFY(rank && button);
    const int narrow = Constants::floatExploerFrameCtrlBarWidth;

    bar->slot_ClassboardReady();
    QVERIFY(rank->url().startsWith(QLatin1String(kRankPage) + "?lesson="));
    QVERIFY(rank->url().contains("&userid=me&" + pageLanguage + "&pcnewarch=1"));
    // The chat panel laid itself out and hid again.
    QVERIFY(bar->smallClassChatView()->isHidden());

    button->click();
    QCOMPARE(bar->expandState(), 2);
    QCOMPARE(bar->width(), narrow + 350);
    QVERIFY(button->isChecked());
    QVERIFY(rank->isVisibleTo(bar));

    // A file dialog of the cloud box takes the activation: the page stays.
    Q_EMIT bar->cloudBoxFrame()->signal_beforeUploadFileSelecting();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(bar, &deactivate);
    QCOMPARE(bar->expandState(), 2);

    // Opening the chat puts the page back first.
    bar->onChat();
    QCOMPARE(bar->expandState(), 0);
    QCOMPARE(bar->width(), narrow);
    QVERIFY(!button->isChecked());
    QVERIFY(!rank->isVisibleTo(bar));

    button->click();
    bar->toggleCloudbox();
    QCOMPARE(bar->expandState(), 0);
}

void tst_FloatExploreFrameWindows::rankAddressOfALightWeightClass()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), QStringLiteral("partial"));
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("ch"));
    m_context->currentClass->institutionId = 12;
    m_context->currentUser->token = QStringLiteral("t&lang=en");
    LogCapture log;

    bar->slot_ClassboardReady();

    const QString url = bar->studentRankFrame()->url();
    QVERIFY2(url.endsWith(
                     QLatin1String("&token=t%26lang%3Den&userid=me&lang=zh&pcnewarch=1&orgid=12")),
             qPrintable(url));
    QVERIFY(!log.contains(QStringLiteral("t%26lang%3Den")));
}

void tst_FloatExploreFrameWindows::isolationHidesTheWindows()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"));
    bar->onChat();
    bar->toggleCloudbox();
    SmallClassChatView *chat = bar->smallClassChatView();
    MoveableFrame *box = bar->cloudBoxWindow();
    QVERIFY(chat->isVisible() && box->isVisible());

    bar->tempHideIsolateSubWindows();
    QCOMPARE(chat->windowOpacity(), 0.0);
    // Kept as a byte: about 0.01, not nothing.
    QVERIFY(box->windowOpacity() > 0.0 && box->windowOpacity() < 0.02);
    QVERIFY(chat->isVisible() && box->isVisible());

    bar->recoverDisplayIsolateSubWindows();
    QCOMPARE(chat->windowOpacity(), 1.0);
    QCOMPARE(box->windowOpacity(), 1.0);
}

QTEST_MAIN(tst_FloatExploreFrameWindows)
#include "tst_floatexploreframewindows.moc"
