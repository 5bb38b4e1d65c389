#include "mosquittobroker.h"
#include "testenvironment.h"
#include "zegocapturedevice.h"

#include <zegoavapi.h>
#include <zegokitroom.h>
#include <zegokittest.h>
#include <zegomediaplayer.h>
#include <zegoscreencapture.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <mutex>

#include <unistd.h>

/*
 * The media kit stand-in through its own interface: the journal, its
 * answers from its own thread, its devices, the external capture device of
 * the auxiliary channel, its players and screen capture, the picture it
 * draws, and two clients of one room on a real broker (the second one is
 * this program again, run as a child with "--peer").
 */

namespace {

// A copy that shares nothing with the list, which another thread goes on
// filling.
QStringList deepCopy(const QStringList &list)
{
    QStringList copy;
    for (const QString &entry : list)
        copy << QString(entry.constData(), entry.size());
    return copy;
}

// Records the kit's callbacks with the thread each came on.
class Recorder : public ZEGO::AV::IZegoLiveCallback2,
                 public ZEGO::AV::IZegoDeviceStateCallback,
                 public ZEGO::MIXSTREAM::IZegoMixStreamExCallback,
                 public ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback
{
public:
    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return deepCopy(m_events);
    }
    bool allOffThread(QThread *thread) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_threads.contains(thread);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    void OnInitSDK(int nError) override { add(QStringLiteral("OnInitSDK(%1)").arg(nError)); }
    void OnLoginChannel(const char *user, const char *channel, unsigned int code) override
    {
        add(QStringLiteral("OnLoginChannel(%1, %2, %3)").arg(user, channel).arg(code));
    }
    void OnLogoutChannel(const char *user, const char *channel, unsigned int code) override
    {
        add(QStringLiteral("OnLogoutChannel(%1, %2, %3)").arg(user, channel).arg(code));
    }
    void OnPublishStateUpdate(unsigned int state,
                              const char *streamId,
                              int,
                              const ZEGO::AV::ZegoStreamInfo &info,
                              ZEGO::AV::PublishChannelIndex idx) override
    {
        add(QStringLiteral("OnPublishStateUpdate(%1, %2, urls=%3, %4)")
                    .arg(state)
                    .arg(QString::fromUtf8(streamId))
                    .arg(info.uiRtmpURLCount)
                    .arg(int(idx)));
    }
    void
    OnPlayStateUpdate(const char *, const char *, unsigned int code, const char *streamId) override
    {
        add(QStringLiteral("OnPlayStateUpdate(%1, %2)").arg(code).arg(QString::fromUtf8(streamId)));
    }
    void OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType type,
                              const char *deviceId,
                              ZEGO::AV::VolumeType volumeType,
                              unsigned int volume,
                              bool muted) override
    {
        add(QStringLiteral("OnAudioVolumeChanged(%1, %2, %3, %4, %5)")
                    .arg(int(type))
                    .arg(QString::fromUtf8(deviceId))
                    .arg(int(volumeType))
                    .arg(volume)
                    .arg(muted ? "true" : "false"));
    }
    void
    OnMixStreamEx(const ZEGO::AV::ZegoMixStreamResultEx &result, const char *id, int seq) override
    {
        QStringList missing;
        for (int i = 0; i < result.nNonExistsStreamCount; ++i)
            missing << QString::fromUtf8(result.ppNonExistsStreamIDList[i]);
        add(QStringLiteral("OnMixStreamEx(%1, %2, %3, [%4])")
                    .arg(result.uiErrorCode)
                    .arg(QString::fromUtf8(id))
                    .arg(seq)
                    .arg(missing.join(',')));
    }
    void onRecvMediaSideInfo(const char *streamId, const unsigned char *buf, int length) override
    {
        const QByteArray packet(reinterpret_cast<const char *>(buf), length);
        add(QStringLiteral("onRecvMediaSideInfo(%1, %2, %3)")
                    .arg(QString::fromUtf8(streamId))
                    .arg(qFromBigEndian<quint32>(buf))
                    .arg(QString::fromUtf8(packet.mid(4))));
    }

