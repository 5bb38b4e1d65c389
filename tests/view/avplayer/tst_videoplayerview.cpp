#include "view/avplayer/videoplayerview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "adapter/windowsnapshotprovider.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "enginelogfile.h"
#include "model/classtypes.h"
#include "rangedfile.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

const QPoint kContainerPos(40, 30);
const QPoint kViewPos(100, 100);
const QSize kViewSize(640, 360);
const QRgb kFilmColour = qRgb(40, 150, 160);

// How many pixels of the screen's area show the film's colour, after
// encoding and decoding.
int filmPixels(const QRect &area)
{
    const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            count += qAbs(qRed(line[x]) - qRed(kFilmColour)) < 30
                     && qAbs(qGreen(line[x]) - qGreen(kFilmColour)) < 30
                     && qAbs(qBlue(line[x]) - qBlue(kFilmColour)) < 30;
        }
    }
    return count;
}

// The video window with its protected slots and bars in reach.
class VideoProbe : public VideoPlayerView
{
public:
    using VideoPlayerView::togglePlay;
    using VideoPlayerView::VideoPlayerView;

    MediaPlayer *corePlayer() const { return m_corePlayer.get(); }
    QWidget *contentWindow() const { return m_contentWindow; }
    QWidget *bar(const char *name) const { return findChild<QWidget *>(QLatin1String(name)); }
    QWidget *innerFrame() const { return bar("videoInnerFrame"); }
};

template<class T>
T *child(const QObject *view, const char *name)
{
    return view->findChild<T *>(QLatin1String(name));
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global)
{
    QMouseEvent event(type,
                      widget->mapFromGlobal(global),
                      global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// An edge drag: the pointer goes down at from and is let go at to.
void dragEdge(QWidget *view, const QPoint &from, const QPoint &to)
{
    QCursor::setPos(from);
    sendMouse(view, QEvent::MouseButtonPress, from);
    QCursor::setPos(to);
    sendMouse(view, QEvent::MouseMove, to);
    sendMouse(view, QEvent::MouseButtonRelease, to);
}

} // namespace

// The video window of a class document inside its container frame: full
// screen, the bars in full screen, edge resizing and the large class's frames.
class tst_VideoPlayerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fullScreenFillsContainer_data();
    void fullScreenFillsContainer();
    void placedInsideTheDocumentArea_data();
    void placedInsideTheDocumentArea();
    void barsHideOnFourthIdleTick_data();
    void barsHideOnFourthIdleTick();
    void edgeDragKeepsAspect_data();
    void edgeDragKeepsAspect();
    void followerWindow();
    void playsThePicture_data();
    void playsThePicture();
    void largeClassEngineHandsFramesOver_data();
    void largeClassEngineHandsFramesOver();
    void engineThreadFramesReachTheProvider();

private:
    std::unique_ptr<VideoProbe> shownView(bool controller, bool inContainer = true);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QFrame> m_container;
    HttpServer m_server;
};

void tst_VideoPlayerView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    CipherFixture::install();
    QVERIFY(EngineLogFile::start());
    const QString film = TestMedia::writePlainH264(
            TestEnvironment::freshDir("media") + "/film.mp4", 320, 240, 20, kFilmColour);
    QVERIFY(!film.isEmpty());
    serveRangedFile(m_server, "/media/film.mp4", TestEnvironment::readFile(film), "video/mp4");
    QVERIFY(m_server.listen());
}

void tst_VideoPlayerView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
    m_container = std::make_unique<QFrame>();
    m_container->setGeometry(QRect(kContainerPos, QSize(1000, 700)));
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get()));
}

