#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "report/utils/frequencyfileter/frozenfilter.h"
#include "report/utils/frequencyfileter/loopperiodfilter.h"

#include <QtTest>

namespace {

qint64 g_nowMs = 0;

qint64 testClock()
{
    return g_nowMs;
}

QStringList g_criticalLines;
QtMessageHandler g_previousHandler = nullptr;

void recordCritical(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg)
        g_criticalLines.append(message);
    g_previousHandler(type, context, message);
}

} // namespace

class tst_RateFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void frequencyGap_data();
    void frequencyGap();
    void frequencyWindowEdge_data();
    void frequencyWindowEdge();
    void frequencyBlackList();
    void frozenFilter();
    void loopPeriodWrapper();

private:
    FrequencyFilter *m_filter = nullptr;
};

void tst_RateFilters::initTestCase()
{
    m_filter = FrequencyFilter::instance();
    m_filter->setClock(&testClock);
    g_previousHandler = qInstallMessageHandler(&recordCritical);
}

void tst_RateFilters::init()
{
    m_filter->reset();
    g_nowMs = 1700000000000;
    g_criticalLines.clear();
}

void tst_RateFilters::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void tst_RateFilters::frequencyGap_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("secondPasses");
    QTest::newRow("999") << qint64(999) << false;
    QTest::newRow("1000") << qint64(1000) << true;
}

void tst_RateFilters::frequencyGap()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, secondPasses);
    QVERIFY(m_filter->isPassCheck("k"));
    QVERIFY(m_filter->isPassCheck("other"));
    g_nowMs += gapMs;
    QCOMPARE(m_filter->isPassCheck("k"), secondPasses);
}

// Eleven entries of a key fill the window; the twelfth check passes only
// once the oldest of them has left it.
void tst_RateFilters::frequencyWindowEdge_data()
{
    QTest::addColumn<qint64>("ageOfOldestMs");
    QTest::addColumn<bool>("passes");
    QTest::newRow("60000-stays") << qint64(60000) << false;
    QTest::newRow("60001-goes") << qint64(60001) << true;
}

void tst_RateFilters::frequencyWindowEdge()
{
    QFETCH(qint64, ageOfOldestMs);
    QFETCH(bool, passes);
    const qint64 oldest = g_nowMs;
    QVERIFY(m_filter->isPassCheck("k"));
    g_nowMs = oldest + 50000;
    for (int i = 0; i < 10; ++i, g_nowMs += 1000)
        QVERIFY(m_filter->isPassCheck("k"));
    g_nowMs = oldest + ageOfOldestMs;
    QCOMPARE(m_filter->isPassCheck("k"), passes);
}

void tst_RateFilters::frequencyBlackList()
{
    for (int i = 0; i < 11; ++i, g_nowMs += 2000)
        QVERIFY2(m_filter->isPassCheck("loop"), qPrintable(QString::number(i)));
    QVERIFY(!m_filter->isPassCheck("loop")); // the twelfth: black-listed

    // Once the window has emptied, the black list still counts every check.
    g_nowMs += 120000;
    for (int check = 1; check < 90; ++check, g_nowMs += 10000)
        QVERIFY2(m_filter->isPassCheck("loop"), qPrintable(QString::number(check)));
    QVERIFY(g_criticalLines.isEmpty());
    g_nowMs += 10000;
    QVERIFY(!m_filter->isPassCheck("loop")); // the 90th check
    QCOMPARE(g_criticalLines, QStringList{"FrequencyFilter to max count limit:loop"});
    g_nowMs += 120000;
    QVERIFY(!m_filter->isPassCheck("loop"));
    QCOMPARE(g_criticalLines.size(), 1);
    QVERIFY(m_filter->isPassCheck("fresh"));

    m_filter->reset();
    QVERIFY(m_filter->isPassCheck("loop"));
}

void tst_RateFilters::frozenFilter()
{
    FrozenFilter filter(60000, 8, 10000, &testClock);
    for (int i = 0; i < 7; ++i, g_nowMs += 700)
        QVERIFY(filter.isPassCheck());
    QVERIFY(!filter.isPassCheck()); // the 8th within 5 s
    const qint64 frozenAt = g_nowMs;
    g_nowMs = frozenAt + 60000;
    QVERIFY(!filter.isPassCheck());
    g_nowMs = frozenAt + 61000;
    QVERIFY(filter.isPassCheck()); // lifts the freeze, uncounted
    for (int i = 0; i < 7; ++i, g_nowMs += 100)
        QVERIFY(filter.isPassCheck());
    QVERIFY(!filter.isPassCheck());
    filter.reset();
    QVERIFY(filter.isPassCheck());
}

void tst_RateFilters::loopPeriodWrapper()
{
    LoopPeriodWrapper wrapper(&testClock);
    QVERIFY(wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000)); // creation
    QVERIFY(wrapper.judgeCanSend("onReconnect", 30000, 3, 60000));
    for (int i = 1; i <= 3; ++i) {
        g_nowMs += 10000;
        QVERIFY2(wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000),
                 qPrintable(QString::number(i)));
    }
    g_nowMs += 10000;
    QVERIFY(!wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000)); // freezes
    const qint64 frozenAt = g_nowMs;
    g_nowMs = frozenAt + 60000;
    QVERIFY(!wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000));
    QVERIFY(wrapper.judgeCanSend("onReconnect", 30000, 3, 60000)); // keys apart
    g_nowMs = frozenAt + 60001;
    QVERIFY(wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000));

    wrapper.reset();
    QVERIFY(wrapper.judgeCanSend("onDisconnect", 30000, 3, 60000));
}

QTEST_GUILESS_MAIN(tst_RateFilters)
#include "tst_ratefilters.moc"
