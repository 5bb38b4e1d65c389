#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/channelmsgdefine/floatpreviewmessage.h"
#include "model/user.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace {

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The command's keys in the order the text writes them.
QStringList commandKeys(const QString &text)
{
    const int start = text.indexOf(QLatin1String("\"command\":{"));
    QMap<int, QString> byPosition;
    for (const QString &key : parsed(text).value("command").toObject().keys())
        byPosition.insert(text.indexOf(QLatin1Char('"') + key + QLatin1String("\":"), start), key);
    return byPosition.values();
}

} // namespace

class tst_FloatPreviewMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void senders_data();
    void senders();
    void geometryText();
    void requestNumbersFollowTheSession();
    void withoutCurrentUser();
    void readingCommands();

private:
    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"t1","type":"teacher"})")};
    LoopbackImSession m_session{QStringLiteral("t1")};
};

void tst_FloatPreviewMessage::init()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = &m_user;
    ChannelWithBypassAgent::instance()->resetState();
    ImSession::imSession = &m_session;
    m_session.join("t1", "T", "teacher", "app", "r9");
    m_session.messages.clear();
}

void tst_FloatPreviewMessage::cleanup()
{
    ImSession::imSession = nullptr;
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
}

using Sender = std::function<void(const QString &receiver)>;
Q_DECLARE_METATYPE(Sender)

void tst_FloatPreviewMessage::senders_data()
{
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("muteAudio");

    QTest::newRow("layout-mode") << Sender([](const QString &r) {
        sendFloatPreviewLayoutModeMsg(2, QString(), r);
    }) << "floatPreviewLayoutMode"
                                 << QStringList{"cmd", "mode", "needAck", "requestID", "seats"}
                                 << QString();
    QTest::newRow("seat-to-float")
            << Sender([](const QString &r) { sendChangePreviewToFloatMsg("s1", 1, "false", r); })
            << "changePreviewToFloat"
            << QStringList{"actor", "cmd", "muteAudio", "needAck", "requestID", "st"} << "false";
    QTest::newRow("float-to-seat")
            << Sender([](const QString &r) { sendChangeFloatToPreviewMsg("s1", 1, "true", r); })
            << "changeFloatToPreview"
            << QStringList{"actor", "cmd", "muteAudio", "needAck", "requestID", "st"} << "true";
    QTest::newRow("geometry") << Sender([](const QString &r) {
        sendFloatPreviewGeometryChangedMsg("s1", 1, 1, 2, 3, 4, 5, 6, 7, r);
    }) << "floatPreviewGeometryChanged"
                              << QStringList{"actor",
                                             "ch",
                                             "cmd",
                                             "cw",
                                             "floatPreviewSize",
                                             "h",
                                             "needAck",
                                             "requestID",
                                             "st",
                                             "w",
                                             "x",
                                             "y"}
                              << QString();
}

void tst_FloatPreviewMessage::senders()
{
    QFETCH(Sender, send);
    QFETCH(QString, cmd);
    QFETCH(QStringList, keys);
    QFETCH(QString, muteAudio);

    send(QString());
    send(QStringLiteral("s2"));
    QCOMPARE(m_session.messages.size(), 2);
    QCOMPARE(m_session.messages.at(0).target, QString());
    QCOMPARE(m_session.messages.at(1).target, QStringLiteral("s2"));
    QCOMPARE(m_session.messages.at(0).path, QStringLiteral("sendStreamMessageWithByPass"));
    for (int i = 0; i < 2; ++i) {
        const QString text = m_session.messages.at(i).message;
        const QJsonObject message = parsed(text);
        const QJsonObject command = message.value("command").toObject();
        QCOMPARE(message.value("api").toString(), QStringLiteral("onlineDoc"));
        QCOMPARE(message.value("version").toString(), QStringLiteral("1.0"));
        QCOMPARE(message.value("actorId").toString(), QStringLiteral("t1"));
        QCOMPARE(message.value("msg_group_key").toString(), QStringLiteral("onlineDoc"));
        QCOMPARE(message.value("msg_index").toInt(), i);
        QCOMPARE(message.value("msg_receiver").toString(), i == 0 ? "all" : "s2");
        QCOMPARE(commandKeys(text), keys);
        QCOMPARE(command.value("cmd").toString(), cmd);
        QCOMPARE(command.value("needAck"), QJsonValue(1));
        QCOMPARE(command.value("requestID"), QJsonValue(i + 1));
        if (keys.contains("muteAudio"))
            QCOMPARE(command.value("muteAudio"), QJsonValue(muteAudio)); // a string
        if (keys.contains("seats"))
            QCOMPARE(command.value("seats"), QJsonValue(QString()));
    }
}

