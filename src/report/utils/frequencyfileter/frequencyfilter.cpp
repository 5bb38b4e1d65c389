#include "frequencyfilter.h"

#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcFrequencyFilter, "classdesk.report.filter")

namespace {

// A queue this long means the window no longer protects anything; start over.
constexpr int kMaxQueueSize = 2000;

} // namespace

FrequencyFilter::FrequencyFilter()
    : SafeSingleton(true)
    , m_lock(new QRecursiveMutex)
{}

bool FrequencyFilter::isPassCheck(const QString &key)
{
    QMutexLocker locker(m_lock.data());
    if (!checkIsToMaxCount(key))
        return false;
    const qint64 nowMs = m_clock();
    shrinkQueneByTime(nowMs);
    int equalKeys = 0;
    for (const Entry &entry : qAsConst(m_queue)) {
        if (entry.key == key) {
            if (nowMs - entry.timeMs < m_gapMs) {
                qCDebug(lcFrequencyFilter).noquote() << "FrequencyFilter too freq:" + key;
                return false;
            }
            ++equalKeys;
        }
        if (equalKeys > m_countPerWindow) {
            qCDebug(lcFrequencyFilter).noquote() << "FrequencyFilter overcount:" + key;
            addToBlackList(key);
            return false;
        }
    }
    m_queue.append({key, nowMs});
    return true;
}

void FrequencyFilter::reset()
{
    QMutexLocker locker(m_lock.data());
    m_queue.clear();
    m_blackList.clear();
}

void FrequencyFilter::setClock(FilterClock clock)
{
    QMutexLocker locker(m_lock.data());
    m_clock = clock;
}

// A black-listed key is counted on every check; the check that reaches the
// limit is logged at critical level once, and the key is refused from then on.
bool FrequencyFilter::checkIsToMaxCount(const QString &key)
{
    const auto listed = m_blackList.find(key);
    if (listed == m_blackList.end())
        return true;
    if (listed.value() >= m_blackListLimit)
        return false;
    ++listed.value();
    if (listed.value() == m_blackListLimit) {
        qCCritical(lcFrequencyFilter).noquote() << "FrequencyFilter to max count limit:" + key;
        return false;
    }
    return true;
}

void FrequencyFilter::shrinkQueneByTime(qint64 nowMs)
{
    while (!m_queue.isEmpty() && nowMs - m_queue.constFirst().timeMs > m_windowMs)
        m_queue.removeFirst();
    if (m_queue.size() >= kMaxQueueSize) {
        qCDebug(lcFrequencyFilter) << "FrequencyFilter::shrinkQueneByTime:to max size";
        m_queue.clear();
    }
}

void FrequencyFilter::addToBlackList(const QString &key)
{
    if (!m_blackList.contains(key))
        m_blackList.insert(key, m_countPerWindow);
}
