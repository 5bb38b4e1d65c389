#include <QThread>
#include <QtTest>

#include <atomic>

/*
 * The tests' own log: a thread of the code under test that logs while the
 * test moves from data row to data row (a report sender answering its
 * beacons does) leaves every row's result standing. QtTest names each line
 * it logs by the row in hand, and the last row's name is freed as the next
 * begins: a line from another thread then read freed memory.
 */
class tst_TestLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowsPassWhileAThreadLogs_data();
    void rowsPassWhileAThreadLogs();

private:
    QThread *m_logger = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lines{0};
};

void tst_TestLog::initTestCase()
{
    m_logger = QThread::create([this] {
        while (!m_stop.load()) {
            qDebug("a line of another thread");
            m_lines.fetch_add(1);
        }
    });
    m_logger->start();
}

void tst_TestLog::cleanupTestCase()
{
    m_stop.store(true);
    m_logger->wait();
    delete m_logger;
    QVERIFY(m_lines.load() > 0);
}

void tst_TestLog::rowsPassWhileAThreadLogs_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < 2000; ++i)
        QTest::addRow("row with a name long enough to be allocated %d", i) << i;
}

void tst_TestLog::rowsPassWhileAThreadLogs()
{
    QFETCH(int, row);
    QVERIFY(row >= 0);
}

QTEST_GUILESS_MAIN(tst_TestLog)
#include "tst_testlog.moc"