private:
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
        m_threads.insert(QThread::currentThread());
    }

    mutable std::mutex m_mutex;
    QStringList m_events;
    QSet<QThread *> m_threads;
};

class PlayerEvents : public ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback,
                     public ZEGO::MEDIAPLAYER::IZegoMediaPlayerVideoDataWithIndexCallback
{
public:
    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return deepCopy(m_events);
    }
    int frames() const { return m_frames.load(); }

    void OnPlayStart(int index) override { add(QStringLiteral("start %1").arg(index)); }
    void OnPlayError(int code, int index) override
    {
        add(QStringLiteral("error %1 %2").arg(code).arg(index));
    }
    void OnVideoBegin(int) override {}
    void OnAudioBegin(int) override {}
    void OnPlayEnd(int index) override { add(QStringLiteral("end %1").arg(index)); }
    void OnPlayStop(int index) override { add(QStringLiteral("stop %1").arg(index)); }
    void OnBufferBegin(int) override {}
    void OnBufferEnd(int) override {}
    void OnSeekComplete(int code, long ms, int) override
    {
        add(QStringLiteral("seek %1 %2").arg(code).arg(ms));
    }
    void OnPlayPause(int) override {}
    void OnPlayResume(int) override {}
    void OnPlayVideoData(const char *data,
                         int len,
                         const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format,
                         int) override
    {
        if (data && len == format.strides[0] * format.height)
            ++m_frames;
    }
    void OnPlayVideoData2(const char **,
                          int *,
                          const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &,
                          int) override
    {}

private:
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
    }
    mutable std::mutex m_mutex;
    QStringList m_events;
    std::atomic<int> m_frames{0};
};

unsigned char g_sign[32] = {1, 2, 3};

bool startKit(Recorder *recorder)
{
    ZEGO::AV::SetCallback2(recorder);
    ZEGO::AV::SetDeviceStateCallback(recorder);
    ZEGO::MIXSTREAM::SetMixStreamExCallback(recorder);
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(recorder);
    return ZEGO::AV::InitSDK(12345, g_sign, 32);
}

} // namespace

class tst_ZegoKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void journalWritesEveryCall();
    void initNeedsA32ByteSign_data();
    void initNeedsA32ByteSign();
    void answersComeFromTheKitThread();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void externalDeviceFollowsTheAuxiliaryPublish();
    void mixResultNamesMissingStreams();
    void deviceListsAndDefaults();
    void deviceSettingsNotifyTheirVolume();
    void drawsIntoItsViewOnlyWithPictures();
    void mediaPlayerPlaysAFileToItsEnd();
    void screenCaptureDeliversFramesOfItsTarget();
    void twoClientsOfOneRoomSeeEachOther();

private:
    Recorder m_recorder;
};

void tst_ZegoKit::init()
{
    ZegoKitTest::reset();
    m_recorder.clear();
}

void tst_ZegoKit::cleanup()
{
    ZegoKitTest::reset();
}

