#include "channelheard.h"
#include "channelpeer.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
const QString kRoom = QStringLiteral("900");
const QString kTeacher = QStringLiteral("T1");
const QString kSelf = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S2");

} // namespace

/*
 * The manager over the real channel and a real broker playing the message
 * server, as a student's client: the teacher and another student are channel
 * peers in processes of their own.
 */
class tst_MsgChannelManagerBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void classStartAndEndFromTheTeacherOnly();
    void serverPushesAndRewards();

private:
    bool startPeer(ChannelPeer &peer, const QString &userId, const QString &role);

    MosquittoBroker m_broker;
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MsgChannelManager> m_manager;
};

void tst_MsgChannelManagerBroker::initTestCase()
{
    // The channel reads the user's address choice from the class-state store.
    QVERIFY(UserStateStore::start());
    ClientContext::clientContext = &m_context;
    m_user = std::make_unique<User>(kSelf, "Sam", QString(), "student", "token-s1", "", "");
    m_context.currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(kSelf));

    m_broker.addUser(kTeacher, "token-t1", {kRoom}, "teacher");
    m_broker.addUser(kSelf, "token-s1", {kRoom});
    m_broker.addUser(kOtherStudent, "token-s2", {kRoom});
    QVERIFY(m_broker.start());
    m_context.appId = "A";
    m_context.appMode = 2;
    m_context.setParameter("imserverUrl", m_broker.httpAddress());
    m_context.setParameter(HostUrlCenter::formatBackUpKey("imserverUrl"), QString());
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
}

void tst_MsgChannelManagerBroker::cleanupTestCase()
{
    m_broker.stop();
    QVERIFY(UserStateStore::signOut());
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
    UserStateStore::stop();
}

void tst_MsgChannelManagerBroker::init()
{
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(kRoom));
    m_context.currentClass->teacherId = kTeacher;
    m_context.currentClass->status = 1;

    m_manager = std::make_unique<MsgChannelManager>();
    m_manager->setChannelFactory([](QObject *parent) {
        auto *channel = new MsgChannelNative(parent);
        channel->setTimeScale(0.01);
        return channel;
    });
    QSignalSpy logins(m_manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    m_manager->enterRoom();
    QTRY_COMPARE_WITH_TIMEOUT(logins.count(), 1, kWaitMs);
}

void tst_MsgChannelManagerBroker::cleanup()
{
    m_manager->leaveRoom();
    m_manager.reset();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
}

bool tst_MsgChannelManagerBroker::startPeer(ChannelPeer &peer,
                                            const QString &userId,
                                            const QString &role)
{
    if (!peer.start())
        return false;
    peer.enterRoom(MosquittoBroker::enterText(
            m_broker.httpAddress(), userId, "token-" + userId.toLower(), kRoom, role));
    return QTest::qWaitFor([&peer] { return peer.count("loginResponse") == 1; }, kWaitMs);
}

