// Two clients of the TRTC kit in one room (the second in a process of its
// own), on a real broker and media room server: each is told of the other
// from the room's list, sees the other's camera in the view it gives and
// hears the other's microphone; a muted camera and a client that leaves
// are told; a mix of the own camera is seen as a user of its own; the voice
// levels, network grades and statistics follow the real media; a broker
// that refuses the login fails the entry.

#include "mediaroom.h"
#include "mosquittobroker.h"
#include "peerprogram.h"

#include <trtccloud.h>
#include <trtckitroom.h>
#include <trtckittest.h>

#include <QApplication>
#include <QImage>
#include <QSize>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

const char kRoom[] = "r1";
const int kWaitMs = 30000;

class Recorder : public trtc::ITRTCCloudCallback
{
public:
    QStringList events;
    // The last voice levels and network grades told, by user ("" the own).
    QHash<QString, uint32_t> levels;
    int levelReports = 0;
    QHash<QString, trtc::TRTCQuality> grades;
    int gradeReports = 0;
    // The last statistics: the own main stream's size, the users played.
    QSize sentSize;
    QStringList playedUsers;

    void onEnterRoom(int result) override { add(result > 0 ? "entered" : "entry failed"); }
    void onRemoteUserEnterRoom(const char *user) override { add("enter " + text(user)); }
    void onRemoteUserLeaveRoom(const char *user, int) override { add("leave " + text(user)); }
    void onMixConfigResult(TXLiteAVError code, const char *mixUser) override
    {
        add(QStringLiteral("mix %1 %2").arg(text(mixUser)).arg(int(code)));
    }
    void onUserVideoAvailable(const char *user, bool on) override
    {
        add(QStringLiteral("video %1 %2").arg(text(user)).arg(on));
    }
    void onUserSubStreamAvailable(const char *user, bool on) override
    {
        add(QStringLiteral("screen %1 %2").arg(text(user)).arg(on));
    }
    void onUserAudioAvailable(const char *user, bool on) override
    {
        add(QStringLiteral("audio %1 %2").arg(text(user)).arg(on));
    }
    void
    onFirstVideoFrame(const char *user, trtc::TRTCVideoStreamType, int width, int height) override
    {
        add(QStringLiteral("first frame %1 %2x%3").arg(text(user)).arg(width).arg(height));
    }
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *volumes, uint32_t count, uint32_t) override
    {
        levels.clear();
        for (uint32_t i = 0; i < count; ++i)
            levels.insert(text(volumes[i].userId), volumes[i].volume);
        ++levelReports;
    }
    void onNetworkQuality(trtc::TRTCQualityInfo local,
                          trtc::TRTCQualityInfo *remotes,
                          uint32_t count) override
    {
        grades.clear();
        grades.insert(QString(), local.quality);
        for (uint32_t i = 0; i < count; ++i)
            grades.insert(text(remotes[i].userId), remotes[i].quality);
        ++gradeReports;
    }
    void onStatistics(const trtc::TRTCStatistics &statistics) override
    {
        sentSize = QSize();
        for (uint32_t i = 0; i < statistics.localStatisticsArraySize; ++i) {
            const trtc::TRTCLocalStatistics &local = statistics.localStatisticsArray[i];
            if (local.streamType == trtc::TRTCVideoStreamTypeBig)
                sentSize = QSize(int(local.width), int(local.height));
        }
        playedUsers.clear();
        for (uint32_t i = 0; i < statistics.remoteStatisticsArraySize; ++i)
            playedUsers.append(text(statistics.remoteStatisticsArray[i].userId));
    }

private:
    static QString text(const char *value) { return QString::fromUtf8(value); }
    void add(const QString &event) { events.append(event); }
};

QColor centreOf(QWidget &view)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool isGreen(const QColor &colour)
{
    return colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
}

bool isBlue(const QColor &colour)
{
    return colour.blue() > 180 && colour.red() < 80 && colour.green() < 80;
}

bool isRed(const QColor &colour)
{
    return colour.red() > 180 && colour.green() < 80 && colour.blue() < 80;
}

// Enters the room as the user, the camera (of the colour) and microphone
// (of the tone) on.
trtc::ITRTCCloud *
enter(Recorder *recorder, const QByteArray &user, QWidget *preview, QRgb colour, int toneHz)
{
    TRtcKitTest::setGeneratedMedia(colour, toneHz);
    trtc::ITRTCCloud *cloud = getTRTCShareInstance();
    cloud->addCallback(recorder);
    trtc::TRTCParams params;
    params.sdkAppId = 1400000001;
    params.userId = user.constData();
    params.userSig = "signature";
    const QByteArray business = QByteArray("{\"strGroupId\": \"") + kRoom + "\"}";
    params.businessInfo = business.constData();
    cloud->startLocalPreview(preview);
    cloud->startLocalAudio(1);
    cloud->enterRoom(params, trtc::TRTCAppScene(0));
    return cloud;
}

