#include "adapter/windowsnapshotprovider.h"

#include <QAtomicInt>
#include <QBackingStore>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {

// A widget filled with one colour, so that every frame tells which paint it
// came from.
class ColourWidget : public QWidget
{
public:
    explicit ColourWidget(const QSize &size)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(size);
    }
    void paintWith(QRgb colour)
    {
        m_colour = colour;
        repaint();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor::fromRgb(m_colour));
    }

private:
    QRgb m_colour = qRgb(10, 20, 30);
};

// Runs one grab tick on demand, so a test decides when frames are taken.
class TickedProvider : public WindowSnapShotProvider
{
public:
    using WindowSnapShotProvider::grabTick;
};

QRgb pixelAt(const uchar *pixels, int width, int x, int y)
{
    return reinterpret_cast<const QRgb *>(pixels)[y * width + x] | 0xff000000u;
}

// An overlay frame whose every pixel names its own position.
std::vector<QRgb> positionPattern(int width, int height)
{
    std::vector<QRgb> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = qRgba(x, y, 200, 0x40);
    return pixels;
}

} // namespace

class tst_WindowSnapShotProvider : public QObject
{
    Q_OBJECT

private slots:
    void idleWidgetRepeatsItsOneFrame();
    void queueKeepsTheNewestThreeAndRecyclesTheOldest();
    void scaleReferenceRoundsFrameToMultiplesOf4();
    void geometryChangeStartsAFreshQueue();
    void captureBeforeStartGivesNothing();
    void callerBuffer_data();
    void callerBuffer();
    void overlayIsFittedAndDrawnOpaque_data();
    void overlayIsFittedAndDrawnOpaque();
    void overlayOutsideTheCanvasIsClippedNotShifted();
    void overlayKeepsLastFrameWhilePausedAndGoesWhenOff();
    void copyFromImageRefusesRectanglesOutsideTheSource_data();
    void copyFromImageRefusesRectanglesOutsideTheSource();
    void consumerThreadPullsWhileGuiGrabs();

private:
    struct Running
    {
        std::unique_ptr<ColourWidget> widget;
        std::unique_ptr<TickedProvider> provider;
    };
    // A shown widget and a started provider that has grabbed its first frame.
    Running startOn(const QSize &size, QRgb colour = qRgb(10, 20, 30));
    // A playing overlay video on a canvas (in widget coordinates), with
    // its first frame.
    static void playOverlay(const Running &run,
                            const QRect &canvas,
                            const std::vector<QRgb> &frame,
                            const QSize &frameSize);
};

void tst_WindowSnapShotProvider::playOverlay(const Running &run,
                                             const QRect &canvas,
                                             const std::vector<QRgb> &frame,
                                             const QSize &frameSize)
{
    run.provider->enableOverlayVideo(true);
    run.provider->overlayVideoStateChanged(QMediaPlayer::PlayingState);
    run.provider->overlayVideoCanvasGeometryChanged(
            QRect(run.widget->mapToGlobal(canvas.topLeft()), canvas.size()));
    run.provider->overlayVideoFrameDataReceived(
            reinterpret_cast<const char *>(frame.data()), frameSize.width(), frameSize.height());
}

tst_WindowSnapShotProvider::Running tst_WindowSnapShotProvider::startOn(const QSize &size,
                                                                        QRgb colour)
{
    Running run;
    run.widget = std::make_unique<ColourWidget>(size);
    run.widget->show();
    if (!QTest::qWaitForWindowExposed(run.widget.get()))
        return run;
    run.provider = std::make_unique<TickedProvider>();
    run.provider->setWindow(run.widget.get());
    run.provider->start();
    run.widget->paintWith(colour);
    run.provider->grabTick();
    return run;
}

