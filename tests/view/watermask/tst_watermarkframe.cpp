#include "view/watermask/watermarkframe.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

class tst_WatermarkFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressCarriesTheTextUnchanged_data();
    void addressCarriesTheTextUnchanged();
    void emptyTextHidesTheFrame();
};

void tst_WatermarkFrame::addressCarriesTheTextUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("plain") << "Ann" << 60;
    QTest::newRow("spaces") << "Ann Lee 1234" << 30;
    QTest::newRow("query characters") << "a&randomTime=1#x?y=%20+z" << 60;
    QTest::newRow("non-ASCII") << QString::fromUtf8("张三 Zoë") << 60;
    QTest::newRow("markup") << "<script>alert(1)</script>" << 0;
}

void tst_WatermarkFrame::addressCarriesTheTextUnchanged()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const QString page = QStringLiteral("file:///tmp/chat/watermark.html");

    const QString address = WatermarkFrame::watermarkAddress(page, text, seconds);

    QVERIFY(address.startsWith(page + QLatin1Char('?')));
    const QUrl url(address);
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("watermark"), QUrl::FullyDecoded), text);
    QCOMPARE(query.queryItemValue(QStringLiteral("randomTime")), QString::number(seconds));
    QVERIFY(url.fragment().isEmpty());
}

void tst_WatermarkFrame::emptyTextHidesTheFrame()
{
    QWidget parent;
    auto *frame = new WatermarkFrame(&parent);
    parent.show();
    QVERIFY(frame->isVisible());
    frame->setWatermark(QString(), 60);
    QVERIFY(frame->isHidden());
}

QTEST_MAIN(tst_WatermarkFrame)
#include "tst_watermarkframe.moc"
