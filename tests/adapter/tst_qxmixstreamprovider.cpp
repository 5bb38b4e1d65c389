#include "adapter/qxmixstreamprovider.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <vector>

/*
 * The mixed stream's frames composed from real pictures: the background
 * image (scaled to the canvas, white without one), the screen share's
 * frames or a widget's snapshots as the primary picture, the camera's
 * frames as the overlay, each in its rectangle of the canvas.
 */
class tst_QxMixStreamProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layoutPlacesThePictures_data();
    void layoutPlacesThePictures();
    void background_data();
    void background();
    void newBackgroundPathLoadsAgain();
    void bufferMustHaveTheCanvasSize_data();
    void bufferMustHaveTheCanvasSize();
    void snapshotIsDrawnAgainUntilTheNextOne();
    void overlayTakesCameraFramesOnlyWhileOn();
    void cameraAloneNeedsNoSnapshot();

private:
    QTemporaryDir m_folder;
};

namespace {

const QRgb white = 0xFFFFFFFFu;
const QRgb red = qRgb(220, 20, 20);
const QRgb green = qRgb(20, 200, 40);
const QRgb blue = qRgb(30, 40, 210);

// Snapshots taken on demand, so the test decides when a frame is grabbed.
class TickedMixProvider : public QxMixStreamProvider
{
public:
    using WindowSnapShotProvider::grabTick;
};

std::vector<QRgb> solidFrame(const QSize &size, QRgb colour)
{
    return std::vector<QRgb>(size_t(size.width() * size.height()), colour);
}

const char *bytes(const std::vector<QRgb> &frame)
{
    return reinterpret_cast<const char *>(frame.data());
}

// One composed frame of the provider's canvas; empty when it gives none.
std::vector<QRgb> compose(QxMixStreamProvider &provider)
{
    const QSize canvas = provider.frameSize();
    std::vector<QRgb> frame(size_t(canvas.width() * canvas.height()));
    auto *pixels = reinterpret_cast<uchar *>(frame.data());
    int width = canvas.width();
    int height = canvas.height();
    if (!provider.captureImage(&pixels, width, height))
        return {};
    return frame;
}

QRgb at(const std::vector<QRgb> &frame, int canvasWidth, const QPoint &point)
{
    return frame[size_t(point.y() * canvasWidth + point.x())] | 0xFF000000u;
}

class ColourWidget : public QWidget
{
public:
    explicit ColourWidget(QRgb colour)
        : m_colour(colour)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(320, 240);
    }
    void paintWith(QRgb colour)
    {
        m_colour = colour;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QRgb m_colour;
};

} // namespace

void tst_QxMixStreamProvider::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void tst_QxMixStreamProvider::layoutPlacesThePictures_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("overlay");
    QTest::addColumn<QSize>("screen");

    QTest::newRow("screen and camera side by side") << QSize(1280, 720) << QRect(0, 0, 960, 720)
                                                    << QRect(960, 0, 320, 240) << QSize(1280, 720);
    QTest::newRow("primary moved, same size") << QSize(1280, 720) << QRect(320, 0, 960, 720)
                                              << QRect(0, 0, 320, 240) << QSize(1920, 1080);
    QTest::newRow("odd sizes") << QSize(641, 361) << QRect(1, 1, 639, 359)
                               << QRect(500, 300, 141, 61) << QSize(641, 361);
    QTest::newRow("overlay over the edge is clipped")
            << QSize(960, 720) << QRect(0, 0, 960, 720) << QRect(900, 680, 320, 240)
            << QSize(1280, 720);
}

