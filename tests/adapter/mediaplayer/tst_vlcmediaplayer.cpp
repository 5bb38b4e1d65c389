#include "adapter/mediaplayer/vlcmediaplayer.h"
#include "httpserver.h"
#include "logcapture.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "testmedia.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

// The player on libVLC: play control against media served on loopback,
// pictures painted in the canvas, and its recovery rules (a stall, an early
// end, a core error) driven through the core's events.
class tst_VLCMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void factoryMakesThePlayerWhileLibVlcStarts_data();
    void factoryMakesThePlayerWhileLibVlcStarts();
    void opensNetworkAddressesOnly_data();
    void opensNetworkAddressesOnly();
    void sameFirstAddressIsNotReopened();
    void playsAnAudioFileToItsEnd();
    void seekBeforeStartIsAppliedWhenItRuns();
    void volumeAndMuteReachTheSoundOutput();
    void paintsPicturesInTheCanvas_data();
    void paintsPicturesInTheCanvas();
    void canvasCanBeUnboundOrDeleted();
    void endOfMedia_data();
    void endOfMedia();
    void watchdogReopensAFrozenStream_data();
    void watchdogReopensAFrozenStream();
    void coreErrorStopsHalfASecondLater();

private:
    std::unique_ptr<VLCMediaPlayer> makePlayer();
    QString address(const QString &path) const { return m_server.url(path).toString(); }
    int requestsFor(const QString &path) const { return m_server.requests(path).size(); }
    // Plays the stream that never starts, with the player's own watchdog
    // stopped so that the test gives each tick, as if it ran with that length.
    void playStalledStream(VLCMediaPlayer &player, int length);
    static void invoke(VLCMediaPlayer &player, const char *slot);
    template<typename T>
    static void invoke(VLCMediaPlayer &player, const char *slot, const char *type, T value);

    HttpServer m_server;
    QByteArray m_tone;
    QByteArray m_redVideo;
};

namespace {

const char kQuietOutputs[] = "--aout=dummy --vout=dummy";
const int kToneMs = 4000;

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// The player's signals in the order they came, as short texts.
class SignalTrail : public QObject
{
public:
    explicit SignalTrail(MediaPlayer *player)
    {
        connect(player, &MediaPlayer::signal_positionChanged, this, [this](qint64 position) {
            m_trail << QStringLiteral("position %1").arg(position);
        });
        connect(player,
                &MediaPlayer::signal_playStateChanged,
                this,
                [this](QMediaPlayer::State state, QMediaPlayer::State old) {
                    m_trail << QStringLiteral("state %1<-%2").arg(state).arg(old);
                });
        connect(player, &MediaPlayer::signal_playEnd, this, [this] { m_trail << "end"; });
        connect(player, &MediaPlayer::signal_loaded, this, [this] { m_trail << "loaded"; });
        connect(player, &MediaPlayer::signal_error, this, [this](int code, const QString &text) {
            m_trail << QStringLiteral("error %1 %2").arg(code).arg(text);
        });
        connect(player, &MediaPlayer::signal_errorResumed, this, [this](int code) {
            m_trail << QStringLiteral("resumed %1").arg(code);
        });
        connect(player, &MediaPlayer::signal_networkResumed, this, [this] {
            m_trail << "network resumed";
        });
    }
    QStringList take() { return std::exchange(m_trail, {}); }
    const QStringList &trail() const { return m_trail; }
    QStringList withoutPositions() const
    {
        QStringList kept;
        for (const QString &entry : m_trail)
            if (!entry.startsWith("position"))
                kept << entry;
        return kept;
    }
    QList<qint64> positions() const
    {
        QList<qint64> found;
        for (const QString &entry : m_trail)
            if (entry.startsWith("position "))
                found << entry.mid(9).toLongLong();
        return found;
    }

private:
    QStringList m_trail;
};

} // namespace

