#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "boardprobe.h"
#include "channelheard.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_dice_web_adapter.h"
#include "notificationcenter.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/mac/machelper.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/diceview/dicedisplaydialog.h"
#include "view/mainwindow.h"
#include "view/responder/respondercontroller.h"
#include "view/responder/responderview.h"
#include "view/timer/teachertimerdialog.h"
#include "view/timer/timerspinbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cefmanager.h>

#include <memory>

// The dice window shows its page in the browser.
[[maybe_unused]] static const int browserRegistered = (RegisterBrowserApp(), 0);
namespace {

class ToolBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    TeacherTimerDialog *timer() const { return static_cast<TeacherTimerDialog *>(timerDialog()); }
    QPushButton *timerButton(const char *name) const
    {
        return timer()->findChild<QPushButton *>(name);
    }
    void clickDigit(const char *box, const char *arrow, int times) const
    {
        QToolButton *button
                = timer()->findChild<TimerSpinBox *>(box)->findChild<QToolButton *>(arrow);
        for (int i = 0; i < times; ++i)
            button->click();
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
    void startAtZeroSendsNothing();
    void classEndClosesTheTimerWithoutAWord();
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
    QList<Command> responderCommands() const;
    void answer(const QString &id,
                const QString &userId,
                const QString &name,
                const QString &sender,
                const QString &version = QStringLiteral("1.0"));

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
    m_board->timerTool()->setClock([] { return kNow; });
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
    QVERIFY(!board->timerDialog());
    QVERIFY(!board->responderController());
    QVERIFY(!board->dice());
    QVERIFY(m_session->messages.isEmpty());
}

void tst_TeacherClassBoardTimer::timerOpensOnce()
{
    ToolBoard *board = setUpBoard();
    clickTimer();
    QTRY_VERIFY(board->timerDialog());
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
    board->setTimeScale(1000); // the countdown stands still
    clickTimer();
    QTRY_VERIFY(board->timerDialog());
    TeacherTimerDialog *timer = board->timer();
    const auto record = [this] {
        return QJsonDocument::fromJson(m_boardWindow.context->getLocalData(kRecordKey).toUtf8())
                .object();
    };
    const auto lastCommand = [this] {
        return timerCommands().constLast().command;
    };
    const auto shownButtons = [board] {
        QStringList shown;
        for (const char *name :
             {"timerStartButton", "timerResetButton", "timerPauseButton", "timerRestartButton"}) {
            if (board->timerButton(name)->isVisibleTo(board->timer()))
                shown << board->timerButton(name)->text();
        }
        return shown.join('/');
    };
    // Opened at 05:00 with the arrows; 01:30 set by them.
    QCOMPARE(timer->shownTime(), QStringLiteral("05:00"));
    QCOMPARE(shownButtons(), QStringLiteral("Start"));
    board->clickDigit("timerMinutes", "timerDigitDown", 4);
    board->clickDigit("timerTenSeconds", "timerDigitUp", 3);
    QCOMPARE(timer->shownTime(), QStringLiteral("01:30"));

    board->timerButton("timerStartButton")->click();
    QCOMPARE(timer->getTimerState(), int(TimerDialog::State_Running));
    QCOMPARE(lastCommand(),
             QJsonObject({{"cmd", "start"},
                          {"index", "1"},
                          {"seconds", 90},
                          {"userid", "me"},
                          {"roomid", "c1"}}));
    QCOMPARE(timerCommands().constLast().target, QString());
    QCOMPARE(record(),
             QJsonObject({{"index", "1"}, {"seconds", 90}, {"starttime", kNow}, {"state", 1}}));
    QCOMPARE(shownButtons(), QStringLiteral("Reset/Pause"));
    QVERIFY(!timer->findChild<TimerSpinBox *>("timerMinutes")->isEditable());
    // No synchronisation tick outside a large class.
    QVERIFY(!timer->isSyncTickRunning());

    timer->setTimerSeconds(45);
    board->timerButton("timerPauseButton")->click();
    QCOMPARE(lastCommand().value("cmd").toString(), QStringLiteral("pause"));
    QCOMPARE(record().value("state").toInt(), 2);
    QCOMPARE(record().value("seconds").toInt(), 45);
    QCOMPARE(shownButtons(), QStringLiteral("Reset/Continue"));

    board->timerButton("timerPauseButton")->click();
    QCOMPARE(lastCommand().value("cmd").toString(), QStringLiteral("continue"));
    QCOMPARE(record().value("state").toInt(), 1);
    QCOMPARE(shownButtons(), QStringLiteral("Reset/Pause"));

    board->timerButton("timerResetButton")->click();
    QCOMPARE(lastCommand().value("cause").toString(), QStringLiteral("reset"));
    QCOMPARE(timer->shownTime(), QStringLiteral("05:00"));
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());
    QCOMPARE(shownButtons(), QStringLiteral("Start"));
    QVERIFY(timer->findChild<TimerSpinBox *>("timerMinutes")->isEditable());

