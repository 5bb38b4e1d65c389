#include "adapter/mediaplayer/qtmediaplayer.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mediaplayertrail.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "testmedia.h"

#include <QUrl>
#include <QVideoWidget>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

const int kToneMs = 3000;
const int kBarsMs = 2000;
const int kLowRateToneMs = 10000;
const int kLowSampleRate = 22050;
const int kNotifyIntervalMs = 100;
const int kPlayTimeoutMs = 30000;
// How far the length the engine reads may be from the length encoded.
const int kLengthToleranceMs = 100;

// One step of a script, "what value": an engine report ("duration 3000",
// "position 400", "status EndOfMedia", "state 1") sent through the private
// slot the engine is connected to, or a call ("seek 2000", "rate 1.5",
// "add <path>").
void report(QtMediaPlayer &player, const QString &step)
{
    const QString what = step.section(' ', 0, 0);
    const QString value = step.section(' ', 1);
    bool delivered = true;
    if (what == "duration") {
        delivered = QMetaObject::invokeMethod(
                &player, "onDurationChanged", Q_ARG(qint64, value.toLongLong()));
    } else if (what == "position") {
        delivered = QMetaObject::invokeMethod(
                &player, "onPositionChanged", Q_ARG(qint64, value.toLongLong()));
    } else if (what == "status") {
        const QMetaEnum statuses = QMediaPlayer::staticMetaObject.enumerator(
                QMediaPlayer::staticMetaObject.indexOfEnumerator("MediaStatus"));
        bool known = false;
        const int status = statuses.keyToValue(value.toLatin1(), &known);
        QVERIFY2(known, qPrintable(step));
        delivered = QMetaObject::invokeMethod(
                &player,
                "onStatusChanged",
                Q_ARG(QMediaPlayer::MediaStatus, QMediaPlayer::MediaStatus(status)));
    } else if (what == "state") {
        delivered = QMetaObject::invokeMethod(
                &player,
                "onStateChanged",
                Q_ARG(QMediaPlayer::State, QMediaPlayer::State(value.toInt())));
    } else if (what == "seek") {
        player.seek(value.toLongLong());
    } else if (what == "rate") {
        player.setPlaybackRate(value.toDouble());
    } else if (what == "add") {
        player.addToPlaylist({value});
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
    QVERIFY2(delivered, qPrintable(step));
}

// Whether the canvas shows the colour bars: yellow in the second of the seven
// bars, blue in the last.
bool showsColourBars(QWidget &canvas)
{
    const QImage picture = canvas.grab().toImage();
    const int y = picture.height() / 4;
    const QColor second = picture.pixelColor(picture.width() * 3 / 14, y);
    const QColor last = picture.pixelColor(picture.width() * 13 / 14, y);
    return second.red() > 200 && second.green() > 200 && second.blue() < 60 && last.red() < 60
           && last.green() < 60 && last.blue() > 200;
}

// The positions of the trail, in order.
QList<qint64> positions(const MediaPlayerTrail &trail)
{
    QList<qint64> values;
    for (const QString &entry : trail.filtered("position "))
        values << entry.section(' ', 1).toLongLong();
    return values;
}

} // namespace

// The player on Qt Multimedia: real files played by the GStreamer engine, and
// the engine's reports given to it directly where a real engine cannot be
// made to send them.
class tst_QtMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsToEnd_data();
    void playsToEnd();
    void addressLoads();
    void playsOnAfterThePauseAtItsLoad_data();
    void playsOnAfterThePauseAtItsLoad();
    void eachMediaLoads_data();
    void eachMediaLoads();
    void errorOncePerMedia_data();
    void errorOncePerMedia();
    void engineReports_data();
    void engineReports();
    void seekWaitsForTheEngine();
    void seekRetries_data();
    void seekRetries();
    void playlistEntries_data();
    void playlistEntries();
    void rateAtEachBuffering();
    void canvasFollowsItsWidget();
    void names();

