#include "adapter/imsession/defaultrespondersession.h"
#include "boardprobe.h"
#include "channelheard.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/diceview/dicedisplaydialog.h"
#include "view/mainwindow.h"
#include "view/previewframe/corevideoframe.h"
#include "view/responder/studentrespondercontroller.h"
#include "view/responder/studentresponderview.h"
#include "view/timer/studenttimerdialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <cefmanager.h>

#include <memory>

// The dice window shows its page in the browser.
[[maybe_unused]] static const int browserRegistered = (RegisterBrowserApp(), 0);
namespace {

using ToolStudentBoard = StudentBoardProbe<>;

const QString kTeacher = QStringLiteral("t1");

QJsonObject timerCommand(const QString &cmd, int index, int seconds = -1, const QString &state = {})
{
    QJsonObject command{{"cmd", cmd}, {"index", QString::number(index)}, {"userid", kTeacher}};
    if (seconds >= 0)
        command.insert("seconds", seconds);
    if (!state.isEmpty())
        command.insert("state", state);
    return command;
}

} // namespace

/*
 * The student's timer window, responder and dice following the teacher's
 * commands as the in-class session hands them to the board, with the
 * sender the channel named.
 */
class tst_StudentClassBoardTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startShowsTheTeachersTime_data();
    void startShowsTheTeachersTime();
    void pauseContinueAndCloseNeedAWindow();
    void syncSetsTheWindow_data();
    void syncSetsTheWindow();
    void startCentresOnWhatIsShown();
    void onlyTheTeacherAndTheAddresseeAreObeyed_data();
    void onlyTheTeacherAndTheAddresseeAreObeyed();
    void windowMadeWhileMinimisedWaitsForTheWindow();
    void responderRoundOnTheStudent();
    void responderWhileMinimisedOrAssistant();
    void diceFollowsTheTeacher();

private:
    void sendTimer(const QJsonObject &command,
                   const QString &sender = kTeacher,
                   const QString &version = QStringLiteral("1.0"));
    StudentTimerDialog *timer() const
    {
        return static_cast<StudentTimerDialog *>(m_board->timerDialog());
    }

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<DefaultResponderSession> m_responder;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<ToolStudentBoard> m_board;
};

void tst_StudentClassBoardTimer::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_StudentClassBoardTimer::init()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_responder = std::make_unique<DefaultResponderSession>();
    ResponderSession::responderSession = m_responder.get();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1200, 760);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new ToolStudentBoard(m_mainWindow.get());
    m_board->resize(m_mainWindow->size());
    m_board->setup();
    m_board->flipContentToSlide();
    // The countdown stands still unless a test runs it.
    m_board->setTimeScale(1000);
    m_mainWindow->show();
}

void tst_StudentClassBoardTimer::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board.data();
    m_mainWindow.reset();
    ResponderSession::responderSession = nullptr;
    m_responder.reset();
    m_room.reset();
}

void tst_StudentClassBoardTimer::sendTimer(const QJsonObject &command,
                                           const QString &sender,
                                           const QString &version)
{
    emit m_room->im.signal_onRecievedTimerCmd(compact(command), version, sender);
}

void tst_StudentClassBoardTimer::startShowsTheTeachersTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("state");

    QTest::newRow("zero-stands") << 0 << "00:00" << 0;
    QTest::newRow("ninety") << 90 << "01:30" << 1;
    QTest::newRow("over-an-hour") << 4000 << "59:59" << 1;
}

void tst_StudentClassBoardTimer::startShowsTheTeachersTime()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    QFETCH(int, state);

    // New window, then the same window again.
    for (int round = 0; round < 2; ++round) {
        sendTimer(timerCommand("start", 3 + round, seconds));
        QVERIFY(m_board->timerDialog());
        QVERIFY(timer()->isVisible());
        QCOMPARE(timer()->shownTime(), shown);
        QCOMPARE(timer()->getTimerState(), state);
        QCOMPARE(timer()->getTimerIndex(), 3 + round);
    }
}

