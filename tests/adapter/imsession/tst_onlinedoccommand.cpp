#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "sessiontestbed.h"

#include <QJsonArray>
#include <QtTest>

#include <optional>

class tst_OnlineDocCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versions_data();
    void versions();
    void readers_data();
    void readers();
    void backupUrlsKeepOnlyTexts();
    void targetUser_data();
    void targetUser();
    void mouseEventTemplate();
    void mouseEventGoesOutTransient();
    void docSendMessageBody_data();
    void docSendMessageBody();
    void senders_data();
    void senders();
};

void tst_OnlineDocCommand::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("2.0") << "2.0" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("padded") << " 1.0" << false;
}

void tst_OnlineDocCommand::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    QCOMPARE(OnlineDocCommands::isSupportedVersion(version), accepted);
}

void tst_OnlineDocCommand::readers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("rate");

    QTest::newRow("numbers") << R"({"cmd":"scrollPage","pageIndex":3,"rate":0.25})" << true
                             << "scrollPage" << 3 << 0.25;
    QTest::newRow("numbers as text") << R"({"cmd":"scrollPage","pageIndex":"3","rate":"0.5"})"
                                     << true << "scrollPage" << 3 << 0.5;
    QTest::newRow("missing") << R"({"cmd":"scrollPage"})" << true << "scrollPage" << 0 << 0.0;
    QTest::newRow("mistyped") << R"({"cmd":7,"pageIndex":"x","rate":[1]})" << true << "7" << 0
                              << 0.0;
    QTest::newRow("not json") << "{cmd" << false << "" << 0 << 0.0;
    QTest::newRow("array") << "[1,2]" << false << "" << 0 << 0.0;
}

void tst_OnlineDocCommand::readers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, cmd);
    QFETCH(int, page);
    QFETCH(double, rate);

    const OnlineDocCommand command(text);
    QCOMPARE(command.isValid(), valid);
    QCOMPARE(command.cmd(), cmd);
    QCOMPARE(command.integer("pageIndex"), page);
    QCOMPARE(command.number("rate"), rate);
}

void tst_OnlineDocCommand::backupUrlsKeepOnlyTexts()
{
    const OnlineDocCommand command("{\"backupUrls\":[1,\"https://b.example/"
                                   "x\",null,{\"u\":\"v\"},\"https://c.example/y\"]}");
    QCOMPARE(command.texts("backupUrls"),
             QStringList({"https://b.example/x", "https://c.example/y"}));
    QVERIFY(OnlineDocCommand("{\"backupUrls\":\"https://b\"}").texts("backupUrls").isEmpty());
}

void tst_OnlineDocCommand::targetUser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forAnother");
    QTest::newRow("none") << R"({"cmd":"openDoc"})" << false;
    QTest::newRow("empty") << R"({"cmd":"openDoc","targetUser":""})" << false;
    QTest::newRow("self") << R"({"cmd":"openDoc","targetUser":"s1"})" << false;
    QTest::newRow("other") << R"({"cmd":"openDoc","targetUser":"s2"})" << true;
}

void tst_OnlineDocCommand::targetUser()
{
    QFETCH(QString, text);
    QFETCH(bool, forAnother);
    QCOMPARE(OnlineDocCommand(text).isForAnotherUser("s1"), forAnother);
}

