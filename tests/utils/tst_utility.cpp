#include "clientcontext.h"
#include "logcapture.h"
#include "utils/utility.h"

#include <QtTest>

class tst_Utility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digestsAndBase64();
    void urlEncoding();
    void escaping();
    void messageTemplate();
    void repeatedUrlParam_data();
    void repeatedUrlParam();
    void slashes();
    void languageMarker_data();
    void languageMarker();
    void numbers();
    void times();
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

void tst_Utility::urlEncoding()
{
    QCOMPARE(encodeUrl(QString::fromUtf8("a b-._~é")), QString("a%20b-._~%C3%A9"));
    QCOMPARE(encodeUrl("a+b/c?"), QString("a%2Bb%2Fc%3F"));
    const QString text = QString::fromUtf8("x=1&名=值 %");
    QCOMPARE(decodeUrl(encodeUrl(text)), text);
    QCOMPARE(decodeUrl("100%zz"), QString("100%zz"));
}

void tst_Utility::escaping()
{
    QCOMPARE(addSlash("a'b\"c\\d\ne"), QString("a\\'b\\\"c\\\\d\\\ne"));
    QCOMPARE(replaceSpecialCharForJson("\"/\n\v\\\t"), QString("\\\"\\/\\n\v\\\\\\t"));
    QString chat("a\nb\\c\td");
    removeSpecialCharForChat(chat);
    QCOMPARE(chat, QString("a     b\\\\cd"));
    QString html("<b>&amp;</b>");
    translateHtmltagForEdit(html);
    QCOMPARE(html, QString("&lt;b&gt;&amp;amp;&lt;/b&gt;"));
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
    QTest::newRow("ch-en") << "ch" << "http://h/en/a/en/" << "http://h/zh/a/zh/";
    QTest::newRow("ch-both") << "ch" << "http://h/en/zh/" << "http://h/en/zh/";
    QTest::newRow("en-zh") << "en" << "http://h/zh/a" << "http://h/en/a";
    QTest::newRow("case") << "ch" << "http://h/EN/a" << "http://h/EN/a";
    QTest::newRow("no-context") << QString() << "http://h/en/a" << "http://h/en/a";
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

void tst_Utility::dateHeader()
{
    // CTest runs this program with TZ=UTC-8, eight hours east of UTC.
    QCOMPARE(getDateTimeFromStr("Wed, 16 Dec 2020 10:20:30 GMT"),
             QDateTime(QDate(2020, 12, 16), QTime(18, 20, 30)));
    QVERIFY(!getDateTimeFromStr("Wed, 16 Foo 2020 10:20:30 GMT").isValid());
    QVERIFY(!getDateTimeFromStr("Wed, 16").isValid());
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
    syncWait(50);
    QVERIFY(fired);
    QVERIFY(elapsed.elapsed() >= 50);
    syncWait(0);
}

QTEST_GUILESS_MAIN(tst_Utility)
#include "tst_utility.moc"