void tst_StudentClassBoardTimer::pauseContinueAndCloseNeedAWindow()
{
    sendTimer(timerCommand("pause", 2));
    sendTimer(timerCommand("continue", 2));
    sendTimer(timerCommand("close", 2));
    QVERIFY(!m_board->timerDialog());

    sendTimer(timerCommand("start", 2, 0));
    QCOMPARE(timer()->getTimerState(), 0);
    // On a stopped window only the index changes.
    sendTimer(timerCommand("pause", 5));
    QCOMPARE(timer()->getTimerState(), 0);
    QCOMPARE(timer()->getTimerIndex(), 5);
    sendTimer(timerCommand("continue", 6));
    QCOMPARE(timer()->getTimerState(), 0);
    QCOMPARE(timer()->getTimerIndex(), 6);

    sendTimer(timerCommand("start", 6, 30));
    sendTimer(timerCommand("continue", 7));
    QCOMPARE(timer()->getTimerState(), 1);
    sendTimer(timerCommand("pause", 7));
    QCOMPARE(timer()->getTimerState(), 2);
    QCOMPARE(timer()->shownTime(), QStringLiteral("00:30"));
    sendTimer(timerCommand("continue", 7));
    QCOMPARE(timer()->getTimerState(), 1);
    // An index below 1 is no index.
    sendTimer(timerCommand("pause", 0));
    QCOMPARE(timer()->getTimerIndex(), 7);
    QCOMPARE(timer()->getTimerState(), 2);

    // The countdown runs down in steps of a second and stops at zero.
    m_board->timerDialog()->setTickIntervalMs(5);
    sendTimer(timerCommand("start", 8, 3));
    QTRY_COMPARE(timer()->shownTime(), QStringLiteral("00:00"));
    QTRY_COMPARE(timer()->getTimerState(), 0);
    QVERIFY(timer()->isTimeUp());

    sendTimer(timerCommand("close", 0));
    QTRY_VERIFY(!m_board->timerDialog());

    // The class end closes it too.
    sendTimer(timerCommand("start", 8, 30));
    QVERIFY(m_board->timerDialog());
    m_board->classEndReset();
    QVERIFY(!m_board->timerDialog());

    // Closed by the student, the teacher's next sync brings a new window.
    sendTimer(timerCommand("start", 9, 30));
    timer()->closeFrame();
    QTRY_VERIFY(!m_board->timerDialog());
    sendTimer(timerCommand("sync", 9, 20, "start"));
    QVERIFY(m_board->timerDialog());
    QCOMPARE(timer()->shownTime(), QStringLiteral("00:20"));
}

void tst_StudentClassBoardTimer::syncSetsTheWindow_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("state");
    // "" for no window afterwards, else "mm:ss state".
    QTest::addColumn<QString>("after");

    QTest::newRow("new-start") << false << "start"
                               << "00:42 1";
    QTest::newRow("new-pause") << false << "pause"
                               << "00:42 2";
    QTest::newRow("new-close") << false << "close"
                               << "";
    QTest::newRow("new-other") << false << "what"
                               << "00:42 0";
    QTest::newRow("open-start") << true << "start"
                                << "00:42 1";
    QTest::newRow("open-pause") << true << "pause"
                                << "00:42 2";
    QTest::newRow("open-close") << true << "close"
                                << "";
}

void tst_StudentClassBoardTimer::syncSetsTheWindow()
{
    QFETCH(bool, window);
    QFETCH(QString, state);
    QFETCH(QString, after);
    // The courseware area is hidden: a window the sync makes still sits on it.
    m_board->m_slideFrame->hide();
    if (window)
        sendTimer(timerCommand("start", 1, 500));

    sendTimer(timerCommand("sync", 4, 42, state));
    if (after.isEmpty()) {
        QTRY_VERIFY(!m_board->timerDialog());
        return;
    }
    QVERIFY(m_board->timerDialog());
    QCOMPARE(QStringLiteral("%1 %2").arg(timer()->shownTime()).arg(timer()->getTimerState()),
             after);
    QCOMPARE(timer()->getTimerIndex(), 4);
    if (!window)
        QCOMPARE(timer()->centerWidget(), m_board->m_slideFrame);
}

void tst_StudentClassBoardTimer::startCentresOnWhatIsShown()
{
    m_board->m_slideFrame->hide();
    sendTimer(timerCommand("start", 1, 10));
    QCOMPARE(timer()->centerWidget(), static_cast<QWidget *>(m_board->m_coreVideoFrame));
    sendTimer(timerCommand("close", 1));
    QTRY_VERIFY(!m_board->timerDialog());

    // Pinned 20 px inside the pin widget's lower right corner, and 90 px
    // further left in a large class.
    const auto gapToCorner = [this] {
        const QWidget *pin = timer()->centerWidget();
        const QPoint corner = pin->mapToGlobal(QPoint(pin->width(), pin->height()));
        return corner - timer()->mapToGlobal(QPoint(timer()->width(), timer()->height()));
    };
    m_board->m_slideFrame->show();
    sendTimer(timerCommand("start", 1, 10));
    QCOMPARE(timer()->centerWidget(), m_board->m_slideFrame);
    QCOMPARE(gapToCorner(), QPoint(20, 20));
    sendTimer(timerCommand("close", 1));
    QTRY_VERIFY(!m_board->timerDialog());

    // A large class always pins to the courseware.
    m_context->appMode = AppModeLargeClass;
    m_board->m_slideFrame->hide();
    sendTimer(timerCommand("start", 1, 10));
    QCOMPARE(timer()->centerWidget(), m_board->m_slideFrame);
    QCOMPARE(gapToCorner(), QPoint(110, 20));
}

