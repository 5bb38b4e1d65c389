#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "boardprobe.h"
#include "channelheard.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/mac/machelper.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/diceview/dicedialog.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/mainwindow.h"
#include "view/responder/respondercontroller.h"
#include "view/responder/responderpanel.h"
#include "view/timer/teachertimerdialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

class ToolBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    TeacherTimerDialog *timer() const
    {
        return static_cast<TeacherTimerDialog *>(m_timerDialog.data());
    }
};

struct Command
{
    QJsonObject command;
    QString target;
};

const QSize kBoardSize(1366, 768);
const qint64 kNow = 1700000000000;
const QString kRecordKey = QStringLiteral("timer_c1_0_me");

} // namespace

/*
 * The teacher's timer, responder and dice on the board: opening them from
 * the tool case, what the timer tells the students and when, the answer to
 * a student's sync request and the timer's restore after re-entry. The
 * sessions build their real commands; a recording in-class session keeps
 * what would go out.
 */
class tst_TeacherClassBoardTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolsNeedTheChannel();
    void timerOpensOnce();
    void timerButtonsTellTheRoomAndKeepTheRecord();
    void syncTellsTheTimerState_data();
    void syncTellsTheTimerState();
    void largeClassTimerSyncsWhileRunning();
    void syncRequestIsAnswered_data();
    void syncRequestIsAnswered();
    void restoreAfterReEntry_data();
    void restoreAfterReEntry();
    void responderRound();
    void responderTimesOutAndResets();
    void diceRollsForTheRoom();
    void toolsOpenedWhileSharingAreRaised();

private:
    ToolBoard *setUpBoard();
    void clickTimer();
    QList<Command> sent(const char *path, const QString &api) const;
    QList<Command> timerCommands() const { return sent("sendTimerCmd", "timer"); }
    void setRecord(int state, int seconds, qint64 startTime);

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<DefaultTimerSession> m_timer;
    std::unique_ptr<DefaultResponderSession> m_responder;
    BoardWindow m_boardWindow;
    QPointer<ToolBoard> m_board;
};

void tst_TeacherClassBoardTimer::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The end sound the installation ships.
    QVERIFY(!TestEnvironment::writeResource("timer_end.mp3",
                                            TestEnvironment::readFile(TestEnvironment::sourceDir()
                                                                      + "/resources/timer_end.mp3"))
                     .isEmpty());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->inclassOpen = true;
    m_session->sessionStarted = true;
    ImSession::imSession = m_session.get();
}

