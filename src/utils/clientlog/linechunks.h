#pragma once

#include <cstddef>

/*
 * Memory for the log's queued lines. Each thread carves its lines out of a
 * chunk of its own, one after another, and whichever thread is done with a
 * line gives it back. A line costs no allocator call and no free across
 * threads (which the allocator would pay for with a lock), and the lines of
 * one thread lie side by side for the log thread to read. A chunk goes back
 * to a small pool once its thread has moved on and all its lines are back.
 */
namespace LineChunks {

// At least `bytes` of memory, aligned for any type. A line longer than a
// chunk's fair share gets memory of its own.
void *allocate(std::size_t bytes);

// Gives back the unused end of the calling thread's latest allocation, which
// keeps `bytes`; does nothing for any other.
void shrinkLatest(void *memory, std::size_t bytes);

// Gives the memory back. Any thread.
void release(void *memory) noexcept;

// Gives back many lines, settling with each chunk once rather than once per
// line: a reader that takes lines by the batch pays one atomic operation per
// chunk and batch. Everything is given back when it goes, at the latest.
class Releaser
{
public:
    Releaser() = default;
    ~Releaser();
    Releaser(const Releaser &) = delete;
    Releaser &operator=(const Releaser &) = delete;

    void release(void *memory) noexcept;
    void settleAll() noexcept;

private:
    struct Owed
    {
        void *chunk;
        long lines;
    };
    // A batch holds lines of a few threads; more chunks than this settle early.
    static constexpr int kChunks = 8;
    Owed m_owed[kChunks];
    int m_count = 0;
};

} // namespace LineChunks