void tst_VLCMediaPlayer::initTestCase()
{
    const QString media = TestEnvironment::freshDir("media");
    m_tone = TestEnvironment::readFile(TestMedia::writeToneMp3(media + "/tone.mp3", kToneMs));
    QVERIFY2(!m_tone.isEmpty(), "lame did not encode the tone");
    m_redVideo = TestEnvironment::readFile(
            TestMedia::writePlainVideo(media + "/red.y4m", 64, 48, 3, qRgb(255, 0, 0)));
    QVERIFY(!m_redVideo.isEmpty());
    QVERIFY(m_server.listen());
    m_server.route("/tone.mp3", 200, m_tone, "audio/mpeg");
    m_server.route("/red.y4m", 200, m_redVideo, "video/x-raw-yuv");
    const QByteArray redH264 = TestEnvironment::readFile(
            TestMedia::writePlainH264(media + "/red.mp4", 64, 48, 3, qRgb(255, 0, 0)));
    QVERIFY(!redH264.isEmpty());
    m_server.route("/red.mp4", 200, redH264, "video/mp4");
    m_server.route("/missing.mp3", 404, "not here", "text/plain");
    // A stream that never starts: the core only ever opens it, so the
    // events a test gives are the only ones.
    m_server.routeDeferred("/stalled.mp3",
                           [](const HttpServer::Request &, const HttpServer::Responder &) {});
}

void tst_VLCMediaPlayer::init()
{
    qputenv("CLASSDESK_VLC_ARGS", kQuietOutputs);
    m_server.clearRequests();
}

void tst_VLCMediaPlayer::cleanup()
{
    qunsetenv("CLASSDESK_VLC_ARGS");
}

std::unique_ptr<VLCMediaPlayer> tst_VLCMediaPlayer::makePlayer()
{
    auto player = std::make_unique<VLCMediaPlayer>();
    if (!player->isValid())
        qWarning("libVLC did not start");
    return player;
}

void tst_VLCMediaPlayer::playStalledStream(VLCMediaPlayer &player, int length)
{
    const auto timers = player.findChildren<QTimer *>();
    for (QTimer *timer : timers)
        timer->stop();
    player.addToPlaylist({address("/stalled.mp3")});
    player.play();
    QTRY_COMPARE(requestsFor("/stalled.mp3"), 1);
    invoke(player, "onDurationChanged", "int", length);
    invoke(player, "onVout", "int", 1);
}

void tst_VLCMediaPlayer::invoke(VLCMediaPlayer &player, const char *slot)
{
    QVERIFY(QMetaObject::invokeMethod(&player, slot, Qt::DirectConnection));
}

template<typename T>
void tst_VLCMediaPlayer::invoke(VLCMediaPlayer &player, const char *slot, const char *type, T value)
{
    QVERIFY(QMetaObject::invokeMethod(
            &player, slot, Qt::DirectConnection, QGenericArgument(type, &value)));
}

void tst_VLCMediaPlayer::factoryMakesThePlayerWhileLibVlcStarts_data()
{
    QTest::addColumn<QByteArray>("outputs");
    QTest::addColumn<bool>("made");

    QTest::newRow("libvlc-starts") << QByteArray(kQuietOutputs) << true;
    QTest::newRow("libvlc-refuses-an-argument") << QByteArray("--no-such-vlc-option") << false;
}

void tst_VLCMediaPlayer::factoryMakesThePlayerWhileLibVlcStarts()
{
    QFETCH(QByteArray, outputs);
    QFETCH(bool, made);
    qputenv("CLASSDESK_VLC_ARGS", outputs);
    qputenv("VLC_ARGS", "--an-earlier-value");
    LogCapture log;

    std::unique_ptr<MediaPlayer> player(MediaPlayer::createPlayer("VLC"));

    QCOMPARE(qgetenv("VLC_ARGS"),
             QByteArray(" --packetizer-mpegvideo-sync-iframe --avcodec-hw=any"));
    QCOMPARE(log.count("error:MediaPlayer::createPlayer:create VLC player failed"), made ? 0 : 1);
    QVERIFY(player);
    QCOMPARE(player->metaObject()->className(), made ? "VLCMediaPlayer" : "QtMediaPlayer");
    if (!made)
        return;
    QCOMPARE(player->playerName(), QString("VLC"));
    QVERIFY(player->isName("VLC"));
    QVERIFY(!player->isName("vlc"));
    QVERIFY(!player->isName(""));
    QVERIFY(player->buffered());
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
}