void tst_VideoPlayerView::cleanup()
{
    m_container.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

std::unique_ptr<VideoProbe> tst_VideoPlayerView::shownView(bool controller, bool inContainer)
{
    auto view = std::make_unique<VideoProbe>(nullptr, controller);
    view->setupView();
    if (inContainer)
        view->setContainerFrame(m_container.get());
    view->resize(kViewSize);
    view->move(kViewPos);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

void tst_VideoPlayerView::fullScreenFillsContainer_data()
{
    QTest::addColumn<QSize>("container");
    QTest::addColumn<QRect>("fullScreen");
    QTest::addColumn<int>("containerDrop");

    // Too narrow for 16:9 at full height: full width, centred from top to
    // bottom.
    QTest::newRow("narrow") << QSize(1000, 700)
                            << QRect(kContainerPos + QPoint(0, 69), QSize(1000, 562)) << 0;
    QTest::newRow("wide") << QSize(1600, 700) << QRect(kContainerPos, QSize(1244, 700)) << 0;
    // The container moved down meanwhile: the window comes back no higher
    // than its top.
    QTest::newRow("container-moved-down")
            << QSize(1000, 700) << QRect(kContainerPos + QPoint(0, 69), QSize(1000, 562)) << 150;
}

void tst_VideoPlayerView::fullScreenFillsContainer()
{
    QFETCH(QSize, container);
    QFETCH(QRect, fullScreen);
    QFETCH(int, containerDrop);
    m_container->resize(container);
    const std::unique_ptr<VideoProbe> view = shownView(true);
    QVERIFY(view);
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);

    QTest::mouseClick(child<QPushButton>(view.get(), "fullScreenButton"), Qt::LeftButton);

    QVERIFY(view->isFullScreen());
    QCOMPARE(view->geometry(), fullScreen);
    QCOMPARE(view->minimumSize(), fullScreen.size());
    QVERIFY(!geometry.isEmpty());
    QCOMPARE(geometry.last().at(0).toBool(), true);
    QSignalSpy progress(view.get(), &AVPlayerBaseView::signal_requestProgress);
    QTest::keyClick(view->innerFrame(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(progress.count(), 1);

    m_container->move(kContainerPos + QPoint(0, containerDrop));
    QTest::keyClick(view->innerFrame(), Qt::Key_Escape);

    QVERIFY(!view->isFullScreen());
    QCOMPARE(view->size(), kViewSize);
    QCOMPARE(view->pos(), QPoint(kViewPos.x(), qMax(kViewPos.y(), m_container->geometry().top())));
    QCOMPARE(view->minimumSize(), QSize(368, 207));
    QCOMPARE(view->maximumSize(), fullScreen.size());
    QCOMPARE(geometry.last().at(0).toBool(), false);
    // Escape outside full screen changes nothing.
    QTest::keyClick(view->innerFrame(), Qt::Key_Escape);
    QVERIFY(!view->isFullScreen());
}

void tst_VideoPlayerView::placedInsideTheDocumentArea_data()
{
    QTest::addColumn<QSize>("container");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("room to spare")
            << QSize(1000, 700) << QRect(kContainerPos + QPoint(180, 170), QSize(640, 360));
    // Narrower than the window: as wide as the area, in the window's
    // proportions.
    QTest::newRow("narrower than the window")
            << QSize(600, 700) << QRect(kContainerPos + QPoint(0, 181), QSize(600, 337));
}

// Where the board first puts the window: over the document area alone, so
// that no part of it covers the seats beside the board.
void tst_VideoPlayerView::placedInsideTheDocumentArea()
{
    QFETCH(QSize, container);
    QFETCH(QRect, placed);
    m_container->resize(container);
    const std::unique_ptr<VideoProbe> view = shownView(true);
    QVERIFY(view);
    view->resize(640, 360);

    view->placeInContainer();

    QCOMPARE(view->geometry(), placed);
    QVERIFY(m_container->geometry().contains(view->geometry()));
}

void tst_VideoPlayerView::barsHideOnFourthIdleTick_data()
{
    QTest::addColumn<bool>("pointerOnPlayButton");

    QTest::newRow("pointer-away") << false;
    QTest::newRow("pointer-on-play-button") << true;
}

void tst_VideoPlayerView::barsHideOnFourthIdleTick()
{
    QFETCH(bool, pointerOnPlayButton);
    const std::unique_ptr<VideoProbe> view = shownView(true);
    QVERIFY(view);
    view->showFullScreen(true);
    QVERIFY(QMetaObject::invokeMethod(view.get(), "play"));
    QWidget *header = view->bar("videoPlayerHeaderBar");
    QWidget *footer = view->bar("videoPlayerFooterBar");
    QVERIFY(header->isVisible() && footer->isVisible());
    auto *playButton = child<QPushButton>(view.get(), "luTogglePlayButton");
    QCursor::setPos(pointerOnPlayButton ? playButton->mapToGlobal(playButton->rect().center())
                                        : view->geometry().bottomRight() + QPoint(50, 50));

    for (int tick = 1; tick <= 3; ++tick)
        QVERIFY(QMetaObject::invokeMethod(view.get(), "timeout"));
    QVERIFY(header->isVisible() && footer->isVisible());
    QVERIFY(QMetaObject::invokeMethod(view.get(), "timeout"));

    QCOMPARE(header->isVisible(), pointerOnPlayButton);
    QCOMPARE(footer->isVisible(), pointerOnPlayButton);
    // Pointer movement brings the header back; the footer waits for the
    // media to load.
    QMouseEvent move(
            QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->innerFrame(), &move);
    QVERIFY(header->isVisible());
    QCOMPARE(footer->isVisible(), pointerOnPlayButton);
}

void tst_VideoPlayerView::edgeDragKeepsAspect_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("geometry");

    const QRect start(kViewPos, kViewSize);
    const int maxX = kContainerPos.x() + 1000 - 1;
    QTest::newRow("bottom-right-corner")
            << start.bottomRight() << QPoint(819, 600) << QRect(kViewPos, QPoint(819, 504));
    // Cut at the container's last column, the bottom following.
    QTest::newRow("right-edge-past-container")
            << QPoint(start.right(), 280) << QPoint(maxX + 200, 280)
            << QRect(kViewPos, QPoint(maxX, 100 + int(float(maxX - 100) / 16 * 9)));
    // 16:9 at that height would take the left edge out of the container.
    QTest::newRow("top-edge-past-left") << QPoint(420, start.top()) << QPoint(420, 0) << start;
    QTest::newRow("left-edge") << QPoint(start.left(), 280) << QPoint(300, 280)
                               << QRect(QPoint(300, 459 - int(float(739 - 300) / 16 * 9)),
                                        start.bottomRight());
}

void tst_VideoPlayerView::edgeDragKeepsAspect()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, geometry);
    const std::unique_ptr<VideoProbe> view = shownView(true);
    QVERIFY(view);
    QSignalSpy notified(view.get(), &AVPlayerBaseView::signal_geometryUpdated);

    dragEdge(view.get(), from, to);

    QCOMPARE(view->geometry(), geometry);
    QVERIFY(!notified.isEmpty());
    QCOMPARE(notified.last().at(1).toRect(), geometry);
}

