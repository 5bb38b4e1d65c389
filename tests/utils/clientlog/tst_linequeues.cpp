#include "utils/clientlog/linequeues.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct TestLine : LineQueues::Line
{
    explicit TestLine(int number)
        : number(number)
    {}
    int number;
};

std::atomic<int> g_released{0};

void releaseLines(LineQueues::Line *const *lines, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        delete static_cast<TestLine *>(lines[i]);
    g_released += int(count);
}

// Reads batches until the count of lines has been read.
QVector<int> readAll(LineQueues::Reader &reader, int count)
{
    QVector<int> numbers;
    while (numbers.size() < count) {
        for (LineQueues::Line *line : reader.take())
            numbers << static_cast<TestLine *>(line)->number;
        reader.release();
        std::this_thread::yield();
    }
    return numbers;
}

// Lets threads log one after another, in a ring.
class Turns
{
public:
    void waitFor(int thread)
    {
        std::unique_lock<std::mutex> locker(m_lock);
        m_changed.wait(locker, [&] { return m_turn == thread; });
    }
    void pass(int to)
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_turn = to;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_turn = 0;
};

// Queues one more line from the thread's end, after the thread's own queue
// has gone: constructed before it, it is destroyed after it.
struct LineAtThreadEnd
{
    int number = -1;
    ~LineAtThreadEnd()
    {
        if (number >= 0)
            LineQueues::queue(new TestLine(number));
    }
};
thread_local LineAtThreadEnd t_lineAtEnd;

} // namespace

class tst_LineQueues : public QObject
{
    Q_OBJECT

private slots:
    void linesComeInTheOrderThatCausedThem();
    void endedThreadsLeaveNoLineAndNoQueueBehind();
};

// Each line is queued only after the line before it, on another thread, was
// queued: however the reader's batches fall between the threads, it reads
// them in that order.
void tst_LineQueues::linesComeInTheOrderThatCausedThem()
{
    constexpr int kThreads = 4;
    constexpr int kLines = 4000;
    LineQueues::Reader reader(&releaseLines);
    Turns turns;
    std::vector<std::thread> threads;
    for (int me = 0; me < kThreads; ++me) {
        threads.emplace_back([&turns, me] {
            for (int number = me; number < kLines; number += kThreads) {
                turns.waitFor(me);
                LineQueues::queue(new TestLine(number));
                turns.pass((me + 1) % kThreads);
            }
        });
    }
    const QVector<int> numbers = readAll(reader, kLines);
    for (std::thread &thread : threads)
        thread.join();
    // The ended threads' queues let go of their last lines.
    reader.take();
    reader.release();
    for (int i = 0; i < kLines; ++i)
        QCOMPARE(numbers.at(i), i);
}

void tst_LineQueues::endedThreadsLeaveNoLineAndNoQueueBehind()
{
    constexpr int kRounds = 20;
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 300;
    LineQueues::Reader reader(&releaseLines);
    const int releasedBefore = g_released;
    const std::size_t queuesBefore = LineQueues::queueCount();
    int queued = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            const int first = queued + t * (kLinesPerThread + 1);
            threads.emplace_back([first] {
                t_lineAtEnd.number = first + kLinesPerThread;
                for (int i = 0; i < kLinesPerThread; ++i)
                    LineQueues::queue(new TestLine(first + i));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        const int count = kThreads * (kLinesPerThread + 1);
        QVector<int> numbers = readAll(reader, count);
        std::sort(numbers.begin(), numbers.end());
        for (int i = 0; i < count; ++i)
            QCOMPARE(numbers.at(i), queued + i);
        queued += count;
        // The queues of a round's ended threads go to the next round's: a
        // thread's own and one for its line at the end, at most.
        QVERIFY(LineQueues::queueCount() <= queuesBefore + 2 * kThreads);
    }
    reader.release();
    QCOMPARE(g_released - releasedBefore, queued);
}

QTEST_GUILESS_MAIN(tst_LineQueues)
#include "tst_linequeues.moc"