void tst_ZegoKit::journalWritesEveryCall()
{
    ZEGO::AV::SetLogLevel(4, "/data/zegolog/", 5242880, nullptr);
    ZEGO::VCAP::SetVideoCaptureFactory(nullptr, 1);
    QVERIFY(startKit(&m_recorder));
    ZEGO::AV::SetPreviewView(nullptr, 0);
    QVERIFY(ZEGO::AV::LoginChannel("u1", "Ann", "r1", 1));
    QVERIFY(ZEGO::AV::StartPublish2("S", "S", 0, nullptr, 0));
    ZEGO::MEDIASIDEINFO::SetMediaSideFlags(true, false, 1, 1, 0);
    ZEGO::MEDIASIDEINFO::SendMediaSideInfo(
            reinterpret_cast<const unsigned char *>("x"), 1, false, 0);
    ZEGO::MIXSTREAM::ZegoMixStreamInput inputs[2];
    qstrcpy(inputs[0].szStreamID, "a");
    qstrcpy(inputs[1].szStreamID, "b");
    ZEGO::MIXSTREAM::ZegoMixStreamConfig config;
    config.pInputStreamList = inputs;
    config.nInputStreamCount = 2;
    QVERIFY(ZEGO::MIXSTREAM::MixStreamEx("task1", config) > 0);

    QCOMPARE(ZegoKitTest::journal(),
             (QStringList{"SetLogLevel(4, \"/data/zegolog/\", 5242880, null)",
                          "SetVideoCaptureFactory(null, 1)",
                          "SetCallback2(callback)",
                          "SetDeviceStateCallback(callback)",
                          "SetMixStreamExCallback(callback)",
                          "SetMediaSideCallback(callback)",
                          "InitSDK(12345, <32 bytes>, 32)",
                          "SetPreviewView(null, 0)",
                          "LoginChannel(\"u1\", \"Ann\", \"r1\", 1)",
                          "StartPublish2(\"S\", \"S\", 0, null, 0)",
                          "SetMediaSideFlags(true, false, 1, 1, 0)",
                          "SendMediaSideInfo(\"x\", 1, false, 0)",
                          "MixStreamEx(\"task1\", config{inputs=[\"a\",\"b\"]})"}));
    QCOMPARE(ZegoKitTest::journalOf({"InitSDK", "LoginChannel"}).size(), 2);
    QCOMPARE(ZegoKitTest::appSign(), QByteArray(reinterpret_cast<const char *>(g_sign), 32));
    QCOMPARE(ZegoKitTest::takeJournal().size(), 13);
    QVERIFY(ZegoKitTest::journal().isEmpty());
}

void tst_ZegoKit::initNeedsA32ByteSign_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("started");
    QTest::newRow("31 bytes") << 31 << false;
    QTest::newRow("32 bytes") << 32 << true;
    QTest::newRow("33 bytes") << 33 << false;
    QTest::newRow("none") << 0 << false;
}

void tst_ZegoKit::initNeedsA32ByteSign()
{
    QFETCH(int, length);
    QFETCH(bool, started);
    ZEGO::AV::SetCallback2(&m_recorder);
    unsigned char sign[33] = {};
    QCOMPARE(ZEGO::AV::InitSDK(1, length ? sign : nullptr, length), started);
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(m_recorder.events(), started ? QStringList{"OnInitSDK(0)"} : QStringList{});
    // One kit per process: a second start is refused while it runs.
    QCOMPARE(ZEGO::AV::InitSDK(1, sign, 32), !started);
}

