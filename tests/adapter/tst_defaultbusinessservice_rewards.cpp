#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QtTest>

#include <memory>

using BusinessReplies::Fields;

namespace {

const QString kToken = QStringLiteral("reward-SECRET-token");
const QString kAward = QStringLiteral("/quon/lesson/r9/new/award");
const QByteArray kRewarded
        = R"({"status":0,"data":{"data":[{"targetid":"A","currentcnt":3},{"targetid":"B","currentcnt":5}]}})";

} // namespace

// Rewards, reward counts, and podium and mike counts against a business
// server on the loopback.
class tst_DefaultBusinessServiceRewards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rewardRequest_data();
    void rewardRequest();
    void rewardRefusedLocally_data();
    void rewardRefusedLocally();
    void rewardReplies_data();
    void rewardReplies();
    void overlappingRewardsKeepTheirFlag();
    void rewardCountQuery_data();
    void rewardCountQuery();
    void rewardCountReplies_data();
    void rewardCountReplies();
    void turnRequests_data();
    void turnRequests();
    void turnsOnlyInASmallClassOfMine_data();
    void turnsOnlyInASmallClassOfMine();
    void turnReplies_data();
    void turnReplies();

private:
    HttpServer &server() { return m_bed.server(); }
    void answer(const QString &path, const QByteArray &body, int status = 200)
    {
        server().route(path, [body, status](const HttpServer::Request &) {
            return BusinessReplies::response(body, status);
        });
    }
    // The current user and class; institution id above 0 makes the class a
    // light-weight one.
    void enterClass(const QString &userType, int appMode, int institutionId);

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    DefaultBusinessService *m_service = nullptr;
    std::unique_ptr<User> m_user;
};

void tst_DefaultBusinessServiceRewards::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    qRegisterMetaType<QList<int>>();
    QVERIFY(m_bed.start());
}

void tst_DefaultBusinessServiceRewards::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_service = m_bed.service();
}

void tst_DefaultBusinessServiceRewards::cleanup()
{
    m_context->currentUser = nullptr;
    m_user.reset();
}

void tst_DefaultBusinessServiceRewards::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({kToken}), QStringList());
}

void tst_DefaultBusinessServiceRewards::enterClass(const QString &userType,
                                                   int appMode,
                                                   int institutionId)
{
    m_user = std::make_unique<User>("t1", "Tess", "", userType, kToken, "", "");
    m_context->currentUser = m_user.get();
    m_context->currentClass
            = new ClassEntry(QString(R"({"id":"r9","institutionId":%1})").arg(institutionId));
    // Reading a class sets the mode from its kind.
    m_context->appMode = appMode;
}

void tst_DefaultBusinessServiceRewards::rewardRequest_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("ordinary") << 0 << Fields{{"target_id", "A,B"}, {"award_num", "3"}};
    QTest::newRow("light-weight") << 12
                                  << Fields{{"target_id", "A,B"},
                                            {"award_num", "3"},
                                            {"lesson_id", "r9"},
                                            {"user_id", "t1"},
                                            {"third_token", kToken},
                                            {"institution_id", "12"}};
}

void tst_DefaultBusinessServiceRewards::rewardRequest()
{
    QFETCH(int, institutionId);
    QFETCH(Fields, fields);
    enterClass("teacher", AppModeSmallClass, institutionId);
    answer(kAward, kRewarded);

    QVERIFY(m_service->sendClassReward("r9", kToken, {"A", "B"}, 3, false));

    QTRY_COMPARE(server().requests(kAward).size(), 1);
    const HttpServer::Request request = server().requests(kAward).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    Fields sent = BusinessReplies::formFields(request);
    QCOMPARE(sent.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(sent, fields);
}

void tst_DefaultBusinessServiceRewards::rewardRefusedLocally_data()
{
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<QStringList>("targets");

    QTest::newRow("no-targets") << "r9" << QStringList();
    QTest::newRow("room-leaves-its-segment") << "r9/../admin" << QStringList{"A"};
    QTest::newRow("room-with-query") << "r9?x=1" << QStringList{"A"};
    QTest::newRow("empty-room") << "" << QStringList{"A"};
}

void tst_DefaultBusinessServiceRewards::rewardRefusedLocally()
{
    QFETCH(QString, roomId);
    QFETCH(QStringList, targets);
    QSignalSpy failed(m_service, &BusinessService::signal_sendClassRewardFailed);

    QVERIFY(!m_service->sendClassReward(roomId, kToken, targets, 1, true));

    QCoreApplication::processEvents();
    QVERIFY(server().requests().isEmpty());
    QCOMPARE(failed.count(), 0);
}

void tst_DefaultBusinessServiceRewards::rewardReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("count");

    QTest::newRow("two-users") << 200 << kRewarded << true << QStringList{"A", "B"} << 5;
    QTest::newRow("numeric-ids")
            << 200 << QByteArray(R"({"data":{"data":[{"targetid":42,"currentcnt":"7"}]}})") << true
            << QStringList{"42"} << 7;
    QTest::newRow("nobody") << 200 << QByteArray(R"({"data":{"data":[]}})") << true << QStringList()
                            << 0;
    // Without the rewarded users the server did not give the reward.
    QTest::newRow("refused-without-data")
            << 200 << QByteArray(R"({"status":0,"msg":"no"})") << false << QStringList() << 0;
    QTest::newRow("not-json") << 200 << QByteArray("<html>") << false << QStringList() << 0;
    QTest::newRow("network-error") << 404 << QByteArray() << false << QStringList() << 0;
}