void tst_VLCMediaPlayer::opensNetworkAddressesOnly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opened");

    QTest::newRow("absolute-path") << "/tmp/lesson.mp3" << false;
    QTest::newRow("file-url") << "file:///tmp/lesson.mp3" << false;
    QTest::newRow("other-scheme") << "ftp://127.0.0.1/stalled.mp3" << false;
    QTest::newRow("http") << "http://127.0.0.1:%1/stalled.mp3" << true;
    QTest::newRow("http-in-capitals") << "HTTP://127.0.0.1:%1/stalled.mp3" << true;
}

void tst_VLCMediaPlayer::opensNetworkAddressesOnly()
{
    QFETCH(QString, file);
    QFETCH(bool, opened);
    file = file.arg(m_server.port());
    auto player = makePlayer();
    SignalTrail trail(player.get());
    LogCapture log;

    player->addToPlaylist({file});
    player->play();

    const QString refusal
            = "VLCMediaPlayer::openFile(const QString &file): can not play local file now, file: "
              + file;
    QCOMPARE(log.count(refusal), opened ? 0 : 1);
    QCOMPARE(player->currentMediaUrl(), file);
    QCOMPARE(player->playerState(), QMediaPlayer::PlayingState);
    QCOMPARE(trail.trail(), QStringList{"state 1<-0"});
    if (opened)
        QTRY_COMPARE(requestsFor("/stalled.mp3"), 1);
    else
        QCOMPARE(m_server.requests().size(), 0);
}

void tst_VLCMediaPlayer::sameFirstAddressIsNotReopened()
{
    auto player = makePlayer();
    SignalTrail trail(player.get());
    const QString stalled = address("/stalled.mp3");
    player->addToPlaylist({stalled});
    player->play();
    QTRY_COMPARE(requestsFor("/stalled.mp3"), 1);

    player->addToPlaylist({stalled, address("/tone.mp3")});
    QCOMPARE(player->playerState(), QMediaPlayer::PlayingState);

    // Another first entry is opened: the one playing stops.
    player->addToPlaylist({address("/tone.mp3")});
    QCOMPARE(player->currentMediaUrl(), address("/tone.mp3"));
    QCOMPARE(trail.trail(), (QStringList{"state 1<-0", "state 0<-1"}));
    QCOMPARE(requestsFor("/stalled.mp3"), 1);
}

void tst_VLCMediaPlayer::playsAnAudioFileToItsEnd()
{
    auto player = makePlayer();
    SignalTrail trail(player.get());
    QSignalSpy durations(player.get(), &MediaPlayer::signal_durationChanged);
    player->addToPlaylist({address("/tone.mp3")});
    player->play();

    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("end"), 20000);
    QVERIFY(!durations.isEmpty());
    const qint64 length = durations.last().first().toLongLong();
    QVERIFY2(qAbs(length - kToneMs) < 300, qPrintable(QString::number(length)));
    QCOMPARE(trail.withoutPositions(), (QStringList{"state 1<-0", "loaded", "end", "state 0<-1"}));
    // The end reports the length as the last position, just before it.
    const QStringList all = trail.trail();
    QCOMPARE(all.at(all.indexOf("end") - 1), QStringLiteral("position %1").arg(length));
    const QList<qint64> positions = trail.positions();
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(player->position(), 0);
    QCOMPARE(player->duration(), 0);

    // Play again from the start: the media is opened anew and loads again.
    trail.take();
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("end"), 20000);
    QCOMPARE(trail.withoutPositions(), (QStringList{"state 1<-0", "loaded", "end", "state 0<-1"}));
}

