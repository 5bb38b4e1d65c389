#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kRounds = 20000;

// Hands a value written on a worker thread to the GUI thread by a queued
// signal, the way our modules pass results between threads.
class Handoff : public QObject
{
    Q_OBJECT

public:
    int written = 0;
    int seen = 0;

signals:
    void ready();

public slots:
    void take() { seen = written; }
};

} // namespace

/*
 * Proof for the ThreadSanitizer set-up of scripts/sanitize.sh: the guarded
 * cases must stay silent under it, and the planted race (switched on by
 * CLASSDESK_PLANTED_RACE=1) must be reported. In other builds all of it
 * simply runs.
 */
class tst_TsanProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countersGuardedByQtLocks();
    void valueHandedOverByQueuedSignal();
    void valueWrittenBeforeQThreadEnds();
    void plantedRace();
};

void tst_TsanProbe::countersGuardedByQtLocks()
{
    QMutex mutex;
    QRecursiveMutex recursive;
    QReadWriteLock readWrite;
    int byMutex = 0;
    int byRecursive = 0;
    int byReadWrite = 0;
    std::atomic<int> readersSawWrites{0};
    const auto work = [&] {
        int sawWrites = 0;
        for (int i = 0; i < kRounds; ++i) {
            {
                QMutexLocker locker(&mutex);
                ++byMutex;
            }
            {
                QMutexLocker outer(&recursive);
                QMutexLocker inner(&recursive);
                ++byRecursive;
            }
            {
                QWriteLocker locker(&readWrite);
                ++byReadWrite;
            }
            QReadLocker locker(&readWrite);
            sawWrites += byReadWrite > 0 ? 1 : 0;
        }
        readersSawWrites += sawWrites;
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    QCOMPARE(byMutex, 2 * kRounds);
    QCOMPARE(byRecursive, 2 * kRounds);
    QCOMPARE(byReadWrite, 2 * kRounds);
    QCOMPARE(readersSawWrites.load(), 2 * kRounds);
}

void tst_TsanProbe::valueHandedOverByQueuedSignal()
{
    Handoff handoff;
    connect(&handoff, &Handoff::ready, &handoff, &Handoff::take, Qt::QueuedConnection);
    std::thread worker([&handoff] {
        handoff.written = 42;
        emit handoff.ready();
    });
    worker.join();
    QTRY_COMPARE(handoff.seen, 42);
}

void tst_TsanProbe::valueWrittenBeforeQThreadEnds()
{
    int written = 0;
    std::unique_ptr<QThread> worker(QThread::create([&written] { written = 42; }));
    worker->start();
    QVERIFY(worker->wait(60000));
    QCOMPARE(written, 42);
}

void tst_TsanProbe::plantedRace()
{
    if (!qEnvironmentVariableIsSet("CLASSDESK_PLANTED_RACE"))
        QSKIP("the planted race runs only when CLASSDESK_PLANTED_RACE is set");
    int unguarded = 0;
    const auto work = [&unguarded] {
        for (int i = 0; i < kRounds; ++i)
            ++unguarded;
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    QVERIFY(unguarded > 0);
}

QTEST_GUILESS_MAIN(tst_TsanProbe)
#include "tst_tsanprobe.moc"