void tst_WindowSnapShotProvider::idleWidgetRepeatsItsOneFrame()
{
    ColourWidget widget(QSize(200, 120));
    widget.paintWith(qRgb(200, 40, 40));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    WindowSnapShotProvider provider;
    QSignalSpy available(&provider, &WindowSnapShotProvider::signal_imageAvailable);
    provider.setWindow(&widget);
    provider.start();
    QVERIFY(provider.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(available.count() >= 4, 20000);

    // One frame, handed out again on every call.
    uchar *first = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(provider.captureImage(&first, width, height));
    QCOMPARE(QSize(width, height), QSize(200, 120));
    QCOMPARE(pixelAt(first, width, 100, 60), qRgb(200, 40, 40));
    uchar *again = nullptr;
    QVERIFY(provider.captureImage(&again, width, height));
    QCOMPARE(again, first);

    provider.stop();
    QVERIFY(!provider.isRunning());
    uchar *none = nullptr;
    QVERIFY(!provider.captureImage(&none, width, height));
    QCOMPARE(QSize(width, height), QSize(0, 0));
}

void tst_WindowSnapShotProvider::queueKeepsTheNewestThreeAndRecyclesTheOldest()
{
    Running run = startOn(QSize(64, 48), qRgb(1, 0, 0));
    QVERIFY(run.provider);
    uchar *firstStorage = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(run.provider->captureImage(&firstStorage, width, height));

    for (int shade = 2; shade <= 5; ++shade) {
        run.widget->paintWith(qRgb(shade, 0, 0));
        run.provider->grabTick();
    }
    // Frames 1 and 2 went back to the pool; frame 5 reuses the first buffer.
    QList<int> shades;
    QList<uchar *> storages;
    for (int i = 0; i < 4; ++i) {
        uchar *pixels = nullptr;
        QVERIFY(run.provider->captureImage(&pixels, width, height));
        shades.append(qRed(pixelAt(pixels, width, 3, 3)));
        storages.append(pixels);
    }
    QCOMPARE(shades, QList<int>({3, 4, 5, 5}));
    QCOMPARE(storages.last(), firstStorage);
}

void tst_WindowSnapShotProvider::scaleReferenceRoundsFrameToMultiplesOf4()
{
    ColourWidget widget(QSize(1022, 767));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    TickedProvider provider;
    provider.setWindow(&widget, &widget);
    provider.start();
    widget.paintWith(qRgb(0, 90, 0));
    provider.grabTick();

    uchar *pixels = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(provider.captureImage(&pixels, width, height));
    QCOMPARE(QSize(width, height), QSize(1020, 764));
    QCOMPARE(provider.frameSize(), QSize(1020, 764));
    QCOMPARE(pixelAt(pixels, width, 1019, 763), qRgb(0, 90, 0));
}

void tst_WindowSnapShotProvider::geometryChangeStartsAFreshQueue()
{
    Running run = startOn(QSize(64, 48), qRgb(7, 0, 0));
    QVERIFY(run.provider);
    run.widget->paintWith(qRgb(8, 0, 0));
    run.provider->grabTick();

    run.widget->setFixedSize(QSize(80, 60));
    QTRY_COMPARE(run.widget->window()->backingStore()->size(), QSize(80, 60));
    run.widget->paintWith(qRgb(9, 0, 0));
    run.provider->grabTick();

    // The two frames of the old size were dropped with their pool.
    uchar *pixels = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(run.provider->captureImage(&pixels, width, height));
    QCOMPARE(QSize(width, height), QSize(80, 60));
    QCOMPARE(qRed(pixelAt(pixels, width, 79, 59)), 9);
}

void tst_WindowSnapShotProvider::captureBeforeStartGivesNothing()
{
    ColourWidget widget(QSize(40, 40));
    WindowSnapShotProvider provider;
    provider.setWindow(&widget);
    uchar *pixels = nullptr;
    int width = 7;
    int height = 9;
    QVERIFY(!provider.captureImage(&pixels, width, height));
    QCOMPARE(QSize(width, height), QSize(0, 0));
    QVERIFY(!pixels);

    // Without a widget nothing starts.
    WindowSnapShotProvider empty;
    empty.start();
    QVERIFY(!empty.isRunning());
}

void tst_WindowSnapShotProvider::callerBuffer_data()
{
    QTest::addColumn<QSize>("capacity");
    QTest::addColumn<bool>("copied");
    QTest::newRow("exact") << QSize(64, 48) << true;
    QTest::newRow("larger") << QSize(100, 100) << true;
    QTest::newRow("too-narrow") << QSize(63, 100) << false;
    QTest::newRow("too-low") << QSize(100, 47) << false;
}

void tst_WindowSnapShotProvider::callerBuffer()
{
    QFETCH(QSize, capacity);
    QFETCH(bool, copied);
    Running run = startOn(QSize(64, 48), qRgb(0, 0, 77));
    QVERIFY(run.provider);

    std::vector<QRgb> buffer(size_t(capacity.width() * capacity.height()), 0);
    uchar *data = reinterpret_cast<uchar *>(buffer.data());
    int width = capacity.width();
    int height = capacity.height();
    QCOMPARE(run.provider->captureImage(&data, width, height), copied);
    QCOMPARE(QSize(width, height), QSize(64, 48));
    QCOMPARE(data, reinterpret_cast<uchar *>(buffer.data()));
    // Packed at the frame's own width.
    QCOMPARE(buffer[size_t(47 * 64 + 63)] | (copied ? 0xff000000u : 0u),
             copied ? qRgb(0, 0, 77) : QRgb(0));
}

void tst_WindowSnapShotProvider::overlayIsFittedAndDrawnOpaque_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("canvas");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("same-size") << QSize(40, 30) << QRect(10, 10, 40, 30) << QRect(10, 10, 40, 30);
    QTest::newRow("wide-into-square")
            << QSize(160, 90) << QRect(20, 10, 100, 100) << QRect(20, 32, 100, 56);
    QTest::newRow("tall-into-square")
            << QSize(90, 160) << QRect(20, 10, 100, 100) << QRect(42, 10, 56, 100);
    QTest::newRow("upscaled") << QSize(16, 9) << QRect(0, 0, 64, 36) << QRect(0, 0, 64, 36);
}