void tst_TeacherClassBoardTimer::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_TeacherClassBoardTimer::init()
{
    // Fresh sessions: the timer's indexes start at 1 in every test.
    m_timer = std::make_unique<DefaultTimerSession>();
    TimerSession::timerSession = m_timer.get();
    m_responder = std::make_unique<DefaultResponderSession>();
    ResponderSession::responderSession = m_responder.get();
    m_boardWindow.open(kBoardSize);
    m_boardWindow.enterRunningClass(QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_boardWindow.context->appMode = AppMode1vsN;
    m_boardWindow.context->runTimeState->setMsgChannelConnect(true);
    m_session->messages.clear();
}

void tst_TeacherClassBoardTimer::cleanup()
{
    m_boardWindow.close(m_board);
    TimerSession::timerSession = nullptr;
    m_timer.reset();
    ResponderSession::responderSession = nullptr;
    m_responder.reset();
}

ToolBoard *tst_TeacherClassBoardTimer::setUpBoard()
{
    m_board = m_boardWindow.addBoardOnSlides<ToolBoard>(kBoardSize);
    m_board->setTimerClock([] { return kNow; });
    m_boardWindow.window->show();
    return m_board;
}

void tst_TeacherClassBoardTimer::clickTimer()
{
    emit NotificationCenter::instance()->signal_timerClicked();
}

QList<Command> tst_TeacherClassBoardTimer::sent(const char *path, const QString &api) const
{
    QList<Command> found;
    for (const LoopbackImSession::Message &message : m_session->messages) {
        if (message.path != QLatin1String(path))
            continue;
        const QString text = LoopbackImSession::commandTextOf(message.message, api);
        if (!text.isEmpty())
            found << Command{QJsonDocument::fromJson(text.toUtf8()).object(), message.target};
    }
    return found;
}

void tst_TeacherClassBoardTimer::setRecord(int state, int seconds, qint64 startTime)
{
    m_boardWindow.context->localData.insert(
            kRecordKey,
            QStringLiteral(R"({"index":"7","seconds":%1,"starttime":%2,"state":%3})")
                    .arg(seconds)
                    .arg(startTime)
                    .arg(state));
}

void tst_TeacherClassBoardTimer::toolsNeedTheChannel()
{
    ToolBoard *board = setUpBoard();
    m_boardWindow.context->runTimeState->setMsgChannelConnect(false);
    const QString offline = UISettings::soleInstance()->getString("memberlistoffline");
    QVERIFY(!offline.isEmpty());

    emit NotificationCenter::instance()->signal_timerClicked();
    emit NotificationCenter::instance()->signal_responderClicked();
    emit NotificationCenter::instance()->signal_diceClicked();
    QTRY_VERIFY(ToastTipManager::instance()->isToastHasDisplay(offline));
    QCoreApplication::processEvents();
    QVERIFY(!board->m_timerDialog);
    QVERIFY(!board->m_responderController);
    QVERIFY(!board->m_diceDialogManager);
    QVERIFY(m_session->messages.isEmpty());
}

void tst_TeacherClassBoardTimer::timerOpensOnce()
{
    ToolBoard *board = setUpBoard();
    clickTimer();
    QTRY_VERIFY(board->m_timerDialog);
    TeacherTimerDialog *timer = board->timer();
    QCOMPARE(timer->getTimerIndex(), 1);
    QCOMPARE(timer->centerWidget(), board->m_slideFrame);
    QVERIFY(timer->isVisible());
    timer->move(timer->pos() + QPoint(40, 30));
    const QPoint moved = timer->pos();
    timer->setTimerSeconds(75);

    clickTimer();
    clickTimer();
    QCoreApplication::processEvents();
    QCOMPARE(board->timer(), timer);
    QCOMPARE(timer->pos(), moved);
    QCOMPARE(timer->shownTime(), QStringLiteral("01:15"));
    // Opening alone tells nobody.
    QVERIFY(timerCommands().isEmpty());
}

void tst_TeacherClassBoardTimer::timerButtonsTellTheRoomAndKeepTheRecord()
{
    ToolBoard *board = setUpBoard();
    clickTimer();
    QTRY_VERIFY(board->m_timerDialog);
    TeacherTimerDialog *timer = board->timer();
    const auto record = [this] {
        return QJsonDocument::fromJson(m_boardWindow.context->getLocalData(kRecordKey).toUtf8())
                .object();
    };
    timer->findChild<QSpinBox *>("timerMinutes")->setValue(2);
    timer->findChild<QSpinBox *>("timerSeconds")->setValue(5);
    QCOMPARE(timer->shownTime(), QStringLiteral("02:05"));

    timer->findChild<QPushButton *>("timerStartButton")->click();
    QCOMPARE(timer->getTimerState(), int(TimerDialog::State_Running));
    QCOMPARE(timerCommands().constLast().command,
             QJsonObject({{"cmd", "start"},
                          {"index", "1"},
                          {"seconds", 125},
                          {"userid", "me"},
                          {"roomid", "c1"}}));
    QCOMPARE(timerCommands().constLast().target, QString());
    QCOMPARE(record(),
             QJsonObject({{"index", "1"}, {"seconds", 125}, {"starttime", kNow}, {"state", 1}}));

    timer->findChild<QPushButton *>("timerPauseButton")->click();
    QCOMPARE(timerCommands().constLast().command.value("cmd").toString(), QStringLiteral("pause"));
    QCOMPARE(record().value("state").toInt(), 2);

    timer->findChild<QPushButton *>("timerContinueButton")->click();
    QCOMPARE(timerCommands().constLast().command.value("cmd").toString(),
             QStringLiteral("continue"));
    QCOMPARE(record().value("state").toInt(), 1);

    timer->findChild<QPushButton *>("timerResetButton")->click();
    QCOMPARE(timerCommands().constLast().command.value("cause").toString(),
             QStringLiteral("reset"));
    QCOMPARE(timer->shownTime(), QStringLiteral("05:00"));
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());

    // A countdown that ends turns red, asks for the end sound and offers a
    // restart of the same duration.
    timer->setTickIntervalMs(5);
    timer->setTimerSeconds(2);
    timer->start();
    QTRY_VERIFY(timer->isTimeUp());
    QCOMPARE(timer->getTimerState(), int(TimerDialog::State_Stopped));
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());
    QVERIFY(timer->endSound());
    QVERIFY(timer->endSound()->media().request().url().path().endsWith("/timer_end.mp3"));
    timer->findChild<QPushButton *>("timerRestartButton")->click();
    QCOMPARE(timerCommands().constLast().command.value("cause").toString(),
             QStringLiteral("restart"));
    QCOMPARE(timer->shownTime(), QStringLiteral("00:02"));
    QVERIFY(!timer->isTimeUp());

    // Closing the window closes the students' timers.
    timer->closeFrame();
    QTRY_VERIFY(!board->m_timerDialog);
    QCOMPARE(timerCommands().constLast().command.value("cause").toString(),
             QStringLiteral("close"));
    QCOMPARE(timerCommands().constLast().command.value("index").toString(), QStringLiteral("1"));
}