private:
    // A player on the tone, playing and then paused, its media buffered.
    std::unique_ptr<QtMediaPlayer> pausedOnTone();

    SoundServer m_sound;
    QString m_tone;
    QString m_lowRateMp3;
    QString m_bars;
    QString m_undecodable;
    QString m_notMedia;
    QString m_list;
    HttpServer m_server;
};

void tst_QtMediaPlayer::initTestCase()
{
    // The engine's sound goes to a speaker of a real sound server.
    QVERIFY2(m_sound.start({{"speaker", "Speaker"}}), qPrintable(m_sound.errorString()));
    m_sound.useInThisProcess();
    const QString dir = TestEnvironment::freshDir("media");
    m_tone = TestMedia::writeTone(dir + "/tone.wav", kToneMs);
    m_lowRateMp3 = TestMedia::writeToneMp3(dir + "/tone.mp3", kLowRateToneMs, kLowSampleRate);
    QVERIFY(!m_lowRateMp3.isEmpty());
    m_bars = TestMedia::writeColourBars(dir + "/colour bars.webm", kBarsMs);
    QVERIFY(!m_tone.isEmpty());
    QVERIFY(!m_bars.isEmpty());
    // A WebM whose video the engine has no decoder for.
    QByteArray webm = TestEnvironment::readFile(m_bars);
    QVERIFY(webm.contains("V_VP8"));
    m_undecodable
            = TestEnvironment::writeFile(dir + "/undecodable.webm", webm.replace("V_VP8", "V_QQ9"));
    m_notMedia = TestEnvironment::writeFile(dir + "/notes.mp4", "these are not pictures\n");
    m_list = TestEnvironment::writeFile(dir + "/lesson.M3U",
                                        (m_bars + "\n" + m_tone + "\n").toUtf8());
    const QByteArray tone = TestEnvironment::readFile(m_tone);
    m_server.route("/media/tone.wav", [tone](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = tone;
        response.headers << qMakePair(QByteArray("Content-Type"), QByteArray("audio/x-wav"));
        return response;
    });
    QVERIFY(m_server.listen());
}

std::unique_ptr<QtMediaPlayer> tst_QtMediaPlayer::pausedOnTone()
{
    auto player = std::make_unique<QtMediaPlayer>();
    player->setNotifyInterval(kNotifyIntervalMs);
    player->addToPlaylist({m_tone});
    player->play();
    QSignalSpy positions(player.get(), &MediaPlayer::signal_positionChanged);
    if (!QTest::qWaitFor([&] { return player->buffered() && !positions.isEmpty(); },
                         kPlayTimeoutMs))
        return nullptr;
    player->pause();
    if (!QTest::qWaitFor([&] { return player->playerState() == QMediaPlayer::PausedState; },
                         kPlayTimeoutMs))
        return nullptr;
    return player;
}

void tst_QtMediaPlayer::playsToEnd_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<bool>("video");

    QTest::newRow("tone") << m_tone << kToneMs << false;
    QTest::newRow("colour-bars") << m_bars << kBarsMs << true;
}

