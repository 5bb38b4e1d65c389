#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

/*
 * A fixed set of threads that run the jobs given to them, oldest first, as
 * they come free. Any thread may give a job. Destroying it runs the jobs
 * already given, then ends the threads and waits for them.
 */
class Workers
{
public:
    Workers(const QString &name, int threads);
    ~Workers();

    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    void run(std::function<void()> job);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_given;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::unique_ptr<QThread>> m_threads;
};
