// The media kit on a real media room server: what another member publishes
// (the media peer program, in a process of its own) is drawn into the view
// the kit is given and heard at the level the kit reports; what the kit
// publishes comes back when it plays it; a stranger's token is refused.

#include "brokersetup.h"
#include "mediaroom.h"
#include "mosquittobroker.h"
#include "zegocapturedevice.h"

#include <zegoavapi.h>
#include <zegokitroom.h>
#include <zegokittest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <signal.h>
#include <unistd.h>

using MediaPicture::centreOf;
using MediaPicture::isGreen;
using MediaPicture::isOrange;

namespace {

const char kRoom[] = "class-1";
const char kTeacherStream[] = "teacher-camera";
const int kWaitMs = 20000;
// The kit's own camera, and the output of the mix that takes it (a large
// class's teacher mixes her camera so).
const char kOwnStream[] = "student_1";
const char kMixOutput[] = "student_7";

class Recorder : public ZEGO::AV::IZegoLiveCallback2
{
public:
    bool has(const QString &event) const
    {
        QMutexLocker locker(&m_mutex);
        return m_events.contains(event);
    }
    QStringList startingWith(const QString &prefix) const
    {
        QMutexLocker locker(&m_mutex);
        QStringList told;
        for (const QString &event : m_events) {
            if (event.startsWith(prefix))
                told.append(event);
        }
        return told;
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
    void mixOfAnOwnStreamIsPlayed_data();
    void mixOfAnOwnStreamIsPlayed();
    void mixIsPlayedByAMemberComingLater();
    void mixComesBackWithTheRoomServer();
    void mixTakesTheOwnCapture();
    void sentPicturesAreNoted();
    void strangerRefused();
    void lostMediaServerIsSaidAndRejoined();
    void unansweringMediaServerIsSaid();

private:
    // In the room on the given server (this test's room server when none),
    // meeting the others on the broker when one is given.
    void enter(const QByteArray &token, const QUrl &server = QUrl(), const QString &broker = {});
    // In the room with the generated camera's picture orange.
    void enterWithOrangeCamera(const QString &broker = {});
    // Plays the stream into the view until its first picture is drawn.
    bool playsInto(QWidget &view, const QString &streamId, int playChannel);
    // The same for a stream there a moment later (a mix's output after the
    // mix is answered): asked again, as the client's player does, every three
    // seconds: each ask starts the play over, and a loaded machine's first
    // frame may take more than one.
    bool playsWhenThere(QWidget &view, const QString &streamId, int playChannel);
    // The kit's channel (its camera when none is given) published as
    // kOwnStream, and mixed into kMixOutput.
    bool publishAndMix(int channel = ZEGO::AV::PUBLISH_CHN_MAIN);
    // The capture times of the pictures with a capture time painted into a
    // view of that content ("stream <id>").
    QSet<QString> paintedCaptureTimes(const QString &content) const;
    // The capture times of the pictures handed to an encoder.
    QSet<QString> sentCaptureTimes() const;

    MediaRoomServer m_server;
    Recorder m_recorder;
    QTemporaryDir m_folder;
    // A shared screen's external device, which the kit may still hold until
    // cleanup() resets it.
    TestFactory m_screen;
};

void tst_ZegoKitMedia::initTestCase()
{
    // Read at the first picture painted.
    qputenv("CLASSDESK_PAINTED_TIMES", m_folder.filePath("painted").toUtf8());
    // Read at the first picture sent.
    qputenv("CLASSDESK_SENT_TIMES", m_folder.filePath("sent").toUtf8());
    QVERIFY(m_server.start());
    QVERIFY(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}));
}

void tst_ZegoKitMedia::cleanup()
{
    ZegoKitTest::reset();
}

