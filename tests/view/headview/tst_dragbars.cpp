#include "uisupport.h"
#include "utils/utility.h"
#include "view/headview/dragbar.h"
#include "view/headview/dragedgebase.h"
#include "view/headview/dragheaderbar.h"
#include "view/headview/globaldragbar.h"
#include "view/mainwindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Sends a mouse event as the window system would deliver it to widget, with
// the cursor at global, so that unhandled events travel on to the ancestors.
void sendMouse(QWidget *widget,
               QEvent::Type type,
               const QPoint &global,
               Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons buttons = Qt::LeftButton)
{
    QCursor::setPos(global);
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, global, button, button);
}

void moveTo(QWidget *widget, const QPoint &global)
{
    sendMouse(widget, QEvent::MouseMove, global);
}

void release(QWidget *widget, const QPoint &global)
{
    sendMouse(widget, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
}

// Drags widget from one global point to another, left button held.
void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    press(widget, from);
    moveTo(widget, to);
    release(widget, to);
}

// A frameless top-level window, as every window these bars serve, placed
// and shown.
void place(QWidget *window, const QRect &geometry)
{
    window->setWindowFlag(Qt::FramelessWindowHint);
    window->setGeometry(geometry);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->geometry(), geometry);
}

QToolButton *button(QWidget *bar, const char *name)
{
    return bar->findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

// What a DragHeaderBar calls on the page it moves.
class PageStandIn : public QWidget
{
    Q_OBJECT

public:
    QStringList calls;

private slots:
    void refreshPage() { calls << QStringLiteral("refreshPage"); }
    void minimize() { calls << QStringLiteral("minimize"); }
    void slot_max() { calls << QStringLiteral("slot_max"); }
    void slot_reset() { calls << QStringLiteral("slot_reset"); }
    void exitApp() { calls << QStringLiteral("exitApp"); }
};

class tst_DragBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dragBarKeepsTheDialogInsideTheMainWindow_data();
    void dragBarKeepsTheDialogInsideTheMainWindow();
    void dragBarOnlyDragsWithTheLeftButtonWhenAllowed();
    void dragBarCloseButton();

    void globalDragBarButtons();
    void globalDragBarDragsFreelyUnlessMaximised();

    void headerBarSnapsUnderTheWorkArea_data();
    void headerBarSnapsUnderTheWorkArea();
    void headerBarButtonsCallThePage();
    void headerBarInLightweightMode();

    void edgeCursors_data();
    void edgeCursors();
    void edgeResizingRespectsTheLimits_data();
    void edgeResizingRespectsTheLimits();
    void edgeResizingCanBeSwitchedOff();
    void barEventsReachTheEdgeResizer();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_DragBars::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_DragBars::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
    place(m_mainWindow.get(), QRect(100, 100, 600, 400));
}

void tst_DragBars::cleanup()
{
    m_mainWindow.reset();
    g_is_lightweight = false;
}

void tst_DragBars::dragBarKeepsTheDialogInsideTheMainWindow_data()
{
    QTest::addColumn<QSize>("dialogSize");
    QTest::addColumn<QPoint>("dropAt");
    QTest::addColumn<QPoint>("expected");
    // The dialog starts at (200, 200), pressed 10 px into its bar: it lands
    // at dropAt - (10, 10) unless the main window (100, 100, 600 x 400)
    // holds it back.
    const QSize small(200, 150);
    QTest::newRow("inside") << small << QPoint(260, 310) << QPoint(250, 300);
    QTest::newRow("past the left edge") << small << QPoint(40, 310) << QPoint(100, 300);
    QTest::newRow("past the top edge") << small << QPoint(260, 20) << QPoint(250, 100);
    QTest::newRow("past the right edge") << small << QPoint(900, 310) << QPoint(500, 300);
    QTest::newRow("past the bottom edge") << small << QPoint(260, 900) << QPoint(250, 350);
    QTest::newRow("into the top-left corner") << small << QPoint(-50, -50) << QPoint(100, 100);
    // Wider than the main window: it ends at the smaller value.
    QTest::newRow("wider than the main window")
            << QSize(800, 150) << QPoint(40, 310) << QPoint(-100, 300);
}

void tst_DragBars::dragBarKeepsTheDialogInsideTheMainWindow()
{
    QFETCH(QSize, dialogSize);
    QFETCH(QPoint, dropAt);
    QFETCH(QPoint, expected);
    QWidget dialog;
    auto *bar = new DragBar(&dialog);
    bar->setGeometry(0, 0, dialogSize.width(), 40);
    place(&dialog, QRect(QPoint(200, 200), dialogSize));

    drag(bar, QPoint(210, 210), dropAt);
    QTRY_COMPARE(dialog.pos(), expected);
}

