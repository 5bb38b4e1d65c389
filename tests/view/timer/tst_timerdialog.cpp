#include "testenvironment.h"
#include "uisupport.h"
#include "view/timer/studenttimerdialog.h"
#include "view/timer/timerspinbox.h"

#include <QAccessible>
#include <QLabel>
#include <QMediaPlaylist>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

/*
 * The timer's digit box and the countdown every timer window shares: the
 * time shown by the four boxes, the arrows' wrap-around, and the end of a
 * countdown (red digits, close button, the end sound asked for once). Runs
 * on the student's window, which adds nothing to the countdown.
 */
class tst_TimerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void arrowsWrapAround_data();
    void arrowsWrapAround();
    void rangeAndValueOutsideAreIgnored();
    void secondsAreShownInTheBoxes_data();
    void secondsAreShownInTheBoxes();
    void indexBelowOneIsIgnored();
    void lastSecondShowsTheEnd();
    void zeroCannotStart();
    void screenReaderReadsTheWindowAndItsTime();
};

void tst_TimerDialog::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_TimerDialog::arrowsWrapAround_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("shown");

    QTest::newRow("minutes-9-up") << 9 << 9 << true << 0;
    QTest::newRow("minutes-4-up") << 9 << 4 << true << 5;
    QTest::newRow("tens-of-seconds-0-down") << 5 << 0 << false << 5;
    QTest::newRow("tens-of-seconds-5-up") << 5 << 5 << true << 0;
    QTest::newRow("seconds-3-down") << 9 << 3 << false << 2;
}

void tst_TimerDialog::arrowsWrapAround()
{
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(bool, up);
    QFETCH(int, shown);
    TimerSpinBox box(nullptr);
    box.setRange(0, max);
    box.setupView();
    box.setValue(value);
    (up ? box.upButton() : box.downButton())->click();
    QCOMPARE(box.getValue(), shown);
}

void tst_TimerDialog::rangeAndValueOutsideAreIgnored()
{
    TimerSpinBox box(nullptr);
    // No label yet: no value either.
    box.setValue(3);
    QCOMPARE(box.getValue(), 0);
    box.setupView();
    box.setRange(3, 2);
    box.setRange(0, 10);
    box.setRange(-1, 4);
    box.setValue(9);
    QCOMPARE(box.getValue(), 9);
    box.setRange(2, 5);
    box.setValue(1);
    box.setValue(6);
    QCOMPARE(box.getValue(), 9);
    box.setValue(2);
    box.downButton()->click();
    QCOMPARE(box.getValue(), 5);

    box.setEditable(false);
    QVERIFY(box.upButton()->isHidden() && box.downButton()->isHidden());
    box.setEditable(true);
    QVERIFY(!box.upButton()->isHidden() && !box.downButton()->isHidden());
}

void tst_TimerDialog::secondsAreShownInTheBoxes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");

    QTest::newRow("an-hour") << 3600 << "59:59";
    QTest::newRow("negative") << -5 << "00:00";
    QTest::newRow("754") << 754 << "12:34";
    QTest::newRow("last-second") << 1 << "00:01";
}

void tst_TimerDialog::secondsAreShownInTheBoxes()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    StudentTimerDialog dialog(nullptr);
    // Without boxes the time is 0.
    dialog.setTimerSeconds(seconds);
    QCOMPARE(dialog.getTimerSeconds(), 0);
    dialog.setupView();
    QCOMPARE(dialog.shownTime(), QStringLiteral("05:00"));
    dialog.setTimerSeconds(seconds);
    QCOMPARE(dialog.shownTime(), shown);
    QStringList digits;
    for (const char *name : {"timerTenMinutes", "timerMinutes", "timerTenSeconds", "timerSeconds"})
        digits << QString::number(dialog.findChild<TimerSpinBox *>(name)->getValue());
    QCOMPARE(digits.join(QString()), QString(shown).remove(':'));
}

void tst_TimerDialog::indexBelowOneIsIgnored()
{
    StudentTimerDialog dialog(nullptr);
    for (int index : {0, -3})
        dialog.setTimerIndex(index);
    QCOMPARE(dialog.getTimerIndex(), 0);
    dialog.setTimerIndex(4);
    dialog.setTimerIndex(0);
    QCOMPARE(dialog.getTimerIndex(), 4);
}

