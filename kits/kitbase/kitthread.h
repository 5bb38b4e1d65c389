#pragma once

#include "roomlink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

namespace KitBase {

/*
 * A thread of a kit: runs posted tasks in order, and timed tasks when they
 * fall due, on an event loop of its own. Started by the first post; stop()
 * drops what still waits and returns once the running task has ended.
 */
class KitThread final : public TaskQueue
{
public:
    explicit KitThread(const char *name);
    ~KitThread();
    KitThread(const KitThread &) = delete;
    KitThread &operator=(const KitThread &) = delete;

    void post(std::function<void()> task) override;
    void postAfter(int delayMs, std::function<void()> task) override;
    bool flush(int timeoutMs);
    // Not from the thread itself.
    void stop();

private:
    QObject *context();
    std::function<void()> guarded(std::function<void()> task);

    const char *m_name;
    std::atomic<unsigned> m_generation{0};
    std::mutex m_mutex;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

} // namespace KitBase