void tst_TeacherClassBoardTimer::syncTellsTheTimerState_data()
{
    QTest::addColumn<int>("appMode");
    // -1: no window; otherwise the window's state.
    QTest::addColumn<int>("state");
    // The expected "cmd"/"state" pair; empty: nothing is sent.
    QTest::addColumn<QString>("expected");

    QTest::newRow("no-window") << int(AppMode1vsN) << -1 << "close/0";
    QTest::newRow("running") << int(AppMode1vsN) << 1 << "sync/start";
    QTest::newRow("paused") << int(AppModeLargeClass) << 2 << "sync/pause";
    QTest::newRow("stopped-1vsN") << int(AppMode1vsN) << 0 << "sync/close";
    QTest::newRow("stopped-small") << int(AppModeSmallClass) << 0 << "sync/close";
    QTest::newRow("stopped-large") << int(AppModeLargeClass) << 0 << "";
}

void tst_TeacherClassBoardTimer::syncTellsTheTimerState()
{
    QFETCH(int, appMode);
    QFETCH(int, state);
    QFETCH(QString, expected);
    m_boardWindow.context->appMode = appMode;
    ToolBoard *board = setUpBoard();
    if (state >= 0) {
        clickTimer();
        QTRY_VERIFY(board->m_timerDialog);
        board->timer()->setTickIntervalMs(3600000);
        board->timer()->setTimerSeconds(42);
        if (state >= 1)
            board->timer()->start();
        if (state == 2)
            board->timer()->pause();
    }
    m_session->messages.clear();

    board->syncTimerState(QStringLiteral("S1"));
    if (expected.isEmpty()) {
        QVERIFY(timerCommands().isEmpty());
        return;
    }
    QCOMPARE(timerCommands().size(), 1);
    const Command sync = timerCommands().constFirst();
    QCOMPARE(sync.target, QStringLiteral("S1"));
    if (expected == QLatin1String("close/0")) {
        QCOMPARE(sync.command.value("cmd").toString(), QStringLiteral("close"));
        QCOMPARE(sync.command.value("index").toString(), QStringLiteral("0"));
        return;
    }
    QCOMPARE(sync.command.value("cmd").toString(), QStringLiteral("sync"));
    QCOMPARE(sync.command.value("state").toString(), expected.section('/', 1));
    QCOMPARE(sync.command.value("seconds").toInt(), 42);
    QCOMPARE(sync.command.value("index").toString(), QStringLiteral("1"));
}

