#include "adapter/channelmanager/urlgenerator.h"
#include "logcapture.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "view/watermask/watermarkframe.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;

} // namespace

// The watermark overlay with its page in the real browser (offscreen).
class tst_WatermarkFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void addressCarriesTheTextUnchanged_data();
    void addressCarriesTheTextUnchanged();
    void pageShowsTheTextAsText_data();
    void pageShowsTheTextAsText();
    void pageWithoutTextShowsNothing();
    void placementKeepsToItsBands();
    void emptyTextHidesAndLoadsNothing();
    void quickCallsLoadEachInTurn();
    void withoutAPageCopyTheFrameOnlyHides();

private:
    QVariant call(WatermarkFrame &frame, const QString &expression)
    {
        return evalInPage(frame.webAdapter(), expression);
    }
    // Waits until the page shows the address's text (or, for an empty one,
    // has loaded).
    bool waitForText(WatermarkFrame &frame, const QString &text);
};

void tst_WatermarkFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    // The program's data folder, where the page's copy goes.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DataLocation)));
}

bool tst_WatermarkFrame::waitForText(WatermarkFrame &frame, const QString &text)
{
    return QTest::qWaitFor(
            [&] {
                return !frame.webView()->url().isEmpty()
                       && call(frame, QStringLiteral("document.readyState")).toString()
                                  == QLatin1String("complete")
                       && call(frame,
                               QStringLiteral("document.getElementById('watermark')"
                                              ".textContent"))
                                          .toString()
                                  == text;
            },
            kBrowserWaitMs);
}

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

void tst_WatermarkFrame::pageShowsTheTextAsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("moveSeconds");
    QTest::newRow("spaces, ampersand, zero interval") << "Ann & Lee 1234" << 0 << 60;
    QTest::newRow("non-ASCII") << QString::fromUtf8("张三 Zoë") << 30 << 30;
    QTest::newRow("query and escape characters") << "a+b=c&randomTime=1#x %41 %zz" << 15 << 15;
    QTest::newRow("markup stays text") << "<b id='bold'>x</b><img src=x onerror=1>" << -5 << 60;
}

void tst_WatermarkFrame::pageShowsTheTextAsText()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(int, moveSeconds);
    QWidget parent;
    parent.resize(400, 300);
    auto *frame = new WatermarkFrame(&parent);
    frame->resize(parent.size());
    parent.show();

    frame->setWatermark(text, seconds);

    QVERIFY(waitForText(*frame, text));
    QCOMPARE(call(*frame, "document.getElementById('watermark').children.length").toInt(), 0);
    QCOMPARE(call(*frame, "getComputedStyle(document.getElementById('watermark')).display")
                     .toString(),
             QStringLiteral("block"));
    QCOMPARE(call(*frame, "moveIntervalSeconds").toInt(), moveSeconds);
    const QUrlQuery query{QUrl(frame->webView()->url())};
    QCOMPARE(query.queryItemValue(QStringLiteral("randomTime")), QString::number(seconds));
    QVERIFY(frame->isVisible());
}

void tst_WatermarkFrame::pageWithoutTextShowsNothing()
{
    QWidget parent;
    auto *frame = new WatermarkFrame(&parent);
    parent.show();

    frame->openUrl(frame->pageAddress() + "?randomTime=abc");

    QVERIFY(waitForText(*frame, QString()));
    QCOMPARE(call(*frame, "getComputedStyle(document.getElementById('watermark')).display")
                     .toString(),
             QStringLiteral("none"));
    QCOMPARE(call(*frame, "moveIntervalSeconds").toInt(), 60);
}