void tst_DefaultBusinessServiceRewards::rewardReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, ids);
    QFETCH(int, count);
    answer(kAward, body, status);
    QSignalSpy succeeded(m_service, &BusinessService::signal_sendClassRewardSuccessed);
    QSignalSpy failed(m_service, &BusinessService::signal_sendClassRewardFailed);

    QVERIFY(m_service->sendClassReward("r9", kToken, {"A", "B"}, 3, true));

    QTRY_COMPARE(succeeded.count() + failed.count(), 1);
    QTest::qWait(50);
    QCOMPARE(succeeded.count() + failed.count(), 1);
    QCOMPARE(failed.count(), succeeds ? 0 : 1);
    if (!succeeds)
        return;
    const QVariantList arguments = succeeded.first();
    QCOMPARE(arguments.at(0).value<QList<QString>>(), ids);
    QCOMPARE(arguments.at(1).toInt(), count);
    QCOMPARE(arguments.at(2).toBool(), true);
    // The class reward reads the rewarded users out of the result.
    const QJsonObject result
            = QJsonDocument::fromJson(arguments.at(3).toString().toUtf8()).object();
    QCOMPARE(result.value("data").toArray().size(), ids.size());
}

void tst_DefaultBusinessServiceRewards::overlappingRewardsKeepTheirFlag()
{
    // The whole-class reward answers last.
    server().route(kAward, [](const HttpServer::Request &request) {
        const bool all = BusinessReplies::field(request, "target_id") == "A,B";
        return BusinessReplies::response(
                all ? kRewarded : R"({"data":{"data":[{"targetid":"A","currentcnt":1}]}})",
                200,
                all ? 300 : 0);
    });
    QSignalSpy succeeded(m_service, &BusinessService::signal_sendClassRewardSuccessed);

    QVERIFY(m_service->sendClassReward("r9", kToken, {"A", "B"}, 1, true));
    QVERIFY(m_service->sendClassReward("r9", kToken, {"A"}, 1, false));

    QTRY_COMPARE(succeeded.count(), 2);
    QCOMPARE(succeeded.at(0).at(0).value<QList<QString>>(), QList<QString>{"A"});
    QCOMPARE(succeeded.at(0).at(2).toBool(), false);
    QCOMPARE(succeeded.at(1).at(0).value<QList<QString>>(), (QList<QString>{"A", "B"}));
    QCOMPARE(succeeded.at(1).at(2).toBool(), true);
}

void tst_DefaultBusinessServiceRewards::rewardCountQuery_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("query"); // name=value, trace id left out

    QTest::newRow("all") << 0 << "" << QStringList{"target_id=all", "version=3.2.1"};
    QTest::newRow("one-encoded") << 0 << "u 7&x=1"
                                 << QStringList{"target_id=u 7&x=1", "version=3.2.1"};
    QTest::newRow("light-weight-all") << 12 << ""
                                      << QStringList{"target_id=all",
                                                     "lesson_id=r9",
                                                     "institution_id=12",
                                                     "user_id=",
                                                     "third_token=" + kToken,
                                                     "version=3.2.1"};
}

