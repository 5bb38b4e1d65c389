#include "adapter/qxadapter/qxplayeradapter.h"
#include "enginelogfile.h"
#include "qxtestengine.h"
#include "reportrecorder.h"

#include <vekmediasdktest.h>

#include <QFrame>
#include <QtTest>

#include <memory>

/*
 * The maker engine's player against the framework stand-in: what reaches
 * the player object and in which order, the answers to its statuses and
 * errors (the callback's entries, as the framework's threads raise them),
 * the retry of a failed stream and the play-state reports.
 */
class tst_QxPlayerAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void madeConfiguredAndDrawnIntoTheSeat();
    void setStream_data();
    void setStream();
    void errors_data();
    void errors();
    void retryStopsWithThePlayer();
    void statuses_data();
    void statuses();
    void bufferingCountedSinceLastRead();
    void controlPlayMutesSound_data();
    void controlPlayMutesSound();
    void fillModes_data();
    void fillModes();
    void stopAlwaysReports();
    // Reads the engine log: the last test.
    void engineLogNamesEveryCall();

private:
    std::unique_ptr<QxPlayerAdapter> newPlayer();
    std::unique_ptr<QxPlayerAdapter> playingPlayer(const QString &url);

    std::unique_ptr<QxTestEngine> m_engine;
};

namespace {

const QString streamA = QStringLiteral("rtmp://127.0.0.1/live/u2_1");

const QStringList playerCalls{"Player.SetPullUrl", "Player.Play", "Player.Stop"};

QStringList reportsOf(const ReportRecorder &reports)
{
    QStringList states;
    for (const QVariantList &arguments : reports.arguments(QStringLiteral("reportPlayState")))
        states << arguments.value(0).toString() + QLatin1Char(' ') + arguments.value(3).toString();
    return states;
}

QList<int> levelsOf(const QSignalSpy &spy)
{
    QList<int> levels;
    for (const QList<QVariant> &arguments : spy)
        levels << arguments.value(0).toInt();
    return levels;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void tst_QxPlayerAdapter::initTestCase()
{
    QVERIFY(EngineLogFile::start());
}

void tst_QxPlayerAdapter::init()
{
    QxPlayerAdapter::setRetryDelayMs(0);
    m_engine = std::make_unique<QxTestEngine>();
    QVERIFY(m_engine->start());
}

void tst_QxPlayerAdapter::cleanup()
{
    m_engine.reset();
    QxPlayerAdapter::setRetryDelayMs(QxPlayerAdapter::defaultRetryDelayMs);
}

std::unique_ptr<QxPlayerAdapter> tst_QxPlayerAdapter::newPlayer()
{
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    return std::unique_ptr<QxPlayerAdapter>(qobject_cast<QxPlayerAdapter *>(player.release()));
}

std::unique_ptr<QxPlayerAdapter> tst_QxPlayerAdapter::playingPlayer(const QString &url)
{
    std::unique_ptr<QxPlayerAdapter> player = newPlayer();
    player->setStream(url, StreamType(StreamType_Video | StreamType_Audio));
    player->play();
    VekMediaSdkTest::takeJournal();
    return player;
}

void tst_QxPlayerAdapter::madeConfiguredAndDrawnIntoTheSeat()
{
    ReportRecorder reports;
    std::unique_ptr<QxPlayerAdapter> player = newPlayer();
    QVERIFY(player);
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"CreateLivePlayer(null, 0, 0, 0, 0)",
                          "Player.ConfigurePlayer(3000)",
                          "Player.SetPlayerCallback(callback)",
                          "Player.SetVolume(100)"}));

    QFrame seat;
    seat.resize(320, 180);
    player->setVideoFrame(&seat);
    player->setVideoFrame(&seat);
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList{"Player.SetPos(view, 0, 0, 320, 180)"});

    // Without an address nothing plays.
    player->play();
    QVERIFY(!player->isPlaying());
    player->setStream(streamA, StreamType_Video);
    player->play();
    player->play();
    QVERIFY(player->isPlaying());
    QCOMPARE(VekMediaSdkTest::journalOf(playerCalls),
             (QStringList{"Player.SetPullUrl(" + quoted(streamA) + ")", "Player.Play()"}));
    QCOMPARE(reportsOf(reports), QStringList{"start 0"});

    seat.resize(160, 90);
    player->resize();
    QCOMPARE(VekMediaSdkTest::journalOf({"Player.SetPos"}).last(),
             QStringLiteral("Player.SetPos(view, 0, 0, 160, 90)"));
    player->setVideoFrame(nullptr);
    QCOMPARE(VekMediaSdkTest::journalOf({"Player.SetPos"}).last(),
             QStringLiteral("Player.SetPos(null, 0, 0, 0, 0)"));

    // The engine's volume reaches every player.
    VekMediaSdkTest::takeJournal();
    StreamContext::setAudioVolume(40);
    QCOMPARE(VekMediaSdkTest::journalOf({"Player.SetVolume"}), QStringList{"Player.SetVolume(40)"});
}

