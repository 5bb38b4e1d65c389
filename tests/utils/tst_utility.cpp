#include "clientcontext.h"
#include "logcapture.h"
#include "utils/utility.h"

#include <QtTest>

#include <time.h>

class tst_Utility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digestsAndBase64();
    void urlEncoding_data();
    void urlEncoding();
    void urlDecoding_data();
    void urlDecoding();
    void jsonEscaping_data();
    void jsonEscaping();
    void escaping();
    void messageTemplate();
    void repeatedUrlParam_data();
    void repeatedUrlParam();
    void slashes();
    void languageMarker_data();
    void languageMarker();
    void numbers();
    void times();
    void dateHeader_data();
    void dateHeader();
    void requestTags();
    void syncWaitKeepsEventsFlowing();
};

void tst_Utility::digestsAndBase64()
{
    QCOMPARE(computeMD5(""), QString("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(computeMD5(QString::fromUtf8("é")), QString("66ddcd97cfdeabb2f6fb8a999b4bc76f"));
    QVERIFY(encodeQStringToBase64(QString()).isNull());
    QCOMPARE(encodeQStringToBase64(""), QString(""));
    const QString text = QString::fromUtf8("课堂 class é");
    QCOMPARE(encodeQStringToBase64("ab"), QString("YWI="));
    QCOMPARE(decodeFromBase64(encodeQStringToBase64(text)), text);
    QCOMPARE(decodeFromBase64("YW*I="), QString("ab")); // foreign characters are skipped
    QCOMPARE(fromUtf8Str(nullptr), QString());
    QCOMPARE(fromUtf8Str("a\0b", 3).size(), 3);
    QCOMPARE(fromUtf8Str("a\0b"), QString("a"));
}

void tst_Utility::urlEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("unreserved") << "AZaz09-._~"
                                << "AZaz09-._~";
    QTest::newRow("space-utf8") << QString::fromUtf8("a b é") << "a%20b%20%C3%A9";
    QTest::newRow("reserved") << "+/?&=%#:@"
                              << "%2B%2F%3F%26%3D%25%23%3A%40";
    QTest::newRow("sub-delims") << "!*'()$,;"
                                << "%21%2A%27%28%29%24%2C%3B";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_Utility::urlEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeUrl(text), encoded);
    QCOMPARE(decodeUrl(encoded), text);
}

void tst_Utility::urlDecoding_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("text");
    QTest::newRow("lower-hex") << "%c3%a9%7b" << QString::fromUtf8("é{");
    QTest::newRow("json-record") << "%7B%22id%22%3A%221%22%7D"
                                 << "{\"id\":\"1\"}";
    QTest::newRow("plus-stays") << "a+b"
                                << "a+b";
    // Broken sequences stay as they stand.
    QTest::newRow("not-hex") << "100%zz"
                             << "100%zz";
    QTest::newRow("half-hex") << "%g1%41"
                              << "%g1A";
    QTest::newRow("cut-short") << "a%4"
                               << "a%4";
    QTest::newRow("lone-percent") << "%"
                                  << "%";
}

void tst_Utility::urlDecoding()
{
    QFETCH(QString, encoded);
    QFETCH(QString, text);
    QCOMPARE(decodeUrl(encoded), text);
}

void tst_Utility::jsonEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("two-character") << "\"/\n\\\t\b\f\r"
                                   << "\\\"\\/\\n\\\\\\t\\b\\f\\r";
    QTest::newRow("address") << "http://h/a?b=1"
                             << "http:\\/\\/h\\/a?b=1";
    // Left raw they would make the JSON invalid.
    QTest::newRow("other-controls")
            << QString::fromLatin1("\v\x01\x1f", 3) << "\\u000b\\u0001\\u001f";
    QTest::newRow("non-ascii") << QString::fromUtf8("课堂 é '") << QString::fromUtf8("课堂 é '");
    QTest::newRow("empty") << ""
                           << "";
}

void tst_Utility::jsonEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(replaceSpecialCharForJson(text), escaped);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson("[\"" + escaped.toUtf8() + "\"]", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.array().first().toString(), text);
}

