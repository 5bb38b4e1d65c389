#include "reportnetquality.h"

#include "report/reportanswers.h"
#include "report/reportmanager/reportinfomsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetQuality, "classdesk.report.netquality")

namespace {

constexpr int kMaxCpuSamples = 20;
constexpr int kMaxMemorySamples = 20;

int average(int sum, int count)
{
    return count > 0 ? sum / count : 0;
}

// Adds a sample; once the count before it had reached the limit, the average
// starts over without it.
void addMemorySample(int sample, int &sum, int &count)
{
    sum += sample;
    if (count++ >= kMaxMemorySamples) {
        sum = 0;
        count = 0;
    }
}

} // namespace

ReportNetQuality::ReportNetQuality()
    : SafeSingleton(true)
{}

void ReportNetQuality::updateChannelDelay(int delayMs)
{
    m_channelDelaySum += delayMs;
    ++m_channelDelayCount;
    m_channelMaxDelay = qMax(m_channelMaxDelay, delayMs);
}

void ReportNetQuality::updateTuyaDelay(int delayMs)
{
    m_tuyaDelaySum += delayMs;
    ++m_tuyaDelayCount;
    m_tuyaMaxDelay = qMax(m_tuyaMaxDelay, delayMs);
}

void ReportNetQuality::updateStreamQuality(int level)
{
    m_streamQuality = level;
}

void ReportNetQuality::updateCPUUsage(int percent)
{
    if (percent >= 1 && percent <= 100) {
        m_cpuSum += percent;
        ++m_cpuCount;
    }
    if (m_cpuCount > kMaxCpuSamples) {
        qCDebug(lcNetQuality) << "ReportNetQuality::updateCPUUsage:exceed count";
        m_cpuSum = 0;
        m_cpuCount = 0;
    }
}

void ReportNetQuality::updateMemeryUsage(int usedMb)
{
    addMemorySample(usedMb, m_memorySum, m_memoryCount);
}

void ReportNetQuality::updateVirtualMemeryFree(int freeMb)
{
    addMemorySample(freeMb, m_freeMemorySum, m_freeMemoryCount);
}

void ReportNetQuality::resetDelay()
{
    m_channelMaxDelay = 0;
    m_tuyaMaxDelay = 0;
    m_channelDelaySum = 0;
    m_channelDelayCount = 0;
    m_tuyaDelaySum = 0;
    m_tuyaDelayCount = 0;
    m_cpuSum = 0;
    m_cpuCount = 0;
    m_memorySum = 0;
    m_memoryCount = 0;
    m_freeMemorySum = 0;
    m_freeMemoryCount = 0;
}

void ReportNetQuality::reportQuality()
{
    auto *msg = new NetQualityMsg;
    fillReportBase(msg);
    msg->setGifChannel(QStringLiteral("netQuality.gif"));
    msg->setChannelAvgDelay(average(m_channelDelaySum, m_channelDelayCount));
    msg->setChannelMaxDelay(m_channelMaxDelay);
    msg->setTuyaAvgDelay(average(m_tuyaDelaySum, m_tuyaDelayCount));
    msg->setTuyaMaxDelay(m_tuyaMaxDelay);
    if (m_cpuCount > 0)
        msg->cpuUsage = m_cpuSum / m_cpuCount;
    if (m_memoryCount > 0)
        msg->memUsage = m_memorySum / m_memoryCount;
    if (m_freeMemoryCount > 0)
        msg->memFree = m_freeMemorySum / m_freeMemoryCount;
    msg->setSdkType(ReportStateManager::instance()->curSdkType());
    msg->setStreamQuality(QString::number(m_streamQuality));
    if (SystemInfoManager *systemInfo = SystemInfoManager::instance()) {
        int physicalMb = 0;
        int freeMb = 0;
        systemInfo->getMemerySize(physicalMb, freeMb);
        if (physicalMb > 0)
            msg->memRatio = int(double(physicalMb - freeMb) * 100 / physicalMb);
    }
    const QString messageServer = ReportServiceLines::currentHostOf(QStringLiteral("imserverUrl"));
    msg->extra = messageServer.contains(QLatin1String("ak-")) ? QStringLiteral("AK")
                                                              : QStringLiteral("WS");
    ReportManager::instance()->reportMessage(msg, true);
    resetDelay();
}
