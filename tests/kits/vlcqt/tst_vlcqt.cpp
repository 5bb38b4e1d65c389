#include "httpserver.h"
#include "testenvironment.h"
#include "testmedia.h"

#include <vlcqt/vlcaudio.h>
#include <vlcqt/vlccommon.h>
#include <vlcqt/vlcinstance.h>
#include <vlcqt/vlcmedia.h>
#include <vlcqt/vlcmediaplayer.h>
#include <vlcqt/vlcvideo.h>
#include <vlcqt/vlcvideodelegate.h>

#include <QImage>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <memory>

// The libVLC library: its start arguments, a player without libVLC, and a
// video's pictures decoded into our memory and painted in the widget its
// delegate names, with events on the player's thread.
class tst_VlcQt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void argumentsComeFromTheEnvironment_data();
    void argumentsComeFromTheEnvironment();
    void playerWithoutLibVlcDoesNothing();
    void picturesFollowTheDelegate();

private:
    HttpServer m_server;
};

namespace {

const int kVideoSeconds = 3;

// Names a widget and counts what the player asked of it.
class RecordingDelegate : public VlcVideoDelegate
{
public:
    explicit RecordingDelegate(QWidget *widget)
        : m_widget(widget)
    {}
    QWidget *request() override
    {
        ++requests;
        return m_widget;
    }
    void release() override { ++releases; }

    int requests = 0;
    int releases = 0;

private:
    QPointer<QWidget> m_widget;
};

QWidget *surfaceIn(QWidget &widget)
{
    return widget.findChild<QWidget *>("vlcVideoSurface");
}

bool showsColour(QWidget &widget, QRgb colour)
{
    const QRgb pixel = widget.grab().toImage().pixel(widget.rect().center());
    return qAbs(qRed(pixel) - qRed(colour)) < 40 && qAbs(qGreen(pixel) - qGreen(colour)) < 40
           && qAbs(qBlue(pixel) - qBlue(colour)) < 40;
}

} // namespace

void tst_VlcQt::initTestCase()
{
    QVERIFY(m_server.listen());
    const QString video
            = TestMedia::writePlainVideo(TestEnvironment::freshDir("media") + "/green.y4m",
                                         80,
                                         60,
                                         kVideoSeconds,
                                         qRgb(0, 255, 0));
    QVERIFY(!video.isEmpty());
    m_server.route("/green.y4m", 200, TestEnvironment::readFile(video), "video/x-raw-yuv");
}

void tst_VlcQt::argumentsComeFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("vlcArgs");
    QTest::addColumn<QByteArray>("machineArgs");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("none") << QByteArray() << QByteArray() << QStringList{"--drop-late-frames"};
    QTest::newRow("vlc-args") << QByteArray(" --avcodec-hw=any  --no-audio") << QByteArray()
                              << QStringList{
                                         "--drop-late-frames", "--avcodec-hw=any", "--no-audio"};
    QTest::newRow("both") << QByteArray("--avcodec-hw=any")
                          << QByteArray("--aout=dummy --vout=dummy")
                          << QStringList{"--drop-late-frames",
                                         "--avcodec-hw=any",
                                         "--aout=dummy",
                                         "--vout=dummy"};
}

void tst_VlcQt::argumentsComeFromTheEnvironment()
{
    QFETCH(QByteArray, vlcArgs);
    QFETCH(QByteArray, machineArgs);
    QFETCH(QStringList, tail);
    qputenv("VLC_ARGS", vlcArgs);
    qputenv("CLASSDESK_VLC_ARGS", machineArgs);

    const QStringList args = VlcCommon::args();

    QCOMPARE(args.first(), QString("--intf=dummy"));
    QCOMPARE(args.mid(args.size() - tail.size()), tail);
    QVERIFY(args.contains("--no-video-title-show"));
}

void tst_VlcQt::playerWithoutLibVlcDoesNothing()
{
    VlcInstance instance({"--no-such-vlc-option"});
    QVERIFY(!instance.core());
    instance.setLogLevel(Vlc::DisabledLevel);
    VlcMediaPlayer player(&instance);
    QVERIFY(!player.core());
    VlcMedia media("http://127.0.0.1:1/none.mp3", false, &instance);
    QVERIFY(!media.core());

    player.open(&media);
    player.setTime(1000);
    player.pause();
    player.stop();
    player.audio()->setVolume(50);
    player.audio()->setMute(true);

    QCOMPARE(player.state(), Vlc::Idle);
    QCOMPARE(player.time(), 0);
    QCOMPARE(player.length(), 0);
    QCOMPARE(player.audio()->volume(), -1);
    QVERIFY(!player.audio()->getMute());
    QCOMPARE(player.video()->track(), -1);
    QCOMPARE(player.currentMedia(), &media);
}

void tst_VlcQt::picturesFollowTheDelegate()
{
    VlcInstance instance(QStringList{"--aout=dummy", "--vout=dummy", "--no-video-title-show"});
    QVERIFY(instance.core());
    instance.setLogLevel(Vlc::DisabledLevel);
    VlcMediaPlayer player(&instance);
    QWidget first;
    QWidget second;
    for (QWidget *widget : {&first, &second}) {
        widget->resize(160, 120);
        widget->show();
    }
    RecordingDelegate firstDelegate(&first);
    RecordingDelegate secondDelegate(&second);
    player.setVideoWidget(&firstDelegate);
    QCOMPARE(player.videoWidget(), &firstDelegate);

    bool eventsOnThisThread = true;
    connect(&player, &VlcMediaPlayer::timeChanged, this, [&eventsOnThisThread] {
        eventsOnThisThread = eventsOnThisThread && QThread::currentThread() == qApp->thread();
    });
    QSignalSpy vouts(&player, &VlcMediaPlayer::vout);
    QSignalSpy ends(&player, &VlcMediaPlayer::end);
    VlcMedia media(m_server.url("/green.y4m").toString(), false, &instance);
    player.open(&media);

    QTRY_VERIFY_WITH_TIMEOUT(surfaceIn(first), 20000);
    QVERIFY(firstDelegate.requests > 0);
    QTRY_VERIFY(showsColour(first, qRgb(0, 255, 0)));
    QCOMPARE(player.video()->size(), QSize(80, 60));
    QVERIFY(!player.shownPicture().isNull());
    QCOMPARE(vouts.first().first().toInt(), 1);
    QVERIFY(player.video()->track() >= 0);

    // Another delegate: the picture moves at once, the first is let go.
    player.setVideoWidget(&secondDelegate);
    QCOMPARE(firstDelegate.releases, 1);
    QVERIFY(!surfaceIn(first));
    QVERIFY(surfaceIn(second));
    QVERIFY(showsColour(second, qRgb(0, 255, 0)));

    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 20000);
    // The output ended: the widget is let go and shows no picture.
    QTRY_COMPARE(secondDelegate.releases, 1);
    QVERIFY(!surfaceIn(second));
    QVERIFY(player.shownPicture().isNull());
    QVERIFY(eventsOnThisThread);
    QCOMPARE(player.state(), Vlc::Ended);
    player.setVideoWidget(nullptr);
    QCOMPARE(secondDelegate.releases, 2);
}

QTEST_MAIN(tst_VlcQt)
#include "tst_vlcqt.moc"
