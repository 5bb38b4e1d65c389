#include "log4zplatform.h"

#include <errno.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace zsummer {
namespace log4z {

LockHelper::LockHelper()
{
    pthread_mutex_init(&m_mutex, nullptr);
}

LockHelper::~LockHelper()
{
    pthread_mutex_destroy(&m_mutex);
}

void LockHelper::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void LockHelper::unLock()
{
    pthread_mutex_unlock(&m_mutex);
}

ConditionHelper::ConditionHelper()
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // A wall-clock step must not stretch or cut a timed wait.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

ConditionHelper::~ConditionHelper()
{
    pthread_cond_destroy(&m_condition);
}

void ConditionHelper::wait(LockHelper &lock, int timeoutMs)
{
    if (timeoutMs < 0) {
        pthread_cond_wait(&m_condition, &lock.m_mutex);
        return;
    }
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long nanoseconds = deadline.tv_nsec + (long long)timeoutMs * 1000000;
    deadline.tv_sec += nanoseconds / 1000000000;
    deadline.tv_nsec = nanoseconds % 1000000000;
    pthread_cond_timedwait(&m_condition, &lock.m_mutex, &deadline);
}

void ConditionHelper::notifyOne()
{
    pthread_cond_signal(&m_condition);
}

SemHelper::~SemHelper()
{
    destroy();
}

void SemHelper::destroy()
{
    if (m_created)
        sem_destroy(&m_semaphore);
    m_created = false;
}

bool SemHelper::create(int initial)
{
    destroy();
    m_created = sem_init(&m_semaphore, 0, initial < 0 ? 0u : unsigned(initial)) == 0;
    return m_created;
}

bool SemHelper::wait(int timeout)
{
    if (!m_created)
        return false;
    // A monotonic deadline: a wall-clock step must not stretch or cut the wait.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long nanoseconds = deadline.tv_nsec + (long long)(timeout < 0 ? 0 : timeout) * 1000;
    deadline.tv_sec += nanoseconds / 1000000000;
    deadline.tv_nsec = nanoseconds % 1000000000;
    int result;
    do {
        result = sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &deadline);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SemHelper::post()
{
    return m_created && sem_post(&m_semaphore) == 0;
}

void *ThreadHelper::threadProc(void *self)
{
    static_cast<ThreadHelper *>(self)->run();
    return nullptr;
}

bool ThreadHelper::start()
{
    if (pthread_create(&m_thread, nullptr, &ThreadHelper::threadProc, this) != 0) {
        std::printf("log4z: create log4z thread error! \r");
        std::fflush(stdout);
        return false;
    }
    m_started = true;
    return true;
}

bool ThreadHelper::wait()
{
    if (!m_started)
        return false;
    m_started = false;
    return pthread_join(m_thread, nullptr) == 0;
}

namespace {

// Asked for on every line: the system call costs more than all the rest of a
// line's header, so each thread asks once.
thread_local uint32_t t_threadId = 0;

void forgetThreadIdInChild()
{
    t_threadId = 0; // the child's one thread has an id of its own
}

[[maybe_unused]] const bool g_forkHandlerInstalled
        = pthread_atfork(nullptr, nullptr, &forgetThreadIdInChild) == 0;

} // namespace

uint32_t currentThreadId()
{
    if (t_threadId == 0)
        t_threadId = static_cast<uint32_t>(gettid());
    return t_threadId;
}

std::string currentProcessName()
{
    if (FILE *comm = std::fopen("/proc/self/comm", "r")) {
        char name[64] = {};
        const bool read = std::fgets(name, sizeof name, comm) != nullptr;
        std::fclose(comm);
        std::string text(name);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (read && !text.empty())
            return text;
    }
    return program_invocation_short_name;
}

} // namespace log4z
} // namespace zsummer
