#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "recordingchannel.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/classreward/classreward.h"
#include "view/mainwindow.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("teacher-SECRET-token");
const QString kAward = QStringLiteral("/quon/lesson/r9/new/award");
const QByteArray kThreeRewarded = R"({"status":0,"data":{"data":[
        {"targetid":"101","currentcnt":1,"rcnt":1},
        {"targetid":"102","currentcnt":2,"rcnt":2},
        {"targetid":"103","currentcnt":3,"rcnt":3}]}})";

using Codes = QList<int>;

} // namespace

// The teacher's rewards against a business server on the loopback, with the
// class broadcast handed to the message channel.
class tst_ClassReward : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void throttle_data();
    void throttle();
    void refusals_data();
    void refusals();
    void channelDownShowsItsOwnTip();
    void recordedRewardIsBroadcastWithOneAnimation();
    void serverFailureIsReported();
    void countRequests_data();
    void countRequests();
    void classCountSignalsOnlyChanges();

private:
    HttpServer &server() { return m_bed.server(); }
    void answerAwards(const QByteArray &body, int status = 200);
    // The class "r9" with students A, B and C, in the app mode.
    void enterClass(int appMode, int status = 2);

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_teacher;
    std::unique_ptr<ClassReward> m_reward;
    RecordingChannel *m_channel = nullptr;
};

void tst_ClassReward::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    qRegisterMetaType<ClassReward::ClassRewardErrorCode>();
    QVERIFY(m_bed.start());
    m_channel = RecordingChannel::enter(MsgChannelManager::instance(), true);
    QVERIFY(m_channel);
}

void tst_ClassReward::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_teacher = std::make_unique<User>("t1", "Tess", "", "teacher", kToken, "", "");
    m_context->currentUser = m_teacher.get();
    m_context->runTimeState->setMsgChannelConnect(true);
    m_channel->clear();
}

void tst_ClassReward::cleanup()
{
    m_reward.reset();
    m_context->currentUser = nullptr;
    m_teacher.reset();
}

void tst_ClassReward::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({kToken}), QStringList());
}

void tst_ClassReward::answerAwards(const QByteArray &body, int status)
{
    BusinessTestBed::answer(server(), kAward, body, status);
}

void tst_ClassReward::enterClass(int appMode, int status)
{
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"r9"})"));
    m_context->currentClass->status = status;
    m_context->appMode = appMode;
    UserManager::soleInstance->setStudents({{{"id", "101"}}, {{"id", "102"}}, {{"id", "103"}}},
                                           UserManager::OrderAsGiven);
    m_reward = std::make_unique<ClassReward>(appMode);
}

void tst_ClassReward::throttle_data()
{
    // Each step rewards the listed students; a leading "*" rewards them all.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Codes>("codes");

    QTest::newRow("same student at once") << QStringList{"101", "101"} << Codes{0, 1};
    QTest::newRow("another student") << QStringList{"101", "102"} << Codes{0, 0};
    QTest::newRow("reward-all neither throttled nor throttling")
            << QStringList{"101", "*101,102,103", "101"} << Codes{0, 0, 0};
    QTest::newRow("several students throttle by the first")
            << QStringList{"102,103", "102", "103"} << Codes{0, 1, 0};
}

void tst_ClassReward::throttle()
{
    QFETCH(QStringList, steps);
    QFETCH(Codes, codes);
    enterClass(AppModeSmallClass);
    answerAwards(kThreeRewarded);
    QSignalSpy failures(m_reward.get(), &ClassReward::onSendRewardFailed);

    Codes results;
    for (QString step : steps) {
        const bool all = step.startsWith('*');
        const QStringList ids = step.remove('*').split(',');
        results << (ids.size() == 1 && !all ? m_reward->reward(ids.first(), 2)
                                            : m_reward->reward(ids, 2, all));
    }

    QCOMPARE(results, codes);
    const int sent = int(codes.count(0));
    QTRY_COMPARE(server().requests(kAward).size(), sent);
    QCOMPARE(failures.count(), codes.size() - sent);
    for (const QList<QVariant> &failure : failures)
        QCOMPARE(failure.first().value<ClassReward::ClassRewardErrorCode>(),
                 ClassReward::RewardTooFrequent);
}