void tst_QxPlayerAdapter::setStream_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("restarted");

    const QString queried = streamA + "?t=1";
    QTest::newRow("another query keeps the old address")
            << true << queried << streamA + "?t=2" << queried << false;
    QTest::newRow("the same address with one query")
            << true << queried << queried << queried << false;
    QTest::newRow("the same address without a query")
            << true << streamA << streamA << streamA << true;
    QTest::newRow("the same address with two queries")
            << true << streamA + "?a?b" << streamA + "?a?b" << streamA + "?a?b" << true;
    QTest::newRow("a query added") << true << streamA << queried << queried << true;
    QTest::newRow("a new address on a playing player")
            << true << streamA << "rtmp://127.0.0.1/live/u3_1"
            << "rtmp://127.0.0.1/live/u3_1" << true;
    QTest::newRow("a new address on an idle player")
            << false << streamA << "rtmp://127.0.0.1/live/u3_1"
            << "rtmp://127.0.0.1/live/u3_1" << false;
    QTest::newRow("an empty address") << true << streamA << "" << streamA << false;
}

void tst_QxPlayerAdapter::setStream()
{
    QFETCH(bool, playing);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, kept);
    QFETCH(bool, restarted);

    std::unique_ptr<QxPlayerAdapter> player = newPlayer();
    player->setStream(before, StreamType_Video);
    if (playing)
        player->play();
    VekMediaSdkTest::takeJournal();
    QSignalSpy stops(player.get(), &PlayerAdapter::signal_playerStop);
    QSignalSpy starts(player.get(), &PlayerAdapter::signal_playerStart);

    player->setStream(after, StreamType_Video);
    QCOMPARE(player->streamId(), kept);
    QCOMPARE(player->isPlaying(), playing);
    const QStringList restart{
            "Player.Stop()", "Player.SetPullUrl(" + quoted(kept) + ")", "Player.Play()"};
    QCOMPARE(VekMediaSdkTest::journalOf(playerCalls), restarted ? restart : QStringList());
    QCOMPARE(stops.count(), restarted ? 1 : 0);
    QCOMPARE(starts.count(), restarted ? 1 : 0);
}

void tst_QxPlayerAdapter::errors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("retried");

    QTest::newRow("1000 delivers") << 1000 << true << QList<int>{0} << false << false;
    QTest::newRow("1001") << 1001 << true << QList<int>{1} << true << false;
    QTest::newRow("1007") << 1007 << true << QList<int>{1} << true << false;
    QTest::newRow("1002") << 1002 << true << QList<int>{3} << true << false;
    QTest::newRow("1006") << 1006 << true << QList<int>{2} << true << false;
    QTest::newRow("1003 while playing") << 1003 << true << QList<int>{} << true << true;
    QTest::newRow("1003 while idle") << 1003 << false << QList<int>{} << true << false;
}

