#include "loginthrottle.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

// A name is someone's: a few slips are free. An address is shared by every
// user on its machine (all of a class on this one), so it takes many more.
const int kFreeFailuresOfName = 5;
const int kFreeFailuresOfAddress = 30;
const qint64 kFirstPauseMs = 2000;
const qint64 kLongestPauseOfNameMs = 60 * 1000;
const qint64 kLongestPauseOfAddressMs = 30 * 1000;
const qint64 kForgetAfterMs = 15 * 60 * 1000;
// Names longer than any log-in are kept by their start: a flood of long
// names holds no more memory than short ones.
const int kKeptNameLength = 128;
// Beyond this many names or addresses, the forgotten ones are dropped.
const int kPruneAbove = 10000;

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

qint64 LogInThrottle::nameWaitMs(const QString &login) const
{
    QMutexLocker locker(&m_mutex);
    return pauseLeft(m_byName, login.left(kKeptNameLength));
}

qint64 LogInThrottle::addressWaitMs(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    return pauseLeft(m_byAddress, address);
}

void LogInThrottle::failed(const QString &login, const QString &address, bool refused)
{
    QMutexLocker locker(&m_mutex);
    count(m_byName, login.left(kKeptNameLength), {kFreeFailuresOfName, kLongestPauseOfNameMs});
    if (!refused)
        count(m_byAddress, address, {kFreeFailuresOfAddress, kLongestPauseOfAddressMs});
}

void LogInThrottle::succeeded(const QString &login)
{
    QMutexLocker locker(&m_mutex);
    m_byName.remove(login.left(kKeptNameLength));
}

void LogInThrottle::count(QHash<QString, Failures> &failures, const QString &key, const Rule &rule)
{
    const qint64 now = nowMs();
    if (failures.size() > kPruneAbove) {
        for (auto it = failures.begin(); it != failures.end();) {
            if (now - it->lastMs > kForgetAfterMs && it->pausedUntilMs <= now)
                it = failures.erase(it);
            else
                ++it;
        }
    }
    Failures &entry = failures[key];
    if (now - entry.lastMs > kForgetAfterMs)
        entry.count = 0;
    ++entry.count;
    entry.lastMs = now;
    const int beyond = entry.count - rule.freeFailures;
    if (beyond > 0)
        entry.pausedUntilMs
                = now + qMin(rule.longestPauseMs, kFirstPauseMs << qMin(beyond - 1, 20));
}

qint64 LogInThrottle::pauseLeft(const QHash<QString, Failures> &failures, const QString &key)
{
    const auto found = failures.constFind(key);
    return found == failures.constEnd() ? 0 : qMax<qint64>(0, found->pausedUntilMs - nowMs());
}