void tst_StudentClassBoardTimer::onlyTheTeacherAndTheAddresseeAreObeyed_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("targetUser");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("obeyed");

    QTest::newRow("teacher") << "t1"
                             << ""
                             << "1.0" << true;
    QTest::newRow("no-sender-named") << ""
                                     << ""
                                     << "1.0" << true;
    QTest::newRow("to-me") << "t1"
                           << "me"
                           << "1.0" << true;
    QTest::newRow("to-another") << "t1"
                                << "s9"
                                << "1.0" << false;
    QTest::newRow("from-a-student") << "s9"
                                    << ""
                                    << "1.0" << false;
    QTest::newRow("other-version") << "t1"
                                   << ""
                                   << "2.0" << false;
}

void tst_StudentClassBoardTimer::onlyTheTeacherAndTheAddresseeAreObeyed()
{
    QFETCH(QString, sender);
    QFETCH(QString, targetUser);
    QFETCH(QString, version);
    QFETCH(bool, obeyed);
    QJsonObject start = timerCommand("start", 1, 60);
    if (!targetUser.isEmpty())
        start.insert("targetUser", targetUser);
    sendTimer(start, sender, version);
    QCOMPARE(bool(m_board->timerDialog()), obeyed);

    // The responder and the dice obey the same senders.
    if (version != QLatin1String("1.0") || !targetUser.isEmpty())
        return;
    emit m_room->im.signal_onRecievedResponderCmd(
            compact({{"cmd", "start"}, {"id", "1"}, {"timeout", 15}, {"userid", "t1"}}),
            version,
            sender);
    QCOMPARE(bool(m_board->responderController() && m_board->responderController()->view()),
             obeyed);
    emit m_room->im.signal_onRecievedDiceCmd(
            compact({{"cmd", "open"}, {"userid", "t1"}, {"roomid", "c1"}}), version, sender);
    QCOMPARE(bool(m_board->dice() && m_board->dice()->dialog()), obeyed);
}

void tst_StudentClassBoardTimer::windowMadeWhileMinimisedWaitsForTheWindow()
{
    m_mainWindow->showMinimized();
    QTRY_VERIFY(m_mainWindow->isMinimized());
    sendTimer(timerCommand("sync", 2, 30, "pause"));
    QVERIFY(m_board->timerDialog());
    QVERIFY(!timer()->isVisible());

    m_mainWindow->showMaximized();
    m_board->windowStateChanged(Qt::WindowMaximized);
    QTRY_VERIFY(timer()->isVisible());
    QCOMPARE(timer()->shownTime(), QStringLiteral("00:30"));
}

void tst_StudentClassBoardTimer::responderRoundOnTheStudent()
{
    // A countdown second of 50 ms.
    m_board->setTimeScale(0.05);
    const auto responder = [this](const QJsonObject &command) {
        emit m_room->im.signal_onRecievedResponderCmd(compact(command), "1.0", kTeacher);
    };
    const auto toastShown = [](const QString &text) {
        return ToastTipManager::instance()->isToastHasDisplay(text);
    };
    responder({{"cmd", "start"}, {"id", "4"}, {"timeout", 15}, {"userid", "t1"}, {"roomid", "c1"}});
    StudentResponderController *controller = m_board->responderController();
    QVERIFY(controller && controller->view());
    StudentResponderView *view = controller->view();
    QVERIFY(view->isVisible());
    QCOMPARE(view->size(), m_board->getToolParentWidget()->size());
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Three));
    QTRY_COMPARE(view->stage(), int(StudentResponderView::Stage_Live));

    // The answer goes to the class's teacher, once.
    view->answerButton()->click();
    view->answerButton()->click();
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Answered));
    const auto answers = [this] {
        QList<LoopbackImSession::Message> found;
        for (const LoopbackImSession::Message &message : m_room->im.messages) {
            if (!LoopbackImSession::commandTextOf(message.message, "responder").isEmpty())
                found << message;
        }
        return found;
    };
    QTRY_COMPARE(answers().size(), 1);
    QCOMPARE(answers().constFirst().target, kTeacher);
    QCOMPARE(QJsonDocument::fromJson(
                     LoopbackImSession::commandTextOf(answers().constFirst().message, "responder")
                             .toUtf8())
                     .object(),
             QJsonObject({{"cmd", "answer"},
                          {"id", "4"},
                          {"userid", "me"},
                          {"username", "Me"},
                          {"roomid", "c1"}}));

    // The result of another race only closes the view.
    responder({{"cmd", "result"}, {"id", "3"}, {"winuserid", "me"}, {"winusername", "Me"}});
    QVERIFY(!controller->view());
    QVERIFY(!toastShown("Congratulations on your success"));

    // This race's result: a toast naming the winner.
    const auto resultToast = [&](const QJsonObject &result, const QString &toast) {
        responder({{"cmd", "start"}, {"id", "5"}, {"timeout", 15}, {"userid", "t1"}});
        QVERIFY(controller->view());
        responder(result);
        QVERIFY(!controller->view());
        QVERIFY2(toastShown(toast), qPrintable(toast));
    };
    resultToast({{"cmd", "result"}, {"id", "5"}, {"winuserid", "s2"}, {"winusername", "Sue"}},
                QStringLiteral("Sue answered successfully!"));
    resultToast({{"cmd", "result"}, {"id", 5}, {"winuserid", "me"}, {"winusername", "Me"}},
                QStringLiteral("Congratulations on your success"));
    resultToast({{"cmd", "result"}, {"id", "5"}, {"winuserid", ""}, {"winusername", ""}},
                QStringLiteral("Nobody answers."));

    // "close" closes; the race id stays for a late result.
    responder({{"cmd", "start"}, {"id", "7"}, {"timeout", 15}, {"userid", "t1"}});
    responder({{"cmd", "close"}, {"id", "7"}, {"roomid", "c1"}});
    QVERIFY(!controller->view());
    QCOMPARE(controller->currentResponderId(), 7);

    // Nobody answering: the view closes itself at the end of the window.
    responder({{"cmd", "start"}, {"id", "8"}, {"timeout", 2}, {"userid", "t1"}});
    QVERIFY(controller->view());
    QTRY_VERIFY(!controller->view());
}