void tst_QxPlayerAdapter::errors()
{
    QFETCH(int, code);
    QFETCH(bool, playing);
    QFETCH(QList<int>, levels);
    QFETCH(bool, reported);
    QFETCH(bool, retried);

    std::unique_ptr<QxPlayerAdapter> player = playing ? playingPlayer(streamA) : newPlayer();
    ReportRecorder reports;
    QSignalSpy largeClass(StreamContext::signalObject(),
                          &StreamContextSignal::signal_playErrorOfLargeClass);
    QSignalSpy playerErrors(player.get(), &PlayerAdapter::signal_playerError);
    QSignalSpy starts(player.get(), &PlayerAdapter::signal_playerStart);

    emit player->signal_error(code);
    QCOMPARE(player->lastErrorCode(), code);
    QCOMPARE(levelsOf(largeClass), levels);
    QCOMPARE(playerErrors.count(), code == 1000 ? 0 : 1);
    QCOMPARE(reportsOf(reports), reported ? QStringList{"error 0"} : QStringList());

    // The retry plays the address already pulled.
    if (retried)
        QTRY_COMPARE(VekMediaSdkTest::journalOf(playerCalls),
                     (QStringList{"Player.Stop()", "Player.Play()"}));
    QCoreApplication::processEvents();
    QCOMPARE(starts.count(), retried ? 1 : 0);
    if (!retried)
        QCOMPARE(VekMediaSdkTest::journalOf(playerCalls), QStringList());
}

void tst_QxPlayerAdapter::retryStopsWithThePlayer()
{
    std::unique_ptr<QxPlayerAdapter> player = playingPlayer(streamA);
    emit player->signal_error(1003);
    player->stop();
    QCoreApplication::processEvents();
    QCOMPARE(VekMediaSdkTest::journalOf(playerCalls), QStringList{"Player.Stop()"});
}

void tst_QxPlayerAdapter::statuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QList<int>>("levels");

    QTest::newRow("playing") << 2014 << QStringList{"started 0"} << QList<int>{};
    QTest::newRow("buffering") << 2012 << QStringList{"buffering 0"} << QList<int>{};
    QTest::newRow("buffered") << 2013 << QStringList{"buffered 0"} << QList<int>{};
    QTest::newRow("end of stream 2006")
            << 2006 << QStringList{"error 0", "update 2006"} << QList<int>{2};
    QTest::newRow("end of stream 2002")
            << 2002 << QStringList{"error 0", "update 2002"} << QList<int>{2};
    QTest::newRow("another status") << 2100 << QStringList{"update 2100"} << QList<int>{};
}

void tst_QxPlayerAdapter::statuses()
{
    QFETCH(int, status);
    QFETCH(QStringList, reported);
    QFETCH(QList<int>, levels);

    std::unique_ptr<QxPlayerAdapter> player = playingPlayer(streamA);
    std::unique_ptr<QxPlayerAdapter> other = playingPlayer(streamA + "x");
    ReportRecorder reports;
    QSignalSpy largeClass(StreamContext::signalObject(),
                          &StreamContextSignal::signal_playErrorOfLargeClass);

    // A status is the player's own: another player's is not taken.
    emit player->signal_playerStatusChanged(other.get(), status);
    QVERIFY(reportsOf(reports).isEmpty());

    emit player->signal_playerStatusChanged(player.get(), status);
    QCOMPARE(reportsOf(reports), reported);
    QCOMPARE(levelsOf(largeClass), levels);
    // The end of a stream is not tried again.
    QCoreApplication::processEvents();
    QCOMPARE(VekMediaSdkTest::journalOf(playerCalls), QStringList());
}

void tst_QxPlayerAdapter::bufferingCountedSinceLastRead()
{
    std::unique_ptr<QxPlayerAdapter> player = playingPlayer(streamA);
    emit player->signal_playerStatusChanged(player.get(), QxPlayerAdapter::StatusBufferingStarted);
    emit player->signal_playerStatusChanged(player.get(), QxPlayerAdapter::StatusBufferingStarted);
    QCOMPARE(player->getBufferNullCount(), 2);
    QCOMPARE(player->getBufferNullCount(), 0);
    emit player->signal_playerStatusChanged(player.get(), QxPlayerAdapter::StatusBufferingStarted);
    player->stop();
    QCOMPARE(player->getBufferNullCount(), 0);
}

