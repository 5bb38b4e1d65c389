#include "adapter/smallclassgroupservice.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"

#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("groups-SECRET-token");
const int kSilentMs = 10 * 60 * 1000;

QByteArray groupList(const QByteArray &status, const QByteArray &first)
{
    return R"({"status":)" + status + R"(,"first":")" + first
           + R"(","data":[)"
             R"({"group_id":"1","group_name":"A","total_num":"2","group_users":["11","12"]},)"
             R"({"group_id":2,"group_name":"B","total_num":1,"group_users":[3]},)"
             R"({"group_id":"3","group_name":"C","total_num":"1","group_users":["14"]}]})";
}

} // namespace

// Fetching a small class's groups from a business server on the loopback
// into the group manager.
class tst_SmallClassGroupService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void singleInstance();
    void fetch_data();
    void fetch();
    void classIdEncoded_data();
    void classIdEncoded();

private:
    HttpServer &server() { return m_bed.server(); }
    // Fills the manager with a group that a fetch must clear.
    void leaveStaleGroup();

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
};

void tst_SmallClassGroupService::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_SmallClassGroupService::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_user = std::make_unique<User>("t7", "Tess", "", "teacher", kToken, "", "");
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(R"({"id":"c1","category":"smallClass"})");
    QList<QVariantMap> roster;
    for (const char *id : {"11", "12", "3", "14"})
        roster.append({{"id", id}, {"name", QString("name-") + id}});
    UserManager::soleInstance->setStudents(roster, UserManager::OrderAsGiven);
    SmallClassGroupService::instance()->setWaitScale(1.0);
}

void tst_SmallClassGroupService::cleanup()
{
    SmallClassGroupManager::instance()->reset();
    m_context->currentUser = nullptr;
    m_user.reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

void tst_SmallClassGroupService::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({kToken}), QStringList());
}

void tst_SmallClassGroupService::leaveStaleGroup()
{
    SmallClassGroupManager::instance()->addUser("9", "Old", "0", "11");
    QCOMPARE(SmallClassGroupManager::instance()->getGroupIds(), QStringList({"9"}));
}

void tst_SmallClassGroupService::singleInstance()
{
    SmallClassGroupService *service = SmallClassGroupService::instance();
    QVERIFY(service);
    QCOMPARE(SmallClassGroupService::instance(), service);
    // A business client of its own beside the context's.
    QVERIFY(static_cast<DefaultBusinessService *>(service) != m_context->businessService);
}

void tst_SmallClassGroupService::fetch_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("toast");

    const QStringList three = {"1", "2", "3"};
    QTest::newRow("ok-first") << groupList("\"ok\"", "true") << 200 << 0 << 1 << QString() << three
                              << true;
    QTest::newRow("ok-again") << groupList("\"ok\"", "false") << 200 << 0 << 1 << QString() << three
                              << false;
    QTest::newRow("OK") << groupList("\"OK\"", "true") << 200 << 0 << 2 << "parse error"
                        << QStringList() << false;
    QTest::newRow("status-number")
            << groupList("1", "true") << 200 << 0 << 2 << "parse error" << QStringList() << false;
    QTest::newRow("not-json") << QByteArray("<html>") << 200 << 0 << 2 << "parse error"
                              << QStringList() << false;
    QTest::newRow("network-error")
            << QByteArray() << 500 << 0 << 3 << QString() << QStringList() << false;
    QTest::newRow("silent") << QByteArray() << 200 << kSilentMs << 4 << QString() << QStringList()
                            << false;
}

void tst_SmallClassGroupService::fetch()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QStringList, groups);
    QFETCH(bool, toast);
    BusinessTestBed::answer(server(), "/lesson/smallgroup/list/c1", body, status, delayMs);
    SmallClassGroupService::instance()->setWaitScale(0.05);
    leaveStaleGroup();
    SmallClassGroupManager *manager = SmallClassGroupManager::instance();
    QSignalSpy toasts(manager, &SmallClassGroupManager::signal_showGroupToast);

    const SmallGroupClassInfoResult result = SmallClassGroupService::instance()->getGroupInfo();

    QCOMPARE(result.type, type);
    QCOMPARE(result.message, message);
    QCOMPARE(manager->getGroupIds(), groups);
    QCOMPARE(toasts.count(), toast ? 1 : 0);
    if (type == 1)
        QCOMPARE(manager->getGroupByGroupId("1")->memberIds, QStringList({"11", "12"}));
    const HttpServer::Request request = server().requests("/lesson/smallgroup/list/c1").first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
}

void tst_SmallClassGroupService::classIdEncoded_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("path");

    QTest::newRow("ordinary") << "c1"
                              << "/lesson/smallgroup/list/c1";
    // Sent as it stands, the server would read "%2F" as a slash.
    QTest::newRow("reserved") << "c 1&%2Fx"
                              << "/lesson/smallgroup/list/c 1&%2Fx";
    QTest::newRow("slash") << "../admin" << QString();
}

void tst_SmallClassGroupService::classIdEncoded()
{
    QFETCH(QString, classId);
    QFETCH(QString, path);
    m_context->currentClass->id = classId;
    server().route("/lesson/smallgroup/list/c1", 404, "{}");
    leaveStaleGroup();

    const SmallGroupClassInfoResult result = SmallClassGroupService::instance()->getGroupInfo();

    // Every path is answered 404: type 3 once a request went out.
    QVERIFY(SmallClassGroupManager::instance()->getGroupIds().isEmpty());
    if (path.isEmpty()) {
        QCOMPARE(result.type, 2);
        QVERIFY(server().requests().isEmpty());
        return;
    }
    QCOMPARE(result.type, 3);
    QCOMPARE(server().requests().size(), 1);
    // The fixture's path is decoded once.
    QCOMPARE(server().requests().first().path, path);
}

QTEST_MAIN(tst_SmallClassGroupService)
#include "tst_smallclassgroupservice.moc"
