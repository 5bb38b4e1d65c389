#include "adapter/zegoadapter/zegovideocapturefactory.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

/*
 * The external video source of the auxiliary publish channel: the device as
 * the kit drives it, and frames pushed into the kit from other threads.
 */
class tst_ZegoVideoCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deviceHandsFramesToItsClientOnlyWhileCapturing();
    void factoryFreesTheDeviceTheKitNames();
    void destroyOfAForeignDeviceIsIgnored();
    void kitPublishingDrivesTheDevice();
    void framesFromAnotherThreadWhileTheKitStartsAndStops();
};

namespace {

// The kit's side of a device, as the kit would hand it over.
class RecordingClient : public AVE::VideoCaptureDevice::Client
{
public:
    void *GetInterface() override { return nullptr; }
    void OnError(const char *) override {}
    void Destroy() override { ++destroyed; }
    void OnIncomingCapturedData(const char *,
                                int length,
                                const AVE::VideoCaptureFormat &format,
                                unsigned long long,
                                unsigned int) override
    {
        ++frames;
        lastLength = length;
        lastWidth = format.width;
    }
    void OnTakeSnapshot(void *) override {}
    void SetFillMode(int mode) override { fillMode = mode; }

    int frames = 0;
    int lastLength = 0;
    int lastWidth = 0;
    int fillMode = -1;
    int destroyed = 0;
};

AVE::VideoCaptureFormat bgraFormat(int width, int height)
{
    AVE::VideoCaptureFormat format;
    format.width = width;
    format.height = height;
    format.strides[0] = width * 4;
    format.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
    return format;
}

bool pushFrame(ZegoExternalCaptureFactory &factory, const QByteArray &pixels, int width)
{
    const AVE::VideoCaptureFormat format = bgraFormat(width, pixels.size() / (width * 4));
    return factory.deliverFrame(pixels.constData(), pixels.size(), format, 40, 1000);
}

ZegoExternalCaptureDevice *asDevice(AVE::VideoCaptureDeviceBase *device)
{
    return static_cast<ZegoExternalCaptureDevice *>(static_cast<AVE::VideoCaptureDevice *>(device));
}

// Starts the kit with the factory on the auxiliary channel and enters a
// room, as the engine does before it publishes a screen.
void startKitWith(ZegoExternalCaptureFactory *factory)
{
    ZEGO::VCAP::SetVideoCaptureFactory(factory, ZEGO::AV::PUBLISH_CHN_AUX);
    QByteArray sign(32, '\x5a');
    QVERIFY(ZEGO::AV::InitSDK(7, reinterpret_cast<unsigned char *>(sign.data()), sign.size()));
    QVERIFY(ZEGO::AV::LoginChannel("u1", "u1", "room", 1));
    QVERIFY(ZegoKitTest::flush());
}

const QByteArray frame(64 * 36 * 4, '\x7f');

} // namespace

void tst_ZegoVideoCapture::init()
{
    ZegoKitTest::reset();
}

void tst_ZegoVideoCapture::cleanup()
{
    ZegoKitTest::reset();
    ZEGO::VCAP::SetVideoCaptureFactory(nullptr, ZEGO::AV::PUBLISH_CHN_AUX);
}

void tst_ZegoVideoCapture::deviceHandsFramesToItsClientOnlyWhileCapturing()
{
    ZegoExternalCaptureFactory factory;
    QSignalSpy created(&factory, &ZegoExternalCaptureFactory::sigDeviceCreated);
    AVE::VideoCaptureDeviceBase *base = factory.Create("ignored");
    ZegoExternalCaptureDevice *device = factory.Device();
    QCOMPARE(created.count(), 1);
    QCOMPARE(asDevice(base), device);
    QCOMPARE(base->SupportBufferType(), AVE::BUFFER_TYPE_MEM);
    QCOMPARE(base->GetInterface(),
             static_cast<void *>(static_cast<AVE::SupportsVideoCapture *>(device)));

    RecordingClient client;
    base->AllocateAndStart(static_cast<AVE::VideoCaptureDeviceBase::Client *>(&client));
    QCOMPARE(client.fillMode, 0);
    QVERIFY(!device->IsCapturing());
    QCOMPARE(device->Client(), nullptr);
    QVERIFY(!pushFrame(factory, frame, 64));
    QCOMPARE(client.frames, 0);

    QCOMPARE(base->StartCapture(), 0);
    QCOMPARE(device->Client(), &client);
    QVERIFY(pushFrame(factory, frame, 64));
    QCOMPARE(client.frames, 1);
    QCOMPARE(client.lastLength, frame.size());
    QCOMPARE(client.lastWidth, 64);

    QCOMPARE(base->StopCapture(), 0);
    QVERIFY(!pushFrame(factory, frame, 64));
    QCOMPARE(base->StartCapture(), 0);
    base->StopAndDeAllocate();
    QCOMPARE(client.destroyed, 1);
    QVERIFY(!device->IsCapturing());
    QCOMPARE(device->Client(), nullptr);
    QVERIFY(!pushFrame(factory, frame, 64));
    QCOMPARE(client.frames, 1);
}

