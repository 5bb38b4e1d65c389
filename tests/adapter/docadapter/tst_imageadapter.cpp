// A picture document: read once from a real file (turned as the file says),
// scaled into its label from the kept picture at every resize, and refused
// with the adapter's exception when the file is no picture.
#include "adapter/docadapter/imageadapter.h"

#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Columns one pixel wide, black and white: any scaling through a smaller
// copy would blur or widen them.
QImage stripes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

} // namespace

class tst_ImageAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scalesFromTheKeptPicture();
    void turnedAsTheFileSays();
    void notAPicture_data();
    void notAPicture();

private:
    QLabel *label() const { return qobject_cast<QLabel *>(m_adapter->getView()); }
    QString write(const QString &name, const QImage &image, int transformation = 0);
    void resizeFrame(int width, int height);

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<ImageAdapter> m_adapter;
};

void tst_ImageAdapter::init()
{
    QVERIFY(m_dir.isValid());
    m_frame = std::make_unique<QWidget>();
    m_frame->resize(800, 600);
    m_frame->show();
    m_adapter = std::make_unique<ImageAdapter>(QStringLiteral("d1"), m_frame.get());
    QVERIFY(label());
    QCOMPARE(label()->parentWidget(), m_frame.get());
    QCOMPARE(m_adapter->getTypeId(), int(DocType::Image));
}

void tst_ImageAdapter::cleanup()
{
    m_adapter.reset();
    m_frame.reset();
}

QString tst_ImageAdapter::write(const QString &name, const QImage &image, int transformation)
{
    const QString path = m_dir.filePath(name);
    QImageWriter writer(path);
    writer.setTransformation(QImageIOHandler::Transformations(transformation));
    if (!writer.write(image))
        qWarning() << "could not write" << path << writer.errorString();
    return path;
}

void tst_ImageAdapter::resizeFrame(int width, int height)
{
    m_frame->resize(width, height);
    m_adapter->resize(nullptr);
}

void tst_ImageAdapter::scalesFromTheKeptPicture()
{
    const QImage original = stripes(QSize(400, 200));
    QVERIFY(m_adapter->openPresentation(write(QStringLiteral("stripes.png"), original)));
    m_adapter->show();
    resizeFrame(800, 600);
    QCOMPARE(label()->geometry(), m_frame->rect());
    QCOMPARE(label()->pixmap(Qt::ReturnByValue).size(), QSize(800, 400));

    resizeFrame(100, 100);
    QCOMPARE(label()->pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
    // Back to the picture's own size: exactly the picture again.
    resizeFrame(400, 300);
    QCOMPARE(label()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32),
             original);
}

void tst_ImageAdapter::turnedAsTheFileSays()
{
    QImageWriter probe(m_dir.filePath(QStringLiteral("probe.jpg")));
    if (!probe.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this Qt writes no orientation into JPEG files");
    const QString path = write(QStringLiteral("turned.jpg"),
                               stripes(QSize(400, 200)),
                               QImageIOHandler::TransformationRotate90);
    QVERIFY(m_adapter->openPresentation(path));
    resizeFrame(400, 400);
    QCOMPARE(label()->pixmap(Qt::ReturnByValue).size(), QSize(200, 400));
}

void tst_ImageAdapter::notAPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        stripes(QSize(64, 64)).save(&buffer, "PNG");
    }
    QTest::newRow("text named .png") << "notes.png" << QByteArray("just some words\n");
    QTest::newRow("empty file") << "empty.jpg" << QByteArray();
    QTest::newRow("cut short") << "cut.png" << png.left(png.size() / 3);
    QTest::newRow("missing") << "missing.png" << QByteArray("-");
}

void tst_ImageAdapter::notAPicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(m_adapter->openPresentation(write(QStringLiteral("good.png"), stripes(QSize(40, 20)))));
    resizeFrame(40, 20);
    const QImage shown = label()->pixmap(Qt::ReturnByValue).toImage();

    const QString path = m_dir.filePath(name);
    if (bytes != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QSignalSpy exceptions(m_adapter.get(), &SlideAdapter::signal_exception);
    QVERIFY(!m_adapter->openPresentation(path));
    QCOMPARE(exceptions.count(), 1);
    const QList<QVariant> exception = exceptions.first();
    QCOMPARE(exception.at(0).toInt(), 5);
    QCOMPARE(exception.at(1).toString(), QStringLiteral("initialize"));
    QVERIFY(!exception.at(2).toString().isEmpty());
    QCOMPARE(exception.at(3).toString(), QStringLiteral("check if put valid image format"));
    QCOMPARE(label()->pixmap(Qt::ReturnByValue).toImage(), shown);
}

QTEST_MAIN(tst_ImageAdapter)
#include "tst_imageadapter.moc"