void tst_TeacherClassBoardTimer::largeClassTimerSyncsWhileRunning()
{
    m_boardWindow.context->appMode = AppModeLargeClass;
    ToolBoard *board = setUpBoard();
    // 150 ms between syncs; the countdown lasts half a minute.
    board->setTimeScale(0.01);
    clickTimer();
    QTRY_VERIFY(board->m_timerDialog);
    board->timer()->setTimerSeconds(3000);
    board->timer()->start();
    const auto syncs = [this] {
        int count = 0;
        for (const Command &command : timerCommands())
            count += command.command.value("cmd") == QLatin1String("sync")
                     && command.command.value("state") == QLatin1String("start")
                     && command.target.isEmpty();
        return count;
    };
    QTRY_VERIFY(syncs() >= 2);

    // Paused, the periodic sync stops.
    board->timer()->pause();
    QCoreApplication::processEvents();
    const int afterPause = syncs();
    // Syncs that must not come: two periods and more.
    QTest::qWait(400);
    QCOMPARE(syncs(), afterPause);
}

void tst_TeacherClassBoardTimer::syncRequestIsAnswered_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("userid");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("version");
    // Who gets an answer, and which: "sync", "close" or "" for nothing.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cmd");

    QTest::newRow("from") << true << "S1"
                          << "S1"
                          << "S1"
                          << "1.0"
                          << "S1"
                          << "sync";
    QTest::newRow("empty-from-uses-userid") << true << ""
                                            << "S2"
                                            << "S2"
                                            << "1.0"
                                            << "S2"
                                            << "sync";
    QTest::newRow("nobody-named") << true << ""
                                  << ""
                                  << ""
                                  << "1.0"
                                  << ""
                                  << "";
    QTest::newRow("no-window") << false << "S1"
                               << "S1"
                               << "S1"
                               << "1.0"
                               << "S1"
                               << "close";
    QTest::newRow("for-another") << true << "S1"
                                 << "S1"
                                 << "S3"
                                 << "1.0"
                                 << ""
                                 << "";
    QTest::newRow("old-version") << true << "S1"
                                 << "S1"
                                 << "S1"
                                 << "2.0"
                                 << ""
                                 << "";
}

void tst_TeacherClassBoardTimer::syncRequestIsAnswered()
{
    QFETCH(bool, window);
    QFETCH(QString, from);
    QFETCH(QString, userid);
    QFETCH(QString, sender);
    QFETCH(QString, version);
    QFETCH(QString, target);
    QFETCH(QString, cmd);
    ToolBoard *board = setUpBoard();
    if (window) {
        clickTimer();
        QTRY_VERIFY(board->m_timerDialog);
    }
    m_session->messages.clear();

    const QJsonObject request{{"cmd", "sync"},
                              {"userid", userid},
                              {"userrole", "student"},
                              {"roomid", "c1"},
                              {"from", from}};
    emit m_session->signal_onRecievedSyncStateRequest(compact(request), version, sender);
    if (cmd.isEmpty()) {
        QVERIFY(timerCommands().isEmpty());
        return;
    }
    QCOMPARE(timerCommands().size(), 1);
    QCOMPARE(timerCommands().constFirst().target, target);
    QCOMPARE(timerCommands().constFirst().command.value("cmd").toString(), cmd);
    if (cmd == QLatin1String("close"))
        QCOMPARE(timerCommands().constFirst().command.value("index").toString(),
                 QStringLiteral("0"));
}

void tst_TeacherClassBoardTimer::restoreAfterReEntry_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("elapsedMs");
    // The window after the restore: "" for none, else "mm:ss state".
    QTest::addColumn<QString>("window");
    // The sync to the room: "state seconds", or "" for none.
    QTest::addColumn<QString>("sync");

    QTest::newRow("running") << 1 << 12 << qint64(10500) << "00:02 1"
                             << "start 2";
    QTest::newRow("running-just-over") << 1 << 12 << qint64(12000) << ""
                                       << "close 0";
    QTest::newRow("running-long-over") << 1 << 12 << qint64(600000) << ""
                                       << "close 0";
    QTest::newRow("paused") << 2 << 40 << qint64(600000) << "00:40 2"
                            << "pause 40";
    QTest::newRow("stopped") << 0 << 40 << qint64(0) << ""
                             << "";
}

