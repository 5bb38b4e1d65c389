#include "brokerclassroom.h"
#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "testenvironment.h"
#include "userstatestore.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/defaulttimersession.h"
#include "adapter/streamcontext.h"
#include "controller/streamtalkerwatch.h"
#include "model/classentry.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");

} // namespace

/*
 * The message path of a live class end to end: this process is the teacher's
 * client, the student's whole client runs in a process of its own (the class
 * peer program, with its own home), both logged in on a real broker.
 */
class tst_ClassMessagePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void teacherAndStudentHearEachOther();
    void coHostWatchHearsTheStudentLeaveTheStage();
    void killedStudentLeavesTheRoom();

private:
    bool startStudent();

    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student{"CLASSDESK_CLASSPEER"};
};

void tst_ClassMessagePath::initTestCase()
{
    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    QVERIFY(m_teacher->enter(kWaitMs));
    QSignalSpy counts(NotificationCenter::instance(),
                      &NotificationCenter::signal_memberCountChanged);
    QVERIFY(startStudent());
    // The teacher sees the student come in.
    QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty() && counts.constLast().constFirst().toInt() == 2,
                             kWaitMs);
}

void tst_ClassMessagePath::cleanupTestCase()
{
    m_student.kill();
    m_teacher.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
    QVERIFY(!m_broker.isRunning());
}

bool tst_ClassMessagePath::startStudent()
{
    // A home of its own: its class-state store and data folders.
    const QString home = TestEnvironment::freshDir("student");
    if (!m_student.start({"CLASSDESK_TEST_ROOT=" + home, "HOME=" + home}))
        return false;
    m_student.command({{"op", "enter"},
                       {"address", m_broker.httpAddress()},
                       {"userId", kStudent},
                       {"token", "token-s1"},
                       {"appId", kApp},
                       {"roomId", kRoom},
                       {"teacherId", kTeacher}});
    return QTest::qWaitFor([this] { return m_student.count("entered") > 0; }, kWaitMs)
           && m_student.argsOf("entered").constFirst() == QStringList{"true"};
}

void tst_ClassMessagePath::teacherAndStudentHearEachOther()
{
    QSignalSpy teacherStarts(NotificationCenter::instance(),
                             &NotificationCenter::signal_classStarted);
    QSignalSpy teacherEnds(NotificationCenter::instance(), &NotificationCenter::signal_classEnd);
    ClassEntry &teacherClass = m_teacher->classEntry();

    // The teacher's class start makes the student's class ongoing.
    MsgChannelManager::instance()->startClass(kApp, kRoom, "", "", kTeacher);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_student.argsOf("classStarted"), QList<QStringList>{{kRoom}}, kWaitMs);
    m_student.command({{"op", "status"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_student.argsOf("status"), QList<QStringList>{{"2"}}, kWaitMs);

    // The student's own end and start, then its hand-up on the same road:
    // once the hand-up is in, the class control before it was heard and ignored.
    m_student.command({{"op", "endClass"}});
    m_student.command({{"op", "startClass"}});
    m_student.command({{"op", "handup"}});
    UserState *studentState = m_teacher->users().getUserState(kStudent);
    QTRY_VERIFY_WITH_TIMEOUT(studentState->isHandup(), kWaitMs);
    QVERIFY(m_teacher->users().isSomeOneHandup());
    QCOMPARE(teacherClass.status, 1);
    QCOMPARE(teacherStarts.count(), 0);
    QCOMPARE(teacherEnds.count(), 0);

    // A timer command reaches the student's timer signal, sent by the teacher.
    DefaultTimerSession timer;
    timer.startTimer(timer.getNextTimerIndex(), 60, QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("timer"), 1, kWaitMs);
    const QStringList timerHeard = m_student.argsOf("timer").constFirst();
    QCOMPARE(timerHeard.at(1), kTeacher);
    const QJsonObject timerCommand = QJsonDocument::fromJson(timerHeard.at(0).toUtf8()).object();
    QCOMPARE(timerCommand.value("cmd").toString(), QStringLiteral("start"));

    // The mute goes to the student's stream session, with the teacher as sender,
    // and a copy goes out through the engine.
    m_engine->journal.clear();
    m_teacher->streamSession().muteRemoteAudio(kStudent, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(m_student.argsOf("audioMuted"),
                              (QList<QStringList>{{kStudent, "1", "0", kTeacher}}),
                              kWaitMs);
    QCOMPARE(m_engine->journal.size(), 1);
    QVERIFY(m_engine->journal.constFirst().startsWith("_sendMessage:"));
    QVERIFY(m_engine->journal.constFirst().contains(R"("api":"muteAudio")"));
}

void tst_ClassMessagePath::coHostWatchHearsTheStudentLeaveTheStage()
{
    m_student.command({{"op", "talker"}, {"onStage", true}});
    QTRY_COMPARE_WITH_TIMEOUT(
            m_student.argsOf("talkerWatching"), QList<QStringList>{{"1"}}, kWaitMs);
    QSignalSpy acks(&m_teacher->streamSession(), &StreamSession::signal_streamTalkerAck);
    QSignalSpy taken(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    StreamTalkerMonitor monitor(kStudent);
    QSignalSpy timeouts(&monitor, &StreamTalkerMonitor::signal_pingTimeout);

    // The teacher's ping reaches the student, whose answer says it talks.
    monitor.start();
    QTRY_VERIFY_WITH_TIMEOUT(!acks.isEmpty(), kWaitMs);
    QCOMPARE(acks.constFirst(), (QList<QVariant>{kStudent, true}));
    QVERIFY(taken.isEmpty());

    // Off the stage, the answer to the next ping takes its streams away.
    m_student.command({{"op", "talker"}, {"onStage", false}});
    QTRY_COMPARE_WITH_TIMEOUT(taken.count(), 1, kWaitMs);
    QCOMPARE(taken.constFirst().at(0).toString(), kStudent);
    QCOMPARE(taken.constFirst().at(1).value<StreamType>(), StreamType_None);
    QVERIFY(!monitor.isRunning());
    QCOMPARE(timeouts.count(), 0);
}

void tst_ClassMessagePath::killedStudentLeavesTheRoom()
{
    QSignalSpy counts(NotificationCenter::instance(),
                      &NotificationCenter::signal_memberCountChanged);
    const auto lastCount = [&counts] {
        return counts.isEmpty() ? -1 : counts.constLast().constFirst().toInt();
    };
    const qint64 studentId = m_student.processId();
    QVERIFY(studentId > 0);
    m_student.kill();
    QTRY_COMPARE_WITH_TIMEOUT(lastCount(), 1, kWaitMs);
    // Nothing of the student is left running.
    QCOMPARE(m_student.processId(), 0);
    QVERIFY(::kill(pid_t(studentId), 0) != 0);
}

QTEST_GUILESS_MAIN(tst_ClassMessagePath)
#include "tst_classmessagepath.moc"
