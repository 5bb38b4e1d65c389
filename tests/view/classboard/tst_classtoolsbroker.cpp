#include "boardprobe.h"
#include "brokerclassroom.h"

#include "adapter/imsession/defaulttimersession.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/timer/teachertimerdialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("901");

class TimerBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    TeacherTimerDialog *timer() const { return static_cast<TeacherTimerDialog *>(timerDialog()); }
};

} // namespace

/*
 * The teacher's timer reaching the students over the real channel: this
 * process is the teacher's client with its board, each student's client
 * runs in a process of its own (the class peer program), all logged in on a
 * real broker. The students see the teacher's commands; a late student gets
 * the running timer's state; a teacher who enters again finds the timer and
 * tells the room.
 */
class tst_ClassToolsBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void studentsFollowTheTeachersTimer();

private:
    TimerBoard *enterBoard();
    // The timer commands a student heard from the teacher, in order.
    static QList<QJsonObject> heard(const ChannelPeer &peer);

    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<TimerBoard> m_board;
    ChannelPeer &m_early = m_room.addPeer();
    ChannelPeer &m_late = m_room.addPeer();
};

void tst_ClassToolsBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent, kOtherStudent}));
}

void tst_ClassToolsBroker::cleanupTestCase()
{
    m_room.stop([this] {
        delete m_board.data();
        m_mainWindow.reset();
        delete std::exchange(TimerSession::timerSession, nullptr);
    });
}

TimerBoard *tst_ClassToolsBroker::enterBoard()
{
    m_board = new TimerBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(1200, 700);
    m_board->flipContentToSlide();
    return m_board;
}

QList<QJsonObject> tst_ClassToolsBroker::heard(const ChannelPeer &peer)
{
    QList<QJsonObject> commands;
    for (const QStringList &args : peer.argsOf("timer")) {
        if (args.value(1) == kTeacher)
            commands << QJsonDocument::fromJson(args.value(0).toUtf8()).object();
    }
    return commands;
}

void tst_ClassToolsBroker::studentsFollowTheTeachersTimer()
{
    QVERIFY(m_room.startPeer(m_early, "S1", "student"));
    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    DefaultTimerSession::initialize();
    ClassEntry &entry = teacher.classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1200, 700);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
    TimerBoard *board = enterBoard();
    board->setTimeScale(1000); // the countdown stands still
    m_mainWindow->show();
    QVERIFY(teacher.enter(kWaitMs));
    teacher.session().classStarted(true);

    // The teacher opens the timer and starts it: the student sees it.
    emit NotificationCenter::instance()->signal_timerClicked();
    QTRY_VERIFY_WITH_TIMEOUT(board->timerDialog(), kWaitMs);
    board->timer()->setTimerSeconds(90);
    board->timer()->findChild<QPushButton *>("timerStartButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(heard(m_early).size(), 1, kWaitMs);
    const QJsonObject start = heard(m_early).constFirst();
    QCOMPARE(start.value("cmd").toString(), QStringLiteral("start"));
    QCOMPARE(start.value("seconds").toInt(), 90);
    const QString index = start.value("index").toString();

    // A student who comes later gets the running timer's state, alone.
    QVERIFY(m_room.startPeer(m_late, "S2", "student"));
    QTRY_COMPARE_WITH_TIMEOUT(heard(m_late).size(), 1, kWaitMs);
    const QJsonObject sync = heard(m_late).constFirst();
    QCOMPARE(sync.value("cmd").toString(), QStringLiteral("sync"));
    QCOMPARE(sync.value("state").toString(), QStringLiteral("start"));
    QCOMPARE(sync.value("seconds").toInt(), 90);
    QCOMPARE(sync.value("index").toString(), index);

    // The teacher pauses, then leaves without closing the timer and enters
    // again: the re-opened timer tells everybody it is paused.
    board->timer()->findChild<QPushButton *>("timerPauseButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(heard(m_late).size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(heard(m_early).size(), 2, kWaitMs);
    // Gone with the program, as the client quits: nothing is sent.
    delete board->timer();
    delete board;
    QVERIFY(!m_board);
    board = enterBoard();
    board->enteredStreamRoom(kRoom);
    QTRY_VERIFY_WITH_TIMEOUT(board->timerDialog(), kWaitMs);
    QCOMPARE(board->timer()->getTimerState(), int(TimerDialog::State_Paused));
    QCOMPARE(board->timer()->shownTime(), QStringLiteral("01:30"));
    for (ChannelPeer *student : {&m_early, &m_late}) {
        QTRY_COMPARE_WITH_TIMEOUT(heard(*student).size(), 3, kWaitMs);
        const QJsonObject restored = heard(*student).constLast();
        QCOMPARE(restored.value("cmd").toString(), QStringLiteral("sync"));
        QCOMPARE(restored.value("state").toString(), QStringLiteral("pause"));
        QCOMPARE(restored.value("seconds").toInt(), 90);
        QCOMPARE(restored.value("index").toString(), index);
    }
}

QTEST_MAIN(tst_ClassToolsBroker)
#include "tst_classtoolsbroker.moc"
