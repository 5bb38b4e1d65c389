#include "loopperiodfilter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoopPeriodFilter, "classdesk.report.filter")

LoopPeriodFilter::LoopPeriodFilter(int periodMs, int count, qint64 frozenMs, FilterClock clock)
    : m_periodMs(periodMs)
    , m_count(count)
    , m_frozenMs(frozenMs)
    , m_clock(clock)
{}

bool LoopPeriodFilter::isPassCheck()
{
    const qint64 nowMs = m_clock();
    if (m_frozen)
        judgeUnFrozen(nowMs);
    else
        judgeFrozen(nowMs);
    return !m_frozen;
}

void LoopPeriodFilter::reset()
{
    m_run = 0;
    m_frozen = false;
    m_frozenAtMs = 0;
    m_lastTimeMs = 0;
}

void LoopPeriodFilter::judgeFrozen(qint64 nowMs)
{
    const qint64 gapMs = nowMs - m_lastTimeMs;
    m_run = gapMs > 0 && gapMs < m_periodMs ? m_run + 1 : 0;
    m_lastTimeMs = nowMs;
    if (m_run >= m_count) {
        m_frozen = true;
        m_frozenAtMs = nowMs;
        qCDebug(lcLoopPeriodFilter) << "LoopPeriodFilter::judgeFrozen:frozen report";
    }
}

void LoopPeriodFilter::judgeUnFrozen(qint64 nowMs)
{
    if (nowMs - m_frozenAtMs > m_frozenMs) {
        m_frozen = false;
        m_run = 0;
        m_lastTimeMs = 0;
        qCDebug(lcLoopPeriodFilter) << "LoopPeriodFilter::judgeFrozen:unfrozen report" << nowMs;
    }
}

LoopPeriodWrapper::LoopPeriodWrapper(FilterClock clock)
    : m_clock(clock)
{}

bool LoopPeriodWrapper::judgeCanSend(const QString &key, int periodMs, int count, qint64 frozenMs)
{
    const auto known = m_filters.find(key);
    if (known != m_filters.end())
        return known->isPassCheck();
    m_filters.insert(key, LoopPeriodFilter(periodMs, count, frozenMs, m_clock));
    return true;
}

void LoopPeriodWrapper::reset()
{
    m_filters.clear();
}
