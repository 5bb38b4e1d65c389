#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "soundserver.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QtTest>

using namespace classstory;

namespace {

// The server's recording of the finished class: one colour and one tone a
// line.
const QColor kFirstLine(40, 90, 200);
const int kFirstLineHz = 523;
// The student's microphone, which the replay must not be mistaken for.
const int kMicrophoneHz = 1000;
const char kLoaded[] = "Player::loaded:";

// How much of the screen shows the picture.
int pixelsShowing(const QImage &screen, const QColor &picture)
{
    int count = 0;
    for (int y = 0; y < screen.height(); y += 4) {
        for (int x = 0; x < screen.width(); x += 4) {
            if (showsPicture(screen.pixelColor(x, y), picture))
                ++count;
        }
    }
    return count * 16;
}

} // namespace

/*
 * A finished class's recording replays in the student's class board: the
 * picture of the recording, not the black of a window over it, is on the
 * screen, under Xvfb with a window manager and no compositing manager, and
 * the class's sound comes out of the student's speaker.
 */
class tst_StoryReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void recordingShowsItsPictureAndPlaysItsSound_data();
    void recordingShowsItsPictureAndPlaysItsSound();

private:
    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryReplay::initTestCase()
{
    QVERIFY(startStage(
            m_windowManager,
            m_server,
            &m_program,
            classSeed({{"scenario", "1vsN"},
                       {"startsInMinutes", -120},
                       {"finished", true},
                       {"playbackLines",
                        QJsonArray{"/media/replay-line-1.avi", "/media/replay-line-2.avi"}}})));
}

void tst_StoryReplay::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_StoryReplay::recordingShowsItsPictureAndPlaysItsSound_data()
{
    QTest::addColumn<QString>("player");
    QTest::newRow("Qt player") << "Qt";
    QTest::newRow("VLC player") << "VLC";
}

void tst_StoryReplay::recordingShowsItsPictureAndPlaysItsSound()
{
    QFETCH(QString, player);
    SoundServer sound;
    QVERIFY2(startSoundWithTone(sound, kMicrophoneHz), qPrintable(sound.errorString()));
    QJsonObject appIni = ProgramRun::installation("web", m_server.baseUrl(), false);
    appIni.insert("language", "en");
    appIni.insert("mediaPlayer", player);
    ProgramRun::writeAppIni(m_server.clientAppIni(appIni));
    const auto run = ProgramRun::inFreshHome(m_program);
    onDisplay(*run);
    run->setEnvironment("PULSE_SERVER", sound.address());
    FailureReport report(m_server);
    report.addClient("the student", *run);
    QProcess *student = startClient(m_server, *run, m_server.logIn("student", "pw-s"));
    QVERIFY(student);
    QVERIFY(within([&] { return run->clientLog().contains(kLoaded); }));
    QVERIFY(bringToFront(student));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage shown;
    // A tenth of the screen at least: the replay fills the board.
    const bool showing = within(
            [&] {
                shown = grabScreen(screen);
                return pixelsShowing(shown, kFirstLine) > screen.width() * screen.height() / 10;
            },
            kShortBoundMs * 3);
    if (!showing)
        shown.save(QDir::currentPath() + "/replay-" + player + ".png");
    QVERIFY2(showing, qPrintable(QString::number(pixelsShowing(shown, kFirstLine))));
    QString heard;
    QVERIFY2(speakerPlays(sound, "student", kFirstLineHz, kMicrophoneHz, &heard),
             qPrintable(heard));

    student->terminate();
    QVERIFY(ProgramRun::finished(student));
}

QTEST_MAIN(tst_StoryReplay)
#include "tst_classstoryreplay.moc"
