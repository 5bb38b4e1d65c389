// Run by hand: see README. Eight threads logging through the media-engine log,
// beside the same lines written straight into a buffered file.
#include "utils/log4z/log4z.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

// Every heap allocation of the process, to show that logging a line does not
// allocate once the record free list is warm.
static std::atomic<unsigned long long> g_allocations{0};

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using namespace zsummer::log4z;

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 200000;
constexpr int kSteadyBurst = 16;

// What an engine adapter logs for one call.
#define ENGINE_LINE_FORMAT "engine call %s(stream=%d, quality=%d) result=%d"

QTemporaryDir &logFolder()
{
    static QTemporaryDir folder;
    return folder;
}

ILog4zManager *startedManager()
{
    static ILog4zManager *manager = [] {
        // The folder first, so that it outlives the manager at exit.
        const QByteArray path = (logFolder().path() + "/sdklog").toUtf8();
        ILog4zManager *instance = ILog4zManager::getInstance();
        instance->setLoggerPath(LOG4Z_MAIN_LOGGER_ID, path.constData());
        instance->setLoggerDisplay(LOG4Z_MAIN_LOGGER_ID, false);
        instance->start();
        while (!instance->prePushLog(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO))
            std::this_thread::yield();
        return instance;
    }();
    return manager;
}

void waitUntilWritten(ILog4zManager *manager)
{
    while (manager->getStatusWrittenRecords() < manager->getStatusPushedRecords())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Engine-like pacing: each thread logs a burst of 16 lines, then waits (not
// timed) until the writer has taken them, so that at most 128 records are ever
// in flight. Below the free list's 200 records nothing is allocated once it is
// warm.
void BM_Log4zSteady(benchmark::State &state)
{
    ILog4zManager *manager = startedManager();
    unsigned long long allocationsBefore = 0;
    if (state.thread_index() == 0) {
        for (int line = 0; line < 256; ++line) // fills the free list
            LOG4Z_FORMAT(
                    LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO, ENGINE_LINE_FORMAT, "warmUp", line, 2, 0);
        waitUntilWritten(manager);
    }
    int call = 0;
    for (auto _ : state) {
        if (call == 0 && state.thread_index() == 0)
            allocationsBefore = g_allocations.load(); // every thread of the run exists now
        LOG4Z_FORMAT(LOG4Z_MAIN_LOGGER_ID,
                     LOG_LEVEL_INFO,
                     ENGINE_LINE_FORMAT,
                     "startPublishing",
                     call,
                     2,
                     0);
        if (++call % kSteadyBurst == 0) {
            state.PauseTiming(); // the rate is that of the pushes alone
            waitUntilWritten(manager);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        const double lines = double(state.iterations()) * state.threads();
        const double allocations = double(g_allocations.load() - allocationsBefore);
        state.counters["allocs"] = allocations; // a few at first, however many lines
        state.counters["allocs_per_line"] = allocations / lines;
    }
}
BENCHMARK(BM_Log4zSteady)->Threads(kThreads)->Iterations(kSteadyBurst * 20)->UseRealTime();

// Flat out: eight threads push as fast as admission lets them. The queue runs
// deep (up to the 20,000 records where callers are slowed), far past the free
// list's 200 records, so records beyond it are allocated.
void BM_Log4zPush(benchmark::State &state)
{
    ILog4zManager *manager = startedManager();
    unsigned long long allocationsBefore = 0;
    std::chrono::steady_clock::time_point began;
    if (state.thread_index() == 0) {
        waitUntilWritten(manager); // a warm free list, an idle writer
        began = std::chrono::steady_clock::now();
    }
    int call = 0;
    for (auto _ : state) {
        if (call == 0 && state.thread_index() == 0)
            allocationsBefore = g_allocations.load(); // every thread of the run exists now
        LOG4Z_FORMAT(LOG4Z_MAIN_LOGGER_ID,
                     LOG_LEVEL_INFO,
                     ENGINE_LINE_FORMAT,
                     "startPublishing",
                     call,
                     2,
                     0);
        ++call;
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        const double lines = double(state.iterations()) * state.threads();
        state.counters["allocs_per_line"]
                = double(g_allocations.load() - allocationsBefore) / lines;
        waitUntilWritten(manager);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
        state.counters["written_per_s"] = lines / elapsed.count();
    }
}
BENCHMARK(BM_Log4zPush)->Threads(kThreads)->Iterations(kLinesPerThread)->UseRealTime();

// The baseline: the same line formatted and written into one buffered file
// shared by all threads (the standard I/O stream's own lock serialises them).
void BM_BufferedWrite(benchmark::State &state)
{
    static std::FILE *file = nullptr;
    if (state.thread_index() == 0)
        file = std::fopen((logFolder().path() + "/baseline.log").toUtf8().constData(), "ab");
    char line[256];
    int call = 0;
    for (auto _ : state) {
        const int length = std::snprintf(
                line, sizeof line, ENGINE_LINE_FORMAT "\r\n", "startPublishing", call, 2, 0);
        std::fwrite(line, 1, std::size_t(length), file);
        ++call;
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        std::fclose(file);
        file = nullptr;
    }
}
BENCHMARK(BM_BufferedWrite)->Threads(kThreads)->Iterations(kLinesPerThread)->UseRealTime();

} // namespace
