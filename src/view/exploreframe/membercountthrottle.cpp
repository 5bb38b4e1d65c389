#include "view/exploreframe/membercountthrottle.h"

#include <QObject>

namespace {
constexpr int kWindowMs = 5000;
double g_timerScale = 1.0;
} // namespace

void MemberCountThrottle::setTimerScale(double scale)
{
    g_timerScale = scale;
}

bool MemberCountThrottle::changed(QObject *owner, int count)
{
    const bool first = m_timerId == 0;
    if (first)
        m_timerId = owner->startTimer(qMax(1, int(kWindowMs * g_timerScale)), Qt::CoarseTimer);
    m_lastMemberCount = count;
    return first;
}

bool MemberCountThrottle::expired(QObject *owner)
{
    if (m_lastMemberCount < 0)
        return false;
    owner->killTimer(m_timerId);
    m_timerId = 0;
    return true;
}

void MemberCountThrottle::stop(QObject *owner)
{
    if (m_timerId != 0)
        owner->killTimer(m_timerId);
    m_timerId = 0;
    m_lastMemberCount = 0;
}