void tst_ZegoKitMedia::enter(const QByteArray &token, const QUrl &server, const QString &broker)
{
    ZegoKitTest::reset();
    if (!broker.isEmpty())
        ZegoKitRoom::setRoomServer(broker.toUtf8().constData(), "student", "tok-student");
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

void tst_ZegoKitMedia::enterWithOrangeCamera(const QString &broker)
{
    qputenv("CLASSDESK_GENERATED_PICTURE", "#ff8000");
    enter("student-token", QUrl(), broker);
    qunsetenv("CLASSDESK_GENERATED_PICTURE");
}

bool tst_ZegoKitMedia::playsInto(QWidget &view, const QString &streamId, int playChannel)
{
    view.resize(160, 90);
    view.show();
    return ZEGO::AV::SetView(&view, playChannel)
           && ZEGO::AV::PlayStream(streamId.toUtf8().constData(), playChannel)
           && QTest::qWaitFor([&] { return m_recorder.has("first frame " + streamId); }, kWaitMs);
}

bool tst_ZegoKitMedia::playsWhenThere(QWidget &view, const QString &streamId, int playChannel)
{
    view.resize(160, 90);
    view.show();
    return ZEGO::AV::SetView(&view, playChannel)
           && QTest::qWaitFor(
                   [&] {
                       return ZEGO::AV::PlayStream(streamId.toUtf8().constData(), playChannel)
                              && QTest::qWaitFor(
                                      [&] { return m_recorder.has("first frame " + streamId); },
                                      3000);
                   },
                   kWaitMs);
}

// The inputs mixed into kMixOutput, the task's id and its output's address
// as the teacher's client gives them; no inputs end the mix.
static int mixInto(const QStringList &inputs)
{
    QVector<ZEGO::MIXSTREAM::ZegoMixStreamInput> streams(inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
        qstrcpy(streams[i].szStreamID, inputs.at(i).toUtf8().constData());
    ZEGO::MIXSTREAM::ZegoMixStreamOutput output{true, {}};
    qstrcpy(output.target, QByteArray("rtmp://mix.local/live/").append(kMixOutput).constData());
    ZEGO::MIXSTREAM::ZegoMixStreamConfig config;
    config.pInputStreamList = streams.data();
    config.nInputStreamCount = streams.size();
    config.pOutputList = &output;
    config.nOutputListCount = 1;
    return ZEGO::MIXSTREAM::MixStreamEx("rtmp://mix.local/live/student_71", config);
}

bool tst_ZegoKitMedia::publishAndMix(int channel)
{
    return ZEGO::AV::StartPublish2("student", kOwnStream, 0, "", channel)
           && QTest::qWaitFor(
                   [&] { return m_recorder.has(QStringLiteral("publish %1 0").arg(kOwnStream)); },
                   kWaitMs)
           && mixInto({kOwnStream}) > 0;
}

QSet<QString> tst_ZegoKitMedia::paintedCaptureTimes(const QString &content) const
{
    QFile painted(m_folder.filePath("painted"));
    QSet<QString> times;
    if (!painted.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray &line : painted.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && fields.first() == content.toUtf8())
            times.insert(QString::fromUtf8(fields.at(1)));
    }
    return times;
}

QSet<QString> tst_ZegoKitMedia::sentCaptureTimes() const
{
    QFile sent(m_folder.filePath("sent"));
    QSet<QString> times;
    if (!sent.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray &line : sent.readAll().split('\n'))
        times.insert(QString::fromUtf8(line));
    return times;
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
    // The pictures come scaled to the seat by now: the size told stays the
    // stream's own.
    QCOMPARE(m_recorder.startingWith(QStringLiteral("size ")),
             QStringList{QStringLiteral("size %1 640x360").arg(kTeacherStream)});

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

void tst_ZegoKitMedia::mixOfAnOwnStreamIsPlayed_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("camera") << int(ZEGO::AV::PUBLISH_CHN_MAIN);
    QTest::newRow("shared screen") << int(ZEGO::AV::PUBLISH_CHN_AUX);
}

// A mix whose input is the kit's own camera or shared screen is a stream of
// the room server under the output's id, carrying that input's pictures;
// stopped, it is gone.
void tst_ZegoKitMedia::mixOfAnOwnStreamIsPlayed()
{
    QFETCH(int, channel);
    enterWithOrangeCamera();
    // A shared screen's pictures come from the program's external device.
    ZEGO::VCAP::SetVideoCaptureFactory(&m_screen, ZEGO::AV::PUBLISH_CHN_AUX);
    QTimer pushing;
    connect(&pushing, &QTimer::timeout, [&] {
        if (m_screen.device)
            m_screen.device->push(320, 180, qRgb(0xff, 0x80, 0x00));
    });
    pushing.start(50);
    QVERIFY(publishAndMix(channel));
    QWidget view;
    QVERIFY(playsWhenThere(view, kMixOutput, 1));
    QTRY_VERIFY_WITH_TIMEOUT(isOrange(centreOf(view)), kWaitMs);

    m_recorder.clear();
    QVERIFY(mixInto({}) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("play student_7 %1").arg(ZegoKitTest::ErrorPlayStreamNotExist)),
            kWaitMs);
}

