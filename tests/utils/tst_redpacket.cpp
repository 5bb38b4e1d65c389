#include "utils/redpacket.h"

#include <QtTest>

#include <ctime>
#include <numeric>

class tst_RedPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedResults_data();
    void fixedResults();
    void randomSplits_data();
    void randomSplits();
    void sameSecondSameParts();
};

Q_DECLARE_METATYPE(std::vector<int>)

void tst_RedPacket::fixedResults_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("result");
    QTest::addColumn<std::vector<int>>("values");

    const std::vector<int> untouched{7, 8};
    QTest::newRow("one part") << 10 << 1 << 0 << std::vector<int>{10};
    QTest::newRow("all ones") << 5 << 5 << 0 << std::vector<int>{1, 1, 1, 1, 1};
    QTest::newRow("no total") << 0 << 3 << -1 << untouched;
    QTest::newRow("no count") << 3 << 0 << -2 << untouched;
    QTest::newRow("total below count") << 3 << 5 << -3 << untouched;
    QTest::newRow("neither") << 0 << 0 << -1 << untouched;
    QTest::newRow("negative count") << 3 << -1 << -2 << untouched;
}

void tst_RedPacket::fixedResults()
{
    QFETCH(int, total);
    QFETCH(int, count);
    QFETCH(int, result);
    QFETCH(std::vector<int>, values);

    std::vector<int> parts{7, 8};
    QCOMPARE(CalculateRedPacketValue(total, count, parts), result);
    QCOMPARE(parts, values);
}

void tst_RedPacket::randomSplits_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("count");

    QTest::newRow("class of ten") << 100 << 10;
    QTest::newRow("two of two") << 2 << 2;
    QTest::newRow("one of two") << 2 << 1;
    QTest::newRow("nearly all ones") << 200 << 199;
    QTest::newRow("large") << 100000 << 50;
}

void tst_RedPacket::randomSplits()
{
    QFETCH(int, total);
    QFETCH(int, count);

    std::vector<int> parts{1, 2, 3};
    QCOMPARE(CalculateRedPacketValue(total, count, parts), 0);
    QCOMPARE(int(parts.size()), count);
    QCOMPARE(std::accumulate(parts.begin(), parts.end(), 0), total);
    QVERIFY(std::all_of(parts.begin(), parts.end(), [](int part) { return part >= 1; }));
}

void tst_RedPacket::sameSecondSameParts()
{
    std::vector<int> first;
    std::vector<int> second;
    std::time_t before = 0;
    do {
        before = std::time(nullptr);
        QCOMPARE(CalculateRedPacketValue(1000, 20, first), 0);
        QCOMPARE(CalculateRedPacketValue(1000, 20, second), 0);
    } while (std::time(nullptr) != before);
    QCOMPARE(first, second);
}

QTEST_APPLESS_MAIN(tst_RedPacket)
#include "tst_redpacket.moc"
