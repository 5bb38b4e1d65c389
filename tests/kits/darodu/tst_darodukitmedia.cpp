// The maker's framework stand-in on a real media room server: what a
// capture object pushes to an address is what a player pulling that
// address shows and hears, with its statuses, level and statistics; a
// stream nobody pushes, and one that ends, are told.

#include "mediaroom.h"

#include <vekmediasdk.h>
#include <vekmediasdkroom.h>
#include <vekmediasdktest.h>

#include <QImage>
#include <QMutex>
#include <QWidget>
#include <QtTest>

using namespace VekMediaSdk;

namespace {

const char kRoom[] = "class-1";
const char kAddress[] = "rtmp://streams.example/live/u1_1";
const int kWaitMs = 30000;

class CaptureEvents : public ICaptureCallback
{
public:
    bool has(int event) const
    {
        QMutexLocker locker(&m_mutex);
        return m_events.contains(event);
    }
    void OnCaptureEvent(CaptureEvent event, int, void *, void *) override
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }

private:
    mutable QMutex m_mutex;
    QList<int> m_events;
};

class PlayEvents : public IPlayerCallback
{
public:
    bool hasError(int code) const
    {
        QMutexLocker locker(&m_mutex);
        return m_errors.contains(code);
    }
    bool hasStatus(int status) const
    {
        QMutexLocker locker(&m_mutex);
        return m_statuses.contains(status);
    }
    int level() const
    {
        QMutexLocker locker(&m_mutex);
        return m_level;
    }
    float receivedKbps() const
    {
        QMutexLocker locker(&m_mutex);
        return m_kbps;
    }

    void OnPlayError(int code) override
    {
        QMutexLocker locker(&m_mutex);
        m_errors.append(code);
    }
    void OnPlayStatus(int status, void *) override
    {
        QMutexLocker locker(&m_mutex);
        m_statuses.append(status);
    }
    void OnPlayerStaticInfo(PlayMediaStatistics *statistics) override
    {
        QMutexLocker locker(&m_mutex);
        m_kbps = statistics->videoBitrate + statistics->audioBitrate;
    }
    void OnPlayerRealTimeVolumeLevelChanged(int level) override
    {
        QMutexLocker locker(&m_mutex);
        m_level = level;
    }

private:
    mutable QMutex m_mutex;
    QList<int> m_errors;
    QList<int> m_statuses;
    int m_level = 0;
    float m_kbps = 0;
};

bool isGreen(const QColor &colour)
{
    return colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
}

QColor centreOf(QWidget &view)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class tst_DaroduKitMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pushedStreamIsPlayed();
    void streamNobodyPushes();

private:
    MediaRoomServer m_server;
};

void tst_DaroduKitMedia::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_server.makeRoom(kRoom, {"u1-token"}));
}

void tst_DaroduKitMedia::init()
{
    VekMediaSdkTest::reset();
    QVERIFY(InitMediaSdk());
    const QByteArray address = m_server.address().toString().toUtf8();
    const QByteArray pin = MediaRoomServer::pin(kRoom).toUtf8();
    VekMediaSdkRoom::setVideoServer(address.constData(), pin.constData(), "u1-token");
    SetConfId(kRoom);
    VekMediaSdkTest::setDevices(1, {{"cam-test", "Test camera", true}});
    VekMediaSdkTest::setDevices(2, {{"mic-test", "Test microphone", true}});
    VekMediaSdkTest::setGeneratedMedia(qRgb(0, 255, 0), 440);
}

void tst_DaroduKitMedia::cleanup()
{
    VekMediaSdkTest::reset();
}

void tst_DaroduKitMedia::pushedStreamIsPlayed()
{
    CaptureEvents captureEvents;
    ILiveCapture *capture = CreateLiveCapture();
    capture->SetCaptureCallback(&captureEvents, 0);
    capture->SetCamera("cam-test");
    capture->SetMicrophone("mic-test");
    capture->SetEncodeParam(320, 180, 15);
    capture->AddPushUrl(kAddress);
    capture->StartPush();
    QTRY_VERIFY_WITH_TIMEOUT(captureEvents.has(1003), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(capture->GetCaptureLevel() > 30, kWaitMs);

    QWidget seat;
    seat.resize(320, 180);
    seat.show();
    PlayEvents playEvents;
    ILivePlayer *player = CreateLivePlayer(&seat, 0, 0, 320, 180);
    player->SetPlayerCallback(&playEvents);
    player->ConfigurePlayer(3000);
    player->SetPullUrl(kAddress);
    player->SetPos(&seat, 0, 0, 320, 180);
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.hasStatus(2014), kWaitMs);
    QCOMPARE(VekMediaSdkTest::drawnInto(&seat), QStringLiteral("stream u1_1"));
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(centreOf(seat)), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.level() > 30, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.receivedKbps() > 0, kWaitMs);
    CaptureMediaStatistics sent;
    QTRY_VERIFY_WITH_TIMEOUT((capture->GetStatistics(&sent), sent.videoSentBitrate > 0), kWaitMs);

    // Heard no more once its sound is muted here.
    player->MuteStreamAudio(true);
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.level() < 5, kWaitMs);

    // The push ends: the player is told the stream ended.
    capture->StopPush();
    QTRY_VERIFY_WITH_TIMEOUT(captureEvents.has(1004), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.hasStatus(2002), kWaitMs);
    player->Stop();
    player->Release();
    capture->Release();
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
}

void tst_DaroduKitMedia::streamNobodyPushes()
{
    PlayEvents playEvents;
    ILivePlayer *player = CreateLivePlayer(nullptr, 0, 0, 0, 0);
    player->SetPlayerCallback(&playEvents);
    player->SetPullUrl("rtmp://streams.example/live/nobody_1");
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(playEvents.hasError(1003), kWaitMs);
    player->Release();
}

QTEST_MAIN(tst_DaroduKitMedia)
#include "tst_darodukitmedia.moc"
