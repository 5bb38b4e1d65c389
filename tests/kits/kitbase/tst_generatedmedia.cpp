#include "generatedmedia.h"

#include <QGuiApplication>
#include <QTest>

/*
 * What a share sends where no screen can be captured: a picture that says it
 * is generated, not one a student takes for the teacher's screen.
 */
class tst_GeneratedMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noScreenPictureSaysWhatItIs();
    void noScreenPictureMovesFrameByFrame();
};

void tst_GeneratedMedia::noScreenPictureSaysWhatItIs()
{
    QCOMPARE(QString::fromLatin1(GeneratedMedia::noScreenLabel),
             QStringLiteral("Generated picture (no screen capture)"));
    const QImage picture = GeneratedMedia::noScreenPicture(QSize(640, 360), 0);
    QCOMPARE(picture.size(), QSize(640, 360));
    const QRgb fill = picture.pixel(0, 0);
    // The label is written across the middle, in a colour of its own.
    int written = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 150; y < 210; ++y)
            written += picture.pixel(x, y) != fill;
    }
    QVERIFY2(written > 200, qPrintable(QString::number(written)));
    for (const QPoint &corner : {QPoint(639, 0), QPoint(0, 359), QPoint(639, 359)})
        QCOMPARE(picture.pixel(corner), fill);
}

void tst_GeneratedMedia::noScreenPictureMovesFrameByFrame()
{
    const QSize size(320, 180);
    QVERIFY(GeneratedMedia::noScreenPicture(size, 0).pixel(0, 0)
            != GeneratedMedia::noScreenPicture(size, 1).pixel(0, 0));
    QVERIFY(GeneratedMedia::noScreenPicture(QSize(), 0).isNull());
}

QTEST_MAIN(tst_GeneratedMedia)
#include "tst_generatedmedia.moc"