void tst_FloatPreviewMessage::geometryText()
{
    sendFloatPreviewGeometryChangedMsg("s1", 1, 10, 20, 300, 200, 1280, 720, 2, QString());
    const QString text = m_session.messages.first().message;
    const QString uuid = parsed(text).value("msg_uuid").toString();
    QCOMPARE(text,
             QStringLiteral(R"({"actorId":"t1","api":"onlineDoc","command":{"actor":"s1","ch":720,)"
                            R"("cmd":"floatPreviewGeometryChanged","cw":1280,"floatPreviewSize":2,)"
                            R"("h":200,"needAck":1,"requestID":1,"st":1,"w":300,"x":10,"y":20},)"
                            R"("msg_group_key":"onlineDoc","msg_index":0,"msg_receiver":"all",)"
                            R"("msg_sender":"t1","msg_uuid":"%1","version":"1.0"})")
                     .arg(uuid));
}

void tst_FloatPreviewMessage::requestNumbersFollowTheSession()
{
    QCOMPARE(m_session.nextRequestId(), 1); // another user of the counter
    sendFloatPreviewLayoutModeMsg(1, QStringLiteral("s1;s2"), QString());
    const QJsonObject command
            = parsed(m_session.messages.first().message).value("command").toObject();
    QCOMPARE(command.value("requestID").toInt(), 2);
    QCOMPARE(command.value("seats").toString(), QStringLiteral("s1;s2"));
    QCOMPARE(command.value("mode").toInt(), 1);
    // A new join starts the numbers again.
    m_session.join("t1", "T", "teacher", "app", "r9");
    sendFloatPreviewLayoutModeMsg(0, QString(), QString());
    QCOMPARE(parsed(m_session.messages.last().message)
                     .value("command")
                     .toObject()
                     .value("requestID"),
             QJsonValue(1));
}

void tst_FloatPreviewMessage::withoutCurrentUser()
{
    m_context.currentUser = nullptr;
    sendChangePreviewToFloatMsg("s1", 1, QString(), QString());
    const QJsonObject message = parsed(m_session.messages.first().message);
    QCOMPARE(message.keys(), (QStringList{"actorId", "api", "command", "version"}));
}

void tst_FloatPreviewMessage::readingCommands()
{
    FloatPreviewGeometryChangedCmd geometry;
    geometry.fromJsonStr(QStringLiteral(R"({"actor":"s1","x":5,"ch":9,"floatPreviewSize":3})"));
    QCOMPARE(geometry.cmd, QString()); // the text's, not the constructor's
    QCOMPARE(geometry.needAck, 0);
    QCOMPARE(geometry.actor, QStringLiteral("s1"));
    QCOMPARE(geometry.x, 5);
    QCOMPARE(geometry.ch, 9);
    QCOMPARE(geometry.floatPreviewSize, 3);

    ChangeFloatToPreviewCmd move;
    move.fromJsonStr(QString());
    QCOMPARE(move.cmd, QString());
    QCOMPARE(move.needAck, 0);

    FloatPreviewLayoutModeCmd layout;
    layout.fromJsonStr(QStringLiteral(
            R"({"cmd":"floatPreviewLayoutMode","needAck":1,"requestID":4,"mode":1,"seats":"a;b"})"));
    QCOMPARE(layout.requestID, 4);
    QCOMPARE(layout.seats, QStringLiteral("a;b"));
    QJsonObject written;
    layout.addToJsonObj(&written);
    QCOMPARE(written.value("mode").toInt(), 1);
    QCOMPARE(written.value("cmd").toString(), QStringLiteral("floatPreviewLayoutMode"));

    OnlineDocMessage message;
    message.fromJsonStr(QStringLiteral(R"({"api":"other","version":"2"})"));
    QCOMPARE(message.api, QStringLiteral("onlineDoc"));
    QCOMPARE(message.version, QStringLiteral("1.0"));
}

QTEST_MAIN(tst_FloatPreviewMessage)
#include "tst_floatpreviewmessage.moc"
