/*
 * Preloaded into the ThreadSanitizer runs (scripts/sanitize.sh): tells TSan
 * about the synchronisation inside Debian's Qt, which is not instrumented.
 *
 * Qt's mutexes and semaphores wait on futexes that TSan cannot see, so a
 * counter guarded by a QMutex would be reported as racy. Each wrapper below
 * stands in for one exported Qt function, calls Qt's own and marks the lock's
 * address released before an unlock and acquired after a lock
 * (__tsan_release/__tsan_acquire). The inline fast paths of QBasicMutex are
 * compiled into our instrumented code, where TSan sees their atomics on the
 * same address. A plain happens-before edge rather than TSan's mutex model:
 * the fast paths never reach the wrappers, so TSan would see unbalanced
 * locks.
 *
 * Queued signals and posted events cross threads through a list that Qt
 * guards inside its library: posting (emitting, invoking, postEvent from our
 * code) releases one shared address, and delivery to our objects (QObject's
 * event(), reached through their virtual tables) acquires it. An emission
 * copies its arguments for queued receivers inside Qt, after the wrapper's
 * first release: it releases again when Qt returns, which covers the copies
 * unless the receiver took the event before that.
 *
 * A thread's end: Qt's threads are detached, so TSan sees no join, and
 * QThread::wait learns of the end inside Qt. Every thread is started through
 * the wrapper of pthread_create below, which releases the start argument (the
 * QThread, for Qt's threads) once the start routine has returned;
 * QThread::wait, once it reports the end, waits the few instructions until
 * that release and acquires it.
 *
 * Only calls from outside libQt5Core reach these wrappers: Qt binds its own
 * calls inside the library. The hand-offs made wholly inside Qt (its
 * reference counts, the events it posts and disposes of itself) are
 * explained afterwards, each by a named rule of tsanfilter.py.
 */
#include <QDeadlineTimer>

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// Weak: TSan's runtime is there only in a program built with it.
__attribute__((weak)) void __tsan_acquire(void *address);
__attribute__((weak)) void __tsan_release(void *address);
}

namespace {

char g_postedEvents;

// The happens-before edges, given only in programs built with TSan (below).
void acquire(void *address);
void release(void *address);

template<typename Function>
Function realFunction(const char *name)
{
    void *found = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!found) {
        std::fprintf(stderr, "tsanqtlocks: %s not found in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

// Qt's own function of the wrapper's (mangled) name, as `real`.
#define REAL(Result, ...)                                                                          \
    static const auto real = realFunction<Result (*)(void *, ##__VA_ARGS__)>(__func__)

// Takes a lock: the address is acquired once Qt has it.
template<typename Call>
void lockWith(void *address, Call call)
{
    call();
    acquire(address);
}

// Tries a lock: acquired when Qt got it.
template<typename Call>
bool tryLockWith(void *address, Call call)
{
    const bool locked = call();
    if (locked)
        acquire(address);
    return locked;
}

// Gives a lock up (or wakes a waiter): released before Qt does it.
template<typename Call>
auto unlockWith(void *address, Call call)
{
    release(address);
    return call();
}

// Waits on a condition: the lock is given up and taken again inside Qt.
template<typename Call>
bool waitWith(void *condition, void *lock, Call call)
{
    release(lock);
    const bool woken = call();
    acquire(lock);
    acquire(condition);
    return woken;
}

// Whether the program itself was built with TSan (needs its runtime). The
// shim is also preloaded into ctest, which starts the tests: there thread
// starts are left alone, as TSan does not follow a fork from a program whose
// threads it tracks.
int inspectMainProgram(dl_phdr_info *info, size_t, void *instrumented)
{
    for (int n = 0; n < info->dlpi_phnum; ++n) {
        if (info->dlpi_phdr[n].p_type != PT_DYNAMIC)
            continue;
        const auto *dynamic
                = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[n].p_vaddr);
        const char *strings = nullptr;
        for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_STRTAB)
                strings = reinterpret_cast<const char *>(entry->d_un.d_ptr);
        }
        for (const ElfW(Dyn) *entry = dynamic; strings && entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_NEEDED && std::strstr(strings + entry->d_un.d_val, "libtsan"))
                *static_cast<bool *>(instrumented) = true;
        }
    }
    return 1; // the main program comes first: stop there
}

