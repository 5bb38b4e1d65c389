#include "librarythread.h"

LibraryThread::LibraryThread()
    : m_thread([this] { run(); })
{}

LibraryThread::~LibraryThread()
{
    stop();
}

void LibraryThread::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

std::uint64_t LibraryThread::postAfter(std::chrono::milliseconds delay, Task task)
{
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = ++m_lastTimerId;
        if (!m_stopping)
            m_timers.emplace(Clock::now() + delay, std::make_pair(id, std::move(task)));
    }
    m_wake.notify_one();
    return id;
}

void LibraryThread::cancel(std::uint64_t timerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.first == timerId) {
            m_timers.erase(it);
            return;
        }
    }
}

void LibraryThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_timers.clear();
    }
    m_wake.notify_one();
    if (isCurrent())
        return;
    if (m_thread.joinable())
        m_thread.join();
}

void LibraryThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_tasks.empty()) {
            Task task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (m_stopping)
            return;
        if (!m_timers.empty() && m_timers.begin()->first <= Clock::now()) {
            Task task = std::move(m_timers.begin()->second.second);
            m_timers.erase(m_timers.begin());
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (m_timers.empty()) {
            m_wake.wait(lock);
        } else {
            // A copy: while this waits, the timer may be cancelled or cleared,
            // and its node with the time in it freed.
            const Clock::time_point due = m_timers.begin()->first;
            m_wake.wait_until(lock, due);
        }
    }
}
