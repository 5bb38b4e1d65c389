#pragma once

#include "report/utils/frequencyfileter/filterclock.h"

#include <QMap>
#include <QString>

/*
 * Freezes a series of events that keep following each other within the
 * period: the event that is the count-th close follow-up in a row is refused,
 * and so is everything for the frozen time; the first event after it passes
 * uncounted. A plain value, used on its owner's thread.
 */
class LoopPeriodFilter
{
public:
    explicit LoopPeriodFilter(int periodMs = 10000,
                              int count = 3,
                              qint64 frozenMs = 60000,
                              FilterClock clock = systemFilterClock);

    bool isPassCheck();
    void reset();

private:
    void judgeFrozen(qint64 nowMs);
    void judgeUnFrozen(qint64 nowMs);

    int m_periodMs;
    int m_count;
    int m_run = 0;
    qint64 m_frozenMs;
    qint64 m_frozenAtMs = 0;
    qint64 m_lastTimeMs = 0;
    bool m_frozen = false;
    FilterClock m_clock;
};

// One loop-period filter per event key, made on the key's first event.
class LoopPeriodWrapper
{
public:
    explicit LoopPeriodWrapper(FilterClock clock = systemFilterClock);

    // The first event of a key makes its filter and always passes.
    bool judgeCanSend(const QString &key, int periodMs, int count, qint64 frozenMs);
    // Forgets every key.
    void reset();

private:
    QMap<QString, LoopPeriodFilter> m_filters;
    FilterClock m_clock;
};
