#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "modules/performance/defaultnetworkqualitypolicy.h"
#include "notificationcenter.h"

#include <QtTest>

namespace {

constexpr int kTestPeriodMs = 100;

using Qos = QStringList;

} // namespace

class tst_NetworkQualityPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void verdict_data();
    void verdict();
    void referenceParameters_data();
    void referenceParameters();
    void samplesOnlyWhileStarted();
    void onlineStateReachesHub();

private:
    // The first verdict after the samples.
    int judge(DefaultNetworkQualityPolicy &policy, const QList<int> &delays, const Qos &qos);

    ClientContext m_context;
};

void tst_NetworkQualityPolicy::initTestCase()
{
    ClientContext::clientContext = &m_context;
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
}

void tst_NetworkQualityPolicy::init()
{
    for (const char *key :
         {"badDelay", "badFpsRatio", "badLostRate", "badDelayRatio", "badLostRateRatio"})
        m_context.setParameter(key, QString());
}

int tst_NetworkQualityPolicy::judge(DefaultNetworkQualityPolicy &policy,
                                    const QList<int> &delays,
                                    const Qos &qos)
{
    QSignalSpy verdicts(&policy, &NetworkQualityPolicy::signal_qualityUpdated);
    policy.start();
    for (int delay : delays)
        policy.pushImDelay(delay);
    for (const QString &record : qos)
        emit StreamContext::signalObject()->signal_streamQosUpdated("s1", record);
    if (!verdicts.wait(5 * kTestPeriodMs))
        return -1;
    policy.stop();
    return verdicts.first().first().value<NetworkQuality>();
}

void tst_NetworkQualityPolicy::verdict_data()
{
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<Qos>("qos");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no-samples") << QList<int>{} << Qos{} << 0 << false;
    QTest::newRow("delay-at-limit") << QList<int>{1500, 1500} << Qos{} << 0 << false;
    QTest::newRow("delay-over-limit") << QList<int>{1501} << Qos{} << 3 << true;
    QTest::newRow("one-bad-of-three") << QList<int>{1501, 10, 10} << Qos{} << 3 << true;
    QTest::newRow("one-bad-of-four") << QList<int>{1501, 10, 10, 10} << Qos{} << 0 << false;
    QTest::newRow("loss-at-limit") << QList<int>{} << Qos{R"({"upLostRate":20})"} << 0 << false;
    QTest::newRow("loss-over-limit") << QList<int>{} << Qos{R"({"upLostRate":21})"} << 3 << true;
}

void tst_NetworkQualityPolicy::verdict()
{
    QFETCH(QList<int>, delays);
    QFETCH(Qos, qos);
    QFETCH(int, quality);
    QFETCH(bool, logged);
    DefaultNetworkQualityPolicy policy(kTestPeriodMs);
    LogCapture log;
    QCOMPARE(judge(policy, delays, qos), quality);
    QCOMPARE(log.contains("DefaultNetworkQualityPolicy::timerEvent: delayIsBad="), logged);
}

void tst_NetworkQualityPolicy::referenceParameters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<Qos>("qos");
    QTest::addColumn<int>("quality");
    QTest::newRow("bad-delay-raised-to-50") << "badDelay"
                                            << "20" << QList<int>{51} << Qos{} << 3;
    QTest::newRow("bad-delay-50-not-bad") << "badDelay"
                                          << "20" << QList<int>{50} << Qos{} << 0;
    QTest::newRow("bad-delay-cut-to-5000") << "badDelay"
                                           << "9000" << QList<int>{5001} << Qos{} << 3;
    QTest::newRow("bad-delay-not-a-number") << "badDelay"
                                            << "x" << QList<int>{51} << Qos{} << 3;
    QTest::newRow("bad-loss-raised-to-1") << "badLostRate"
                                          << "0" << QList<int>{} << Qos{R"({"upLostRate":2})"} << 3;
    QTest::newRow("delay-ratio-0") << "badDelayRatio"
                                   << "0" << QList<int>{1501, 1, 1, 1, 1} << Qos{} << 3;
}

void tst_NetworkQualityPolicy::referenceParameters()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QList<int>, delays);
    QFETCH(Qos, qos);
    QFETCH(int, quality);
    m_context.setParameter(key, value);
    DefaultNetworkQualityPolicy policy(kTestPeriodMs);
    policy.initReferenceParams();
    QCOMPARE(judge(policy, delays, qos), quality);
}

void tst_NetworkQualityPolicy::samplesOnlyWhileStarted()
{
    DefaultNetworkQualityPolicy policy(kTestPeriodMs);
    policy.pushImDelay(5000); // stopped: dropped
    QCOMPARE(judge(policy, {}, {}), 0);
    policy.start();
    policy.pushImDelay(5000);
    policy.stop(); // a fresh period after the next start
    QCOMPARE(judge(policy, {}, {}), 0);
}

void tst_NetworkQualityPolicy::onlineStateReachesHub()
{
    DefaultNetworkQualityPolicy policy(kTestPeriodMs);
    QSignalSpy hub(NotificationCenter::instance(), &NotificationCenter::signal_networkStateChanged);
    LogCapture log;
    policy.onNetworkStateChanged(false);
    QCOMPARE(hub.size(), 1);
    QCOMPARE(hub.first().first().toBool(), false);
    QVERIFY(log.contains("DefaultNetworkQualityPolicy::onNetworkStateChanged: connected=false"));
}

QTEST_GUILESS_MAIN(tst_NetworkQualityPolicy)
#include "tst_networkqualitypolicy.moc"