void tst_ZegoKit::answersComeFromTheKitThread()
{
    QVERIFY(startKit(&m_recorder));
    QVERIFY(ZEGO::AV::LoginChannel("u1", "Ann", "r1", 1));
    QVERIFY(!ZEGO::AV::LoginChannel("u1", "Ann", "r2", 1)); // in a room already
    QVERIFY(ZEGO::AV::StartPublish2("t", "r1_u1_0", 0, nullptr, 0));
    QVERIFY(ZEGO::AV::PlayStream("r1_u1_0", 3));
    QVERIFY(ZEGO::AV::PlayStream("r1_u9_0", 4));
    QVERIFY(ZEGO::AV::PlayStream("file:///nowhere/at/all.mp3", 51));
    QVERIFY(!ZEGO::AV::PlayStream("r1_u9_0", 101));
    // Answered before the logout ends the plays.
    QVERIFY(ZegoKitTest::flush());
    QVERIFY(ZEGO::AV::LogoutChannel());
    QVERIFY(!ZEGO::AV::LogoutChannel());
    QVERIFY(ZEGO::AV::StartPublish2("t", "r1_u1_0", 0, nullptr, 0));
    QVERIFY(ZegoKitTest::flush());

    QCOMPARE(m_recorder.events(),
             (QStringList{"OnInitSDK(0)",
                          "OnLoginChannel(u1, r1, 0)",
                          "OnPublishStateUpdate(0, r1_u1_0, urls=1, 0)",
                          "OnPlayStateUpdate(0, r1_u1_0)",
                          QStringLiteral("OnPlayStateUpdate(%1, r1_u9_0)")
                                  .arg(ZegoKitTest::ErrorPlayStreamNotExist),
                          QStringLiteral("OnPlayStateUpdate(%1, file:///nowhere/at/all.mp3)")
                                  .arg(ZegoKitTest::ErrorPlayStreamNotExist),
                          "OnLogoutChannel(u1, r1, 0)",
                          QStringLiteral("OnPublishStateUpdate(%1, r1_u1_0, urls=0, 0)")
                                  .arg(ZegoKitTest::ErrorNotLogin)}));
    QVERIFY(m_recorder.allOffThread(QThread::currentThread()));
    QVERIFY(ZEGO::BASE::IsPlayStreamNotExistError(ZegoKitTest::ErrorPlayStreamNotExist));
    QVERIFY(ZEGO::BASE::IsNotLoginError(ZegoKitTest::ErrorNotLogin));
    QVERIFY(!ZEGO::BASE::IsNotLoginError(ZegoKitTest::ErrorPlayStreamNotExist));
    char text[8];
    ZEGO::BASE::getErrorMsg(ZegoKitTest::ErrorNotLogin, text, sizeof text);
    QCOMPARE(qstrlen(text), 7u); // cut to the buffer, terminated
    QVERIFY(ZEGO::AV::UninitSDK());
    QVERIFY(!ZEGO::AV::UninitSDK());
}

void tst_ZegoKit::scriptedAnswers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("returned");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("login refused at once")
            << "LoginChannel" << QVariant(false) << -1 << QStringList{};
    QTest::newRow("login answered 1002")
            << "LoginChannel" << QVariant() << 1002 << QStringList{"OnLoginChannel(u1, r1, 1002)"};
    QTest::newRow("publish answered 7")
            << "StartPublish2" << QVariant() << 7
            << QStringList{"OnLoginChannel(u1, r1, 0)", "OnPublishStateUpdate(7, s1, urls=0, 0)"};
    QTest::newRow("play answered 0") << "PlayStream" << QVariant() << 0
                                     << QStringList{"OnLoginChannel(u1, r1, 0)",
                                                    "OnPublishStateUpdate(0, s1, urls=1, 0)",
                                                    "OnPlayStateUpdate(0, r1_u5_0)"};
}

void tst_ZegoKit::scriptedAnswers()
{
    QFETCH(QString, function);
    QFETCH(QVariant, returned);
    QFETCH(int, code);
    QFETCH(QStringList, events);

    if (returned.isValid())
        ZegoKitTest::setReturn(function, returned);
    if (code >= 0)
        ZegoKitTest::setAnswerCode(function, code);
    QVERIFY(startKit(&m_recorder));
    QVERIFY(ZegoKitTest::flush());
    m_recorder.clear();
    QCOMPARE(ZEGO::AV::LoginChannel("u1", "u1", "r1", 1), !returned.isValid());
    if (function != QLatin1String("LoginChannel")) {
        ZEGO::AV::StartPublish2("s1", "s1", 0, nullptr, 0);
        ZEGO::AV::PlayStream("r1_u5_0", 0);
    }
    QVERIFY(ZegoKitTest::flush());
    QStringList received = m_recorder.events();
    if (function == QLatin1String("StartPublish2"))
        received.removeLast(); // the play of an unknown stream
    QCOMPARE(received, events);
}

