#include "linequeues.h"

#include "logtls.h"

#include <algorithm>
#include <limits>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace LineQueues {

namespace {

std::int64_t monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When a batch begins. The reader's looks at the queues must come after the
// clock is read: a look made early could miss a line that was queued just
// before the batch while it takes a line that this one caused.
std::int64_t batchStart()
{
    const std::int64_t now = monotonicNow();
#if defined(__x86_64__) || defined(__i386__)
    // The processor may read the time stamp counter after later loads.
    _mm_lfence();
#endif
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return now;
}

// A thread's lines lie one after another in its chunk (LineChunks), each
// fetched from the core that wrote it: asking for the lines a few ahead of
// the next one now lets those fetches overlap the reading of this one instead
// of following it one by one. A fetch past the chunk's end is only wasted.
void prefetchAhead(const Line *next)
{
    constexpr std::uintptr_t kAhead = 1024;
    constexpr std::uintptr_t kSpan = 512;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(next) + kAhead;
    for (std::uintptr_t offset = 0; offset < kSpan; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(from + offset));
}

struct alignas(64) ThreadQueue
{
    // The owning thread's: the line the next one is linked behind.
    Line *tail = &stub;
    // The reader's, on a cache line of its own: the line read last.
    alignas(64) Line *readLast = &stub;
    // Set by the owning thread after its last line.
    std::atomic<bool> ownerGone{false};
    // Whether a thread owns the queue or its lines are still being read.
    std::atomic<bool> claimed{true};
    Line stub;
    // Set before the queue is published; never changes.
    ThreadQueue *nextQueue = nullptr;

    void append(Line *line)
    {
        line->next.store(nullptr, std::memory_order_relaxed);
        line->queuedAt = monotonicNow();
        // Sequentially consistent: whatever the caller looks at next (the
        // bridge's wake-up flag) it looks at after the reader can see the line.
        tail->next.store(line, std::memory_order_seq_cst);
        tail = line;
    }
};

// Every queue ever made, the newest first. Never shrinks: queues are reused.
std::atomic<ThreadQueue *> s_queues{nullptr};

ThreadQueue *claimQueue()
{
    for (ThreadQueue *queue = s_queues.load(std::memory_order_acquire); queue;
         queue = queue->nextQueue) {
        bool claimed = false;
        if (!queue->claimed.load(std::memory_order_relaxed)
            && queue->claimed.compare_exchange_strong(claimed, true, std::memory_order_acquire))
            return queue;
    }
    auto *queue = new ThreadQueue;
    ThreadQueue *newest = s_queues.load(std::memory_order_relaxed);
    do {
        queue->nextQueue = newest;
    } while (!s_queues.compare_exchange_weak(
            newest, queue, std::memory_order_release, std::memory_order_relaxed));
    return queue;
}

// Set as the thread's queue holder goes; trivially destroyed, so a line
// logged later in the thread's end still reads it.
thread_local bool t_queueHolderGone CLASSDESK_LOG_TLS = false;

class QueueHolder
{
public:
    ~QueueHolder()
    {
        if (m_queue)
            m_queue->ownerGone.store(true, std::memory_order_release);
        t_queueHolderGone = true;
    }

    ThreadQueue &queue()
    {
        if (!m_queue)
            m_queue = claimQueue();
        return *m_queue;
    }

private:
    ThreadQueue *m_queue = nullptr;
};

thread_local QueueHolder t_queueHolder CLASSDESK_LOG_TLS;

} // namespace

void queue(Line *line)
{
    if (!t_queueHolderGone) {
        t_queueHolder.queue().append(line);
        return;
    }
    // Logged as the thread ends, after its queue was let go: a queue for
    // this line alone.
    ThreadQueue *queue = claimQueue();
    queue->append(line);
    queue->ownerGone.store(true, std::memory_order_release);
}

std::size_t queueCount()
{
    std::size_t count = 0;
    for (ThreadQueue *queue = s_queues.load(std::memory_order_acquire); queue;
         queue = queue->nextQueue)
        ++count;
    return count;
}

struct Reader::Cursor
{
    ThreadQueue *queue;
    // The queue's next line, queued before the batch began.
    Line *line;
};

Reader::Reader(Release release)
    : m_release(release)
{}

Reader::~Reader()
{
    release();
}

const std::vector<Line *> &Reader::take()
{
    release();
    takeUpTo(batchStart());
    return m_taken;
}

void Reader::release()
{
    if (!m_done.empty())
        m_release(m_done.data(), m_done.size());
    m_done.clear();
    m_taken.clear();
}

void Reader::discardAll()
{
    release();
    takeUpTo(std::numeric_limits<std::int64_t>::max());
    release();
}

void Reader::takeUpTo(std::int64_t queuedBefore)
{
    // A queue whose thread has ended and whose last line is read goes to the
    // next thread that asks for one.
    const auto retireIfDone = [this](ThreadQueue &queue) {
        if (!queue.ownerGone.load(std::memory_order_acquire)
            || queue.readLast->next.load(std::memory_order_acquire))
            return;
        if (queue.readLast != &queue.stub)
            m_done.push_back(queue.readLast);
        queue.readLast = &queue.stub;
        queue.tail = &queue.stub;
        queue.stub.next.store(nullptr, std::memory_order_relaxed);
        queue.ownerGone.store(false, std::memory_order_relaxed);
        queue.claimed.store(false, std::memory_order_release);
    };

    m_leftLines = false;
    m_cursors.clear();
    for (ThreadQueue *queue = s_queues.load(std::memory_order_acquire); queue;
         queue = queue->nextQueue) {
        Line *next = queue->readLast->next.load(std::memory_order_acquire);
        if (!next)
            retireIfDone(*queue);
        else if (next->queuedAt < queuedBefore)
            m_cursors.push_back({queue, next});
        else
            m_leftLines = true;
    }
    // Merges the queues by queueing time; each is in order already.
    while (!m_cursors.empty()) {
        const auto oldest = std::min_element(
                m_cursors.begin(), m_cursors.end(), [](const Cursor &a, const Cursor &b) {
                    return a.line->queuedAt < b.line->queuedAt;
                });
        ThreadQueue &queue = *oldest->queue;
        Line *const line = oldest->line;
        m_taken.push_back(line);
        if (queue.readLast != &queue.stub)
            m_done.push_back(queue.readLast);
        queue.readLast = line;
        Line *const next = line->next.load(std::memory_order_acquire);
        if (next)
            prefetchAhead(next);
        if (next && next->queuedAt < queuedBefore) {
            oldest->line = next;
            continue;
        }
        if (next)
            m_leftLines = true;
        else
            retireIfDone(queue);
        *oldest = m_cursors.back();
        m_cursors.pop_back();
    }
}

} // namespace LineQueues
