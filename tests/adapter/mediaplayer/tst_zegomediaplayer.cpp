#include "adapter/mediaplayer/playlist4qtav.h"
#include "adapter/mediaplayer/zegomediaplayer.h"
#include "adapter/windowsnapshotprovider.h"
#include "adapter/zegoadapter/zegokitowners.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "clientcontext.h"
#include "enginelogfile.h"
#include "logcapture.h"
#include "mediaplayertrail.h"
#include "testenvironment.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using Players = std::vector<std::unique_ptr<ZegoMediaPlayer>>;

namespace {

const QStringList kPlayerCalls{"InitWithType",
                               "SetEventWithIndexCallback",
                               "SetVideoDataWithIndexCallback",
                               "Start",
                               "Stop",
                               "Pause",
                               "Resume",
                               "SeekTo",
                               "SetVolume",
                               "SetView",
                               "GetDuration",
                               "GetCurrentDuration"};
const QStringList kKitLife{"SetBusinessType", "SetLogLevel", "InitSDK", "UninitSDK"};
const unsigned int kRecordAppId = 777;
const int kQuietIntervalMs = 3600 * 1000;

QByteArray recordSign()
{
    return QByteArray(32, 'r');
}

} // namespace

// The media player on the kit stand-in's media players: the kit's start and
// its share with the engine, play control, the kit's events and decoded
// frames on the kit's thread.
class tst_ZegoMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void playList_data();
    void playList();
    void kitStart_data();
    void kitStart();
    void fifthPlayerHasNoKitPlayer();
    void kitSharedWithTheEngine_data();
    void kitSharedWithTheEngine();
    void playPauseAndResume();
    void settings_data();
    void settings();
    void startPositionAppliedAtTheFirstStart();
    void unmuteRestoresTheLastVolume();
    void kitEndAndStopEndThePlayOnce_data();
    void kitEndAndStopEndThePlayOnce();
    void playErrorKeepsTheState();
    void framesReachTheProviderOnTheKitThread();
    void secretsStayOutOfTheLogs();

private:
    void setRecordKit(unsigned int appId, const QByteArray &sign);
    // A player playing the media file, its start seen.
    std::unique_ptr<ZegoMediaPlayer> playingPlayer(MediaPlayerTrail **trail = nullptr);

    ClientContext m_context;
    QString m_media;
    std::unique_ptr<LogCapture> m_log;
};

void tst_ZegoMediaPlayer::initTestCase()
{
    QVERIFY(EngineLogFile::start());
    ClientContext::clientContext = &m_context;
    m_media = TestEnvironment::writeFile(TestEnvironment::root() + "/media/lesson.mp4", "video");
    m_log = std::make_unique<LogCapture>();
}

void tst_ZegoMediaPlayer::init()
{
    ZegoKitTest::reset();
    for (const char *key : {"zegorecordappid",
                            "zegorecordsignkey",
                            "streamService",
                            "streamSdkAppId",
                            "streamSdkSignKey"})
        m_context.setParameter(QLatin1String(key), QString());
    setRecordKit(kRecordAppId, recordSign());
    ZegoKitTest::setReturn("GetDuration", 60000);
    m_log->clear();
}

void tst_ZegoMediaPlayer::cleanup()
{
    QVERIFY(ZegoTestEngine::stop());
    QCOMPARE(ZegoKitOwners::count(), 0);
    ZegoKitTest::reset();
}

void tst_ZegoMediaPlayer::setRecordKit(unsigned int appId, const QByteArray &sign)
{
    m_context.setParameter("zegorecordappid", QString::number(appId));
    m_context.setParameter("zegorecordsignkey", QString::fromLatin1(sign.toBase64()));
}

