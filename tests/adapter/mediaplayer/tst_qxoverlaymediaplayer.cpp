#include "adapter/mediaplayer/qxoverlaymediaplayer.h"

#include "clientcontext.h"
#include "controller/LessonCoursewareDownloader.h"
#include "httpserver.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "testenvironment.h"
#include "utils/download/bigfiledownloader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kListPath = QStringLiteral("/file/get/clilistlessondoc");
const int kDownloadTimeoutMs = 20000;

// The media engine's overlay object: it plays nothing, records what it is
// asked and reports the progress the test sets.
class TestOverlayEngine : public QxOverlayEngine
{
public:
    int startOverlayFile(QxOverlayFileConfig *config) override
    {
        startedPaths << QString::fromUtf8(config->path);
        startedRates << config->rate;
        return nextId > 0 ? nextId++ : nextId;
    }
    void stopOverlayFile(int overlayId) override { stopped << overlayId; }
    void seekOverlayFile(int overlayId, float position) override
    {
        seeks << qMakePair(overlayId, position);
    }
    void updateOverlayFile(int overlayId, QxOverlayFileConfig *config) override
    {
        updates << qMakePair(overlayId, config->volume);
    }
    void pauseOverlayFile(int overlayId) override { paused << overlayId; }
    void resumeOverlayFile(int overlayId) override { resumed << overlayId; }
    void getOverlayFileProgress(int overlayId, QxOverlayFileProgress *record) override
    {
        polls << clock.elapsed();
        polledIds << overlayId;
        *record = progress;
    }

    // The id the next start returns; 0 or less refuses the file.
    int nextId = 7;
    QxOverlayFileProgress progress{};
    QStringList startedPaths;
    QList<float> startedRates;
    QList<int> stopped;
    QList<QPair<int, float>> seeks;
    QList<QPair<int, float>> updates;
    QList<int> paused;
    QList<int> resumed;
    QList<qint64> polls;
    QList<int> polledIds;
    QElapsedTimer clock;
};

struct PlayerSignals
{
    explicit PlayerSignals(QxOverlayMediaPlayer *player)
        : downloading(player, &MediaPlayer::signal_downloadingMedia)
        , downloaded(player, &MediaPlayer::signal_mediaDownloaded)
        , failed(player, &MediaPlayer::signal_mediaDownloadError)
        , loaded(player, &MediaPlayer::signal_loaded)
        , durations(player, &MediaPlayer::signal_durationChanged)
        , positions(player, &MediaPlayer::signal_positionChanged)
        , states(player, &MediaPlayer::signal_playStateChanged)
        , ends(player, &MediaPlayer::signal_playEnd)
        , errors(player, &MediaPlayer::signal_error)
    {}

    QSignalSpy downloading;
    QSignalSpy downloaded;
    QSignalSpy failed;
    QSignalSpy loaded;
    QSignalSpy durations;
    QSignalSpy positions;
    QSignalSpy states;
    QSignalSpy ends;
    QSignalSpy errors;
};

} // namespace

// The overlay player over the real media cache of the test's home, files
// served on the loopback and the lesson courseware downloader, with a test
// engine in place of the media engine's overlay object.
class tst_QxOverlayMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void answersAsTheProxy();
    void cachedMediaIsReadyAtOnce_data();
    void cachedMediaIsReadyAtOnce();
    void linkFile_data();
    void linkFile();
    void localPaths_data();
    void localPaths();
    void downloadsIntoTheCache_data();
    void downloadsIntoTheCache();
    void failedDownload();
    void waitsForTheCoursewareDownload();
    void playsThroughTheEngine();
    void stopEndsPlay();
    void engineRefusesTheFile();
    void pollsAtLeastEvery100ms();
    void muteAndSeek();

