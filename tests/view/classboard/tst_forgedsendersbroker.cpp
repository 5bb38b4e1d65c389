#include "brokerclassroom.h"
#include "logcapture.h"
#include "uisupport.h"

#include "adapter/imsession/defaulttimersession.h"
#include "adapter/imsession/streamcontrolmessages.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "utils/json.h"
#include "utils/utility.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/timer/timerdialog.h"
#include "view/timer/timertool.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

constexpr int kWaitMs = 30000;
const QString kRoom = QStringLiteral("902");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");
const QString kForger = QStringLiteral("S2");

class ForgedStudentBoard : public StudentClassBoard
{
public:
    TimerDialog *timerDialog()
    {
        TimerTool *tool = timer();
        return tool ? tool->dialog() : nullptr;
    }
    using StudentClassBoard::StudentClassBoard;
};

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A timer start as the teacher's client sends it; where the text names the
// teacher is the row's choice.
QString timerStart(const QString &namedIn)
{
    QJsonObject command{{"cmd", "start"}, {"index", "1"}, {"seconds", 60}, {"roomid", kRoom}};
    if (namedIn == "command")
        command.insert("userid", kTeacher);
    QJsonObject message{{"api", "timer"}, {"command", command}, {"version", "1.0"}};
    if (namedIn == "msg_sender" || namedIn == "actorId")
        message.insert(namedIn, kTeacher);
    return compact(message);
}

// A member's announcement of itself (a join, its ack, a leave) as its client
// sends it, naming whom and as what the row chooses.
QString announcement(const QString &api, const QString &actorId, const QString &actorType)
{
    return compact({{"api", api},
                    {"actorId", actorId},
                    {"actorName", "Someone"},
                    {"actorType", actorType},
                    {"roomId", kRoom},
                    {"version", 1}});
}

} // namespace

/*
 * A student's client against another student who speaks in the teacher's
 * name, over the real channel: this process is the student's client with
 * its board; the teacher and the forging student are channel peers in
 * processes of their own, all logged in on a real broker. Whatever the
 * forger's texts say, the channel names it as their sender: its class end,
 * timer and stream grant change nothing, while the same texts from the
 * teacher are obeyed.
 */
class tst_ForgedSendersBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void forgedTeacherCommandsChangeNothing_data();
    void forgedTeacherCommandsChangeNothing();
    void announcementsOfTheirSendersAreTaken();
    void announcementsInAnotherNameAreDropped_data();
    void announcementsInAnotherNameAreDropped();
    void theTeachersOwnCommandsAreObeyed();

private:
    // The forger's own timer command, which the board logs as it takes it
    // in (and then drops): once it is there, everything the forger sent
    // before it has been handled.
    void waitForForgerToBeHeard(const LogCapture &log);

    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<MainWindow> m_mainWindow;
    ForgedStudentBoard *m_board = nullptr;
    ClassClient *m_student = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer("CLASSDESK_CHANNELPEER");
    ChannelPeer &m_forger = m_room.addPeer("CLASSDESK_CHANNELPEER");
    int m_forgerMarks = 0;
};

void tst_ForgedSendersBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_room.addUser(kTeacher, "token-t1");
    m_room.addUser(kStudent, "token-s1");
    m_room.addUser(kForger, "token-s2");
    QVERIFY(m_room.start());
    for (auto [peer, id] : {std::pair{&m_teacher, kTeacher}, std::pair{&m_forger, kForger}}) {
        QVERIFY(peer->start());
        peer->enterRoom(m_room.enterText(id));
        QTRY_COMPARE_WITH_TIMEOUT(peer->count("loginResponse"), 1, kWaitMs);
    }

    m_student = &m_room.addClient(kStudent, "Sam", "student");
    ClientContext::clientContext->classController = new StudentClassController;
    DefaultTimerSession::initialize();
    ClassEntry &entry = m_student->classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1200, 700);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new ForgedStudentBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(m_mainWindow->size());
    m_board->flipContentToSlide();
    m_board->setTimeScale(1000); // the countdown stands still
    m_mainWindow->show();
    QVERIFY(m_student->enter(kWaitMs));
    m_student->session().classStarted(true);
}

void tst_ForgedSendersBroker::cleanupTestCase()
{
    m_room.stop([this] {
        delete m_board;
        m_mainWindow.reset();
        delete std::exchange(TimerSession::timerSession, nullptr);
    });
}

void tst_ForgedSendersBroker::waitForForgerToBeHeard(const LogCapture &log)
{
    const QString mark = QStringLiteral("mark-%1").arg(++m_forgerMarks);
    const QJsonObject close{{"cmd", "close"}, {"index", mark}, {"userid", kForger}};
    m_forger.sendStream("stream",
                        compact({{"api", "timer"}, {"command", close}, {"version", "1.0"}}),
                        "",
                        false,
                        false);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(mark), kWaitMs);
}