void tst_VideoPlayerView::followerWindow()
{
    const std::unique_ptr<VideoProbe> view = shownView(false, false);
    QVERIFY(view);

    QVERIFY(!child<QPushButton>(view.get(), "fullScreenButton"));
    QVERIFY(!child<QPushButton>(view.get(), "minimizeVideoButton"));
    QVERIFY(child<QPushButton>(view.get(), "refreshVideoButton"));
    QVERIFY(!child<QPushButton>(view.get(), "luTogglePlayButton")->isEnabled());
    QVERIFY(!child<QSlider>(view.get(), "playerSlider")->isEnabled());
    // Without a container there is no full screen.
    view->showFullScreen(true);
    QVERIFY(!view->isFullScreen());
    QCOMPARE(view->size(), kViewSize);
    // Its inner frame does not move the window.
    const QPoint inner = view->innerFrame()->mapToGlobal(QPoint(20, 20));
    sendMouse(view->innerFrame(), QEvent::MouseButtonPress, inner);
    sendMouse(view->innerFrame(), QEvent::MouseMove, inner + QPoint(100, 80));
    sendMouse(view->innerFrame(), QEvent::MouseButtonRelease, inner + QPoint(100, 80));
    QCOMPARE(view->pos(), kViewPos);
}

void tst_VideoPlayerView::playsThePicture_data()
{
    QTest::addColumn<bool>("controller");

    QTest::newRow("teacher") << true;
    QTest::newRow("student") << false;
}

// The film's picture shows on the screen in the window, the teacher's
// played by its own button, the student's as the teacher's play reaches it.
void tst_VideoPlayerView::playsThePicture()
{
    QFETCH(bool, controller);
    const std::unique_ptr<VideoProbe> view = shownView(controller);
    QVERIFY(view);
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    QVERIFY(view->open(m_server.url("/media/film.mp4").toString()));
    QVERIFY(loaded.wait(20000));
    if (controller)
        view->togglePlay();
    else
        view->play(true, 0);

    const QRect content(view->contentWindow()->mapToGlobal(QPoint(0, 0)),
                        view->contentWindow()->size());
    // Most of the window, beneath its bars.
    QTRY_VERIFY2_WITH_TIMEOUT(filmPixels(content) > content.width() * content.height() / 3,
                              qPrintable(QString::number(filmPixels(content))),
                              20000);
}