void tst_ClassReward::refusals_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("signalled");

    QTest::newRow("large class") << int(AppModeLargeClass) << QStringList{"101"} << 1 << 3 << true;
    QTest::newRow("nobody") << int(AppMode1vsN) << QStringList{} << 1 << 3 << true;
    QTest::newRow("no items") << int(AppMode1vsN) << QStringList{"101", "102"} << 0 << 4 << true;
    QTest::newRow("not a student") << int(AppMode1vs1) << QStringList{"t1"} << 1 << 6 << false;
}

void tst_ClassReward::refusals()
{
    QFETCH(int, appMode);
    QFETCH(QStringList, ids);
    QFETCH(int, count);
    QFETCH(int, code);
    QFETCH(bool, signalled);
    enterClass(appMode);
    answerAwards(kThreeRewarded);
    QSignalSpy failures(m_reward.get(), &ClassReward::onSendRewardFailed);

    const int result = ids.size() == 1 ? m_reward->reward(ids.first(), count)
                                       : m_reward->reward(ids, count, false);

    QCOMPARE(result, code);
    QCOMPARE(failures.count(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(int(failures.first().first().value<ClassReward::ClassRewardErrorCode>()), code);
    // Nothing went out, yet another student is rewarded at once.
    if (code != ClassReward::RewardNotSupported) {
        QCOMPARE(m_reward->reward({"103"}, 1, false), ClassReward::RewardOk);
        QTRY_COMPARE(server().requests(kAward).size(), 1);
    } else {
        QVERIFY(server().requests(kAward).isEmpty());
    }
}

void tst_ClassReward::channelDownShowsItsOwnTip()
{
    enterClass(AppModeSmallClass);
    answerAwards(kThreeRewarded);
    m_context->runTimeState->setMsgChannelConnect(false);
    loadShippedUiTables(QStringLiteral("en"));
    // Tips show over the main window.
    MainWindow mainWindow;
    DialogAnswerer answerer;
    ReportRecorder reports;
    QSignalSpy failures(m_reward.get(), &ClassReward::onSendRewardFailed);

    QCOMPARE(m_reward->reward("101", 1), ClassReward::RewardChannelDisconnected);

    QCOMPARE(answerer.texts(),
             QStringList{QStringLiteral("Reconnecting, please give the reward again later")});
    QCOMPARE(failures.count(), 0);
    QCOMPARE(reports.arguments("ReportCommonLog::info"),
             QList<QVariantList>{{QStringLiteral("reward-but-channel-disconnect")}});
    // Not remembered as given: once back, the same student is rewarded at once.
    m_context->runTimeState->setMsgChannelConnect(true);
    QCOMPARE(m_reward->reward("101", 1), ClassReward::RewardOk);
}

void tst_ClassReward::recordedRewardIsBroadcastWithOneAnimation()
{
    enterClass(AppModeSmallClass);
    answerAwards(kThreeRewarded);
    QSignalSpy fired(m_reward.get(), &ClassReward::onRewardFired);

    QCOMPARE(m_reward->reward({"101", "102", "103"}, 3, true), ClassReward::RewardOk);

    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.first().at(0).value<QList<QString>>(), (QList<QString>{"101", "102", "103"}));
    QCOMPARE(fired.first().at(1).toInt(), 3);
    const QString animationId = fired.first().at(2).toString();
    QVERIFY2(QStringList({"0", "1", "2"}).contains(animationId), qPrintable(animationId));

    QCOMPARE(m_channel->rewards.size(), 1);
    QCOMPARE(m_channel->rewards.first().type, QStringLiteral("award_new"));
    QVERIFY(m_channel->rewards.first().target.isEmpty());
    const QJsonArray entries = QJsonDocument::fromJson(m_channel->rewards.first().message.toUtf8())
                                       .object()
                                       .value("data")
                                       .toArray();
    QCOMPARE(entries.size(), 3);
    for (const QJsonValue &entry : entries)
        QCOMPARE(entry.toObject().value("animation_id").toString(), animationId);
    QCOMPARE(entries.at(2).toObject().value("targetid").toString(), QStringLiteral("103"));
}

void tst_ClassReward::serverFailureIsReported()
{
    enterClass(AppMode1vsN);
    answerAwards(R"({"status":0,"message":"busy"})", 500);
    QSignalSpy failures(m_reward.get(), &ClassReward::onSendRewardFailed);
    QSignalSpy fired(m_reward.get(), &ClassReward::onRewardFired);

    QCOMPARE(m_reward->reward("102", 1), ClassReward::RewardOk);

    QTRY_COMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().value<ClassReward::ClassRewardErrorCode>(),
             ClassReward::RewardNetError);
    QCOMPARE(fired.count(), 0);
    QVERIFY(m_channel->rewards.isEmpty());
}

