#include "classtoolroom.h"

#include "modules/gathermode/gatherimsession.h"
#include "utils/democontroller/democontroller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kTeacher = QStringLiteral("1001");
const QString kStudent = QStringLiteral("2002");

QString envelope(const QString &sender, const QString &command)
{
    return QStringLiteral(R"({"api":"gatherMode","actorId":"%1","version":"1.0",)"
                          R"("msg_group_key":"gather","msg_sender":"%1","msg_receiver":"all",)"
                          R"("msg_index":1,"msg_uuid":"u-1","command":%2})")
            .arg(sender, command);
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

using Send = std::function<void(GatherImSession &)>;

} // namespace

Q_DECLARE_METATYPE(Send)

/*
 * Gather mode's wire form: what the teacher's client sends, and what a
 * client makes of what it receives and of the teacher coming and going.
 */
class tst_GatherImSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sentMessages_data();
    void sentMessages();
    void receivedMessages_data();
    void receivedMessages();
    void simulatedStudentIgnoresCommands();
    void participantHooks_data();
    void participantHooks();

private:
    std::unique_ptr<ClassToolRoom> m_room;
};

void tst_GatherImSession::init()
{
    m_room = std::make_unique<ClassToolRoom>();
}

void tst_GatherImSession::cleanup()
{
    g_simulate_student = false;
    m_room.reset();
}

void tst_GatherImSession::sentMessages_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QJsonObject>("command");

    QTest::newRow("start to all") << Send([](GatherImSession &s) { s.sendGatherStart(""); })
                                  << "all" << QJsonObject{{"cmd", "start"}, {"needAck", 0}};
    QTest::newRow("start to one") << Send([](GatherImSession &s) { s.sendGatherStart("u1"); })
                                  << "u1" << QJsonObject{{"cmd", "start"}, {"needAck", 0}};
    QTest::newRow("end") << Send([](GatherImSession &s) { s.sendGatherEnd(""); }) << "all"
                         << QJsonObject{{"cmd", "end"}, {"needAck", 0}};
    QTest::newRow("openmp3 paused")
            << Send([](GatherImSession &s) { s.sendOpenMp3("https://m.test/a b.mp3", 1, ""); })
            << "all"
            << QJsonObject{{"cmd", "openmp3"},
                           {"needAck", 0},
                           {"url", "https://m.test/a b.mp3"},
                           {"ispause", 1}};
    QTest::newRow("openmp3 playing to one")
            << Send([](GatherImSession &s) { s.sendOpenMp3("https://m.test/a.mp3", 0, "u1"); })
            << "u1"
            << QJsonObject{{"cmd", "openmp3"},
                           {"needAck", 0},
                           {"url", "https://m.test/a.mp3"},
                           {"ispause", 0}};
    QTest::newRow("pause") << Send([](GatherImSession &s) { s.sendPauseMp3(""); }) << "all"
                           << QJsonObject{{"cmd", "mp3control"}, {"needAck", 0}, {"play", 0}};
    QTest::newRow("resume") << Send([](GatherImSession &s) { s.sendResumeMp3(""); }) << "all"
                            << QJsonObject{{"cmd", "mp3control"}, {"needAck", 0}, {"play", 1}};
}

void tst_GatherImSession::sentMessages()
{
    QFETCH(Send, send);
    QFETCH(QString, receiver);
    QFETCH(QJsonObject, command);
    GatherImSession session;
    QCOMPARE(session.getApiName(), QStringLiteral("gatherMode"));

    send(session);

    QCOMPARE(m_room->channel().messages.size(), 1);
    const LoopbackImSession::Message sent = m_room->channel().messages.constFirst();
    QCOMPARE(sent.path, QStringLiteral("sendMessageAfterJoinWithByPass"));
    QCOMPARE(sent.target, receiver == "all" ? QString() : receiver);
    QJsonObject message = objectOf(sent.message);
    QVERIFY(message.take("msg_index").toInt() >= 0);
    QVERIFY(!message.take("msg_uuid").toString().isEmpty());
    QCOMPARE(message,
             (QJsonObject{{"api", "gatherMode"},
                          {"actorId", kTeacher},
                          {"version", "1.0"},
                          {"msg_group_key", "gather"},
                          {"msg_sender", kTeacher},
                          {"msg_receiver", receiver},
                          {"command", command}}));
}