void tst_VLCMediaPlayer::seekBeforeStartIsAppliedWhenItRuns()
{
    auto player = makePlayer();
    SignalTrail trail(player.get());
    player->addToPlaylist({address("/tone.mp3")});
    player->seek(3000);
    QCOMPARE(player->startPosition(), 3000);
    player->play();

    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("loaded"), 20000);
    QCOMPARE(player->startPosition(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("end"), 20000);
    // Played from the start it would have passed through the middle.
    for (qint64 position : trail.positions())
        QVERIFY2(position < 1500 || position >= 2900, qPrintable(QString::number(position)));
    QVERIFY(trail.positions().last() >= 2900);

    // Once the media runs a seek is no start position.
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().count("loaded") == 2, 20000);
    player->seek(1000);
    QCOMPARE(player->startPosition(), 0);
}

void tst_VLCMediaPlayer::volumeAndMuteReachTheSoundOutput()
{
    SoundServer sound;
    QVERIFY2(sound.start({{"classdesk_null", "Null output"}}), qPrintable(sound.errorString()));
    sound.useInThisProcess();
    qputenv("CLASSDESK_VLC_ARGS", "--aout=pulse --vout=dummy");
    auto player = makePlayer();
    SignalTrail trail(player.get());

    player->setMute(true); // lost: opening a file unmutes
    player->setVolume(37);
    player->addToPlaylist({address("/tone.mp3")});
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("loaded"), 20000);
    QCOMPARE(player->getVolume(), 37);
    player->setVolume(64);
    QTRY_COMPARE(player->getVolume(), 64);
    // The sound server plays the tone unmuted.
    QTRY_VERIFY_WITH_TIMEOUT(sound.pactl({"list", "sink-inputs"}).value_or("").contains("Mute: no"),
                             10000);

    player->setMute(true);
    QTRY_VERIFY_WITH_TIMEOUT(
            sound.pactl({"list", "sink-inputs"}).value_or("").contains("Mute: yes"), 10000);
}

void tst_VLCMediaPlayer::paintsPicturesInTheCanvas_data()
{
    QTest::addColumn<QString>("video");

    QTest::newRow("raw") << "/red.y4m";
    QTest::newRow("h264-mp4") << "/red.mp4";
}

