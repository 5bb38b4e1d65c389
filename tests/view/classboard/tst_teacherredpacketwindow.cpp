#include "boardprobe.h"
#include "classboardfixture.h"
#include "httpserver.h"
#include "uisupport.h"
#include "webpagesupport.h"
#include "windowmanager.h"

#include "clientcontext.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketdialog.h"
#include "utils/viewutility/translucency.h"
#include "view/classboard/teacherclassboard.h"
#include "view/mainwindow.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

using GameBoard = TeacherBoardProbe<>;

const int kWaitMs = 60000;
const QSize kBoardSize(1280, 720);
const QColor kPage(200, 40, 40);
const QColor kCloseButton(40, 160, 60);
// The primary blue of a tip's OK.
const QColor kTipButton(0x52, 0x80, 0xFB);
// Where the page's Close lies in the page (and so in the window, which the
// page fills).
const QPoint kCloseInPage(195, 430);
// The game page as the class server's does in this: one colour all over,
// and its own Close, which asks the window to close.
const char kGamePage[] = R"HTML(<!DOCTYPE html><html><body style="margin:0;height:100vh;
background:rgb(200,40,40)"><button onclick="NBRDocJSSDK.CloseWindow()" style="position:fixed;
left:95px;top:400px;width:200px;height:60px;border:none;background:rgb(40,160,60)">Close</button>
</body></html>)HTML";

} // namespace

/*
 * The teacher's red-packet game window over the class room on a real X
 * display with a window manager and no compositing manager, its page in the
 * real browser from the loopback: it draws its page, holds back a screen
 * share while it shows, and closes by the page's own Close, after which the
 * share starts.
 */
class tst_TeacherRedPacketWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void drawsItsPageHoldsTheShareAndClosesByItsPage();

private:
    WindowManager m_windowManager;
    HttpServer m_server;
    BoardWindow m_boardWindow;
    QPointer<GameBoard> m_board;
};

void tst_TeacherRedPacketWindow::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(!QX11Info::isCompositingManagerRunning());
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/game/view/krfRedPacket.html"), 200, kGamePage, "text/html");
}

void tst_TeacherRedPacketWindow::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_TeacherRedPacketWindow::init()
{
    m_boardWindow.open(kBoardSize);
    m_boardWindow.enterRunningClass(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher","token":"tok"})"));
    m_boardWindow.context->appMode = AppMode1vsN;
    m_boardWindow.context->setParameter(QStringLiteral("redPacketUrl"),
                                        m_server.url(QStringLiteral("/game/")).toString());
    // The share that frames an area of the screen: no source to choose.
    m_boardWindow.context->setParameter(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    m_board = m_boardWindow.addBoardOnSlides<GameBoard>(kBoardSize);
    m_board->CalcNewScreenshareParam();
    m_boardWindow.window->move(0, 0);
    m_boardWindow.window->show();
    QVERIFY(WindowManager::waitForExposed(m_boardWindow.window.get()));
}

void tst_TeacherRedPacketWindow::cleanup()
{
    if (m_board && m_board->m_isScreenSharing)
        m_board->onSharedScreenCancelled();
    m_boardWindow.close(m_board);
}

void tst_TeacherRedPacketWindow::drawsItsPageHoldsTheShareAndClosesByItsPage()
{
    QVERIFY(!translucency::compositorRunning());
    m_board->slot_redPacketClicked();
    QPointer<RedPacketDialog> game = m_board->redPacket()->shownGame();
    QVERIFY(game && game->isVisible());
    const QPoint centred = game->pos();
    QVERIFY(WindowManager::waitForExposed(game));
    // A window shown again by waitForExposed may be placed anew.
    if (game->pos() != centred)
        game->move(centred);
    QTRY_COMPARE(game->frameGeometry().topLeft(), centred);
    QCOMPARE(game->size(), QSize(390, 580));
    auto *page = game->findChild<CefWebAdapter *>();
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(page, QStringLiteral("document.readyState")).toString(),
                              QStringLiteral("complete"),
                              kWaitMs);

    // The page on the screen, not a blank window or what lay there before.
    auto *view = game->findChild<CefWebView *>();
    QVERIFY(view);
    QVERIFY(onscreen::shows(view->mapToGlobal(QPoint(195, 250)), kPage));
    const QPoint close = view->mapToGlobal(kCloseInPage);
    QVERIFY(onscreen::shows(close, kCloseButton));

    // While it shows, a share is held back with the reason, told where the
    // teacher sees it: above the game window.
    bool tipOnTop = false;
    DialogAnswerer answerer([&tipOnTop](QDialog *tip) {
        if (auto *ok = tip->findChild<QPushButton *>(QStringLiteral("okButton"))) {
            // Beside its text, on the button's blue.
            tipOnTop = onscreen::shows(ok->mapToGlobal(QPoint(ok->width() - 20, ok->height() / 2)),
                                       kTipButton);
        }
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(tip);
    });
    m_board->onShareScreen();
    QVERIFY(!m_board->m_isScreenSharing);
    QCOMPARE(
            answerer.texts(),
            QStringList{QStringLiteral("Please close the red packets before sharing the screen.")});
    QVERIFY(tipOnTop);
    QVERIFY(game && game->isVisible());

    // The page's Close, clicked on the screen, closes the window.
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    "--sync",
                                    QString::number(close.x()),
                                    QString::number(close.y()),
                                    "click",
                                    "1"})
                    .has_value());
    QTRY_VERIFY_WITH_TIMEOUT(!game, kWaitMs);

    m_board->onShareScreen();
    QVERIFY(m_board->m_isScreenSharing);
    QCOMPARE(answerer.count(), 1);
}

QTEST_MAIN(tst_TeacherRedPacketWindow)
#include "tst_teacherredpacketwindow.moc"
