#include "channelpeer.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "reportrecorder.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
const QString kRoom = QStringLiteral("910");
const QString kTeacher = QStringLiteral("T1");
const QString kSelf = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S2");

QString memberText(const QString &uid)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"uid", uid}, {"username", "n" + uid}})
                                     .toJson(QJsonDocument::Compact));
}

// A member-list reply with the members given as their JSON texts.
QString reply(const QJsonObject &fields, int firstMember, int memberCount)
{
    QJsonArray data;
    for (int i = 0; i < memberCount; ++i)
        data.append(memberText(QStringLiteral("u%1").arg(firstMember + i)));
    QJsonObject object = fields;
    object.insert("data", data);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVector<OnlineMemberItem> membersOf(const QList<QVariant> &emitted)
{
    return emitted.at(0).value<QVector<OnlineMemberItem>>();
}

} // namespace

/*
 * The online member list: its replies and notices as the channel and the
 * chat page hand them over, and its requests over the real channel and a
 * real broker, as the teacher's client with a student in the room.
 */
class tst_OnlineListCommunicator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rangeIsCollectedAndHandedOutOnTheNextTurn();
    void twoListsCompletedInOneTurnAreHandedOutWhole();
    void membersAreRead_data();
    void membersAreRead();
    void repliesWhileLoggedOutAreDropped();
    void memberNotices();
    void muteResultsAreReported_data();
    void muteResultsAreReported();
    void ownMuteAndChatLogin();

    void loggedOutRequestIsSentFromTheFirstMemberAtLogin();
    void searchGoesThroughTheChannel();

private:
    bool enterRoom();
    // The student enters the room in a process of its own.
    bool enterAsStudent(ChannelPeer &peer) const;

    MosquittoBroker m_broker;
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<OnlineListCommunicator> m_list;
};

void tst_OnlineListCommunicator::initTestCase()
{
    QVERIFY(UserStateStore::start());
    ClientContext::clientContext = &m_context;
    m_user = std::make_unique<User>(kSelf, "Ms Lin", QString(), "teacher", "token-t1", "", "");
    m_context.currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(kSelf));
    m_broker.addUser(kTeacher, "token-t1", {kRoom}, "teacher");
    m_broker.addUser(kStudent, "token-s2", {kRoom});
    QVERIFY(m_broker.start());
    m_context.appId = "A";
    m_context.appMode = 3;
    m_context.setParameter("imserverUrl", m_broker.httpAddress());
    m_context.setParameter(HostUrlCenter::formatBackUpKey("imserverUrl"), QString());
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
}

void tst_OnlineListCommunicator::cleanupTestCase()
{
    m_broker.stop();
    QVERIFY(UserStateStore::signOut());
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
    UserStateStore::stop();
}

void tst_OnlineListCommunicator::init()
{
    m_context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(kRoom));
    m_context.currentClass->teacherId = kTeacher;
    m_context.currentClass->status = 2;
    m_list = std::make_unique<OnlineListCommunicator>();
    m_list->setLogIn(true);
}

void tst_OnlineListCommunicator::cleanup()
{
    m_list.reset();
    MsgChannelManager::instance()->leaveRoom();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
}

void tst_OnlineListCommunicator::rangeIsCollectedAndHandedOutOnTheNextTurn()
{
    QSignalSpy lists(m_list.get(), &OnlineListCommunicator::signal_recvOnlineMembersList);

    // No "to": the range runs to 50; 20 leave it open.
    m_list->slot_onRecvOnlineMemberData(reply({{"from", 0}, {"onlinestudents", 50}}, 0, 20));
    QCoreApplication::processEvents();
    QCOMPARE(lists.count(), 0);

    m_list->slot_onRecvOnlineMemberData(reply({{"from", 0}, {"unspeakList", R"(["u3"])"}}, 20, 30));
    QCOMPARE(lists.count(), 0); // not inside the reply's slot
    QVERIFY(lists.wait(kWaitMs));
    QCOMPARE(lists.count(), 1);
    const QVector<OnlineMemberItem> members = membersOf(lists.first());
    QCOMPARE(members.size(), 50);
    QCOMPARE(members.first().uid, QString("u0"));
    QCOMPARE(members.last().uid, QString("u49"));
    QCOMPARE(lists.first().at(1).toString(), QString(R"(["u3"])"));

    // An empty range hands out an empty list with its mute list.
    m_list->slot_onRecvOnlineMemberData(
            reply({{"from", 0}, {"to", 0}, {"unspeakList", "[]"}}, 0, 0));
    QVERIFY(lists.wait(kWaitMs));
    QVERIFY(membersOf(lists.at(1)).isEmpty());
    QCOMPARE(lists.at(1).at(1).toString(), QString("[]"));
}

