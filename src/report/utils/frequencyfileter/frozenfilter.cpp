#include "frozenfilter.h"

FrozenFilter::FrozenFilter(qint64 frozenMs, int count, qint64 windowMs, FilterClock clock)
    : m_windowMs(windowMs)
    , m_frozenMs(frozenMs)
    , m_count(count)
    , m_clock(clock)
{}

bool FrozenFilter::isPassCheck()
{
    const qint64 nowMs = m_clock();
    if (m_frozen) {
        judgeUnFrozen(nowMs);
        return !m_frozen;
    }
    m_timesMs.append(nowMs);
    judgeFrozen(nowMs);
    return !m_frozen;
}

void FrozenFilter::reset()
{
    m_frozen = false;
    m_frozenAtMs = 0;
    m_timesMs.clear();
}

void FrozenFilter::judgeFrozen(qint64 nowMs)
{
    const qint64 sinceFirstMs = nowMs - m_timesMs.constFirst();
    if (m_timesMs.size() >= m_count && sinceFirstMs < m_windowMs) {
        m_frozen = true;
        m_frozenAtMs = nowMs;
        m_timesMs.clear();
    } else if (sinceFirstMs >= m_windowMs) {
        m_timesMs.clear();
    }
}

void FrozenFilter::judgeUnFrozen(qint64 nowMs)
{
    if (nowMs - m_frozenAtMs > m_frozenMs) {
        m_timesMs.clear();
        m_frozen = false;
    }
}