void tst_Utility::escaping()
{
    QCOMPARE(addSlash("a'b\"c\\d\ne\rf"), QString("a\\'b\\\"c\\\\d\\\ne\\\rf"));
    QString chat("a\nb\\c\td");
    removeSpecialCharForChat(chat);
    QCOMPARE(chat, QString("a     b\\\\cd"));
    QString html("<b>&amp;</b>");
    translateHtmltagForEdit(html);
    QCOMPARE(html, QString("&lt;b&gt;&amp;amp;&lt;/b&gt;"));
    // Quotes stay, unlike QString::toHtmlEscaped.
    QString quoted("say \"hi\" & 'bye'");
    translateHtmltagForEdit(quoted);
    QCOMPARE(quoted, QString("say \"hi\" &amp; 'bye'"));
}

void tst_Utility::messageTemplate()
{
    const QString message = formatMsgWithCommad("addStream", "{\"a\":1}", "1.0");
    QCOMPARE(message, QString(R"({"api":"addStream", "command": {"a":1}, "version": "1.0"})"));
    QVERIFY(QJsonDocument::fromJson(message.toUtf8()).isObject());
    // A "%" sequence inside an argument is not expanded again.
    QCOMPARE(formatMsgWithCommad("%2", "{}", "%3"),
             QString(R"({"api":"%2", "command": {}, "version": "%3"})"));

    int code = -1;
    QString text, command;
    getApiCallbackError(R"({"errorcode":5,"errormsg":"bad","errorcmd":"x"})", code, text, command);
    QCOMPARE(code, 5);
    QCOMPARE(text, QString("bad"));
    QCOMPARE(command, QString("x"));
}

void tst_Utility::repeatedUrlParam_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("repeated");
    QTest::newRow("repeated") << "a=1&a=2" << true;
    QTest::newRow("distinct") << "a=1&b=2" << false;
    QTest::newRow("no-equals") << "abc" << false;
    QTest::newRow("prefix-names") << "ab=1&a=2" << false;
    QTest::newRow("equals-in-value") << "a=b=c&b=1" << false;
    QTest::newRow("empty-values") << "a=&a=" << true;
    QTest::newRow("bare-name-joins-the-next") << "x&a=1&a=2" << false;
    QTest::newRow("bare-name-then-repeated") << "x&a=1&b=2&b=3" << true;
    QTest::newRow("names-compared-as-written") << "%61=1&a=2" << false;
    QTest::newRow("encoded-name-repeated") << "%61=1&%61=2" << true;
    QTest::newRow("blank-ends-a-name") << "a b=1&b=2" << false;
}

void tst_Utility::repeatedUrlParam()
{
    QFETCH(QString, query);
    QFETCH(bool, repeated);
    LogCapture log;
    QCOMPARE(checkIfHaveRepeatUrlParam(query), repeated);
    QCOMPARE(log.contains("error:repeat url param:"), repeated);
}

void tst_Utility::slashes()
{
    QCOMPARE(addSlashAtUrlEnd(""), QString(""));
    QCOMPARE(addSlashAtUrlEnd("a"), QString("a/"));
    QCOMPARE(addSlashAtUrlEnd("a\\"), QString("a\\"));
    QCOMPARE(removeLastSlash("a//"), QString("a/"));
    QCOMPARE(removeLastSlash("a\\"), QString("a"));
    QCOMPARE(removeLastSlash("a"), QString("a"));
}

void tst_Utility::languageMarker_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ch-en") << "ch"
                           << "http://h/en/a/en/"
                           << "http://h/zh/a/zh/";
    QTest::newRow("ch-both") << "ch"
                             << "http://h/en/zh/"
                             << "http://h/en/zh/";
    QTest::newRow("en-zh") << "en"
                           << "http://h/zh/a"
                           << "http://h/en/a";
    QTest::newRow("case") << "ch"
                          << "http://h/EN/a"
                          << "http://h/EN/a";
    QTest::newRow("no-context") << QString() << "http://h/en/a"
                                << "http://h/en/a";
}

