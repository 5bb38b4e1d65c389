#include "modules/cef-web-adapter/cefwebadapter.h"
#include "view/watermask/watermarkframe.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QColor kBeneath(30, 90, 200);

// The pixels of image that differ from the colour beneath.
int markedPixels(const QImage &image)
{
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixelColor(x, y) != kBeneath;
    return marked;
}

} // namespace

// One look, on a real screen, at the watermark over the widget it marks.
class tst_WatermarkFrameScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textShowsOverWhatLiesBeneath();
};

void tst_WatermarkFrameScreen::textShowsOverWhatLiesBeneath()
{
    QCOMPARE(browserRegistered, 0);
    // The program's data folder, where the page's copy goes.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DataLocation)));
    QWidget board;
    board.resize(480, 320);
    QPalette palette = board.palette();
    palette.setColor(QPalette::Window, kBeneath);
    board.setPalette(palette);
    board.setAutoFillBackground(true);
    auto *frame = new WatermarkFrame(&board);
    frame->resize(board.size());
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    frame->setWatermark(QStringLiteral("Ann Lee 1234 WATERMARK"), 60);
    QVERIFY(QTest::qWaitFor(
            [&] {
                return !frame->webView()->url().isEmpty()
                       && evalInPage(frame->webAdapter(),
                                     QStringLiteral("document.getElementById('watermark')"
                                                    ".textContent.length"))
                                          .toInt()
                                  > 0;
            },
            kBrowserWaitMs));

    // The text marks some of the board; the rest shows through the page.
    QImage look;
    QTRY_VERIFY_WITH_TIMEOUT((look = board.grab().toImage(), markedPixels(look) > 50), 30000);
    QVERIFY(markedPixels(look) < look.width() * look.height() / 4);
    QCOMPARE(look.pixelColor(2, 2), kBeneath);
    QCOMPARE(look.pixelColor(look.width() - 3, look.height() - 3), kBeneath);
}

QTEST_MAIN(tst_WatermarkFrameScreen)
#include "tst_watermarkframescreen.moc"