void tst_GatherImSession::receivedMessages_data()
{
    QTest::addColumn<QString>("message");
    // What the session made of it: "open", "close", "openmp3 <url> <isPause>",
    // "pause true|false"; nothing for a dropped message.
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QString>("warning");

    const QString parseFailure = QStringLiteral("parse failed");
    const QString notTeacher = QStringLiteral("not the teacher");
    QTest::newRow("start") << envelope(kTeacher, R"({"cmd":"start","needAck":0})")
                           << QStringList{"open"} << "";
    QTest::newRow("end") << envelope(kTeacher, R"({"cmd":"end","needAck":0})")
                         << QStringList{"close"} << "";
    QTest::newRow("openmp3 paused")
            << envelope(kTeacher, R"({"cmd":"openmp3","url":"https://m.test/a.mp3","ispause":1})")
            << QStringList{"openmp3 https://m.test/a.mp3 1"} << "";
    QTest::newRow("openmp3 without ispause plays")
            << envelope(kTeacher, R"({"cmd":"openmp3","url":"https://m.test/a.mp3"})")
            << QStringList{"openmp3 https://m.test/a.mp3 0"} << "";
    QTest::newRow("openmp3 without url") << envelope(kTeacher, R"({"cmd":"openmp3","ispause":1})")
                                         << QStringList{"openmp3  1"} << "";
    QTest::newRow("mp3control play") << envelope(kTeacher, R"({"cmd":"mp3control","play":1})")
                                     << QStringList{"pause false"} << "";
    QTest::newRow("mp3control any other play resumes")
            << envelope(kTeacher, R"({"cmd":"mp3control","play":2})") << QStringList{"pause false"}
            << "";
    QTest::newRow("mp3control pause") << envelope(kTeacher, R"({"cmd":"mp3control","play":0})")
                                      << QStringList{"pause true"} << "";
    QTest::newRow("mp3control without play pauses")
            << envelope(kTeacher, R"({"cmd":"mp3control"})") << QStringList{"pause true"} << "";
    QTest::newRow("start in another case")
            << envelope(kTeacher, R"({"cmd":"Start"})") << QStringList() << parseFailure;
    QTest::newRow("no command") << QStringLiteral(R"({"api":"gatherMode","actorId":"1001"})")
                                << QStringList() << parseFailure;
    QTest::newRow("not JSON") << QStringLiteral("{\"api\":") << QStringList() << parseFailure;
    QTest::newRow("start from a student")
            << envelope(kStudent, R"({"cmd":"start"})") << QStringList() << notTeacher;
    QTest::newRow("openmp3 from a student")
            << envelope(kStudent, R"({"cmd":"openmp3","url":"file:///etc/passwd"})")
            << QStringList() << notTeacher;
    QTest::newRow("start naming no sender")
            << QStringLiteral(R"({"api":"gatherMode","command":{"cmd":"start"}})") << QStringList()
            << notTeacher;
}

void tst_GatherImSession::receivedMessages()
{
    QFETCH(QString, message);
    QFETCH(QStringList, heard);
    QFETCH(QString, warning);
    m_room->becomeUser(kStudent, QStringLiteral("student"));
    GatherImSession session;
    QStringList got;
    connect(&session, &GatherImSession::signal_recvGaterhOpen, this, [&] { got << "open"; });
    connect(&session, &GatherImSession::signal_recvGatherClose, this, [&] { got << "close"; });
    connect(&session, &GatherImSession::signal_recvOpenMp3, this, [&](const QString &u, int p) {
        got << QStringLiteral("openmp3 %1 %2").arg(u).arg(p);
    });
    connect(&session, &GatherImSession::signal_recvPauseMp3, this, [&](bool pause) {
        got << QStringLiteral("pause ") + (pause ? "true" : "false");
    });
    QSignalSpy syncRequests(&session, &GatherImSession::signal_recvStudentSyncStateReq);
    if (warning == "parse failed")
        QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable("error:GatherImSession::dealRecvMessage:parse failed " + message));
    else if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

    session.onRecvMsg(message);
    // A later notification shows that everything before it was handled.
    session.onRecvSyncStateRequest(kStudent);
    QTRY_COMPARE(syncRequests.size(), 1);

    QCOMPARE(got, heard);
}

void tst_GatherImSession::simulatedStudentIgnoresCommands()
{
    g_simulate_student = true;
    GatherImSession session;
    QSignalSpy opened(&session, &GatherImSession::signal_recvGaterhOpen);
    QSignalSpy closed(&session, &GatherImSession::signal_recvGatherClose);
    QSignalSpy joined(&session, &GatherImSession::signal_recvStudentJoin);

    session.onRecvMsg(envelope(kTeacher, R"({"cmd":"start"})"));
    session.onRecvMsg(envelope(kTeacher, R"({"cmd":"end"})"));
    session.onUserJoin(kStudent, QStringLiteral("Sam"), QStringLiteral("student"));

    QTRY_COMPARE(joined.size(), 1);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(closed.size(), 0);
}

using Notify = void (*)(GatherImSession &);
Q_DECLARE_METATYPE(Notify)

void tst_GatherImSession::participantHooks_data()
{
    QTest::addColumn<Notify>("notify");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("teacher joins")
            << Notify([](GatherImSession &s) { s.onUserJoin("1001", "Tess", "teacher"); })
            << QStringList{"close"};
    QTest::newRow("teacher leaves")
            << Notify([](GatherImSession &s) { s.onUserLeave("1001", "teacher"); })
            << QStringList{"close"};
    QTest::newRow("student joins")
            << Notify([](GatherImSession &s) { s.onUserJoin("2002", "Sam", "student"); })
            << QStringList{"join 2002"};
    QTest::newRow("sync-state request")
            << Notify([](GatherImSession &s) { s.onRecvSyncStateRequest("2002"); })
            << QStringList{"sync 2002"};
    QTest::newRow("student's acknowledgement and leaving are not heard")
            << Notify([](GatherImSession &s) {
                   s.onUserJoinAck("2002", "Sam", "student");
                   s.onUserJoinAck("1001", "Tess", "teacher");
                   s.onUserLeave("2002", "student");
               })
            << QStringList();
}

void tst_GatherImSession::participantHooks()
{
    QFETCH(Notify, notify);
    QFETCH(QStringList, heard);
    GatherImSession session;
    QStringList got;
    connect(&session, &GatherImSession::signal_recvGatherClose, this, [&] { got << "close"; });
    connect(&session, &GatherImSession::signal_recvStudentJoin, this, [&](const QString &id) {
        got << "join " + id;
    });
    connect(&session,
            &GatherImSession::signal_recvStudentSyncStateReq,
            this,
            [&](const QString &id) { got << "sync " + id; });

    notify(session);
    // The marker shows that every earlier notification was handled.
    session.onRecvSyncStateRequest(QStringLiteral("marker"));

    QTRY_VERIFY(got.contains("sync marker"));
    got.removeAll("sync marker");
    QCOMPARE(got, heard);
}

QTEST_MAIN(tst_GatherImSession)
#include "tst_gatherimsession.moc"