void tst_OnlineListCommunicator::twoListsCompletedInOneTurnAreHandedOutWhole()
{
    QSignalSpy lists(m_list.get(), &OnlineListCommunicator::signal_recvOnlineMembersList);
    m_list->slot_onRecvOnlineMemberData(
            reply({{"from", 0}, {"to", 2}, {"unspeakList", "[]"}}, 0, 2));
    m_list->slot_onRecvOnlineMemberData(
            reply({{"from", 0}, {"to", 3}, {"unspeakList", R"(["0"])"}}, 10, 3));
    QTRY_COMPARE_WITH_TIMEOUT(lists.count(), 2, kWaitMs);
    QCOMPARE(membersOf(lists.at(0)).size(), 2);
    QCOMPARE(lists.at(0).at(1).toString(), QString("[]"));
    QCOMPARE(membersOf(lists.at(1)).size(), 3);
    QCOMPARE(membersOf(lists.at(1)).first().uid, QString("u10"));
    QCOMPARE(lists.at(1).at(1).toString(), QString(R"(["0"])"));
}

void tst_OnlineListCommunicator::membersAreRead_data()
{
    QTest::addColumn<QString>("element"); // one element of "data", as JSON
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("canTalk");
    QTest::addColumn<bool>("handup");

    QTest::newRow("JSON true is no 1")
            << R"("{\"uid\":\"a\",\"canTalk\":true,\"handup\":true}")" << 1 << 0 << false << false;
    QTest::newRow("text 1") << R"("{\"uid\":\"a\",\"canTalk\":\"1\",\"handup\":\"1\"}")" << 1 << 0
                            << true << true;
    QTest::newRow("number 1") << R"("{\"uid\":\"a\",\"canTalk\":1,\"handup\":2}")" << 1 << 0 << true
                              << false;
    QTest::newRow("device as text")
            << R"("{\"uid\":\"a\",\"device\":\"7\"}")" << 1 << 7 << false << false;
    QTest::newRow("fraction is no number")
            << R"("{\"uid\":\"a\",\"device\":1.5}")" << 1 << 0 << false << false;
    QTest::newRow("object, not its text") << R"({"uid":"a"})" << 0 << 0 << false << false;
    QTest::newRow("text of no object") << R"("[1,2]")" << 0 << 0 << false << false;
    QTest::newRow("not JSON") << R"("{uid")" << 0 << 0 << false << false;
}

void tst_OnlineListCommunicator::membersAreRead()
{
    QFETCH(QString, element);
    QFETCH(int, count);
    QFETCH(int, device);
    QFETCH(bool, canTalk);
    QFETCH(bool, handup);

    QSignalSpy lists(m_list.get(), &OnlineListCommunicator::signal_recvOnlineMembersList);
    m_list->slot_onRecvOnlineMemberData(
            QStringLiteral(R"({"from":0,"to":0,"data":[%1]})").arg(element));
    QVERIFY(lists.wait(kWaitMs));
    const QVector<OnlineMemberItem> members = membersOf(lists.first());
    QCOMPARE(members.size(), count);
    if (!count)
        return;
    QCOMPARE(members.first().uid, QString("a"));
    QCOMPARE(members.first().device, device);
    QCOMPARE(members.first().canTalk, canTalk);
    QCOMPARE(members.first().handup, handup);
}

void tst_OnlineListCommunicator::repliesWhileLoggedOutAreDropped()
{
    QSignalSpy lists(m_list.get(), &OnlineListCommunicator::signal_recvOnlineMembersList);
    QSignalSpy found(m_list.get(), &OnlineListCommunicator::signal_recvSearchResult);
    m_list->setLogIn(false);
    m_list->slot_onRecvOnlineMemberData(reply({{"from", 0}, {"to", 1}}, 0, 1));
    m_list->slot_onRecvSearchResultData(QStringLiteral(R"({"data":[]})"));
    // Not a JSON object at all: the defaults hold, nothing breaks.
    m_list->setLogIn(true);
    m_list->slot_onRecvOnlineMemberData(QStringLiteral("not json"));
    // Without "to" the range runs to 50: the request stays open.
    QCoreApplication::processEvents();
    QCOMPARE(lists.count(), 0);
    QCOMPARE(found.count(), 0);
}

void tst_OnlineListCommunicator::memberNotices()
{
    QSignalSpy entered(m_list.get(), &OnlineListCommunicator::signal_StudentEnterRoom);
    QSignalSpy left(m_list.get(), &OnlineListCommunicator::signal_StudentOffline);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy teacherJoined(hub, &NotificationCenter::signal_TeacherJoin);
    QSignalSpy teacherLeft(hub, &NotificationCenter::signal_TeacherLeave);

    m_list->slot_onRecvMemberStateChange(
            R"({"online":"login","role":"student","userid":"S9","username":"Tom","device":"3","canTalk":1,"handup":0})");
    QCOMPARE(entered.count(), 1);
    const OnlineMemberItem item = entered.first().first().value<OnlineMemberItem>();
    QCOMPARE(item.uid, QString("S9"));
    QCOMPARE(item.username, QString("Tom"));
    QCOMPARE(item.device, 3);
    QVERIFY(item.canTalk);
    QVERIFY(!item.handup);

    m_list->slot_onRecvMemberStateChange(R"({"online":"offline","role":"student","userid":"S9"})");
    m_list->slot_onRecvMemberStateChange(R"({"online":"logout","role":"student","userid":"S9"})");
    QCOMPARE(left.count(), 2);
    QCOMPARE(left.at(0), (QVariantList{"S9", false}));
    QCOMPARE(left.at(1), (QVariantList{"S9", true}));

    // The teacher's presence, as a student's client hears it; an assistant's
    // notice changes nothing.
    User student(QStringLiteral("S1"), "Sam", QString(), "student", "token-s1", "", "");
    m_context.currentUser = &student;
    m_list->slot_onRecvMemberStateChange(R"({"online":"login","role":"teacher","userid":"T1"})");
    QCOMPARE(teacherJoined.count(), 1);
    QVERIFY(m_context.isTeacherOnline());
    m_list->slot_onRecvMemberStateChange(R"({"online":"logout","role":"assistant","userid":"A1"})");
    m_list->slot_onRecvMemberStateChange(R"({"online":"login","role":"assistant","userid":"A1"})");
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 2);
    QVERIFY(m_context.isTeacherOnline());
    m_list->slot_onRecvMemberStateChange(R"({"online":"logout","role":"teacher","userid":"T1"})");
    QCOMPARE(teacherLeft.count(), 1);
    QVERIFY(!m_context.isTeacherOnline());
    m_context.currentUser = m_user.get();
}