    // A countdown that ends turns red, asks for the end sound, offers close
    // and restart, clears the record and tells nobody.
    timer->setTickIntervalMs(5);
    timer->setTimerSeconds(1);
    board->timerButton("timerStartButton")->click();
    const int sentBeforeEnd = timerCommands().size();
    QTRY_VERIFY(timer->isTimeUp());
    QCOMPARE(timer->getTimerState(), int(TimerDialog::State_Stopped));
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());
    QCOMPARE(timer->endSoundRequests(), 1);
    QCOMPARE(shownButtons(), QStringLiteral("Restart"));
    QVERIFY(timer->closeButton()->isVisibleTo(timer));
    QCOMPARE(timerCommands().size(), sentBeforeEnd);

    // Restart is back at 05:00 in the normal colours, ready to start.
    board->timerButton("timerRestartButton")->click();
    QCOMPARE(lastCommand().value("cause").toString(), QStringLiteral("restart"));
    QCOMPARE(timer->shownTime(), QStringLiteral("05:00"));
    QVERIFY(!timer->isTimeUp());
    QCOMPARE(shownButtons(), QStringLiteral("Start"));

    // The close button closes the students' timers and clears the record.
    timer->setTimerSeconds(20);
    board->timerButton("timerStartButton")->click();
    QVERIFY(!record().isEmpty());
    timer->closeButton()->click();
    QTRY_VERIFY(!board->timerDialog());
    QCOMPARE(lastCommand().value("cause").toString(), QStringLiteral("close"));
    QCOMPARE(lastCommand().value("index").toString(), QStringLiteral("1"));
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());
}

void tst_TeacherClassBoardTimer::startAtZeroSendsNothing()
{
    ToolBoard *board = setUpBoard();
    clickTimer();
    QTRY_VERIFY(board->timerDialog());
    board->clickDigit("timerMinutes", "timerDigitDown", 5);
    QCOMPARE(board->timer()->shownTime(), QStringLiteral("00:00"));
    board->timerButton("timerStartButton")->click();
    QCOMPARE(board->timer()->getTimerState(), int(TimerDialog::State_Stopped));
    QVERIFY(timerCommands().isEmpty());
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), QString());
}

void tst_TeacherClassBoardTimer::classEndClosesTheTimerWithoutAWord()
{
    ToolBoard *board = setUpBoard();
    board->setTimeScale(1000);
    clickTimer();
    QTRY_VERIFY(board->timerDialog());
    board->timerButton("timerStartButton")->click();
    const int sent = timerCommands().size();
    const QString record = m_boardWindow.context->getLocalData(kRecordKey);
    QVERIFY(!record.isEmpty());

    const QPointer<TimerDialog> timer = board->timerDialog();
    board->classEndReset();
    QVERIFY(!board->timerDialog());
    QTRY_VERIFY(!timer);
    // The students close theirs at the class end; the record stays for a
    // restart of the client.
    QCOMPARE(timerCommands().size(), sent);
    QCOMPARE(m_boardWindow.context->getLocalData(kRecordKey), record);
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
        QTRY_VERIFY(board->timerDialog());
        board->timer()->setTickIntervalMs(3600000);
        board->timer()->setTimerSeconds(42);
        if (state >= 1)
            board->timer()->runTimer();
        if (state == 2)
            board->timer()->pauseTimer();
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
    QTRY_VERIFY(board->timerDialog());
    board->timer()->setTimerSeconds(3000);
    board->timerButton("timerStartButton")->click();
    const auto syncs = [this](const char *state) {
        int count = 0;
        for (const Command &command : timerCommands())
            count += command.command.value("cmd") == QLatin1String("sync")
                     && command.command.value("state") == QLatin1String(state)
                     && command.target.isEmpty();
        return count;
    };
    QTRY_VERIFY(syncs("start") >= 2);

    // Paused, the tick goes on and tells the pause.
    board->timerButton("timerPauseButton")->click();
    QTRY_VERIFY(syncs("pause") >= 1);

    // Reset stops it.
    board->timerButton("timerResetButton")->click();
    QVERIFY(!board->timer()->isSyncTickRunning());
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
        QTRY_VERIFY(board->timerDialog());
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
        QVERIFY(!board->timerDialog());
    } else {
        QVERIFY(board->timerDialog());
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
    if (board->timerDialog()) {
        m_session->messages.clear();
        board->syncTimerState(QString());
        QCOMPARE(timerCommands().constFirst().command.value("index").toString(),
                 QStringLiteral("1"));
    }
}

