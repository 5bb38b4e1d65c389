#include "adapter/channelmanager/channelwithbypassagent.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "model/channelmsgdefine/immessagebase.h"
#include "model/user.h"
#include "utils/json.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A feature command with a key of its own, sorted between the base keys.
class PointCommand : public ImMessageCmdBase
{
public:
    void addToJsonObj(QJsonObject *object) const override
    {
        ImMessageCmdBase::addToJsonObj(object);
        if (object)
            object->insert(QStringLiteral("dx"), dx);
    }
    void fromJsonObject(const QJsonObject &command) override
    {
        ImMessageCmdBase::fromJsonObject(command);
        dx = Json(command).getInt(QStringLiteral("dx"));
    }
    int dx = 0;
};

class SampleGroupMessage : public ImMessageBase
{
public:
    SampleGroupMessage()
    {
        api = QStringLiteral("gather");
        version = QStringLiteral("1.0");
    }
};

} // namespace

class tst_ImMessageBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void envelopeWithoutHeaderOrCommand();
    void filledHeaderAndCommandInKeyOrder();
    void incompleteHeaderIsNotWritten();
    void headerWritesAllKeysUnconditionally();
    void headerLeftAloneWithoutUserOrKey();
    void parse_data();
    void parse();
    void featureRoundTrip();
    void failureLogLines();

private:
    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"u1","type":"teacher"})")};
};

void tst_ImMessageBase::init()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = &m_user;
    ChannelWithBypassAgent::instance()->resetState();
}

void tst_ImMessageBase::cleanup()
{
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_ImMessageBase::envelopeWithoutHeaderOrCommand()
{
    SampleGroupMessage message;
    QCOMPARE(message.actorId, QStringLiteral("u1"));
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"u1","api":"gather","version":"1.0"})"));
}

void tst_ImMessageBase::filledHeaderAndCommandInKeyOrder()
{
    SampleGroupMessage first;
    SampleGroupMessage second;
    ByPassMsgBase::fillByPassInfo(&first, "gather", "");
    ByPassMsgBase::fillByPassInfo(&second, "gather", "");
    QCOMPARE(first.msgIndex, 0);
    QCOMPARE(second.msgIndex, 1);
    QCOMPARE(first.msgReceiver, QStringLiteral("all"));
    QCOMPARE(first.msgSender, QStringLiteral("u1"));
    QCOMPARE(first.msgGroupKey, QStringLiteral("gather"));
    QVERIFY2(QRegularExpression("^u1_\\d{13}_0$").match(first.msgUuid).hasMatch(),
             qPrintable(first.msgUuid));
    QVERIFY2(QRegularExpression("^u1_\\d{13}_1$").match(second.msgUuid).hasMatch(),
             qPrintable(second.msgUuid));

    auto *command = new PointCommand;
    command->cmd = QStringLiteral("start");
    command->dx = -3;
    first.addCommand(command);
    QCOMPARE(
            first.toJsonStr(),
            QStringLiteral(
                    R"({"actorId":"u1","api":"gather","command":{"cmd":"start","dx":-3,"needAck":0},)"
                    R"("msg_group_key":"gather","msg_index":0,"msg_receiver":"all","msg_sender":"u1",)"
                    R"("msg_uuid":"%1","version":"1.0"})")
                    .arg(first.msgUuid));

    SampleGroupMessage directed;
    ByPassMsgBase::fillByPassInfo(&directed, "gather", "u7");
    QCOMPARE(directed.msgReceiver, QStringLiteral("u7"));
    QCOMPARE(directed.msgIndex, 2);
}

void tst_ImMessageBase::incompleteHeaderIsNotWritten()
{
    SampleGroupMessage message;
    message.msgUuid = QStringLiteral("id");
    message.msgGroupKey = QStringLiteral("gather");
    message.msgSender = QStringLiteral("u1");
    message.msgIndex = 4;
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"u1","api":"gather","version":"1.0"})"));
}

void tst_ImMessageBase::headerWritesAllKeysUnconditionally()
{
    ByPassMsgBase header;
    JsonStrBuilder builder;
    header.toJsonStr(builder);
    QCOMPARE(
            builder.toString(),
            QStringLiteral(
                    R"({"msg_group_key":"","msg_index":0,"msg_receiver":"","msg_sender":"","msg_uuid":""})"));
}