void tst_QtMediaPlayer::playsToEnd()
{
    QFETCH(QString, media);
    QFETCH(int, lengthMs);
    QFETCH(bool, video);
    QWidget canvas;
    canvas.resize(320, 240);
    canvas.show();
    QtMediaPlayer player;
    MediaPlayerTrail trail(&player);
    if (video)
        player.setCanvas(&canvas);
    player.setNotifyInterval(kNotifyIntervalMs);
    player.setVolume(40);
    player.addToPlaylist({media});
    player.setPlaylistIndex(0);
    QCOMPARE(player.currentMediaUrl(), QUrl::fromLocalFile(media).toString());

    player.play();

    QTRY_VERIFY_WITH_TIMEOUT(player.buffered(), kPlayTimeoutMs);
    const qint64 length = player.duration();
    QVERIFY2(qAbs(length - lengthMs) <= kLengthToleranceMs, qPrintable(QString::number(length)));
    if (video)
        QTRY_VERIFY_WITH_TIMEOUT(showsColourBars(canvas), kPlayTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(trail.trail().contains("end"), kPlayTimeoutMs);
    QTRY_COMPARE(player.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(trail.filtered("state"), QStringList({"state 1<-0", "state 0<-1"}));
    QCOMPARE(trail.filtered("loaded"), QStringList{"loaded"});
    QVERIFY(trail.filtered("duration").contains(QStringLiteral("duration %1").arg(length)));
    QCOMPARE(trail.filtered("end"), QStringList{"end"});
    QCOMPARE(trail.filtered("error"), QStringList());
    const QList<qint64> reported = positions(trail);
    QVERIFY2(reported.size() >= 3, qPrintable(trail.trail().join(", ")));
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QVERIFY(reported.first() > 0);
    QVERIFY(reported.last() <= length);
    // Ended: the position is the start until it plays again.
    QCOMPARE(player.position(), qint64(0));
}

// An address loads from a server and becomes playable. Playing it to its
// end is left out: the engine's pipeline now and then stays paused after
// buffering a loopback stream, whatever the player does.
void tst_QtMediaPlayer::addressLoads()
{
    QtMediaPlayer player;
    MediaPlayerTrail trail(&player);
    const QString address = m_server.url("/media/tone.wav").toString();
    m_server.clearRequests();

    player.addToPlaylist({address});
    player.play();

    QTRY_VERIFY_WITH_TIMEOUT(player.buffered(), kPlayTimeoutMs);
    QCOMPARE(player.currentMediaUrl(), address);
    QCOMPARE(trail.filtered("loaded"), QStringList{"loaded"});
    QVERIFY(qAbs(player.duration() - kToneMs) <= kLengthToleranceMs);
    QCOMPARE(player.playerState(), QMediaPlayer::PlayingState);
    QVERIFY(!m_server.requests("/media/tone.wav").isEmpty());
    player.stop();
    QTRY_COMPARE(player.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(trail.filtered("error"), QStringList());
}

void tst_QtMediaPlayer::playsOnAfterThePauseAtItsLoad_data()
{
    QTest::addColumn<QString>("media");

    QTest::newRow("tone") << m_tone;
    // As the demonstration's document: MPEG-2 frames without a length tag,
    // whose length the engine only estimates once it plays.
    QTest::newRow("mp3-22kHz") << m_lowRateMp3;
}

// The views' preload: the media plays muted, is paused once loaded, and
// then played by the user: it plays on, on the speaker.
void tst_QtMediaPlayer::playsOnAfterThePauseAtItsLoad()
{
    QFETCH(QString, media);
    QtMediaPlayer player;
    player.setNotifyInterval(kNotifyIntervalMs);
    const QMetaObject::Connection pauseAtLoad
            = connect(&player, &MediaPlayer::signal_loaded, &player, &QtMediaPlayer::pause);
    QSignalSpy loaded(&player, &MediaPlayer::signal_loaded);
    player.addToPlaylist({media});
    player.play();
    player.setMute(true);
    QVERIFY(loaded.wait(kPlayTimeoutMs));
    QTRY_COMPARE(player.playerState(), QMediaPlayer::PausedState);
    disconnect(pauseAtLoad);
    const qint64 pausedAt = player.position();

    player.setMute(false);
    player.play();

    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= pausedAt + 1000, kPlayTimeoutMs);
    QVERIFY(player.duration() > 0);
    QVERIFY(m_sound.pactl({"list", "sink-inputs"}).value_or("").contains("Corked: no"));
}

void tst_QtMediaPlayer::eachMediaLoads_data()
{
    QTest::addColumn<bool>("pausedAtLoad");

    QTest::newRow("first-playing") << false;
    // As the views' preload leaves a document.
    QTest::newRow("first-paused-at-its-load") << true;
}

// A second document given to the player before the first has ended is
// loaded in its turn: the views wait for it before they show it.
void tst_QtMediaPlayer::eachMediaLoads()
{
    QFETCH(bool, pausedAtLoad);
    QtMediaPlayer player;
    MediaPlayerTrail trail(&player);
    player.setNotifyInterval(kNotifyIntervalMs);
    player.setMute(true);
    // The longest of the media, so that it is far from its end.
    player.addToPlaylist({m_lowRateMp3});
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(trail.filtered("loaded").size(), 1, kPlayTimeoutMs);
    if (pausedAtLoad) {
        player.pause();
        QTRY_COMPARE(player.playerState(), QMediaPlayer::PausedState);
    }

    player.addToPlaylist({m_tone});
    player.play();

    QTRY_COMPARE_WITH_TIMEOUT(trail.filtered("loaded").size(), 2, kPlayTimeoutMs);
    QCOMPARE(player.currentMediaUrl(), QUrl::fromLocalFile(m_tone).toString());
    QCOMPARE(trail.filtered("error"), QStringList());
}

void tst_QtMediaPlayer::errorOncePerMedia_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing-file") << TestEnvironment::root() + "/media/missing.mp4"
                                  << "error 1 'mediaNetworkError'";
    QTest::newRow("not-media") << m_notMedia << "error 1 'mediaNetworkError'";
    QTest::newRow("no-decoder") << m_undecodable << "error 2 'mediaFileError'";
    QTest::newRow("address-not-found")
            << m_server.url("/media/gone.wav").toString() << "error 1 'mediaNetworkError'";
}

void tst_QtMediaPlayer::errorOncePerMedia()
{
    QFETCH(QString, media);
    QFETCH(QString, error);
    QtMediaPlayer player;
    MediaPlayerTrail trail(&player);
    LogCapture log;

    for (int round = 1; round <= 2; ++round) {
        player.addToPlaylist({media});
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(trail.filtered("error").size(), round, kPlayTimeoutMs);
        QTRY_COMPARE(player.playerState(), QMediaPlayer::StoppedState);
        // The engine's further reports of the same failed media say nothing.
        report(player, "status InvalidMedia");
        report(player, "status NoMedia");
        QCOMPARE(trail.filtered("error").size(), round);
    }

    QCOMPARE(trail.filtered("error"), QStringList({error, error}));
    QCOMPARE(trail.filtered("loaded"), QStringList());
    QCOMPARE(trail.filtered("end"), QStringList());
    QVERIFY(log.contains("QtMediaPlayer::checkError:"));
}

void tst_QtMediaPlayer::engineReports_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("end-without-position")
            << QStringList{"duration 3000", "status EndOfMedia"} << QStringList{"duration 3000"};
    QTest::newRow("end-after-position") << QStringList{"duration 3000",
                                                       "position 400",
                                                       "status EndOfMedia",
                                                       "status EndOfMedia"}
                                        << QStringList{"duration 3000", "position 400", "end"};
    QTest::newRow("no-position-before-duration")
            << QStringList{"position 400", "duration 3000", "position 0", "position 500"}
            << QStringList{"duration 3000", "position 500"};
    QTest::newRow("position-past-the-end")
            << QStringList{"duration 3000", "position 3001", "position 3000"}
            << QStringList{"duration 3000", "position 3000"};
    QTest::newRow("negative-duration-before-position")
            << QStringList{"duration -1", "duration 2000", "position 10", "duration -1"}
            << QStringList{"duration 2000", "position 10", "duration -1"};
    QTest::newRow("loaded-once-until-end")
            << QStringList{"duration 3000",
                           "status LoadedMedia",
                           "status BufferedMedia",
                           "add /tmp/a.mp4",
                           "status LoadedMedia",
                           "status EndOfMedia",
                           "duration 2000",
                           "status BufferedMedia"}
            << QStringList{"duration 3000", "loaded", "duration 2000", "loaded"};
    // Buffered is not yet started: loaded once the engine knows the length
    // or has moved.
    QTest::newRow("loaded-once-started-by-length")
            << QStringList{"status BufferedMedia", "position 0", "duration 30067"}
            << QStringList{"duration 30067", "loaded"};
    QTest::newRow("loaded-once-started-by-position")
            << QStringList{"status LoadedMedia", "position 0", "position 40"}
            << QStringList{"loaded"};
    QTest::newRow("states-only-on-change")
            << QStringList{"state 1", "state 1", "state 2", "state 0", "state 0"}
            << QStringList{"state 1<-0", "state 2<-1", "state 0<-2"};
    QTest::newRow("seek-below-zero")
            << QStringList{"duration 3000", "seek -5"} << QStringList{"duration 3000"};
    QTest::newRow("seek-past-the-end") << QStringList{"duration 3000", "seek 13000"}
                                       << QStringList{"duration 3000", "position 3000"};
    // Not buffered: the target waits, and the engine's positions are not
    // passed on meanwhile.
    QTest::newRow("seek-waits-for-buffered-media")
            << QStringList{"duration 3000", "seek 2000", "position 100", "position 200"}
            << QStringList{"duration 3000", "position 2000"};
    QTest::newRow("no-error-no-report")
            << QStringList{"status InvalidMedia", "status NoMedia"} << QStringList();
}

