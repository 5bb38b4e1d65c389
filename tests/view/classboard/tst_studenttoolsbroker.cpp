#include "boardprobe.h"
#include "brokerclassroom.h"
#include "channelheard.h"
#include "logcapture.h"

#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/diceview/dicedialogmanager.h"
#include "view/mainwindow.h"
#include "view/responder/studentrespondercontroller.h"
#include "view/responder/studentresponderview.h"
#include "view/timer/timerdialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("901");

using ToolStudentBoard = StudentBoardProbe<>;

} // namespace

/*
 * A student's board following the teacher's timer, responder and dice over
 * the real channel: this process is the student's client with its board;
 * the teacher and another student are channel peers in processes of their
 * own, all logged in on a real broker. Only the teacher's commands count.
 */
class tst_StudentToolsBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheTeachersTools();

private:
    // Sends a tool message of api in the name of a peer, to target.
    static void sendAs(ChannelPeer &peer,
                       const QString &senderId,
                       const QString &api,
                       QJsonObject command,
                       const QString &target = QString());
    // The command objects of api the teacher's peer heard.
    QList<QJsonObject> heardByTeacher(const QString &api) const;

    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<MainWindow> m_mainWindow;
    ToolStudentBoard *m_board = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer("CLASSDESK_CHANNELPEER");
    ChannelPeer &m_other = m_room.addPeer("CLASSDESK_CHANNELPEER");
};

void tst_StudentToolsBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent, kOtherStudent}));
    for (auto [peer, id] : {std::pair{&m_teacher, kTeacher}, std::pair{&m_other, kOtherStudent}}) {
        QVERIFY(peer->start());
        peer->enterRoom(m_room.enterText(id));
        QTRY_COMPARE_WITH_TIMEOUT(peer->count("loginResponse"), 1, kWaitMs);
    }
}

void tst_StudentToolsBroker::cleanupTestCase()
{
    m_room.stop([this] {
        delete m_board;
        m_mainWindow.reset();
        delete std::exchange(TimerSession::timerSession, nullptr);
        delete std::exchange(ResponderSession::responderSession, nullptr);
    });
}

void tst_StudentToolsBroker::sendAs(ChannelPeer &peer,
                                    const QString &senderId,
                                    const QString &api,
                                    QJsonObject command,
                                    const QString &target)
{
    command.insert("userid", senderId);
    command.insert("roomid", kRoom);
    const QJsonObject message{{"api", api},
                              {"actorId", senderId},
                              {"msg_sender", senderId},
                              {"command", command},
                              {"version", "1.0"}};
    peer.sendStream(QStringLiteral("stream"), compact(message), target, false, false);
}

QList<QJsonObject> tst_StudentToolsBroker::heardByTeacher(const QString &api) const
{
    QList<QJsonObject> commands;
    for (const QStringList &args : m_teacher.argsOf("onReciveStream")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value(1).toUtf8()).object();
        if (message.value("api").toString() == api)
            commands << message.value("command").toObject();
    }
    return commands;
}

void tst_StudentToolsBroker::followsTheTeachersTools()
{
    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext::clientContext->classController = new StudentClassController;
    DefaultTimerSession::initialize();
    DefaultResponderSession::initialize();
    ClassEntry &entry = student.classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1200, 700);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new ToolStudentBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(m_mainWindow->size());
    m_board->flipContentToSlide();
    m_board->setTimeScale(1000); // the countdown stands still
    m_mainWindow->show();
    QVERIFY(student.enter(kWaitMs));
    student.session().classStarted(true);

    // The teacher starts a timer: the student's window counts from 01:00.
    sendAs(m_teacher, kTeacher, "timer", {{"cmd", "start"}, {"index", "1"}, {"seconds", 60}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->timerDialog(), kWaitMs);
    QCOMPARE(m_board->timerDialog()->shownTime(), QStringLiteral("01:00"));
    QCOMPARE(m_board->timerDialog()->getTimerState(), int(TimerDialog::State_Running));

    // Another student cannot close it.
    LogCapture log;
    sendAs(m_other, kOtherStudent, "timer", {{"cmd", "close"}, {"index", "1"}, {"cause", "close"}});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("dropped a timer command from S2"), kWaitMs);
    QVERIFY(m_board->timerDialog());

    // After its session resumes the student asks the teacher; the answer
    // sets the window.
    m_board->onNetSessionResumed();
    QTRY_COMPARE_WITH_TIMEOUT(heardByTeacher("reqsyncstate").size(), 1, kWaitMs);
    const QJsonObject request = heardByTeacher("reqsyncstate").constFirst();
    QCOMPARE(request.value("from").toString(), kStudent);
    sendAs(m_teacher,
           kTeacher,
           "timer",
           {{"cmd", "sync"}, {"index", "2"}, {"seconds", 25}, {"state", "pause"}},
           kStudent);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_board->timerDialog()->getTimerState(), int(TimerDialog::State_Paused), kWaitMs);
    QCOMPARE(m_board->timerDialog()->shownTime(), QStringLiteral("00:25"));

    // The responder: the student answers the teacher first, once the
    // countdown (of 10 ms seconds) has made the button live.
    m_board->setTimeScale(0.01);
    sendAs(m_teacher, kTeacher, "responder", {{"cmd", "start"}, {"id", "3"}, {"timeout", 15}});
    QTRY_VERIFY_WITH_TIMEOUT(
            m_board->responderController() && m_board->responderController()->view(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->responderController()->view()->answerButton()->isEnabled(),
                             kWaitMs);
    m_board->responderController()->view()->answerButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(heardByTeacher("responder").size(), 1, kWaitMs);
    const QJsonObject answer = heardByTeacher("responder").constFirst();
    QCOMPARE(answer.value("cmd").toString(), QStringLiteral("answer"));
    QCOMPARE(answer.value("id").toString(), QStringLiteral("3"));
    QCOMPARE(answer.value("userid").toString(), kStudent);

    // The dice opens and closes with the teacher's.
    sendAs(m_teacher, kTeacher, "dice", {{"cmd", "open"}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->dice() && m_board->dice()->dialog(), kWaitMs);
    sendAs(m_teacher, kTeacher, "dice", {{"cmd", "close"}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->dice()->dialog(), kWaitMs);

    // The teacher closes the timer.
    sendAs(m_teacher, kTeacher, "timer", {{"cmd", "close"}, {"index", "2"}, {"cause", "close"}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->timerDialog(), kWaitMs);
}

QTEST_MAIN(tst_StudentToolsBroker)
#include "tst_studenttoolsbroker.moc"