void tst_MsgChannelManagerBroker::classStartAndEndFromTheTeacherOnly()
{
    ChannelPeer teacher;
    ChannelPeer otherStudent;
    QVERIFY(startPeer(teacher, kTeacher, "1"));
    QVERIFY(startPeer(otherStudent, kOtherStudent, "2"));
    ChannelHeard heard(m_manager->getSignalNotifier());
    LogCapture log;
    const ClassEntry *entry = m_context.currentClass;

    // Another student claims the end; the broker has it before the teacher's start.
    otherStudent.sendStream(
            "class", classControlText("end", "A", kRoom, kOtherStudent), "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(otherStudent.argsOf("onKeyMessageSent"),
                              (QList<QStringList>{{"endClass", "true"}}),
                              kWaitMs);
    teacher.sendStream("class", classControlText("start", "A", kRoom, kTeacher), "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(heard.startingWith("started:"), QStringList{"started:900"}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count("channellog:class control from S2"), 1, kWaitMs);
    QCOMPARE(entry->status, 2);
    QVERIFY(heard.startingWith("ended:").isEmpty());
    // The server's class-operation notices reach the chat page's signal.
    QTRY_VERIFY_WITH_TIMEOUT(!heard.startingWith("operate:start:").isEmpty(), kWaitMs);

    teacher.sendStream("class", classControlText("end", "A", kRoom, kTeacher), "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(heard.startingWith("ended:"), QStringList{"ended:900"}, kWaitMs);
    QCOMPARE(entry->status, 3);
    QVERIFY(entry->actualEndTime.isValid());
    // Class control never reaches the session.
    QVERIFY(heard.startingWith("stream:").isEmpty());
}

void tst_MsgChannelManagerBroker::serverPushesAndRewards()
{
    ChannelPeer teacher;
    QVERIFY(startPeer(teacher, kTeacher, "1"));
    ChannelHeard heard(m_manager->getSignalNotifier());

    // Rewards come back from the server as "award" pushes, a repeat dropped;
    // a student's own reward is not pushed at all.
    QSignalSpy refused(&m_broker, &MosquittoBroker::rewardRefused);
    m_manager->sendRewardMsg(kRoom, R"({"score":0})");
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kWaitMs);
    QCOMPARE(refused.first(), (QVariantList{kRoom, kSelf}));
    teacher.sendReward("award_new", R"({"score":1})", "");
    QTRY_COMPARE_WITH_TIMEOUT(heard.events, QStringList{R"(control:2:{"score":1})"}, kWaitMs);
    QVERIFY(m_broker.push(kRoom, "push", "award", R"({"score":2})"));
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 2, kWaitMs);
    QVERIFY(m_broker.push(kRoom, "push", "award", R"({"score":2})"));
    QVERIFY(m_broker.push(kRoom, "push", "award", R"({"score":3})"));
    QTRY_COMPARE_WITH_TIMEOUT(heard.events.size(), 3, kWaitMs);
    QCOMPARE(heard.startingWith("control:"),
             QStringList({R"(control:2:{"score":1})",
                          R"(control:2:{"score":2})",
                          R"(control:2:{"score":3})"}));

    // Low-quality messages: the talker's join the ordinary road, others do
    // not; each bound to the sender the channel names.
    teacher.sendLowQualityMessage("volume", R"({"api":"volume"})", "");
    teacher.sendLowQualityMessage("streamtalker", R"({"api":"talk"})", "");
    QTRY_COMPARE_WITH_TIMEOUT(heard.startingWith("stream:"),
                              QStringList{R"(stream:{"msg_sender":"T1","api":"talk"})"},
                              kWaitMs);

    heard.events.clear();
    // Built, not written out: moc reads a "//" inside a raw string as a comment.
    const QString upload = QString::fromUtf8(QJsonDocument(QJsonObject{{"provider", "exercises"},
                                                                       {"userid", kSelf},
                                                                       {"url", "http://img/1.png"},
                                                                       {"roomid", kRoom}})
                                                     .toJson(QJsonDocument::Compact));
    QVERIFY(m_broker.push(kRoom, "qrcode", "", upload));
    QVERIFY(m_broker.push(
            kRoom, "unusual", "", R"({"mtype":"user_delete","message":"{\"userid\":\"S2\"}"})"));
    QVERIFY(m_broker.push(kRoom, "push", "kick_off", R"({"uid":"S1"})"));
    QTRY_COMPARE_WITH_TIMEOUT(
            heard.events,
            QStringList({"success:exercises", "photo:http://img/1.png", "deleted:S2", "kick:S1"}),
            kWaitMs);
    QVERIFY(m_broker.push(kRoom, "push", "force_exit", "{}"));
    QTRY_COMPARE_WITH_TIMEOUT(
            heard.events.mid(4), QStringList({"forceExit", "leave:900:1"}), kWaitMs);
    QVERIFY(!m_manager->isLoggedIn());
}

QTEST_GUILESS_MAIN(tst_MsgChannelManagerBroker)
#include "tst_msgchannelmanagerbroker.moc"
