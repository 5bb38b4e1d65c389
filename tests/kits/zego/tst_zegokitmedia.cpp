// The media kit on a real media room server: what another member publishes
// (the media peer program, in a process of its own) is drawn into the view
// the kit is given and heard at the level the kit reports; what the kit
// publishes comes back when it plays it; a stranger's token is refused.

#include "brokersetup.h"
#include "mediaroom.h"
#include "zegocapturedevice.h"

#include <zegoavapi.h>
#include <zegokitroom.h>
#include <zegokittest.h>

#include <QImage>
#include <QMutex>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <signal.h>

using MediaPicture::centreOf;
using MediaPicture::isGreen;
using MediaPicture::isOrange;

namespace {

const char kRoom[] = "class-1";
const char kTeacherStream[] = "teacher-camera";
const int kWaitMs = 20000;

class Recorder : public ZEGO::AV::IZegoLiveCallback2
{
public:
    bool has(const QString &event) const
    {
        QMutexLocker locker(&m_mutex);
        return m_events.contains(event);
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_events.clear();
    }

    void OnLoginChannel(const char *, const char *, unsigned int code) override
    {
        add(QStringLiteral("login %1").arg(code));
    }
    void OnPublishStateUpdate(unsigned int state,
                              const char *streamId,
                              int,
                              const ZEGO::AV::ZegoStreamInfo &,
                              ZEGO::AV::PublishChannelIndex) override
    {
        add(QStringLiteral("publish %1 %2").arg(QString::fromUtf8(streamId)).arg(state));
    }
    void
    OnPlayStateUpdate(const char *, const char *, unsigned int code, const char *streamId) override
    {
        add(QStringLiteral("play %1 %2").arg(QString::fromUtf8(streamId)).arg(code));
    }
    void OnPlayQulityUpdate(const char *streamId, ZEGO::AV::PlayQuality quality) override
    {
        if (quality.fps > 0 && quality.width > 0)
            add(QStringLiteral("play quality %1").arg(QString::fromUtf8(streamId)));
    }
    void OnPublishQualityUpdate(const char *streamId,
                                ZEGO::AV::PublishQuality quality,
                                int,
                                ZEGO::AV::PublishChannelIndex) override
    {
        if (quality.quality == 3)
            add(QStringLiteral("publish quality %1 worst").arg(QString::fromUtf8(streamId)));
        else if (quality.kbps > 0)
            add(QStringLiteral("publish quality %1").arg(QString::fromUtf8(streamId)));
    }
    void OnVideoSizeChanged(const char *streamId, int width, int height) override
    {
        add(QStringLiteral("size %1 %2x%3")
                    .arg(QString::fromUtf8(streamId))
                    .arg(width)
                    .arg(height));
    }
    void OnRenderRemoteVideoFirstFrame(const char *streamId) override
    {
        add(QStringLiteral("first frame %1").arg(QString::fromUtf8(streamId)));
    }
    void OnDisconnected(const char *, const char *, unsigned int code) override
    {
        add(QStringLiteral("disconnected %1").arg(code));
    }
    void OnReconnected(const char *, const char *) override { add(QStringLiteral("reconnected")); }

private:
    void add(const QString &event)
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }

    mutable QMutex m_mutex;
    QStringList m_events;
};

} // namespace

class tst_ZegoKitMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void anotherMembersPictureAndSound();
    void ownStreamComesBack();
    void previewShowsTheCamera();
    void sharedScreenGoesThroughTheRoomServer();
    void mixOfAnOwnStreamIsPlayed();
    void strangerRefused();
    void lostMediaServerIsSaidAndRejoined();
    void unansweringMediaServerIsSaid();

private:
    // In the room on the given server (this test's room server when none).
    void enter(const QByteArray &token, const QUrl &server = QUrl());
    // Plays the stream into the view until its first picture is drawn.
    bool playsInto(QWidget &view, const QString &streamId, int playChannel);

    MediaRoomServer m_server;
    Recorder m_recorder;
};

void tst_ZegoKitMedia::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}));
}

void tst_ZegoKitMedia::cleanup()
{
    ZegoKitTest::reset();
}

void tst_ZegoKitMedia::enter(const QByteArray &token, const QUrl &server)
{
    ZegoKitTest::reset();
    const QByteArray pin = MediaRoomServer::pin(kRoom).toUtf8();
    const QByteArray address = (server.isEmpty() ? m_server.address() : server).toString().toUtf8();
    ZegoKitRoom::setVideoServer(address.constData(), pin.constData(), token.constData());
    m_recorder.clear();
    ZEGO::AV::SetCallback2(&m_recorder);
    unsigned char sign[32] = {};
    QVERIFY(ZEGO::AV::InitSDK(1, sign, 32));
    ZEGO::AV::SetPlayQualityMoniterCycle(500);
    ZEGO::AV::SetPublishQualityMoniterCycle(500);
    QVERIFY(ZEGO::AV::LoginChannel("student", "student", kRoom, 1));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("login 0"), kWaitMs);
}