private:
    QString url(const QString &name)
    {
        return m_loopback.server().url("/media/" + name).toString();
    }
    QString localMedia(const QString &name);
    QStringList mediaRequests();
    std::unique_ptr<QxOverlayMediaPlayer> playingPlayer(TestOverlayEngine *engine);

    LoopbackContext m_loopback;
    QString m_cache;
    QString m_local;
};

void tst_QxOverlayMediaPlayer::initTestCase()
{
    QVERIFY(QDir().mkpath(TestEnvironment::root() + "/home/.local/share"));
    QVERIFY(m_loopback.listen());
    ClientContext *context = m_loopback.reset();
    context->currentUser
            = UserManager::soleInstance->addSelf(R"({"id":"t1","type":"teacher","token":"tk"})");
    QVERIFY(context->currentUser);
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"L9"})"));
    context->currentClass->setParent(context);
    BigFileDownloader::setStopWaitMs(10000);
    qRegisterMetaType<QMediaPlayer::State>("QMediaPlayer::State");
}

void tst_QxOverlayMediaPlayer::init()
{
    QVERIFY(StandardPath::getAppDataSubDir(QStringLiteral("media"), m_cache));
    QVERIFY(QDir(m_cache).removeRecursively());
    QVERIFY(QDir().mkpath(m_cache));
    m_local = TestEnvironment::freshDir("local");
    m_loopback.server().clearRequests();
}

void tst_QxOverlayMediaPlayer::cleanup()
{
    LessonCoursewareDownloader::instance()->stop(true);
}

QString tst_QxOverlayMediaPlayer::localMedia(const QString &name)
{
    return TestEnvironment::writeFile(m_local + "/" + name, "local media");
}

QStringList tst_QxOverlayMediaPlayer::mediaRequests()
{
    QStringList paths;
    for (const HttpServer::Request &request : m_loopback.server().requests()) {
        if (request.path.startsWith(QLatin1String("/media/")))
            paths << request.path.mid(7);
    }
    return paths;
}

// A player playing a local file through engine, its poll at 100 ms.
std::unique_ptr<QxOverlayMediaPlayer>
tst_QxOverlayMediaPlayer::playingPlayer(TestOverlayEngine *engine)
{
    auto player = std::make_unique<QxOverlayMediaPlayer>();
    player->setOverlayEngine(engine);
    player->setNotifyInterval(100);
    player->addToPlaylist({localMedia("tone.mp3")});
    player->play();
    return player;
}

void tst_QxOverlayMediaPlayer::answersAsTheProxy()
{
    const std::unique_ptr<MediaPlayer> player(MediaPlayer::createPlayer("QxOverlay"));

    QCOMPARE(player->metaObject()->className(), "QxOverlayMediaPlayer");
    auto *proxy = qobject_cast<IQxOverlayPlayProxy *>(player.get());
    QVERIFY(proxy);
    QCOMPARE(player->qt_metacast("IQxOverlayPlayProxy"), static_cast<void *>(proxy));
    QVERIFY(player->needDownload());
    QVERIFY(!player->isMediaReady());
    QVERIFY(player->isName("QxOverlay"));
    QVERIFY(!player->isName("qxoverlay"));
}

void tst_QxOverlayMediaPlayer::cachedMediaIsReadyAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    QTest::newRow("mp3-in-capitals") << "song.MP3"
                                     << "mp3";
    QTest::newRow("mp3") << "song.mp3"
                         << "mp3";
    QTest::newRow("m4a-is-mp4") << "song.m4a"
                                << "mp4";
    QTest::newRow("query-after-mp3") << "song.mp3?v=2"
                                     << "mp4";
}

