#include "classtoolroom.h"
#include "gathercommands.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mediaplayertrail.h"
#include "testenvironment.h"
#include "testmedia.h"

#include "modules/gathermode/gatherimsession.h"
#include "modules/gathermode/gathermusicplayer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kStudent = QStringLiteral("2002");
const int kToneMs = 800;
const int kPlayTimeoutMs = 30000;

// The teacher's command as the channel would bring it to a student.
QString fromTeacher(const QString &command)
{
    return QStringLiteral(R"({"api":"gatherMode","actorId":"1001","version":"1.0",)"
                          R"("command":%1})")
            .arg(command);
}

} // namespace

/*
 * The background music on a real Qt Multimedia player fed over HTTP on the
 * loopback: what the teacher's client sends and plays, what a student's
 * client follows, the late joiner's catch-up, repeating and errors.
 */
class tst_GatherMusicPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherChoosesAndStartsForEveryone();
    void studentFollowsOnlyCommands();
    void lateJoinerGetsTheCurrentTrack();
    void trackRepeats();
    void errorsReopenWithPausesAndStop();

private:
    void becomeStudent() { m_room->becomeUser(kStudent, QStringLiteral("student")); }
    QStringList takeSent() { return takeMusicCommands(m_room->channel()); }

    HttpServer m_server;
    QString m_track;
    QString m_otherTrack;
    std::unique_ptr<ClassToolRoom> m_room;
    std::unique_ptr<GatherImSession> m_session;
};

void tst_GatherMusicPlayer::initTestCase()
{
    const QString tone
            = TestMedia::writeTone(TestEnvironment::freshDir("media") + "/tone.wav", kToneMs);
    QVERIFY(!tone.isEmpty());
    const QByteArray bytes = TestEnvironment::readFile(tone);
    for (const QString path : {"/music/tone.wav", "/music/other tone.wav"}) {
        m_server.route(path, [bytes](const HttpServer::Request &) {
            HttpServer::Response response;
            response.body = bytes;
            response.headers << qMakePair(QByteArray("Content-Type"), QByteArray("audio/x-wav"));
            return response;
        });
    }
    QVERIFY(m_server.listen());
    m_track = m_server.url("/music/tone.wav").toString();
    m_otherTrack = m_server.url("/music/other%20tone.wav").toString();
}

void tst_GatherMusicPlayer::init()
{
    m_room = std::make_unique<ClassToolRoom>();
    m_session = std::make_unique<GatherImSession>();
}

void tst_GatherMusicPlayer::cleanup()
{
    m_session.reset();
    m_room.reset();
}

