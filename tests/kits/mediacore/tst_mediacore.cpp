// Two members of a class on a real room server: the media peer program
// publishes a known colour and tone from its own process, this test plays
// it and looks at what arrives.

#include "elementbuffers.h"
#include "mediaroom.h"
#include "sessionevents.h"

#include <mediacore.h>
#include <roomserver.h>
#include <webrtcpeer.h>

#include <QColor>
#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

#include <atomic>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

namespace {

const char kRoom[] = "class-1";
const char kOtherRoom[] = "class-2";
const char kStream[] = "teacher-camera";
const int kToneHz = 660;
const int kMediaWaitMs = 20000;
const int kSoundFrameMs = 40;

// What a played stream delivers, from the streams' threads.
struct Received
{
    QMutex mutex;
    QImage last;
    QSize lastStreamSize;
    QElapsedTimer sinceLast;
    std::atomic<int> frames{0};

    MediaCore::FrameSink sink()
    {
        return [this](const QImage &frame) {
            QMutexLocker locker(&mutex);
            last = frame;
            lastStreamSize = MediaCore::streamSizeOf(frame);
            sinceLast.start();
            ++frames;
        };
    }
    QSize size()
    {
        QMutexLocker locker(&mutex);
        return last.size();
    }
    QSize streamSize()
    {
        QMutexLocker locker(&mutex);
        return lastStreamSize;
    }
    qint64 msSinceLastFrame()
    {
        QMutexLocker locker(&mutex);
        return sinceLast.isValid() ? sinceLast.elapsed() : 0;
    }
    QColor centre()
    {
        QMutexLocker locker(&mutex);
        return last.isNull() ? QColor() : QColor(last.pixel(last.width() / 2, last.height() / 2));
    }
};

using Heard = SessionEvents;

// What one WebRTC peer says of itself, from its streaming threads.
struct Said
{
    QMutex mutex;
    QString description;
    QStringList candidates;

    MediaCore::WebRtcPeer::Hooks hooks()
    {
        MediaCore::WebRtcPeer::Hooks hooks;
        hooks.localDescription = [this](const QString &sdp) {
            QMutexLocker locker(&mutex);
            description = sdp;
        };
        hooks.candidate = [this](int, const QString &candidate) {
            QMutexLocker locker(&mutex);
            candidates.append(candidate);
        };
        return hooks;
    }
    bool hasSaid()
    {
        QMutexLocker locker(&mutex);
        return !description.isEmpty() && !candidates.isEmpty();
    }
    QString firstCandidate()
    {
        QMutexLocker locker(&mutex);
        return candidates.value(0);
    }
    // The description with the candidates trickled so far in it, and one
    // more that is not on loopback, as the room server's descriptions come.
    QString describedWithCandidates(const QString &elsewhere)
    {
        QMutexLocker locker(&mutex);
        QString sdp = description;
        for (const QString &candidate : qAsConst(candidates))
            sdp += QStringLiteral("a=%1\r\n").arg(candidate);
        return sdp + QStringLiteral("a=%1\r\n").arg(elsewhere);
    }
};

/*
 * The descriptions webrtcbin is handed as the other side's, caught at its
 * own "set-remote-description" signal. That signal is emitted on the
 * thread that sets the description, this test's.
 */
class HandedDescriptions
{
public:
    HandedDescriptions()
        : m_signal(g_signal_lookup("set-remote-description", g_type_from_name("GstWebRTCBin")))
        , m_hook(g_signal_add_emission_hook(
                  m_signal, 0, &HandedDescriptions::caught, this, nullptr))
    {}
    ~HandedDescriptions() { g_signal_remove_emission_hook(m_signal, m_hook); }
    HandedDescriptions(const HandedDescriptions &) = delete;
    HandedDescriptions &operator=(const HandedDescriptions &) = delete;

    QStringList sdps;

private:
    static gboolean caught(GSignalInvocationHint *, guint, const GValue *values, gpointer data)
    {
        const auto *description
                = static_cast<const GstWebRTCSessionDescription *>(g_value_get_boxed(&values[1]));
        gchar *text = gst_sdp_message_as_text(description->sdp);
        static_cast<HandedDescriptions *>(data)->sdps.append(QString::fromUtf8(text));
        g_free(text);
        return TRUE;
    }

    const guint m_signal;
    const gulong m_hook;
};

bool isGreen(const QColor &colour)
{
    return colour.isValid() && colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
}

} // namespace