void tst_DragBars::dragBarOnlyDragsWithTheLeftButtonWhenAllowed()
{
    QWidget dialog;
    auto *bar = new DragBar(&dialog);
    bar->setGeometry(0, 0, 200, 40);
    place(&dialog, QRect(200, 200, 200, 150));

    press(bar, QPoint(210, 210), Qt::RightButton);
    moveTo(bar, QPoint(260, 260));
    release(bar, QPoint(260, 260));
    bar->setCanDrag(false);
    drag(bar, QPoint(210, 210), QPoint(260, 260));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.pos(), QPoint(200, 200));

    bar->setCanDrag(true);
    drag(bar, QPoint(210, 210), QPoint(260, 260));
    QTRY_COMPARE(dialog.pos(), QPoint(250, 250));
}

void tst_DragBars::dragBarCloseButton()
{
    QWidget dialog;
    auto *bar = new DragBar(&dialog);
    QCOMPARE(bar->height(), 40);
    QToolButton *close = button(bar, "closeWebUIButton");
    QVERIFY(close);
    QCOMPARE(close->size(), QSize(30, 30));
    QSignalSpy closed(bar, &DragBar::signal_closeClicked);
    close->click();
    QCOMPARE(closed.count(), 1);
    bar->setCloseButtonVisible(false);
    QVERIFY(close->isHidden());
    bar->setCloseButtonVisible(true);
    QVERIFY(!close->isHidden());
}

void tst_DragBars::globalDragBarButtons()
{
    QWidget window;
    GlobalDragBar bar(&window);
    QVERIFY(!button(&bar, "closeButton"));
    bar.iniUi();
    const auto shown = [&bar](const char *name) {
        QToolButton *made = button(&bar, name);
        return made && !made->isHidden();
    };
    QVERIFY(shown("closeButton"));
    QVERIFY(!shown("minimizeButton"));
    QVERIFY(!shown("maximizeButton"));
    QVERIFY(shown("resetButton"));
    QVERIFY(shown("refreshButton"));
    QCOMPARE(button(&bar, "closeButton")->size(), QSize(30, 30));
    QCOMPARE(button(&bar, "refreshButton")->toolTip(), QStringLiteral("Refresh"));

    QSignalSpy maximised(&bar, &GlobalDragBar::signal_maxClicked);
    QSignalSpy restored(&bar, &GlobalDragBar::signal_resetClicked);
    QSignalSpy refreshed(&bar, &GlobalDragBar::signal_refreshClicked);
    QSignalSpy closed(&bar, &GlobalDragBar::signal_closeClicked);
    QSignalSpy minimised(&bar, &GlobalDragBar::signal_minClicked);
    bar.setMaxbtnVisble(true);
    QVERIFY(shown("maximizeButton") && !shown("resetButton"));
    button(&bar, "maximizeButton")->click();
    QCOMPARE(maximised.count(), 1);
    QVERIFY(bar.isMaximised());
    QVERIFY(!shown("maximizeButton") && shown("resetButton"));
    button(&bar, "resetButton")->click();
    QCOMPARE(restored.count(), 1);
    QVERIFY(!bar.isMaximised());
    QVERIFY(shown("maximizeButton") && !shown("resetButton"));
    button(&bar, "refreshButton")->click();
    button(&bar, "closeButton")->click();
    button(&bar, "minimizeButton")->click();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(minimised.count(), 1);
}

void tst_DragBars::globalDragBarDragsFreelyUnlessMaximised()
{
    QWidget window;
    auto *bar = new GlobalDragBar(&window);
    bar->iniUi();
    bar->setGeometry(0, 0, 300, 30);
    place(&window, QRect(200, 200, 300, 200));

    // Unclamped: the window follows the cursor off the main window's area.
    drag(bar, QPoint(205, 205), QPoint(-45, 5));
    QTRY_COMPARE(window.pos(), QPoint(-50, 0));

    bar->slot_maxClicked(false);
    drag(bar, QPoint(-45, 5), QPoint(105, 105));
    QCoreApplication::processEvents();
    QCOMPARE(window.pos(), QPoint(-50, 0));

    bar->slot_resetClicked(false);
    drag(bar, QPoint(-45, 5), QPoint(105, 105));
    QTRY_COMPARE(window.pos(), QPoint(100, 100));
}

