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
 * Only calls from outside libQt5Core reach these wrappers: Qt binds its own
 * calls inside the library. Reports whose both sides lie inside Qt are
 * therefore dropped afterwards (tsanfilter.py).
 */
#include <QDeadlineTimer>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
void __tsan_acquire(void *address);
void __tsan_release(void *address);
}

namespace {

char g_postedEvents;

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

// Declares the real function of a mangled name as a static of the wrapper.
#define REAL(name, Result, ...) \
    static const auto real = realFunction<Result (*)(__VA_ARGS__)>(#name)

} // namespace

extern "C" {

// ---- QBasicMutex slow paths and QMutex (QMutexLocker calls QMutex's) ----

void _ZN11QBasicMutex12lockInternalEv(void *self)
{
    REAL(_ZN11QBasicMutex12lockInternalEv, void, void *);
    real(self);
    __tsan_acquire(self);
}

bool _ZN11QBasicMutex12lockInternalEi(void *self, int timeout)
{
    REAL(_ZN11QBasicMutex12lockInternalEi, bool, void *, int);
    const bool locked = real(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

void _ZN11QBasicMutex14unlockInternalEv(void *self)
{
    REAL(_ZN11QBasicMutex14unlockInternalEv, void, void *);
    __tsan_release(self);
    real(self);
}

void _ZN6QMutex4lockEv(void *self)
{
    REAL(_ZN6QMutex4lockEv, void, void *);
    real(self);
    __tsan_acquire(self);
}

bool _ZN6QMutex7tryLockEi(void *self, int timeout)
{
    REAL(_ZN6QMutex7tryLockEi, bool, void *, int);
    const bool locked = real(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

void _ZN6QMutex6unlockEv(void *self)
{
    REAL(_ZN6QMutex6unlockEv, void, void *);
    __tsan_release(self);
    real(self);
}

// ---- QReadWriteLock ----

void _ZN14QReadWriteLock11lockForReadEv(void *self)
{
    REAL(_ZN14QReadWriteLock11lockForReadEv, void, void *);
    real(self);
    __tsan_acquire(self);
}

void _ZN14QReadWriteLock12lockForWriteEv(void *self)
{
    REAL(_ZN14QReadWriteLock12lockForWriteEv, void, void *);
    real(self);
    __tsan_acquire(self);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void *self)
{
    REAL(_ZN14QReadWriteLock14tryLockForReadEv, bool, void *);
    const bool locked = real(self);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *self, int timeout)
{
    REAL(_ZN14QReadWriteLock14tryLockForReadEi, bool, void *, int);
    const bool locked = real(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void *self)
{
    REAL(_ZN14QReadWriteLock15tryLockForWriteEv, bool, void *);
    const bool locked = real(self);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *self, int timeout)
{
    REAL(_ZN14QReadWriteLock15tryLockForWriteEi, bool, void *, int);
    const bool locked = real(self, timeout);
    if (locked)
        __tsan_acquire(self);
    return locked;
}

void _ZN14QReadWriteLock6unlockEv(void *self)
{
    REAL(_ZN14QReadWriteLock6unlockEv, void, void *);
    __tsan_release(self);
    real(self);
}

// ---- QSemaphore ----

void _ZN10QSemaphore7acquireEi(void *self, int count)
{
    REAL(_ZN10QSemaphore7acquireEi, void, void *, int);
    real(self, count);
    __tsan_acquire(self);
}

bool _ZN10QSemaphore10tryAcquireEi(void *self, int count)
{
    REAL(_ZN10QSemaphore10tryAcquireEi, bool, void *, int);
    const bool acquired = real(self, count);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

bool _ZN10QSemaphore10tryAcquireEii(void *self, int count, int timeout)
{
    REAL(_ZN10QSemaphore10tryAcquireEii, bool, void *, int, int);
    const bool acquired = real(self, count, timeout);
    if (acquired)
        __tsan_acquire(self);
    return acquired;
}

void _ZN10QSemaphore7releaseEi(void *self, int count)
{
    REAL(_ZN10QSemaphore7releaseEi, void, void *, int);
    __tsan_release(self);
    real(self, count);
}

// ---- QWaitCondition: the lock is given up and taken again inside Qt ----

bool _ZN14QWaitCondition4waitEP6QMutexm(void *self, void *mutex, unsigned long time)
{
    REAL(_ZN14QWaitCondition4waitEP6QMutexm, bool, void *, void *, unsigned long);
    __tsan_release(mutex);
    const bool woken = real(self, mutex, time);
    __tsan_acquire(mutex);
    __tsan_acquire(self);
    return woken;
}

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void *self, void *mutex, QDeadlineTimer deadline)
{
    REAL(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer, bool, void *, void *, QDeadlineTimer);
    __tsan_release(mutex);
    const bool woken = real(self, mutex, deadline);
    __tsan_acquire(mutex);
    __tsan_acquire(self);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(void *self, void *lock, unsigned long time)
{
    REAL(_ZN14QWaitCondition4waitEP14QReadWriteLockm, bool, void *, void *, unsigned long);
    __tsan_release(lock);
    const bool woken = real(self, lock, time);
    __tsan_acquire(lock);
    __tsan_acquire(self);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(void *self, void *lock, QDeadlineTimer deadline)
{
    REAL(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer, bool, void *, void *, QDeadlineTimer);
    __tsan_release(lock);
    const bool woken = real(self, lock, deadline);
    __tsan_acquire(lock);
    __tsan_acquire(self);
    return woken;
}

void _ZN14QWaitCondition7wakeOneEv(void *self)
{
    REAL(_ZN14QWaitCondition7wakeOneEv, void, void *);
    __tsan_release(self);
    real(self);
}

void _ZN14QWaitCondition7wakeAllEv(void *self)
{
    REAL(_ZN14QWaitCondition7wakeAllEv, void, void *);
    __tsan_release(self);
    real(self);
}

// ---- Queued signals and posted events ----

void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void *receiver, void *event, int priority)
{
    REAL(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi, void, void *, void *, int);
    __tsan_release(&g_postedEvents);
    real(receiver, event, priority);
}

void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void *sender, const void *meta, int index, void **arguments)
{
    REAL(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv, void, void *, const void *, int, void **);
    __tsan_release(&g_postedEvents);
    real(sender, meta, index, arguments);
    __tsan_release(&g_postedEvents);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void *sender, int index, void **arguments)
{
    REAL(_ZN11QMetaObject8activateEP7QObjectiPPv, void, void *, int, void **);
    __tsan_release(&g_postedEvents);
    real(sender, index, arguments);
    __tsan_release(&g_postedEvents);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void *sender, int offset, int index, void **arguments)
{
    REAL(_ZN11QMetaObject8activateEP7QObjectiiPPv, void, void *, int, int, void **);
    __tsan_release(&g_postedEvents);
    real(sender, offset, index, arguments);
    __tsan_release(&g_postedEvents);
}

bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
        void *object, void *slot, int type, void *ret)
{
    REAL(_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv,
         bool, void *, void *, int, void *);
    __tsan_release(&g_postedEvents);
    return real(object, slot, type, ret);
}

bool _ZN7QObject5eventEP6QEvent(void *self, void *event)
{
    REAL(_ZN7QObject5eventEP6QEvent, bool, void *, void *);
    __tsan_acquire(&g_postedEvents);
    return real(self, event);
}

} // extern "C"