void tst_QxMixStreamProvider::layoutPlacesThePictures()
{
    QFETCH(QSize, canvas);
    QFETCH(QRect, primary);
    QFETCH(QRect, overlay);
    QFETCH(QSize, screen);
    QxMixStreamProvider provider;
    provider.setVideoLayout(canvas, primary, overlay);
    provider.enableShareScreen(true);
    provider.enableOverlayVideo(true);
    const std::vector<QRgb> screenFrame = solidFrame(screen, red);
    provider.overlayScreenFrameDataReceived(bytes(screenFrame), screen.width(), screen.height());
    const std::vector<QRgb> cameraFrame = solidFrame(QSize(640, 480), green);
    provider.overlayVideoFrameDataReceived(bytes(cameraFrame), 640, 480);

    QCOMPARE(provider.frameSize(), canvas);
    const std::vector<QRgb> frame = compose(provider);
    QVERIFY(!frame.empty());
    const QRect visibleOverlay = overlay.intersected(QRect(QPoint(0, 0), canvas));
    for (int y = 0; y < canvas.height(); y += 7) {
        for (int x = 0; x < canvas.width(); x += 7) {
            const QPoint point(x, y);
            const QRgb expected = visibleOverlay.contains(point) ? green
                                  : primary.contains(point)      ? red
                                                                 : white;
            QCOMPARE(at(frame, canvas.width(), point), expected);
        }
    }
    // The rectangles' last rows and columns belong to them.
    QCOMPARE(at(frame, canvas.width(), visibleOverlay.bottomRight()), green);
    if (!visibleOverlay.contains(primary.bottomRight()))
        QCOMPARE(at(frame, canvas.width(), primary.bottomRight()), red);
}

void tst_QxMixStreamProvider::background_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<bool>("loadable");

    QTest::newRow("canvas size") << QSize(1280, 720) << true;
    QTest::newRow("another size, aspect ignored") << QSize(64, 64) << true;
    QTest::newRow("not an image") << QSize(64, 64) << false;
}

void tst_QxMixStreamProvider::background()
{
    QFETCH(QSize, imageSize);
    QFETCH(bool, loadable);
    // Four quadrants of their own colour.
    QImage image(imageSize, QImage::Format_RGB32);
    QPainter painter(&image);
    const int halfWidth = imageSize.width() / 2;
    const int halfHeight = imageSize.height() / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, red);
    painter.fillRect(halfWidth, 0, halfWidth, halfHeight, green);
    painter.fillRect(0, halfHeight, halfWidth, halfHeight, blue);
    painter.fillRect(halfWidth, halfHeight, halfWidth, halfHeight, Qt::black);
    painter.end();
    const QString path = m_folder.filePath(QStringLiteral("background.png"));
    if (loadable) {
        QVERIFY(image.save(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    QxMixStreamProvider provider;
    // Nothing but the background: no primary picture, no overlay.
    provider.setVideoLayout(QSize(1280, 720), QRect(), QRect());
    provider.enableShareScreen(true);
    if (!loadable)
        QTest::ignoreMessage(QtDebugMsg,
                             "QxMixStreamProvider::init: failed to load background image");
    provider.setBackgroundImage(path);
    const std::vector<QRgb> frame = compose(provider);
    QVERIFY(!frame.empty());

    const QList<QPair<QPoint, QRgb>> samples{{{320, 180}, red},
                                             {{960, 180}, green},
                                             {{320, 540}, blue},
                                             {{960, 540}, qRgb(0, 0, 0)}};
    for (const auto &sample : samples)
        QCOMPARE(at(frame, 1280, sample.first), loadable ? sample.second : white);
}

void tst_QxMixStreamProvider::newBackgroundPathLoadsAgain()
{
    QImage image(QSize(1280, 720), QImage::Format_RGB32);
    const QString first = m_folder.filePath(QStringLiteral("first.png"));
    const QString second = m_folder.filePath(QStringLiteral("second.png"));
    image.fill(red);
    QVERIFY(image.save(first));
    image.fill(blue);
    QVERIFY(image.save(second));

    QxMixStreamProvider provider;
    provider.setVideoLayout(QSize(1280, 720), QRect(), QRect());
    provider.enableShareScreen(true);
    provider.setBackgroundImage(first);
    QCOMPARE(at(compose(provider), 1280, QPoint(5, 5)), red);
    // The canvas keeps its size: the new picture is loaded all the same.
    provider.setBackgroundImage(second);
    QCOMPARE(at(compose(provider), 1280, QPoint(5, 5)), blue);
    provider.setBackgroundImage(QString());
    QCOMPARE(at(compose(provider), 1280, QPoint(5, 5)), white);
}

void tst_QxMixStreamProvider::bufferMustHaveTheCanvasSize_data()
{
    QTest::addColumn<QSize>("buffer");
    QTest::addColumn<bool>("composed");

    QTest::newRow("canvas size") << QSize(1280, 720) << true;
    QTest::newRow("one pixel narrower") << QSize(1279, 720) << false;
    QTest::newRow("one row more") << QSize(1280, 721) << false;
}

void tst_QxMixStreamProvider::bufferMustHaveTheCanvasSize()
{
    QFETCH(QSize, buffer);
    QFETCH(bool, composed);
    QxMixStreamProvider provider;
    provider.enableShareScreen(true);
    std::vector<QRgb> pixels(size_t(buffer.width() * buffer.height()), 0);
    auto *data = reinterpret_cast<uchar *>(pixels.data());
    int width = buffer.width();
    int height = buffer.height();

    QCOMPARE(provider.captureImage(&data, width, height), composed);
    QCOMPARE(pixels.front() == white, composed);

    // Without a buffer the provider hands out its own frame of the canvas.
    uchar *handedOut = nullptr;
    QVERIFY(provider.captureImage(&handedOut, width, height));
    QVERIFY(handedOut);
    QCOMPARE(QSize(width, height), QSize(1280, 720));
}

void tst_QxMixStreamProvider::snapshotIsDrawnAgainUntilTheNextOne()
{
    ColourWidget widget(red);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    TickedMixProvider provider;
    provider.setVideoLayout(QSize(640, 480), QRect(0, 0, 320, 240), QRect());
    QVERIFY2(compose(provider).empty(), "nothing is queued before the first snapshot");

    provider.setWindow(&widget);
    provider.start();
    provider.grabTick();
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), red);
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), red);
    QCOMPARE(at(compose(provider), 640, QPoint(400, 100)), white);

    // Snapshots are handed out in their order: the one shown is still
    // queued, then the new one follows and stays.
    widget.paintWith(blue);
    provider.grabTick();
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), red);
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), blue);
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), blue);

    // Sharing the screen ends the snapshots: the primary picture waits for
    // the screen's frames.
    provider.enableShareScreen(true);
    QVERIFY(!provider.isRunning());
    QCOMPARE(at(compose(provider), 640, QPoint(100, 100)), white);
}