void tst_OnlineListCommunicator::muteResultsAreReported_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVariantList>("report"); // empty: none

    QTest::newRow("whole class") << "0" << 1
                                 << QVariantList{"common",
                                                 "20",
                                                 "mute_all",
                                                 QVariant::fromValue(QMap<QString, QString>{
                                                         {"Mute", "enable"}}),
                                                 0,
                                                 "mute_all",
                                                 ""};
    QTest::newRow("one student") << "S9" << 1
                                 << QVariantList{"common",
                                                 "19",
                                                 "",
                                                 QVariant::fromValue(QMap<QString, QString>{
                                                         {"Mute", "enable"}, {"studentid", "S9"}}),
                                                 0,
                                                 "mute_single",
                                                 ""};
    QTest::newRow("failed") << "0" << 0 << QVariantList();
}

void tst_OnlineListCommunicator::muteResultsAreReported()
{
    QFETCH(QString, target);
    QFETCH(int, result);
    QFETCH(QVariantList, report);

    ReportRecorder reports;
    QSignalSpy results(m_list.get(), &OnlineListCommunicator::sigUnspeakOpResult);
    m_list->onUnspeakResult(target, "enable", result);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first(), (QVariantList{target, "enable", result}));
    const QList<QVariantList> sent = reports.arguments("ReportKeyInfoWithParas");
    QCOMPARE(sent.size(), report.isEmpty() ? 0 : 1);
    if (report.isEmpty())
        return;
    QCOMPARE(sent.first().mid(0, 3), report.mid(0, 3));
    using Params = QMap<QString, QString>;
    QCOMPARE(sent.first().at(3).value<Params>(), report.at(3).value<Params>());
    QCOMPARE(sent.first().mid(4), report.mid(4));
}

