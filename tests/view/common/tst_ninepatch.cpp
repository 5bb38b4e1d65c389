#include "view/common/ninepatch.h"

#include <QtTest>

#include <memory>

namespace {

const QRgb kMark = qRgba(0, 0, 0, 255);

// A nine-patch image whose picture is colour-coded by column run: the runs
// given by widths, the stretching ones marked on the top edge; one row that
// stretches.
QImage columnPatch(const QVector<int> &widths, const QVector<bool> &stretches)
{
    const QVector<QRgb> colours = {qRgb(255, 0, 0),
                                   qRgb(0, 255, 0),
                                   qRgb(0, 0, 255),
                                   qRgb(255, 255, 0),
                                   qRgb(0, 255, 255)};
    int pictureWidth = 0;
    for (int width : widths)
        pictureWidth += width;
    QImage image(pictureWidth + 2, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 1, kMark);
    int x = 1;
    for (int run = 0; run < widths.size(); ++run) {
        for (int i = 0; i < widths[run]; ++i, ++x) {
            if (stretches[run])
                image.setPixel(x, 0, kMark);
            image.setPixel(x, 1, colours[run]);
        }
    }
    return image;
}

QString errorOf(TNinePatch &patch, int width, int height)
{
    try {
        patch.SetImageSize(width, height);
    } catch (NinePatchException *error) {
        std::unique_ptr<NinePatchException> owned(error);
        if (dynamic_cast<ExceptionNot9Patch *>(error))
            return "not a nine-patch";
        if (dynamic_cast<ExceptionIncorrectWidthAndHeight *>(error))
            return "width and height";
        if (dynamic_cast<ExceptionIncorrectWidth *>(error))
            return "width";
        if (dynamic_cast<ExceptionIncorrectHeight *>(error))
            return "height";
        return "other";
    }
    return QString();
}

} // namespace

class tst_NinePatch : public QObject
{
    Q_OBJECT

private slots:
    void stretchesOnlyTheMarkedRuns_data();
    void stretchesOnlyTheMarkedRuns();
    void cornersKeepTheirPixels();
    void refusals_data();
    void refusals();
    void shippedImages_data();
    void shippedImages();
    void backgroundPaintsAndSurvivesSmallSizes();
};

void tst_NinePatch::stretchesOnlyTheMarkedRuns_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<QVector<bool>>("stretches");
    QTest::addColumn<int>("targetWidth");
    // The colour run expected at each target column.
    QTest::addColumn<QVector<int>>("runAtColumn");

    QTest::newRow("one middle run") << QVector<int>{2, 1, 2} << QVector<bool>{false, true, false}
                                    << 9 << QVector<int>{0, 0, 1, 1, 1, 1, 1, 2, 2};
    QTest::newRow("at the picture size")
            << QVector<int>{2, 1, 2} << QVector<bool>{false, true, false} << 5
            << QVector<int>{0, 0, 1, 2, 2};
    QTest::newRow("stretched down to nothing")
            << QVector<int>{2, 1, 2} << QVector<bool>{false, true, false} << 4
            << QVector<int>{0, 0, 2, 2};
    // Extra room is shared in proportion: runs of 1 and 3 take 2 and 6 of 8.
    QTest::newRow("two runs share by size")
            << QVector<int>{1, 1, 1, 3, 1} << QVector<bool>{false, true, false, true, false} << 11
            << QVector<int>{0, 1, 1, 2, 3, 3, 3, 3, 3, 3, 4};
}

void tst_NinePatch::stretchesOnlyTheMarkedRuns()
{
    QFETCH(QVector<int>, widths);
    QFETCH(QVector<bool>, stretches);
    QFETCH(int, targetWidth);
    QFETCH(QVector<int>, runAtColumn);
    const QImage source = columnPatch(widths, stretches);
    TNinePatch patch(source);
    QVERIFY(patch.isValid());
    patch.SetImageSize(targetWidth, 4);
    const QImage &scaled = patch.image();
    QCOMPARE(scaled.size(), QSize(targetWidth, 4));
    int sourceX = 1;
    QVector<QRgb> runColours;
    for (int width : widths) {
        runColours.append(source.pixel(sourceX, 1));
        sourceX += width;
    }
    for (int x = 0; x < targetWidth; ++x)
        QCOMPARE(QColor(scaled.pixel(x, 2)), QColor(runColours[runAtColumn[x]]));
}