void tst_VideoPlayerView::largeClassEngineHandsFramesOver_data()
{
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QStringList>("frameRequests");

    QTest::newRow("engine-player")
            << ""
            << "Zego" << QStringList{"SetVideoDataWithIndexCallback(callback, 4, 0)"};
    QTest::newRow("backup-mix-stream") << "true"
                                       << "Qt" << QStringList();
}

void tst_VideoPlayerView::largeClassEngineHandsFramesOver()
{
    QFETCH(QString, backupMixStream);
    QFETCH(QString, player);
    QFETCH(QStringList, frameRequests);
    ZegoKitTest::reset();
    m_context->setParameter("zegorecordappid", QStringLiteral("777"));
    m_context->setParameter("zegorecordsignkey",
                            QString::fromLatin1(QByteArray(32, 'r').toBase64()));
    m_context->appMode = AppModeLargeClass;
    m_context->setParameter("backupMixStream", backupMixStream);
    const QString media
            = TestEnvironment::writeFile(TestEnvironment::root() + "/media/lesson.mp4", "video");
    {
        const std::unique_ptr<VideoProbe> view = shownView(true);
        QVERIFY(view);
        // The engine's player has no change of player to offer.
        QCOMPARE(child<QPushButton>(view.get(), "changeCorePlayerButton") == nullptr,
                 player == "Zego");

        QVERIFY(view->open(media));

        QCOMPARE(view->corePlayer()->playerName(), player);
        QCOMPARE(ZegoKitTest::journalOf({"SetVideoDataWithIndexCallback"}), frameRequests);
    }
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

// The engine's player hands its frames over on a thread of its own while
// the GUI thread changes the view's screen provider: the provider is only
// ever read where it is set, and the newest frame reaches it there.
void tst_VideoPlayerView::engineThreadFramesReachTheProvider()
{
    const std::unique_ptr<VideoProbe> view = shownView(true);
    QVERIFY(view);
    const QString media
            = TestEnvironment::writeFile(TestEnvironment::root() + "/media/frames.mp4", "video");
    QVERIFY(view->open(media));
    MediaPlayer *player = view->corePlayer();
    QVERIFY(player);
    const QSize size(64, 48);
    QWidget board;
    board.setFixedSize(size);
    board.setStyleSheet(QStringLiteral("background: black;"));
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    WindowSnapShotProvider provider;
    provider.setWindow(&board);
    provider.start();
    const std::vector<QRgb> red(size_t(size.width() * size.height()), qRgb(255, 0, 0));
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> engine(QThread::create([&] {
        while (!done) {
            Q_EMIT player->signal_outputVideoData(
                    reinterpret_cast<const char *>(red.data()), size.width(), size.height(), 4);
            QThread::yieldCurrentThread();
        }
    }));
    // Connected before the frames come; then the provider changes under them.
    WindowSnapShotProvider other;
    view->compositeToExternalScreenProvider(&provider);
    engine->start();
    for (int turn = 1; turn <= 50; ++turn) {
        view->compositeToExternalScreenProvider(turn % 2 ? &other : &provider);
        QTest::qWait(1);
    }
    provider.overlayVideoStateChanged(QMediaPlayer::PlayingState);
    provider.overlayVideoCanvasGeometryChanged(QRect(board.mapToGlobal(QPoint(0, 0)), size));
    auto centre = [&] {
        uchar *pixels = nullptr;
        int width = 0;
        int height = 0;
        if (!provider.captureImage(&pixels, width, height) || width != size.width())
            return QRgb(1);
        return reinterpret_cast<const QRgb *>(pixels)[(height / 2) * width + width / 2]
               | 0xff000000u;
    };
    QTRY_COMPARE(centre(), qRgb(255, 0, 0));
    done = true;
    QVERIFY(engine->wait(5000));
    provider.stop();
}

QTEST_MAIN(tst_VideoPlayerView)
#include "tst_videoplayerview.moc"