void tst_GatherMusicPlayer::teacherChoosesAndStartsForEveryone()
{
    GatherMusicPlayer music(nullptr, m_session.get());
    MediaPlayer *player = music.mediaPlayer();
    QVERIFY(player);
    QCOMPARE(player->canvas(), nullptr);
    MediaPlayerTrail trail(player);

    // The first track loads paused on every client.
    music.play(m_track);
    QCOMPARE(takeSent(), QStringList{"openmp3 " + m_track + " 1 -> all"});
    QCOMPARE(music.currentUrl(), m_track);
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);

    music.pausePlay(false);
    QCOMPARE(takeSent(), QStringList{"mp3control 1 -> all"});
    QCOMPARE(music.pausedFlag(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(player->playerState(), QMediaPlayer::PlayingState, kPlayTimeoutMs);
    QCOMPARE(player->currentMediaUrl(), m_track);

    music.pausePlay(true);
    music.pausePlay(true);
    QCOMPARE(takeSent(), (QStringList{"mp3control 0 -> all", "mp3control 0 -> all"}));
    QTRY_COMPARE(player->playerState(), QMediaPlayer::PausedState);
    QCOMPARE(trail.filtered("state 2"), QStringList{"state 2<-1"});
    QCOMPARE(music.pausedFlag(), 1);

    // Another track while paused loads paused too.
    music.play(m_otherTrack);
    QCOMPARE(takeSent(), QStringList{"openmp3 " + m_otherTrack + " 1 -> all"});
    QTRY_COMPARE(player->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(music.currentUrl(), m_otherTrack);

    // Without the session the teacher's own player still follows.
    m_session.reset();
    music.pausePlay(false);
    QCOMPARE(takeSent(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(player->playerState(), QMediaPlayer::PlayingState, kPlayTimeoutMs);
    QCOMPARE(player->currentMediaUrl(), m_otherTrack);
    music.stop();
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);
    QCOMPARE(music.currentUrl(), QString());
    QCOMPARE(music.pausedFlag(), 1);
}

void tst_GatherMusicPlayer::studentFollowsOnlyCommands()
{
    becomeStudent();
    GatherMusicPlayer music(nullptr, m_session.get());
    MediaPlayer *player = music.mediaPlayer();
    LogCapture log;

    music.play(m_track);
    music.pausePlay(false);
    QCOMPARE(takeSent(), QStringList());
    QCOMPARE(music.currentUrl(), QString());
    QCOMPARE(music.pausedFlag(), 1);
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);

    // Addresses that are no web addresses are refused, whoever sends them.
    m_session->onRecvMsg(fromTeacher(R"({"cmd":"openmp3","url":"file:///etc/hostname"})"));
    m_session->onRecvMsg(fromTeacher(R"({"cmd":"openmp3","url":"/tmp/tone.wav"})"));
    QTRY_COMPARE(log.count("no http or https address refused", QtWarningMsg), 2);
    QCOMPARE(music.currentUrl(), QString());

    // "openmp3" without "ispause" plays at once.
    m_session->onRecvMsg(
            fromTeacher(QStringLiteral(R"({"cmd":"openmp3","url":"%1"})").arg(m_track)));
    QTRY_COMPARE_WITH_TIMEOUT(player->playerState(), QMediaPlayer::PlayingState, kPlayTimeoutMs);
    QCOMPARE(music.currentUrl(), m_track);
    QCOMPARE(music.pausedFlag(), 0);

    // "mp3control" without "play" pauses.
    m_session->onRecvMsg(fromTeacher(R"({"cmd":"mp3control"})"));
    QTRY_COMPARE(player->playerState(), QMediaPlayer::PausedState);
    m_session->onRecvMsg(fromTeacher(R"({"cmd":"mp3control","play":1})"));
    QTRY_COMPARE(player->playerState(), QMediaPlayer::PlayingState);
    QCOMPARE(takeSent(), QStringList());
}

void tst_GatherMusicPlayer::lateJoinerGetsTheCurrentTrack()
{
    GatherMusicPlayer music(nullptr, m_session.get());
    bool handled = false;
    // A marker timer made after sendPlayMsg's fires after it.
    const auto waitForPendingSends = [&] {
        handled = false;
        QTimer::singleShot(5, this, [&] { handled = true; });
        QTRY_VERIFY(handled);
    };

    music.sendPlayMsg(kStudent);
    waitForPendingSends();
    QCOMPARE(takeSent(), QStringList());

    music.play(m_track);
    takeSent();
    music.sendPlayMsg(kStudent);
    QCOMPARE(takeSent(), QStringList());
    waitForPendingSends();
    QCOMPARE(takeSent(), QStringList{"openmp3 " + m_track + " 1 -> " + kStudent});

    music.stop();
    music.sendPlayMsg(kStudent);
    waitForPendingSends();
    QCOMPARE(takeSent(), QStringList());
}

void tst_GatherMusicPlayer::trackRepeats()
{
    GatherMusicPlayer music(nullptr, m_session.get());
    MediaPlayer *player = music.mediaPlayer();
    MediaPlayerTrail trail(player);
    LogCapture log;

    music.play(m_track);
    music.pausePlay(false);

    QTRY_VERIFY_WITH_TIMEOUT(log.contains("Gather::GatherMusicPlayer::slot_playFinished restart"),
                             kPlayTimeoutMs);
    const int end = trail.trail().indexOf("end");
    QVERIFY(end >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(trail.trail().mid(end).contains("state 1<-0"), kPlayTimeoutMs);
    QCOMPARE(player->currentMediaUrl(), m_track);
}

void tst_GatherMusicPlayer::errorsReopenWithPausesAndStop()
{
    becomeStudent();
    GatherMusicPlayer music(nullptr, m_session.get());
    MediaPlayer *player = music.mediaPlayer();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> errorsAt;
    connect(player, &MediaPlayer::signal_error, this, [&] { errorsAt << clock.elapsed(); });
    LogCapture log;
    const QString gone = m_server.url("/music/gone.wav").toString();

    m_session->onRecvMsg(
            fromTeacher(QStringLiteral(R"({"cmd":"openmp3","url":"%1","ispause":0})").arg(gone)));

    QTRY_VERIFY_WITH_TIMEOUT(log.contains("reopenings, music stopped"), kPlayTimeoutMs);
    QCOMPARE(errorsAt.size(), 1 + GatherMusicPlayer::maxReopenAttempts);
    for (int i = 1; i < errorsAt.size(); ++i)
        QVERIFY2(errorsAt.at(i) - errorsAt.at(i - 1) >= GatherMusicPlayer::reopenDelayMs - 50,
                 qPrintable(QString::number(errorsAt.at(i) - errorsAt.at(i - 1))));
    QCOMPARE(log.count("slot_onPlayerError:code:"), errorsAt.size());
    QCOMPARE(player->playerState(), QMediaPlayer::StoppedState);

    // A new track starts a fresh run.
    m_session->onRecvMsg(
            fromTeacher(QStringLiteral(R"({"cmd":"openmp3","url":"%1"})").arg(m_track)));
    QTRY_COMPARE_WITH_TIMEOUT(player->playerState(), QMediaPlayer::PlayingState, kPlayTimeoutMs);
}

QTEST_MAIN(tst_GatherMusicPlayer)
#include "tst_gathermusicplayer.moc"
