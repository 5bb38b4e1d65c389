#pragma once

#include "modules/performance/networkqualitypolicy.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

/*
 * Watches the program's load and the network quality during a class and
 * raises warnings the class board turns into tips. Made by its first user
 * when center is null; initialize() must run before anything else. GUI thread.
 *
 * Watches by name: "cpu" samples the processor load and "memory" the memory
 * every loop period (5000 ms), "network" runs the network-quality policy.
 * A warning of a kind comes at most once every 300 s, across stops and
 * starts.
 */
class PerformanceCenter : public QObject
{
    Q_OBJECT

public:
    // Where the loops read the machine and the time; tests put their own in place.
    struct Probes
    {
        double (*cpuRate)();       // percent of one core, -1 when unknown
        int (*residentMemoryMb)(); // this process
        int (*freeMemoryMb)();     // the machine
        uint (*nowSeconds)();      // seconds since the epoch
    };

    explicit PerformanceCenter(QObject *parent = nullptr);
    ~PerformanceCenter() override;

    static inline PerformanceCenter *center = nullptr;
    // The center, made on first use as a child of the application.
    static PerformanceCenter *instance();
    static Probes systemProbes();

    static constexpr int kDefaultLoopPeriodMs = 5000;
    static constexpr int kDefaultNetworkPeriodMs = 30000;
    static constexpr uint kWarningGapSeconds = 300;

    // Creates the network-quality policy (once; it lives as long as this
    // object) and passes its verdicts on as signal_networkQuality. Levels high
    // enough to never warn. Tests shorten the periods.
    void initialize(int networkPeriodMs = kDefaultNetworkPeriodMs,
                    int loopPeriodMs = kDefaultLoopPeriodMs);
    // The warning levels from the class's parameters, with lower bounds; then
    // the policy's own reference values.
    void initPerformanceParams();
    // A measured round trip of the message channel's keep-alive.
    void notifyImDelay(int delayMs);

    // "cpu" and "memory" take their first sample at once; "network" starts
    // the policy. A name already running is left alone; other names are only
    // recorded.
    void start(const QString &name);
    // The loop of that name takes no further sample; "network" stops the
    // policy whether it ran or not.
    void stop(const QString &name);
    void stopAll();

    void setProbes(const Probes &probes) { m_probes = probes; }

    static constexpr int kDefaultCpuWarningLevel = 800;
    static constexpr int kDefaultMemoryWarningLevelMb = 10485760;

    int cpuWarningLevel() const { return m_cpuWarningLevel; }
    int memoryWarningLevel1() const { return m_memoryWarningLevel1; }
    int memoryWarningLevel2() const { return m_memoryWarningLevel2; }
    NetworkQualityPolicy *networkPolicy() const { return m_networkPolicy; }
    QStringList runningWatches() const { return m_runningWatches; }

signals:
    void signal_cpuHigh(int loadPercent);
    void signal_memoryHigh(int residentMb);
    void signal_networkQuality(NetworkQuality quality);

private:
    // One turn of each loop; the loop's timer brings the next.
    void loopCPU();
    void loopMemory();
    void scheduleNextTurn(QTimer &timer, const QString &name);

    QStringList m_runningWatches;
    NetworkQualityPolicy *m_networkPolicy = nullptr;
    int m_cpuWarningLevel = kDefaultCpuWarningLevel;
    int m_memoryWarningLevel1 = kDefaultMemoryWarningLevelMb;
    int m_memoryWarningLevel2 = kDefaultMemoryWarningLevelMb;
    Probes m_probes;
    // Each loop has one timer: a watch stopped and started again within a
    // period still samples once per period.
    QTimer m_cpuTimer;
    QTimer m_memoryTimer;

    // Shared by every center, so a new class within 300 s of a warning gets
    // no new warning of that kind.
    static inline uint s_lastCpuWarning = 0;
    static inline uint s_lastMemoryWarning = 0;
};
