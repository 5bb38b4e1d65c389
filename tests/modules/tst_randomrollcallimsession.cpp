#include "classtoolroom.h"

#include "modules/randomrollcall/randomrollcallimsession.h"
#include "utils/democontroller/democontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("1001");

QString envelope(const QString &actor, const QString &command)
{
    return QStringLiteral(R"({"api":"randomrollcall","actorId":"%1","version":"1.0","command":%2})")
            .arg(actor, command);
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

/*
 * The roll call's wire form and its session: what a teacher sends, and what
 * a client makes of what it receives, participants included.
 */
class tst_RandomRollCallImSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sentMessages_data();
    void sentMessages();
    void receivedMessages_data();
    void receivedMessages();
    void simulatedStudentHearsOnlyParticipants();
    void participantsBecomeSignals_data();
    void participantsBecomeSignals();

private:
    std::unique_ptr<ClassToolRoom> m_room;
};

void tst_RandomRollCallImSession::init()
{
    m_room = std::make_unique<ClassToolRoom>();
}

void tst_RandomRollCallImSession::cleanup()
{
    g_simulate_student = false;
    m_room.reset();
}

void tst_RandomRollCallImSession::sentMessages_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<QJsonArray>("students");
    QTest::addColumn<QJsonObject>("command");

    const QJsonArray offered{QJsonObject{{"name", "Sam \"S\""},
                                         {"avatar", "https://a.test/s.png"},
                                         {"studentId", "2002"},
                                         {"supportRollCall", true}}};
    QTest::newRow("start with the offered list") << true << offered
                                                 << QJsonObject{{"cmd", "start"},
                                                                {"needAck", 0},
                                                                {"rollcallid", "2002"},
                                                                {"studentlist", offered}};
    QTest::newRow("start before any class information")
            << true << QJsonArray()
            << QJsonObject{{"cmd", "start"},
                           {"needAck", 0},
                           {"rollcallid", "2002"},
                           {"studentlist", QJsonArray()}};
    QTest::newRow("close") << false << offered << QJsonObject{{"cmd", "close"}, {"needAck", 0}};
}

void tst_RandomRollCallImSession::sentMessages()
{
    QFETCH(bool, start);
    QFETCH(QJsonArray, students);
    QFETCH(QJsonObject, command);
    RandomRollCallImSession session;
    QCOMPARE(session.getApiName(), QStringLiteral("randomrollcall"));
    session.addStudentList(students);

    if (start)
        session.RandomRollCallStart(QStringLiteral("2002"));
    else
        session.RandomRollCallClose();

    QCOMPARE(m_room->channel().messages.size(), 1);
    const LoopbackImSession::Message sent = m_room->channel().messages.constFirst();
    QCOMPARE(sent.path, QStringLiteral("sendMessageAfterJoin"));
    QCOMPARE(sent.target, QString());
    const QJsonObject message = objectOf(sent.message);
    QCOMPARE(message,
             (QJsonObject{{"api", "randomrollcall"},
                          {"actorId", kTeacher},
                          {"version", "1.0"},
                          {"command", command}}));
}

void tst_RandomRollCallImSession::receivedMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("rollcallid");
    QTest::addColumn<QJsonArray>("students");
    QTest::addColumn<int>("closes");
    QTest::addColumn<bool>("parseFailure");

    const QJsonArray list{QJsonObject{{"studentId", "2002"}, {"name", "Sam"}}};
    QTest::newRow("start") << envelope(
            kTeacher,
            R"({"cmd":"start","needAck":0,"rollcallid":"2002","studentlist":[{"studentId":"2002","name":"Sam"}]})")
                           << 1 << "2002" << list << 0 << false;
    QTest::newRow("start without studentlist")
            << envelope(kTeacher, R"({"cmd":"start","rollcallid":"2002"})") << 1 << "2002"
            << QJsonArray() << 0 << false;
    QTest::newRow("numeric rollcallid")
            << envelope(kTeacher, R"({"cmd":"start","rollcallid":2002,"studentlist":"x"})") << 1
            << "" << QJsonArray() << 0 << false;
    QTest::newRow("close") << envelope(kTeacher, R"({"cmd":"close","needAck":0})") << 0 << ""
                           << QJsonArray() << 1 << false;
    QTest::newRow("start from a student dropped")
            << envelope(QStringLiteral("2002"), R"({"cmd":"start","rollcallid":"2002"})") << 0 << ""
            << QJsonArray() << 0 << false;
    QTest::newRow("close from a student dropped")
            << envelope(QStringLiteral("2002"), R"({"cmd":"close"})") << 0 << "" << QJsonArray()
            << 0 << false;
    QTest::newRow("start naming no sender dropped")
            << QStringLiteral(R"({"api":"randomrollcall","command":{"cmd":"start"}})") << 0 << ""
            << QJsonArray() << 0 << false;
    QTest::newRow("unknown command")
            << envelope(kTeacher, R"({"cmd":"Start"})") << 0 << "" << QJsonArray() << 0 << true;
    QTest::newRow("no command") << QStringLiteral(R"({"api":"randomrollcall","actorId":"1001"})")
                                << 0 << "" << QJsonArray() << 0 << true;
    QTest::newRow("not JSON") << QStringLiteral("{\"api\":") << 0 << "" << QJsonArray() << 0
                              << true;
}