void tst_Utility::languageMarker()
{
    QFETCH(QString, language);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    ClientContext context;
    context.setParameter("language", language);
    ClientContext::clientContext = language.isNull() ? nullptr : &context;
    translateUrlToCurrentLanguage(&url);
    translateUrlToCurrentLanguage(nullptr);
    ClientContext::clientContext = nullptr;
    QCOMPARE(url, expected);
}

void tst_Utility::numbers()
{
    LogCapture log;
    QCOMPARE(getIntStr(QVariant(3.9)), QString("3"));
    QCOMPARE(getIntStr(QVariant("42")), QString("42"));
    QCOMPARE(getIntStr(QVariant(3e10)), QString("-2147483648"));
    QCOMPARE(log.count("getIntStr error:"), 0);
    QCOMPARE(getIntStr(QVariant("abc")), QString("0"));
    QCOMPARE(log.count("getIntStr error:"), 1);
    QCOMPARE(formatDoubleToString(3.14159, 3), QString("3.14"));
}

void tst_Utility::times()
{
    const QDateTime start(QDate(2021, 1, 1), QTime(0, 0));
    QCOMPARE(getTimeSpan(start, start.addSecs(1)), 1000);
    QCOMPARE(getTimeSpan(start.addSecs(1), start), -1000);
    QCOMPARE(getTimeSpan(start, start.addDays(30)), std::numeric_limits<int>::max());
    QCOMPARE(changeShortMonthNameToNumber("Jan"), QString("01"));
    QCOMPARE(changeShortMonthNameToNumber("Dec"), QString("12"));
    QCOMPARE(changeShortMonthNameToNumber("dec"), QString());
    QCOMPARE(getCurrentTimeStr().size(), 14);
    QVERIFY(qAbs(getMillisecondsStr().toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 5000);
}

void tst_Utility::dateHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QDateTime>("local");
    // CTest runs this program with TZ=UTC-8, eight hours east of UTC.
    QTest::newRow("gmt") << "Wed, 16 Dec 2020 10:20:30 GMT"
                         << QDateTime(QDate(2020, 12, 16), QTime(18, 20, 30));
    QTest::newRow("next-day") << "Thu, 31 Dec 2020 20:00:00 GMT"
                              << QDateTime(QDate(2021, 1, 1), QTime(4, 0));
    QTest::newRow("unknown-month") << "Wed, 16 Foo 2020 10:20:30 GMT" << QDateTime();
    QTest::newRow("lower-case-month") << "Wed, 16 dec 2020 10:20:30 GMT" << QDateTime();
    QTest::newRow("cut-short") << "Wed, 16" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void tst_Utility::dateHeader()
{
    QFETCH(QString, header);
    QFETCH(QDateTime, local);
    const QDateTime parsed = getDateTimeFromStr(header);
    QCOMPARE(parsed, local);
    QCOMPARE(parsed.isValid(), local.isValid());
    if (parsed.isValid()) {
        QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed.time(), local.time());
    }
}

void tst_Utility::requestTags()
{
    const QString first = generateRequestTag();
    const QString second = generateRequestTag();
    QVERIFY(QRegularExpression("^\\d{9}_\\d+$").match(first).hasMatch());
    QCOMPARE(second.section('_', 1).toInt(), first.section('_', 1).toInt() + 1);
}

void tst_Utility::syncWaitKeepsEventsFlowing()
{
    bool fired = false;
    QTimer::singleShot(0, this, [&] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    timespec cpuBefore{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    syncWait(200);
    timespec cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    QVERIFY(fired);
    QVERIFY(elapsed.elapsed() >= 200);
    // Waiting, not spinning: the thread spent far less processor time than that.
    const qint64 cpuMs = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1000
                         + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1000000;
    QVERIFY2(cpuMs < 100, qPrintable(QString::number(cpuMs)));
    syncWait(0);
}

QTEST_GUILESS_MAIN(tst_Utility)
#include "tst_utility.moc"