void tst_DragBars::headerBarSnapsUnderTheWorkArea_data()
{
    QTest::addColumn<int>("landingY");
    QTest::addColumn<int>("expectedY");
    const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
    QTest::newRow("inside the work area") << top + 50 << top + 50;
    QTest::newRow("1 px above") << top - 1 << top;
    QTest::newRow("99 px above") << top - 99 << top;
    QTest::newRow("100 px above") << top - 100 << top - 100;
    QTest::newRow("far above") << top - 300 << top - 300;
}

void tst_DragBars::headerBarSnapsUnderTheWorkArea()
{
    QFETCH(int, landingY);
    QFETCH(int, expectedY);
    PageStandIn page;
    auto *bar = new DragHeaderBar(&page);
    bar->setParent(&page);
    bar->setGeometry(0, 0, 400, 28);
    place(&page, QRect(100, 100, 400, 300));

    // Pressed 20 px into the bar and 10 px down.
    drag(bar, QPoint(120, 110), QPoint(220, landingY + 10));
    QTRY_COMPARE(page.pos(), QPoint(200, expectedY));
    QVERIFY(page.calls.isEmpty());
}

void tst_DragBars::headerBarButtonsCallThePage()
{
    PageStandIn page;
    auto *bar = new DragHeaderBar(&page);
    bar->setParent(&page);
    bar->setGeometry(0, 0, 400, 28);
    place(&page, QRect(100, 100, 400, 300));
    QCOMPARE(bar->height(), 28);
    QVERIFY(button(bar, "resetButton-black")->isHidden());

    button(bar, "refreshButton-black")->click();
    button(bar, "minimizeButton-black")->click();
    button(bar, "maxButton-black")->click();
    QVERIFY(bar->isMaximised());
    QVERIFY(button(bar, "maxButton-black")->isHidden());
    QVERIFY(!button(bar, "resetButton-black")->isHidden());

    // Maximised, the bar does not drag.
    drag(bar, QPoint(120, 110), QPoint(220, 210));
    QCoreApplication::processEvents();
    QCOMPARE(page.pos(), QPoint(100, 100));

    button(bar, "resetButton-black")->click();
    QVERIFY(!bar->isMaximised());
    button(bar, "closeButton-black")->click();
    QCOMPARE(page.calls,
             QStringList({"refreshPage", "minimize", "slot_max", "slot_reset", "exitApp"}));
    drag(bar, QPoint(120, 110), QPoint(220, 210));
    QTRY_COMPARE(page.pos(), QPoint(200, 200));

    bar->invisibleRefreshBtn();
    QVERIFY(button(bar, "refreshButton-black")->isHidden());
    QVERIFY(!button(bar, "minimizeButton-black")->isHidden());
    QVERIFY(!button(bar, "closeButton-black")->isHidden());
}

void tst_DragBars::headerBarInLightweightMode()
{
    g_is_lightweight = true;
    PageStandIn page;
    DragHeaderBar bar(&page);
    QVERIFY(button(&bar, "refreshButton-black"));
    QVERIFY(button(&bar, "minimizeButton-black"));
    QVERIFY(button(&bar, "closeButton-black"));
    QVERIFY(!button(&bar, "maxButton-black"));
    QVERIFY(!button(&bar, "resetButton-black"));
    QCOMPARE(bar.findChildren<QToolButton *>().size(), 3);
}

void tst_DragBars::edgeCursors_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("cursor");
    // Offsets from the window's top-left pixel; the window is 300 x 200, so
    // its last column is 299 and its last row 199.
    QTest::newRow("3 px from the top-left corner") << QPoint(3, 3) << int(Qt::SizeFDiagCursor);
    QTest::newRow("4 px from the top-left corner") << QPoint(4, 4) << int(Qt::ArrowCursor);
    QTest::newRow("top-right") << QPoint(297, 1) << int(Qt::SizeBDiagCursor);
    QTest::newRow("top") << QPoint(150, 0) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-left") << QPoint(0, 199) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right") << QPoint(299, 199) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom") << QPoint(150, 196) << int(Qt::SizeVerCursor);
    QTest::newRow("left") << QPoint(2, 100) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(298, 100) << int(Qt::SizeHorCursor);
    QTest::newRow("middle") << QPoint(150, 100) << int(Qt::ArrowCursor);
}

