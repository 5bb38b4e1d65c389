#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>
#include <string>

// The operating-system layer of the media-engine log: a mutex, a condition,
// a counting semaphore, a thread, the thread id and the process name.
namespace zsummer {
namespace log4z {

// A default (non-recursive) mutex.
class LockHelper
{
public:
    LockHelper();
    virtual ~LockHelper();
    LockHelper(const LockHelper &) = delete;
    LockHelper &operator=(const LockHelper &) = delete;

    void lock();
    void unLock();

private:
    friend class ConditionHelper;
    pthread_mutex_t m_mutex;
};

class AutoLock
{
public:
    explicit AutoLock(LockHelper &lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~AutoLock() { m_lock.unLock(); }
    AutoLock(const AutoLock &) = delete;
    AutoLock &operator=(const AutoLock &) = delete;

private:
    LockHelper &m_lock;
};

// A condition on the monotonic clock, waited on with a LockHelper held.
class ConditionHelper
{
public:
    ConditionHelper();
    ~ConditionHelper();
    ConditionHelper(const ConditionHelper &) = delete;
    ConditionHelper &operator=(const ConditionHelper &) = delete;

    // Releases the lock while it waits, at most timeoutMs when that is not
    // negative; may return early, so the caller checks its condition again.
    void wait(LockHelper &lock, int timeoutMs);
    void notifyOne();

private:
    pthread_cond_t m_condition;
};

class SemHelper
{
public:
    SemHelper() = default;
    virtual ~SemHelper();
    SemHelper(const SemHelper &) = delete;
    SemHelper &operator=(const SemHelper &) = delete;

    // A negative initial count is taken as 0; creating again starts afresh.
    bool create(int initial);
    // True when signalled within timeout microseconds (timeout x 1000 ns).
    bool wait(int timeout);
    bool post();

private:
    void destroy();

    sem_t m_semaphore;
    bool m_created = false;
};

class ThreadHelper
{
public:
    ThreadHelper() = default;
    virtual ~ThreadHelper() = default;
    ThreadHelper(const ThreadHelper &) = delete;
    ThreadHelper &operator=(const ThreadHelper &) = delete;

    // Creates the thread running run(); prints a message and fails when the
    // system refuses one.
    bool start();
    // Joins the thread started last; false when there is none.
    bool wait();
    virtual void run() = 0;

private:
    static void *threadProc(void *self);

    pthread_t m_thread{};
    bool m_started = false;
};

// Low 32 bits of the calling thread's kernel thread id.
uint32_t currentThreadId();
// The process's name as the kernel reports it (at most 15 characters).
std::string currentProcessName();

} // namespace log4z
} // namespace zsummer
