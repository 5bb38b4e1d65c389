#include "clientcontext.h"
#include "controller/streamtalkerwatch.h"
#include "controller/studentclasscontroller.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "notificationcenter.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("T1");
const QString kTalker = QStringLiteral("S1");

QString ack(const QString &actorId, int talking)
{
    return QStringLiteral(
                   R"({"api":"streamTalkerAck", "actorId": "%1", "talking": %2, "version": "1.0"})")
            .arg(actorId)
            .arg(talking);
}

QString ping(const QString &actorId)
{
    return QStringLiteral(R"({"api":"pingStreamTalker", "actorId": "%1", "version": "1.0"})")
            .arg(actorId);
}

} // namespace

/*
 * Both watchers over a real stream session: what they send is what the
 * in-class session is handed, and what they hear comes in as received
 * message texts.
 */
class tst_StreamTalkerWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void monitorTimesOutOnceTenTicksAfterStart();
    void monitorStartWhileCountingDoesNothing();
    void monitorAcks_data();
    void monitorAcks();
    void monitorTimesOutTwelveTicksAfterTheLastAck();
    void ackerAnswersOncePerSecond_data();
    void ackerAnswersOncePerSecond();
    void ackerTimesOut_data();
    void ackerTimesOut();
    void destroyingStopsTheTimer();

private:
    void enterAs(const QString &userId, const QString &type)
    {
        m_room = std::make_unique<LoopbackStreamRoom>(userId, type);
    }
    void receive(const QString &message) { m_room->receive(message); }
    QList<QJsonObject> sent(const QString &api) const { return m_room->sent(api); }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackStreamRoom> m_room;
};

void tst_StreamTalkerWatch::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeLargeClass;
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"T1"})");
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    StreamTalkerMonitor::setRepingDelayScale(0);
}

void tst_StreamTalkerWatch::cleanup()
{
    m_room.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    StreamTalkerMonitor::setRepingDelayScale(1);
}

void tst_StreamTalkerWatch::monitorTimesOutOnceTenTicksAfterStart()
{
    enterAs(kTeacher, "teacher");
    StreamTalkerMonitor monitor(kTalker);
    QSignalSpy timeouts(&monitor, &StreamTalkerMonitor::signal_pingTimeout);
    monitor.start();
    QCOMPARE(sent("pingStreamTalker").size(), 1);
    QCOMPARE(sent("pingStreamTalker").constFirst().value("actorId").toString(), kTalker);
    QCOMPARE(m_room->im.messages.constFirst().type, QStringLiteral("streamtalker"));
    QCOMPARE(m_room->im.messages.constFirst().target, kTalker);
    QVERIFY(monitor.isRunning());

    for (int tick = 1; tick < 10; ++tick)
        monitor.tick();
    QCOMPARE(timeouts.count(), 0);
    monitor.tick();
    QCOMPARE(timeouts.count(), 1);
    QCOMPARE(timeouts.constFirst().constFirst().toString(), kTalker);
    QVERIFY(!monitor.isRunning());
    // Nobody answered: no further ping went out.
    QCOMPARE(sent("pingStreamTalker").size(), 1);
}

void tst_StreamTalkerWatch::monitorStartWhileCountingDoesNothing()
{
    enterAs(kTeacher, "teacher");
    StreamTalkerMonitor monitor(kTalker);
    monitor.start();
    monitor.tick();
    monitor.start();
    QCOMPARE(sent("pingStreamTalker").size(), 1);
    QCOMPARE(monitor.countdown(), 9);
}

void tst_StreamTalkerWatch::monitorAcks_data()
{
    QTest::addColumn<QStringList>("acks");
    QTest::addColumn<int>("pings"); // after the answering pings went out
    QTest::addColumn<int>("countdown");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("streamsTaken"); // signal_controlUserStream(talker, 0)

    QTest::newRow("still talking") << QStringList{ack(kTalker, 1)} << 2 << 12 << true << false;
    QTest::newRow("two within one second")
            << QStringList{ack(kTalker, 1), ack(kTalker, 1)} << 2 << 12 << true << false;
    QTest::newRow("another user") << QStringList{ack("S2", 1), ack("S2", 0)} << 1 << 10 << true
                                  << false;
    QTest::newRow("no longer talking") << QStringList{ack(kTalker, 0)} << 1 << 0 << false << true;
    QTest::newRow("talking, then not")
            << QStringList{ack(kTalker, 1), ack(kTalker, 0)} << 2 << 0 << false << true;
}

