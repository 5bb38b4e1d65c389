#pragma once

#include "report/utils/frequencyfileter/filterclock.h"

#include <QVector>

/*
 * Freezes the reports of one source after too many events in a window: the
 * count-th event within the window of the first one is refused and nothing
 * passes for the frozen time; the first event after it passes uncounted.
 * Belongs to one owner and its thread.
 */
class FrozenFilter
{
public:
    explicit FrozenFilter(qint64 frozenMs,
                          int count = 10,
                          qint64 windowMs = 30000,
                          FilterClock clock = systemFilterClock);

    bool isPassCheck();
    // Unfreezes and forgets the recorded events.
    void reset();

private:
    void judgeFrozen(qint64 nowMs);
    void judgeUnFrozen(qint64 nowMs);

    QVector<qint64> m_timesMs;
    qint64 m_windowMs;
    qint64 m_frozenMs;
    qint64 m_frozenAtMs = 0;
    bool m_frozen = false;
    int m_count;
    FilterClock m_clock;
};