// A complete file of the cache, under the names of the media's kind, is
// taken without a download.
void tst_QxOverlayMediaPlayer::cachedMediaIsReadyAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QString media = url(name);
    const QString complete = QStringLiteral("%1/s_%2.%3").arg(m_cache, computeMD5(media), kind);
    TestEnvironment::writeFile(complete, "cached");
    QxOverlayMediaPlayer player;
    PlayerSignals spies(&player);

    player.addToPlaylist({media, url("ignored.mp3")});

    QVERIFY(player.isMediaReady());
    QCOMPARE(player.currentMediaUrl(), complete);
    QCOMPARE(QxOverlayMediaPlayer::completeFilePath(m_cache, media), complete);
    QCOMPARE(QxOverlayMediaPlayer::downloadFilePath(m_cache, media),
             QStringLiteral("%1/%2.%3").arg(m_cache, computeMD5(media), kind));
    QCoreApplication::processEvents();
    QCOMPARE(spies.downloading.count() + spies.downloaded.count() + spies.failed.count(), 0);
    QCOMPARE(mediaRequests(), QStringList());
}

void tst_QxOverlayMediaPlayer::linkFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("linked");

    QTest::newRow("path") << "" << true;
    QTest::newRow("path-ended-by-nul") << QString(QChar(0)) + "junk" << true;
    QTest::newRow("untrimmed-newline") << "\n" << false;
}

// A link file names a copy made elsewhere, used while it exists; the
// complete file is not needed then.
void tst_QxOverlayMediaPlayer::linkFile()
{
    QFETCH(QString, suffix);
    QFETCH(bool, linked);
    const QString copy = localMedia("copy.mp4");
    const QString media = url("lesson.mp4");
    m_loopback.server().route("/media/lesson.mp4", 200, "downloaded", "video/mp4");
    TestEnvironment::writeFile(QxOverlayMediaPlayer::linkFilePath(m_cache, media),
                               (copy + suffix).toLatin1());
    QxOverlayMediaPlayer player;
    PlayerSignals spies(&player);

    player.addToPlaylist({media});

    QCOMPARE(player.isMediaReady(), linked);
    QCOMPARE(spies.downloading.count(), linked ? 0 : 1);
    if (linked) {
        QCOMPARE(player.currentMediaUrl(), copy);
        return;
    }
    QVERIFY(spies.downloaded.wait(kDownloadTimeoutMs));
    QCOMPARE(player.currentMediaUrl(), QxOverlayMediaPlayer::completeFilePath(m_cache, media));
}

void tst_QxOverlayMediaPlayer::localPaths_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("exists");

    QTest::newRow("existing-file") << "tone.mp3" << true;
    QTest::newRow("missing-file") << "/nowhere/tone.mp3" << false;
    QTest::newRow("other-scheme") << "ftp://127.0.0.1/tone.mp3" << false;
}

// Anything but http and https is a local path: ready at once, with an empty
// play list when there is no such file, so that play() does nothing.
void tst_QxOverlayMediaPlayer::localPaths()
{
    QFETCH(QString, entry);
    QFETCH(bool, exists);
    const QString path = exists ? localMedia(entry) : entry;
    TestOverlayEngine engine;
    QxOverlayMediaPlayer player;
    player.setOverlayEngine(&engine);
    PlayerSignals spies(&player);

    player.addToPlaylist({path});
    player.play();

    QVERIFY(player.isMediaReady());
    QCOMPARE(player.currentMediaUrl(), exists ? path : QString());
    QCOMPARE(engine.startedPaths, exists ? QStringList{path} : QStringList());
    QCOMPARE(player.playerState(),
             exists ? QMediaPlayer::PlayingState : QMediaPlayer::StoppedState);
    QCOMPARE(spies.downloading.count(), 0);

    // An empty list is ready too, with nothing to play.
    player.addToPlaylist({});
    QVERIFY(player.isMediaReady());
    QCOMPARE(player.currentMediaUrl(), QString());
}

void tst_QxOverlayMediaPlayer::downloadsIntoTheCache_data()
{
    QTest::addColumn<QByteArray>("leftOver");

    QTest::newRow("nothing-cached") << QByteArray();
    QTest::newRow("unfinished-file-left") << QByteArray("half a file");
}