void tst_ZegoVideoCapture::factoryFreesTheDeviceTheKitNames()
{
    ZegoExternalCaptureFactory factory;
    QSignalSpy destroyed(&factory, &ZegoExternalCaptureFactory::sigDeviceDestroyed);
    AVE::VideoCaptureDeviceBase *first = factory.Create(nullptr);
    AVE::VideoCaptureDeviceBase *second = factory.Create(nullptr);
    QCOMPARE(factory.Device(), asDevice(second));

    // The kit lets go of the older device after making a new one: the new
    // one stays the factory's device and keeps working.
    factory.Destroy(first);
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(factory.Device(), asDevice(second));
    RecordingClient client;
    second->AllocateAndStart(static_cast<AVE::VideoCaptureDeviceBase::Client *>(&client));
    second->StartCapture();
    QVERIFY(pushFrame(factory, frame, 64));
    QCOMPARE(client.frames, 1);

    second->StopAndDeAllocate();
    factory.Destroy(second);
    QCOMPARE(destroyed.count(), 2);
    QCOMPARE(factory.Device(), nullptr);
    QVERIFY(!pushFrame(factory, frame, 64));
}

void tst_ZegoVideoCapture::destroyOfAForeignDeviceIsIgnored()
{
    ZegoExternalCaptureFactory factory;
    ZegoExternalCaptureFactory other;
    QSignalSpy destroyed(&factory, &ZegoExternalCaptureFactory::sigDeviceDestroyed);
    factory.Create(nullptr);
    AVE::VideoCaptureDeviceBase *foreign = other.Create(nullptr);
    QTest::ignoreMessage(QtWarningMsg,
                         "ZegoExternalCaptureFactory::Destroy: not a device of this factory");
    factory.Destroy(foreign);
    QCOMPARE(destroyed.count(), 0);
    QVERIFY(factory.Device());
    QCOMPARE(other.Device(), asDevice(foreign));
}

void tst_ZegoVideoCapture::kitPublishingDrivesTheDevice()
{
    ZegoExternalCaptureFactory factory;
    QSignalSpy created(&factory, &ZegoExternalCaptureFactory::sigDeviceCreated);
    QSignalSpy destroyed(&factory, &ZegoExternalCaptureFactory::sigDeviceDestroyed);
    startKitWith(&factory);
    QVERIFY(!pushFrame(factory, frame, 64));

    QVERIFY(ZEGO::AV::StartPublish2("screen", "screen", 0, nullptr, ZEGO::AV::PUBLISH_CHN_AUX));
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(created.count(), 1);
    QVERIFY(factory.Device()->IsCapturing());
    for (int i = 0; i < 3; ++i)
        QVERIFY(pushFrame(factory, frame, 64));
    QCOMPARE(ZegoKitTest::capturedFrameCount(ZEGO::AV::PUBLISH_CHN_AUX), 3);

    QVERIFY(ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_AUX));
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(factory.Device(), nullptr);
    QVERIFY(!pushFrame(factory, frame, 64));
    QCOMPARE(ZegoKitTest::capturedFrameCount(ZEGO::AV::PUBLISH_CHN_AUX), 3);
}

void tst_ZegoVideoCapture::framesFromAnotherThreadWhileTheKitStartsAndStops()
{
    ZegoExternalCaptureFactory factory;
    startKitWith(&factory);
    std::atomic<bool> running{true};
    std::atomic<int> delivered{0};
    std::unique_ptr<QThread> producer(QThread::create([&] {
        while (running) {
            if (pushFrame(factory, frame, 64))
                ++delivered;
            QThread::yieldCurrentThread();
        }
    }));
    producer->start();
    // Each round the kit makes, starts, stops and destroys a device on its
    // own thread while frames keep coming.
    for (int round = 0; round < 20; ++round) {
        const int before = delivered;
        QVERIFY(ZEGO::AV::StartPublish2("screen", "screen", 0, nullptr, ZEGO::AV::PUBLISH_CHN_AUX));
        QTRY_VERIFY_WITH_TIMEOUT(delivered > before, 20000);
        QVERIFY(ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_AUX));
        QVERIFY(ZegoKitTest::flush());
    }
    running = false;
    producer->wait();
    QCOMPARE(factory.Device(), nullptr);
    // Every frame the device took reached the kit; none was lost on the way.
    QCOMPARE(ZegoKitTest::capturedFrameCount(ZEGO::AV::PUBLISH_CHN_AUX), delivered.load());
}

QTEST_GUILESS_MAIN(tst_ZegoVideoCapture)
#include "tst_zegovideocapture.moc"
