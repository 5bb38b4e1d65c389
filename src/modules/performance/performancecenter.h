#pragma once

#include "modules/performance/networkqualitypolicy.h"

#include <QObject>

/*
 * Watches the program's load and the network quality during a class and
 * raises warnings the class board turns into tips. Made by its first user
 * when center is null; initialize() must run before anything else. GUI thread.
 */
class PerformanceCenter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PerformanceCenter() override;

    static inline PerformanceCenter *center = nullptr;

    // Creates the network-quality policy (kept for the whole run) and passes its
    // verdicts on as signal_networkQuality. Levels high enough to never warn.
    // Tests shorten the policy's judging period.
    void initialize(int networkPeriodMs = 30000);
    // The warning levels from the class's parameters, with lower bounds; then
    // the policy's own reference values.
    void initPerformanceParams();
    // A measured round trip of the message channel's keep-alive.
    void notifyImDelay(int delayMs);

    static constexpr int kDefaultCpuWarningLevel = 800;
    static constexpr int kDefaultMemoryWarningLevelMb = 10485760;

    int cpuWarningLevel() const { return m_cpuWarningLevel; }
    int memoryWarningLevel1() const { return m_memoryWarningLevel1; }
    int memoryWarningLevel2() const { return m_memoryWarningLevel2; }
    NetworkQualityPolicy *networkPolicy() const { return m_networkPolicy; }

signals:
    void signal_cpuHigh(int loadPercent);
    void signal_memoryHigh(int residentMb);
    void signal_networkQuality(NetworkQuality quality);

private:
    NetworkQualityPolicy *m_networkPolicy = nullptr;
    int m_cpuWarningLevel = kDefaultCpuWarningLevel;
    int m_memoryWarningLevel1 = kDefaultMemoryWarningLevelMb;
    int m_memoryWarningLevel2 = kDefaultMemoryWarningLevelMb;
};