std::unique_ptr<ZegoMediaPlayer> tst_ZegoMediaPlayer::playingPlayer(MediaPlayerTrail **trail)
{
    auto player = std::make_unique<ZegoMediaPlayer>();
    auto *signalTrail = new MediaPlayerTrail(player.get());
    signalTrail->setParent(player.get());
    // No position reports in between, unless a test asks for them.
    player->setNotifyInterval(kQuietIntervalMs);
    player->addToPlaylist({m_media});
    player->play();
    if (!QTest::qWaitFor([&] { return player->buffered(); }, 10000))
        return nullptr;
    if (trail)
        *trail = signalTrail;
    return player;
}

void tst_ZegoMediaPlayer::playList_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("selections");
    QTest::addColumn<QList<int>>("signalled");
    QTest::addColumn<int>("current");

    QTest::newRow("fresh") << 3 << QList<int>{} << QList<int>{} << -1;
    QTest::newRow("select") << 3 << QList<int>{2, 0} << QList<int>{2, 0} << 0;
    QTest::newRow("out-of-range") << 3 << QList<int>{3, -1} << QList<int>{} << -1;
    QTest::newRow("same-again") << 3 << QList<int>{1, 1} << QList<int>{1} << 1;
    QTest::newRow("empty-list") << 0 << QList<int>{0} << QList<int>{} << -1;
}

void tst_ZegoMediaPlayer::playList()
{
    QFETCH(int, entries);
    QFETCH(QList<int>, selections);
    QFETCH(QList<int>, signalled);
    QFETCH(int, current);
    PlayList4QtAV list;
    QSignalSpy changes(&list, &PlayList4QtAV::currentIndexChanged);
    for (int i = 0; i < entries; ++i)
        list.addMedia(QStringLiteral("u%1").arg(i));

    for (int index : selections)
        list.setCurrentIndex(index);

    QList<int> emitted;
    for (const QList<QVariant> &change : changes)
        emitted << change.first().toInt();
    QCOMPARE(emitted, signalled);
    QCOMPARE(list.currentIndex(), current);
    QCOMPARE(list.currentUrl(), current == -1 ? QString() : QStringLiteral("u%1").arg(current));
    list.clear();
    QCOMPARE(list.currentUrl(), QString());
    QCOMPARE(changes.size(), signalled.size());
}

void tst_ZegoMediaPlayer::kitStart_data()
{
    QTest::addColumn<QString>("recordAppId");
    QTest::addColumn<QByteArray>("recordSign");
    QTest::addColumn<QString>("streamService");
    QTest::addColumn<QString>("started"); // the InitSDK entry, or empty
    QTest::addColumn<QString>("failure"); // the log line of a refused start

    const QString streamStart = QStringLiteral("InitSDK(31, <32 bytes>, 32)");
    const QString empty = QStringLiteral("ZegoMediaPlayer initSDK fail, appId or signKey is empty");
    QTest::newRow("record-kit") << "777" << recordSign() << "zego"
                                << "InitSDK(777, <32 bytes>, 32)" << QString();
    QTest::newRow("no-record-app-zego") << "" << recordSign() << "zego" << streamStart << QString();
    QTest::newRow("no-record-sign-zego")
            << "777" << QByteArray() << "zego" << streamStart << QString();
    QTest::newRow("no-record-trtc") << "" << recordSign() << "trtc" << QString() << empty;
    QTest::newRow("no-record-Zego") << "" << recordSign() << "Zego" << QString() << empty;
    QTest::newRow("short-sign") << "777" << QByteArray(16, 's') << "trtc" << QString()
                                << "ZegoMediaPlayer initSDK fail, signKey does not decode to";
}