void tst_QtMediaPlayer::engineReports()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, expected);
    QtMediaPlayer player;
    MediaPlayerTrail trail(&player);

    for (const QString &step : script)
        report(player, step);

    QCOMPARE(trail.trail(), expected);
}

void tst_QtMediaPlayer::seekWaitsForTheEngine()
{
    std::unique_ptr<QtMediaPlayer> player = pausedOnTone();
    QVERIFY(player);
    MediaPlayerTrail trail(player.get());
    const qint64 target = 2000;

    player->seek(target);

    QCOMPARE(trail.take(), QStringList{"position 2000"});
    QCOMPARE(player->position(), target);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(!positions(trail).isEmpty(), kPlayTimeoutMs);
    // The first position passed on is the engine's after the seek.
    QVERIFY2(positions(trail).first() >= target - 1000, qPrintable(trail.trail().join(", ")));
    QVERIFY(player->position() >= target - 1000);
    QTRY_VERIFY_WITH_TIMEOUT(trail.trail().contains("end"), kPlayTimeoutMs);
}

void tst_QtMediaPlayer::seekRetries_data()
{
    QTest::addColumn<QList<qint64>>("reports");
    QTest::addColumn<QStringList>("expected");

    // The engine lands near the target: the seek is done.
    QTest::newRow("lands-within-a-second")
            << QList<qint64>{1100, 1200} << QStringList{"position 2000", "position 1200"};
    // Five engine seeks, then positions follow the engine again.
    QTest::newRow("never-follows") << QList<qint64>{100, 100, 100, 100, 100, 100, 200}
                                   << QStringList{"position 2000", "position 200"};
    QTest::newRow("follows-at-the-fifth") << QList<qint64>{100, 100, 100, 100, 1900, 1950}
                                          << QStringList{"position 2000", "position 1950"};
}

