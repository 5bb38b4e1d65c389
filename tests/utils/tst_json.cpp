#include "logcapture.h"
#include "utils/json.h"

#include <QtTest>

#include <thread>
#include <vector>

class tst_Json : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingTakesTheKey();
    void toHashLeavesEveryKey();
    void numbersPrintExactly();
    void getIntConversions_data();
    void getIntConversions();
    void otherConversions();
    void getDateTime();
    void parseErrors_data();
    void parseErrors();
    void failureLineHoldsNoCredential_data();
    void failureLineHoldsNoCredential();
    void builderPrintsSortedCompact();
    void textReadAgainIsReadWhole();
    void threadsKeepTheirOwnTexts();
};

void tst_Json::readingTakesTheKey()
{
    Json json(R"({"n":5,"o":{"k":1},"f":0.1,"big":4294967296})");
    QVERIFY(json.contains("n"));
    QCOMPARE(json.getInt("n", 7), 5);
    QVERIFY(!json.contains("n"));
    QCOMPARE(json.getInt("n", 7), 7);

    Json copy = json; // each copy consumes its own keys
    QCOMPARE(copy.getString("big"), QString("4294967296"));
    QVERIFY(json.contains("big"));

    Json arrayHolder(R"({"a":"text"})");
    QVERIFY(arrayHolder.getArray("a").isEmpty());
    QVERIFY(!arrayHolder.contains("a"));
}

void tst_Json::toHashLeavesEveryKey()
{
    Json json(R"({"n":1,"s":"x","b":true,"a":[1],"z":null,"o":{"k":1}})");
    const QHash<QString, QString> hash = json.toHash();
    QCOMPARE(hash.size(), 6);
    QCOMPARE(hash.value("n"), QString("1"));
    QCOMPARE(hash.value("s"), QString("x"));
    QCOMPARE(hash.value("b"), QString("true"));
    QCOMPARE(hash.value("a"), QString());
    QCOMPARE(hash.value("z"), QString());
    QCOMPARE(hash.value("o"), QString("{\n    \"k\": 1\n}\n"));
    QCOMPARE(json.getString("n"), QString("1"));
    QCOMPARE(json.getObjectAsString("o"), QString("{\n    \"k\": 1\n}\n"));
}

void tst_Json::numbersPrintExactly()
{
    Json json(R"({"f":0.1,"half":0.5,"big":4294967296,"huge":1e300,"tiny":0.00001})");
    QCOMPARE(json.getString("f"),
             QString("0.1000000000000000055511151231257827021181583404541015625"));
    QCOMPARE(json.getString("half"), QString("0.5"));
    QCOMPARE(json.getString("big"), QString("4294967296"));
    QVERIFY(json.getString("huge").contains("e+300"));
    QVERIFY(json.getString("tiny").contains("e-05"));
}

void tst_Json::getIntConversions_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("letters") << "\"abc\"" << 0;
    QTest::newRow("bool") << "true" << 7;
    QTest::newRow("null") << "null" << 7;
    QTest::newRow("object") << "{}" << 7;
    QTest::newRow("positive-fraction") << "3.9" << 3;
    QTest::newRow("negative-fraction") << "-3.9" << -3;
    QTest::newRow("numeric-text") << "\"42\"" << 42;
    QTest::newRow("out-of-range") << "3e10" << int(-2147483648LL);
    QTest::newRow("below-range") << "-3e10" << int(-2147483648LL);
}

void tst_Json::getIntConversions()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    Json json(QString("{\"k\":%1}").arg(value));
    QCOMPARE(json.getInt("k", 7), expected);
}

void tst_Json::otherConversions()
{
    Json json(R"({"u":-1,"us":"12","i64":1e30,"i64s":"9000000000","d":"2.5","dx":"x","db":true,)"
              R"("arr":[1,{"a":2},[3]],"v":{"x":1}})");
    QCOMPARE(json.getUint("u"), 4294967295u);
    QCOMPARE(json.getUint("us"), 12u);
    QCOMPARE(json.getUint("missing"), 0u);
    QCOMPARE(json.getInt64("i64", 1), std::numeric_limits<qint64>::min());
    QCOMPARE(json.getInt64("i64s", 1), Q_INT64_C(9000000000));
    QCOMPARE(json.getDouble("d", 1), 2.5);
    QCOMPARE(json.getDouble("dx", 1), 0.0);
    QCOMPARE(json.getDouble("db", 1), 1.0);
    const QList<QVariant> array = json.getArray("arr");
    QCOMPARE(array.size(), 3);
    QCOMPARE(array.at(1).toMap().value("a").toInt(), 2);
    QCOMPARE(array.at(2).toList().size(), 1);
    QCOMPARE(json.getVariant("v").toMap().value("x").toInt(), 1);
    QVERIFY(!json.getVariant("v").isValid());
}

void tst_Json::getDateTime()
{
    Json json(R"({"s":"2021-03-05 19:00","sec":"2021-03-05 19:00:10","n":0,"neg":-1,"frac":1.5})");
    QCOMPARE(json.getDateTime("s"), QDateTime(QDate(2021, 3, 5), QTime(19, 0)));
    QVERIFY(!json.getDateTime("sec").isValid());
    QCOMPARE(json.getDateTime("n").toSecsSinceEpoch(), 0);
    QCOMPARE(json.getDateTime("neg").toSecsSinceEpoch(), Q_INT64_C(4294967295));
    QCOMPARE(json.getDateTime("frac").toSecsSinceEpoch(), 0);
    QCOMPARE(json.getDateTime("missing"), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
}

void tst_Json::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("logLines");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("letters") << "abc" << 1;
    QTest::newRow("unclosed") << "{" << 1;
    QTest::newRow("array") << "[1,2]" << 0;
}

