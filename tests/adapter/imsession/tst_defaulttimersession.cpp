#include "adapter/imsession/defaulttimersession.h"
#include "sessiontestbed.h"

#include <QtTest>

class tst_DefaultTimerSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh bed and session for every test function.
    void init() { m_fixture.begin(); }
    void cleanup() { m_fixture.end(); }

    void commands_data();
    void commands();
    void requestSyncState();
    void stateStaysValidJson();
    void indexesRunForTheProgram();
    void initializeMakesTheInstance();

private:
    SessionFixture<DefaultTimerSession> m_fixture;
};

void tst_DefaultTimerSession::commands_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("command");

    QTest::newRow("start")
            << "start"
            << R"({"cmd": "start","index": "3","seconds": 300,"userid": "u1","roomid": "c9" })";
    QTest::newRow("pause") << "pause"
                           << R"({"cmd": "pause","index": "3","userid": "u1","roomid": "c9" })";
    QTest::newRow("continue")
            << "continue"
            << R"({"cmd": "continue","index": "3","userid": "u1","roomid": "c9" })";
    QTest::newRow("reset")
            << "reset"
            << R"({"cmd": "close","index": "3","cause": "reset","userid": "u1","roomid": "c9" })";
    QTest::newRow("close")
            << "close"
            << R"({"cmd": "close","index": "3","cause": "close","userid": "u1","roomid": "c9" })";
    QTest::newRow("restart")
            << "restart"
            << R"({"cmd": "close","index": "3","cause": "restart","userid": "u1","roomid": "c9" })";
    QTest::newRow("sync")
            << "sync"
            << R"({"cmd": "sync","index": "3","seconds": 120,"state": "pause","userid": "u1","roomid": "c9" })";
}

void tst_DefaultTimerSession::commands()
{
    QFETCH(QString, operation);
    QFETCH(QString, command);
    if (operation == "start")
        m_fixture.session->startTimer(3, 300, "s1");
    else if (operation == "pause")
        m_fixture.session->pauseTimer(3, "s1");
    else if (operation == "continue")
        m_fixture.session->continueTimer(3, "s1");
    else if (operation == "reset")
        m_fixture.session->resetTimer(3, "s1");
    else if (operation == "close")
        m_fixture.session->closeTimer(3, "s1");
    else if (operation == "restart")
        m_fixture.session->restartTimer(3, "s1");
    else
        m_fixture.session->syncTimer(3, 120, "pause", "s1");

    const QList<LoopbackImSession::Message> &commands = m_fixture.bed->messages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().path, QString("sendTimerCmd"));
    QCOMPARE(commands.first().message,
             QStringLiteral(R"({"api":"timer", "command": %1, "version": "1.0"})").arg(command));
    QCOMPARE(commands.first().target, QString("s1"));
    QVERIFY(!SessionTestBed::commandOf(commands.first().message).isEmpty());
}

void tst_DefaultTimerSession::requestSyncState()
{
    m_fixture.bed->user().type = "student";
    m_fixture.session->requestSyncState("t1");

    const QList<LoopbackImSession::Message> &commands = m_fixture.bed->messages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().path, QString("sendSyncStateRequest"));
    QCOMPARE(
            commands.first().message,
            QString(R"({"api":"reqsyncstate", "command": {"cmd": "sync","userid": "u1","userrole": "student","roomid": "c9","from": "u1" }, "version": "1.0"})"));
    QCOMPARE(commands.first().target, QString("t1"));
}

void tst_DefaultTimerSession::stateStaysValidJson()
{
    const QString state = QStringLiteral("pause\",\"seconds\":0,\"x\":\"%4");
    m_fixture.session->syncTimer(1, 60, state, "");
    QCOMPARE(m_fixture.bed->messages().size(), 1);
    const QJsonObject command
            = SessionTestBed::commandOf(m_fixture.bed->messages().first().message);
    QCOMPARE(command.value("state").toString(), state);
    QCOMPARE(command.value("seconds").toInt(), 60);
    QCOMPARE(command.keys().size(), 6);
}

void tst_DefaultTimerSession::indexesRunForTheProgram()
{
    QCOMPARE(m_fixture.session->getNextTimerIndex(), 1);
    m_fixture.session->resetTimer(1, "");
    m_fixture.session->reset();
    m_fixture.session->enableSend();
    QCOMPARE(m_fixture.session->getNextTimerIndex(), 2);
    QCOMPARE(m_fixture.bed->messages().size(), 1);
    QVERIFY(m_fixture.session->enabled());
}

void tst_DefaultTimerSession::initializeMakesTheInstance()
{
    QCOMPARE(TimerSession::instance(), nullptr);
    DefaultTimerSession::initialize();
    QVERIFY(qobject_cast<DefaultTimerSession *>(TimerSession::instance()));
    ImSession::imSession = nullptr;
    TimerSession::instance()->startTimer(1, 10, "");
    TimerSession::instance()->requestSyncState("");
    QVERIFY(m_fixture.bed->messages().isEmpty());
}

QTEST_GUILESS_MAIN(tst_DefaultTimerSession)
#include "tst_defaulttimersession.moc"