void tst_RandomRollCallImSession::receivedMessages()
{
    QFETCH(QString, message);
    QFETCH(int, starts);
    QFETCH(QString, rollcallid);
    QFETCH(QJsonArray, students);
    QFETCH(int, closes);
    QFETCH(bool, parseFailure);
    RandomRollCallImSession session;
    QSignalSpy started(&session, &RandomRollCallImSession::signal_randomRollCallStart);
    QSignalSpy closed(&session, &RandomRollCallImSession::signal_randomRollCallClose);
    QSignalSpy left(&session, &RandomRollCallImSession::signal_teacher_leave);
    if (parseFailure)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("error:RandomRollCallImSession::dealRecvMessage:parse "
                                        "failed "
                                        + message));
    else if (!starts && !closes)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("roll call from a sender who is not the teacher"));

    session.onRecvMsg(message);
    // A later notification shows that everything before it was handled.
    session.onUserLeave(kTeacher, QStringLiteral("teacher"));
    QTRY_COMPARE(left.size(), 1);

    QCOMPARE(started.size(), starts);
    QCOMPARE(closed.size(), closes);
    if (starts) {
        QCOMPARE(started.constFirst().value(0).toString(), rollcallid);
        const QString listText = started.constFirst().value(1).toString();
        QCOMPARE(listText, QString::fromUtf8(QJsonDocument(students).toJson()));
    }
}

void tst_RandomRollCallImSession::simulatedStudentHearsOnlyParticipants()
{
    g_simulate_student = true;
    RandomRollCallImSession session;
    QSignalSpy started(&session, &RandomRollCallImSession::signal_randomRollCallStart);
    QSignalSpy closed(&session, &RandomRollCallImSession::signal_randomRollCallClose);
    QSignalSpy entered(&session, &RandomRollCallImSession::signal_student_enter);

    session.onRecvMsg(envelope(kTeacher, R"({"cmd":"start","rollcallid":"2002"})"));
    session.onRecvMsg(envelope(kTeacher, R"({"cmd":"close"})"));
    session.onUserJoin(QStringLiteral("2002"), QStringLiteral("Sam"), QStringLiteral("student"));

    QTRY_COMPARE(entered.size(), 1);
    QCOMPARE(started.size(), 0);
    QCOMPARE(closed.size(), 0);
}

using Notify = void (*)(RandomRollCallImSession &);
Q_DECLARE_METATYPE(Notify)

void tst_RandomRollCallImSession::participantsBecomeSignals_data()
{
    QTest::addColumn<Notify>("notify");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("argument");

    QTest::newRow("student joins")
            << Notify([](RandomRollCallImSession &s) { s.onUserJoin("2002", "Sam", "student"); })
            << "enter"
            << "2002";
    QTest::newRow("student's join acknowledged")
            << Notify([](RandomRollCallImSession &s) { s.onUserJoinAck("2002", "Sam", "student"); })
            << "enter"
            << "2002";
    QTest::newRow("student leaves")
            << Notify([](RandomRollCallImSession &s) { s.onUserLeave("2002", "student"); })
            << "leave"
            << "2002";
    QTest::newRow("teacher joins")
            << Notify([](RandomRollCallImSession &s) { s.onUserJoin("1001", "Tess", "teacher"); })
            << "teacherEnter"
            << "";
    QTest::newRow("teacher leaves")
            << Notify([](RandomRollCallImSession &s) { s.onUserLeave("1001", "teacher"); })
            << "teacherLeave"
            << "";
}

void tst_RandomRollCallImSession::participantsBecomeSignals()
{
    QFETCH(Notify, notify);
    QFETCH(QString, signal);
    QFETCH(QString, argument);
    RandomRollCallImSession session;
    QStringList heard;
    connect(&session, &RandomRollCallImSession::signal_student_enter, this, [&](const QString &id) {
        heard << "enter:" + id;
    });
    connect(&session, &RandomRollCallImSession::signal_student_leave, this, [&](const QString &id) {
        heard << "leave:" + id;
    });
    connect(&session, &RandomRollCallImSession::signal_teacher_enter, this, [&] {
        heard << "teacherEnter:";
    });
    connect(&session, &RandomRollCallImSession::signal_teacher_leave, this, [&] {
        heard << "teacherLeave:";
    });

    notify(session);

    QTRY_COMPARE(heard, QStringList{signal + ':' + argument});
}

QTEST_MAIN(tst_RandomRollCallImSession)
#include "tst_randomrollcallimsession.moc"