// A media not in the cache is downloaded from the start and named complete;
// the play list stays empty until then.
void tst_QxOverlayMediaPlayer::downloadsIntoTheCache()
{
    QFETCH(QByteArray, leftOver);
    const QByteArray body = QByteArray("media bytes ").repeated(4000);
    m_loopback.server().route("/media/new.mp3", 200, body, "audio/mpeg");
    const QString media = url("new.mp3");
    const QString inProgress = QxOverlayMediaPlayer::downloadFilePath(m_cache, media);
    if (!leftOver.isEmpty())
        TestEnvironment::writeFile(inProgress, leftOver);
    TestOverlayEngine engine;
    QxOverlayMediaPlayer player;
    player.setOverlayEngine(&engine);
    PlayerSignals spies(&player);

    player.addToPlaylist({media});

    QCOMPARE(spies.downloading.count(), 1);
    QVERIFY(!player.isMediaReady());
    QCOMPARE(player.currentMediaUrl(), QString());
    player.play();
    QVERIFY(engine.startedPaths.isEmpty());
    QVERIFY(spies.downloaded.wait(kDownloadTimeoutMs));
    const QString complete = QxOverlayMediaPlayer::completeFilePath(m_cache, media);
    QVERIFY(player.isMediaReady());
    QCOMPARE(player.currentMediaUrl(), complete);
    QCOMPARE(TestEnvironment::readFile(complete), body);
    QVERIFY(!QFile::exists(inProgress));
    QCOMPARE(mediaRequests(), QStringList{"new.mp3"});
    QCOMPARE(spies.failed.count(), 0);

    // Now cached: a second player takes it without asking the server.
    QxOverlayMediaPlayer second;
    second.addToPlaylist({media});
    QVERIFY(second.isMediaReady());
    QCOMPARE(mediaRequests(), QStringList{"new.mp3"});
}

void tst_QxOverlayMediaPlayer::failedDownload()
{
    m_loopback.server().route("/media/gone.mp4", 404, "no", "text/plain");
    const QString media = url("gone.mp4");
    QxOverlayMediaPlayer player;
    PlayerSignals spies(&player);

    player.addToPlaylist({media});

    QVERIFY(spies.failed.wait(kDownloadTimeoutMs));
    QCOMPARE(spies.failed.first().at(0).toInt(), int(BigFileDownloader::TransferFailed));
    QVERIFY(!spies.failed.first().at(1).toString().isEmpty());
    QCOMPARE(spies.downloaded.count(), 0);
    QVERIFY(!player.isMediaReady());
    QVERIFY(!QFile::exists(QxOverlayMediaPlayer::completeFilePath(m_cache, media)));
}