void passServers(const QByteArray &broker,
                 const QByteArray &user,
                 const QByteArray &password,
                 const QByteArray &videoServer)
{
    TRtcKitRoom::setRoomServer(broker.constData(), user.constData(), password.constData());
    const QByteArray pin = MediaRoomServer::pin(kRoom).toUtf8();
    const QByteArray token = "video-" + user;
    TRtcKitRoom::setVideoServer(videoServer.constData(), pin.constData(), token.constData());
}

} // namespace

class tst_TRtcKitMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void twoClientsSeeAndHearEachOther();
    void mixIsSeenAsAUserOfItsOwn();
    void levelsAndGradesFollowTheMedia();
    void refusedLoginFailsTheEntry();

private:
    MosquittoBroker m_broker;
    MediaRoomServer m_media;
};

void tst_TRtcKitMedia::initTestCase()
{
    m_broker.addUser("t1", "tok-t1", {kRoom}, "teacher");
    m_broker.addUser("s1", "tok-s1", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(m_media.start());
    QVERIFY(m_media.makeRoom(kRoom, {"video-t1", "video-s1"}));
}

void tst_TRtcKitMedia::cleanup()
{
    TRtcKitTest::reset();
    TRtcKitRoom::setRoomServer("", "", "");
    TRtcKitRoom::setVideoServer("", "", "");
}

void tst_TRtcKitMedia::twoClientsSeeAndHearEachOther()
{
    PeerProgram peer;
    QVERIFY(peer.start(QCoreApplication::applicationFilePath(),
                       {{"TRTCKIT_PEER_BROKER", m_broker.httpAddress()},
                        {"TRTCKIT_PEER_MEDIA", m_media.address().toString()}}));
    const auto peerSaid = [&](const QByteArray &line) {
        return peer.said(line);
    };
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("entered"), kWaitMs);

    passServers(
            m_broker.httpAddress().toUtf8(), "t1", "tok-t1", m_media.address().toString().toUtf8());
    TRtcKitTest::setDevices(trtc::TXMediaDeviceTypeMic,
                            {{"mic-a", "Microphone A"}, {"mic-b", "Microphone B"}});
    Recorder recorder;
    QWidget preview;
    preview.resize(160, 90);
    preview.show();
    trtc::ITRTCCloud *cloud = enter(&recorder, "t1", &preview, qRgb(0, 255, 0), 440);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("entered"), kWaitMs);
    // The peer was in the room first: it is told with its camera and
    // microphone, after the entry.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("video s1 1"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("audio s1 1"), kWaitMs);
    QVERIFY(recorder.events.indexOf("entered") < recorder.events.indexOf("enter s1"));
    QVERIFY(recorder.events.indexOf("enter s1") < recorder.events.indexOf("video s1 1"));
    // The own preview goes on with the pictures the room is sent.
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(centreOf(preview)), kWaitMs);

    QWidget seat;
    seat.resize(320, 180);
    seat.show();
    cloud->startRemoteView("s1", trtc::TRTCVideoStreamTypeBig, &seat);
    // The peer's camera sends at the kit's default size.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("first frame s1 640x360"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isRed(centreOf(seat)), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(TRtcKitTest::heardFrequency("s1") - 660) < 30, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("sees t1 green"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("hears t1 440"), kWaitMs);

    // Another microphone, of its own tone, chosen in the room: the stream is
    // sent anew, and the peer plays it again and hears the new tone.
    TRtcKitTest::setGeneratedMedia(qRgb(0, 255, 0), 550);
    QCOMPARE(cloud->getDeviceManager()->setCurrentDevice(trtc::TXMediaDeviceTypeMic, "mic-b"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("hears t1 550"), kWaitMs);

    // The screen shared: an area of it, where a blue window stands, is the
    // sub stream the peer sees.
    QWidget shown;
    shown.setStyleSheet("background: #0000ff");
    shown.setGeometry(1400, 700, 200, 200);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    trtc::TRTCScreenCaptureSourceInfo source;
    source.type = trtc::TRTCScreenCaptureSourceTypeScreen;
    trtc::RECT area;
    area.left = 1400;
    area.top = 700;
    area.right = 1600;
    area.bottom = 900;
    cloud->selectScreenCaptureTarget(source, area, trtc::TRTCScreenCaptureProperty());
    trtc::TRTCVideoEncParam encoder;
    encoder.videoResolution = trtc::TRTCVideoResolution_640_360;
    encoder.videoFps = 10;
    cloud->setSubStreamEncoderParam(encoder);
    cloud->startScreenCapture(nullptr, trtc::TRTCVideoStreamTypeSub, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("sees t1 screen blue"), kWaitMs);
    cloud->stopScreenCapture();
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("screen t1 0"), kWaitMs);

    // Muted here, the remote sound is not heard; the own camera muted is
    // told to the peer.
    cloud->muteRemoteAudio("s1", true);
    QTRY_VERIFY_WITH_TIMEOUT(TRtcKitTest::heardLevel("s1") < 5, kWaitMs);
    cloud->muteLocalVideo(true);
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("video t1 0"), kWaitMs);

    // The peer leaves.
    QVERIFY(peer.finish(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("leave s1"), kWaitMs);
}