void tst_DefaultBusinessServiceRewards::rewardCountQuery()
{
    QFETCH(int, institutionId);
    QFETCH(QString, target);
    QFETCH(QStringList, query);
    enterClass("teacher", AppModeSmallClass, institutionId);
    answer("/quon/lesson/r9/award", R"({"status":"ok","data":{"count":[]}})");

    QVERIFY(m_service->getClassReward("r9", kToken, target));

    QTRY_COMPARE(server().requests("/quon/lesson/r9/award").size(), 1);
    const HttpServer::Request request = server().requests("/quon/lesson/r9/award").first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    QStringList sent;
    const auto items = request.query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (item.first == "trace_id")
            QVERIFY(item.second.startsWith("win_3.2.1_"));
        else
            sent << item.first + "=" + item.second;
    }
    QCOMPARE(sent, query);
    QCOMPARE(items.at(1).first, QStringLiteral("trace_id"));
}

void tst_DefaultBusinessServiceRewards::rewardCountReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    // A QVariantList per signal. A list of one is spelt with its QVariant:
    // QVariantList{QVariantList{...}} is, to some compilers, a copy of the
    // inner list.
    QTest::addColumn<QVariantList>("changes");
    QTest::addColumn<QString>("logged");

    QTest::newRow("array") << QByteArray(
            R"({"status":"ok","data":{"total":9,"count":[{"id":42,"count":2},{"id":"u7"}]}})")
                           << QVariantList{QVariantList{"42", 9, 2, ""},
                                           QVariantList{"u7", 9, 0, ""}}
                           << QString();
    QTest::newRow("one-object-status-text-1")
            << QByteArray(R"({"status":"1","data":{"count":{"id":"u1","count":4}}})")
            << QVariantList{QVariant(QVariantList{"u1", 0, 4, ""})} << QString();
    // Ids past 32 bits keep their value.
    QTest::newRow("wide-ids") << QByteArray(
            R"({"status":"ok","data":{"total":1,"count":[{"id":1099511627776,"count":1},{"id":-5,"count":1}]}})")
                              << QVariantList{QVariantList{"1099511627776", 1, 1, ""},
                                              QVariantList{"-5", 1, 1, ""}}
                              << QString();
    QTest::newRow("skips-entries-without-id") << QByteArray(
            R"({"status":"ok","data":{"total":3,"count":[{},{"count":1},7,{"id":"u2","count":1}]}})")
                                              << QVariantList{QVariant(
                                                         QVariantList{"u2", 3, 1, ""})}
                                              << QString();
    QTest::newRow("numeric-status")
            << QByteArray(R"({"status":1,"data":{"count":[{"id":"u1","count":1}]}})")
            << QVariantList() << "getClassRewardFinished return value:status is not 1";
    QTest::newRow("no-data") << QByteArray(R"({"status":"ok"})") << QVariantList()
                             << "getClassRewardFinished return value:status or data is null";
    QTest::newRow("no-count") << QByteArray(R"({"status":"ok","data":{"total":1}})")
                              << QVariantList()
                              << "getClassRewardFinished return value:count array is null";
    QTest::newRow("count-of-wrong-type")
            << QByteArray(R"({"status":"ok","data":{"count":"u1"}})") << QVariantList()
            << "getClassRewardFinished return value:count param type error";
}

void tst_DefaultBusinessServiceRewards::rewardCountReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, changes);
    QFETCH(QString, logged);
    answer("/quon/lesson/r9/award", body);
    QSignalSpy changed(m_service, &BusinessService::signal_classRewardCountChanged);

    QVERIFY(m_service->getClassReward("r9", kToken, QString()));

    if (!logged.isEmpty()) {
        QTRY_VERIFY(m_bed.log().messages().contains(logged));
    } else {
        QTRY_COMPARE(changed.count(), changes.size());
    }
    QTest::qWait(50);
    QCOMPARE(changed.count(), changes.size());
    for (int i = 0; i < changes.size(); ++i)
        QCOMPARE(changed.at(i), changes.at(i).toList());
}

void tst_DefaultBusinessServiceRewards::turnRequests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("query");

    for (const char *kind : {"podium", "mike"}) {
        QTest::addRow("%s-ordinary", kind)
                << kind << 0 << Fields{{"target_id", "5,6"}} << "target_id=all";
        QTest::addRow("%s-light-weight", kind)
                << kind << 12 << Fields{{"target_id", "5,6"}, {"institution_id", "12"}}
                << "target_id=all&institution_id=12";
    }
}

