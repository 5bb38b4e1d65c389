#include "adapter/zegoadapter/screenframeblend.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

class tst_ScreenFrameBlend : public QObject
{
    Q_OBJECT

private slots:
    void opaqueShowsOverlayClearShowsScreen();
    void fastFormMatchesReference_data();
    void fastFormMatchesReference();
};

namespace {

using Bytes = std::vector<uchar>;

Bytes pixel(uchar b, uchar g, uchar r, uchar a)
{
    return {b, g, r, a};
}

} // namespace

void tst_ScreenFrameBlend::opaqueShowsOverlayClearShowsScreen()
{
    // Three overlay pixels over three screen pixels: opaque, clear, half.
    Bytes overlay;
    for (const Bytes &p : {pixel(10, 20, 30, 255), pixel(10, 20, 30, 0), pixel(200, 100, 0, 128)})
        overlay.insert(overlay.end(), p.begin(), p.end());
    Bytes screen;
    for (int i = 0; i < 3; ++i) {
        const Bytes p = pixel(90, 80, 70, 255);
        screen.insert(screen.end(), p.begin(), p.end());
    }
    for (auto blend : {&ScreenFrameBlend::blendReference, &ScreenFrameBlend::blend}) {
        Bytes out = overlay;
        blend(out.data(), 3, 1, screen.data(), 1, 12);
        QCOMPARE(Bytes(out.begin(), out.begin() + 4), pixel(10, 20, 30, 255));
        QCOMPARE(Bytes(out.begin() + 4, out.begin() + 8), pixel(90, 80, 70, 255));
        // a = 128/255: 200a + 90(1-a) = 145.2..., truncated.
        QCOMPARE(Bytes(out.begin() + 8, out.end()), pixel(145, 90, 34, 191));
    }
}

void tst_ScreenFrameBlend::fastFormMatchesReference_data()
{
    QTest::addColumn<int>("overlayWidth");
    QTest::addColumn<int>("overlayHeight");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("screenStride");
    QTest::newRow("same-size") << 64 << 48 << 48 << 64 * 4;
    QTest::newRow("padded-screen-rows") << 64 << 48 << 48 << 64 * 4 + 12;
    QTest::newRow("overlay-larger") << 80 << 60 << 40 << 50 * 4;
    QTest::newRow("screen-larger") << 30 << 20 << 64 << 100 * 4;
    QTest::newRow("stride-not-whole-pixels") << 16 << 8 << 8 << 4 * 9 + 3;
    QTest::newRow("stride-below-a-pixel") << 16 << 8 << 8 << 3;
}

void tst_ScreenFrameBlend::fastFormMatchesReference()
{
    QFETCH(int, overlayWidth);
    QFETCH(int, overlayHeight);
    QFETCH(int, screenHeight);
    QFETCH(int, screenStride);
    QRandomGenerator random(12345);
    Bytes overlay(size_t(overlayWidth * overlayHeight * 4));
    for (size_t i = 0; i < overlay.size(); ++i)
        overlay[i] = uchar(random.bounded(256));
    // Runs of clear and opaque pixels among the mixed ones, as a drawing
    // layer has them.
    for (size_t p = 0; p < overlay.size() / 4; ++p) {
        const int kind = int(p / 7 % 3);
        if (kind < 2)
            overlay[p * 4 + 3] = kind == 0 ? 0 : 255;
    }
    Bytes screen(size_t(screenHeight * screenStride));
    for (uchar &byte : screen)
        byte = uchar(random.bounded(256));

    Bytes expected = overlay;
    ScreenFrameBlend::blendReference(expected.data(),
                                     overlayWidth,
                                     overlayHeight,
                                     screen.data(),
                                     screenHeight,
                                     screenStride);
    Bytes actual = overlay;
    ScreenFrameBlend::blend(
            actual.data(), overlayWidth, overlayHeight, screen.data(), screenHeight, screenStride);
    QVERIFY(actual == expected);
    // Beyond the screen frame the overlay stays as it was.
    if (screenHeight < overlayHeight) {
        const size_t from = size_t(screenHeight * overlayWidth * 4);
        QVERIFY(std::equal(
                actual.begin() + long(from), actual.end(), overlay.begin() + long(from)));
    }
    if (screenStride < 4)
        QVERIFY(actual == overlay);
}

QTEST_APPLESS_MAIN(tst_ScreenFrameBlend)
#include "tst_screenframeblend.moc"
