#include "adapter/imsession/defaultrespondersession.h"
#include "sessiontestbed.h"

#include <QtTest>

class tst_DefaultResponderSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh bed and session for every test function.
    void init() { m_fixture.begin(); }
    void cleanup() { m_fixture.end(); }

    void commands_data();
    void commands();
    void namesStayValidJson();
    void withoutUserOrClassValuesAreEmpty();
    void idsRunForTheProgram();
    void initializeMakesTheInstance();

private:
    SessionFixture<DefaultResponderSession> m_fixture;
};

void tst_DefaultResponderSession::commands_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("start")
            << "start"
            << ""
            << R"({"api":"responder", "command": {"cmd": "start","id": "7","timeout": 15,"userid": "u1","roomid": "c9" }, "version": "1.0"})";
    QTest::newRow("close")
            << "close"
            << "s1"
            << R"({"api":"responder", "command": {"cmd": "close","id": "7","roomid": "c9" }, "version": "1.0"})";
    QTest::newRow("result")
            << "result"
            << ""
            << R"({"api":"responder", "command": {"cmd": "result","id": "7","winuserid": "s2","winusername": "Bo","roomid": "c9","usetime": "3.2" }, "version": "1.0"})";
    QTest::newRow("answer")
            << "answer"
            << "t1"
            << R"({"api":"responder", "command": {"cmd": "answer","id": "7","userid": "u1","username": "Ann","roomid": "c9" }, "version": "1.0"})";
}

void tst_DefaultResponderSession::commands()
{
    QFETCH(QString, operation);
    QFETCH(QString, target);
    if (operation == "start")
        m_fixture.session->startResponder(7, 10, target);
    else if (operation == "close")
        m_fixture.session->closeResponder(7, target);
    else if (operation == "result")
        m_fixture.session->sendResponderResult(7, "s2", "Bo", "3.2", target);
    else
        m_fixture.session->answerResponder(7, target);

    const QList<LoopbackImSession::Message> &commands = m_fixture.bed->messages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().path, QString("sendResponderCmd"));
    QTEST(commands.first().message, "message");
    QCOMPARE(commands.first().target, target);
    QVERIFY(!SessionTestBed::commandOf(commands.first().message).isEmpty());
}

void tst_DefaultResponderSession::namesStayValidJson()
{
    // A light-weight class's id names the institution too.
    m_fixture.bed->setClass(R"({"id":"88","institutionId":5})");
    const QString name = QStringLiteral("A\"B\\C %3");
    m_fixture.bed->user().name = name;
    m_fixture.session->answerResponder(1, "");
    m_fixture.session->sendResponderResult(1, "s\"2", name, "1\"", "");

    const QList<LoopbackImSession::Message> &commands = m_fixture.bed->messages();
    QCOMPARE(commands.size(), 2);
    const QJsonObject answer = SessionTestBed::commandOf(commands.at(0).message);
    QCOMPARE(answer.value("username").toString(), name);
    QCOMPARE(answer.value("roomid").toString(), QString("88_5"));
    QCOMPARE(answer.keys().size(), 5);
    const QJsonObject result = SessionTestBed::commandOf(commands.at(1).message);
    QCOMPARE(result.value("winuserid").toString(), QString("s\"2"));
    QCOMPARE(result.value("winusername").toString(), name);
    QCOMPARE(result.value("usetime").toString(), QString("1\""));
    QCOMPARE(result.keys().size(), 6);
}

void tst_DefaultResponderSession::withoutUserOrClassValuesAreEmpty()
{
    m_fixture.bed->context().currentUser = nullptr;
    delete std::exchange(m_fixture.bed->context().currentClass, nullptr);
    m_fixture.session->startResponder(1, 30, "");
    QCOMPARE(m_fixture.bed->messages().size(), 1);
    QCOMPARE(
            m_fixture.bed->messages().first().message,
            QString(R"({"api":"responder", "command": {"cmd": "start","id": "1","timeout": 35,"userid": "","roomid": "" }, "version": "1.0"})"));
}

void tst_DefaultResponderSession::idsRunForTheProgram()
{
    QCOMPARE(m_fixture.session->getNextResponderId(), 1);
    QCOMPARE(m_fixture.session->getNextResponderId(), 2);
    m_fixture.session->reset();
    m_fixture.session->enableSend();
    QCOMPARE(m_fixture.session->getNextResponderId(), 3);
    QVERIFY(m_fixture.bed->messages().isEmpty());
    QVERIFY(m_fixture.session->enabled());
}

void tst_DefaultResponderSession::initializeMakesTheInstance()
{
    QCOMPARE(ResponderSession::instance(), nullptr);
    DefaultResponderSession::initialize();
    QVERIFY(qobject_cast<DefaultResponderSession *>(ResponderSession::instance()));
    ImSession::imSession = nullptr;
    ResponderSession::instance()->startResponder(1, 10, "");
    QVERIFY(m_fixture.bed->messages().isEmpty());
}

QTEST_GUILESS_MAIN(tst_DefaultResponderSession)
#include "tst_defaultrespondersession.moc"
