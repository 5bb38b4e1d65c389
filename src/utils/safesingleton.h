#pragma once

#include <QAtomicPointer>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <new>
#include <utility>

namespace ns_utils {

/*
 * Lazily created single instance of T, safe to ask for from any thread.
 * T derives publicly from SafeSingleton<T> (after QObject, where it is one) and
 * passes true to the base constructor when the instance is to be deleted at
 * process exit. Released singletons go in the reverse order of the start of
 * their creation, so one whose constructor asks for another outlives it.
 * T's constructor runs under a non-recursive lock: it must not ask for its own
 * instance.
 */
template<typename T>
class SafeSingleton
{
public:
    static T *instance()
    {
        if (T *existing = instance_.loadAcquire())
            return existing;
        QMutexLocker locker(&lock_);
        if (!instance_.loadRelaxed())
            instance_.storeRelease(new (std::nothrow) T);
        return instance_.loadRelaxed();
    }

    // The instance when one was made; never makes one.
    static T *existing() { return instance_.loadAcquire(); }

protected:
    explicit SafeSingleton(bool releaseAtExit)
    {
        // Registered with the exit-time destructors when the first T begins
        // construction, before T's own members: this fixes the release order.
        if (releaseAtExit)
            static Garbo garbo;
    }
    SafeSingleton(const SafeSingleton &) = delete;
    SafeSingleton &operator=(const SafeSingleton &) = delete;

private:
    struct Garbo
    {
        ~Garbo() { delete instance_.fetchAndStoreOrdered(nullptr); }
    };

    static inline QAtomicPointer<T> instance_;
    static inline QMutex lock_;
};

/*
 * Single instance whose life follows the start-up and shut-down order exactly:
 * created by createInstance() and deleted by destroyInstance(), both on the GUI
 * thread; instance() is read unchecked in between.
 */
template<typename T>
class SafeSingletonEx : public QObject
{
public:
    static void createInstance()
    {
        if (instance_.loadAcquire())
            return;
        QMutexLocker locker(&lock_);
        instance_.storeRelease(new T);
    }

    static T *instance() { return instance_.loadAcquire(); }

    static void destroyInstance()
    {
        if (!instance_.loadAcquire())
            return;
        QMutexLocker locker(&lock_);
        delete instance_.fetchAndStoreOrdered(nullptr);
    }

protected:
    SafeSingletonEx() = default;

private:
    static inline QAtomicPointer<T> instance_;
    static inline QMutex lock_;
};

/*
 * For an interface whose one instance start-up keeps in a static pointer of
 * its own (GUI thread): puts fresh in the slot, freeing the object held
 * before, and frees whatever the slot holds at process exit. One slot per
 * interface type.
 */
template<typename T, typename Derived>
void replaceStaticInstance(T *&slot, Derived *fresh)
{
    static const struct ExitCleanup
    {
        T *&slot;
        ~ExitCleanup() { delete std::exchange(slot, nullptr); }
    } cleanup{slot};
    delete std::exchange(slot, fresh);
}

} // namespace ns_utils