void tst_WindowSnapShotProvider::overlayIsFittedAndDrawnOpaque()
{
    QFETCH(QSize, source);
    QFETCH(QRect, canvas);
    QFETCH(QRect, drawn);
    const QRgb background = qRgb(0, 0, 0);
    Running run = startOn(QSize(160, 120), background);
    QVERIFY(run.provider);
    WindowSnapShotProvider &provider = *run.provider;
    // Half transparent: drawn as it is all the same.
    playOverlay(
            run,
            canvas,
            std::vector<QRgb>(size_t(source.width() * source.height()), qRgba(250, 250, 0, 0x40)),
            source);

    uchar *pixels = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(provider.captureImage(&pixels, width, height));
    QRect found;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixelAt(pixels, width, x, y) != background)
                found |= QRect(x, y, 1, 1);
    QCOMPARE(found, drawn);
    QCOMPARE(reinterpret_cast<const QRgb *>(pixels)[drawn.top() * width + drawn.left()],
             qRgba(250, 250, 0, 0x40));
}

void tst_WindowSnapShotProvider::overlayOutsideTheCanvasIsClippedNotShifted()
{
    Running run = startOn(QSize(120, 80), qRgb(0, 0, 0));
    QVERIFY(run.provider);
    WindowSnapShotProvider &provider = *run.provider;
    const QSize source(60, 40);
    playOverlay(run, QRect(QPoint(-20, -10), source), positionPattern(60, 40), source);

    uchar *pixels = nullptr;
    int width = 0;
    int height = 0;
    QVERIFY(provider.captureImage(&pixels, width, height));
    // The widget's top-left shows the overlay's pixel (20, 10).
    QCOMPARE(pixelAt(pixels, width, 0, 0), qRgb(20, 10, 200));
    QCOMPARE(pixelAt(pixels, width, 39, 29), qRgb(59, 39, 200));
    QCOMPARE(pixelAt(pixels, width, 40, 0), qRgb(0, 0, 0));
    QCOMPARE(pixelAt(pixels, width, 0, 30), qRgb(0, 0, 0));

    // Moving the canvas without resizing it moves the overlay with it.
    provider.overlayVideoCanvasGeometryChanged(
            QRect(run.widget->mapToGlobal(QPoint(30, 20)), source));
    pixels = nullptr;
    QVERIFY(provider.captureImage(&pixels, width, height));
    QCOMPARE(pixelAt(pixels, width, 30, 20), qRgb(0, 0, 200));
    QCOMPARE(pixelAt(pixels, width, 89, 59), qRgb(59, 39, 200));
    QCOMPARE(pixelAt(pixels, width, 29, 20), qRgb(0, 0, 0));
}

void tst_WindowSnapShotProvider::overlayKeepsLastFrameWhilePausedAndGoesWhenOff()
{
    Running run = startOn(QSize(64, 48), qRgb(0, 0, 0));
    QVERIFY(run.provider);
    WindowSnapShotProvider &provider = *run.provider;
    const QSize source(64, 48);
    const std::vector<QRgb> red(size_t(64 * 48), qRgb(255, 0, 0));
    const std::vector<QRgb> green(size_t(64 * 48), qRgb(0, 255, 0));
    auto feed = [&](const std::vector<QRgb> &frame) {
        provider.overlayVideoFrameDataReceived(
                reinterpret_cast<const char *>(frame.data()), source.width(), source.height());
    };
    auto centre = [&] {
        uchar *pixels = nullptr;
        int width = 0;
        int height = 0;
        return provider.captureImage(&pixels, width, height) ? pixelAt(pixels, width, 32, 24)
                                                             : QRgb(1);
    };

    provider.enableOverlayVideo(true);
    provider.overlayVideoCanvasGeometryChanged(
            QRect(run.widget->mapToGlobal(QPoint(0, 0)), source));
    // Not playing yet: frames are ignored.
    feed(red);
    QCOMPARE(centre(), qRgb(0, 0, 0));

    provider.overlayVideoStateChanged(QMediaPlayer::PlayingState);
    feed(red);
    QCOMPARE(centre(), qRgb(255, 0, 0));
    provider.overlayVideoStateChanged(QMediaPlayer::PausedState);
    feed(green);
    QCOMPARE(centre(), qRgb(255, 0, 0));

    provider.enableOverlayVideo(false);
    QCOMPARE(centre(), qRgb(0, 0, 0));
    // The queued frame itself never carried the overlay.
    provider.enableOverlayVideo(true);
    QCOMPARE(centre(), qRgb(0, 0, 0));
}