void tst_TeacherClassBoardTimer::restoreAfterReEntry()
{
    QFETCH(int, state);
    QFETCH(int, seconds);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, window);
    QFETCH(QString, sync);
    ToolBoard *board = setUpBoard();
    board->setTimeScale(1000); // the restored countdown stands still
    setRecord(state, seconds, kNow - elapsedMs);

    board->restoreTimer();
    if (window.isEmpty()) {
        QVERIFY(!board->m_timerDialog);
    } else {
        QVERIFY(board->m_timerDialog);
        QCOMPARE(QStringLiteral("%1 %2")
                         .arg(board->timer()->shownTime())
                         .arg(board->timer()->getTimerState()),
                 window);
        QCOMPARE(board->timer()->parentWidget(), board);
        QCOMPARE(board->timer()->centerWidget(), board->m_slideFrame);
        // A fresh index; the first sync carries the saved one.
        QCOMPARE(board->timer()->getTimerIndex(), 1);
    }
    if (sync.isEmpty()) {
        QVERIFY(timerCommands().isEmpty());
        return;
    }
    QCOMPARE(timerCommands().size(), 1);
    const Command sent = timerCommands().constFirst();
    QCOMPARE(sent.target, QString());
    QCOMPARE(sent.command.value("cmd").toString(), QStringLiteral("sync"));
    QCOMPARE(sent.command.value("index").toString(), QStringLiteral("7"));
    QCOMPARE(QStringLiteral("%1 %2")
                     .arg(sent.command.value("state").toString())
                     .arg(sent.command.value("seconds").toInt()),
             sync);

    // A later sync carries the window's own index.
    if (board->m_timerDialog) {
        m_session->messages.clear();
        board->syncTimerState(QString());
        QCOMPARE(timerCommands().constFirst().command.value("index").toString(),
                 QStringLiteral("1"));
    }
}

void tst_TeacherClassBoardTimer::responderRound()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->m_responderController && board->m_responderController->panel());
    ResponderController *responder = board->m_responderController;
    ResponderPanel *panel = responder->panel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->centerWidget(), board->m_slideFrame);

    panel->actionButton()->click();
    const QList<Command> starts = sent("sendResponderCmd", "responder");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.constFirst().command.value("cmd").toString(), QStringLiteral("start"));
    const QString id = starts.constFirst().command.value("id").toString();
    QCOMPARE(starts.constFirst().command.value("timeout").toInt(),
             ResponderController::timeoutSeconds + 5);

    const auto answer = [this](const QString &userId, const QString &name, const QString &sender) {
        emit m_session->signal_onRecievedResponderCmd(compact({{"cmd", "answer"},
                                                               {"id", "1"},
                                                               {"userid", userId},
                                                               {"username", name},
                                                               {"roomid", "c1"}}),
                                                      QStringLiteral("1.0"),
                                                      sender);
    };
    QCOMPARE(id, QStringLiteral("1"));
    // An answer in another's name, and one of the wrong version, win nothing.
    answer(QStringLiteral("S1"), QStringLiteral("Sam"), QStringLiteral("S2"));
    emit m_session->signal_onRecievedResponderCmd(
            compact({{"cmd", "answer"}, {"id", "1"}, {"userid", "S2"}, {"username", "Sue"}}),
            QStringLiteral("2.0"),
            QStringLiteral("S2"));
    QVERIFY(responder->isRoundRunning());

    answer(QStringLiteral("S2"), QStringLiteral("Sue \"2\""), QStringLiteral("S2"));
    answer(QStringLiteral("S1"), QStringLiteral("Sam"), QStringLiteral("S1"));
    const QList<Command> results = sent("sendResponderCmd", "responder").mid(1);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.constFirst().command.value("cmd").toString(), QStringLiteral("result"));
    QCOMPARE(results.constFirst().command.value("winuserid").toString(), QStringLiteral("S2"));
    QCOMPARE(results.constFirst().command.value("winusername").toString(),
             QStringLiteral("Sue \"2\""));
    QVERIFY(panel->text().contains(QStringLiteral("Sue \"2\"")));
}