void tst_StreamTalkerWatch::monitorAcks()
{
    QFETCH(QStringList, acks);
    enterAs(kTeacher, "teacher");
    StreamTalkerMonitor monitor(kTalker);
    QSignalSpy timeouts(&monitor, &StreamTalkerMonitor::signal_pingTimeout);
    QSignalSpy taken(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    monitor.start();

    for (const QString &message : qAsConst(acks))
        receive(message);

    QFETCH(int, pings);
    QTRY_COMPARE(sent("pingStreamTalker").size(), pings);
    QTEST(monitor.countdown(), "countdown");
    QTEST(monitor.isRunning(), "running");
    QFETCH(bool, streamsTaken);
    QCOMPARE(taken.count(), streamsTaken ? 1 : 0);
    if (streamsTaken) {
        QCOMPARE(taken.constFirst().at(0).toString(), kTalker);
        QCOMPARE(taken.constFirst().at(1).value<StreamType>(), StreamType_None);
    }
    QCOMPARE(timeouts.count(), 0);
}

void tst_StreamTalkerWatch::monitorTimesOutTwelveTicksAfterTheLastAck()
{
    enterAs(kTeacher, "teacher");
    StreamTalkerMonitor monitor(kTalker);
    QSignalSpy timeouts(&monitor, &StreamTalkerMonitor::signal_pingTimeout);
    monitor.start();
    monitor.tick();
    receive(ack(kTalker, 1));
    monitor.tick();
    // A new second: the next acknowledgement asks for a ping again.
    receive(ack(kTalker, 1));
    QTRY_COMPARE(sent("pingStreamTalker").size(), 3);

    for (int tick = 1; tick < 12; ++tick)
        monitor.tick();
    QCOMPARE(timeouts.count(), 0);
    monitor.tick();
    QCOMPARE(timeouts.count(), 1);
    QVERIFY(!monitor.isRunning());
}

void tst_StreamTalkerWatch::ackerAnswersOncePerSecond_data()
{
    QTest::addColumn<bool>("onStage");
    QTest::addColumn<int>("talking");

    QTest::newRow("on stage") << true << 1;
    QTest::newRow("left the stage") << false << 0;
}

void tst_StreamTalkerWatch::ackerAnswersOncePerSecond()
{
    QFETCH(bool, onStage);
    enterAs(kTalker, "student");
    auto *controller = new StudentClassController;
    controller->setLianMai(onStage);
    m_context->classController = controller; // the context deletes it
    StreamTalkerPingAcker acker(kTalker);
    acker.start();

    receive(ping(kTalker));
    receive(ping(kTalker));
    receive(ping("S2"));
    QCOMPARE(sent("streamTalkerAck").size(), 1);
    const QJsonObject answer = sent("streamTalkerAck").constFirst();
    QCOMPARE(answer.value("actorId").toString(), kTalker);
    QTEST(answer.value("talking").toInt(), "talking");
    QCOMPARE(acker.countdown(), 12);

    acker.tick();
    receive(ping(kTalker));
    QCOMPARE(sent("streamTalkerAck").size(), 2);
}

void tst_StreamTalkerWatch::ackerTimesOut_data()
{
    QTest::addColumn<bool>("pinged");
    QTest::addColumn<int>("ticks");

    QTest::newRow("never pinged") << false << 10;
    QTest::newRow("after the last ping") << true << 12;
}

void tst_StreamTalkerWatch::ackerTimesOut()
{
    QFETCH(bool, pinged);
    QFETCH(int, ticks);
    enterAs(kTalker, "student");
    StreamTalkerPingAcker acker(kTalker);
    QSignalSpy timeouts(&acker, &StreamTalkerPingAcker::signal_pingTimeout);
    acker.start();
    acker.start();
    if (pinged) {
        acker.tick();
        receive(ping(kTalker));
    }
    for (int tick = 1; tick < ticks; ++tick)
        acker.tick();
    QCOMPARE(timeouts.count(), 0);
    acker.tick();
    QCOMPARE(timeouts.count(), 1);
    QCOMPARE(timeouts.constFirst().constFirst().toString(), kTalker);
    QVERIFY(!acker.isRunning());
}

void tst_StreamTalkerWatch::destroyingStopsTheTimer()
{
    enterAs(kTeacher, "teacher");
    QSignalSpy taken(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    auto monitor = std::make_unique<StreamTalkerMonitor>(kTalker);
    monitor->start();
    receive(ack(kTalker, 1));
    // The answering ping is pending when the watcher goes: it never goes out.
    monitor.reset();
    QCoreApplication::processEvents();
    QCOMPARE(sent("pingStreamTalker").size(), 1);
    // Messages after its end reach nobody.
    receive(ack(kTalker, 0));
    QCOMPARE(taken.count(), 0);
}

QTEST_GUILESS_MAIN(tst_StreamTalkerWatch)
#include "tst_streamtalkerwatch.moc"
