#include "uisupport.h"
#include "windowmanager.h"

#include "utils/viewutility/windowplace.h"
#include "view/sharescreenview/screensharetool.h"
#include "view/sharescreenview/screensharevideoview.h"
#include "view/sharescreenview/seatrenderframe.h"
#include "view/sharescreenview/sharescreenwidget.h"

#include <QWindow>
#include <QtTest>

namespace {

constexpr int kExposeMs = 30000;

bool keptAbove(QWidget *window)
{
    if (!window->windowHandle())
        return false;
    const QByteArray state
            = WindowManager::xprop(
                      {"-id", QString::number(window->windowHandle()->winId()), "_NET_WM_STATE"})
                      .value_or(QByteArray());
    return state.contains("_NET_WM_STATE_ABOVE");
}

} // namespace

/*
 * The share's tool windows on a real display with a window manager: they
 * stay above other windows, also after the application went inactive and
 * active again, and keep their visibility through it.
 */
class tst_ScreenshareWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void borderStaysAbove();
    void activityCycleKeepsVisibilityAndLevel_data();
    void activityCycleKeepsVisibilityAndLevel();
    void seatStatusStaysOverItsSeat();

private:
    WindowManager m_windowManager;
};

void tst_ScreenshareWindows::initTestCase()
{
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    // As the program has its windows follow the window system from its start.
    windowplace::followWindowSystem(QCoreApplication::instance());
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ScreenshareWindows::borderStaysAbove()
{
    ScreenshareBorder border(nullptr);
    border.setup(0, QRect(100, 100, 300, 200));
    QVERIFY(WindowManager::waitForExposed(&border, kExposeMs));
    QTRY_VERIFY_WITH_TIMEOUT(keptAbove(&border), kExposeMs);
}

void tst_ScreenshareWindows::activityCycleKeepsVisibilityAndLevel_data()
{
    QTest::addColumn<bool>("areaFrame");
    QTest::addColumn<bool>("visible");

    QTest::newRow("tool frame shown") << false << true;
    QTest::newRow("tool frame hidden") << false << false;
    QTest::newRow("area frame shown") << true << true;
    QTest::newRow("area frame hidden") << true << false;
}

void tst_ScreenshareWindows::activityCycleKeepsVisibilityAndLevel()
{
    QFETCH(bool, areaFrame);
    QFETCH(bool, visible);
    std::unique_ptr<QWidget> window;
    if (areaFrame)
        window = std::make_unique<ShareScreenWidget>();
    else
        window = std::make_unique<ScreenshareTool>(nullptr, true);
    // The test plays the application's activity itself.
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, window.get(), nullptr);
    window->setGeometry(100, 100, 600, 400);
    window->setVisible(visible);
    const auto cycle = [&](Qt::ApplicationState state) {
        QMetaObject::invokeMethod(
                window.get(), "applicationStateChanged", Q_ARG(Qt::ApplicationState, state));
    };

    // Each change of activity finds the window the last one left mapped, as
    // between a user's switches of application.
    if (visible)
        QVERIFY(WindowManager::waitForExposed(window.get(), kExposeMs));
    cycle(Qt::ApplicationInactive);
    QCOMPARE(window->isVisible(), visible);
    QCOMPARE(window->windowType(), Qt::Window);
    if (visible)
        QVERIFY(WindowManager::waitForExposed(window.get(), kExposeMs));
    cycle(Qt::ApplicationActive);
    QCOMPARE(window->isVisible(), visible);
    QCOMPARE(window->windowType(), Qt::Tool);
    if (!visible)
        return;
    QVERIFY(WindowManager::waitForExposed(window.get(), kExposeMs));
    QTRY_VERIFY_WITH_TIMEOUT(keptAbove(window.get()), kExposeMs);
}

// The strip told of a place it does not stand at, as a window manager's
// take-over can leave it on a loaded machine: the status window of its seat
// is still shown over the seat.
void tst_ScreenshareWindows::seatStatusStaysOverItsSeat()
{
    ScreenshareVideoView strip(nullptr);
    strip.setup(500, 50);
    strip.setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
    strip.show();
    QVERIFY(WindowManager::waitForExposed(&strip, kExposeMs));
    SeatRenderFrame *seat = strip.fixedSeat();
    QVERIFY(seat);
    auto *status = seat->findChild<QWidget *>(QStringLiteral("seatStatusWindow"));
    QVERIFY(status && status->isVisible());
    const QPoint seatPlace = QPoint(500, 50) + seat->mapTo(&strip, QPoint());
    QTRY_COMPARE_WITH_TIMEOUT(WindowManager::placeOnScreen(status), seatPlace, kExposeMs);

    WindowNotices notices;
    strip.windowHandle()->installEventFilter(&notices);
    WindowManager::tellLatePlace(&strip, QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(notices.moves > 0 && notices.exposes > 0, kExposeMs);

    QCOMPARE(strip.pos(), QPoint(500, 50));
    QCOMPARE(WindowManager::placeOnScreen(&strip), QPoint(500, 50));
    QTRY_COMPARE_WITH_TIMEOUT(WindowManager::placeOnScreen(status), seatPlace, kExposeMs);
}

QTEST_MAIN(tst_ScreenshareWindows)
#include "tst_screensharewindows.moc"