void tst_NinePatch::cornersKeepTheirPixels()
{
    // A 4 x 4 picture: a distinct colour in each corner pixel, the 2 x 2
    // middle stretching both ways.
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 2; i <= 3; ++i) {
        image.setPixel(i, 0, kMark);
        image.setPixel(0, i, kMark);
    }
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 4; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    }
    image.setPixel(1, 1, qRgb(255, 0, 0));
    image.setPixel(4, 1, qRgb(0, 255, 0));
    image.setPixel(1, 4, qRgb(0, 0, 255));
    image.setPixel(4, 4, qRgb(255, 255, 0));

    TNinePatch patch(image);
    QCOMPARE(patch.minimumSize(), QSize(2, 2));
    patch.SetImageSize(40, 30);
    const QImage &scaled = patch.image();
    QCOMPARE(QColor(scaled.pixel(0, 0)), QColor(255, 0, 0));
    QCOMPARE(QColor(scaled.pixel(39, 0)), QColor(0, 255, 0));
    QCOMPARE(QColor(scaled.pixel(0, 29)), QColor(0, 0, 255));
    QCOMPARE(QColor(scaled.pixel(39, 29)), QColor(255, 255, 0));
    QCOMPARE(QColor(scaled.pixel(20, 15)), QColor(128, 128, 128));

    QImage target(50, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    patch.Draw(painter, 5, 7);
    painter.end();
    QCOMPARE(QColor(target.pixel(5, 7)), QColor(255, 0, 0));
    QCOMPARE(QColor(target.pixel(4, 7)), QColor(Qt::white));
}

void tst_NinePatch::refusals_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("error");

    const QImage good = columnPatch({3, 1, 3}, {false, true, false});
    QTest::newRow("fits") << good << QSize(6, 1) << QString();
    QTest::newRow("too narrow") << good << QSize(5, 1) << "width";
    QImage tall(5, 8, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    tall.setPixel(2, 0, kMark);
    tall.setPixel(0, 1, kMark);
    QTest::newRow("too low") << tall << QSize(3, 4) << "height";
    QTest::newRow("too narrow and too low") << tall << QSize(1, 4) << "width and height";

    QImage unmarked(6, 6, QImage::Format_ARGB32);
    unmarked.fill(Qt::transparent);
    QTest::newRow("no marks") << unmarked << QSize(10, 10) << "not a nine-patch";
    QImage grey = good;
    grey.setPixel(2, 0, qRgb(90, 90, 90));
    QTest::newRow("grey mark") << grey << QSize(10, 10) << "not a nine-patch";
    QTest::newRow("too small an image")
            << QImage(2, 2, QImage::Format_ARGB32) << QSize(10, 10) << "not a nine-patch";
    QTest::newRow("no image") << QImage() << QSize(10, 10) << "not a nine-patch";
}

void tst_NinePatch::refusals()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    TNinePatch patch(image);
    QCOMPARE(errorOf(patch, size.width(), size.height()), error);
}

void tst_NinePatch::shippedImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("pop-up") << ":/bkg/lu_images/bg_lu_audio_background.png" << QSize(12, 12);
    QTest::newRow("drag frame") << ":/bkg/images/bg_drag_frame.png" << QSize(16, 16);
    QTest::newRow("dialog card") << ":/bkg/images/bg_dialog_shadow.png" << QSize(48, 48);
}

void tst_NinePatch::shippedImages()
{
    QFETCH(QString, path);
    QFETCH(QSize, minimum);
    TNinePatch patch{QImage(path)};
    QVERIFY(patch.isValid());
    QCOMPARE(patch.minimumSize(), minimum);
}

void tst_NinePatch::backgroundPaintsAndSurvivesSmallSizes()
{
    NinePatchBackground background(":/bkg/images/bg_drag_frame.png");
    QImage target(300, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    background.paint(painter, target.rect());
    QCOMPARE(QColor(target.pixel(150, 100)), QColor(Qt::white));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nine-patch .* smaller than .*"));
    target.fill(Qt::transparent);
    background.paint(painter, QRect(0, 0, 5, 5));
    QCOMPARE(qAlpha(target.pixel(2, 2)), 0);
}

QTEST_MAIN(tst_NinePatch)
#include "tst_ninepatch.moc"