// A member who comes to the room once the mix runs (a large class's student
// entering late), a second kit in a process of its own, is told of the
// mix's output as of any stream published before he came, and plays it.
void tst_ZegoKitMedia::mixIsPlayedByAMemberComingLater()
{
    MosquittoBroker broker;
    broker.addUser("student", "tok-student", {kRoom});
    broker.addUser("teacher", "tok-teacher", {kRoom}, "teacher");
    QVERIFY(broker.start());
    enterWithOrangeCamera(broker.httpAddress());
    QVERIFY(publishAndMix());
    // The mix's output runs before he comes.
    QWidget view;
    QVERIFY(playsWhenThere(view, kMixOutput, 1));

    QProcess member;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZEGOKIT_MEMBER_BROKER", broker.httpAddress());
    environment.insert("ZEGOKIT_MEMBER_MEDIA", m_server.address().toString());
    member.setProcessEnvironment(environment);
    member.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    member.start(QCoreApplication::applicationFilePath(), {"--member"});
    QVERIFY(member.waitForStarted());
    QByteArray said;
    const auto memberSaid = [&](const QByteArray &line) {
        said += member.readAllStandardOutput();
        return said.contains(line + '\n');
    };
    QTRY_VERIFY_WITH_TIMEOUT(memberSaid(QByteArray("sees ") + kMixOutput), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(memberSaid("shows orange"), kWaitMs);
    member.closeWriteChannel();
    QVERIFY(member.waitForFinished(kWaitMs));
    QCOMPARE(member.exitCode(), 0);
}

// The room server dies and comes back: the mix's output is published again
// with the kit's own streams, and plays again.
void tst_ZegoKitMedia::mixComesBackWithTheRoomServer()
{
    enterWithOrangeCamera();
    QVERIFY(publishAndMix());
    QWidget view;
    QVERIFY(playsWhenThere(view, kMixOutput, 1));

    QCOMPARE(::kill(pid_t(m_server.processId()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            m_recorder.has(
                    QStringLiteral("disconnected %1").arg(ZegoKitTest::ErrorMediaServerNetwork)),
            kWaitMs);
    m_recorder.clear();
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("reconnected"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has(QStringLiteral("publish %1 0").arg(kOwnStream)),
                             kWaitMs);
    QWidget again;
    QVERIFY(playsWhenThere(again, kMixOutput, 2));
    QTRY_VERIFY_WITH_TIMEOUT(isOrange(centreOf(again)), kWaitMs);
}

// The mix's pictures are those the kit's own publish captured, the camera
// opened once (a camera may refuse a second open): pictures that come
// through the mix carry the capture times of pictures the own stream
// carried, where a capture of its own would stamp times of its own. Each
// view paints only the newest of what arrived, so the two share some of
// their pictures, not all.
void tst_ZegoKitMedia::mixTakesTheOwnCapture()
{
    qputenv("CLASSDESK_STAMP_PICTURES", "1");
    enter("student-token");
    qunsetenv("CLASSDESK_STAMP_PICTURES");
    QVERIFY(publishAndMix());
    QWidget own;
    QVERIFY(playsInto(own, kOwnStream, 0));
    QWidget mixed;
    QVERIFY(playsWhenThere(mixed, kMixOutput, 1));
    const QString mixedContent = QStringLiteral("stream %1").arg(kMixOutput);
    const QString ownContent = QStringLiteral("stream %1").arg(kOwnStream);
    QSet<QString> mixedTimes;
    QSet<QString> shared;
    const auto sharesTen = [&] {
        mixedTimes = paintedCaptureTimes(mixedContent);
        shared = QSet<QString>(mixedTimes).intersect(paintedCaptureTimes(ownContent));
        return shared.size() >= 10;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
            sharesTen(),
            qPrintable(QStringLiteral("%1 of %2").arg(shared.size()).arg(mixedTimes.size())),
            kWaitMs);
}

// The sender notes each stamped picture it hands to its encoder: every
// picture painted from its stream is one it noted.
void tst_ZegoKitMedia::sentPicturesAreNoted()
{
    qputenv("CLASSDESK_STAMP_PICTURES", "1");
    enter("student-token");
    qunsetenv("CLASSDESK_STAMP_PICTURES");
    QVERIFY(ZEGO::AV::StartPublish2("student", "student-camera", 0, "", 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.has("publish student-camera 0"), kWaitMs);
    QWidget view;
    QVERIFY(playsInto(view, "student-camera", 1));
    QSet<QString> painted;
    QSet<QString> unsent;
    const auto tenPaintedAllSent = [&] {
        painted = paintedCaptureTimes("stream student-camera");
        unsent = painted - sentCaptureTimes();
        return painted.size() >= 10 && unsent.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(tenPaintedAllSent(),
                              qPrintable(QStringLiteral("%1 painted, %2 of them not noted as sent")
                                                 .arg(painted.size())
                                                 .arg(unsent.size())),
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

namespace {

// The member of mixIsPlayedByAMemberComingLater, a second kit: in the room as
// the teacher, says "sees <id>" once the room tells it of the mix's output,
// plays it, and says "shows orange" once its picture shows orange. Leaves
// when its input ends.
int runMember(int argc, char **argv)
{
    QApplication app(argc, argv);
    Recorder recorder;
    ZegoKitRoom::setRoomServer(
            qgetenv("ZEGOKIT_MEMBER_BROKER").constData(), "teacher", "tok-teacher");
    ZegoKitRoom::setVideoServer(qgetenv("ZEGOKIT_MEMBER_MEDIA").constData(),
                                MediaRoomServer::pin(kRoom).toUtf8().constData(),
                                "teacher-token");
    ZEGO::AV::SetCallback2(&recorder);
    unsigned char sign[32] = {};
    if (!ZEGO::AV::InitSDK(1, sign, 32) || !ZEGO::AV::LoginChannel("teacher", "teacher", kRoom, 1))
        return 1;
    QWidget view;
    view.resize(160, 90);
    view.show();
    ZEGO::AV::SetView(&view, 0);
    const auto say = [](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    bool seen = false;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!seen && ZegoKitTest::roomStreams().contains(kMixOutput)) {
            seen = true;
            say(QStringLiteral("sees %1").arg(kMixOutput));
            ZEGO::AV::PlayStream(kMixOutput, 0);
        }
        if (seen && !shown && isOrange(centreOf(view))) {
            shown = true;
            say(QStringLiteral("shows orange"));
        }
    });
    watch.start(100);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        input.setEnabled(false);
        ZEGO::AV::LogoutChannel();
        ZEGO::AV::UninitSDK();
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--member") == 0)
        return runMember(argc, argv);
    QApplication app(argc, argv);
    tst_ZegoKitMedia test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zegokitmedia.moc"
