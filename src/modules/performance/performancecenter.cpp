#include "performancecenter.h"

#include "clientcontextaccess.h"
#include "modules/performance/defaultnetworkqualitypolicy.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportnetquality.h"
#include "utils/mac/machelper.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

const QString kCpu = QStringLiteral("cpu");
const QString kMemory = QStringLiteral("memory");
const QString kNetwork = QStringLiteral("network");

// A level from a parameter: empty text keeps it, anything else is read as a
// number (0 when it is none) and raised to the lower bound.
void readLevel(const char *key, int lowerBound, int &level)
{
    const QString text = appcontext::parameter(key);
    if (!text.isEmpty())
        level = qMax(text.toInt(), lowerBound);
}

uint systemSeconds()
{
    return QDateTime::currentDateTime().toTime_t();
}

// Whether a warning last given at lastWarning may be given again now; unsigned,
// so a clock set back does not silence warnings for good.
bool warningDue(uint lastWarning, uint now)
{
    return now - lastWarning >= PerformanceCenter::kWarningGapSeconds;
}

} // namespace

PerformanceCenter *PerformanceCenter::instance()
{
    if (!center)
        center = new PerformanceCenter(QCoreApplication::instance());
    return center;
}

PerformanceCenter::PerformanceCenter(QObject *parent)
    : QObject(parent)
    , m_probes(systemProbes())
{
    for (QTimer *timer : {&m_cpuTimer, &m_memoryTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(kDefaultLoopPeriodMs);
    }
    connect(&m_cpuTimer, &QTimer::timeout, this, &PerformanceCenter::loopCPU);
    connect(&m_memoryTimer, &QTimer::timeout, this, &PerformanceCenter::loopMemory);
}

PerformanceCenter::~PerformanceCenter()
{
    if (center == this)
        center = nullptr;
}

PerformanceCenter::Probes PerformanceCenter::systemProbes()
{
    return {&machelper::GetCpuRate,
            &machelper::GetMemeoryOccupy,
            &machelper::getVirtualFreeMemery,
            &systemSeconds};
}

void PerformanceCenter::initialize(int networkPeriodMs, int loopPeriodMs)
{
    // The context may be initialised again in one run: the policy is made once
    // and, as this object's child, goes with it.
    if (!m_networkPolicy) {
        m_networkPolicy = new DefaultNetworkQualityPolicy(networkPeriodMs, this);
        connect(m_networkPolicy,
                &NetworkQualityPolicy::signal_qualityUpdated,
                this,
                &PerformanceCenter::signal_networkQuality);
    }
    m_cpuTimer.setInterval(loopPeriodMs);
    m_memoryTimer.setInterval(loopPeriodMs);
    m_cpuWarningLevel = kDefaultCpuWarningLevel;
    m_memoryWarningLevel1 = kDefaultMemoryWarningLevelMb;
    m_memoryWarningLevel2 = kDefaultMemoryWarningLevelMb;
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
}

void PerformanceCenter::initPerformanceParams()
{
    readLevel("cpuWarningRate", 20, m_cpuWarningLevel);
    readLevel("memoryWarningLevel1", 300, m_memoryWarningLevel1);
    readLevel("memoryWarningLevel2", 500, m_memoryWarningLevel2);
    if (m_networkPolicy)
        m_networkPolicy->initReferenceParams();
}

void PerformanceCenter::notifyImDelay(int delayMs)
{
    if (m_networkPolicy)
        m_networkPolicy->pushImDelay(delayMs);
}

void PerformanceCenter::start(const QString &name)
{
    if (m_runningWatches.contains(name))
        return;
    m_runningWatches.append(name);
    if (name == kCpu)
        loopCPU();
    else if (name == kMemory)
        loopMemory();
    else if (name == kNetwork && m_networkPolicy)
        m_networkPolicy->start();
}

void PerformanceCenter::stop(const QString &name)
{
    m_runningWatches.removeOne(name);
    if (name == kCpu)
        m_cpuTimer.stop();
    else if (name == kMemory)
        m_memoryTimer.stop();
    else if (name == kNetwork && m_networkPolicy)
        m_networkPolicy->stop();
}

void PerformanceCenter::stopAll()
{
    m_runningWatches.clear();
    m_cpuTimer.stop();
    m_memoryTimer.stop();
    if (m_networkPolicy)
        m_networkPolicy->stop();
}

// A warning's receiver may have stopped the watch meanwhile.
void PerformanceCenter::scheduleNextTurn(QTimer &timer, const QString &name)
{
    if (m_runningWatches.contains(name))
        timer.start();
}

void PerformanceCenter::loopCPU()
{
    if (!m_runningWatches.contains(kCpu))
        return;
    const int load = int(m_probes.cpuRate());
    ReportNetQuality::instance()->updateCPUUsage(load);
    const uint now = m_probes.nowSeconds();
    if (warningDue(s_lastCpuWarning, now) && load >= m_cpuWarningLevel) {
        s_lastCpuWarning = now;
        emit signal_cpuHigh(load);
        // The same text whatever the level is: the report server knows it so.
        ReportCommonLog::keyInfo(QStringLiteral("common"),
                                 QStringLiteral("9"),
                                 QStringLiteral("cpu excede 75 percent"));
    }
    scheduleNextTurn(m_cpuTimer, kCpu);
}

void PerformanceCenter::loopMemory()
{
    if (!m_runningWatches.contains(kMemory))
        return;
    const uint now = m_probes.nowSeconds();
    // After a warning the figures are neither read nor reported for 300 s.
    if (warningDue(s_lastMemoryWarning, now)) {
        const int used = m_probes.residentMemoryMb();
        const int free = m_probes.freeMemoryMb();
        ReportNetQuality *quality = ReportNetQuality::instance();
        quality->updateMemeryUsage(used);
        quality->updateVirtualMemeryFree(free);
        if (used >= m_memoryWarningLevel1) {
            s_lastMemoryWarning = now;
            emit signal_memoryHigh(used);
            if (used < m_memoryWarningLevel2)
                ReportCommonLog::keyInfo(QStringLiteral("common"),
                                         QStringLiteral("10"),
                                         QStringLiteral("memery usage is high"));
            else
                ReportCommonLog::keyInfo(QStringLiteral("common"),
                                         QStringLiteral("11"),
                                         QStringLiteral("memery usage too high,must exit"));
        }
    }
    scheduleNextTurn(m_memoryTimer, kMemory);
}