void tst_ZegoKit::externalDeviceFollowsTheAuxiliaryPublish()
{
    TestFactory factory;
    ZEGO::VCAP::SetVideoCaptureFactory(&factory, 1);
    QVERIFY(startKit(&m_recorder));
    QVERIFY(ZEGO::AV::LoginChannel("u1", "u1", "r1", 1));
    QVERIFY(ZEGO::AV::StartPublish2("screen", "r1_u1_4", 0, nullptr, 1));
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(factory.calls, (QStringList{"Create", "AllocateAndStart", "StartCapture"}));
    QVERIFY(factory.device && factory.device->m_client);
    factory.device->push(64, 32);
    factory.device->push(64, 32);
    factory.device->push(0, 0); // no picture: not a frame
    QCOMPARE(ZegoKitTest::capturedFrameCount(1), 2);
    QCOMPARE(ZegoKitTest::capturedFrameCount(0), 0);

    QVERIFY(ZEGO::AV::StopPublish(0, nullptr, 1));
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(factory.calls,
             (QStringList{"Create",
                          "AllocateAndStart",
                          "StartCapture",
                          "StopCapture",
                          "StopAndDeAllocate",
                          "Destroy"}));
    QVERIFY(!factory.device);
    // The main channel has its camera, no external device.
    QVERIFY(ZEGO::AV::StartPublish2("cam", "r1_u1_0", 0, nullptr, 0));
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(factory.calls.size(), 6);
}

void tst_ZegoKit::mixResultNamesMissingStreams()
{
    QVERIFY(startKit(&m_recorder));
    QVERIFY(ZEGO::AV::LoginChannel("u1", "u1", "r1", 1));
    QVERIFY(ZEGO::AV::StartPublish2("a", "a", 0, nullptr, 0));
    ZEGO::MIXSTREAM::ZegoMixStreamInput inputs[3];
    qstrcpy(inputs[0].szStreamID, "z");
    qstrcpy(inputs[1].szStreamID, "a");
    qstrcpy(inputs[2].szStreamID, "b");
    ZEGO::MIXSTREAM::ZegoMixStreamConfig config;
    config.pInputStreamList = inputs;
    config.nInputStreamCount = 3;
    const int first = ZEGO::MIXSTREAM::MixStreamEx("mix0", config);
    config.nInputStreamCount = 0;
    const int second = ZEGO::MIXSTREAM::MixStreamEx("mix0", config);
    QVERIFY(first > 0 && second > first);
    QVERIFY(ZegoKitTest::flush());
    const QStringList events = m_recorder.events();
    QCOMPARE(events.mid(events.size() - 2),
             (QStringList{QStringLiteral("OnMixStreamEx(150, mix0, %1, [z,b])").arg(first),
                          QStringLiteral("OnMixStreamEx(0, mix0, %1, [])").arg(second)}));
}

void tst_ZegoKit::deviceListsAndDefaults()
{
    ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Input,
                                 {{"mic-a", "Soundflower (2ch)"}, {"mic-b", "Desk microphone"}});
    int count = -1;
    ZEGO::AV::DeviceInfo *list = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDevice_Input, count);
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(list[1].szDeviceId), QByteArray("mic-b"));
    QCOMPARE(QByteArray(list[0].szDeviceName), QByteArray("Soundflower (2ch)"));
    ZEGO::AV::FreeDeviceList(list);
    list = ZEGO::AV::GetVideoDeviceList(count);
    QCOMPARE(count, 1);
    ZEGO::AV::FreeDeviceList(list);

    char id[512];
    unsigned length = sizeof id;
    ZEGO::AV::GetDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Input, id, length);
    QCOMPARE(QByteArray(id, int(length)), QByteArray("mic-a"));
    length = 5; // no room for the terminator
    ZEGO::AV::GetDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Input, id, length);
    QCOMPARE(length, 0u);
    ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Output, {});
    length = sizeof id;
    ZEGO::AV::GetDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Output, id, length);
    QCOMPARE(length, 0u);
    QCOMPARE(ZegoKitTest::journalOf({"FreeDeviceList"}),
             (QStringList{"FreeDeviceList(list)", "FreeDeviceList(list)"}));
}

