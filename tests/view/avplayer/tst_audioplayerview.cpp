#include "view/avplayer/audioplayerview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classtypes.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "rangedfile.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "userstatestore.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {

const int kToneMs = 20000;
const int kLoadTimeoutMs = 30000;
const double kTimeScale = 0.05;

// The audio bar over the player engine a test names; its protected hooks
// in reach.
class AudioProbe : public AudioPlayerView
{
public:
    using AudioPlayerView::AudioPlayerView;
    using AudioPlayerView::changeCorePlayerNotify;
    using AudioPlayerView::slot_setVolume;
    using AudioPlayerView::togglePlay;

    QString engine;
    MediaPlayer *corePlayer() const { return m_corePlayer.get(); }
    QWidget *contentWindow() const { return m_contentWindow; }
    QWidget *hintFrame() const { return m_hintFrame; }
    int volume() const { return m_volume; }

protected:
    void createCorePlayer(const QString &name) override
    {
        AudioPlayerView::createCorePlayer(engine.isEmpty() ? name : engine);
    }
};

template<class T>
T *child(const QWidget *view, const char *name)
{
    return view->findChild<T *>(QLatin1String(name));
}

QPushButton *rateButton(const QWidget *view)
{
    return child<QPushButton>(view, "playbackRateButton");
}

QWidget *rateMenu(const QWidget *view)
{
    return view->findChild<PlaybackRateMenu *>();
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type,
                      local,
                      widget->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The audio bar of a class document, over real players playing a tone from
// the loopback.
class tst_AudioPlayerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void widgetsByRole_data();
    void widgetsByRole();
    void rateButtonFollowsPlayer_data();
    void rateButtonFollowsPlayer();
    void choosingRateWhilePlaying();
    void switchingPlayerResetsRate_data();
    void switchingPlayerResetsRate();
    void sliderInput_data();
    void sliderInput();
    void sliderTipOverPointer();
    void dragStaysInContainer();
    void volumeIsKeptForTheUser();

private:
    std::unique_ptr<AudioProbe> makeView(bool controller);
    std::unique_ptr<AudioProbe> loadedView(const QString &engine = QString());

    HttpServer m_server;
    QString m_toneUrl;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_AudioPlayerView::initTestCase()
{
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    loadShippedUiTables(QStringLiteral("en"));
    CipherFixture::install();
    QVERIFY(UserStateStore::start());
    const QString tone
            = TestMedia::writeTone(TestEnvironment::freshDir("media") + "/tone.wav", kToneMs);
    QVERIFY(!tone.isEmpty());
    serveRangedFile(m_server, "/media/tone.wav", TestEnvironment::readFile(tone), "audio/x-wav");
    QVERIFY(m_server.listen());
    m_toneUrl = m_server.url("/media/tone.wav").toString();
}

void tst_AudioPlayerView::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_AudioPlayerView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
}

void tst_AudioPlayerView::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

std::unique_ptr<AudioProbe> tst_AudioPlayerView::makeView(bool controller)
{
    auto view = std::make_unique<AudioProbe>(nullptr, controller);
    view->setTimeScale(kTimeScale);
    view->setupView();
    return view;
}

std::unique_ptr<AudioProbe> tst_AudioPlayerView::loadedView(const QString &engine)
{
    std::unique_ptr<AudioProbe> view = makeView(true);
    view->engine = engine;
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    if (!view->open(m_toneUrl) || !loaded.wait(kLoadTimeoutMs))
        return nullptr;
    return view;
}

void tst_AudioPlayerView::widgetsByRole_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("rateControls");
    QTest::addColumn<bool>("changePlayer");

    QTest::newRow("controller") << true << int(AppMode1vs1) << "" << true << true;
    QTest::newRow("follower") << false << int(AppMode1vs1) << "" << false << true;
    QTest::newRow("engine-player-mode") << true << int(AppModeLargeClass) << "" << false << false;
    QTest::newRow("large-class-backup-mix")
            << true << int(AppModeLargeClass) << "true" << true << true;
}

void tst_AudioPlayerView::widgetsByRole()
{
    QFETCH(bool, controller);
    QFETCH(int, appMode);
    QFETCH(QString, backupMixStream);
    QFETCH(bool, rateControls);
    QFETCH(bool, changePlayer);
    m_context->appMode = appMode;
    m_context->setParameter("backupMixStream", backupMixStream);

    const std::unique_ptr<AudioProbe> view = makeView(controller);

    auto *play = child<QPushButton>(view.get(), "luTogglePlayButton");
    QVERIFY(play);
    QCOMPARE(play->isEnabled(), controller);
    QCOMPARE(play->styleSheet().contains("icon_lu_audio_play_disabled"), !controller);
    QCOMPARE(child<QSlider>(view.get(), "audioPlayerSlider")->isEnabled(), controller);
    QCOMPARE(child<QPushButton>(view.get(), "closeVideoButton") != nullptr, controller);
    QCOMPARE(child<QPushButton>(view.get(), "refreshAudioButton") != nullptr, !controller);
    QCOMPARE(rateButton(view.get()) != nullptr, rateControls);
    QCOMPARE(rateMenu(view.get()) != nullptr, rateControls);
    QCOMPARE(child<QPushButton>(view.get(), "changeCorePlayerButton") != nullptr, changePlayer);
    QCOMPARE(view->isTrackVisible(), changePlayer);
    QCOMPARE(view->size(), QSize(400, 80));
    // The hint covers the content less 5 px on every side.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->resize(500, 90);
    QTRY_COMPARE(view->contentWindow()->size(), QSize(500, 90));
    QCOMPARE(view->hintFrame()->geometry(), view->contentWindow()->rect().adjusted(5, 5, -5, -5));
}

