#include "linechunks.h"

#include "logtls.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// Lines start on cache lines of their own, so the log thread reading one line
// and its writer filling the next do not share one.
constexpr std::size_t kLineAlignment = 64;
constexpr std::size_t kLargestCarved = kChunkSize / 8;
// Chunks kept for reuse; a burst beyond that gives its memory back.
constexpr std::size_t kPooledChunks = 32;

struct Chunk;

// Just before each line: where it came from, null for memory of its own.
struct alignas(alignof(std::max_align_t)) LineHeader
{
    Chunk *chunk;
};

struct alignas(kLineAlignment) Chunk
{
    // Lines given back, negative, plus the lines carved once the owning
    // thread has moved on: zero again only when both are done. On a cache
    // line apart from the owner's counts, which change with every line.
    alignas(kLineAlignment) std::atomic<long> balance{0};
    // The owning thread's alone.
    alignas(kLineAlignment) std::size_t used = 0;
    long carved = 0;

    char *space() { return reinterpret_cast<char *>(this + 1); }
    static constexpr std::size_t capacity() { return kChunkSize - sizeof(Chunk); }
};

constexpr std::size_t roundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

class ChunkPool
{
public:
    Chunk *take()
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            if (!m_free.empty()) {
                Chunk *chunk = m_free.back();
                m_free.pop_back();
                return chunk;
            }
        }
        return new (::operator new(kChunkSize, std::align_val_t(kLineAlignment))) Chunk;
    }

    void give(Chunk *chunk)
    {
        chunk->balance.store(0, std::memory_order_relaxed);
        chunk->used = 0;
        chunk->carved = 0;
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            if (m_free.size() < kPooledChunks) {
                m_free.push_back(chunk);
                return;
            }
        }
        chunk->~Chunk();
        ::operator delete(chunk, std::align_val_t(kLineAlignment));
    }

private:
    std::mutex m_lock;
    std::vector<Chunk *> m_free;
};

// Never destroyed: threads give their chunks back as they end, which may be
// after static destruction has begun.
ChunkPool &pool()
{
    static ChunkPool *const instance = new ChunkPool;
    return *instance;
}

// Adds to the balance; whoever brings it to zero hands the chunk back.
void settle(Chunk *chunk, long lines)
{
    if (chunk->balance.fetch_add(lines, std::memory_order_acq_rel) + lines == 0)
        pool().give(chunk);
}

// Set as the thread's chunk holder goes; trivially destroyed, so a line
// logged later in the thread's end still reads it.
thread_local bool t_chunkHolderGone CLASSDESK_LOG_TLS = false;

class ThreadChunk
{
public:
    ~ThreadChunk()
    {
        moveOn();
        t_chunkHolderGone = true;
    }

    // Null for a line too long to carve.
    LineHeader *carve(std::size_t bytes)
    {
        if (bytes > kLargestCarved)
            return nullptr;
        if (!m_chunk || m_chunk->used + bytes > Chunk::capacity()) {
            moveOn();
            m_chunk = pool().take();
        }
        auto *header = reinterpret_cast<LineHeader *>(m_chunk->space() + m_chunk->used);
        header->chunk = m_chunk;
        m_chunk->used += bytes;
        ++m_chunk->carved;
        m_latest = header;
        return header;
    }

    // Only the latest line can give space back: a line after it may be in use.
    void shrinkLatest(LineHeader *header, std::size_t bytes)
    {
        if (header == m_latest)
            m_chunk->used
                    = std::size_t(reinterpret_cast<char *>(header) - m_chunk->space()) + bytes;
    }

private:
    void moveOn()
    {
        if (m_chunk)
            settle(m_chunk, m_chunk->carved);
        m_chunk = nullptr;
        m_latest = nullptr;
    }

    Chunk *m_chunk = nullptr;
    LineHeader *m_latest = nullptr;
};

thread_local ThreadChunk t_chunk CLASSDESK_LOG_TLS;

std::size_t carvedSize(std::size_t bytes)
{
    return roundUp(sizeof(LineHeader) + bytes, kLineAlignment);
}

} // namespace

namespace LineChunks {

void *allocate(std::size_t bytes)
{
    LineHeader *header = t_chunkHolderGone ? nullptr : t_chunk.carve(carvedSize(bytes));
    if (!header) {
        header = static_cast<LineHeader *>(::operator new(sizeof(LineHeader) + bytes));
        header->chunk = nullptr;
    }
    return header + 1;
}

void shrinkLatest(void *memory, std::size_t bytes)
{
    auto *header = static_cast<LineHeader *>(memory) - 1;
    if (header->chunk && !t_chunkHolderGone)
        t_chunk.shrinkLatest(header, carvedSize(bytes));
}

void release(void *memory) noexcept
{
    auto *header = static_cast<LineHeader *>(memory) - 1;
    if (header->chunk)
        settle(header->chunk, -1);
    else
        ::operator delete(header);
}

Releaser::~Releaser()
{
    settleAll();
}

void Releaser::release(void *memory) noexcept
{
    auto *header = static_cast<LineHeader *>(memory) - 1;
    if (!header->chunk) {
        ::operator delete(header);
        return;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_owed[i].chunk == header->chunk) {
            ++m_owed[i].lines;
            return;
        }
    }
    if (m_count == kChunks)
        settleAll();
    m_owed[m_count++] = {header->chunk, 1};
}

void Releaser::settleAll() noexcept
{
    for (int i = 0; i < m_count; ++i)
        settle(static_cast<Chunk *>(m_owed[i].chunk), -m_owed[i].lines);
    m_count = 0;
}

} // namespace LineChunks