void tst_TimerDialog::lastSecondShowsTheEnd()
{
    QVERIFY(!TestEnvironment::writeResource("timer_end.mp3",
                                            TestEnvironment::readFile(TestEnvironment::sourceDir()
                                                                      + "/resources/timer_end.mp3"))
                     .isEmpty());
    auto *dialog = new StudentTimerDialog(nullptr);
    QPointer<StudentTimerDialog> guard(dialog);
    dialog->setupView();
    dialog->showFrame();
    QVERIFY(!dialog->closeButton()->isVisibleTo(dialog));
    const QLabel *digit = dialog->findChild<TimerSpinBox *>("timerSeconds")->findChild<QLabel *>();
    dialog->setTickIntervalMs(10);
    dialog->setTimerSeconds(1);
    QVERIFY(dialog->runTimer());
    QCOMPARE(dialog->getTimerState(), int(TimerDialog::State_Running));

    QTRY_VERIFY(dialog->isTimeUp());
    QCOMPARE(dialog->getTimerState(), int(TimerDialog::State_Stopped));
    QCOMPARE(dialog->shownTime(), QStringLiteral("00:00"));
    QVERIFY(digit->styleSheet().contains("rgba(247,74,74,255)"));
    QVERIFY(dialog->findChild<QLabel *>("timerSeparator")
                    ->styleSheet()
                    .contains("rgba(247,74,74,255)"));
    QVERIFY(dialog->closeButton()->isVisibleTo(dialog));
    QCOMPARE(dialog->endSoundRequests(), 1);
    QCOMPARE(dialog->endSoundPlaylist()->mediaCount(), 1);
    QVERIFY(dialog->endSoundPlaylist()->media(0).request().url().path().endsWith("/timer_end.mp3"));

    // Reset brings the normal colours and 05:00 back.
    dialog->resetTimer();
    QVERIFY(!dialog->isTimeUp());
    QCOMPARE(dialog->shownTime(), QStringLiteral("05:00"));
    QVERIFY(digit->styleSheet().contains("rgba(38,38,38,255)"));

    // The student's close button closes the window.
    dialog->closeButton()->click();
    QTRY_VERIFY(!guard);
}

void tst_TimerDialog::zeroCannotStart()
{
    StudentTimerDialog dialog(nullptr);
    dialog.setTimerSeconds(30);
    // Not built: no timer to run.
    QVERIFY(!dialog.runTimer());
    dialog.setupView();
    dialog.setTimerSeconds(0);
    QVERIFY(!dialog.runTimer());
    QCOMPARE(dialog.getTimerState(), int(TimerDialog::State_Stopped));
    // A pause turns even a stopped timer into a paused one; a run continues it.
    dialog.setTimerSeconds(30);
    dialog.pauseTimer();
    QCOMPARE(dialog.getTimerState(), int(TimerDialog::State_Paused));
    QVERIFY(dialog.runTimer());
    QCOMPARE(dialog.getTimerState(), int(TimerDialog::State_Running));
}

namespace {

// The names and texts of the element and the elements under it, in the
// order a screen reader goes through them.
QStringList readOut(QAccessibleInterface *element)
{
    QStringList texts{element->text(QAccessible::Name)};
    for (int index = 0; index < element->childCount(); ++index)
        texts << readOut(element->child(index));
    return texts;
}

} // namespace

// The window is named by its caption, which its frame does not show, and
// its digits are read in the order they stand.
void tst_TimerDialog::screenReaderReadsTheWindowAndItsTime()
{
    StudentTimerDialog dialog(nullptr);
    dialog.setupView();
    dialog.setTimerSeconds(754);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&dialog);
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Timer"));
    const QStringList digits
            = readOut(window).filter(QRegularExpression(QStringLiteral("^[0-9]$")));
    QCOMPARE(digits, QStringList({"1", "2", "3", "4"}));
}

QTEST_MAIN(tst_TimerDialog)
#include "tst_timerdialog.moc"