void tst_VLCMediaPlayer::paintsPicturesInTheCanvas()
{
    QFETCH(QString, video);
    QWidget canvas;
    canvas.resize(320, 240);
    auto *overlay = new QLabel("over the video", &canvas);
    canvas.show();
    auto player = makePlayer();
    player->setCanvas(&canvas);
    QCOMPARE(player->canvas(), &canvas);
    SignalTrail trail(player.get());
    player->addToPlaylist({address(video)});
    player->play();

    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("loaded"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(isRed(canvas.grab().toImage().pixel(160, 200)), 10000);
    // The pictures fill the canvas beneath what it shows over them, and
    // leave its clicks to it.
    auto *surface = canvas.findChild<QWidget *>("vlcVideoSurface");
    QVERIFY(surface);
    QCOMPARE(surface->geometry(), canvas.rect());
    QCOMPARE(canvas.children().first(), surface);
    QCOMPARE(canvas.childAt(overlay->geometry().center()), overlay);
    QCOMPARE(canvas.childAt(QPoint(160, 200)), nullptr);

    // Resized, the canvas is still filled, the picture scaled with black
    // bars beside it (the video is 4:3, the canvas now 2:1).
    canvas.resize(480, 240);
    QTRY_COMPARE(surface->geometry(), canvas.rect());
    QTRY_VERIFY(isRed(canvas.grab().toImage().pixel(240, 200)));
    QCOMPARE(canvas.grab().toImage().pixel(10, 120), qRgb(0, 0, 0));

    player->setCanvasVisible(false);
    QVERIFY(!canvas.isVisible());
    player->setCanvasVisible(true);
    QVERIFY(canvas.isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("end"), 20000);
    // The output ended: the canvas shows its own background again.
    QTRY_VERIFY(!canvas.findChild<QWidget *>("vlcVideoSurface"));
}

void tst_VLCMediaPlayer::canvasCanBeUnboundOrDeleted()
{
    auto canvas = std::make_unique<QWidget>();
    canvas->resize(160, 120);
    canvas->show();
    auto player = makePlayer();
    SignalTrail trail(player.get());
    player->setCanvas(canvas.get());
    player->addToPlaylist({address("/red.y4m")});
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(canvas->findChild<QWidget *>("vlcVideoSurface"), 20000);

    // Unbound, the canvas loses the pictures; a later play still works.
    player->setCanvas(nullptr);
    QVERIFY(!canvas->findChild<QWidget *>("vlcVideoSurface"));
    QCOMPARE(player->canvas(), nullptr);
    player->stop();
    trail.take();
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("loaded"), 20000);
    QVERIFY(!canvas->findChild<QWidget *>("vlcVideoSurface"));

    // Bound again, then deleted while pictures come.
    player->setCanvas(canvas.get());
    QTRY_VERIFY_WITH_TIMEOUT(canvas->findChild<QWidget *>("vlcVideoSurface"), 10000);
    canvas.reset();
    QCOMPARE(player->canvas(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(trail.withoutPositions().contains("end"), 20000);
    player->setCanvasVisible(true);
}

void tst_VLCMediaPlayer::endOfMedia_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("reached");
    QTest::addColumn<bool>("reopened");

    QTest::newRow("well-before-the-length") << 60000 << 50000 << true;
    QTest::newRow("near-the-length") << 60000 << 58000 << false;
    QTest::newRow("length-unknown") << 0 << 5000 << false;
}

void tst_VLCMediaPlayer::endOfMedia()
{
    QFETCH(int, length);
    QFETCH(int, reached);
    QFETCH(bool, reopened);
    auto player = makePlayer();
    playStalledStream(*player, length);
    QVERIFY(!QTest::currentTestFailed());
    SignalTrail trail(player.get());
    LogCapture log;
    invoke(*player, "onPositionChanged", "int", reached);
    trail.take();

    invoke(*player, "onEnd");

    if (!reopened) {
        QCOMPARE(trail.take(),
                 (QStringList{QStringLiteral("position %1").arg(length), "end", "state 0<-1"}));
        QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
        QCOMPARE(log.count("Abnormal End"), 0);
        return;
    }
    QCOMPARE(log.count("VLCMediaPlayer::onEnd(): Abnormal End"), 1);
    QCOMPARE(player->startPosition(), reached);
    QTRY_COMPARE(requestsFor("/stalled.mp3"), 2);
    QCOMPARE(trail.take(), QStringList());
    QCOMPARE(player->playerState(), QMediaPlayer::PlayingState);

    // The reopened stream runs: it resumes where it stopped.
    invoke(*player, "onVout", "int", 1);
    QCOMPARE(trail.take(), QStringList{"resumed -1"});
    QCOMPARE(player->startPosition(), 0);

    // Ending again before the reopened stream ran is final.
    invoke(*player, "onEnd");
    QCOMPARE(log.count("VLCMediaPlayer::onEnd(): Abnormal End"), 2);
    invoke(*player, "onEnd");
    QCOMPARE(trail.take(),
             (QStringList{QStringLiteral("position %1").arg(length), "end", "state 0<-1"}));
}

void tst_VLCMediaPlayer::watchdogReopensAFrozenStream_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("reopens");

    QTest::newRow("playing") << "playing" << true;
    QTest::newRow("paused") << "paused" << false;
    QTest::newRow("stopped") << "stopped" << false;
    QTest::newRow("stopped-after-an-early-end") << "reopened-after-end" << true;
}

