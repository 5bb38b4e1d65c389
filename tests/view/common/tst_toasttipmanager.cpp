#include "uisupport.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

namespace {

QString toastText(int id)
{
    QWidget *toast = ToastTipManager::instance()->toastWidget(id);
    const QLabel *label = toast ? toast->findChild<QLabel *>("toastTipText") : nullptr;
    return label ? label->text() : QString();
}

} // namespace

class tst_ToastTipManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingBeforeInit();
    void textOfKeyOrTextItself_data();
    void textOfKeyOrTextItself();
    void autoToastClosesItself();
    void manualToastStaysUntilClosed();
    void closingUnknownIdsDoesNothing();
    void sameTextReplacesTheShownToast();
    void updateText();
    void stackedAndCentred();
    void paddingLeftShiftsTheStack();
    void actionToast();
    void toastsGoWithTheirWindow();

private:
    ToastTipManager *manager() { return ToastTipManager::instance(); }
    std::unique_ptr<QWidget> m_window;
};

void tst_ToastTipManager::initTestCase()
{
    loadShippedUiTables("en");
}

void tst_ToastTipManager::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_window->show();
    manager()->init(m_window.get());
}

void tst_ToastTipManager::cleanup()
{
    manager()->uninit();
    manager()->updatePaddingLeft(-manager()->paddingLeft());
    m_window.reset();
}

void tst_ToastTipManager::nothingBeforeInit()
{
    manager()->uninit();
    QCOMPARE(makeToast(ToastTip_Auto, "reconnecting", 3000), 0);
    QCOMPARE(manager()->makeToast(m_window.get(), ToastTip_Manual, "x", 0, nullptr), 0);
    QVERIFY(m_window->findChildren<QFrame *>("toastTip").isEmpty());
}

void tst_ToastTipManager::textOfKeyOrTextItself_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("key") << "waitingconnect"
                         << "Preparing classroom, please wait.";
    QTest::newRow("key without text is shown as it is") << "exercisesminopenfaile"
                                                        << "exercisesminopenfaile";
    QTest::newRow("ready text") << "zego sdk channel recv msg error"
                                << "zego sdk channel recv msg error";
    QTest::newRow("markup stays text") << "<b>Tom</b> sent a reward"
                                       << "<b>Tom</b> sent a reward";
}

void tst_ToastTipManager::textOfKeyOrTextItself()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    const int id = makeToast(ToastTip_Manual, given, 5000);
    QVERIFY(id > 0);
    QCOMPARE(toastText(id), shown);
    const auto *label = manager()->toastWidget(id)->findChild<QLabel *>("toastTipText");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(manager()->isToastHasDisplay(given));
    QVERIFY(manager()->isToastHasDisplay(shown));
}

void tst_ToastTipManager::autoToastClosesItself()
{
    const int id = makeToast(ToastTip_Auto, "mixStreamError", 30);
    QPointer<QWidget> toast = manager()->toastWidget(id);
    QVERIFY(toast && toast->isVisible());
    QTRY_VERIFY(toast.isNull());
    QVERIFY(manager()->shownToastIds().isEmpty());
    QVERIFY(!manager()->isToastHasDisplay("mixStreamError"));
}

void tst_ToastTipManager::manualToastStaysUntilClosed()
{
    const int first = makeToast(ToastTip_Manual, "waitingconnect", 1);
    const int second = makeToast(ToastTip_Action, "reconnecting", 1);
    QCOMPARE(second, first + 1);
    QTest::qWait(20);
    QCOMPARE(manager()->shownToastIds(), (QList<int>{first, second}));
    closeToast(first);
    QCOMPARE(manager()->shownToastIds(), QList<int>{second});
    manager()->closeAllToasts();
    QVERIFY(manager()->shownToastIds().isEmpty());
    QTRY_VERIFY(m_window->findChildren<QFrame *>("toastTip").isEmpty());
}

void tst_ToastTipManager::closingUnknownIdsDoesNothing()
{
    const int id = makeToast(ToastTip_Manual, "reconnecting", 0);
    closeToast(0);
    closeToast(id + 100);
    updateToastText(id + 100, "waitingconnect");
    QCOMPARE(manager()->shownToastIds(), QList<int>{id});
}