void tst_TeacherClassBoardTimer::responderTimesOutAndResets()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->m_responderController && board->m_responderController->panel());
    ResponderController *responder = board->m_responderController;
    responder->setTimeoutMs(20);
    responder->panel()->actionButton()->click();
    QTRY_VERIFY(!responder->isRoundRunning());
    const Command result = sent("sendResponderCmd", "responder").constLast();
    QCOMPARE(result.command.value("cmd").toString(), QStringLiteral("result"));
    QCOMPARE(result.command.value("winuserid").toString(), QString());
    QCOMPARE(responder->panel()->text(),
             UISettings::soleInstance()->getString("respondernoackhint"));

    // A second click replaces the panel; a round reset while it runs is
    // closed for the students.
    responder->setTimeoutMs(3600000);
    const QPointer<ResponderPanel> first = responder->panel();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(!first);
    QCOMPARE(board->m_responderController.data(), responder);
    responder->panel()->actionButton()->click();
    QVERIFY(responder->isRoundRunning());
    responder->panel()->closeFrame();
    QTRY_VERIFY(!responder->isRoundRunning());
    QCOMPARE(sent("sendResponderCmd", "responder").constLast().command,
             QJsonObject({{"cmd", "close"}, {"id", "2"}, {"roomid", "c1"}}));
}

void tst_TeacherClassBoardTimer::diceRollsForTheRoom()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_diceClicked();
    QTRY_VERIFY(board->m_diceDialogManager && board->m_diceDialogManager->dialog());
    DiceDialogManager *dice = board->m_diceDialogManager;
    DiceDialog *dialog = dice->dialog();
    const auto diceCommands = [this] {
        return sent("sendStreamMessage", "dice");
    };
    QCOMPARE(diceCommands().size(), 1);
    QCOMPARE(diceCommands().constFirst().command,
             QJsonObject({{"cmd", "open"}, {"userid", "me"}, {"roomid", "c1"}}));

    dialog->setFrameMs(1);
    QSignalSpy rolled(dialog, &DiceDialog::signal_rollFinished);
    dice->rollDice();
    QCOMPARE(diceCommands().size(), 2);
    const int number = diceCommands().constLast().command.value("number").toInt();
    QVERIFY(number >= 1 && number <= 6);
    QCOMPARE(diceCommands().constLast().command.value("cmd").toString(), QStringLiteral("start"));
    QTRY_COMPARE(rolled.count(), 1);
    QCOMPARE(dialog->face(), number);

    // The teacher closes the window: the students' windows close.
    dialog->closeFrame();
    QTRY_VERIFY(!dice->dialog());
    QCOMPARE(diceCommands().constLast().command,
             QJsonObject({{"cmd", "close"}, {"userid", "me"}, {"roomid", "c1"}}));
}

void tst_TeacherClassBoardTimer::toolsOpenedWhileSharingAreRaised()
{
    ToolBoard *board = setUpBoard();
    // Not sharing: the tool windows keep the frames' own level.
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->m_responderController && board->m_responderController->panel());
    QCOMPARE(board->m_responderController->panel()->windowLevel(), 3);

    board->m_isScreenSharing = true;
    emit NotificationCenter::instance()->signal_responderClicked();
    emit NotificationCenter::instance()->signal_diceClicked();
    emit NotificationCenter::instance()->signal_timerClicked();
    QTRY_VERIFY(board->m_timerDialog);
    QCOMPARE(board->m_responderController->panel()->windowLevel(), int(machelper::PopUpMenuLevel));
    QCOMPARE(board->m_diceDialogManager->dialog()->windowLevel(), int(machelper::PopUpMenuLevel));
    QCOMPARE(board->m_timerDialog->windowLevel(), int(machelper::PopUpMenuLevel));

    // A timer re-opened after re-entry stays at the frames' level, even
    // while the screen is shared.
    board->m_timerDialog->closeFrame();
    QTRY_VERIFY(!board->m_timerDialog);
    setRecord(1, 300, kNow - 1000);
    board->restoreTimer();
    QVERIFY(board->m_timerDialog);
    QCOMPARE(board->m_timerDialog->windowLevel(), 3);
}

QTEST_MAIN(tst_TeacherClassBoardTimer)
#include "tst_teacherclassboardtimer.moc"
