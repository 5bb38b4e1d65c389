#include "utils/clientlog/linechunks.h"

#include <QtTest>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Lines handed from the threads that carve them to one thread that checks and
// gives them back, as the log thread does.
class Handover
{
public:
    void put(unsigned char *line, size_t size)
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_lines.push_back({line, size});
        m_ready.notify_one();
    }

    void close()
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_closed = true;
        m_ready.notify_one();
    }

    // Takes what is there, checks each line's bytes and gives the lines back,
    // one by one or as a batch; the count of damaged lines.
    int drain(bool batched)
    {
        int damaged = 0;
        std::unique_lock<std::mutex> locker(m_lock);
        for (;;) {
            m_ready.wait(locker, [this] { return m_closed || !m_lines.empty(); });
            if (m_lines.empty())
                return damaged;
            std::deque<Line> taken;
            taken.swap(m_lines);
            locker.unlock();
            LineChunks::Releaser batch;
            for (const Line &line : taken) {
                for (size_t i = 0; i < line.size; ++i)
                    damaged += line.bytes[i] != pattern(line.size, i) ? 1 : 0;
                if (batched)
                    batch.release(line.bytes);
                else
                    LineChunks::release(line.bytes);
            }
            locker.lock();
        }
    }

    static unsigned char pattern(size_t size, size_t i)
    {
        return static_cast<unsigned char>(size * 31 + i);
    }

private:
    struct Line
    {
        unsigned char *bytes;
        size_t size;
    };
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Line> m_lines;
    bool m_closed = false;
};

} // namespace

class tst_LineChunks : public QObject
{
    Q_OBJECT

private slots:
    void linesStayWholeUntilGivenBack_data();
    void linesStayWholeUntilGivenBack();
    void shrinkingKeepsTheLinesAfterIt();
};

// Chunks go round while lines are still out: threads that carve, shrink and
// end, lines of every size up to more than a chunk holds. No line may be
// overwritten before the checking thread gives it back.
void tst_LineChunks::linesStayWholeUntilGivenBack_data()
{
    QTest::addColumn<bool>("batched");
    QTest::newRow("one by one") << false;
    QTest::newRow("by the batch") << true;
}

void tst_LineChunks::linesStayWholeUntilGivenBack()
{
    QFETCH(bool, batched);
    Handover handover;
    int damaged = -1;
    std::thread checker([&] { damaged = handover.drain(batched); });
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&handover, t] {
                for (size_t n = 0; n < 5000; ++n) {
                    const size_t size
                            = 1 + (n * 7919 + size_t(t) * 104729) % (n % 500 == 0 ? 100000 : 700);
                    auto *line = static_cast<unsigned char *>(LineChunks::allocate(size + 64));
                    for (size_t i = 0; i < size; ++i)
                        line[i] = Handover::pattern(size, i);
                    LineChunks::shrinkLatest(line, size);
                    handover.put(line, size);
                }
            });
        }
        for (std::thread &writer : writers)
            writer.join();
    }
    handover.close();
    checker.join();
    QCOMPARE(damaged, 0);
}

void tst_LineChunks::shrinkingKeepsTheLinesAfterIt()
{
    auto *first = static_cast<char *>(LineChunks::allocate(1000));
    std::memset(first, 'a', 10);
    LineChunks::shrinkLatest(first, 10);
    auto *second = static_cast<char *>(LineChunks::allocate(100));
    std::memset(second, 'b', 100);
    QVERIFY(second >= first + 10);
    QVERIFY(second < first + 1000);
    QCOMPARE(QByteArray(first, 10), QByteArray(10, 'a'));
    // Shrinking an older line leaves the newer one where it is.
    LineChunks::shrinkLatest(first, 1);
    auto *third = static_cast<char *>(LineChunks::allocate(100));
    QVERIFY(third >= second + 100);
    LineChunks::release(first);
    LineChunks::release(second);
    LineChunks::release(third);
}

QTEST_GUILESS_MAIN(tst_LineChunks)
#include "tst_linechunks.moc"