void tst_AudioPlayerView::rateButtonFollowsPlayer_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("qt") << "Qt" << false;
    QTest::newRow("vlc") << "VLC" << true;
}

void tst_AudioPlayerView::rateButtonFollowsPlayer()
{
    QFETCH(QString, engine);
    QFETCH(bool, enabled);
    const std::unique_ptr<AudioProbe> view = makeView(true);
    view->engine = engine;

    QVERIFY(!view->open(QString()));
    QVERIFY(rateButton(view.get())->isEnabled());
    QVERIFY(view->open(m_toneUrl));

    QCOMPARE(view->corePlayer()->playerName(), engine);
    QCOMPARE(rateButton(view.get())->isEnabled(), enabled);
}

void tst_AudioPlayerView::choosingRateWhilePlaying()
{
    const std::unique_ptr<AudioProbe> view = loadedView(QStringLiteral("VLC"));
    QVERIFY(view);
    QWidget *menu = rateMenu(view.get());
    view->show();
    QTest::mouseClick(child<QPushButton>(view.get(), "luTogglePlayButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    QTest::mouseClick(rateButton(view.get()), Qt::LeftButton);
    QVERIFY(menu->isVisible());
    ReportRecorder reports;
    QSignalSpy control(view.get(), &AVPlayerBaseView::signal_controlUpdated);

    QTest::mouseClick(child<QPushButton>(menu, "1.5"), Qt::LeftButton);

    QVERIFY(menu->isHidden());
    QCOMPARE(rateButton(view.get())->text(), QStringLiteral("1.5X"));
    QCOMPARE(view->getCurrentPlaybackRate(), 1.5F);
    QCOMPARE(reports.arguments("ReportClientLog"),
             QList<QVariantList>(
                     {{QStringLiteral("info"), QStringLiteral("mp3-change-play-rate-1.5")}}));
    QVERIFY(!control.isEmpty());
    QCOMPARE(control.first().at(0).toInt(), int(AVPlayerBaseView::PlayingState));
    // Whole seconds of where it plays, which may have moved on since.
    QVERIFY(qAbs(control.first().at(1).toInt() - view->getPlayingPosition()) <= 1);
}

void tst_AudioPlayerView::switchingPlayerResetsRate_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<float>("rate");
    QTest::addColumn<bool>("reset");

    QTest::newRow("1.5-resets") << "1.5" << 1.5F << true;
    QTest::newRow("1.0-keeps") << "1.0" << 1.0F << false;
    // Close enough to normal speed to be left alone.
    QTest::newRow("1.05-keeps") << "" << 1.05F << false;
}

void tst_AudioPlayerView::switchingPlayerResetsRate()
{
    QFETCH(QString, chosen);
    QFETCH(float, rate);
    QFETCH(bool, reset);
    const std::unique_ptr<AudioProbe> view = makeView(true);
    QPushButton *button = rateButton(view.get());
    if (chosen.isEmpty())
        view->changePlaybackRate(rate);
    else
        QTest::mouseClick(child<QPushButton>(rateMenu(view.get()), chosen.toLatin1()),
                          Qt::LeftButton);
    const QString shown = button->text();
    ReportRecorder reports;

    view->changeCorePlayerNotify("QT");

    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), reset ? QStringLiteral("1.0X") : shown);
    QCOMPARE(view->getCurrentPlaybackRate(), reset ? 1.0F : rate);

    view->changeCorePlayerNotify("VLC");

    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), shown);
    QCOMPARE(view->getCurrentPlaybackRate(), rate);
    QCOMPARE(reports.arguments("ReportClientLog").size(), reset ? 1 : 0);
    // Once re-applied, the next switch back starts afresh.
    view->changeCorePlayerNotify("VLC");
    QCOMPARE(reports.arguments("ReportClientLog").size(), reset ? 1 : 0);
}