bool tst_ZegoKitMedia::playsInto(QWidget &view, const QString &streamId, int playChannel)
{
    view.resize(160, 90);
    view.show();
    return ZEGO::AV::SetView(&view, playChannel)
           && ZEGO::AV::PlayStream(streamId.toUtf8().constData(), playChannel)
           && QTest::qWaitFor([&] { return m_recorder.has("first frame " + streamId); }, kWaitMs);
}

void tst_ZegoKitMedia::anotherMembersPictureAndSound()
{
    MediaPeer teacher;
    QVERIFY(teacher.start(
            m_server.address(), kRoom, "teacher-token", kTeacherStream, "#00ff00", 440));
    QVERIFY(teacher.waitForLine("published 0"));
    enter("student-token");

    QWidget seat;
    seat.resize(320, 180);
    seat.show();
    QVERIFY(ZEGO::AV::SetView(&seat, 0));
    QVERIFY(ZEGO::AV::PlayStream(kTeacherStream, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("play %1 0").arg(kTeacherStream)),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("first frame %1").arg(kTeacherStream)),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(centreOf(seat)), kWaitMs);
    // The size told is the decoded pictures' own.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("size %1 640x360").arg(kTeacherStream)),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ZEGO::AV::GetRemoteSoundLevel(0) > 30, kWaitMs);
    // The statistics are the session's own: frames and sizes that arrived.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("play quality %1").arg(kTeacherStream)),
                             kWaitMs);

    // Turned off on this side: nothing heard, whatever arrives.
    ZEGO::AV::ActivateAudioPlayStream(0, false);
    QTRY_VERIFY_WITH_TIMEOUT(ZEGO::AV::GetRemoteSoundLevel(0) < 5, kWaitMs);
    ZEGO::AV::ActivateAudioPlayStream(0, true);
    // The teacher's mute is heard here.
    teacher.command("mute");
    QTRY_VERIFY_WITH_TIMEOUT(ZEGO::AV::GetRemoteSoundLevel(0) < 5, kWaitMs);

    // The teacher's client dies: playing the stream fails from then on.
    teacher.kill();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("play %1 %2")
                                                    .arg(kTeacherStream)
                                                    .arg(ZegoKitTest::ErrorPlayStreamNotExist)),
                             kWaitMs);
}

