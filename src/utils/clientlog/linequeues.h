#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/*
 * The log's queued lines: one queue per thread that logs, read by one reader.
 * A thread links its line behind its own last line, so queueing writes no
 * memory that another logging thread writes: threads logging at once do not
 * pass a cache line between them. The reader walks every thread's queue in
 * turn.
 *
 * Each line carries the monotonic time at which it was queued, and the reader
 * hands lines on by that time. A batch holds only lines queued before the
 * batch began: any line queued before it is then in the batch or in an
 * earlier one. So lines of one thread keep their order, and a line that
 * follows another thread's line through a lock, a signal or a semaphore comes
 * after that line.
 *
 * A queue lives as long as the process: it is made when a thread first logs,
 * and taken over by a new thread once its thread has ended and its last line
 * has been read. The line read last from a queue stays with the queue (the
 * next line is linked behind it) until the reader passes it.
 */
namespace LineQueues {

struct Line
{
    std::atomic<Line *> next{nullptr};
    // Set by queue().
    std::int64_t queuedAt = 0;
};

// Queues a line of the calling thread. Any thread; never waits.
void queue(Line *line);

// How many queues there are, for tests: threads that have ended leave theirs
// to new ones.
std::size_t queueCount();

class Reader
{
public:
    // Gives lines back once no queue holds them any more.
    using Release = void (*)(Line *const *lines, std::size_t count);

    explicit Reader(Release release);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The lines of every thread queued before the call and not read yet,
    // oldest first. They stay valid until release(). One reader reads at a
    // time: the caller makes sure of that.
    const std::vector<Line *> &take();
    // Whether lines queued during the last take() were left for the next.
    bool leftLines() const { return m_leftLines; }
    // Gives back the lines of the last take() that no queue holds.
    void release();
    // Reads every queued line, whenever it was queued, and gives them back
    // unused. Only while no thread queues.
    void discardAll();

private:
    struct Cursor;
    void takeUpTo(std::int64_t queuedBefore);

    Release m_release;
    std::vector<Line *> m_taken;
    std::vector<Line *> m_done;
    std::vector<Cursor> m_cursors;
    bool m_leftLines = false;
};

} // namespace LineQueues
