// Preloaded into a program under test (LD_PRELOAD): every thread the program
// starts waits 200 ms before it runs, as on a machine under heavy load. Shows
// which start-ups wrongly assume that a new thread runs at once.

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <new>

namespace {

struct Start
{
    void *(*routine)(void *);
    void *argument;
};

void *startLate(void *opaque)
{
    const Start start = *static_cast<Start *>(opaque);
    delete static_cast<Start *>(opaque);
    const timespec delay = {0, 200 * 1000 * 1000};
    nanosleep(&delay, nullptr);
    return start.routine(start.argument);
}

} // namespace

extern "C" int pthread_create(pthread_t *thread,
                              const pthread_attr_t *attributes,
                              void *(*routine)(void *),
                              void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto realCreate = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    auto *start = new (std::nothrow) Start{routine, argument};
    if (!start)
        return realCreate(thread, attributes, routine, argument);
    const int result = realCreate(thread, attributes, startLate, start);
    if (result != 0)
        delete start;
    return result;
}