QList<Command> tst_TeacherClassBoardTimer::responderCommands() const
{
    return sent("sendResponderCmd", "responder");
}

void tst_TeacherClassBoardTimer::answer(const QString &id,
                                        const QString &userId,
                                        const QString &name,
                                        const QString &sender,
                                        const QString &version)
{
    emit m_session->signal_onRecievedResponderCmd(compact({{"cmd", "answer"},
                                                           {"id", id},
                                                           {"userid", userId},
                                                           {"username", name},
                                                           {"roomid", "c1"}}),
                                                  version,
                                                  sender);
}

void tst_TeacherClassBoardTimer::responderRound()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->responderController() && board->responderController()->view());
    ResponderController *responder = board->responderController();
    ResponderView *view = responder->view();
    QVERIFY(view->isVisible());
    QCOMPARE(view->centerWidget(), board->m_slideFrame);
    QCOMPARE(view->titleText(), QStringLiteral("Responder"));
    QCOMPARE(view->hintText(), QStringLiteral("Students need to answer in 10 seconds."));
    QCOMPARE(view->button()->text(), QStringLiteral("Start"));

    view->button()->click();
    QCOMPARE(responderCommands().size(), 1);
    QCOMPARE(responderCommands().constFirst().command,
             QJsonObject({{"cmd", "start"},
                          {"id", "1"},
                          {"timeout", 15},
                          {"userid", "me"},
                          {"roomid", "c1"}}));
    QCOMPARE(view->titleText(), QStringLiteral("Answering"));
    QVERIFY(!view->button()->isVisibleTo(view));
    QVERIFY(!view->closeButton()->isVisibleTo(view));

    LogCapture log;
    // An answer in another's name, one of the wrong version and one for
    // another race win nothing.
    answer("1", "S1", "Sam", "S2");
    answer("1", "S2", "Sue", "S2", "2.0");
    answer("7", "S2", "Sue", "S2");
    QCOMPARE(log.count("id is not right,current id is: 1"), 1);
    QVERIFY(!responder->isAnswered());

    const QString longName = QStringLiteral("Sue \"2\" ") + QString(60, QLatin1Char('W'));
    answer("1", "S2", longName, "S2");
    answer("1", "S1", "Sam", "S1");
    // The second answer is dropped without a word.
    QCOMPARE(log.count("id is not right"), 1);
    const QList<Command> results = responderCommands().mid(1);
    QCOMPARE(results.size(), 1);
    const QJsonObject result = results.constFirst().command;
    QCOMPARE(result.value("cmd").toString(), QStringLiteral("result"));
    QCOMPARE(result.value("id").toString(), QStringLiteral("1"));
    QCOMPARE(result.value("winuserid").toString(), QStringLiteral("S2"));
    QCOMPARE(result.value("winusername").toString(), longName);
    QVERIFY(result.contains("usetime"));
    // The hint names the winner, cut to its width.
    QCOMPARE(view->titleText(), QStringLiteral("Data Analysis"));
    QVERIFY(view->hintText().startsWith(QStringLiteral("Sue \"2\"")));
    QVERIFY(view->hintText().contains(QChar(0x2026)));
    QCOMPARE(view->button()->text(), QStringLiteral("Start New"));
    QVERIFY(view->closeButton()->isVisibleTo(view));

    // A reset after a win closes that race for everybody.
    responder->reset();
    QCOMPARE(responderCommands().constLast().command,
             QJsonObject({{"cmd", "close"}, {"id", "1"}, {"roomid", "c1"}}));
    QCOMPARE(responder->currentResponderId(), 0);
}