void tst_QxMixStreamProvider::overlayTakesCameraFramesOnlyWhileOn()
{
    QxMixStreamProvider provider;
    provider.setVideoLayout(QSize(1280, 720), QRect(), QRect(960, 0, 320, 240));
    provider.enableShareScreen(true);
    const std::vector<QRgb> camera = solidFrame(QSize(320, 240), green);
    provider.overlayVideoFrameDataReceived(bytes(camera), 320, 240);
    QCOMPARE(at(compose(provider), 1280, QPoint(1000, 100)), white);

    provider.enableOverlayVideo(true);
    provider.overlayVideoFrameDataReceived(bytes(camera), 320, 240);
    QCOMPARE(at(compose(provider), 1280, QPoint(1000, 100)), green);

    // Off drops the picture; back on, it waits for the next frame.
    provider.enableOverlayVideo(false);
    QCOMPARE(at(compose(provider), 1280, QPoint(1000, 100)), white);
    provider.enableOverlayVideo(true);
    QCOMPARE(at(compose(provider), 1280, QPoint(1000, 100)), white);
}

// A layout of the camera alone, with no window to snapshot: every frame is
// the background with the camera's newest picture.
void tst_QxMixStreamProvider::cameraAloneNeedsNoSnapshot()
{
    QxMixStreamProvider provider;
    provider.setVideoLayout(QSize(1280, 720), QRect(), QRect(0, 0, 640, 360));
    provider.enableOverlayVideo(true);
    provider.start();
    const std::vector<QRgb> camera = solidFrame(QSize(320, 240), green);
    provider.overlayVideoFrameDataReceived(bytes(camera), 320, 240);
    const std::vector<QRgb> frame = compose(provider);
    QVERIFY2(!frame.empty(), "a frame without a snapshot");
    QCOMPARE(at(frame, 1280, QPoint(600, 300)), green);
    QCOMPARE(at(frame, 1280, QPoint(1000, 600)), white);
}

QTEST_MAIN(tst_QxMixStreamProvider)
#include "tst_qxmixstreamprovider.moc"