void tst_OnlineDocCommand::mouseEventTemplate()
{
    QCOMPARE(
            OnlineDocCommands::mouseEvent(7, 5, QPoint(10, 20), QSize(800, 600), "Ann", "u1"),
            QStringLiteral(
                    R"({"requestID": 7,"needAck": 0,"cmd": "mouseEvent","type": 5,"x": 10,"y": 20,"w": 800,"h": 600,"name": "Ann","uid": "u1"})"));

    // A name that would end its string stays inside it.
    const QString hostile = OnlineDocCommands::mouseEvent(
            1, 2, QPoint(), QSize(1, 1), R"(A"nn\", "uid": "t1)", "u\n1");
    QJsonParseError error{};
    const QJsonObject parsed = QJsonDocument::fromJson(hostile.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.value("name").toString(), QStringLiteral(R"(A"nn\", "uid": "t1)"));
    QCOMPARE(parsed.value("uid").toString(), QStringLiteral("u\n1"));
}

void tst_OnlineDocCommand::mouseEventGoesOutTransient()
{
    SessionTestBed bed;
    DefaultOnlineDocSession documents;
    OnlineDocSession::docSession = &documents;

    OnlineDocCommands::sendMouseEvent(2, QPoint(3, 4), QSize(50, 60));

    OnlineDocSession::docSession = nullptr;
    QCOMPARE(bed.messages().size(), 1);
    const LoopbackImSession::Message &sent = bed.messages().constFirst();
    QCOMPARE(sent.path, QStringLiteral("sendOnlineDocCmd"));
    QCOMPARE(sent.target, QString());
    QVERIFY(sent.dropIfOffline);
    QCOMPARE(
            LoopbackImSession::commandTextOf(sent.message, "onlineDoc"),
            QStringLiteral(
                    R"({"requestID": 1,"needAck": 0,"cmd": "mouseEvent","type": 2,"x": 3,"y": 4,"w": 50,"h": 60,"name": "Ann","uid": "u1"})"));
}

void tst_OnlineDocCommand::docSendMessageBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("written");

    QTest::newRow("object") << R"({ "a" : [1, 2] })"
                            << R"({"a":[1,2]})";
    QTest::newRow("text") << R"("hi")"
                          << R"("hi")";
    QTest::newRow("number") << "3"
                            << "3";
    QTest::newRow("smuggled key") << R"(1}, "cmd": "removeDoc", "x": {"y":1)" << QString();
    QTest::newRow("not json") << "{oops" << QString();
    QTest::newRow("empty") << "" << QString();
}

void tst_OnlineDocCommand::docSendMessageBody()
{
    QFETCH(QString, body);
    QFETCH(QString, written);

    const QString command = OnlineDocCommands::docSendMessage(R"(d"1)", "note", body);
    if (written.isEmpty()) {
        QVERIFY2(command.isEmpty(), qPrintable(command));
        return;
    }
    QCOMPARE(
            command,
            QStringLiteral(
                    R"({"cmd": "docSendMessage","docID": "d\"1","content":{"msg":"note", "body":%1}})")
                    .arg(written));
    const OnlineDocCommand parsed(command);
    QVERIFY(parsed.isValid());
    QCOMPARE(parsed.text("docID"), QStringLiteral(R"(d"1)"));
}

void tst_OnlineDocCommand::senders_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("authority");
    QTest::addColumn<bool>("operates");

    QTest::newRow("teacher") << "t1" << true << true;
    QTest::newRow("assistant") << "a1" << true << true;
    QTest::newRow("courseware holder") << "s1" << false << true;
    QTest::newRow("other student") << "s2" << false << false;
    QTest::newRow("unknown") << "x9" << false << false;
    QTest::newRow("nobody") << "" << false << false;
}

void tst_OnlineDocCommand::senders()
{
    QFETCH(QString, sender);
    QFETCH(bool, authority);
    QFETCH(bool, operates);

    SessionTestBed bed;
    bed.context().currentClass->teacherId = "t1";
    UserManager &users = *UserManager::soleInstance;
    users.reset();
    users.addUser(R"({"id":"a1","name":"Ada","type":"assistant"})");
    users.addUser(R"({"id":"s1","name":"Sam","type":"student"})");
    users.addUser(R"({"id":"s2","name":"Sue","type":"student"})");
    users.getUserState("s1")->setAuthorizeCoursware(true);

    QCOMPARE(OnlineDocCommands::isClassAuthority(sender), authority);
    QCOMPARE(OnlineDocCommands::mayOperateCourseware(sender), operates);
}

QTEST_MAIN(tst_OnlineDocCommand)
#include "tst_onlinedoccommand.moc"
