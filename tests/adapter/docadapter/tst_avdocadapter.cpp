#include "adapter/docadapter/audiodocadapter.h"
#include "adapter/docadapter/videodocadapter.h"
#include "logcapture.h"
#include "uisupport.h"
#include "view/avplayer/audioplayerview.h"
#include "view/avplayer/videoplayerview.h"
#include "view/common/transparentlayer.h"
#include "view/mainwindow.h"

#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

/*
 * The audio and video documents' player windows: the kind each document
 * gets, built for its role and kept to the frame it was opened over.
 */
class tst_AVDocAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { loadShippedUiTables(QStringLiteral("en")); }
    void playerByKindAndRole_data();
    void playerByKindAndRole();
    void windowOverTheMainWindow_data();
    void windowOverTheMainWindow();
};

void tst_AVDocAdapter::playerByKindAndRole_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("roleButton");

    QTest::newRow("audio-controller") << false << true << "audioPlayerSlider"
                                      << "closeVideoButton";
    QTest::newRow("audio-follower") << false << false << "audioPlayerSlider"
                                    << "refreshAudioButton";
    QTest::newRow("video-controller") << true << true << "playerSlider"
                                      << "fullScreenButton";
    QTest::newRow("video-follower") << true << false << "playerSlider"
                                    << "refreshVideoButton";
}

void tst_AVDocAdapter::playerByKindAndRole()
{
    QFETCH(bool, video);
    QFETCH(bool, controller);
    QFETCH(QString, slider);
    QFETCH(QString, roleButton);
    QFrame host;
    host.setGeometry(50, 50, 1000, 700);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    std::unique_ptr<AVDocAdapter> adapter;
    if (video)
        adapter = std::make_unique<VideoDocAdapter>(QStringLiteral("doc-1"), &host);
    else
        adapter = std::make_unique<AudioDocAdapter>(QStringLiteral("doc-1"), &host);
    adapter->setPlayerController(controller);

    AVPlayerBaseView *player = adapter->player();

    QVERIFY(player);
    QCOMPARE(qobject_cast<VideoPlayerView *>(player) != nullptr, video);
    QCOMPARE(qobject_cast<AudioPlayerView *>(player) != nullptr, !video);
    QCOMPARE(player->isController(), controller);
    QVERIFY(player->isWindow());
    QVERIFY(player->findChild<QSlider *>(slider));
    QVERIFY(player->findChild<QPushButton *>(roleButton));
    // The host frame is the player's container: a video fills it.
    player->show();
    player->showFullScreen(true);
    QCOMPARE(player->isFullScreen(), video);
    if (video)
        QCOMPARE(player->geometry().topLeft(), host.geometry().topLeft() + QPoint(0, 69));
}

void tst_AVDocAdapter::windowOverTheMainWindow_data()
{
    QTest::addColumn<bool>("video");
    QTest::newRow("audio") << false;
    QTest::newRow("video") << true;
}

// The player window sits over the main window's layer, a video one at its
// first size; a url already open is only shown again; Alt+F4 there quits.
void tst_AVDocAdapter::windowOverTheMainWindow()
{
    QFETCH(bool, video);
    auto *window = new MainWindow;
    auto *host = new QFrame(window);
    std::unique_ptr<AVDocAdapter> adapter;
    if (video)
        adapter = std::make_unique<VideoDocAdapter>(QStringLiteral("doc-1"), host);
    else
        adapter = std::make_unique<AudioDocAdapter>(QStringLiteral("doc-1"), host);
    LogCapture log;
    const QString url = QStringLiteral("http://127.0.0.1:1/a.mp3");

    QVERIFY(adapter->openPresentation(url));
    QVERIFY(adapter->openPresentation(url));
    AVPlayerBaseView *player = adapter->player();

    QCOMPARE(player->parentWidget(), window->transparentLayer());
    QVERIFY(player->isWindow());
    QVERIFY(player->isVisible());
    if (video)
        QCOMPARE(player->size(), QSize(640, 360));
    QCOMPARE(log.count("AVPlayerBaseView::open:"), 1);
    QVERIFY(!adapter->openPresentation(QString()));

    Q_EMIT player->signal_altF4();
    QVERIFY(!MainWindow::mainWindow);
    adapter.reset();
    delete window;
}

QTEST_MAIN(tst_AVDocAdapter)
#include "tst_avdocadapter.moc"