// A mix of the own camera: the peer is told of it as the user it is given
// as and sees the camera where the mix draws it; a mix of none of the own
// streams is refused; without inputs the mix ends and its user leaves.
void tst_TRtcKitMedia::mixIsSeenAsAUserOfItsOwn()
{
    const QString mixUser = QStringLiteral("app_c1_t1");
    PeerProgram peer;
    QVERIFY(peer.start(QCoreApplication::applicationFilePath(),
                       {{"TRTCKIT_PEER_BROKER", m_broker.httpAddress()},
                        {"TRTCKIT_PEER_MEDIA", m_media.address().toString()},
                        {"TRTCKIT_PEER_OTHER", mixUser}}));
    QTRY_VERIFY_WITH_TIMEOUT(peer.said("entered"), kWaitMs);

    passServers(
            m_broker.httpAddress().toUtf8(), "t1", "tok-t1", m_media.address().toString().toUtf8());
    Recorder recorder;
    QWidget preview;
    trtc::ITRTCCloud *cloud = enter(&recorder, "t1", &preview, qRgb(0, 255, 0), 440);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("entered"), kWaitMs);

    const QByteArray mixUserId = mixUser.toUtf8();
    trtc::TRTCMixInput others;
    others.userId = "s1";
    trtc::TRTCMixConfig config;
    config.userId = mixUserId.constData();
    config.width = 1280;
    config.height = 720;
    config.inputs = &others;
    config.inputCount = 1;
    cloud->setMixConfig(config);
    QTRY_VERIFY_WITH_TIMEOUT(
            recorder.events.contains(QStringLiteral("mix %1 %2")
                                             .arg(mixUser, QString::number(ERR_MIX_INPUT_MISSING))),
            kWaitMs);

    trtc::TRTCMixInput camera;
    camera.rect.right = 1280;
    camera.rect.bottom = 720;
    const trtc::TRTCMixInput inputs[] = {others, camera};
    config.inputs = inputs;
    config.inputCount = 2;
    cloud->setMixConfig(config);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("mix " + mixUser + " 0"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(peer.said(("sees " + mixUser + " green").toUtf8()), kWaitMs);

    config.inputCount = 0;
    cloud->setMixConfig(config);
    QTRY_VERIFY_WITH_TIMEOUT(peer.said(("leave " + mixUser).toUtf8()), kWaitMs);
    QVERIFY(peer.finish(kWaitMs));
}

bool measured(trtc::TRTCQuality grade)
{
    return grade >= trtc::TRTCQuality_Excellent && grade <= trtc::TRTCQuality_Bad;
}