void tst_Json::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(int, logLines);
    LogCapture log;
    Json json(text);
    QCOMPARE(log.count("parse json erro:"), logLines);
    QVERIFY(json.toHash().isEmpty());
    QCOMPARE(json.getInt("k", 9), 9);
}

void tst_Json::failureLineHoldsNoCredential_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut-short") << R"({"id":"42","token":"tok-1)"
                               << R"(parse json erro: {"id":"42","token":"***")";
    QTest::newRow("single-quoted")
            << "{'id':'42','password':'tok-1'}"
            << "parse json erro: (30 characters, not shown; unterminated object at offset 2)";
    QTest::newRow("percent-encoded")
            << "%7B%22token%22%3A%22tok-1%22%7D"
            << "parse json erro: (31 characters, not shown; illegal value at offset 1)";
    QTest::newRow("missing-quote")
            << R"({"id":"42,"usign":"tok-1"})"
            << "parse json erro: (26 characters, not shown; unterminated object at offset 12)";
}

void tst_Json::failureLineHoldsNoCredential()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    LogCapture log;
    Json json(text);
    QCOMPARE(log.messages(), QStringList{shown});
    QVERIFY(!log.messages().first().contains("tok-1"));
}

void tst_Json::builderPrintsSortedCompact()
{
    JsonStrBuilder builder;
    QCOMPARE(builder.toString(), QString("{}"));
    builder.addStrNode("b", "x");
    builder.addIntNode("a", 1);
    builder.addBoolNode("c", false);
    QCOMPARE(builder.toString(), QString(R"({"a":1,"b":"x","c":false})"));
    builder.addIntNode("a", 2);
    builder.addStrNode("d", QString::fromUtf8("é\"\n"));
    builder.addArrayNode("e", {1, "two"});
    builder.addObjectNode("f", QJsonObject{{"k", 1.5}});
    QCOMPARE(builder.toString(),
             QString::fromUtf8("{\"a\":2,\"b\":\"x\",\"c\":false,\"d\":\"é\\\"\\n\","
                               "\"e\":[1,\"two\"],\"f\":{\"k\":1.5}}"));
    builder.reset();
    QCOMPARE(builder.toString(), QString("{}"));

    // Nested values print as they would through variants: nulls, big whole
    // numbers, nested lists and maps, and values that only convert to text.
    builder.addObjectNode("o",
                          QJsonObject{{"n", QJsonValue()},
                                      {"big", 9007199254740993.0},
                                      {"list", QJsonArray{QJsonObject{{"x", true}}, 2.5}}});
    builder.addObjectNode(
            "m",
            QVariantMap{{"time", QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC)},
                        {"list", QVariantList{QVariant(), QVariantMap{{"y", 1}}}}});
    builder.addArrayNode("a", {QVariant(), QByteArray("bytes"), QVariantList{}});
    QCOMPARE(builder.toString(),
             QString("{\"a\":[null,\"bytes\",[]],"
                     "\"m\":{\"list\":[null,{\"y\":1}],\"time\":\"2026-12-15T08:00:00.000Z\"},"
                     "\"o\":{\"big\":9007199254740992,\"list\":[{\"x\":true},2.5],\"n\":null}}"));
}

// A received text is parsed once and its object kept for the next layer's
// reader: what one reader takes out stays for the next, whichever copy of
// the text it reads and whatever was read between.
void tst_Json::textReadAgainIsReadWhole()
{
    const QString text = QStringLiteral(R"({"api":"gather","n":3})");
    Json first(text);
    QCOMPARE(first.getString("api"), QString("gather"));
    Json second(text);
    QCOMPARE(second.getString("api"), QString("gather"));
    QCOMPARE(ns_json::objectOfText(text).value("n").toInt(), 3);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(Json(QStringLiteral(R"({"i":%1})").arg(i)).getInt("i"), i);
    Json equalText(QString::fromUtf8(text.toUtf8()));
    QCOMPARE(equalText.getInt("n"), 3);
    QCOMPARE(equalText.getString("api"), QString("gather"));
    QVERIFY(ns_json::objectOfText(QStringLiteral(R"({"api":"other"})")).value("n").isUndefined());
}

// Each thread keeps the objects of its own latest texts: readers on several
// threads at once, of one text and of texts of their own, each read whole;
// an object taken on a thread stays whole once the thread, and what it kept,
// is gone.
void tst_Json::threadsKeepTheirOwnTexts()
{
    constexpr int kThreads = 4;
    constexpr int kReads = 200;
    const QString shared = QStringLiteral(R"({"api":"gather","n":3})");
    std::vector<int> wrongReads(kThreads, 0);
    QVector<QJsonObject> taken(kThreads);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < kReads; ++i) {
                const QString own = QStringLiteral(R"({"t":%1,"i":%2})").arg(t).arg(i % 6);
                if (Json(shared).getInt("n") != 3 || Json(own).getInt("t") != t
                    || Json(own).getInt("i") != i % 6)
                    ++wrongReads[size_t(t)];
            }
            taken[t] = ns_json::objectOfText(shared);
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(wrongReads[size_t(t)], 0);
        QCOMPARE(taken[t].value("api").toString(), QString("gather"));
    }
}

QTEST_GUILESS_MAIN(tst_Json)
#include "tst_json.moc"