void tst_DefaultBusinessServiceRewards::turnRequests()
{
    QFETCH(QString, kind);
    QFETCH(int, institutionId);
    QFETCH(Fields, fields);
    QFETCH(QString, query);
    enterClass("teacher", AppModeSmallClass, institutionId);
    const QString path = "/quon/lesson/r9/" + kind;
    answer(path, R"({"data":[]})");
    const bool podium = kind == "podium";

    QVERIFY(podium ? m_service->recordPodium("r9", kToken, {"5", "6"})
                   : m_service->recordMike("r9", kToken, {"5", "6"}));
    QVERIFY(podium ? m_service->getPodium("r9", kToken, QString())
                   : m_service->getMike("r9", kToken, QString()));

    QTRY_COMPARE(server().requests(path).size(), 2);
    for (const HttpServer::Request &request : server().requests(path)) {
        QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
        if (request.method == "POST") {
            Fields sent = BusinessReplies::formFields(request);
            QCOMPARE(sent.takeLast().first, QStringLiteral("trace_id"));
            QCOMPARE(sent, fields);
        } else {
            QCOMPARE(request.query.toString(QUrl::FullyDecoded), query);
        }
    }
}

void tst_DefaultBusinessServiceRewards::turnsOnlyInASmallClassOfMine_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<bool>("getSends");

    QTest::newRow("student") << "student" << int(AppModeSmallClass) << QStringList{"5"} << "r9"
                             << false;
    QTest::newRow("not-small-class")
            << "teacher" << int(AppMode1vs1) << QStringList{"5"} << "r9" << false;
    QTest::newRow("nobody-to-record")
            << "teacher" << int(AppModeSmallClass) << QStringList() << "r9" << true;
    QTest::newRow("unusable-room")
            << "teacher" << int(AppModeSmallClass) << QStringList{"5"} << "../r9" << false;
}

void tst_DefaultBusinessServiceRewards::turnsOnlyInASmallClassOfMine()
{
    QFETCH(QString, userType);
    QFETCH(int, appMode);
    QFETCH(QStringList, targets);
    QFETCH(QString, roomId);
    QFETCH(bool, getSends);
    enterClass(userType, appMode, 0);

    QVERIFY(!m_service->recordPodium(roomId, kToken, targets));
    QVERIFY(!m_service->recordMike(roomId, kToken, targets));
    QCOMPARE(m_service->getPodium(roomId, kToken, QString()), getSends);
    QCOMPARE(m_service->getMike(roomId, kToken, QString()), getSends);

    QCoreApplication::processEvents();
    QTRY_COMPARE(server().requests().size(), getSends ? 2 : 0);
    for (const HttpServer::Request &request : server().requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

void tst_DefaultBusinessServiceRewards::turnReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("counts");

    for (const char *kind : {"podium", "mike"}) {
        QTest::addRow("%s-counts", kind)
                << kind << 200 << QByteArray(R"({"data":[{"user_id":5,"num":2},{"user_id":"s6"}]})")
                << QStringList{"5", "s6"} << QList<int>{2, 0};
        QTest::addRow("%s-empty", kind)
                << kind << 200 << QByteArray(R"({"data":[]})") << QStringList() << QList<int>();
        QTest::addRow("%s-not-json", kind)
                << kind << 200 << QByteArray("<html>") << QStringList() << QList<int>();
        QTest::addRow("%s-network-error", kind)
                << kind << 404 << QByteArray() << QStringList() << QList<int>();
    }
}

void tst_DefaultBusinessServiceRewards::turnReplies()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, counts);
    enterClass("teacher", AppModeSmallClass, 0);
    const QString path = "/quon/lesson/r9/" + kind;
    answer(path, body, status);
    const bool podium = kind == "podium";
    QSignalSpy podiums(m_service, &BusinessService::signal_requestPodiumSuccess);
    QSignalSpy mikes(m_service, &BusinessService::signal_requestMikeSuccess);

    QVERIFY(podium ? m_service->getPodium("r9", kToken, "5")
                   : m_service->getMike("r9", kToken, "5"));

    QTRY_COMPARE(server().requests(path).size(), 1);
    QSignalSpy &mine = podium ? podiums : mikes;
    if (!ids.isEmpty())
        QTRY_COMPARE(mine.count(), 1);
    else
        QTest::qWait(100);
    QCOMPARE((podium ? mikes : podiums).count(), 0);
    QCOMPARE(mine.count(), ids.isEmpty() ? 0 : 1);
    if (ids.isEmpty())
        return;
    QCOMPARE(mine.first().at(0).value<QList<QString>>(), ids);
    QCOMPARE(mine.first().at(1).value<QList<int>>(), counts);
}

QTEST_GUILESS_MAIN(tst_DefaultBusinessServiceRewards)
#include "tst_defaultbusinessservice_rewards.moc"
