#include "uisupport.h"

#include "view/exercises/exercisesviewdragbar.h"
#include "view/mainwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

/*
 * The exercise window's title bar on a window over a main window at the
 * screen's origin: dragging kept inside the main window's frame, no drag
 * while maximised or locked, and the buttons' states.
 */
class tst_ExercisesViewDragBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dragStopsAtTheMainWindowFrame_data();
    void dragStopsAtTheMainWindowFrame();
    void noDrag_data();
    void noDrag();
    void closeButtonWaitsToBeEnabledAgain();
    void maximiseOrRestoreComesBack_data();
    void maximiseOrRestoreComesBack();

private:
    QPushButton *button(const char *name) const
    {
        return m_bar->findChild<QPushButton *>(QLatin1String(name));
    }
    // Presses the bar at its point (10, 10) and moves the pointer by delta.
    void drag(const QPoint &delta, bool press = true);

    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_window;
    ExercisesViewDragBar *m_bar = nullptr;
};

void tst_ExercisesViewDragBar::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ExercisesViewDragBar::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));
    // Showing gives the main window its own size: this one comes after.
    m_mainWindow->setMinimumSize(0, 0);
    m_mainWindow->setGeometry(0, 0, 780, 580);
    QTRY_COMPARE(m_mainWindow->frameGeometry(), QRect(0, 0, 780, 580));
    m_window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_bar = new ExercisesViewDragBar(m_window.get());
    m_bar->iniUi();
    m_bar->setGeometry(0, 0, 600, 46);
    m_window->setGeometry(100, 100, 600, 480);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_ExercisesViewDragBar::cleanup()
{
    m_window.reset();
    m_mainWindow.reset();
}

void tst_ExercisesViewDragBar::drag(const QPoint &delta, bool press)
{
    const QPoint local(10, 10);
    const QPoint start = m_bar->mapToGlobal(local);
    if (press) {
        QMouseEvent down(
                QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(m_bar, &down);
    }
    const QPoint end = start + delta;
    QMouseEvent move(QEvent::MouseMove,
                     m_bar->mapFromGlobal(end),
                     end,
                     Qt::NoButton,
                     press ? Qt::LeftButton : Qt::NoButton,
                     {});
    QApplication::sendEvent(m_bar, &move);
    if (press) {
        QMouseEvent up(QEvent::MouseButtonRelease,
                       m_bar->mapFromGlobal(end),
                       end,
                       Qt::LeftButton,
                       Qt::NoButton,
                       {});
        QApplication::sendEvent(m_bar, &up);
    }
}

void tst_ExercisesViewDragBar::dragStopsAtTheMainWindowFrame_data()
{
    // The main window covers (0, 0) to (779, 579); the window is 600 x 480
    // at (100, 100).
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("inside") << QPoint(50, 0) << QPoint(150, 100);
    QTest::newRow("past the right edge") << QPoint(200, 0) << QPoint(180, 100);
    QTest::newRow("past the bottom edge") << QPoint(0, 150) << QPoint(100, 100);
    QTest::newRow("past the left edge") << QPoint(-150, 0) << QPoint(0, 100);
    QTest::newRow("past the top edge") << QPoint(0, -150) << QPoint(100, 0);
    QTest::newRow("past the top left corner") << QPoint(-150, -150) << QPoint(0, 0);
}

void tst_ExercisesViewDragBar::dragStopsAtTheMainWindowFrame()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, position);
    drag(delta);
    QCOMPARE(m_window->pos(), position);
}

void tst_ExercisesViewDragBar::noDrag_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("maximised") << "maximised";
    QTest::newRow("locked") << "locked";
    QTest::newRow("restored, pointer moved without a press") << "restored";
}

void tst_ExercisesViewDragBar::noDrag()
{
    QFETCH(QString, state);
    if (state == "locked")
        m_bar->setCanDrag(false);
    else
        button("exercisesview_max")->click();
    if (state == "restored")
        button("exercisesview_reset")->click();
    drag(QPoint(30, 20), state != "restored");
    QCOMPARE(m_window->pos(), QPoint(100, 100));
}

void tst_ExercisesViewDragBar::closeButtonWaitsToBeEnabledAgain()
{
    QSignalSpy closes(m_bar, &GlobalDragBar::signal_closeClicked);
    QPushButton *close = button("exercisesview_close");
    close->click();
    close->click();
    QCOMPARE(closes.count(), 1);
    QVERIFY(!close->isEnabled());
    // Hiding and showing it leave it unusable.
    m_bar->disableCloseBtn();
    m_bar->enableCloseBtn();
    QVERIFY(!close->isEnabled());
    m_bar->setCloseBtnEnabled(true);
    close->click();
    QCOMPARE(closes.count(), 2);
}

void tst_ExercisesViewDragBar::maximiseOrRestoreComesBack_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximised window") << true;
}

void tst_ExercisesViewDragBar::maximiseOrRestoreComesBack()
{
    QFETCH(bool, maximised);
    QSignalSpy maximises(m_bar, &GlobalDragBar::signal_maxClicked);
    if (maximised)
        button("exercisesview_max")->click();
    QCOMPARE(maximises.count(), maximised ? 1 : 0);
    m_bar->hideMaxResetBtn();
    QVERIFY(button("exercisesview_max")->isHidden());
    QVERIFY(button("exercisesview_reset")->isHidden());

    m_bar->showMaxResetBtn();

    QCOMPARE(button("exercisesview_max")->isHidden(), maximised);
    QCOMPARE(button("exercisesview_reset")->isHidden(), !maximised);
}

QTEST_MAIN(tst_ExercisesViewDragBar)
#include "tst_exercisesviewdragbar.moc"