void tst_ZegoMediaPlayer::kitStart()
{
    QFETCH(QString, recordAppId);
    QFETCH(QByteArray, recordSign);
    QFETCH(QString, streamService);
    QFETCH(QString, started);
    QFETCH(QString, failure);
    m_context.setParameter("zegorecordappid", recordAppId);
    m_context.setParameter("zegorecordsignkey", QString::fromLatin1(recordSign.toBase64()));
    m_context.setParameter("streamService", streamService);
    m_context.setParameter("streamSdkAppId", "31");
    m_context.setParameter("streamSdkSignKey", QString::fromLatin1(QByteArray(32, 'z').toBase64()));

    {
        ZegoMediaPlayer player;
        if (started.isEmpty()) {
            QCOMPARE(player.playerIndex(), -1);
            QVERIFY(m_log->contains(failure));
            QVERIFY(m_log->contains("ZegoMediaPlayer fail, initSdk fail"));
            QCOMPARE(ZegoKitTest::journalOf(kKitLife), QStringList());
            return;
        }
        QCOMPARE(player.playerIndex(), 0);
        const QString folder = TestEnvironment::root() + "/home/.local/share/";
        QCOMPARE(ZegoKitTest::journalOf({"SetBusinessType", "InitSDK", "SetUseTestEnv"}),
                 (QStringList{"SetBusinessType(2)", started, "SetUseTestEnv(false)"}));
        const QStringList logLevel = ZegoKitTest::journalOf({"SetLogLevel"});
        QCOMPARE(logLevel.size(), 1);
        QVERIFY2(logLevel.first().startsWith("SetLogLevel(4, \""), qPrintable(logLevel.first()));
        QVERIFY(logLevel.first().endsWith("/zegolog/\", 5242880, null)"));
        QCOMPARE(ZegoKitTest::appSign(),
                 started.startsWith("InitSDK(777") ? recordSign : QByteArray(32, 'z'));
        QCOMPARE(ZegoKitTest::journalOf({"InitWithType"}), QStringList{"InitWithType(1, 0)"});
    }
    // The last player stops the kit it started.
    QCOMPARE(ZegoKitTest::journalOf({"UninitSDK"}), QStringList{"UninitSDK()"});
}

void tst_ZegoMediaPlayer::fifthPlayerHasNoKitPlayer()
{
    Players players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(std::make_unique<ZegoMediaPlayer>());
        QCOMPARE(players.back()->playerIndex(), i);
    }
    ZegoMediaPlayer fifth;
    QCOMPARE(fifth.playerIndex(), -1);
    QVERIFY(m_log->contains("ZegoMediaPlayer fail, get player index fail"));
    ZegoKitTest::takeJournal();

    QWidget canvas;
    fifth.setCanvas(&canvas);
    fifth.addToPlaylist({m_media});
    fifth.play();
    fifth.pause();
    fifth.seek(10);
    fifth.setVolume(30);
    fifth.setMute(true);
    fifth.enableOutputVideoData(true, MediaPlayer::PixelFormat_BGRA32);
    fifth.setNotifyInterval(200);
    fifth.stop();

    QCOMPARE(ZegoKitTest::journalOf(kPlayerCalls), QStringList());
    QCOMPARE(fifth.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(fifth.currentMediaUrl(), m_media);
    QCOMPARE(fifth.getVolume(), 30);
    QCOMPARE(fifth.canvas(), &canvas);
    QVERIFY(fifth.isName("Zego"));

    // An index given back goes to the next player; the kit runs on until the
    // last player with an index goes.
    players.erase(players.begin() + 1);
    ZegoMediaPlayer next;
    QCOMPARE(next.playerIndex(), 1);
    players.clear();
    QCOMPARE(ZegoKitTest::journalOf({"UninitSDK"}), QStringList());
}

void tst_ZegoMediaPlayer::kitSharedWithTheEngine_data()
{
    QTest::addColumn<bool>("engineFirst");
    QTest::addColumn<bool>("engineStopsFirst");

    QTest::newRow("player-engine-player") << false << false;
    QTest::newRow("player-engine-engine") << false << true;
    QTest::newRow("engine-player-player") << true << false;
    QTest::newRow("engine-player-engine") << true << true;
}

