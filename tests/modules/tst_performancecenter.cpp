#include "reportrecorder.h"

#include "clientcontext.h"
#include "modules/performance/performancecenter.h"
#include "report/modules/reportnetquality.h"
#include "report/reportmanager/reportmanager.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"

#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr int kLoopMs = 40;
constexpr int kNetworkMs = 100;
constexpr int kTimeoutMs = 10000;

// The machine as the loops see it in a test; GUI thread only.
struct FakeMachine
{
    double cpuRate = 0;
    int residentMb = 0;
    int freeMb = 0;
    uint now = 1000000;
    int cpuReads = 0;
    int memoryReads = 0;
    int clockReads = 0;
};
FakeMachine g_machine;

const PerformanceCenter::Probes kFakeProbes = {
        [] {
            ++g_machine.cpuReads;
            return g_machine.cpuRate;
        },
        [] {
            ++g_machine.memoryReads;
            return g_machine.residentMb;
        },
        [] { return g_machine.freeMb; },
        [] {
            ++g_machine.clockReads;
            return g_machine.now;
        },
};

// The value of a beacon's query key.
QString queryValue(const QString &url, const QString &key)
{
    return QUrlQuery(QUrl(url).query()).queryItemValue(key);
}

} // namespace

class tst_PerformanceCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void levels_data();
    void levels();
    void networkWatchPassesDelaysAndVerdicts();
    void cpuWarning_data();
    void cpuWarning();
    void warningsAtMostEvery300Seconds();
    void memoryWarning_data();
    void memoryWarning();
    void noMemoryReadingsAfterAWarning();
    void loopsFeedTheNetworkQualityReport();
    void busyThreadRaisesTheCpuWarning();
    void startTwiceOrAgainKeepsOneLoop();
    void stopAndStopAllEndTheLoops();

private:
    // A center on the fake machine, levels from the given parameters.
    void makeCenter(const QString &cpuLevel = QString(),
                    const QString &memoryLevel1 = QString(),
                    const QString &memoryLevel2 = QString());

    ClientContext m_context;
    std::unique_ptr<PerformanceCenter> m_center;
    QStringList m_beacons;
};

void tst_PerformanceCenter::initTestCase()
{
    ClientContext::clientContext = &m_context;
    // No beacon leaves the test.
    ReportManager::instance()->setBeaconSink([this](const QString &url) {
        QMetaObject::invokeMethod(this, [this, url] { m_beacons.append(url); });
    });
}

void tst_PerformanceCenter::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
}

void tst_PerformanceCenter::init()
{
    const uint now = g_machine.now;
    g_machine = FakeMachine();
    // Past the gap after any warning of the test before.
    g_machine.now = now + PerformanceCenter::kWarningGapSeconds;
    FrequencyFilter::instance()->reset();
    ReportNetQuality::instance()->resetDelay();
    m_beacons.clear();
}

void tst_PerformanceCenter::cleanup()
{
    m_center.reset();
}

void tst_PerformanceCenter::makeCenter(const QString &cpuLevel,
                                       const QString &memoryLevel1,
                                       const QString &memoryLevel2)
{
    m_context.setParameter("cpuWarningRate", cpuLevel);
    m_context.setParameter("memoryWarningLevel1", memoryLevel1);
    m_context.setParameter("memoryWarningLevel2", memoryLevel2);
    m_center = std::make_unique<PerformanceCenter>();
    m_center->initialize(kNetworkMs, kLoopMs);
    m_center->initPerformanceParams();
    m_center->setProbes(kFakeProbes);
}

void tst_PerformanceCenter::levels_data()
{
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QString>("memory1");
    QTest::addColumn<QString>("memory2");
    QTest::addColumn<QList<int>>("levels");
    const int defaultMemory = PerformanceCenter::kDefaultMemoryWarningLevelMb;
    QTest::newRow("defaults") << ""
                              << ""
                              << ""
                              << QList<int>{PerformanceCenter::kDefaultCpuWarningLevel,
                                            defaultMemory,
                                            defaultMemory};
    QTest::newRow("lower-bounds") << "10"
                                  << "100"
                                  << "100" << QList<int>{20, 300, 500};
    QTest::newRow("taken") << "75"
                           << "1024"
                           << "2048" << QList<int>{75, 1024, 2048};
    QTest::newRow("not-a-number") << "x"
                                  << "y"
                                  << "z" << QList<int>{20, 300, 500};
}

void tst_PerformanceCenter::levels()
{
    QFETCH(QString, cpu);
    QFETCH(QString, memory1);
    QFETCH(QString, memory2);
    QFETCH(QList<int>, levels);
    makeCenter(cpu, memory1, memory2);
    QCOMPARE((QList<int>{m_center->cpuWarningLevel(),
                         m_center->memoryWarningLevel1(),
                         m_center->memoryWarningLevel2()}),
             levels);
}