void tst_QtMediaPlayer::seekRetries()
{
    QFETCH(QList<qint64>, reports);
    QFETCH(QStringList, expected);
    std::unique_ptr<QtMediaPlayer> player = pausedOnTone();
    QVERIFY(player);
    QVERIFY(player->buffered());
    MediaPlayerTrail trail(player.get());
    player->seek(2000);

    // One after another, before the engine's own reports of the seeks come.
    for (qint64 position : reports)
        report(*player, QStringLiteral("position %1").arg(position));

    QCOMPARE(trail.trail(), expected);
}

void tst_QtMediaPlayer::playlistEntries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // empty: a list of one
    QTest::addColumn<QString>("logged"); // empty: nothing to look for

    const QString tone = QUrl::fromLocalFile(m_tone).toString();
    const QString address = QStringLiteral("http://127.0.0.1:9/a.mp3?lesson=7&token=s3cret");
    QTest::newRow("file") << QStringList{m_tone} << tone << ""
                          << "";
    QTest::newRow("play-list-file")
            << QStringList{m_list} << QUrl::fromLocalFile(m_bars).toString() << tone << "";
    QTest::newRow("address-logged-without-its-token")
            << QStringList{address} << address << ""
            << "QtMediaPlayer::addToPlaylist(): http://127.0.0.1:9/a.mp3?lesson=7&token=***";
    QTest::newRow("bad-address-skipped") << QStringList{"http://[::1", m_tone} << tone << ""
                                         << "";
}