// Whoever came first, the kit starts once and stops only with its last user.
void tst_ZegoMediaPlayer::kitSharedWithTheEngine()
{
    QFETCH(bool, engineFirst);
    QFETCH(bool, engineStopsFirst);
    std::unique_ptr<ZegoMediaPlayer> player;
    if (!engineFirst) {
        player = std::make_unique<ZegoMediaPlayer>();
        // The kit's start answer has long gone when a class starts.
        QVERIFY(ZegoKitTest::flush());
    }
    ZegoStreamContext *engine = ZegoTestEngine::start();
    QVERIFY(engine);
    if (engineFirst)
        player = std::make_unique<ZegoMediaPlayer>();
    QCOMPARE(player->playerIndex(), 0);
    QCOMPARE(ZegoKitTest::journalOf({"InitSDK"}).size(), 1);
    QCOMPARE(ZegoKitOwners::count(), 2);
    // The engine opens its in-band channel on a kit it found running too.
    QVERIFY(ZegoTestEngine::settle());
    QCOMPARE(ZegoKitTest::journalOf({"SetMediaSideFlags"}).size(), 1);

    if (engineStopsFirst)
        QVERIFY(ZegoTestEngine::stop());
    else
        player.reset();
    QCOMPARE(ZegoKitTest::journalOf({"UninitSDK"}), QStringList());
    QCOMPARE(ZegoKitOwners::count(), 1);

    if (engineStopsFirst) {
        // The player goes on playing on the kit the engine left.
        player->addToPlaylist({m_media});
        player->play();
        QTRY_VERIFY(player->buffered());
        player.reset();
    } else {
        QVERIFY(ZegoTestEngine::stop());
    }
    QCOMPARE(ZegoKitTest::journalOf({"UninitSDK"}), QStringList{"UninitSDK()"});
    QCOMPARE(ZegoKitOwners::count(), 0);
}