void tst_AudioPlayerView::sliderInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("from");
    // Seconds from where playback paused; for the release, where it lands.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("seeks");

    QTest::newRow("release-at-three-quarters") << "release" << 0 << 15 << true;
    QTest::newRow("right-arrow") << "right" << 2 << 5 << true;
    QTest::newRow("left-arrow") << "left" << 12 << -5 << true;
    QTest::newRow("left-arrow-near-start") << "left" << 2 << -5 << true;
    QTest::newRow("wheel") << "wheel" << 4 << 0 << false;
}

void tst_AudioPlayerView::sliderInput()
{
    QFETCH(QString, input);
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(bool, seeks);
    const std::unique_ptr<AudioProbe> view = loadedView();
    QVERIFY(view);
    auto *slider = child<QSlider>(view.get(), "audioPlayerSlider");
    QCOMPARE(slider->maximum(), kToneMs / 1000);
    slider->setFixedWidth(200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    if (from > 0) {
        view->play(true, from);
        QTRY_VERIFY_WITH_TIMEOUT(view->getPlayingPosition() >= from, kLoadTimeoutMs);
        view->togglePlay();
        QTRY_COMPARE(view->getPlayerState(), QMediaPlayer::PausedState);
    }
    const int seekedTo
            = from > 0 ? qBound(0, view->getPlayingPosition() + step, kToneMs / 1000) : step;
    const int value = slider->value();
    QSignalSpy control(view.get(), &AVPlayerBaseView::signal_controlUpdated);

    if (input == "release") {
        sendMouse(slider, QEvent::MouseButtonRelease, QPoint(150, 5), Qt::NoButton);
    } else if (input == "wheel") {
        QWheelEvent wheel(QPointF(100, 5),
                          slider->mapToGlobal(QPoint(100, 5)),
                          QPoint(),
                          QPoint(0, 120),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(slider, &wheel);
    } else {
        QTest::keyRelease(slider, input == "right" ? Qt::Key_Right : Qt::Key_Left);
    }

    if (!seeks) {
        QCOMPARE(slider->value(), value);
        return;
    }
    // The seek is reported once it is under way.
    const auto reported = [&control, seekedTo] {
        for (const QList<QVariant> &arguments : control) {
            if (arguments.at(1).toInt() == seekedTo)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(reported());
}

void tst_AudioPlayerView::sliderTipOverPointer()
{
    const std::unique_ptr<AudioProbe> view = loadedView();
    QVERIFY(view);
    auto *slider = child<QSlider>(view.get(), "audioPlayerSlider");
    slider->setFixedWidth(200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    QHoverEvent hover(QEvent::HoverMove, QPointF(100, 5), QPointF(90, 5));
    QApplication::sendEvent(slider, &hover);

    auto *tip = slider->findChild<QLabel *>();
    QVERIFY(tip);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QStringLiteral("00:10"));
    QCOMPARE(tip->size(), QSize(40, 20));
    const QPoint origin = slider->mapToGlobal(QPoint(0, 0));
    QCOMPARE(tip->pos(), QPoint(origin.x() + 100 - 20, origin.y() - 20));
    sendMouse(slider, QEvent::MouseButtonPress, QPoint(100, 5), Qt::LeftButton);
    QVERIFY(tip->isHidden());
}

void tst_AudioPlayerView::dragStaysInContainer()
{
    QFrame container;
    container.setGeometry(100, 100, 800, 600);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    const std::unique_ptr<AudioProbe> view = makeView(true);
    view->setContainerFrame(&container);
    view->move(200, 200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QWidget *content = view->contentWindow();
    QSignalSpy geometry(view.get(), &AVPlayerBaseView::signal_geometryUpdated);

    // A click without movement says nothing.
    sendMouse(content, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(content, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    QVERIFY(geometry.isEmpty());

    sendMouse(content, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove,
                     QPointF(0, 0),
                     QPointF(2000, 50),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    QApplication::sendEvent(content, &move);
    // The window is told once, when it is let go.
    QVERIFY(geometry.isEmpty());
    sendMouse(content, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);

    // Pulled back to the container's top right corner.
    QCOMPARE(view->pos(), QPoint(900 - 400, 100));
    QCOMPARE(geometry.count(), 1);
    QCOMPARE(geometry.last().at(0).toBool(), false);
    QCOMPARE(geometry.last().at(1).toRect(), view->geometry());
}

void tst_AudioPlayerView::volumeIsKeptForTheUser()
{
    m_user = std::make_unique<User>(QStringLiteral(R"({"id":"audio-user","type":"teacher"})"));
    m_context->currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(QStringLiteral("audio-user")));
    {
        const std::unique_ptr<AudioProbe> view = makeView(true);
        view->slot_setVolume(35);
    }
    QCOMPARE(StateLocalSaver::getMp3Volume(), 35);

    const std::unique_ptr<AudioProbe> view = makeView(true);

    QCOMPARE(view->volume(), 35);
    QVERIFY(UserStateStore::signOut());
    m_context->currentUser = nullptr;
}

QTEST_MAIN(tst_AudioPlayerView)
#include "tst_audioplayerview.moc"