void tst_QtMediaPlayer::playlistEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, logged);
    QtMediaPlayer player;
    player.addToPlaylist({m_bars, m_bars, m_bars});
    LogCapture log;

    player.addToPlaylist(entries);

    player.setPlaylistIndex(0);
    QTRY_COMPARE(player.currentMediaUrl(), first);
    player.setPlaylistIndex(1);
    QCOMPARE(player.currentMediaUrl(), second);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(log.messages().join('\n')));
    QVERIFY(!log.contains("s3cret"));
}

void tst_QtMediaPlayer::rateAtEachBuffering()
{
    QtMediaPlayer player;
    LogCapture log;
    const QString applied = QStringLiteral("set playback rate in buffered status 1.5");

    for (const char *step : {"rate 1.5", "status BufferedMedia", "status BufferedMedia"})
        report(player, step);
    QCOMPARE(log.count(applied), 2);

    // On the real engine, from the rate asked for before playing.
    log.clear();
    player.setNotifyInterval(kNotifyIntervalMs);
    player.addToPlaylist({m_tone});
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.buffered(), kPlayTimeoutMs);
    QVERIFY(log.count(applied) >= 1);
}

void tst_QtMediaPlayer::canvasFollowsItsWidget()
{
    auto player = std::make_unique<QtMediaPlayer>();
    auto canvas = std::make_unique<QWidget>();
    canvas->resize(320, 180);
    canvas->show(); // a hidden widget gets its resize events only when shown

    player->setCanvas(canvas.get());
    QPointer<QVideoWidget> video = canvas->findChild<QVideoWidget *>();
    QVERIFY(video);
    QCOMPARE(video->geometry(), QRect(0, 0, 320, 180));
    canvas->resize(640, 360);
    QCOMPARE(video->geometry(), QRect(0, 0, 640, 360));
    player->setCanvas(canvas.get());
    QCOMPARE(canvas->findChild<QVideoWidget *>(), video.data());
    player->setCanvasVisible(true);
    QVERIFY(canvas->isVisible());
    player->setCanvasVisible(false);
    QVERIFY(!canvas->isVisible());

    QWidget other;
    other.resize(100, 50);
    other.show();
    player->setCanvas(&other);
    QVERIFY(!video);
    QCOMPARE(other.findChild<QVideoWidget *>()->geometry(), QRect(0, 0, 100, 50));
    canvas->resize(10, 10); // no longer followed
    QCOMPARE(player->canvas(), &other);

    // The canvas goes first, taking its video widget with it.
    player->setCanvas(canvas.get());
    canvas.reset();
    QCOMPARE(player->canvas(), nullptr);
    QCOMPARE(other.findChild<QVideoWidget *>(), nullptr);
    player->addToPlaylist({m_bars});
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->buffered(), kPlayTimeoutMs);
    player.reset();
}

void tst_QtMediaPlayer::names()
{
    QtMediaPlayer player;

    QCOMPARE(player.playerName(), QStringLiteral("Qt"));
    QVERIFY(player.isName("Qt"));
    QVERIFY(player.isName(QString()));
    QVERIFY(!player.isName("QT"));
    QVERIFY(!player.isName("VLC"));
    player.setVolume(30);
    QCOMPARE(player.getVolume(), 100);
    QVERIFY(player.isValid());
    QVERIFY(!player.needDownload());
    QCOMPARE(player.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(player.currentMediaUrl(), QString());
}

QTEST_MAIN(tst_QtMediaPlayer)
#include "tst_qtmediaplayer.moc"