void tst_ZegoMediaPlayer::playPauseAndResume()
{
    ZegoMediaPlayer player;
    MediaPlayerTrail trail(&player);
    player.setNotifyInterval(kQuietIntervalMs);
    player.addToPlaylist({m_media, "b.mp4", "c.mp4"});
    QCOMPARE(player.currentMediaUrl(), m_media);
    ZegoKitTest::takeJournal();

    player.play();
    QTRY_VERIFY(player.buffered());
    player.play();
    player.pause();
    QCOMPARE(player.playerState(), QMediaPlayer::PausedState);
    player.play();
    QCOMPARE(player.playerState(), QMediaPlayer::PlayingState);

    const QString start = QStringLiteral("Start(\"%1\", false, 0)").arg(m_media);
    QCOMPARE(ZegoKitTest::journalOf({"Start", "Pause", "Resume", "Stop"}),
             (QStringList{start, "Pause(0)", "Resume(0)"}));
    QCOMPARE(trail.trail(),
             (QStringList{"state 1<-0", "duration 60000", "loaded", "state 2<-1", "state 1<-2"}));
    QCOMPARE(player.duration(), 60000);

    QWidget canvas;
    player.setCanvas(&canvas);
    player.setCanvas(&canvas);
    QCOMPARE(ZegoKitTest::drawnInto(&canvas), QStringLiteral("media player 0"));
    player.setCanvas(nullptr);
    QCOMPARE(ZegoKitTest::journalOf({"SetView"}),
             (QStringList{"SetView(view, 0)", "SetView(null, 0)"}));

    player.stop();
    QCOMPARE(player.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(player.duration(), 0);
    QVERIFY(!player.buffered());
    QCOMPARE(ZegoKitTest::journalOf({"Stop"}), QStringList{"Stop(0)"});
}

void tst_ZegoMediaPlayer::settings_data()
{
    QTest::addColumn<int>("notifyInterval");
    QTest::addColumn<int>("usedInterval");
    QTest::addColumn<qint64>("startPosition");
    QTest::addColumn<qint64>("usedStartPosition");

    QTest::newRow("as-given") << 250 << 250 << qint64(30000) << qint64(30000);
    QTest::newRow("interval-floor") << 50 << 100 << qint64(0) << qint64(0);
    QTest::newRow("beyond-the-end") << 100 << 100 << qint64(90000) << qint64(60000);
    QTest::newRow("negative") << 1000 << 1000 << qint64(-5) << qint64(0);
}

// Notify interval and start position once the media's length is known.
void tst_ZegoMediaPlayer::settings()
{
    QFETCH(int, notifyInterval);
    QFETCH(int, usedInterval);
    QFETCH(qint64, startPosition);
    QFETCH(qint64, usedStartPosition);
    const std::unique_ptr<ZegoMediaPlayer> player = playingPlayer();
    QVERIFY(player);

    player->setNotifyInterval(notifyInterval);
    player->setStartPosition(startPosition);

    QCOMPARE(player->notifyInterval(), usedInterval);
    QCOMPARE(player->startPosition(), usedStartPosition);
    QSignalSpy positions(player.get(), &MediaPlayer::signal_positionChanged);
    QVERIFY(positions.wait(10000));
}

void tst_ZegoMediaPlayer::startPositionAppliedAtTheFirstStart()
{
    ZegoMediaPlayer player;
    player.setStartPosition(5000);
    player.addToPlaylist({m_media});
    player.play();
    QTRY_VERIFY(player.buffered());
    QCOMPARE(ZegoKitTest::journalOf({"SeekTo"}), QStringList{"SeekTo(5000, 0)"});

    // The kit starting again (the file opened anew) does not seek again.
    QSignalSpy durations(&player, &MediaPlayer::signal_durationChanged);
    player.setPlaylistIndex(0);
    QVERIFY(durations.wait(10000));
    QCOMPARE(ZegoKitTest::journalOf({"Start"}).size(), 2);
    QCOMPARE(ZegoKitTest::journalOf({"SeekTo"}).size(), 1);
}

void tst_ZegoMediaPlayer::unmuteRestoresTheLastVolume()
{
    ZegoMediaPlayer player;
    ZegoKitTest::takeJournal();
    player.setVolume(40);
    player.setMute(true);
    player.setMute(false);
    QCOMPARE(player.getVolume(), 40);
    QCOMPARE(ZegoKitTest::journalOf({"SetVolume"}),
             (QStringList{"SetVolume(40, 0)", "SetVolume(0, 0)", "SetVolume(40, 0)"}));
}

void tst_ZegoMediaPlayer::kitEndAndStopEndThePlayOnce_data()
{
    QTest::addColumn<bool>("stopEvent");
    QTest::addColumn<bool>("paused");

    QTest::newRow("end") << false << false;
    QTest::newRow("stop") << true << false;
    QTest::newRow("end-paused") << false << true;
    QTest::newRow("stop-paused") << true << true;
}

void tst_ZegoMediaPlayer::kitEndAndStopEndThePlayOnce()
{
    QFETCH(bool, stopEvent);
    QFETCH(bool, paused);
    MediaPlayerTrail *trail = nullptr;
    const std::unique_ptr<ZegoMediaPlayer> player = playingPlayer(&trail);
    QVERIFY(player);
    if (paused)
        player->pause();
    trail->take();
    ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback *events
            = ZegoKitTest::mediaPlayerEventCallback(player->playerIndex());
    QVERIFY(events);

    ZegoKitTest::raise([events, stopEvent] {
        if (stopEvent)
            events->OnPlayStop(0);
        else
            events->OnPlayEnd(0);
    });

    QSignalSpy ends(player.get(), &MediaPlayer::signal_playEnd);
    QVERIFY(ends.wait(10000));
    const QString stateChange = paused ? "state 0<-2" : "state 0<-1";
    QCOMPARE(trail->take(), (QStringList{"position 60000", "end", stateChange}));
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(player->duration(), 0);
    QVERIFY(!player->buffered());
}

void tst_ZegoMediaPlayer::playErrorKeepsTheState()
{
    ZegoMediaPlayer player;
    MediaPlayerTrail trail(&player);
    player.addToPlaylist({TestEnvironment::root() + "/media/missing.mp4"});
    player.play();
    QSignalSpy errors(&player, &MediaPlayer::signal_error);
    QVERIFY(errors.wait(10000));
    QCOMPARE(trail.trail(), (QStringList{"state 1<-0", "error -1 ''"}));
    QCOMPARE(player.playerState(), QMediaPlayer::PlayingState);
}

// Decoded frames come on the kit's thread, reach a snapshot provider through a
// direct connection, and stop for good when the output is switched off.
void tst_ZegoMediaPlayer::framesReachTheProviderOnTheKitThread()
{
    WindowSnapShotProvider provider;
    provider.enableOverlayVideo(true);
    provider.overlayVideoStateChanged(QMediaPlayer::PlayingState);
    auto player = std::make_unique<ZegoMediaPlayer>();
    connect(player.get(),
            &MediaPlayer::signal_outputVideoData,
            &provider,
            &WindowSnapShotProvider::overlayVideoFrameDataReceived,
            Qt::DirectConnection);
    std::atomic<int> frames{0};
    std::atomic<int> offThread{0};
    std::atomic<int> badFrames{0};
    QThread *guiThread = QThread::currentThread();
    connect(
            player.get(),
            &MediaPlayer::signal_outputVideoData,
            &provider,
            [&](const char *data, int width, int height, int format) {
                ++frames;
                if (QThread::currentThread() != guiThread)
                    ++offThread;
                if (!data || width <= 0 || height <= 0 || format != 4)
                    ++badFrames;
            },
            Qt::DirectConnection);

    player->enableOutputVideoData(true, MediaPlayer::PixelFormat_BGRA32);
    player->addToPlaylist({m_media});
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(frames >= 3, 10000);
    QCOMPARE(offThread.load(), frames.load());
    QCOMPARE(badFrames.load(), 0);
    QCOMPARE(ZegoKitTest::journalOf({"SetVideoDataWithIndexCallback"}),
             QStringList{"SetVideoDataWithIndexCallback(callback, 4, 0)"});

    player->enableOutputVideoData(false, MediaPlayer::PixelFormat_BGRA32);
    const int seen = frames;
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(frames.load(), seen);

    // Frames flowing while the player goes.
    player->enableOutputVideoData(true, MediaPlayer::PixelFormat_BGRA32);
    QTRY_VERIFY_WITH_TIMEOUT(frames >= seen + 2, 10000);
    player.reset();
    const int last = frames;
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(frames.load(), last);
    QCOMPARE(ZegoKitTest::journalOf({"SetVideoDataWithIndexCallback"}).last(),
             "SetVideoDataWithIndexCallback(null, 4, 0)");
}

// Last: the engine log is read once.
void tst_ZegoMediaPlayer::secretsStayOutOfTheLogs()
{
    const QByteArray sign = QByteArray(32, 'q');
    const QString signKey = QString::fromLatin1(sign.toBase64());
    setRecordKit(kRecordAppId, sign);
    {
        ZegoMediaPlayer player;
        QCOMPARE(player.playerIndex(), 0);
    }
    const QByteArray engineLog = EngineLogFile::stopAndRead();
    QVERIFY(engineLog.contains("ZEGO set ZEGO::AV::SetBusinessType"));
    QVERIFY(!engineLog.contains(signKey.toLatin1()));
    QVERIFY(!engineLog.contains(sign));
    QCOMPARE(m_log->count(signKey), 0);
    QVERIFY(m_log->contains("ZegoMediaPlayer ZEGO::AV::InitSDK ok"));
}

QTEST_MAIN(tst_ZegoMediaPlayer)
#include "tst_zegomediaplayer.moc"
