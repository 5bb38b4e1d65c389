#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <memory>

class tst_SmallClassGroupManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void apiGroupsInTextOrder();
    void sources_data();
    void sources();
    void podiumFollowsTheMembers();
    void microphoneFollowsTheMembers();
    void rewardAddsToTheGroup();
    void sendsGroupsOnlyWhenThereAreAny();

private:
    void parse(const QString &source, const QString &json);

    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<SmallClassGroupManager> m_groups;
};

void tst_SmallClassGroupManager::init()
{
    m_server = std::make_unique<HttpServer>();
    QVERIFY(m_server->listen());
    m_server->route("/quon/lesson/c1/podium", 200, R"({"status":"ok"})");
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter("businessServerUrl", m_server->url().toString());
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->currentUser
            = UserManager::soleInstance->addSelf(R"({"id":"t1","type":"teacher","token":"tk"})");
    m_context->currentClass = new ClassEntry(R"({"id":"c1","category":"smallClass"})");
    m_session = std::make_unique<LoopbackImSession>("t1");
    ImSession::imSession = m_session.get();
    m_groups = std::make_unique<SmallClassGroupManager>();

    QList<QVariantMap> roster;
    for (const char *id : {"1", "2", "3", "4", "5"})
        roster.append({{"id", id}, {"name", QString("name-") + id}});
    UserManager::soleInstance->setStudents(roster, UserManager::OrderAsGiven);
    for (const char *id : {"1", "2"})
        UserManager::soleInstance->getUserState(id)->setOnline(true);
}

void tst_SmallClassGroupManager::cleanup()
{
    m_groups.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
    m_context.reset();
    m_server.reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

void tst_SmallClassGroupManager::parse(const QString &source, const QString &json)
{
    if (source == "api")
        m_groups->parseGroupJsonFromApi(json);
    else
        m_groups->parseGroupJsonFromH5(json);
}

void tst_SmallClassGroupManager::apiGroupsInTextOrder()
{
    QSignalSpy updates(m_groups.get(), &SmallClassGroupManager::signal_updateGroup);
    QSignalSpy toasts(m_groups.get(), &SmallClassGroupManager::signal_showGroupToast);
    m_groups->parseGroupJsonFromApi(
            R"({"first":"true","data":[)"
            R"({"group_id":"10","group_name":"A","total_num":"12","group_users":["1"]},)"
            R"({"group_id":2,"group_name":"B","group_users":[2,1]},)"
            R"({"group_id":"3","group_users":["3"]},{"group_id":"4","group_users":["4"]},)"
            R"({"group_id":"5","group_users":["5"]}]})");

    QCOMPARE(m_groups->getGroupIds(), QStringList({"10", "2", "3", "4", "5"}));
    const QStringList colours{"#FF847A", "#FFDB76", "#6DC7FF", "#74DACF", ""};
    for (int i = 0; i < colours.size(); ++i) {
        const SmallClassGroup *group = m_groups->getGroupByGroupId(m_groups->getGroupIds().at(i));
        QCOMPARE(group->icon, QString("icon_lu_group_icon%1").arg(i + 1));
        QCOMPARE(group->color, colours.at(i));
    }
    QCOMPARE(m_groups->getGroupByGroupId("10")->totalNum, 12);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(toasts.count(), 1);
    // Listed twice: the group first in text order holds the student.
    QCOMPARE(m_groups->getGroupByStudentId("1")->groupId, QString("10"));
    QCOMPARE(m_groups->getGroupByGroupId("2")->userIds(), QStringList({"2", "1"}));

    m_groups->removeUser("2");
    QCOMPARE(m_groups->getGroupByGroupId("2")->memberIds, QStringList({"1"}));
    QVERIFY(UserManager::soleInstance->getStudent("2")->groupId.isEmpty());
    QCOMPARE(UserManager::soleInstance->getStudent("3")->groupName, QString());
    QCOMPARE(UserManager::soleInstance->getStudent("3")->groupId, QString("3"));

    m_groups->reset();
    m_groups->reset();
    QCOMPARE(updates.count(), 2);
}

void tst_SmallClassGroupManager::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("groupIds");
    QTest::addColumn<int>("toasts");
    QTest::newRow("api-drops-unknown-students")
            << "api"
            << R"({"data":[{"group_id":"1","group_users":["99"]},{"group_id":"2","group_users":["99","3"]}]})"
            << QStringList{"2"} << 0;
    QTest::newRow("page-keeps-unknown-students")
            << "h5"
            << R"({"groups":[{"group_id":"1","group_users":[{"user_id":"99"}]}]})"
            << QStringList{"1"} << 0;
    QTest::newRow("api-first-false")
            << "api"
            << R"({"first":"false","data":[{"group_id":"1","group_users":["3"]}]})"
            << QStringList{"1"} << 0;
    QTest::newRow("page-never-toasts")
            << "h5"
            << R"({"first":"true","groups":[{"group_id":"1","group_users":[{"user_id":"3"}]}]})"
            << QStringList{"1"} << 0;
    QTest::newRow("api-empty-keeps-groups")
            << "api"
            << R"({"first":"true","data":[]})" << QStringList{"7"} << 0;
    QTest::newRow("page-empty-keeps-groups") << "h5"
                                             << R"({"groups":[]})" << QStringList{"7"} << 0;
    QTest::newRow("not-json") << "api"
                              << "<html>" << QStringList{"7"} << 0;
}