class tst_MediaCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loopbackCandidates_data();
    void loopbackCandidates();
    void remoteDescriptionLoopbackOnly_data();
    void remoteDescriptionLoopbackOnly();
    void publisherOffersItsLoopbackAddress();
    void remoteCandidatesOffLoopbackNeverReachWebRtc();
    void grades_data();
    void grades();
    void generatedDevicesNamedSo();
    void pictureAndSoundReachTheOtherMember();
    void soundTravelsInFramesOf40Ms();
    void playedPicturesComeAtTheSizeShown_data();
    void playedPicturesComeAtTheSizeShown();
    void memberOfAnotherClassRefused();

private:
    bool startPublisher(MediaPeer &peer);

    MediaRoomServer m_server;
};

void tst_MediaCore::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}));
    QVERIFY(m_server.makeRoom(kOtherRoom, {"stranger-token"}));
    // Asked again, an existing room takes the list and stays.
    QVERIFY(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}));
    // Without the server's admin key no room is made.
    QVERIFY(!RoomServerAdmin::ensureRoom(m_server.address(), "wrong-key", {"class-3", "s", "p", {}})
                     .isEmpty());
}

void tst_MediaCore::loopbackCandidates_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("kept");
    QTest::newRow("loopback") << "candidate:1 1 UDP 2015363327 127.0.0.1 40001 typ host" << true;
    QTest::newRow("lan") << "candidate:2 1 UDP 2015363327 192.168.1.5 40001 typ host" << false;
    QTest::newRow("v6") << "candidate:3 1 UDP 2015363327 ::1 40001 typ host" << false;
    QTest::newRow("short") << "candidate:4 1 UDP" << false;
}

void tst_MediaCore::loopbackCandidates()
{
    QFETCH(QString, candidate);
    QFETCH(bool, kept);
    QCOMPARE(MediaCore::WebRtcPeer::isLoopbackCandidate(candidate), kept);
}

void tst_MediaCore::remoteDescriptionLoopbackOnly_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("kept");
    // The lines a room server's description may hold, as Janus writes them.
    QTest::newRow("loopback") << "a=candidate:1 1 udp 2015363327 127.0.0.1 48531 typ host" << true;
    QTest::newRow("loopback-tcp")
            << "a=candidate:2 1 tcp 1015023871 127.0.0.1 9 typ host tcptype active" << true;
    QTest::newRow("the-machines-lan")
            << "a=candidate:1 1 udp 2015363327 192.0.2.2 48531 typ host" << false;
    QTest::newRow("v6") << "a=candidate:2 1 udp 2015363583 fd00::2 35994 typ host" << false;
    QTest::newRow("v6-link-local")
            << "a=candidate:3 1 udp 2015363839 fe80::fc:ff:fe00:1 60595 typ host" << false;
    QTest::newRow("mdns-name")
            << "a=candidate:4 1 udp 2015363327 0b3c5a1e-2f4d.local 48531 typ host" << false;
    QTest::newRow("reflexive-of-loopback") << "a=candidate:5 1 udp 1677729535 203.0.113.7 48531 "
                                              "typ srflx raddr 127.0.0.1 rport 48531"
                                           << false;
}

// The room server's description is taken with its loopback candidates
// only, as its trickled candidates are; every other line stays.
void tst_MediaCore::remoteDescriptionLoopbackOnly()
{
    QFETCH(QString, candidate);
    QFETCH(bool, kept);
    const QStringList others{"v=0",
                             "o=- 1 1 IN IP4 127.0.0.1",
                             "s=-",
                             "t=0 0",
                             "m=audio 9 UDP/TLS/RTP/SAVPF 111",
                             "c=IN IP4 127.0.0.1",
                             "a=ice-ufrag:abcd"};
    const QString ending = QStringLiteral("a=end-of-candidates\r\n");
    const QString description = others.join("\r\n") + "\r\n" + candidate + "\r\n" + ending;
    const QString taken = MediaCore::WebRtcPeer::loopbackOnly(description);
    QCOMPARE(taken.contains(candidate), kept);
    QCOMPARE(taken,
             others.join("\r\n") + "\r\n" + (kept ? candidate + "\r\n" : QString()) + ending);
}

// Kept to loopback, a publisher's ICE agent gathers on 127.0.0.1 (of itself
// it gathers on every interface but that one), so that it has an address
// to offer at all.
void tst_MediaCore::publisherOffersItsLoopbackAddress()
{
    QMutex mutex;
    QStringList offered;
    MediaCore::WebRtcPeer::Hooks hooks;
    hooks.candidate = [&](int, const QString &candidate) {
        QMutexLocker locker(&mutex);
        offered.append(candidate);
    };
    MediaCore::Parts::initGStreamer();
    QString error;
    const std::unique_ptr<MediaCore::WebRtcPeer> publisher
            = MediaCore::WebRtcPeer::publisher({}, {}, hooks, true, &error);
    QVERIFY2(publisher, qPrintable(error));
    QVERIFY(publisher->start());
    const auto candidates = [&] {
        QMutexLocker locker(&mutex);
        return offered;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!candidates().isEmpty(), kMediaWaitMs);
    for (const QString &candidate : candidates())
        QVERIFY2(candidate.split(' ').value(4) == QLatin1String("127.0.0.1"),
                 qPrintable(candidate));
}