void tst_QxPlayerAdapter::controlPlayMutesSound_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("call");
    QTest::newRow("everything") << int(StreamType_None) << "Player.MuteStreamAudio(false)";
    QTest::newRow("the picture alone") << int(StreamType_Video) << "Player.MuteStreamAudio(true)";
    QTest::newRow("the sound alone") << int(StreamType_Audio) << "Player.MuteStreamAudio(false)";
    QTest::newRow("the screen") << int(StreamType_Screen) << "Player.MuteStreamAudio(true)";
}

void tst_QxPlayerAdapter::controlPlayMutesSound()
{
    QFETCH(int, mask);
    QFETCH(QString, call);
    std::unique_ptr<QxPlayerAdapter> player = playingPlayer(streamA);
    player->controlPlay(StreamType(mask));
    // The picture plays on whatever the mask: only the sound follows it.
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList{call});
}

void tst_QxPlayerAdapter::fillModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("fill") << int(PlayerAdapter::FillMode_Fill)
                          << QStringList{"Player.SetFillMode(1)"};
    QTest::newRow("fit") << int(PlayerAdapter::FillMode_Fit)
                         << QStringList{"Player.SetFillMode(0)"};
    QTest::newRow("unknown") << 7 << QStringList{};
}

void tst_QxPlayerAdapter::fillModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, calls);
    std::unique_ptr<QxPlayerAdapter> player = newPlayer();
    VekMediaSdkTest::takeJournal();
    player->setFillMode(PlayerAdapter::FillMode(mode));
    QCOMPARE(VekMediaSdkTest::takeJournal(), calls);
}

void tst_QxPlayerAdapter::stopAlwaysReports()
{
    ReportRecorder reports;
    std::unique_ptr<QxPlayerAdapter> player = newPlayer();
    player->setStream(streamA, StreamType_Video);
    QSignalSpy stops(player.get(), &PlayerAdapter::signal_playerStop);
    player->stop();
    QCOMPARE(stops.count(), 1);
    QCOMPARE(VekMediaSdkTest::journalOf(playerCalls), QStringList());

    player->play();
    VekMediaSdkTest::takeJournal();
    reports.clear();
    player.reset();
    QCOMPARE(reportsOf(reports), QStringList{"stop 0"});
    QCOMPARE(VekMediaSdkTest::takeJournal(), (QStringList{"Player.Stop()", "Player.Release()"}));
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
}

void tst_QxPlayerAdapter::engineLogNamesEveryCall()
{
    std::unique_ptr<QxPlayerAdapter> player = playingPlayer(streamA);
    QFrame seat;
    player->setVideoFrame(&seat);
    player->controlPlay(StreamType_Video);
    player->setVolume(40);
    player->stop();
    player.reset();

    const QByteArray log = EngineLogFile::stopAndRead();
    const QByteArray url = streamA.toUtf8();
    const QList<QByteArray> lines{"QX QxStreamContext::_createPlayerAdapter",
                                  "QX QxPlayerAdapter::setStream, url=" + url + ", type=3",
                                  "QX QxPlayerAdapter::play, url=" + url + ", start=0",
                                  "QX set ILivePlayer::SetPullUrl, url=" + url,
                                  "QX set ILivePlayer::Play, url=" + url,
                                  QByteArray("QX QxPlayerAdapter::setVideoFrame"),
                                  "QX set ILivePlayer::SetPos, url=" + url,
                                  "QX set ILivePlayer::MuteStreamAudio, url=" + url + ", mute=1",
                                  "QX set ILivePlayer::SetVolume, volume=40, url=" + url,
                                  "QX set ILivePlayer::Stop, url=" + url};
    for (const QByteArray &line : lines)
        QVERIFY2(log.contains(line), line.constData());
}

QTEST_MAIN(tst_QxPlayerAdapter)
#include "tst_qxplayeradapter.moc"