void tst_TRtcKitMedia::levelsAndGradesFollowTheMedia()
{
    PeerProgram peer;
    QVERIFY(peer.start(QCoreApplication::applicationFilePath(),
                       {{"TRTCKIT_PEER_BROKER", m_broker.httpAddress()},
                        {"TRTCKIT_PEER_MEDIA", m_media.address().toString()}}));
    QTRY_VERIFY_WITH_TIMEOUT(peer.said("entered"), kWaitMs);

    passServers(
            m_broker.httpAddress().toUtf8(), "t1", "tok-t1", m_media.address().toString().toUtf8());
    TRtcKitTest::setNetworkQualityInterval(200);
    Recorder recorder;
    QWidget preview;
    trtc::ITRTCCloud *cloud = enter(&recorder, "t1", &preview, qRgb(0, 255, 0), 440);
    cloud->enableAudioVolumeEvaluation(100);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("audio s1 1"), kWaitMs);

    // Both tones are heard: the own one as sent, the peer's as played.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.levels.value("") > 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.levels.value("s1") > 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(measured(recorder.grades.value(QString())), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(measured(recorder.grades.value("s1")), kWaitMs);
    // With them the figures of the streams sent and played.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.sentSize, QSize(640, 360), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.playedUsers, QStringList{"s1"}, kWaitMs);

    // Muted, the own level falls to nothing; the peer's sound no longer
    // played, it has no level.
    cloud->muteLocalAudio(true);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.levels.value("", 100), 0u, kWaitMs);
    cloud->muteRemoteAudio("s1", true);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.levels.contains("s1"), kWaitMs);

    // Switched off, no level is told while the grades go on.
    cloud->enableAudioVolumeEvaluation(0);
    const int levelReports = recorder.levelReports;
    const int gradeReports = recorder.gradeReports;
    QTRY_VERIFY_WITH_TIMEOUT(recorder.gradeReports >= gradeReports + 3, kWaitMs);
    QVERIFY(recorder.levelReports <= levelReports + 1);

    QVERIFY(peer.finish(kWaitMs));
}

void tst_TRtcKitMedia::refusedLoginFailsTheEntry()
{
    passServers(m_broker.httpAddress().toUtf8(),
                "t1",
                "not-the-token",
                m_media.address().toString().toUtf8());
    Recorder recorder;
    QWidget preview;
    enter(&recorder, "t1", &preview, qRgb(0, 255, 0), 440);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("entry failed"), kWaitMs);
    QVERIFY(TRtcKitTest::currentRoom().isEmpty());
}

namespace {

// The second client of twoClientsSeeAndHearEachOther (and of the engine's
// room media test): enters as s1 with a red camera and a 660 Hz tone and
// says "entered"; draws the other's video (TRTCKIT_PEER_OTHER, t1 when not
// set) once it is available and says "sees <other> green" and
// "hears <other> 440" when it does; draws the other's shared screen and says
// "sees <other> screen blue" when it is, "screen <other> 0" when the share
// ends; says "video <other> 0" when the other's camera goes and
// "leave <other>" when the other leaves; leaves when its input ends.
int runPeer(int argc, char **argv)
{
    QApplication app(argc, argv);
    passServers(qgetenv("TRTCKIT_PEER_BROKER"), "s1", "tok-s1", qgetenv("TRTCKIT_PEER_MEDIA"));
    Recorder recorder;
    QWidget preview;
    QWidget seat;
    seat.resize(320, 180);
    seat.show();
    QWidget shareSeat;
    shareSeat.resize(320, 180);
    trtc::ITRTCCloud *cloud = enter(&recorder, "s1", &preview, qRgb(255, 0, 0), 660);
    QStringList said;
    const auto say = [&](const QString &line) {
        if (said.contains(line))
            return;
        said << line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    const QString other = qEnvironmentVariable("TRTCKIT_PEER_OTHER", QStringLiteral("t1"));
    const QByteArray otherId = other.toUtf8();
    bool viewing = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (recorder.events.contains("entered"))
            say("entered");
        if (!viewing && recorder.events.contains("video " + other + " 1")) {
            viewing = true;
            cloud->startRemoteView(otherId.constData(), trtc::TRTCVideoStreamTypeBig, &seat);
        }
        if (viewing && isGreen(centreOf(seat)))
            say("sees " + other + " green");
        for (const int toneHz : {440, 550}) {
            if (qAbs(TRtcKitTest::heardFrequency(other) - toneHz) < 30)
                say(QStringLiteral("hears %1 %2").arg(other).arg(toneHz));
        }
        if (!said.contains("sees " + other + " screen blue")
            && recorder.events.contains("screen " + other + " 1")) {
            cloud->startRemoteView(otherId.constData(), trtc::TRTCVideoStreamTypeSub, &shareSeat);
            if (isBlue(centreOf(shareSeat)))
                say("sees " + other + " screen blue");
        }
        if (recorder.events.contains("screen " + other + " 0"))
            say("screen " + other + " 0");
        if (recorder.events.contains("video " + other + " 0"))
            say("video " + other + " 0");
        if (recorder.events.contains("leave " + other))
            say("leave " + other);
    });
    watch.start(50);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(0, buffer, sizeof buffer) > 0)
            return;
        input.setEnabled(false);
        cloud->exitRoom();
        destroyTRTCShareInstance();
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0)
        return runPeer(argc, argv);
    QApplication app(argc, argv);
    tst_TRtcKitMedia test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trtckitmedia.moc"