void tst_OnlineListCommunicator::ownMuteAndChatLogin()
{
    QSignalSpy own(m_list.get(), &OnlineListCommunicator::sigSelfUnspeakStateNotify);
    QSignalSpy lists(m_list.get(), &OnlineListCommunicator::sigUnspeakList);
    QSignalSpy notices(m_list.get(), &OnlineListCommunicator::sigUnspeakNotify);
    m_list->onSelfUnspeakNotify("enable");
    m_list->onSelfUnspeakNotify("disable");
    m_list->onSelfUnspeakNotify("other");
    QCOMPARE(own.count(), 2);
    QCOMPARE(own.at(0).first().toBool(), true);
    QCOMPARE(own.at(1).first().toBool(), false);
    m_list->onUnspeakList(R"(["0"])");
    m_list->onUnspeakNotify("S9", "disable");
    QCOMPARE(lists.first().first().toString(), QString(R"(["0"])"));
    QCOMPARE(notices.first(), (QVariantList{"S9", "disable"}));

    m_list->onChatLogInSuccess(1);
    QVERIFY(m_list->isChatLoggedIn());
    m_list->onChatLogInSuccess(2);
    QVERIFY(!m_list->isChatLoggedIn());
}

bool tst_OnlineListCommunicator::enterAsStudent(ChannelPeer &peer) const
{
    if (!peer.start())
        return false;
    peer.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kStudent, "token-s2", kRoom, "2"));
    return QTest::qWaitFor([&peer] { return peer.count("loginResponse") == 1; }, kWaitMs);
}

bool tst_OnlineListCommunicator::enterRoom()
{
    MsgChannelManager *manager = MsgChannelManager::instance();
    manager->setChannelFactory([](QObject *parent) {
        auto *channel = new MsgChannelNative(parent);
        channel->setTimeScale(0.01);
        return channel;
    });
    QSignalSpy logins(manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    manager->enterRoom();
    return QTest::qWaitFor([&logins] { return logins.count() == 1; }, kWaitMs);
}

void tst_OnlineListCommunicator::loggedOutRequestIsSentFromTheFirstMemberAtLogin()
{
    ChannelPeer student;
    QVERIFY(enterAsStudent(student));

    OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator();
    QVERIFY(list && !list->isLogIn());
    QSignalSpy lists(list, &OnlineListCommunicator::signal_recvOnlineMembersList);
    LogCapture log;
    list->sendOnlineMemberListReq(0, 200);
    QCOMPARE(log.count("sendOnlineMembeListReq"), 0);

    QVERIFY(enterRoom());
    QTRY_COMPARE_WITH_TIMEOUT(log.count("sendOnlineMembeListReq:start:0,end:50"), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lists.count(), 1, kWaitMs);
    // The student is in the room: the next request names it.
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                list->sendOnlineMemberListReq(0, Constants::memberListReqCount);
                if (!lists.wait(kWaitMs))
                    return false;
                const QVector<OnlineMemberItem> members = membersOf(lists.last());
                return members.size() == 1 && members.first().uid == kStudent;
            }(),
            kWaitMs);

    // A logout after a request: the list is asked for again at the next login.
    const int requests = log.count("sendOnlineMembeListReq:start:0,end:50");
    list->setLogIn(false);
    list->setLogIn(true);
    QCOMPARE(log.count("sendOnlineMembeListReq:start:0,end:50"), requests + 1);
    // After a reset nothing is due.
    list->reset();
    list->setLogIn(true);
    QCOMPARE(log.count("sendOnlineMembeListReq:start:0,end:50"), requests + 1);
}

void tst_OnlineListCommunicator::searchGoesThroughTheChannel()
{
    ChannelPeer student;
    QVERIFY(enterAsStudent(student));
    OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator();
    QSignalSpy found(list, &OnlineListCommunicator::signal_recvSearchResult);
    LogCapture log;
    list->reset();
    list->sendSearchMembersReq("s2");
    QCOMPARE(log.count("OnlineListCommunicator::sendSearchMembersReq:not login yet"), 1);

    QVERIFY(enterRoom());
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                list->sendSearchMembersReq("s2");
                return found.wait(kWaitMs) && found.last().first().toString().contains(kStudent);
            }(),
            kWaitMs);
    const QJsonObject answer
            = QJsonDocument::fromJson(found.last().first().toString().toUtf8()).object();
    QCOMPARE(answer.value("keyword").toString(), QString("s2"));
}

QTEST_MAIN(tst_OnlineListCommunicator)
#include "tst_onlinelistcommunicator.moc"
