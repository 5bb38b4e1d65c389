#include "brokerclassroom.h"
#include "channelpeer.h"
#include "classclient.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "userstatestore.h"

#include "model/classentry.h"
#include "modules/randomrollcall/randomrollcallimsession.h"
#include "modules/randomrollcall/randomrollcallmanger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("903");

} // namespace

/*
 * The roll call over the real channel: this process is the teacher's client
 * on a real broker, a student is a channel peer in a process of its own that
 * hears the teacher's picks and tries to send one of its own.
 */
class tst_RandomRollCallBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void studentHearsThePickAndCannotSendOne();

private:
    QList<QJsonObject> heard() const;

    MosquittoBroker m_broker;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student;
    std::unique_ptr<RandomRollCallManger> m_manager;
};

void tst_RandomRollCallBroker::initTestCase()
{
    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    QVERIFY(m_teacher->enter(kWaitMs));
    m_teacher->classEntry().status = 2;
    m_manager = std::make_unique<RandomRollCallManger>();
    m_manager->enterRoom();

    QVERIFY(m_student.start());
    m_student.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kStudent, "token-s1", kRoom, "2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("loginResponse"), 1, kWaitMs);
}

void tst_RandomRollCallBroker::cleanupTestCase()
{
    if (m_manager)
        m_manager->leaveRoom();
    m_manager.reset();
    m_student.kill();
    m_teacher.reset();
    UserStateStore::stop();
    m_broker.stop();
}

QList<QJsonObject> tst_RandomRollCallBroker::heard() const
{
    QList<QJsonObject> messages;
    for (const QStringList &args : m_student.argsOf("onReciveStream")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value(1).toUtf8()).object();
        if (message.value("api").toString() == QLatin1String("randomrollcall"))
            messages << message;
    }
    return messages;
}

void tst_RandomRollCallBroker::studentHearsThePickAndCannotSendOne()
{
    RandomRollCallImSession *session = m_manager->session();
    const QJsonArray offered{QJsonObject{{"name", "Sam"},
                                         {"avatar", "https://a.test/s1.png"},
                                         {"studentId", kStudent},
                                         {"supportRollCall", true}}};
    session->addStudentList(offered);

    session->RandomRollCallStart(kStudent);
    session->RandomRollCallClose();
    QTRY_COMPARE_WITH_TIMEOUT(heard().size(), 2, kWaitMs);
    const QJsonObject start = heard().constFirst();
    QCOMPARE(start.value("actorId").toString(), kTeacher);
    QCOMPARE(start.value("version").toString(), QStringLiteral("1.0"));
    QCOMPARE(start.value("command").toObject(),
             (QJsonObject{{"cmd", "start"},
                          {"needAck", 0},
                          {"rollcallid", kStudent},
                          {"studentlist", offered}}));
    QCOMPARE(heard().constLast().value("command").toObject(),
             (QJsonObject{{"cmd", "close"}, {"needAck", 0}}));

    // A student's own pick reaches the teacher's client and is dropped there.
    QSignalSpy started(session, &RandomRollCallImSession::signal_randomRollCallStart);
    LogCapture log;
    m_student.sendStream(
            QStringLiteral("stream"),
            QStringLiteral(
                    R"({"api":"randomrollcall","actorId":"S1","msg_sender":"S1","version":"1.0","command":{"cmd":"start","needAck":0,"rollcallid":"S1","studentlist":[]}})"),
            QString(),
            false,
            false);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("roll call from a sender who is not the teacher"),
                             kWaitMs);
    QCOMPARE(started.size(), 0);
}

QTEST_MAIN(tst_RandomRollCallBroker)
#include "tst_randomrollcallbroker.moc"