void tst_ZegoKit::deviceSettingsNotifyTheirVolume()
{
    QVERIFY(startKit(&m_recorder));
    ZEGO::AV::SetSpeakerDeviceVolume("spk", 130);
    ZEGO::AV::SetSpeakerSimpleMute("spk", true);
    ZEGO::AV::SetMicDeviceMute("mic", true);
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(ZEGO::AV::GetSpeakerDeviceVolume("spk"), 100);
    QVERIFY(ZEGO::AV::GetSpeakerSimpleMute("spk"));
    QVERIFY(!ZEGO::AV::GetSpeakerDeviceMute("spk"));
    QVERIFY(ZEGO::AV::GetMicDeviceMute("mic"));
    QCOMPARE(m_recorder.events().mid(1),
             (QStringList{"OnAudioVolumeChanged(1, spk, 0, 100, false)",
                          "OnAudioVolumeChanged(1, spk, 1, 100, true)",
                          "OnAudioVolumeChanged(0, mic, 0, 50, true)"}));
}

void tst_ZegoKit::drawsIntoItsViewOnlyWithPictures()
{
    QVERIFY(startKit(&m_recorder));
    QWidget view;
    view.resize(280, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(ZEGO::AV::SetPreviewView(&view, 0));
    QVERIFY(ZEGO::AV::StartPreview(0));
    QCOMPARE(ZegoKitTest::drawnInto(&view), QStringLiteral("preview 0"));
    // No camera has given a picture yet: the view shows its own ground, no
    // test pattern over it.
    const QImage picture = view.grab().toImage();
    QCOMPARE(picture.pixelColor(5, 5), picture.pixelColor(275, 5));
    QVERIFY(!view.findChild<QWidget *>("kit-surface")->isVisible());
    view.resize(400, 300);
    QTRY_COMPARE(view.findChild<QWidget *>("kit-surface")->size(), QSize(400, 300));

    // A played stream draws into its own view; a null view ends the drawing.
    QVERIFY(ZEGO::AV::LoginChannel("u1", "u1", "r1", 1));
    QVERIFY(ZEGO::AV::StartPublish2("t", "r1_u1_0", 0, nullptr, 0));
    QWidget remote;
    QVERIFY(ZEGO::AV::SetView(&remote, 7));
    QVERIFY(ZEGO::AV::PlayStream("r1_u1_0", 7));
    QTRY_COMPARE(ZegoKitTest::drawnInto(&remote), QStringLiteral("stream r1_u1_0"));
    QVERIFY(ZEGO::AV::SetPreviewView(nullptr, 0));
    QCOMPARE(ZegoKitTest::drawnInto(&view), QString());
    {
        auto gone = std::make_unique<QWidget>();
        QVERIFY(ZEGO::AV::SetPreviewView(gone.get(), 1));
    }
    // The kit keeps no dangling view.
    QVERIFY(ZEGO::AV::StartPreview(1));
    QVERIFY(ZEGO::AV::SetPreviewView(nullptr, 1));
}

void tst_ZegoKit::mediaPlayerPlaysAFileToItsEnd()
{
    QVERIFY(startKit(&m_recorder));
    ZegoKitTest::setReturn(QStringLiteral("GetDuration"), 400);
    const QString file = TestEnvironment::writeFile(TestEnvironment::root() + "/media/clip.mp4",
                                                    "not really a film");
    PlayerEvents player;
    ZEGO::MEDIAPLAYER::InitWithType(ZEGO::MEDIAPLAYER::MediaPlayerTypeAux, 2);
    ZEGO::MEDIAPLAYER::SetEventWithIndexCallback(&player, 2);
    ZEGO::MEDIAPLAYER::SetVideoDataWithIndexCallback(&player, AVE::PIXEL_FORMAT_BGRA32, 2);
    ZEGO::MEDIAPLAYER::Start(file.toUtf8().constData(), false, 2);
    QTRY_COMPARE(player.events(), (QStringList{"start 2", "end 2"}));
    QVERIFY(player.frames() > 0);
    QCOMPARE(ZEGO::MEDIAPLAYER::GetDuration(2), 400);
    QCOMPARE(ZEGO::MEDIAPLAYER::GetCurrentDuration(2), 400);

    ZEGO::MEDIAPLAYER::Start("/nowhere/clip.mp4", false, 2);
    QTRY_COMPARE(player.events().last(), QStringLiteral("error -1 2"));
    ZEGO::MEDIAPLAYER::SetEventWithIndexCallback(nullptr, 2);
    ZEGO::MEDIAPLAYER::SetVideoDataWithIndexCallback(nullptr, AVE::PIXEL_FORMAT_BGRA32, 2);
    QVERIFY(ZegoKitTest::flush());
}

namespace {

struct ScreenFrames
{
    std::mutex mutex;
    QSize lastSize;
    int errors = 0;
};

void onScreenFrame(const void *data,
                   unsigned int length,
                   const ZegoScreenCaptureVideoCaptureFormat *format,
                   unsigned long long,
                   unsigned int scale,
                   void *user)
{
    auto *frames = static_cast<ScreenFrames *>(user);
    std::lock_guard<std::mutex> lock(frames->mutex);
    if (data && scale == 1000 && length == format->strides[0] * format->height)
        frames->lastSize = QSize(int(format->width), int(format->height));
}

void onScreenError(ZegoScreenCaptureCaptureError error, void *user)
{
    auto *frames = static_cast<ScreenFrames *>(user);
    std::lock_guard<std::mutex> lock(frames->mutex);
    frames->errors += error;
}

} // namespace

void tst_ZegoKit::screenCaptureDeliversFramesOfItsTarget()
{
    ScreenFrames frames;
    zego_screencapture_init();
    zego_screencapture_reg_captured_frame_available_notify(&onScreenFrame, &frames);
    zego_screencapture_reg_capture_error_notify(&onScreenError, &frames);
    zego_screencapture_set_fps(30);
    QCOMPARE(zego_screencapture_set_target_rect(0, 0, 0, 64, 32), 0);
    QCOMPARE(zego_screencapture_start_capture(), 0);
    QTRY_VERIFY(ZegoKitTest::screenFrameCount() >= 2);
    ZegoKitTest::injectScreenCaptureError(ZegoScreenCaptureCaptureErrorWindowClosed);
    QTRY_COMPARE(([&] {
                     std::lock_guard<std::mutex> lock(frames.mutex);
                     return frames.errors;
                 }()),
                 2);
    zego_screencapture_stop_capture();
    // Unregistered, the functions are not called again.
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_reg_capture_error_notify(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(frames.mutex);
        QCOMPARE(frames.lastSize, QSize(64, 32));
    }
    zego_screencapture_uninit();
    QVERIFY(ZegoKitTest::journalOf({"zego_screencapture_set_target_rect"})
            == QStringList{"zego_screencapture_set_target_rect(0, 0, 0, 64, 32)"});
}

void tst_ZegoKit::twoClientsOfOneRoomSeeEachOther()
{
    MosquittoBroker broker;
    broker.addUser("t1", "tok-t1", {"r1"});
    broker.addUser("s1", "tok-s1", {"r1"});
    QVERIFY(broker.start());

    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZEGOKIT_PEER_BROKER", broker.httpAddress());
    peer.setProcessEnvironment(environment);
    peer.start(QCoreApplication::applicationFilePath(), {"--peer"});
    QVERIFY(peer.waitForStarted());
    QByteArray peerOutput;
    const auto peerSaid = [&](const QByteArray &line) {
        peerOutput += peer.readAllStandardOutput();
        return peerOutput.contains(line + '\n');
    };
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("ready"), 20000);

    ZegoKitRoom::setRoomServer(broker.httpAddress().toUtf8().constData(), "t1", "tok-t1");
    QVERIFY(startKit(&m_recorder));
    QVERIFY(ZEGO::AV::LoginChannel("t1", "Teacher", "r1", 1));
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.events().contains("OnLoginChannel(t1, r1, 0)"), 20000);
    // The peer's stream was there before this client came.
    QCOMPARE(ZegoKitTest::roomStreams(), QStringList{"r1_s1_0"});
    QVERIFY(ZEGO::AV::StartPublish2("t", "r1_t1_0", 0, nullptr, 0));
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("sees r1_t1_0"), 20000);

    QVERIFY(ZEGO::AV::PlayStream("r1_s1_0", 0));
    QTRY_VERIFY(m_recorder.events().contains("OnPlayStateUpdate(0, r1_s1_0)"));
    peer.write("side hello\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.events().contains("onRecvMediaSideInfo(r1_s1_0, 5, hello)"),
                             20000);

    // The peer leaves: its stream goes with it.
    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(20000));
    QCOMPARE(peer.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ZegoKitTest::roomStreams(), QStringList{}, 20000);
    QVERIFY(ZEGO::AV::PlayStream("r1_s1_0", 1));
    QTRY_VERIFY(m_recorder.events().contains(QStringLiteral("OnPlayStateUpdate(%1, r1_s1_0)")
                                                     .arg(ZegoKitTest::ErrorPlayStreamNotExist)));
}

