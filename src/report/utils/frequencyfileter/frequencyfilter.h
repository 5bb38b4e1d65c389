#pragma once

#include "report/utils/frequencyfileter/filterclock.h"
#include "utils/safesingleton.h"

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>

/*
 * The one rate filter that all key-event and common-log reporters ask before
 * they build a report, so that a fault repeating in a loop cannot flood the
 * report server. Decides by a text key over a sliding 60 s window: equal keys
 * at least 1 s apart, at most ten of a key per window; a key that exceeds the
 * window goes on a black list and is refused for good after 90 more checks,
 * until reset(). Any thread.
 */
class FrequencyFilter : public ns_utils::SafeSingleton<FrequencyFilter>
{
    friend class ns_utils::SafeSingleton<FrequencyFilter>;

public:
    // True when a report with this key may go out now; the key is then recorded.
    bool isPassCheck(const QString &key);
    // Empties the window and the black list.
    void reset();

    void setClock(FilterClock clock);

private:
    struct Entry
    {
        QString key;
        qint64 timeMs = 0;
    };

    FrequencyFilter();

    // Callers hold the lock.
    bool checkIsToMaxCount(const QString &key);
    void shrinkQueneByTime(qint64 nowMs);
    void addToBlackList(const QString &key);

    QList<Entry> m_queue;
    QMap<QString, int> m_blackList;
    const qint64 m_windowMs = 60000;
    const qint64 m_gapMs = 1000;
    const int m_countPerWindow = 10;
    const int m_blackListLimit = 100;
    QSharedPointer<QRecursiveMutex> m_lock;
    FilterClock m_clock = systemFilterClock;
};