void tst_WindowSnapShotProvider::copyFromImageRefusesRectanglesOutsideTheSource_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("copied");
    QTest::newRow("whole") << QRect(0, 0, 8, 6) << true;
    QTest::newRow("inner") << QRect(2, 1, 4, 4) << true;
    QTest::newRow("left-of-source") << QRect(-1, 0, 4, 4) << false;
    QTest::newRow("above-source") << QRect(0, -1, 4, 4) << false;
    QTest::newRow("past-the-end") << QRect(0, 3, 8, 4) << false;
}

void tst_WindowSnapShotProvider::copyFromImageRefusesRectanglesOutsideTheSource()
{
    QFETCH(QRect, rect);
    QFETCH(bool, copied);
    std::vector<QRgb> pixels = positionPattern(8, 6);
    const DataBuffer source(reinterpret_cast<uchar *>(pixels.data()), 8, 6);
    DataBuffer target(2, 2);
    QCOMPARE(target.copyDataFromImage2(source, rect), copied);
    if (!copied)
        return;
    // Grown to the rectangle, rows packed at its width.
    QCOMPARE(target.size(), rect.size());
    QVERIFY(target.length >= rect.width() * rect.height() * 4);
    const QRgb last
            = reinterpret_cast<const QRgb *>(target.storage)[rect.height() * rect.width() - 1];
    QCOMPARE(last, pixels[size_t(rect.bottom() * 8 + rect.right())]);
}

void tst_WindowSnapShotProvider::consumerThreadPullsWhileGuiGrabs()
{
    Running run = startOn(QSize(96, 64), qRgb(1, 1, 1));
    QVERIFY(run.provider);
    TickedProvider *provider = run.provider.get();
    provider->enableOverlayVideo(true);
    provider->overlayVideoStateChanged(QMediaPlayer::PlayingState);
    provider->overlayVideoCanvasGeometryChanged(
            QRect(run.widget->mapToGlobal(QPoint(8, 8)), QSize(32, 32)));

    // A capture thread pulls and copies frames, as an engine's library does,
    // while a decoder thread feeds overlay frames.
    std::atomic<bool> done{false};
    QAtomicInt pulled;
    std::unique_ptr<QThread> consumer(QThread::create([&] {
        std::vector<uchar> copy;
        while (!done) {
            QMutexLocker locker(provider->frameMutex());
            uchar *pixels = nullptr;
            int width = 0;
            int height = 0;
            if (provider->captureImage(&pixels, width, height)) {
                copy.assign(pixels, pixels + width * height * 4);
                pulled.ref();
            }
            locker.unlock();
            QThread::yieldCurrentThread();
        }
    }));
    std::unique_ptr<QThread> decoder(QThread::create([&] {
        const std::vector<QRgb> frame(size_t(48 * 48), qRgb(9, 9, 9));
        while (!done) {
            provider->overlayVideoFrameDataReceived(
                    reinterpret_cast<const char *>(frame.data()), 48, 48);
            QThread::yieldCurrentThread();
        }
    }));
    consumer->start();
    decoder->start();
    for (int i = 0; i < 40; ++i) {
        run.widget->paintWith(qRgb(i, 2, 2));
        provider->grabTick();
        if (i == 20)
            provider->overlayVideoCanvasGeometryChanged(
                    QRect(run.widget->mapToGlobal(QPoint(4, 4)), QSize(40, 40)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(pulled.loadRelaxed() >= 40, 30000);
    provider->enableOverlayVideo(false);
    provider->stop();
    done = true;
    QVERIFY(consumer->wait(30000));
    QVERIFY(decoder->wait(30000));
}

QTEST_MAIN(tst_WindowSnapShotProvider)
#include "tst_windowsnapshotprovider.moc"