namespace {

// The second client of twoClientsOfOneRoomSeeEachOther (and of other tests
// that need a peer in a room): logs in as s1 and publishes r1_s1_0; says
// "ready" once in, "sees <id>" for each stream of others it comes to know
// (and plays it),
// "heard <id> <text>" for each side information it receives; sends
// "side <text>" lines as side information; leaves when its input ends.
int runPeer(int argc, char **argv)
{
    QApplication app(argc, argv);
    Recorder recorder;
    ZegoKitRoom::setRoomServer(qgetenv("ZEGOKIT_PEER_BROKER").constData(), "s1", "tok-s1");
    if (!startKit(&recorder) || !ZEGO::AV::LoginChannel("s1", "Student", "r1", 1))
        return 1;
    QTimer watch;
    QStringList seen;
    int eventsRead = 0;
    bool ready = false;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!ready && recorder.events().contains("OnPublishStateUpdate(0, r1_s1_0, urls=1, 0)")) {
            ready = true;
            std::printf("ready\n");
        }
        if (!ready && recorder.events().contains("OnLoginChannel(s1, r1, 0)")
            && ZegoKitTest::journalOf({"StartPublish2"}).isEmpty()) {
            ZEGO::MEDIASIDEINFO::SetMediaSideFlags(true, false, 1, 1, 0);
            ZEGO::AV::StartPublish2("s", "r1_s1_0", 0, nullptr, 0);
        }
        for (const QString &stream : ZegoKitTest::roomStreams()) {
            if (!seen.contains(stream)) {
                // Played, so that its side information reaches this client.
                ZEGO::AV::PlayStream(stream.toUtf8().constData(), seen.size());
                seen << stream;
                std::printf("sees %s\n", qPrintable(stream));
            }
        }
        const QStringList events = recorder.events();
        static const QRegularExpression sideInfo(
                QStringLiteral("^onRecvMediaSideInfo\\((\\S+), \\d+, (.*)\\)$"));
        for (; eventsRead < events.size(); ++eventsRead) {
            const QRegularExpressionMatch heard = sideInfo.match(events.at(eventsRead));
            if (heard.hasMatch())
                std::printf("heard %s %s\n",
                            qPrintable(heard.captured(1)),
                            qPrintable(heard.captured(2)));
        }
        std::fflush(stdout);
    });
    watch.start(20);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            ZEGO::AV::LogoutChannel();
            ZEGO::AV::UninitSDK();
            app.quit();
            return;
        }
        pending.append(buffer, int(got));
        while (pending.contains('\n')) {
            const QByteArray line = pending.left(pending.indexOf('\n'));
            pending.remove(0, line.size() + 1);
            if (line.startsWith("side "))
                ZEGO::MEDIASIDEINFO::SendMediaSideInfo(
                        reinterpret_cast<const unsigned char *>(line.constData() + 5),
                        line.size() - 5,
                        false,
                        0);
        }
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0)
        return runPeer(argc, argv);
    QApplication app(argc, argv);
    tst_ZegoKit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zegokit.moc"