void tst_PerformanceCenter::networkWatchPassesDelaysAndVerdicts()
{
    makeCenter();
    QSignalSpy verdicts(m_center.get(), &PerformanceCenter::signal_networkQuality);
    m_center->start("network");
    m_center->notifyImDelay(2000);
    QVERIFY(verdicts.wait(kTimeoutMs));
    QCOMPARE(verdicts.first().first().value<NetworkQuality>(), NetworkQualityBad);
    QVERIFY(verdicts.wait(kTimeoutMs)); // every period, also when all is well
    QCOMPARE(verdicts.last().first().value<NetworkQuality>(), NetworkQualityNormal);
    m_center->stop("network");
}

void tst_PerformanceCenter::cpuWarning_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<double>("load");
    QTest::addColumn<bool>("warned");
    QTest::newRow("default-level") << "" << 400.0 << false;
    QTest::newRow("below") << "75" << 74.9 << false;
    QTest::newRow("at-level") << "75" << 75.0 << true;
    QTest::newRow("above-bound") << "10" << 20.5 << true;
    QTest::newRow("reading-failed") << "20" << -1.0 << false;
}

void tst_PerformanceCenter::cpuWarning()
{
    QFETCH(QString, level);
    QFETCH(double, load);
    QFETCH(bool, warned);
    makeCenter(level);
    g_machine.cpuRate = load;
    ReportRecorder reports;
    QSignalSpy warnings(m_center.get(), &PerformanceCenter::signal_cpuHigh);
    m_center->start("cpu"); // the first turn runs at once
    QCOMPARE(g_machine.cpuReads, 1);
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    const QList<QVariantList> keyInfos = reports.arguments("ReportCommonLog::keyInfo");
    if (warned) {
        QCOMPARE(warnings.first().first().toInt(), int(load));
        QCOMPARE(keyInfos, (QList<QVariantList>{{"common", "9", "cpu excede 75 percent"}}));
    } else {
        QVERIFY(keyInfos.isEmpty());
    }
}

void tst_PerformanceCenter::warningsAtMostEvery300Seconds()
{
    makeCenter("20", "300", "500");
    g_machine.cpuRate = 90;
    g_machine.residentMb = 400;
    QSignalSpy cpuWarnings(m_center.get(), &PerformanceCenter::signal_cpuHigh);
    QSignalSpy memoryWarnings(m_center.get(), &PerformanceCenter::signal_memoryHigh);
    m_center->start("cpu");
    m_center->start("memory");
    QCOMPARE(cpuWarnings.size(), 1);
    QCOMPARE(memoryWarnings.size(), 1);

    // A stop and a start do not open the gap again.
    m_center->stopAll();
    g_machine.now += PerformanceCenter::kWarningGapSeconds - 1;
    const int turns = g_machine.clockReads;
    m_center->start("cpu");
    m_center->start("memory");
    QTRY_VERIFY_WITH_TIMEOUT(g_machine.clockReads >= turns + 6, kTimeoutMs);
    QCOMPARE(cpuWarnings.size(), 1);
    QCOMPARE(memoryWarnings.size(), 1);

    g_machine.now += 1;
    QTRY_COMPARE_WITH_TIMEOUT(cpuWarnings.size(), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(memoryWarnings.size(), 2, kTimeoutMs);
}

void tst_PerformanceCenter::memoryWarning_data()
{
    QTest::addColumn<QString>("level1");
    QTest::addColumn<QString>("level2");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("code");
    QTest::newRow("default-levels") << ""
                                    << "" << 90000 << "";
    QTest::newRow("below-level-1") << "1024"
                                   << "2048" << 1023 << "";
    QTest::newRow("at-level-1") << "1024"
                                << "2048" << 1024 << "10";
    QTest::newRow("between") << "1024"
                             << "2048" << 2047 << "10";
    QTest::newRow("at-level-2") << "1024"
                                << "2048" << 2048 << "11";
    QTest::newRow("levels-crossed") << "2048"
                                    << "600" << 3000 << "11";
}

void tst_PerformanceCenter::memoryWarning()
{
    QFETCH(QString, level1);
    QFETCH(QString, level2);
    QFETCH(int, used);
    QFETCH(QString, code);
    makeCenter(QString(), level1, level2);
    g_machine.residentMb = used;
    ReportRecorder reports;
    QSignalSpy warnings(m_center.get(), &PerformanceCenter::signal_memoryHigh);
    m_center->start("memory");
    const QList<QVariantList> keyInfos = reports.arguments("ReportCommonLog::keyInfo");
    if (code.isEmpty()) {
        QVERIFY(warnings.isEmpty());
        QVERIFY(keyInfos.isEmpty());
        return;
    }
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first().first().toInt(), used);
    QCOMPARE(keyInfos.size(), 1);
    QCOMPARE(keyInfos.first().at(1).toString(), code);
    QCOMPARE(keyInfos.first().at(2).toString(),
             code == "10" ? QString("memery usage is high")
                          : QString("memery usage too high,must exit"));
}