void tst_ZegoKitMedia::ownStreamComesBack()
{
    enter("student-token");
    QVERIFY(ZEGO::AV::StartPublish2("student", "student-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student-camera 0"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish quality student-camera"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ZEGO::AV::GetCaptureSoundLevel() > 30, kWaitMs);
    ZEGO::AV::EnableMic(false);
    QTRY_VERIFY_WITH_TIMEOUT(ZEGO::AV::GetCaptureSoundLevel() < 5, kWaitMs);

    QWidget view;
    QVERIFY(playsInto(view, "student-camera", 1));
}

// The preview shows the camera's own pictures before the camera is
// published, and goes on showing them from the publication.
void tst_ZegoKitMedia::previewShowsTheCamera()
{
    qputenv("CLASSDESK_GENERATED_PICTURE", "#ff8000");
    enter("student-token");
    qunsetenv("CLASSDESK_GENERATED_PICTURE");
    QWidget view;
    view.resize(160, 90);
    view.show();
    QVERIFY(ZEGO::AV::SetPreviewView(&view, 0));
    QVERIFY(ZEGO::AV::StartPreview(0));
    QTRY_VERIFY_WITH_TIMEOUT(isOrange(centreOf(view)), kWaitMs);

    QVERIFY(ZEGO::AV::StartPublish2("student", "student-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student-camera 0"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish quality student-camera"), kWaitMs);
    QVERIFY(isOrange(centreOf(view)));
}

// The auxiliary channel's pictures (a shared screen from the program's
// external device) are a stream of the room server's like the camera's.
void tst_ZegoKitMedia::sharedScreenGoesThroughTheRoomServer()
{
    enter("student-token");
    TestFactory screen;
    ZEGO::VCAP::SetVideoCaptureFactory(&screen, ZEGO::AV::PUBLISH_CHN_AUX);
    QTimer pushing;
    connect(&pushing, &QTimer::timeout, [&] {
        if (screen.device)
            screen.device->push(320, 180, qRgb(0xff, 0x80, 0x00));
    });
    pushing.start(50);
    QVERIFY(ZEGO::AV::StartPublish2("screen", "student_4", 0, "", ZEGO::AV::PUBLISH_CHN_AUX));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student_4 0"), kWaitMs);

    QWidget view;
    QVERIFY(playsInto(view, "student_4", 2));
    QTRY_VERIFY_WITH_TIMEOUT(isOrange(centreOf(view)), kWaitMs);
    QVERIFY(ZEGO::AV::StopPublish(0, nullptr, ZEGO::AV::PUBLISH_CHN_AUX));
    QTRY_VERIFY_WITH_TIMEOUT(!screen.device, kWaitMs);
}

// A mix whose input is the kit's own camera is a stream of the room server
// under the output's id, carrying the camera's pictures; stopped, it is gone.
void tst_ZegoKitMedia::mixOfAnOwnStreamIsPlayed()
{
    qputenv("CLASSDESK_GENERATED_PICTURE", "#ff8000");
    enter("student-token");
    qunsetenv("CLASSDESK_GENERATED_PICTURE");
    QVERIFY(ZEGO::AV::StartPublish2("student", "student_1", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student_1 0"), kWaitMs);

    ZEGO::MIXSTREAM::ZegoMixStreamInput input;
    qstrcpy(input.szStreamID, "student_1");
    ZEGO::MIXSTREAM::ZegoMixStreamOutput output{true, "rtmp://mix.local/live/student_7"};
    ZEGO::MIXSTREAM::ZegoMixStreamConfig config;
    config.pInputStreamList = &input;
    config.nInputStreamCount = 1;
    config.pOutputList = &output;
    config.nOutputListCount = 1;
    QVERIFY(ZEGO::MIXSTREAM::MixStreamEx("rtmp://mix.local/live/student_71", config) > 0);
    // The output is there a moment after the mix is answered: asked again,
    // as the client's player does.
    QWidget view;
    view.resize(160, 90);
    view.show();
    QVERIFY(ZEGO::AV::SetView(&view, 1));
    QTRY_VERIFY_WITH_TIMEOUT(
            ZEGO::AV::PlayStream("student_7", 1)
                    && QTest::qWaitFor([&] { return m_recorder.has("first frame student_7"); },
                                       1000),
            kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isOrange(centreOf(view)), kWaitMs);

    m_recorder.clear();
    config.nInputStreamCount = 0;
    QVERIFY(ZEGO::MIXSTREAM::MixStreamEx("rtmp://mix.local/live/student_71", config) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("play student_7 %1").arg(ZegoKitTest::ErrorPlayStreamNotExist)),
            kWaitMs);
}

void tst_ZegoKitMedia::strangerRefused()
{
    enter("stranger-token");
    QVERIFY(ZEGO::AV::StartPublish2("stranger", "stranger-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("publish stranger-camera %1").arg(ZegoKitTest::ErrorPlayForbid)),
            kWaitMs);
}

// The room server dies: the kit says that the media connection is lost,
// its own stream's quality is told the worst at once (the network badge
// shows the loss), and a stream asked for afterwards is answered, not left
// waiting. Once the room server is back, the kit says so and its own
// stream is published and played again.
void tst_ZegoKitMedia::lostMediaServerIsSaidAndRejoined()
{
    enter("student-token");
    QVERIFY(ZEGO::AV::StartPublish2("student", "student-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student-camera 0"), kWaitMs);
    QWidget view;
    QVERIFY(playsInto(view, "student-camera", 1));
    const QString lost
            = QStringLiteral("disconnected %1").arg(ZegoKitTest::ErrorMediaServerNetwork);
    QVERIFY(!m_recorder.has(lost));

    const QString worst = QStringLiteral("publish quality student-camera worst");
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish quality student-camera"), kWaitMs);
    QVERIFY(!m_recorder.has(worst));

    QCOMPARE(::kill(pid_t(m_server.processId()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(lost), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(worst), kWaitMs);
    QVERIFY(ZEGO::AV::PlayStream("after-loss", 0));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("play after-loss %1").arg(ZegoKitTest::ErrorPlayStreamNotExist)),
            kWaitMs);

    // The room server runs again, without its rooms: the kit is back in
    // its session before the room is made anew.
    m_recorder.clear();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("reconnected"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student-camera 0"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("play student-camera 0"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("first frame student-camera"), kWaitMs);
    // Said once, however many attempts the room server left unanswered.
    QVERIFY(!m_recorder.has(lost));
}

// No room server where the class says: the kit says that the media
// connection is lost, and the publication waiting for it is answered.
void tst_ZegoKitMedia::unansweringMediaServerIsSaid()
{
    QUrl nobody;
    nobody.setScheme("ws");
    nobody.setHost("127.0.0.1");
    nobody.setPort(BrokerSetup::freeLoopbackPort());
    enter("student-token", nobody);
    QVERIFY(ZEGO::AV::StartPublish2("student", "student-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("disconnected %1").arg(ZegoKitTest::ErrorMediaServerNetwork)),
            kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("publish student-camera %1")
                                                    .arg(ZegoKitTest::ErrorMediaServerNetwork)),
                             kWaitMs);
}

QTEST_MAIN(tst_ZegoKitMedia)
#include "tst_zegokitmedia.moc"
