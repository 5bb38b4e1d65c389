#include "logcapture.h"
#include "uisupport.h"
#include "view/responder/studentresponderview.h"

#include <QAccessible>
#include <QPushButton>
#include <QtTest>

namespace {

// One countdown second; long enough that no stage is missed under load.
constexpr int kSecondMs = 400;

} // namespace

/*
 * The student's answer button: the 3-2-1 countdown at one-second steps, the
 * live button after three, one click and it is spent, and the window's own
 * end when the answer window runs out.
 */
class tst_StudentResponderView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsDownThenGoesLive();
    void clickSpendsTheButton();
    void answerWindowClosesTheView();
    void longCloseTimeOutStartsItsTimer();
    void stageOutsideTheListIsIgnored();
    void buttonIsNamedByItsStage_data();
    void buttonIsNamedByItsStage();

private:
    StudentResponderView *makeView(QWidget *parent);
};

StudentResponderView *tst_StudentResponderView::makeView(QWidget *parent)
{
    auto *view = new StudentResponderView(parent);
    view->setSecondMs(kSecondMs);
    view->setupView();
    return view;
}

void tst_StudentResponderView::countsDownThenGoesLive()
{
    QWidget room;
    room.resize(640, 400);
    room.show();
    QPointer<StudentResponderView> view = makeView(&room);
    QCOMPARE(view->size(), room.size());
    QElapsedTimer clock;
    clock.start();
    view->showView();
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Three));
    QVERIFY(!view->answerButton()->isEnabled());
    QVERIFY(view->answerButton()->styleSheet().contains("responder_3.png"));
    for (int stage = StudentResponderView::Stage_Two; stage <= StudentResponderView::Stage_Live;
         ++stage) {
        QTRY_COMPARE_WITH_TIMEOUT(view->stage(), stage, 10 * kSecondMs);
        // Coarse timers may fire a little early.
        QVERIFY(clock.elapsed() >= stage * kSecondMs * 9 / 10);
        QCOMPARE(view->answerButton()->isEnabled(), stage == StudentResponderView::Stage_Live);
    }
    QVERIFY(view->answerButton()->styleSheet().contains("responder_answer_hover.png"));

    // A second start counts from "3" again.
    view->showView();
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Three));
    QTRY_COMPARE_WITH_TIMEOUT(view->stage(), int(StudentResponderView::Stage_Live), 10 * kSecondMs);
    view->closeView();
    QTRY_VERIFY(!view);
}

void tst_StudentResponderView::clickSpendsTheButton()
{
    QPointer<StudentResponderView> view = makeView(nullptr);
    QSignalSpy clicked(view.data(), &StudentResponderView::signal_clickAnswer);
    view->showView();
    // Not live yet: a click does nothing.
    view->answerButton()->click();
    QCOMPARE(clicked.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(view->answerButton()->isEnabled(), 10 * kSecondMs);
    view->answerButton()->click();
    view->answerButton()->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Answered));
    QVERIFY(view->answerButton()->styleSheet().contains("responder_anwser_disable.png"));
    view->closeView();
    QTRY_VERIFY(!view);
}

void tst_StudentResponderView::answerWindowClosesTheView()
{
    QPointer<StudentResponderView> view = makeView(nullptr);
    view->setSecondMs(20);
    view->showView();
    QElapsedTimer clock;
    clock.start();
    view->setCloseTimeOut(15);
    QTRY_VERIFY(!view);
    QVERIFY(clock.elapsed() >= 15 * 20 * 9 / 10);
}

void tst_StudentResponderView::longCloseTimeOutStartsItsTimer()
{
    StudentResponderView view(nullptr);
    view.showView();
    LogCapture log;
    view.setCloseTimeOut(INT_MAX);
    // An overflowed interval would be refused, and the view never closed.
    QVERIFY2(!log.contains("startTimer"), qPrintable(log.messages().join('\n')));
}

void tst_StudentResponderView::stageOutsideTheListIsIgnored()
{
    StudentResponderView view(nullptr);
    // No button yet.
    view.changeBtnImage(StudentResponderView::Stage_Live);
    QCOMPARE(view.stage(), -1);
    view.setupView();
    view.changeBtnImage(StudentResponderView::Stage_Live);
    for (int stage : {-1, 5})
        view.changeBtnImage(stage);
    QCOMPARE(view.stage(), int(StudentResponderView::Stage_Live));
    QVERIFY(view.answerButton()->isEnabled());
}

void tst_StudentResponderView::buttonIsNamedByItsStage_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("name");
    QTest::newRow("three") << int(StudentResponderView::Stage_Three) << "3";
    QTest::newRow("two") << int(StudentResponderView::Stage_Two) << "2";
    QTest::newRow("one") << int(StudentResponderView::Stage_One) << "1";
    QTest::newRow("live") << int(StudentResponderView::Stage_Live) << "Answer";
    QTest::newRow("answered") << int(StudentResponderView::Stage_Answered) << "Answer";
}

// The stage shows only in the button's picture: a screen reader (and the
// class stories' driver) reads it from the button's name.
void tst_StudentResponderView::buttonIsNamedByItsStage()
{
    QFETCH(int, stage);
    QFETCH(QString, name);
    loadShippedUiTables(QStringLiteral("en"));
    StudentResponderView view(nullptr);
    view.setupView();
    view.changeBtnImage(stage);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(view.answerButton());
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
}

QTEST_MAIN(tst_StudentResponderView)
#include "tst_studentresponderview.moc"