// While the lesson courseware downloader fetches the media, the player waits
// for that download instead of starting its own; asked for another media
// meanwhile, it no longer listens to it.
void tst_QxOverlayMediaPlayer::waitsForTheCoursewareDownload()
{
    const QString lessonMedia = url("lesson.mp4");
    const QByteArray lessonBody = QByteArray(1000, 'l');
    m_loopback.server().route("/media/lesson.mp4", [lessonBody](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = lessonBody;
        response.repeat = 30;
        response.chunkDelayMs = 50;
        return response;
    });
    m_loopback.server().route("/media/other.mp3", 200, "other media", "audio/mpeg");
    const QByteArray list
            = QJsonDocument(
                      QJsonObject{{"status", 1},
                                  {"data",
                                   QJsonArray{QJsonObject{{"attach_convert_url", lessonMedia}}}}})
                      .toJson(QJsonDocument::Compact);
    m_loopback.server().route(kListPath, 200, list);
    LessonCoursewareDownloader *lesson = LessonCoursewareDownloader::instance();
    lesson->start();
    QTRY_COMPARE(mediaRequests(), QStringList{"lesson.mp4"});
    QCOMPARE(lesson->downloadingFile(), lessonMedia);

    QxOverlayMediaPlayer waiting;
    PlayerSignals waitingSpies(&waiting);
    waiting.addToPlaylist({lessonMedia});
    QxOverlayMediaPlayer switching;
    PlayerSignals switchingSpies(&switching);
    switching.addToPlaylist({lessonMedia});
    switching.addToPlaylist({url("other.mp3")});

    QCOMPARE(waitingSpies.downloading.count(), 1);
    QCOMPARE(switchingSpies.downloading.count(), 2);
    QVERIFY(switchingSpies.downloaded.wait(kDownloadTimeoutMs));
    QVERIFY(waitingSpies.downloaded.wait(kDownloadTimeoutMs));
    const QString lessonComplete = QxOverlayMediaPlayer::completeFilePath(m_cache, lessonMedia);
    QCOMPARE(waiting.currentMediaUrl(), lessonComplete);
    QCOMPARE(TestEnvironment::readFile(lessonComplete), lessonBody.repeated(30));
    QCOMPARE(mediaRequests(), (QStringList{"lesson.mp4", "other.mp3"}));
    QTRY_VERIFY(lesson->downloadingFile().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(switchingSpies.downloaded.count(), 1);
    QCOMPARE(switching.currentMediaUrl(),
             QxOverlayMediaPlayer::completeFilePath(m_cache, url("other.mp3")));
}

// Play, pause and resume go to the overlay; the first progress saying
// started loads the media, and the end stops it and forgets it.
void tst_QxOverlayMediaPlayer::playsThroughTheEngine()
{
    TestOverlayEngine engine;
    auto player = std::make_unique<QxOverlayMediaPlayer>();
    player->setOverlayEngine(&engine);
    player->setNotifyInterval(100);
    const QString file = localMedia("tone.mp3");
    player->addToPlaylist({file});
    player->setStartPosition(1500);
    PlayerSignals spies(player.get());

    player->play();
    QCOMPARE(engine.startedPaths, QStringList{file});
    QCOMPARE(engine.startedRates, QList<float>{100.0F});
    QCOMPARE(player->playerState(), QMediaPlayer::PlayingState);
    QCOMPARE(spies.states.count(), 1);
    QVERIFY(!player->buffered());

    engine.progress.length = 4.0F;
    engine.progress.position = 0.5F;
    engine.progress.started = 1;
    QVERIFY(spies.loaded.wait());
    QCOMPARE(spies.durations.first().at(0).toLongLong(), 4000);
    QCOMPARE(engine.seeks, (QList<QPair<int, float>>{{7, 1.5F}}));
    QVERIFY(player->buffered());
    QTRY_VERIFY(!spies.positions.isEmpty());
    QCOMPARE(spies.positions.last().at(0).toLongLong(), 500);
    QCOMPARE(player->position(), 500);

    // Opened again while started: no second load.
    player->setPlaylistIndex(0);
    QCOMPARE(engine.stopped, QList<int>{7});
    QCOMPARE(engine.startedPaths.size(), 2);
    QTRY_VERIFY(engine.polledIds.contains(8));
    QCOMPARE(spies.loaded.count(), 1);
    QCOMPARE(spies.durations.count(), 1);

    player->pause();
    QCOMPARE(engine.paused, QList<int>{8});
    QCOMPARE(player->playerState(), QMediaPlayer::PausedState);
    player->play();
    QCOMPARE(engine.resumed, QList<int>{8});
    QCOMPARE(player->playerState(), QMediaPlayer::PlayingState);

    spies.positions.clear();
    engine.progress.finished = 1;
    QVERIFY(spies.ends.wait());
    QCOMPARE(spies.positions.last().at(0).toLongLong(), 4000);
    QCOMPARE(spies.states.last().at(0).value<QMediaPlayer::State>(), QMediaPlayer::StoppedState);
    QCOMPARE(spies.states.last().at(1).value<QMediaPlayer::State>(), QMediaPlayer::PlayingState);
    QVERIFY(!player->isMediaReady());
    QCOMPARE(player->position(), 0);
    QCOMPARE(player->duration(), 0);
    QVERIFY(!player->buffered());

    // The overlay id stays until the next open, which stops it first.
    player->play();
    QCOMPARE(engine.stopped, (QList<int>{7, 8}));
    player.reset();
    QCOMPARE(engine.stopped, (QList<int>{7, 8, 9}));
}

void tst_QxOverlayMediaPlayer::stopEndsPlay()
{
    TestOverlayEngine engine;
    const std::unique_ptr<QxOverlayMediaPlayer> player = playingPlayer(&engine);
    PlayerSignals spies(player.get());

    player->stop();

    QCOMPARE(engine.stopped, QList<int>{7});
    QCOMPARE(spies.ends.count(), 1);
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(spies.states.count(), 1);
    QVERIFY(!player->isMediaReady());
    // Stopped already: nothing more.
    player->stop();
    QCOMPARE(spies.ends.count(), 1);
    QCOMPARE(engine.stopped, QList<int>{7});
}

void tst_QxOverlayMediaPlayer::engineRefusesTheFile()
{
    TestOverlayEngine engine;
    engine.nextId = 0;
    QxOverlayMediaPlayer player;
    player.setOverlayEngine(&engine);
    player.addToPlaylist({localMedia("broken.mp4")});
    PlayerSignals spies(&player);

    player.play();

    QCOMPARE(spies.errors.count(), 1);
    QCOMPARE(spies.errors.first(), QVariantList({-1, QString()}));
    QCOMPARE(player.playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(spies.states.count(), 0);

    // Without an engine nothing is asked of one.
    QxOverlayMediaPlayer alone;
    alone.addToPlaylist({localMedia("tone.mp3")});
    alone.play();
    QCOMPARE(alone.playerState(), QMediaPlayer::StoppedState);
}

void tst_QxOverlayMediaPlayer::pollsAtLeastEvery100ms()
{
    TestOverlayEngine engine;
    engine.clock.start();
    const std::unique_ptr<QxOverlayMediaPlayer> player = playingPlayer(&engine);
    player->setNotifyInterval(50);

    QTRY_VERIFY(engine.polls.size() >= 4);

    // One poll may come late on a loaded machine and the next on time, so
    // the spacing is read over the whole run: a 50 ms timer would give 50.
    const auto polls = engine.polls;
    const qint64 spacing = (polls.last() - polls.first()) / (polls.size() - 1);
    QVERIFY2(spacing >= 90, qPrintable(QStringLiteral("%1 ms").arg(spacing)));
}

// The volume goes to the engine through the record, whatever overlay runs;
// a seek waits for the media's length and is given in seconds.
void tst_QxOverlayMediaPlayer::muteAndSeek()
{
    TestOverlayEngine engine;
    QxOverlayMediaPlayer idle;
    idle.setOverlayEngine(&engine);
    idle.setMute(true);
    idle.setMute(false);
    QCOMPARE(engine.updates, (QList<QPair<int, float>>{{0, 0.0F}, {0, 100.0F}}));
    engine.updates.clear();

    const std::unique_ptr<QxOverlayMediaPlayer> player = playingPlayer(&engine);
    player->seek(2000);
    QVERIFY(engine.seeks.isEmpty());
    player->setMute(true);
    QCOMPARE(engine.updates, (QList<QPair<int, float>>{{7, 0.0F}}));

    QSignalSpy loaded(player.get(), &MediaPlayer::signal_loaded);
    engine.progress.length = 60.0F;
    engine.progress.started = 1;
    QVERIFY(loaded.wait());
    player->seek(30000);
    QCOMPARE(engine.seeks, (QList<QPair<int, float>>{{7, 30.0F}}));
}

QTEST_MAIN(tst_QxOverlayMediaPlayer)
#include "tst_qxoverlaymediaplayer.moc"