void tst_WatermarkFrame::placementKeepsToItsBands()
{
    QWidget parent;
    auto *frame = new WatermarkFrame(&parent);
    parent.show();
    frame->setWatermark(QStringLiteral("Ann"), 60);
    QVERIFY(waitForText(*frame, QStringLiteral("Ann")));

    // Each placement: [side inset, top], in percent; the side is "left" or
    // "right" by the sign.
    const QVariantList places
            = call(*frame,
                   "(function () { var out = []; var m = document.getElementById('watermark');"
                   "for (var i = 0; i < 300; ++i) { placeWatermark();"
                   "  var left = m.style.left !== '';"
                   "  out.push([(left ? 1 : -1) * parseFloat(left ? m.style.left : m.style.right),"
                   "            parseFloat(m.style.top), left ? m.style.right : m.style.left]); }"
                   "return out; })()")
                      .toList();
    QCOMPARE(places.size(), 300);
    QSet<int> sides;
    QSet<int> bands;
    for (const QVariant &place : places) {
        const QVariantList values = place.toList();
        const double inset = values.at(0).toDouble();
        const double top = values.at(1).toDouble();
        QVERIFY2(values.at(2).toString().isEmpty(), "only one side is set");
        QVERIFY2(qAbs(inset) >= 10 && qAbs(inset) <= 15, qPrintable(QString::number(inset)));
        sides.insert(inset > 0 ? 1 : -1);
        const int band = top < 40 ? 10 : top < 65 ? 40 : 65;
        QVERIFY2(top >= band && top <= band + 5, qPrintable(QString::number(top)));
        bands.insert(band);
    }
    QCOMPARE(sides.size(), 2);
    QCOMPARE(bands.size(), 3);
}

void tst_WatermarkFrame::emptyTextHidesAndLoadsNothing()
{
    QWidget parent;
    auto *frame = new WatermarkFrame(&parent);
    parent.show();
    QVERIFY(frame->isVisible());
    LogCapture log;

    frame->setWatermark(QString(), 60);
    QVERIFY(frame->isHidden());
    // A later text is the only page ever loaded.
    frame->setWatermark(QStringLiteral("Ann"), 60);
    QVERIFY(waitForText(*frame, QStringLiteral("Ann")));
    const QStringList loads = log.messages().filter(QStringLiteral("WatermarkFrame::openUrl:"));
    QCOMPARE(loads.size(), 1);
    QVERIFY(loads.first().contains(QLatin1String("watermark=Ann&")));
    QVERIFY(frame->isVisible());
}

void tst_WatermarkFrame::quickCallsLoadEachInTurn()
{
    QWidget parent;
    auto *sibling = new QWidget(&parent);
    auto *frame = new WatermarkFrame(&parent);
    frame->raise();
    parent.show();
    LogCapture log;

    frame->setWatermark(QStringLiteral("first"), 60);
    frame->setWatermark(QStringLiteral("second"), 30);

    QVERIFY(waitForText(*frame, QStringLiteral("second")));
    const QStringList loads = log.messages().filter(QStringLiteral("WatermarkFrame::openUrl:"));
    QCOMPARE(loads.size(), 2);
    QVERIFY(loads.at(0).contains(QLatin1String("watermark=first&randomTime=60")));
    QVERIFY(loads.at(1).contains(QLatin1String("watermark=second&randomTime=30")));
    QVERIFY(frame->webView()->url().contains(QLatin1String("randomTime=30")));
    // Shown behind its siblings.
    QVERIFY(frame->isVisible());
    QCOMPARE(parent.children().first(), frame);
    QVERIFY(parent.children().indexOf(sibling) > 0);
}

void tst_WatermarkFrame::withoutAPageCopyTheFrameOnlyHides()
{
    // A file where the pages' folder should be: no copy can be made.
    const QString folder = UrlGenerator::getLocalDirPath();
    QVERIFY(!folder.isEmpty());
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QWidget parent;
    auto *frame = new WatermarkFrame(&parent);
    parent.show();
    frame->setWatermark(QStringLiteral("Ann"), 60);

    QVERIFY(frame->pageAddress().isEmpty());
    QVERIFY(frame->isHidden());
    QVERIFY(WatermarkFrame::releaseWatermarkPage().isEmpty());
    QVERIFY(QFile::remove(folder));
    QVERIFY(!WatermarkFrame::releaseWatermarkPage().isEmpty());
}

QTEST_MAIN(tst_WatermarkFrame)
#include "tst_watermarkframe.moc"
