#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

/*
 * The channel's own thread: runs posted tasks in order and timed tasks when
 * they fall due, one at a time. Every notification of a channel is made
 * from here, so the caller sees one thread and one order.
 */
class LibraryThread
{
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    LibraryThread();
    // Stops the thread (see stop).
    ~LibraryThread();
    LibraryThread(const LibraryThread &) = delete;
    LibraryThread &operator=(const LibraryThread &) = delete;

    void post(Task task);
    // Runs the task after the delay unless cancelled first; returns its id
    // (never 0).
    std::uint64_t postAfter(std::chrono::milliseconds delay, Task task);
    void cancel(std::uint64_t timerId);

    // Runs the tasks already posted, then ends the thread and waits for it.
    // From the thread itself it only asks the thread to end after the
    // running task.
    void stop();
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::multimap<Clock::time_point, std::pair<std::uint64_t, Task>> m_timers;
    std::uint64_t m_lastTimerId = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