void tst_ImMessageBase::headerLeftAloneWithoutUserOrKey()
{
    SampleGroupMessage noKey;
    ByPassMsgBase::fillByPassInfo(&noKey, "", "u2");
    ByPassMsgBase::fillByPassInfo(nullptr, "gather", "u2");
    m_context.currentUser = nullptr;
    SampleGroupMessage noUser;
    ByPassMsgBase::fillByPassInfo(&noUser, "gather", "u2");
    for (const SampleGroupMessage *message : {&noKey, &noUser}) {
        QCOMPARE(message->msgIndex, 0);
        QVERIFY(message->msgUuid.isEmpty() && message->msgReceiver.isEmpty());
    }
    QVERIFY(noUser.actorId.isEmpty());
    QCOMPARE(noUser.toJsonStr(),
             QStringLiteral(R"({"actorId":"","api":"gather","version":"1.0"})"));
    // Neither call took an index.
    m_context.currentUser = &m_user;
    QCOMPARE(ChannelWithBypassAgent::instance()->getSendMsgIndex("gather"), 0);
}

void tst_ImMessageBase::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("envelope"); // api, actorId, version
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("commandText"); // as Json writes objects out

    QTest::newRow("no command keeps cmd and commandText")
            << R"({"api":"gather","actorId":"u2","version":"1.0","msg_index":3})"
            << QStringList{"gather", "u2", "1.0"} << "before"
            << "before-text";
    QTest::newRow("command without needAck")
            << R"({"api":"gather","actorId":"u2","version":"1.0","command":{"cmd":"stop"}})"
            << QStringList{"gather", "u2", "1.0"} << "stop"
            << "{\n    \"cmd\": \"stop\"\n}\n";
    QTest::newRow("absent envelope fields are empty")
            << R"({"command":{}})" << QStringList{"", "", ""} << ""
            << "{\n}\n";
    QTest::newRow("not JSON") << "{\"api\":" << QStringList{"", "", ""} << "before"
                              << "before-text";
    QTest::newRow("not an object") << "[1,2]" << QStringList{"", "", ""} << "before"
                                   << "before-text";
    QTest::newRow("command not an object")
            << R"({"api":"a","command":"x"})" << QStringList{"a", "", ""} << ""
            << "x";
    QTest::newRow("numbers as texts") << R"({"api":7,"actorId":true,"version":1.5})"
                                      << QStringList{"7", "true", "1.5"} << "before"
                                      << "before-text";
}

void tst_ImMessageBase::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, envelope);
    ImMessageBase message;
    QString cmd = QStringLiteral("before");
    QString commandText = QStringLiteral("before-text");
    message.parseBaseFromJsonStr(text, cmd, commandText);
    QCOMPARE((QStringList{message.api, message.actorId, message.version}), envelope);
    QTEST(cmd, "cmd");
    QTEST(commandText, "commandText");
    QCOMPARE(message.msgIndex, 0);
}

void tst_ImMessageBase::featureRoundTrip()
{
    SampleGroupMessage sent;
    ByPassMsgBase::fillByPassInfo(&sent, "gather", "u3");
    auto *command = new PointCommand;
    command->cmd = QStringLiteral("move");
    command->needAck = 1;
    command->dx = 12;
    sent.addCommand(command);
    const QString text = sent.toJsonStr();

    SampleGroupMessage received;
    QString cmd;
    QString commandText;
    received.parseBaseFromJsonStr(text, cmd, commandText);
    QCOMPARE(cmd, QStringLiteral("move"));
    auto *readCommand = new PointCommand;
    received.addCommand(readCommand);
    readCommand->fromJsonStr(commandText);
    QCOMPARE(readCommand->needAck, 1);
    QCOMPARE(readCommand->dx, 12);
    received.ByPassMsgBase::fromJsonStr(text);
    QCOMPARE(received.msgUuid, sent.msgUuid);
    QCOMPARE(received.msgReceiver, QStringLiteral("u3"));
    QCOMPARE(received.toJsonStr(), text);
}

void tst_ImMessageBase::failureLogLines()
{
    LogCapture log;
    ImMessageBase message;
    message.api = QStringLiteral("kept");
    QString cmd;
    QString commandText;
    message.parseBaseFromJsonStr(QString(), cmd, commandText);
    QCOMPARE(message.api, QStringLiteral("kept"));
    ImMessageCmdBase command;
    command.cmd = QStringLiteral("kept");
    command.fromJsonStr(QString());
    QCOMPARE(command.cmd, QStringLiteral("kept"));
    command.addToJsonObj(nullptr);
    ByPassMsgBase header;
    header.msgUuid = QStringLiteral("kept");
    header.fromJsonStr(QString());
    QCOMPARE(header.msgUuid, QStringLiteral("kept"));
    QVERIFY(log.contains("ImMessageBase::fromJsonStr but jsonstr isEmpty"));
    QVERIFY(log.contains("ImMessageCmdBase::fromJsonStr but jsonStr isEmpty"));
    QVERIFY(log.contains("ImMessageCmdBase::addToJsonObj but json is null"));
}

QTEST_GUILESS_MAIN(tst_ImMessageBase)
#include "tst_immessagebase.moc"
