#include "adapter/imsession/defaultrespondersession.h"
#include "sessiontestbed.h"

#include <QtTest>

#include <optional>

class tst_DefaultResponderSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void namesStayValidJson();
    void withoutUserOrClassValuesAreEmpty();
    void idsRunForTheProgram();
    void initializeMakesTheInstance();

private:
    std::optional<SessionTestBed> m_bed;
    std::optional<DefaultResponderSession> m_responder;
};

void tst_DefaultResponderSession::init()
{
    m_bed.emplace();
    m_responder.emplace();
}

void tst_DefaultResponderSession::cleanup()
{
    m_responder.reset();
    m_bed.reset();
}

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
        m_responder->startResponder(7, 10, target);
    else if (operation == "close")
        m_responder->closeResponder(7, target);
    else if (operation == "result")
        m_responder->sendResponderResult(7, "s2", "Bo", "3.2", target);
    else
        m_responder->answerResponder(7, target);

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().path, QString("sendResponderCmd"));
    QTEST(commands.first().message, "message");
    QCOMPARE(commands.first().target, target);
    QVERIFY(!SessionTestBed::commandOf(commands.first().message).isEmpty());
}

void tst_DefaultResponderSession::namesStayValidJson()
{
    // A light-weight class's id names the institution too.
    m_bed->setClass(R"({"id":"88","institutionId":5})");
    const QString name = QStringLiteral("A\"B\\C %3");
    m_bed->user().name = name;
    m_responder->answerResponder(1, "");
    m_responder->sendResponderResult(1, "s\"2", name, "1\"", "");

    const QList<LoopbackImSession::Message> &commands = m_bed->messages();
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
    m_bed->context().currentUser = nullptr;
    delete std::exchange(m_bed->context().currentClass, nullptr);
    m_responder->startResponder(1, 30, "");
    QCOMPARE(m_bed->messages().size(), 1);
    QCOMPARE(
            m_bed->messages().first().message,
            QString(R"({"api":"responder", "command": {"cmd": "start","id": "1","timeout": 35,"userid": "","roomid": "" }, "version": "1.0"})"));
}

void tst_DefaultResponderSession::idsRunForTheProgram()
{
    QCOMPARE(m_responder->getNextResponderId(), 1);
    QCOMPARE(m_responder->getNextResponderId(), 2);
    m_responder->reset();
    m_responder->enableSend();
    QCOMPARE(m_responder->getNextResponderId(), 3);
    QVERIFY(m_bed->messages().isEmpty());
    QVERIFY(m_responder->enabled());
}

void tst_DefaultResponderSession::initializeMakesTheInstance()
{
    QCOMPARE(ResponderSession::instance(), nullptr);
    DefaultResponderSession::initialize();
    QVERIFY(qobject_cast<DefaultResponderSession *>(ResponderSession::instance()));
    ImSession::imSession = nullptr;
    ResponderSession::instance()->startResponder(1, 10, "");
    QVERIFY(m_bed->messages().isEmpty());
}

QTEST_GUILESS_MAIN(tst_DefaultResponderSession)
#include "tst_defaultrespondersession.moc"