// Both peers of a real exchange are handed the other's description with a
// candidate off loopback in it, as the room server's may be: webrtcbin sees
// the loopback candidates alone, and still answers.
void tst_MediaCore::remoteCandidatesOffLoopbackNeverReachWebRtc()
{
    const QString elsewhere
            = QStringLiteral("candidate:9 1 UDP 2015363327 203.0.113.7 40009 typ host");
    MediaCore::Parts::initGStreamer();
    QString error;
    Said publisherSaid;
    const std::unique_ptr<MediaCore::WebRtcPeer> publisher
            = MediaCore::WebRtcPeer::publisher({}, {}, publisherSaid.hooks(), true, &error);
    QVERIFY2(publisher, qPrintable(error));
    Said playerSaid;
    const std::unique_ptr<MediaCore::WebRtcPeer> player
            = MediaCore::WebRtcPeer::player({}, {}, playerSaid.hooks(), true, &error);
    QVERIFY2(player, qPrintable(error));
    HandedDescriptions handed;
    QVERIFY(publisher->start());
    QVERIFY(player->start());

    QTRY_VERIFY_WITH_TIMEOUT(publisherSaid.hasSaid(), kMediaWaitMs);
    player->setRemoteDescription(publisherSaid.describedWithCandidates(elsewhere));
    QTRY_VERIFY_WITH_TIMEOUT(playerSaid.hasSaid(), kMediaWaitMs);
    publisher->setRemoteDescription(playerSaid.describedWithCandidates(elsewhere));

    QCOMPARE(handed.sdps.size(), 2);
    const QStringList loopbackCandidates{publisherSaid.firstCandidate(),
                                         playerSaid.firstCandidate()};
    for (int peer = 0; peer < 2; ++peer) {
        QVERIFY2(handed.sdps.at(peer).contains("a=" + loopbackCandidates.at(peer) + "\r\n"),
                 qPrintable(handed.sdps.at(peer)));
        QVERIFY2(!handed.sdps.at(peer).contains("203.0.113.7"), qPrintable(handed.sdps.at(peer)));
    }
}

void tst_MediaCore::grades_data()
{
    QTest::addColumn<double>("loss");
    QTest::addColumn<int>("rttMs");
    QTest::addColumn<int>("grade");
    QTest::newRow("clean") << 0.0 << 20 << 0;
    QTest::newRow("slow round trip") << 0.0 << 100 << 1;
    QTest::newRow("some loss") << 0.01 << 20 << 1;
    QTest::newRow("slower still") << 0.0 << 200 << 2;
    QTest::newRow("more loss") << 0.03 << 20 << 2;
    QTest::newRow("a tenth lost") << 0.1 << 20 << 3;
    QTest::newRow("all lost") << 1.0 << 500 << 3;
}

void tst_MediaCore::grades()
{
    QFETCH(double, loss);
    QFETCH(int, rttMs);
    QFETCH(int, grade);
    MediaCore::Quality quality;
    quality.packetLossRate = loss;
    quality.rttMs = rttMs;
    QCOMPARE(MediaCore::grade(quality), grade);
}

void tst_MediaCore::generatedDevicesNamedSo()
{
    // This machine has no camera: the one camera listed is the generated
    // picture, and its name says so.
    const QVector<MediaCore::Device> cameras = MediaCore::devices(MediaCore::DeviceKind::Camera);
    QVERIFY(!cameras.isEmpty());
    if (cameras.first().id == QLatin1String(MediaCore::GeneratedCameraId))
        QVERIFY(cameras.first().name.contains("Generated"));
}

bool tst_MediaCore::startPublisher(MediaPeer &peer)
{
    return peer.start(m_server.address(), kRoom, "teacher-token", kStream, "#00ff00", kToneHz)
           && peer.waitForLine("published 0");
}