void tst_TeacherClassBoardTimer::responderTimesOutAndResets()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->responderController() && board->responderController()->view());
    ResponderController *responder = board->responderController();
    responder->view()->setTimeoutMs(20);
    responder->view()->button()->click();
    QTRY_COMPARE(responderCommands().size(), 2);
    QCOMPARE(responderCommands().constLast().command,
             QJsonObject({{"cmd", "result"},
                          {"id", "1"},
                          {"winuserid", ""},
                          {"winusername", ""},
                          {"roomid", "c1"},
                          {"usetime", "0"}}));
    QCOMPARE(responder->view()->hintText(), QStringLiteral("Nobody answers."));
    QCOMPARE(responder->currentResponderId(), 0);

    // A late answer is not this race's; a reset sends nothing more.
    LogCapture log;
    answer("1", "S1", "Sam", "S1");
    QCOMPARE(log.count("id is not right,current id is: 0"), 1);
    responder->reset();
    QCOMPARE(responderCommands().size(), 2);
    QTRY_VERIFY(!responder->view());

    // A fresh panel replaces an open one; the second race carries id 2.
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(responder->view());
    const QPointer<ResponderView> first = responder->view();
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(!first);
    QCOMPARE(board->responderController(), responder);
    responder->view()->button()->click();
    QCOMPARE(responderCommands().constLast().command.value("id").toString(), QStringLiteral("2"));
    // A panel replaced during a race still takes the answer; the race goes on.
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(responder->view() && responder->view()->state() == ResponderView::Responser_Idle);
    answer("2", "S1", "Sam", "S1");
    QCOMPARE(responderCommands().constLast().command.value("winuserid").toString(),
             QStringLiteral("S1"));
}

void tst_TeacherClassBoardTimer::diceRollsForTheRoom()
{
    ToolBoard *board = setUpBoard();
    emit NotificationCenter::instance()->signal_diceClicked();
    QTRY_VERIFY(board->dice() && board->dice()->dialog());
    DiceDialogManager *dice = board->dice();
    DiceDisplayDialog *dialog = dice->dialog();
    const auto diceCommands = [this] {
        return sent("sendStreamMessage", "dice");
    };
    QCOMPARE(diceCommands().size(), 1);
    QCOMPARE(diceCommands().constFirst().command,
             QJsonObject({{"cmd", "open"}, {"userid", "me"}, {"roomid", "c1"}}));

    // A click on the die at rest rolls a new number for the room; a click
    // while it rolls sends the same number again.
    dialog->webAdapter()->userClick(QStringLiteral("animationstop"));
    QTRY_COMPARE(diceCommands().size(), 2);
    const int number = diceCommands().constLast().command.value("number").toInt();
    QVERIFY(number >= 1 && number <= 6);
    QCOMPARE(diceCommands().constLast().command.value("cmd").toString(), QStringLiteral("start"));
    QCOMPARE(dialog->currentNumber(), number);
    dialog->webAdapter()->userClick(QStringLiteral("animationrunning"));
    QTRY_COMPARE(diceCommands().size(), 3);
    QCOMPARE(diceCommands().constLast().command.value("number").toInt(), number);

    // The teacher closes the window: the students' windows close.
    QVERIFY(dialog->closeButton());
    dialog->closeButton()->click();
    QTRY_VERIFY(!dice->dialog());
    QCOMPARE(diceCommands().size(), 4);
    QCOMPARE(diceCommands().constLast().command,
             QJsonObject({{"cmd", "close"}, {"userid", "me"}, {"roomid", "c1"}}));
    const int sentBefore = diceCommands().size();

    // The board's reset (class end, a screen share) closes them too.
    dice->startDice();
    dice->reset();
    QTRY_VERIFY(!dice->dialog());
    QCOMPARE(diceCommands().size(), sentBefore + 2);
    QCOMPARE(diceCommands().constLast().command.value("cmd").toString(), QStringLiteral("close"));
}

void tst_TeacherClassBoardTimer::toolsOpenedWhileSharingAreRaised()
{
    ToolBoard *board = setUpBoard();
    // Not sharing: the tool windows keep the frames' own level.
    emit NotificationCenter::instance()->signal_responderClicked();
    QTRY_VERIFY(board->responderController() && board->responderController()->view());
    QCOMPARE(board->responderController()->view()->windowLevel(), 3);

    board->m_isScreenSharing = true;
    emit NotificationCenter::instance()->signal_responderClicked();
    emit NotificationCenter::instance()->signal_diceClicked();
    emit NotificationCenter::instance()->signal_timerClicked();
    QTRY_VERIFY(board->timerDialog());
    QCOMPARE(board->responderController()->view()->windowLevel(), int(machelper::PopUpMenuLevel));
    QCOMPARE(board->dice()->dialog()->windowLevel(), int(machelper::PopUpMenuLevel));
    QCOMPARE(board->timerDialog()->windowLevel(), int(machelper::PopUpMenuLevel));

    // A timer re-opened after re-entry stays at the frames' level, even
    // while the screen is shared.
    board->timerDialog()->closeFrame();
    QTRY_VERIFY(!board->timerDialog());
    setRecord(1, 300, kNow - 1000);
    board->restoreTimer();
    QVERIFY(board->timerDialog());
    QCOMPARE(board->timerDialog()->windowLevel(), 3);
}

QTEST_MAIN(tst_TeacherClassBoardTimer)
#include "tst_teacherclassboardtimer.moc"