void tst_StudentClassBoardTimer::responderWhileMinimisedOrAssistant()
{
    const auto start = [this](const QString &id) {
        emit m_room->im.signal_onRecievedResponderCmd(
                compact({{"cmd", "start"}, {"id", id}, {"timeout", 15}, {"userid", "t1"}}),
                "1.0",
                kTeacher);
    };
    // Minimised: the race is kept, nothing shows.
    m_mainWindow->showMinimized();
    QTRY_VERIFY(m_mainWindow->isMinimized());
    start("3");
    StudentResponderController *controller = m_board->responderController();
    QVERIFY(controller);
    QCOMPARE(controller->currentResponderId(), 3);
    QVERIFY(!controller->view() || !controller->view()->isVisible());
    m_mainWindow->showNormal();

    // An assistant takes no part.
    controller->reset();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"as1","name":"As","type":"assistant"})"));
    LogCapture log;
    start("4");
    QCOMPARE(controller->currentResponderId(), 0);
    QVERIFY(!controller->view());
    QVERIFY(log.contains(
            "StudentResponderController::processResponderCmd:user is null,just return"));
}

void tst_StudentClassBoardTimer::diceFollowsTheTeacher()
{
    const auto dice = [this](QJsonObject command) {
        if (!command.contains("userid"))
            command.insert("userid", kTeacher);
        if (!command.contains("roomid"))
            command.insert("roomid", "c1");
        // Dice commands carry no version check.
        emit m_room->im.signal_onRecievedDiceCmd(compact(command), "0.9", kTeacher);
    };
    dice({{"cmd", "start"}, {"number", 4}});
    DiceDialogManager *manager = m_board->dice();
    QVERIFY(manager && manager->dialog());
    QPointer<DiceDisplayDialog> dialog = manager->dialog();
    QCOMPARE(dialog->currentNumber(), 4);
    QVERIFY(!dialog->closeButton() || !dialog->closeButton()->isVisible());

    // Not a die's number, another class, or this user's own: ignored.
    dice({{"cmd", "start"}, {"number", 7}});
    dice({{"cmd", "start"}, {"number", 0}});
    dice({{"cmd", "start"}, {"number", 2}, {"roomid", "c2"}});
    dice({{"cmd", "start"}, {"number", 2}, {"userid", "me"}});
    QCOMPARE(dialog->currentNumber(), 4);
    dice({{"cmd", "close"}, {"roomid", "c2"}});
    QCOMPARE(manager->dialog(), dialog.data());

    dice({{"cmd", "start"}, {"number", 6}});
    QCOMPARE(manager->dialog(), dialog.data());
    QCOMPARE(dialog->currentNumber(), 6);
    dice({{"cmd", "close"}});
    QTRY_VERIFY(!manager->dialog());
    dice({{"cmd", "open"}});
    QVERIFY(manager->dialog());
    QVERIFY(manager->dialog()->isVisible());
}

QTEST_MAIN(tst_StudentClassBoardTimer)
#include "tst_studentclassboardtimer.moc"