void tst_PerformanceCenter::noMemoryReadingsAfterAWarning()
{
    makeCenter(QString(), "300", "500");
    g_machine.residentMb = 350;
    QSignalSpy warnings(m_center.get(), &PerformanceCenter::signal_memoryHigh);
    m_center->start("memory");
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(g_machine.memoryReads, 1);
    QTRY_VERIFY_WITH_TIMEOUT(g_machine.clockReads >= 4, kTimeoutMs); // three more turns
    QCOMPARE(g_machine.memoryReads, 1);
}

void tst_PerformanceCenter::loopsFeedTheNetworkQualityReport()
{
    makeCenter();
    g_machine.cpuRate = 42.7;
    g_machine.residentMb = 700;
    g_machine.freeMb = 3000;
    m_center->start("cpu");
    m_center->start("memory");
    QTRY_VERIFY_WITH_TIMEOUT(g_machine.cpuReads >= 3 && g_machine.memoryReads >= 3, kTimeoutMs);
    m_center->stopAll();
    ReportNetQuality::instance()->reportQuality();
    QTRY_COMPARE_WITH_TIMEOUT(m_beacons.size(), 1, kTimeoutMs);
    const QString beacon = m_beacons.first();
    QVERIFY(beacon.contains("netQuality.gif?"));
    QCOMPARE(queryValue(beacon, "cpu_usage"), QString("42"));
    QCOMPARE(queryValue(beacon, "mem_usage"), QString("700"));
    QCOMPARE(queryValue(beacon, "mem_free"), QString("3000"));
}

void tst_PerformanceCenter::busyThreadRaisesTheCpuWarning()
{
    makeCenter("20");
    PerformanceCenter::Probes probes = PerformanceCenter::systemProbes();
    probes.nowSeconds = kFakeProbes.nowSeconds; // the gap of earlier tests stays theirs
    m_center->setProbes(probes);
    std::atomic_bool busy{true};
    std::thread spinner([&busy] {
        volatile quint64 spins = 0;
        while (busy.load(std::memory_order_relaxed))
            spins = spins + 1;
    });
    QSignalSpy warnings(m_center.get(), &PerformanceCenter::signal_cpuHigh);
    m_center->start("cpu");
    // Generous: on a loaded machine the spinner gets only part of a core.
    const bool warned = QTest::qWaitFor([&] { return !warnings.isEmpty(); }, 30000);
    busy = false;
    spinner.join();
    QVERIFY(warned);
    QVERIFY(warnings.first().first().toInt() >= 20);
}

void tst_PerformanceCenter::startTwiceOrAgainKeepsOneLoop()
{
    makeCenter();
    m_center->start("memory"); // the reference: one turn per period
    m_center->start("cpu");
    m_center->start("cpu");
    QCOMPARE(g_machine.cpuReads, 1);
    // Stopped and started within a period: still one loop.
    m_center->stop("cpu");
    m_center->start("cpu");
    QCOMPARE(m_center->runningWatches(), (QStringList{"memory", "cpu"}));
    const int cpuStart = g_machine.cpuReads;
    const int memoryStart = g_machine.memoryReads;
    QTRY_VERIFY_WITH_TIMEOUT(g_machine.memoryReads >= memoryStart + 10, kTimeoutMs);
    const int cpuTurns = g_machine.cpuReads - cpuStart;
    const int memoryTurns = g_machine.memoryReads - memoryStart;
    QVERIFY2(cpuTurns <= memoryTurns + 2,
             qPrintable(QString("%1 processor turns for %2 memory turns")
                                .arg(cpuTurns)
                                .arg(memoryTurns)));
}

void tst_PerformanceCenter::stopAndStopAllEndTheLoops()
{
    makeCenter();
    QSignalSpy verdicts(m_center.get(), &PerformanceCenter::signal_networkQuality);
    m_center->start("cpu");
    m_center->start("memory");
    m_center->start("network");
    m_center->start("gpu"); // recorded only
    QCOMPARE(m_center->runningWatches(), (QStringList{"cpu", "memory", "network", "gpu"}));

    m_center->stop("cpu");
    const int cpuReads = g_machine.cpuReads;
    const int memoryReads = g_machine.memoryReads;
    QTRY_VERIFY_WITH_TIMEOUT(g_machine.memoryReads >= memoryReads + 3, kTimeoutMs);
    QCOMPARE(g_machine.cpuReads, cpuReads);
    QVERIFY(verdicts.wait(kTimeoutMs));

    m_center->stopAll();
    QVERIFY(m_center->runningWatches().isEmpty());
    const FakeMachine before = g_machine;
    const int verdictCount = verdicts.size();
    // Nothing can arrive: watch for a few periods of both kinds.
    QTest::qWait(3 * kNetworkMs);
    QCOMPARE(g_machine.clockReads, before.clockReads);
    QCOMPARE(g_machine.memoryReads, before.memoryReads);
    QCOMPARE(verdicts.size(), verdictCount);
}

QTEST_GUILESS_MAIN(tst_PerformanceCenter)
#include "tst_performancecenter.moc"