void tst_MediaCore::pictureAndSoundReachTheOtherMember()
{
    MediaPeer publisher;
    QVERIFY(startPublisher(publisher));

    Heard heard;
    Received received;
    MediaCore::Session student(heard.events());
    student.open(m_server.address(), kRoom, MediaRoomServer::pin(kRoom), "student-token");
    student.play(kStream, {}, received.sink());
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("playing %1 0").arg(kStream)), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("first frame %1").arg(kStream)),
                             kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(received.centre()), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(student.playedFrequency(kStream) - kToneHz) < 30, kMediaWaitMs);
    QVERIFY(student.playedLevel(kStream) > 30);

    // The publisher's mute is heard: silence arrives.
    publisher.command("mute");
    QTRY_VERIFY_WITH_TIMEOUT(student.playedLevel(kStream) < 5, kMediaWaitMs);
    publisher.command("unmute");
    QTRY_VERIFY_WITH_TIMEOUT(student.playedLevel(kStream) > 30, kMediaWaitMs);

    // Camera off: pictures stop (a frame rate of 15 leaves no second
    // without one while the camera is on).
    publisher.command("camera off");
    QTRY_VERIFY_WITH_TIMEOUT(received.msSinceLastFrame() > 1000, kMediaWaitMs);
    publisher.command("camera on");
    const int before = received.frames;
    QTRY_VERIFY_WITH_TIMEOUT(received.frames > before + 5, kMediaWaitMs);

    // The publisher dies: its stream is removed for the student.
    publisher.kill();
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("removed %1").arg(kStream)), kMediaWaitMs);
}

// Each packet has its own way through both members' pipelines and the room
// server, whatever it holds.
void tst_MediaCore::soundTravelsInFramesOf40Ms()
{
    ElementBuffers decoded("opusdec", "src");
    MediaPeer publisher;
    QVERIFY(startPublisher(publisher));

    Heard heard;
    MediaCore::Session student(heard.events());
    student.open(m_server.address(), kRoom, MediaRoomServer::pin(kRoom), "student-token");
    student.play(kStream, {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(student.playedFrequency(kStream) - kToneHz) < 30, kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(decoded.count() >= 50, kMediaWaitMs);
    // One packet, one decoded buffer; the decoder's first is trimmed, and
    // one lost on a busy machine is made up in a length of its own.
    QVERIFY2(decoded.shareLasting(kSoundFrameMs) >= 0.9,
             qPrintable(QString::number(decoded.shareLasting(kSoundFrameMs))));
}

void tst_MediaCore::playedPicturesComeAtTheSizeShown_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("arriving");
    const QSize stream(640, 360);
    QTest::newRow("a seat of the stream's shape") << QSize(176, 99) << QSize(176, 99);
    QTest::newRow("a square seat: covered, the shape kept") << QSize(100, 100) << QSize(177, 100);
    QTest::newRow("a seat larger than the stream") << QSize(1280, 720) << stream;
    QTest::newRow("no view yet") << QSize() << stream;
}

void tst_MediaCore::playedPicturesComeAtTheSizeShown()
{
    QFETCH(QSize, shown);
    QFETCH(QSize, arriving);
    MediaPeer publisher;
    QVERIFY(startPublisher(publisher));

    Heard heard;
    Received received;
    QMutex shownMutex;
    QSize shownNow = shown;
    MediaCore::PlaySettings settings;
    settings.shownSize = [&] {
        QMutexLocker locker(&shownMutex);
        return shownNow;
    };
    MediaCore::Session student(heard.events());
    student.open(m_server.address(), kRoom, MediaRoomServer::pin(kRoom), "student-token");
    student.play(kStream, settings, received.sink());
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), arriving, kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(received.centre()), kMediaWaitMs);
    QCOMPARE(received.streamSize(), QSize(640, 360));
    QTRY_COMPARE_WITH_TIMEOUT(student.playQuality(kStream).width, 640, kMediaWaitMs);

    // The seat grows (a seat made the main one): the pictures follow it,
    // and an update of the other settings leaves them so.
    {
        QMutexLocker locker(&shownMutex);
        shownNow = QSize(320, 180);
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), QSize(320, 180), kMediaWaitMs);
    MediaCore::PlaySettings quieter;
    quieter.volume = 50;
    student.updatePlay(kStream, quieter);
    const int before = received.frames;
    QTRY_VERIFY_WITH_TIMEOUT(received.frames > before + 5, kMediaWaitMs);
    QCOMPARE(received.size(), QSize(320, 180));
    QVERIFY(isGreen(received.centre()));
}

void tst_MediaCore::memberOfAnotherClassRefused()
{
    MediaPeer publisher;
    QVERIFY(startPublisher(publisher));

    Heard heard;
    MediaCore::Session stranger(heard.events());
    // A member of another class knows that class's pin and token only.
    stranger.open(m_server.address(), kRoom, MediaRoomServer::pin(kOtherRoom), "stranger-token");
    stranger.play(kStream, {}, {});
    stranger.publish("stranger-camera", {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(
            heard.has(QStringLiteral("playing %1 %2").arg(kStream).arg(MediaCore::Refused)),
            kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            heard.has(QStringLiteral("published stranger-camera %1").arg(MediaCore::Refused)),
            kMediaWaitMs);
}

QTEST_GUILESS_MAIN(tst_MediaCore)
#include "tst_mediacore.moc"
