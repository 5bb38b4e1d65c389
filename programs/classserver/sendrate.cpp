#include "sendrate.h"

#include <QMutexLocker>

#include <iterator>

namespace {
// Windows that ended are let go once this many senders are held.
const int kSendersBeforePruning = 4096;
} // namespace

SendRate::SendRate(int most, int windowMs)
    : m_most(most)
    , m_windowMs(windowMs)
{
    m_clock.start();
}

bool SendRate::take(const QString &sender)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    if (m_windows.size() >= kSendersBeforePruning) {
        for (auto it = m_windows.begin(); it != m_windows.end();)
            it = now - it->startedMs >= m_windowMs ? m_windows.erase(it) : std::next(it);
    }
    Window &window = m_windows[sender];
    if (window.sent == 0 || now - window.startedMs >= m_windowMs)
        window = Window{now, 0};
    if (window.sent >= m_most)
        return false;
    ++window.sent;
    return true;
}