bool programIsInstrumented()
{
    static const bool instrumented = [] {
        bool found = false;
        dl_iterate_phdr(inspectMainProgram, &found);
        return found;
    }();
    return instrumented;
}

// The shim is preloaded into every program of the run, the browser's helper
// programs among them, which are not built with TSan: there it brings no
// runtime of TSan's (the runtime, loaded after the program's first
// libraries, crashes it), and its wrappers only call Qt's own functions.
void acquire(void *address)
{
    if (programIsInstrumented())
        __tsan_acquire(address);
}

void release(void *address)
{
    if (programIsInstrumented())
        __tsan_release(address);
}

// ---- Threads whose start routine still runs, by start argument ----
// Kept out of TSan's sight (no_sanitize): the table's own atomics must not
// order the threads that use it.

constexpr int kRunningSlots = 4096;
void *g_running[kRunningSlots];

// Puts `to` in the first slot holding `from`, if any.
__attribute__((no_sanitize("thread"))) void replaceInTable(void *from, void *to)
{
    for (void *&slot : g_running) {
        void *expected = from;
        if (__atomic_compare_exchange_n(
                    &slot, &expected, to, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return;
    }
}

// With the table full, that thread's end simply gives no edge.
void markRunning(void *argument)
{
    replaceInTable(nullptr, argument);
}

void markEnded(void *argument)
{
    replaceInTable(argument, nullptr);
}

__attribute__((no_sanitize("thread"))) bool isRunning(void *argument)
{
    for (void *&slot : g_running) {
        if (__atomic_load_n(&slot, __ATOMIC_SEQ_CST) == argument)
            return true;
    }
    return false;
}

// Waits until the start routine of `argument` has returned, a moment after
// Qt woke the waiters. Bounded: a cancelled thread never gets there.
void awaitStartRoutineEnd(void *argument)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (isRunning(argument) && std::chrono::steady_clock::now() < giveUp)
        sched_yield();
}

struct StartedThread
{
    void *(*routine)(void *);
    void *argument;
};

void *runStartRoutine(void *started)
{
    const StartedThread thread = *static_cast<StartedThread *>(started);
    delete static_cast<StartedThread *>(started);
    void *result = thread.routine(thread.argument);
    if (thread.argument) {
        __tsan_release(thread.argument);
        markEnded(thread.argument);
    }
    return result;
}

} // namespace

