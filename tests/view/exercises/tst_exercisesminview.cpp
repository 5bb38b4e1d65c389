#include "uisupport.h"

#include "view/exercises/exercisesminview.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr int kWaitMs = 10000;

} // namespace

/*
 * The teacher's minimised exercise strip: its title and countdown, the ways
 * back to the normal window, and dragging inside its container frame.
 */
class tst_ExercisesMinView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titleText_data();
    void titleText();
    void noTimeLeftNoTimer();
    void lastSecondBringsTheWindowBack();
    void buttons();
    void dragging_data();
    void dragging();
};

void tst_ExercisesMinView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ExercisesMinView::titleText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("title");
    QTest::newRow("none") << 0 << "Exercises";
    QTest::newRow("negative") << -5 << "Exercises";
    QTest::newRow("one hour") << 3600 << "Exercises(01:00:00)";
    QTest::newRow("under an hour") << 3599 << "Exercises(59:59)";
    QTest::newRow("a day and an hour") << 90000 << "Exercises(01:00:00)";
}

void tst_ExercisesMinView::titleText()
{
    QFETCH(int, seconds);
    QFETCH(QString, title);
    ExercisesMinView view(nullptr);
    view.setRemainingTime(seconds);
    QCOMPARE(view.titleLabel()->text(), title);
}

void tst_ExercisesMinView::noTimeLeftNoTimer()
{
    QPointer<ExercisesMinView> view = new ExercisesMinView(nullptr);
    view->setRemainingTime(0);
    view->show();
    view->hide();
    view->show();
    QVERIFY(!view->tickTimer());
    delete view;
}

void tst_ExercisesMinView::lastSecondBringsTheWindowBack()
{
    QPointer<ExercisesMinView> view = new ExercisesMinView(nullptr);
    QSignalSpy back(view.data(), &ExercisesMinView::signal_showNorView);
    view->setRemainingTime(2);
    view->show();
    QTimer *timer = view->tickTimer();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Showing again neither restarts nor doubles the countdown.
    view->hide();
    view->show();
    QCOMPARE(view->tickTimer(), timer);

    QTRY_COMPARE_WITH_TIMEOUT(
            view->titleLabel()->text(), QStringLiteral("Exercises(00:01)"), kWaitMs);
    QCOMPARE(back.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kWaitMs);
    QCOMPARE(back.count(), 1);
}

void tst_ExercisesMinView::buttons()
{
    QPointer<ExercisesMinView> closed = new ExercisesMinView(nullptr);
    QSignalSpy closedBack(closed.data(), &ExercisesMinView::signal_showNorView);
    closed->setRemainingTime(30);
    closed->show();
    closed->closeButton()->click();
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(closedBack.count(), 0);

    QPointer<ExercisesMinView> restored = new ExercisesMinView(nullptr);
    QSignalSpy restoredBack(restored.data(), &ExercisesMinView::signal_showNorView);
    restored->show();
    restored->restoreButton()->click();
    QTRY_VERIFY(restored.isNull());
    QCOMPARE(restoredBack.count(), 1);
}

void tst_ExercisesMinView::dragging_data()
{
    QTest::addColumn<bool>("contained");
    QTest::addColumn<QPoint>("by");     // from the bottom-right start
    QTest::addColumn<QPoint>("offset"); // the view's top-left from the frame's
    // The frame is 800 x 600, the view 320 x 44; it starts at (470, 536).
    QTest::newRow("inside") << true << QPoint(-100, -100) << QPoint(370, 436);
    QTest::newRow("past the left") << true << QPoint(-2000, -100) << QPoint(0, 436);
    QTest::newRow("past the top") << true << QPoint(-100, -2000) << QPoint(370, 0);
    QTest::newRow("past the right") << true << QPoint(500, -100) << QPoint(480, 436);
    QTest::newRow("past the bottom") << true << QPoint(-100, 500) << QPoint(370, 556);
    QTest::newRow("free") << false << QPoint(500, 500) << QPoint(970, 1036);
}

void tst_ExercisesMinView::dragging()
{
    QFETCH(bool, contained);
    QFETCH(QPoint, by);
    QFETCH(QPoint, offset);
    QWidget frame;
    frame.setGeometry(100, 100, 800, 600);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QPoint origin = frame.mapToGlobal(QPoint());

    QPointer<ExercisesMinView> view = new ExercisesMinView(&frame);
    view->setContainerFrame(&frame);
    view->show();
    QCOMPARE(view->mapToGlobal(QPoint()) - origin, QPoint(470, 536));
    if (!contained)
        view->setContainerFrame(nullptr);

    const QPoint grab(5, 5);
    const QPoint start = view->mapToGlobal(grab);
    QMouseEvent press(QEvent::MouseButtonPress, grab, start, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, grab + by, start + by, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grab + by, start + by, Qt::LeftButton, {}, {});
    QApplication::sendEvent(view, &release);
    QCOMPARE(view->mapToGlobal(QPoint()) - origin, offset);

    // Not pressed: a move is swallowed.
    QMouseEvent loose(QEvent::MouseMove, grab, start, Qt::NoButton, {}, {});
    QApplication::sendEvent(view, &loose);
    QCOMPARE(view->mapToGlobal(QPoint()) - origin, offset);
    delete view;
}

QTEST_MAIN(tst_ExercisesMinView)
#include "tst_exercisesminview.moc"