void tst_ToastTipManager::sameTextReplacesTheShownToast()
{
    const int first = makeToast(ToastTip_Manual, "reconnecting", 0);
    const int second = makeToast(ToastTip_Auto, "Network error, reconnecting...", 5000);
    QVERIFY(second != first);
    QCOMPARE(manager()->shownToastIds(), QList<int>{second});
}

void tst_ToastTipManager::updateText()
{
    const int id = makeToast(ToastTip_Manual, "waitingconnect", 0);
    updateToastText(id, "docrecoverfailed");
    QCOMPARE(toastText(id), QString("Courseware recovery failed，please reopen!"));
    QVERIFY(!manager()->isToastHasDisplay("waitingconnect"));
}

void tst_ToastTipManager::stackedAndCentred()
{
    const int first = makeToast(ToastTip_Manual, "waitingconnect", 0);
    const int second = makeToast(ToastTip_Manual, "mixStreamError", 0);
    const QRect a = manager()->toastWidget(first)->geometry();
    const QRect b = manager()->toastWidget(second)->geometry();
    QVERIFY(a.height() >= 36);
    QCOMPARE(b.top(), a.bottom() + 1 + 8);
    QCOMPARE(a.center().x(), 499);
    QVERIFY(qAbs(b.center().x() - 500) <= 1);

    // The window grows: the stack follows its centre.
    m_window->resize(1400, 700);
    QVERIFY(qAbs(manager()->toastWidget(first)->geometry().center().x() - 700) <= 1);
    // A text too long for one line wraps within the window.
    const int longId = makeToast(ToastTip_Manual, QString(300, QChar('w')) + " end", 0);
    QVERIFY(manager()->toastWidget(longId)->width() <= 1400 - 48);
}

void tst_ToastTipManager::paddingLeftShiftsTheStack()
{
    const int id = makeToast(ToastTip_Manual, "waitingconnect", 0);
    const int centre = manager()->toastWidget(id)->geometry().center().x();
    manager()->updatePaddingLeft(200);
    manager()->updatePaddingLeft(40);
    QCOMPARE(manager()->paddingLeft(), 240);
    QCOMPARE(manager()->toastWidget(id)->geometry().center().x(), centre + 120);
}

void tst_ToastTipManager::actionToast()
{
    ManualToastAction *action = manager()->createManualToastAction("windowShareMinimizedTip", "Ok");
    QCOMPARE(manager()->createManualToastAction("windowShareMinimizedTip", "other"), action);
    QCOMPARE(manager()->findManualToastActionByName("windowShareMinimizedTip"), action);
    QCOMPARE(manager()->findManualToastActionByName("none"), nullptr);

    const int id = manager()->makeToast(ToastTip_Action, "teacherPausedScreenshare", 0, action);
    QVERIFY(id > 0);
    QCOMPARE(manager()->makeToast(ToastTip_Action, "other text", 0, action), 0);
    auto *button = manager()->toastWidget(id)->findChild<QPushButton *>("toastTipButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Ok"));
    QSignalSpy pressed(action, &ManualToastAction::signal_doAction);
    button->click();
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().first().value<ManualToastAction *>(), action);

    manager()->closeManualToastActionByName("windowShareMinimizedTip");
    QVERIFY(manager()->shownToastIds().isEmpty());
    QCOMPARE(manager()->findManualToastActionByName("windowShareMinimizedTip"), action);
    QVERIFY(manager()->makeToast(ToastTip_Action, "again", 0, action) > 0);
}

void tst_ToastTipManager::toastsGoWithTheirWindow()
{
    auto *board = new QWidget(m_window.get());
    board->resize(400, 300);
    const int onBoard = manager()->makeToast(board, ToastTip_Manual, "reconnecting", 0, nullptr);
    const int onWindow = makeToast(ToastTip_Manual, "waitingconnect", 0);
    QCOMPARE(manager()->toastWidget(onBoard)->parentWidget(), board);
    // Each window keeps a stack of its own.
    QCOMPARE(manager()->toastWidget(onBoard)->y(), manager()->toastWidget(onWindow)->y());
    delete board;
    QCOMPARE(manager()->shownToastIds(), QList<int>{onWindow});
}

QTEST_MAIN(tst_ToastTipManager)
#include "tst_toasttipmanager.moc"