void tst_ClassReward::countRequests_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path"); // empty: nothing asked
    QTest::addColumn<QString>("targetQuery");

    QTest::newRow("whole class") << "r9" << 2 << 0 << ""
                                 << "/quon/lesson/r9/award"
                                 << "all";
    QTest::newRow("one student") << "r9" << 3 << 0 << "102"
                                 << "/quon/lesson/r9/award"
                                 << "102";
    // The class id stays one path segment whatever it holds.
    QTest::newRow("id with spaces") << "r 9+x" << 2 << 0 << ""
                                    << "/quon/lesson/r 9+x/award"
                                    << "all";
    QTest::newRow("id leaving its segment") << "r9/../x" << 2 << 0 << ""
                                            << ""
                                            << "";
    QTest::newRow("waiting class") << "r9" << 1 << 0 << ""
                                   << ""
                                   << "";
    QTest::newRow("waiting class, one student") << "r9" << 1 << 0 << "102"
                                                << ""
                                                << "";
    QTest::newRow("experience lesson, one student") << "r9" << 2 << 2 << "102"
                                                    << ""
                                                    << "";
}

void tst_ClassReward::countRequests()
{
    QFETCH(QString, classId);
    QFETCH(int, status);
    QFETCH(int, lessonType);
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(QString, targetQuery);
    m_context->currentClass = new ClassEntry(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"id", classId}}).toJson(QJsonDocument::Compact)));
    m_context->currentClass->status = status;
    m_context->currentClass->lessonType = lessonType;
    m_reward = std::make_unique<ClassReward>(AppModeSmallClass);

    if (target.isEmpty())
        QCOMPARE(m_reward->getRewardFromServer(), !path.isEmpty());
    else
        m_reward->getRewardCount(target);
    // A request made afterwards shows whether one went out before it.
    QVERIFY(m_context->businessService->getClassReward("after", kToken, "9"));

    const QString afterwards = QStringLiteral("/quon/lesson/after/award");
    QTRY_VERIFY(!server().requests(afterwards).isEmpty());
    // The two requests may go on two connections and arrive in either order.
    if (!path.isEmpty())
        QTRY_VERIFY(!server().requests(path).isEmpty());
    QList<HttpServer::Request> asked;
    for (const HttpServer::Request &request : server().requests()) {
        if (request.path != afterwards)
            asked.append(request);
    }
    QCOMPARE(asked.size(), path.isEmpty() ? 0 : 1);
    if (path.isEmpty())
        return;
    QCOMPARE(asked.first().path, path);
    QCOMPARE(asked.first().query.queryItemValue("target_id"), targetQuery);
}

void tst_ClassReward::classCountSignalsOnlyChanges()
{
    enterClass(AppMode1vs1);
    QSignalSpy changes(m_reward.get(), &ClassReward::onRewardCountChanged);

    emit m_context->businessService->signal_getClassReward(0);
    emit m_context->businessService->signal_getClassReward(1000);
    emit m_context->businessService->signal_getClassReward(1000);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toInt(), 1000);
    // At the one-to-one limit every reward is refused.
    QCOMPARE(m_reward->reward("101", 1), ClassReward::RewardMaxReached);
}

QTEST_MAIN(tst_ClassReward)
#include "tst_classreward.moc"
