#pragma once

#include "utils/safesingleton.h"

/*
 * Collects the message channel's delays, the stream quality level and the
 * machine's load between two network-quality reports, and sends one report
 * to "netQuality.gif" each time it is asked (every 30 s while the channel is
 * logged in). Every figure but the stream quality starts over after a report.
 * GUI thread: the fields carry no lock.
 */
class ReportNetQuality : public ns_utils::SafeSingleton<ReportNetQuality>
{
    friend class ns_utils::SafeSingleton<ReportNetQuality>;

public:
    void updateChannelDelay(int delayMs);
    void updateTuyaDelay(int delayMs);
    void updateStreamQuality(int level);
    // Percent; samples outside 1..100 are ignored. Averages at most the last
    // 20 accepted samples.
    void updateCPUUsage(int percent);
    // MB; a sample after 20 starts the average over, without itself.
    void updateMemeryUsage(int usedMb);
    void updateVirtualMemeryFree(int freeMb);
    void resetDelay();
    void reportQuality();

private:
    ReportNetQuality();

    int m_streamQuality = 0;
    int m_channelMaxDelay = 0;
    int m_tuyaMaxDelay = 0;
    int m_channelDelaySum = 0;
    int m_channelDelayCount = 0;
    int m_tuyaDelaySum = 0;
    int m_tuyaDelayCount = 0;
    int m_cpuSum = 0;
    int m_cpuCount = 0;
    int m_memorySum = 0;
    int m_memoryCount = 0;
    int m_freeMemorySum = 0;
    int m_freeMemoryCount = 0;
};
