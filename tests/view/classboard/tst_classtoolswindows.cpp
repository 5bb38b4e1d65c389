#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "utils/mac/machelper.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/diceview/dicedisplaydialog.h"
#include "view/mainwindow.h"
#include "view/responder/respondercontroller.h"
#include "view/responder/responderview.h"
#include "view/timer/timerdialog.h"
#include "windowmanager.h"

#include <QWindow>
#include <QtTest>

#include <cefmanager.h>

#include <memory>

// The dice window shows its page in the browser.
[[maybe_unused]] static const int browserRegistered = (RegisterBrowserApp(), 0);
namespace {

constexpr int kExposeMs = 30000;

using SharingBoard = TeacherBoardProbe<>;

bool keptAbove(QWidget *window)
{
    const QByteArray state
            = WindowManager::xprop(
                      {"-id", QString::number(window->windowHandle()->winId()), "_NET_WM_STATE"})
                      .value_or(QByteArray());
    return state.contains("_NET_WM_STATE_ABOVE");
}

} // namespace

/*
 * Tool windows over a shared screen, on a real display with a window
 * manager: the teacher's responder, dice and timer opened while the screen
 * is shared stay above other windows, the main window does not.
 */
class tst_ClassToolsWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void toolsOpenedWhileSharingStayAbove();

private:
    WindowManager m_windowManager;
    std::unique_ptr<LoopbackImSession> m_session;
    DefaultTimerSession m_timer;
    DefaultResponderSession m_responder;
    BoardWindow m_boardWindow;
    SharingBoard *m_board = nullptr;
};

void tst_ClassToolsWindows::initTestCase()
{
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    loadShippedUiTables(QStringLiteral("en"));
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->sessionStarted = true;
    ImSession::imSession = m_session.get();
    TimerSession::timerSession = &m_timer;
    ResponderSession::responderSession = &m_responder;
    m_boardWindow.open(QSize(1280, 720));
    m_boardWindow.enterRunningClass(QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_boardWindow.context->appMode = AppMode1vsN;
    m_boardWindow.context->runTimeState->setMsgChannelConnect(true);
    m_board = m_boardWindow.addBoardOnSlides<SharingBoard>(QSize(1280, 720));
    m_boardWindow.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_boardWindow.window.get(), kExposeMs));
}

void tst_ClassToolsWindows::cleanupTestCase()
{
    m_boardWindow.close(m_board);
    TimerSession::timerSession = nullptr;
    ResponderSession::responderSession = nullptr;
    ImSession::imSession = nullptr;
    m_session.reset();
    m_windowManager.stop();
}

void tst_ClassToolsWindows::toolsOpenedWhileSharingStayAbove()
{
    m_board->m_isScreenSharing = true;
    emit NotificationCenter::instance()->signal_responderClicked();
    emit NotificationCenter::instance()->signal_diceClicked();
    emit NotificationCenter::instance()->signal_timerClicked();
    QTRY_VERIFY(m_board->timerDialog());
    ResponderView *panel = m_board->responderController()->view();
    DiceDisplayDialog *dice = m_board->dice()->dialog();
    for (QWidget *window : {static_cast<QWidget *>(panel),
                            static_cast<QWidget *>(dice),
                            static_cast<QWidget *>(m_board->timerDialog())}) {
        QVERIFY(window->isWindow());
        QCOMPARE(static_cast<FrameBase *>(window)->windowLevel(), int(machelper::PopUpMenuLevel));
        QVERIFY(QTest::qWaitForWindowExposed(window, kExposeMs));
        QTRY_VERIFY_WITH_TIMEOUT(keptAbove(window), kExposeMs);
    }
    // The main window itself keeps its place.
    QVERIFY(!keptAbove(m_boardWindow.window.get()));

    m_board->timerDialog()->closeFrame();
    m_board->responderController()->reset();
    m_board->dice()->reset();
    QTRY_VERIFY(!m_board->timerDialog());
}

QTEST_MAIN(tst_ClassToolsWindows)
#include "tst_classtoolswindows.moc"