void tst_VLCMediaPlayer::watchdogReopensAFrozenStream()
{
    QFETCH(QString, state);
    QFETCH(bool, reopens);
    auto player = makePlayer();
    playStalledStream(*player, 60000);
    QVERIFY(!QTest::currentTestFailed());
    SignalTrail trail(player.get());
    LogCapture log;
    if (state == "paused")
        player->pause();
    if (state == "reopened-after-end") {
        // An early end reopened the stream; it moved on, then stopped.
        invoke(*player, "onPositionChanged", "int", 30000);
        invoke(*player, "onEnd");
        QTRY_COMPARE(requestsFor("/stalled.mp3"), 2);
        invoke(*player, "onPositionChanged", "int", 31000);
        invoke(*player, "onPositionChangeTimeOut");
    }
    if (state != "playing" && state != "paused")
        invoke(*player, "onStopped");
    QCOMPARE(player->playerState() == QMediaPlayer::StoppedState,
             state != "playing" && state != "paused");
    invoke(*player, "onPositionChanged", "int", 42000);
    const int requestsBefore = requestsFor("/stalled.mp3");
    trail.take();

    // The first tick sees the position move; ten more see it frozen.
    for (int tick = 0; tick < 11; ++tick)
        invoke(*player, "onPositionChangeTimeOut");
    QCOMPARE(trail.take(), QStringList());
    invoke(*player, "onPositionChangeTimeOut");

    if (!reopens) {
        for (int tick = 0; tick < 30; ++tick)
            invoke(*player, "onPositionChangeTimeOut");
        QCOMPARE(trail.take(), QStringList());
        QCOMPARE(requestsFor("/stalled.mp3"), requestsBefore);
        return;
    }
    QCOMPARE(trail.take(), QStringList{"network resumed"});
    QCOMPARE(log.count("VLCMediaPlayer::onPositionChanged2(qint64 position): timeout"), 1);
    QCOMPARE(log.count("VLCMediaPlayer::onPositionChanged2(qint64 position): network resumed"), 1);
    QTRY_COMPARE(requestsFor("/stalled.mp3"), requestsBefore + 1);
    if (state == "playing")
        QCOMPARE(player->startPosition(), 42000);

    // Frozen on, it is reopened again every eleven ticks.
    for (int tick = 0; tick < 11; ++tick)
        invoke(*player, "onPositionChangeTimeOut");
    QCOMPARE(trail.take(), QStringList{"network resumed"});
    QTRY_COMPARE(requestsFor("/stalled.mp3"), requestsBefore + 2);

    // Progress again: users hear that it runs.
    invoke(*player, "onPositionChanged", "int", 42500);
    QCOMPARE(trail.take(), QStringList{"position 42500"});
    invoke(*player, "onPositionChangeTimeOut");
    QCOMPARE(trail.take(), QStringList{"resumed -1"});
}

void tst_VLCMediaPlayer::coreErrorStopsHalfASecondLater()
{
    auto player = makePlayer();
    SignalTrail trail(player.get());
    player->addToPlaylist({address("/missing.mp3")});
    player->play();
    QCOMPARE(trail.take(), QStringList{"state 1<-0"});
    QElapsedTimer sincePlay;
    sincePlay.start();

    QTRY_VERIFY_WITH_TIMEOUT(!trail.trail().isEmpty(), 20000);
    QCOMPARE(trail.trail(), (QStringList{"state 0<-1", "error -1 Unknown Error"}));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY(sincePlay.elapsed() >= VLCMediaPlayer::errorDelayMs * 95 / 100);
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
}

QTEST_MAIN(tst_VLCMediaPlayer)
#include "tst_vlcmediaplayer.moc"