void tst_ForgedSendersBroker::forgedTeacherCommandsChangeNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::newRow("class-end") << "class"
                               << compact({{"appid", m_room.appId},
                                           {"cmdtype", "end"},
                                           {"roomId", kRoom},
                                           {"userId", kTeacher}})
                               << QString();
    for (const char *namedIn : {"msg_sender", "actorId", "command"})
        QTest::addRow("timer-naming-the-teacher-in-%s", namedIn)
                << "stream" << timerStart(namedIn) << QString();
    const QString grant = StreamControlMessages::authorizeStream(kStudent, 3, false, 0);
    QTest::newRow("stream-grant-naming-nobody") << "stream" << grant << kStudent;
    QJsonObject named = QJsonDocument::fromJson(grant.toUtf8()).object();
    named.insert("msg_sender", kTeacher);
    QTest::newRow("stream-grant-naming-the-teacher") << "stream" << compact(named) << kStudent;
}

void tst_ForgedSendersBroker::forgedTeacherCommandsChangeNothing()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, target);
    LogCapture log;
    QSignalSpy ended(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    QSignalSpy granted(&m_student->streamSession(), &StreamSession::signal_streamAuthorized);
    m_forger.sendStream(type, text, target, type == "class", false);
    waitForForgerToBeHeard(log);
    QCOMPARE(m_student->classEntry().status, 2);
    QCOMPARE(ended.count(), 0);
    QVERIFY(!m_board->timerDialog());
    QCOMPARE(granted.count(), 0);
}

void tst_ForgedSendersBroker::announcementsOfTheirSendersAreTaken()
{
    DefaultImSession &session = m_student->session();
    QSignalSpy joined(&session, &ImSession::signal_userJoined);
    QSignalSpy teacherJoined(&session, &ImSession::signal_teacherJoined);
    m_teacher.sendStream("stream", announcement("join", kTeacher, "teacher"), "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(teacherJoined.count(), 1, kWaitMs);
    QVERIFY(ClientContext::clientContext->isTeacherOnline());

    m_forger.sendStream("stream", announcement("join", kForger, "student"), "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 2, kWaitMs);
    QCOMPARE(Json(joined.last().first().toString()).getString("actorId"), kForger);
    QCOMPARE(teacherJoined.count(), 1);
}

void tst_ForgedSendersBroker::announcementsInAnotherNameAreDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("join-naming-the-teacher") << announcement("join", kTeacher, "teacher");
    QTest::newRow("join-as-the-teacher") << announcement("join", kForger, "teacher");
    QTest::newRow("join-naming-another-student") << announcement("join", kStudent, "student");
    QTest::newRow("join-ack-naming-the-teacher") << announcement("joinAck", kTeacher, "teacher");
    QTest::newRow("leave-naming-the-teacher") << announcement("leave", kTeacher, "teacher");
}

// The teacher has joined (the test before): a forger can neither announce a
// member nor make the teacher leave.
void tst_ForgedSendersBroker::announcementsInAnotherNameAreDropped()
{
    QFETCH(QString, text);
    DefaultImSession &session = m_student->session();
    QSignalSpy joined(&session, &ImSession::signal_userJoined);
    QSignalSpy acked(&session, &ImSession::signal_userJoinedAck);
    QSignalSpy left(&session, &ImSession::signal_userLeft);
    LogCapture log;
    m_forger.sendStream("stream", text, "", false, false);
    waitForForgerToBeHeard(log);
    QCOMPARE(joined.count() + acked.count() + left.count(), 0);
    QVERIFY(ClientContext::clientContext->isTeacherOnline());
    QVERIFY(log.contains(QStringLiteral("from %1 dropped").arg(kForger)));
}

// The same texts from the teacher's own login.
void tst_ForgedSendersBroker::theTeachersOwnCommandsAreObeyed()
{
    QSignalSpy granted(&m_student->streamSession(), &StreamSession::signal_streamAuthorized);
    m_teacher.sendStream("stream",
                         StreamControlMessages::authorizeStream(kStudent, 3, false, 0),
                         kStudent,
                         false,
                         false);
    QTRY_COMPARE_WITH_TIMEOUT(granted.count(), 1, kWaitMs);
    QCOMPARE(granted.first().first().toString(), kStudent);

    m_teacher.sendStream("stream", timerStart("command"), "", false, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_board->timerDialog(), kWaitMs);
    QCOMPARE(m_board->timerDialog()->getTimerState(), int(TimerDialog::State_Running));

    m_teacher.sendStream("class",
                         compact({{"appid", m_room.appId},
                                  {"cmdtype", "end"},
                                  {"roomId", kRoom},
                                  {"userId", kTeacher}}),
                         "",
                         true,
                         false);
    QTRY_COMPARE_WITH_TIMEOUT(m_student->classEntry().status, 3, kWaitMs);
}

QTEST_MAIN(tst_ForgedSendersBroker)
#include "tst_forgedsendersbroker.moc"