void tst_DragBars::edgeCursors()
{
    QFETCH(QPoint, offset);
    QFETCH(int, cursor);
    QWidget window;
    auto *edges = new DragEdgeBase(&window);
    place(&window, QRect(100, 100, 300, 200));
    QVERIFY(edges->isHidden());
    QVERIFY(window.hasMouseTracking());

    sendMouse(&window, QEvent::MouseMove, QPoint(100, 100) + offset, Qt::NoButton, Qt::NoButton);
    QCOMPARE(int(window.cursor().shape()), cursor);
}

void tst_DragBars::edgeResizingRespectsTheLimits_data()
{
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("dropAt");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QRect>("expected");
    // The window is (100, 100) 300 x 200: left 100, top 100, right 399,
    // bottom 299.
    const QSize any(0, 0);
    const QSize none(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect unchanged(100, 100, 300, 200);
    QTest::newRow("bottom follows the mouse")
            << QPoint(250, 299) << QPoint(250, 340) << any << none << QRect(100, 100, 300, 241);
    QTest::newRow("bottom up at minimum height")
            << QPoint(250, 299) << QPoint(250, 250) << QSize(0, 200) << none << unchanged;
    QTest::newRow("bottom down at minimum height")
            << QPoint(250, 299) << QPoint(250, 320) << QSize(0, 200) << none
            << QRect(100, 100, 300, 221);
    QTest::newRow("right in at minimum width")
            << QPoint(399, 200) << QPoint(350, 200) << QSize(300, 0) << none << unchanged;
    QTest::newRow("right out at minimum width")
            << QPoint(399, 200) << QPoint(420, 200) << QSize(300, 0) << none
            << QRect(100, 100, 321, 200);
    QTest::newRow("top down at minimum height")
            << QPoint(250, 100) << QPoint(250, 150) << QSize(0, 200) << none << unchanged;
    QTest::newRow("top up at minimum height") << QPoint(250, 100) << QPoint(250, 80)
                                              << QSize(0, 200) << none << QRect(100, 80, 300, 220);
    QTest::newRow("left out at maximum width") << QPoint(100, 200) << QPoint(60, 200) << any
                                               << QSize(300, QWIDGETSIZE_MAX) << unchanged;
    QTest::newRow("left in at maximum width")
            << QPoint(100, 200) << QPoint(150, 200) << any << QSize(300, QWIDGETSIZE_MAX)
            << QRect(150, 100, 250, 200);
    QTest::newRow("bottom-right corner")
            << QPoint(399, 299) << QPoint(420, 330) << any << none << QRect(100, 100, 321, 231);
}

void tst_DragBars::edgeResizingRespectsTheLimits()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, dropAt);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QRect, expected);
    QWidget window;
    new DragEdgeBase(&window);
    window.setMinimumSize(minimum);
    window.setMaximumSize(maximum);
    place(&window, QRect(100, 100, 300, 200));

    press(&window, grab);
    moveTo(&window, dropAt);
    QTRY_COMPARE(window.geometry(), expected);
    release(&window, dropAt);
}

void tst_DragBars::edgeResizingCanBeSwitchedOff()
{
    QWidget window;
    auto *edges = new DragEdgeBase(&window);
    place(&window, QRect(100, 100, 300, 200));
    edges->setCanDrageEdge(false);
    press(&window, QPoint(250, 299));
    moveTo(&window, QPoint(250, 340));
    release(&window, QPoint(250, 340));
    QCoreApplication::processEvents();
    QCOMPARE(window.geometry(), QRect(100, 100, 300, 200));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    edges->setCanDrageEdge(true);
    press(&window, QPoint(250, 299));
    moveTo(&window, QPoint(250, 340));
    QTRY_COMPARE(window.geometry(), QRect(100, 100, 300, 241));
    release(&window, QPoint(250, 340));
    QCOMPARE(edges->recordedEdges(), int(DragEdgeBase::BottomEdge));
}

void tst_DragBars::barEventsReachTheEdgeResizer()
{
    // A press on a title bar along the window's top edge resizes the window
    // from its top: the bar hands the events on.
    QWidget window;
    auto *edges = new DragEdgeBase(&window);
    auto *bar = new GlobalDragBar(&window);
    bar->iniUi();
    bar->setGeometry(0, 0, 300, 30);
    place(&window, QRect(100, 100, 300, 200));

    press(bar, QPoint(250, 101));
    QCOMPARE(edges->recordedEdges(), int(DragEdgeBase::TopEdge));
    release(bar, QPoint(250, 101));
}

QTEST_MAIN(tst_DragBars)
#include "tst_dragbars.moc"