void tst_SmallClassGroupManager::sources()
{
    QFETCH(QString, source);
    QFETCH(QString, json);
    m_groups->parseGroupJsonFromApi(R"({"data":[{"group_id":"7","group_users":["1"]}]})");
    QSignalSpy toasts(m_groups.get(), &SmallClassGroupManager::signal_showGroupToast);
    parse(source, json);
    QTEST(m_groups->getGroupIds(), "groupIds");
    QTEST(int(toasts.count()), "toasts");
}

void tst_SmallClassGroupManager::podiumFollowsTheMembers()
{
    m_groups->parseGroupJsonFromApi(R"({"data":[{"group_id":"1","group_users":["1","2"]}]})");
    QSignalSpy seatChanges(m_groups.get(),
                           &SmallClassGroupManager::signal_studentSeatUpStatusChanged);
    m_groups->studentSeatUpStatusChanged("1");
    QCOMPARE(seatChanges.count(), 0); // no teacher board is shown: nobody can tell

    QSet<QString> up;
    m_groups->setSeatUpQuery([&up](const QString &id) { return up.contains(id); });
    const SmallClassGroup *group = m_groups->getGroupByGroupId("1");
    const QList<std::pair<QSet<QString>, QString>> steps{
            {{"1"}, "1"},      // one member up: the group is on the podium
            {{"1", "2"}, "2"}, // another joins it
            {{"2"}, "1"},      // the first leaves, one is still up
    };
    for (const auto &step : steps) {
        up = step.first;
        m_groups->studentSeatUpStatusChanged(step.second);
        QVERIFY(group->onPodium);
    }
    up.clear();
    m_groups->studentSeatUpStatusChanged("2");
    QVERIFY(!group->onPodium);
    QCOMPARE(seatChanges.count(), 4);

    // Every move up is recorded on the business server; the two requests
    // travel side by side, so they may arrive in either order.
    QTRY_COMPARE(m_server->requests("/quon/lesson/c1/podium").size(), 2);
    QList<QByteArray> targets;
    for (const HttpServer::Request &request : m_server->requests("/quon/lesson/c1/podium")) {
        targets << request.formField("target_id");
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tk"));
    }
    std::sort(targets.begin(), targets.end());
    QCOMPARE(targets, QList<QByteArray>({"1", "2"}));
}

void tst_SmallClassGroupManager::microphoneFollowsTheMembers()
{
    m_groups->parseGroupJsonFromApi(R"({"data":[{"group_id":"1","group_users":["1","2","3"]}]})");
    QSignalSpy deviceChanges(m_groups.get(),
                             &SmallClassGroupManager::signal_studentDeviceStatusChanged);
    QSet<QString> muted{"1"};
    m_groups->setAudioMutedQuery([&muted](const QString &id) { return muted.contains(id); });
    const SmallClassGroup *group = m_groups->getGroupByGroupId("1");

    m_groups->studentDeviceStatusChanged("1", StreamType_Audio, StreamDeviceStatus_Muted);
    QVERIFY(!group->micMuted);
    muted.insert("2"); // "3" is offline and does not count
    m_groups->studentDeviceStatusChanged("2", StreamType_Video, StreamDeviceStatus_Muted);
    QVERIFY(!group->micMuted);
    m_groups->studentDeviceStatusChanged("2", StreamType_Audio, StreamDeviceStatus_Muted);
    QVERIFY(group->micMuted);
    QCOMPARE(deviceChanges.count(), 3);
}

void tst_SmallClassGroupManager::rewardAddsToTheGroup()
{
    m_groups->parseGroupJsonFromApi(
            R"({"data":[{"group_id":"1","total_num":"12","group_users":["1"]},)"
            R"({"group_id":"2","total_num":"many","group_users":["2"]}]})");
    QSignalSpy rewards(m_groups.get(), &SmallClassGroupManager::signal_studentRewardChanged);
    m_groups->studentRewardUpdate("1", 3, 40);
    m_groups->studentRewardUpdate("4", 3, 40);
    QCOMPARE(m_groups->getGroupByGroupId("1")->totalNum, 15);
    QCOMPARE(m_groups->getGroupByGroupId("2")->totalNum, 0);
    QCOMPARE(rewards.count(), 2);
}

void tst_SmallClassGroupManager::sendsGroupsOnlyWhenThereAreAny()
{
    m_groups->sendSmallClassGroupInfo(true);
    QVERIFY(m_session->groupInfoSent.isEmpty());

    m_groups->parseGroupJsonFromH5(R"({"groups":[{"group_id":"10","group_name":"A","total_num":12,)"
                                   R"("group_users":[{"user_id":"1"},{"user_id":"2"}]}]})");
    m_groups->sendSmallClassGroupInfo(true);
    QCOMPARE(m_session->groupInfoSent, QList<bool>{true});
    QCOMPARE(
            m_groups->buildGroupMessage(true),
            QString(R"({"api":"group","data":[{"group_id":10,"group_name":"A","group_users":[1,2],"total_num":12}],)"
                    R"("first":"true","version":"1.0"})"));

    // What one client sends, another reads back.
    SmallClassGroupManager receiver;
    receiver.parseGroupJsonFromApi(m_groups->buildGroupMessage(false));
    QCOMPARE(receiver.getGroupByGroupId("10")->memberIds, QStringList({"1", "2"}));
}

QTEST_GUILESS_MAIN(tst_SmallClassGroupManager)
#include "tst_smallclassgroupmanager.moc"
