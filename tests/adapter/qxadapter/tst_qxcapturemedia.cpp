// The maker engine's publishers in a class's media room: the camera and a
// shared window reach the room server as the streams their addresses name,
// and a player of the framework in the same room shows what each sends.

#include "adapter/qxadapter/qxcameracaptureadapter.h"
#include "adapter/qxadapter/qxscreencaptureadapter.h"
#include "adapter/windowsnapshotprovider.h"
#include "mediaroom.h"

#include <vekmediasdk.h>
#include <vekmediasdkroom.h>
#include <vekmediasdktest.h>

#include <QFrame>
#include <QPainter>
#include <QTimer>
#include <QtTest>

namespace {

const int kWaitMs = 30000;

QColor centreOf(QWidget &view)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The framework's placeholder before the first picture is green there.
bool isRed(const QColor &colour)
{
    return colour.red() > 180 && colour.green() < 80 && colour.blue() < 80;
}

bool isBlue(const QColor &colour)
{
    return colour.blue() > 180 && colour.red() < 80 && colour.green() < 80;
}

class BlueWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(20, 30, 230));
    }
};

// A player of the framework showing one stream of the room in its view. A
// capture sends before the room lists its stream (its publishing-started
// event comes later): a player asking meanwhile is told there is no such
// stream, and the viewer asks again.
class RoomViewer : private VekMediaSdk::IPlayerCallback
{
public:
    explicit RoomViewer(const char *address)
    {
        m_view.resize(320, 180);
        m_view.show();
        m_player = VekMediaSdk::CreateLivePlayer(&m_view, 0, 0, 320, 180);
        if (!m_player)
            return;
        m_player->SetPlayerCallback(this);
        m_player->SetPullUrl(address);
        m_player->Play();
    }
    ~RoomViewer() override
    {
        if (m_player)
            m_player->Release();
    }
    bool playing() const { return m_player != nullptr; }
    QWidget &view() { return m_view; }

private:
    static constexpr int kNoSuchStream = 1003;
    static constexpr int kAskAgainMs = 200;

    // On the framework's thread.
    void OnPlayError(int code) override
    {
        if (code != kNoSuchStream)
            return;
        QMetaObject::invokeMethod(&m_view, [this] {
            QTimer::singleShot(kAskAgainMs, &m_view, [this] { m_player->Play(); });
        });
    }
    void OnPlayStatus(int, void *) override {}
    void OnPlayerStaticInfo(VekMediaSdk::PlayMediaStatistics *) override {}
    void OnPlayerRealTimeVolumeLevelChanged(int) override {}

    QFrame m_view;
    VekMediaSdk::ILivePlayer *m_player = nullptr;
};

// The first device the framework lists of a kind: the machine's own, or
// its generated camera and microphone where it has none.
QString firstDevice(bool (*device)(int, VekMediaSdk::DeviceInfo *))
{
    VekMediaSdk::DeviceInfo info{};
    return device(0, &info) ? QString::fromUtf8(info.szDeviceId) : QString();
}

} // namespace

class tst_QxCaptureMedia : public QObject
{
    Q_OBJECT

private slots:
    void cameraAndSharedWindowReachTheRoom();
};

void tst_QxCaptureMedia::cameraAndSharedWindowReachTheRoom()
{
    MediaRoomServer media;
    QVERIFY(media.start());
    QVERIFY(media.makeRoom("r1", {"video-u1"}));
    VekMediaSdkTest::reset();
    VekMediaSdkTest::setGeneratedMedia(qRgb(255, 0, 0), 440);
    QVERIFY(VekMediaSdk::InitMediaSdk());
    const QByteArray server = media.address().toString().toUtf8();
    const QByteArray pin = MediaRoomServer::pin("r1").toUtf8();
    VekMediaSdkRoom::setVideoServer(server.constData(), pin.constData(), "video-u1");
    VekMediaSdk::SetConfId("r1");
    const QString cameraId = firstDevice(&VekMediaSdk::GetCameraDevice);
    const QString microphoneId = firstDevice(&VekMediaSdk::GetMicrophone);
    QVERIFY(!cameraId.isEmpty() && !microphoneId.isEmpty());

    QFrame preview;
    preview.resize(160, 90);
    preview.show();
    QxCameraCaptureAdapter camera(nullptr);
    camera.setEncodedResolution(QSize(320, 180));
    camera.setEncodedParameters(300000, 15);
    camera.setDeviceId(cameraId, microphoneId);
    camera.setPreviewFrame(&preview);
    camera.addPublishUrl("rtmp://127.0.0.1/live/u1_1");
    camera.enableSendStream(true);
    camera.start();

    BlueWindow window;
    window.resize(320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowSnapShotProvider provider;
    provider.setWindow(&window);
    QxScreenCaptureAdapter screen(nullptr);
    screen.setEncodedResolution(QSize(320, 240));
    screen.setEncodedParameters(300000, 15);
    screen.setDeviceId(QString(), microphoneId);
    screen.setExternalScreenProvider(&provider);
    screen.addPublishUrl("rtmp://127.0.0.1/live/u1_4");
    screen.enableSendStream(true);
    screen.start();

    // Both streams send before the viewers ask for them.
    const auto sending = [](QxCaptureAdapter &capture) {
        return capture.getCaptureMediaStatistics().videoSentBitrate > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sending(camera), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sending(screen), kWaitMs);
    RoomViewer cameraViewer("rtmp://127.0.0.1/live/u1_1");
    RoomViewer screenViewer("rtmp://127.0.0.1/live/u1_4");
    QVERIFY(cameraViewer.playing() && screenViewer.playing());
    QTRY_VERIFY2_WITH_TIMEOUT(isRed(centreOf(cameraViewer.view())),
                              qPrintable(centreOf(cameraViewer.view()).name()),
                              kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(
            isBlue(centreOf(screenViewer.view())),
            qPrintable(QStringLiteral("%1 pushed %2 drawn %3")
                               .arg(centreOf(screenViewer.view()).name())
                               .arg(VekMediaSdkTest::pushedFrames())
                               .arg(VekMediaSdkTest::drawnInto(&screenViewer.view()))),
            kWaitMs);
    QVERIFY(VekMediaSdkTest::pushedFrames() > 0);
    QCOMPARE(VekMediaSdkTest::drawnInto(&preview), QStringLiteral("preview"));

    screen.stop();
    camera.stop();
}

QTEST_MAIN(tst_QxCaptureMedia)
#include "tst_qxcapturemedia.moc"