extern "C" {

// ---- Thread start and end ----

int pthread_create(pthread_t *thread,
                   const pthread_attr_t *attributes,
                   void *(*routine)(void *),
                   void *argument)
{
    static const auto real = reinterpret_cast<int (*)(
            pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)>(
            dlsym(RTLD_NEXT, "pthread_create"));
    if (!programIsInstrumented())
        return real(thread, attributes, routine, argument);
    if (argument)
        markRunning(argument);
    const int error
            = real(thread, attributes, runStartRoutine, new StartedThread{routine, argument});
    if (error != 0 && argument)
        markEnded(argument);
    return error;
}

bool _ZN7QThread4waitE14QDeadlineTimer(void *self, QDeadlineTimer deadline)
{
    REAL(bool, QDeadlineTimer);
    const bool ended = real(self, deadline);
    if (ended) {
        awaitStartRoutineEnd(self);
        acquire(self);
    }
    return ended;
}

bool _ZN7QThread4waitEm(void *self, unsigned long time)
{
    REAL(bool, unsigned long);
    const bool ended = real(self, time);
    if (ended) {
        awaitStartRoutineEnd(self);
        acquire(self);
    }
    return ended;
}

// ---- QBasicMutex slow paths and QMutex (QMutexLocker calls QMutex's) ----

void _ZN11QBasicMutex12lockInternalEv(void *self)
{
    REAL(void);
    lockWith(self, [&] { real(self); });
}

bool _ZN11QBasicMutex12lockInternalEi(void *self, int timeout)
{
    REAL(bool, int);
    return tryLockWith(self, [&] { return real(self, timeout); });
}

void _ZN11QBasicMutex14unlockInternalEv(void *self)
{
    REAL(void);
    unlockWith(self, [&] { real(self); });
}

void _ZN6QMutex4lockEv(void *self)
{
    REAL(void);
    lockWith(self, [&] { real(self); });
}

bool _ZN6QMutex7tryLockEi(void *self, int timeout)
{
    REAL(bool, int);
    return tryLockWith(self, [&] { return real(self, timeout); });
}

void _ZN6QMutex6unlockEv(void *self)
{
    REAL(void);
    unlockWith(self, [&] { real(self); });
}

// ---- QReadWriteLock ----

void _ZN14QReadWriteLock11lockForReadEv(void *self)
{
    REAL(void);
    lockWith(self, [&] { real(self); });
}

void _ZN14QReadWriteLock12lockForWriteEv(void *self)
{
    REAL(void);
    lockWith(self, [&] { real(self); });
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void *self)
{
    REAL(bool);
    return tryLockWith(self, [&] { return real(self); });
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *self, int timeout)
{
    REAL(bool, int);
    return tryLockWith(self, [&] { return real(self, timeout); });
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void *self)
{
    REAL(bool);
    return tryLockWith(self, [&] { return real(self); });
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *self, int timeout)
{
    REAL(bool, int);
    return tryLockWith(self, [&] { return real(self, timeout); });
}

void _ZN14QReadWriteLock6unlockEv(void *self)
{
    REAL(void);
    unlockWith(self, [&] { real(self); });
}

// ---- QSemaphore ----

void _ZN10QSemaphore7acquireEi(void *self, int count)
{
    REAL(void, int);
    lockWith(self, [&] { real(self, count); });
}

bool _ZN10QSemaphore10tryAcquireEi(void *self, int count)
{
    REAL(bool, int);
    return tryLockWith(self, [&] { return real(self, count); });
}

bool _ZN10QSemaphore10tryAcquireEii(void *self, int count, int timeout)
{
    REAL(bool, int, int);
    return tryLockWith(self, [&] { return real(self, count, timeout); });
}

void _ZN10QSemaphore7releaseEi(void *self, int count)
{
    REAL(void, int);
    unlockWith(self, [&] { real(self, count); });
}

// ---- QWaitCondition ----

bool _ZN14QWaitCondition4waitEP6QMutexm(void *self, void *mutex, unsigned long time)
{
    REAL(bool, void *, unsigned long);
    return waitWith(self, mutex, [&] { return real(self, mutex, time); });
}

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void *self,
                                                       void *mutex,
                                                       QDeadlineTimer deadline)
{
    REAL(bool, void *, QDeadlineTimer);
    return waitWith(self, mutex, [&] { return real(self, mutex, deadline); });
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(void *self, void *lock, unsigned long time)
{
    REAL(bool, void *, unsigned long);
    return waitWith(self, lock, [&] { return real(self, lock, time); });
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(void *self,
                                                                void *lock,
                                                                QDeadlineTimer deadline)
{
    REAL(bool, void *, QDeadlineTimer);
    return waitWith(self, lock, [&] { return real(self, lock, deadline); });
}

void _ZN14QWaitCondition7wakeOneEv(void *self)
{
    REAL(void);
    unlockWith(self, [&] { real(self); });
}

void _ZN14QWaitCondition7wakeAllEv(void *self)
{
    REAL(void);
    unlockWith(self, [&] { real(self); });
}

// ---- Queued signals and posted events ----

void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void *receiver, void *event, int priority)
{
    REAL(void, void *, int);
    unlockWith(&g_postedEvents, [&] { real(receiver, event, priority); });
}

void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void *sender,
                                                 const void *meta,
                                                 int index,
                                                 void **arguments)
{
    REAL(void, const void *, int, void **);
    unlockWith(&g_postedEvents, [&] { real(sender, meta, index, arguments); });
    release(&g_postedEvents);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void *sender, int index, void **arguments)
{
    REAL(void, int, void **);
    unlockWith(&g_postedEvents, [&] { real(sender, index, arguments); });
    release(&g_postedEvents);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void *sender, int offset, int index, void **arguments)
{
    REAL(void, int, int, void **);
    unlockWith(&g_postedEvents, [&] { real(sender, offset, index, arguments); });
    release(&g_postedEvents);
}

bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
        void *object, void *slot, int type, void *ret)
{
    REAL(bool, void *, int, void *);
    return unlockWith(&g_postedEvents, [&] { return real(object, slot, type, ret); });
}

bool _ZN7QObject5eventEP6QEvent(void *self, void *event)
{
    REAL(bool, void *);
    acquire(&g_postedEvents);
    return real(self, event);
}

} // extern "C"
