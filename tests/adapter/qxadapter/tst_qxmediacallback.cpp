#include "adapter/qxadapter/qxmediacallback.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

/*
 * Raw frames from the framework's threads into one ARGB buffer: the I420
 * conversion, the frames that are not taken, and the lock the consumer
 * holds while it copies.
 */
class tst_QxMediaCallback : public QObject
{
    Q_OBJECT

private slots:
    void i420FrameBecomesArgb();
    void framesNotTaken_data();
    void framesNotTaken();
    void otherSizeHandsOutNothingButLocks();
};

namespace {

constexpr int cameraFrames = 4;

// A 4 x 2 I420 picture: its left half black, its right half white.
struct I420Picture
{
    std::vector<uint8_t> y{16, 16, 235, 235, 16, 16, 235, 235};
    std::vector<uint8_t> u{128, 128};
    std::vector<uint8_t> v{128, 128};

    VekMediaSdk::IMediaCallBack::MediaFrame frame(int mediaType = cameraFrames)
    {
        VekMediaSdk::IMediaCallBack::MediaFrame record{};
        record.mediaType = mediaType;
        record.format = 1;
        record.width = 4;
        record.height = 2;
        record.planeY = y.data();
        record.planeU = u.data();
        record.planeV = v.data();
        record.strideY = 4;
        record.strideU = 2;
        record.strideV = 2;
        return record;
    }
};

// The buffer's pixels when it has that size; empty otherwise.
std::vector<quint32> lockedPixels(QxMediaCallback &callback, int width, int height)
{
    char *pixels = nullptr;
    callback.lockData(&pixels, width, height);
    std::vector<quint32> copy;
    if (pixels) {
        const auto *argb = reinterpret_cast<const quint32 *>(pixels);
        copy.assign(argb, argb + width * height);
    }
    callback.unlockData();
    return copy;
}

} // namespace

void tst_QxMediaCallback::i420FrameBecomesArgb()
{
    QxMediaCallback callback(cameraFrames);
    callback.setOutputEnabled(true);
    QSignalSpy output(&callback, &QxMediaCallback::signal_dataOutput);
    I420Picture picture;

    callback.OnMediaCallBack(picture.frame(), nullptr);

    QCOMPARE(output.count(), 1);
    QCOMPARE(output.at(0), (QVariantList{4, 2}));
    const std::vector<quint32> pixels = lockedPixels(callback, 4, 2);
    QCOMPARE(pixels.size() * 4, size_t(32));
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(pixels[size_t(row * 4)], 0xFF000000u);
        QCOMPARE(pixels[size_t(row * 4 + 3)], 0xFFFFFFFFu);
    }
}

void tst_QxMediaCallback::framesNotTaken_data()
{
    QTest::addColumn<bool>("outputEnabled");
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("told");

    QTest::newRow("output off") << false << cameraFrames << 1 << 4 << false;
    QTest::newRow("screen frame to the camera's callback") << true << 3 << 1 << 4 << false;
    QTest::newRow("no width") << true << cameraFrames << 1 << 0 << false;
    QTest::newRow("not I420: told, not converted") << true << cameraFrames << 2 << 4 << true;
}

void tst_QxMediaCallback::framesNotTaken()
{
    QFETCH(bool, outputEnabled);
    QFETCH(int, mediaType);
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(bool, told);
    QxMediaCallback callback(cameraFrames);
    callback.setOutputEnabled(outputEnabled);
    QSignalSpy output(&callback, &QxMediaCallback::signal_dataOutput);
    I420Picture picture;
    VekMediaSdk::IMediaCallBack::MediaFrame frame = picture.frame(mediaType);
    frame.format = format;
    frame.width = width;

    callback.OnMediaCallBack(frame, nullptr);

    QCOMPARE(output.count(), told ? 1 : 0);
    const std::vector<quint32> pixels = lockedPixels(callback, 4, 2);
    if (told)
        QCOMPARE(pixels, std::vector<quint32>(8, 0));
    else
        QVERIFY(pixels.empty());
}

void tst_QxMediaCallback::otherSizeHandsOutNothingButLocks()
{
    QxMediaCallback callback(cameraFrames);
    callback.setOutputEnabled(true);
    I420Picture picture;
    callback.OnMediaCallBack(picture.frame(), nullptr);

    char marker = 0;
    char *pixels = &marker;
    callback.lockData(&pixels, 2, 4);
    QCOMPARE(pixels, &marker);

    // A frame from the framework's thread waits for the consumer's unlock.
    QSemaphore delivering;
    std::atomic<bool> delivered{false};
    std::thread framework([&] {
        delivering.release();
        callback.OnMediaCallBack(picture.frame(), nullptr);
        delivered = true;
    });
    delivering.acquire();
    QVERIFY(!delivered);
    callback.unlockData();
    framework.join();
    QVERIFY(delivered);
}

QTEST_MAIN(tst_QxMediaCallback)
#include "tst_qxmediacallback.moc"
