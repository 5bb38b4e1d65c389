#include "logcapture.h"
#include "testenvironment.h"
#include "utils/PDFWriter/pdfimagewriter.h"

#include <QtTest>

// PDFs checked with poppler: pdfinfo for pages and sizes, pdftoppm at 72 dpi
// (one pixel per point) for where the ink went.
class tst_PDFImageWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoImagesTwoPages();
    void missingFilesSkipped();
    void pageSizeFixedByFirstImage();
    void placement_data();
    void placement();
    void scaleFixedByFirstImage();
    void wideFirstImageStillDrawn();
    void uncreatableFileWritesNothing();

private:
    QString m_dir;
};

namespace {

QImage blackImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

QString pdfinfo(const QString &pdf, int lastPage = 1)
{
    QProcess process;
    process.start("pdfinfo", {"-f", "1", "-l", QString::number(lastPage), pdf});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString infoLine(const QString &info, const QString &key)
{
    const QRegularExpression line("^" + QRegularExpression::escape(key) + ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// The box of dark pixels of one page, in points from the page's top-left.
QRect inkBox(const QString &pdf, int page)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/page";
    QProcess process;
    process.start("pdftoppm",
                  {"-r",
                   "72",
                   "-gray",
                   "-singlefile",
                   "-f",
                   QString::number(page),
                   "-l",
                   QString::number(page),
                   pdf,
                   prefix});
    process.waitForFinished();
    const QImage image(prefix + ".pgm");
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString rectText(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

void tst_PDFImageWriter::init()
{
    m_dir = TestEnvironment::freshDir("pdf");
}

void tst_PDFImageWriter::twoImagesTwoPages()
{
    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.addImagePages(QVector<QImage>{blackImage(1280, 720), blackImage(1280, 720)});
    writer.close();
    const QString info = pdfinfo(pdf);
    QCOMPARE(infoLine(info, "Pages"), QString("2"));
    QCOMPARE(infoLine(info, "Title"), QString("PDF"));
    QCOMPARE(infoLine(info, "Page    1 size"), QString("595 x 842 pts (A4)"));
}

void tst_PDFImageWriter::missingFilesSkipped()
{
    const QString good = m_dir + "/good.png";
    QVERIFY(blackImage(64, 64).save(good));
    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.addImagePages(QStringList{m_dir + "/missing.png", good, good});
    writer.addImagePage(m_dir + "/missing.png");
    writer.close();
    QCOMPARE(infoLine(pdfinfo(pdf), "Pages"), QString("2"));
}

void tst_PDFImageWriter::pageSizeFixedByFirstImage()
{
    LogCapture log;
    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.setPageSize(800, 600);
    QVERIFY(log.contains("PDFImageWriter::setPageSize:w:800 ,h:600 ,rest:true"));
    writer.addImagePage(blackImage(100, 100));
    log.clear();
    writer.setPageSize(300, 300);
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.addImagePage(blackImage(100, 100));
    writer.close();
    QVERIFY(!log.contains("setPageSize"));
    QVERIFY(!log.contains("setPageOrientation"));
    const QString info = pdfinfo(pdf, 2);
    QCOMPARE(infoLine(info, "Page    1 size"), QString("800 x 600 pts"));
    QCOMPARE(infoLine(info, "Page    2 size"), QString("800 x 600 pts"));
}

void tst_PDFImageWriter::placement_data()
{
    // An 800 x 600 pt page with margins of 20 pt leaves 760 x 560 pt; a
    // 1000 x 500 px image at 1200 dpi is drawn 12 times as large: 720 x 360 pt.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("top left") << int(Qt::AlignLeft | Qt::AlignTop) << QPoint(20, 20);
    QTest::newRow("centred across") << int(Qt::AlignHCenter) << QPoint(40, 20);
    QTest::newRow("centred") << int(Qt::AlignCenter) << QPoint(40, 120);
    QTest::newRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << QPoint(60, 220);
}

void tst_PDFImageWriter::placement()
{
    QFETCH(int, alignment);
    QFETCH(QPoint, topLeft);

    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20));
    writer.setPageSize(800, 600);
    writer.setAlignment(Qt::Alignment(alignment));
    writer.addImagePage(blackImage(1000, 500));
    writer.close();
    const QRect box = inkBox(pdf, 1);
    QVERIFY2((box.topLeft() - topLeft).manhattanLength() <= 2, qPrintable(rectText(box)));
    QVERIFY2(qAbs(box.width() - 720) <= 2 && qAbs(box.height() - 360) <= 2,
             qPrintable(rectText(box)));
}

void tst_PDFImageWriter::scaleFixedByFirstImage()
{
    // A4 with margins of 20 pt is 9254 px wide at 1200 dpi: a 1280 px image
    // is drawn at factor 7 (8960 px, 537.6 pt), and so is a later 640 px one
    // (268.8 pt).
    LogCapture log;
    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20));
    writer.addImagePage(blackImage(1280, 100));
    writer.addImagePage(blackImage(640, 100));
    writer.close();
    QVERIFY(log.contains("PDFImageWriter::addImagePage:viewport:"));
    QVERIFY(qAbs(inkBox(pdf, 1).width() - 538) <= 2);
    QVERIFY(qAbs(inkBox(pdf, 2).width() - 269) <= 2);
}

void tst_PDFImageWriter::wideFirstImageStillDrawn()
{
    const QString pdf = m_dir + "/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20));
    writer.setPageSize(800, 600);
    writer.addImagePage(blackImage(20000, 1000));
    writer.close();
    const QRect box = inkBox(pdf, 1);
    QVERIFY2(qAbs(box.width() - 760) <= 2, qPrintable(rectText(box)));
    QVERIFY2(qAbs(box.height() - 38) <= 2, qPrintable(rectText(box)));
}

void tst_PDFImageWriter::uncreatableFileWritesNothing()
{
    const QString pdf = m_dir + "/no/such/folder/board.pdf";
    PDFImageWriter writer;
    writer.setFileName(pdf);
    writer.setPageSize(800, 600);
    writer.addImagePage(blackImage(100, 100));
    writer.close();
    QVERIFY(!QFileInfo::exists(pdf));
}

QTEST_MAIN(tst_PDFImageWriter)
#include "tst_pdfimagewriter.moc"
