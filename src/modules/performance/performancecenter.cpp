#include "performancecenter.h"

#include "clientcontext.h"
#include "modules/performance/defaultnetworkqualitypolicy.h"

namespace {

// A level from a parameter: empty text keeps it, anything else is read as a
// number (0 when it is none) and raised to the lower bound.
void readLevel(const char *key, int lowerBound, int &level)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString text = context ? context->getParameter(QLatin1String(key)) : QString();
    if (!text.isEmpty())
        level = qMax(text.toInt(), lowerBound);
}

} // namespace

PerformanceCenter::~PerformanceCenter()
{
    if (center == this)
        center = nullptr;
}

void PerformanceCenter::initialize(int networkPeriodMs)
{
    // Lives until the process ends, like the center itself.
    m_networkPolicy = new DefaultNetworkQualityPolicy(networkPeriodMs);
    m_cpuWarningLevel = kDefaultCpuWarningLevel;
    m_memoryWarningLevel1 = kDefaultMemoryWarningLevelMb;
    m_memoryWarningLevel2 = kDefaultMemoryWarningLevelMb;
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
    connect(m_networkPolicy,
            &NetworkQualityPolicy::signal_qualityUpdated,
            this,
            &PerformanceCenter::signal_networkQuality);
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
