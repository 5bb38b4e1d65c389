#include "utils/templatefill.h"

#include <QtTest>

class tst_TemplateFill : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void twoDigits_data();
    void twoDigits();
};

void tst_TemplateFill::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("filled");

    QTest::newRow("in order") << "%1_%2_%3" << QStringList{"u1", "17", "0"} << "u1_17_0";
    QTest::newRow("out of order and repeated") << "%2-%1-%2" << QStringList{"a", "b"} << "b-a-b";
    QTest::newRow("inserted placeholders stay")
            << "%1/%2" << QStringList{"50%2off", "x"} << "50%2off/x";
    QTest::newRow("inserted percent-encoding stays")
            << "url=%1&name=%2" << QStringList{"http://h/a%25b%1", "n"}
            << "url=http://h/a%25b%1&name=n";
    QStringList nineteen;
    for (int n = 1; n <= 19; ++n)
        nineteen << QStringLiteral("v%1").arg(n);
    QTest::newRow("two digits") << "%1,%10,%19,%9" << nineteen << "v1,v10,v19,v9";
    QTest::newRow("%10 without a tenth value stays") << "%1,%10" << QStringList{"a"} << "a,%10";
    QTest::newRow("placeholder without value stays") << "%1 %3" << QStringList{"a", "b"} << "a %3";
    QTest::newRow("stray percent signs") << "100% %0 %a %" << QStringList{"x"} << "100% %0 %a %";
    QTest::newRow("digit after a two-digit placeholder") << "%195" << nineteen << "v195";
    QTest::newRow("empty template") << "" << QStringList{"x"} << "";
    QTest::newRow("empty value") << "[%1]" << QStringList{""} << "[]";
    QTest::newRow("non-ASCII") << "%1→%2" << QStringList{"é", "日本"} << "é→日本";
}

void tst_TemplateFill::fill()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QTEST(ns_utils::fillTemplate(text, values), "filled");
}

void tst_TemplateFill::twoDigits_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("one digit") << qint64(7) << "07";
    QTest::newRow("zero") << qint64(0) << "00";
    QTest::newRow("two digits") << qint64(59) << "59";
    QTest::newRow("more digits stay") << qint64(123) << "123";
}

void tst_TemplateFill::twoDigits()
{
    QFETCH(qint64, value);
    QTEST(ns_utils::twoDigits(value), "text");
}

QTEST_APPLESS_MAIN(tst_TemplateFill)
#include "tst_templatefill.moc"
