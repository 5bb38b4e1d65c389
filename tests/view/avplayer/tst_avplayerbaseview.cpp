#include "view/avplayer/avplayerbaseview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "adapter/windowsnapshotprovider.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/runtimestate.h"
#include "notificationcenter.h"
#include "rangedfile.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "uisupport.h"
#include "utils/standardpath/standardpath.h"
#include "view/common/uisettings.h"
#include "view/popup/volumepopupview.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const int kToneMs = 4000;
// A tone played to its end.
const int kShortToneMs = 1200;
const int kLoadTimeoutMs = 30000;
// The view's one-second synchronisation delay becomes 50 ms.
const double kTimeScale = 0.05;
const int kScaledSynchMs = 50;

// The smallest complete view: the slider, the time labels and the hint panel
// the base drives, and a count of the play button's updates.
class ProbeView : public AVPlayerBaseView
{
public:
    using AVPlayerBaseView::adjustNormalSize;
    using AVPlayerBaseView::advance;
    using AVPlayerBaseView::AVPlayerBaseView;
    using AVPlayerBaseView::bufferingProgress;
    using AVPlayerBaseView::createControlButton;
    using AVPlayerBaseView::durationChanged;
    using AVPlayerBaseView::onChangeCorePlayer;
    using AVPlayerBaseView::onChangeCorePlayerByUser;
    using AVPlayerBaseView::onError;
    using AVPlayerBaseView::onErrorResumed;
    using AVPlayerBaseView::positionChanged;
    using AVPlayerBaseView::seek;
    using AVPlayerBaseView::setStatusInfo;
    using AVPlayerBaseView::showHint;
    using AVPlayerBaseView::slot_volumeButtonClicked;
    using AVPlayerBaseView::togglePlay;
    using AVPlayerBaseView::updateControlButton;

    void setupView() override
    {
        m_slider = new QSlider(Qt::Horizontal, this);
        m_positionLabel = new QLabel(this);
        m_durationLabel = new QLabel(this);
        m_volumeButton = new QPushButton(this);
        m_volumeButton->setGeometry(40, 10, 30, 20);
        m_changePlayerButton = new QPushButton(this);
        createHintFrame(this);
    }

    // The engine every core player of the view is made with; the asked one
    // while empty.
    QString engine;

    MediaPlayer *corePlayer() const { return m_corePlayer.get(); }
    QAbstractSlider *slider() const { return m_slider; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QWidget *hintFrame() const { return m_hintFrame; }
    QLabel *hintLabel() const { return m_hintLabel; }
    QPushButton *hintButton() const { return m_hintButton; }
    QString hintKey() const { return m_hintKey; }
    QStringList urls() const { return m_urlList; }
    int urlIndex() const { return m_urlIndex; }
    int volume() const { return m_volume; }
    QString statusText() const { return m_statusText; }
    QRect normalGeometry() const { return m_normalGeometry; }
    QWidget *volumeButton() const { return m_volumeButton; }
    QWidget *changePlayerButton() const { return m_changePlayerButton; }
    void setBubble(QDialog *bubble) { m_changePlayerBubble = bubble; }
    void setContentWindow(QWidget *window) { m_contentWindow = window; }
    void dropCorePlayer() { m_corePlayer.reset(); }
    int playButtonUpdates = 0;
    QStringList switchedTo;
    // Asks for another switch from inside the one running.
    bool switchAgainWhileSwitching = false;
    int framesSeen = 0;

    void createCorePlayer(const QString &name) override
    {
        AVPlayerBaseView::createCorePlayer(engine.isEmpty() ? name : engine);
    }

protected:
    void updatePlayButton() override { ++playButtonUpdates; }
    void changeCorePlayerNotify(const QString &name) override
    {
        switchedTo << name;
        if (switchAgainWhileSwitching)
            onChangeCorePlayerByUser();
    }
    QString mediaType() const override { return QStringLiteral("mp3"); }
    void onVideoDataOutput(const char *, int, int, int) override { ++framesSeen; }
};

// The change-player bubble as the views' hosts see it: a dialog placed by
// its slot show(anchor, restartTimer).
class BubbleProbe : public QDialog
{
    Q_OBJECT

public:
    QList<QPair<const QWidget *, bool>> placements;

public Q_SLOTS:
    void show(const QWidget *anchor, bool restartTimer)
    {
        placements << qMakePair(anchor, restartTimer);
    }
};

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

// The document view over the Qt media player, playing a tone served on the
// loopback; where a real engine cannot be made to stall or land elsewhere,
// its reports are handed to the view's slots directly.
class tst_AVPlayerBaseView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openSplitsUrls_data();
    void openSplitsUrls();
    void preferredHost_data();
    void preferredHost();
    void forceHttp_data();
    void forceHttp();
    void corePlayerChoice_data();
    void corePlayerChoice();
    void preloadsMutedThenPauses_data();
    void preloadsMutedThenPauses();
    void playPressedWhilePreloadingPlaysOnceLoaded_data();
    void playPressedWhilePreloadingPlaysOnceLoaded();
    void followerPlaysWhatItIsSent_data();
    void followerPlaysWhatItIsSent();
    void followerLoadsAgainAfterTheEnd_data();
    void followerLoadsAgainAfterTheEnd();
    void followerChecksWhereItLanded_data();
    void followerChecksWhereItLanded();
    void stallPausesWithRetry_data();
    void stallPausesWithRetry();
    void controllerReportsRecovery();
    void seekStaysInsideMedia_data();
    void seekStaysInsideMedia();
    void reopenResumes();
    void timeTexts_data();
    void timeTexts();
    void hintPanel_data();
    void hintPanel();
    void errorReactions_data();
    void errorReactions();
    void backupUrlsAfterSwitch();
    void retry_data();
    void retry();
    void followerRetryRestartsPreload();
    void errorResumed_data();
    void errorResumed();
    void switchReports_data();
    void switchReports();
    void playbackRateLimits_data();
    void playbackRateLimits();
    void moveToStaysInside_data();
    void moveToStaysInside();
    void activationAndBubble_data();
    void activationAndBubble();
    void backInsideFrame();
    void hidePausesAndVolumePopup();
    void frameFeed();
    void controlButtons();
    void downloadingPlayer();

private:
    QString toneUrl(const QString &host = QStringLiteral("127.0.0.1"),
                    const QString &file = QStringLiteral("tone.wav")) const;
    // A view set up and opened on urls, its media loaded.
    std::unique_ptr<ProbeView> loadedView(bool controller, const QString &urls);

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
};

void tst_AVPlayerBaseView::initTestCase()
{
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
    loadShippedUiTables(QStringLiteral("en"));
    QCOMPARE(text("retry"), "Retry");
    const QString dir = TestEnvironment::freshDir("media");
    const QString tone = TestMedia::writeTone(dir + "/tone.wav", kToneMs);
    QVERIFY(!tone.isEmpty());
    const QString shortTone = TestMedia::writeTone(dir + "/short.wav", kShortToneMs);
    QVERIFY(!shortTone.isEmpty());
    for (const QString &file : {tone, shortTone}) {
        const QByteArray bytes = TestEnvironment::readFile(file);
        serveRangedFile(m_server, "/media/" + QFileInfo(file).fileName(), bytes, "audio/x-wav");
    }
    m_server.route("/media/missing.mp3", 404, "no", "text/plain");
    QVERIFY(m_server.listen());
}

void tst_AVPlayerBaseView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
}

void tst_AVPlayerBaseView::cleanup()
{
    QFile::remove(m_context->getLoadDataFileName());
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

QString tst_AVPlayerBaseView::toneUrl(const QString &host, const QString &file) const
{
    QUrl url = m_server.url("/media/" + file);
    url.setHost(host);
    return url.toString();
}

std::unique_ptr<ProbeView> tst_AVPlayerBaseView::loadedView(bool controller, const QString &urls)
{
    auto view = std::make_unique<ProbeView>(nullptr, controller);
    view->setTimeScale(kTimeScale);
    view->setupView();
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    if (!view->open(urls) || !loaded.wait(kLoadTimeoutMs))
        return nullptr;
    return view;
}

void tst_AVPlayerBaseView::openSplitsUrls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("two-with-double-separator") << toneUrl() + ";;" + toneUrl("localhost") << 2;
    QTest::newRow("separators-only") << ";;" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_AVPlayerBaseView::openSplitsUrls()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    ProbeView view(nullptr, true);
    view.setupView();
    LogCapture log;

    QCOMPARE(view.open(text), count > 0);

    QCOMPARE(view.urls().size(), count);
    QCOMPARE(log.contains("-- media url is empty"), count == 0);
    // Refused, nothing was opened: a received state changes nothing.
    view.play(true, 3);
    QCOMPARE(view.getPlayerState(),
             count > 0 ? QMediaPlayer::PlayingState : QMediaPlayer::StoppedState);
}

void tst_AVPlayerBaseView::preferredHost_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("stored");

    const QStringList both{toneUrl("localhost"), toneUrl("127.0.0.1")};
    // A host of four labels is remembered by its last three.
    QTest::newRow("second-url-on-remembered-host") << both << "0.0.1" << 1 << "0.0.1";
    QTest::newRow("no-url-on-remembered-host") << both << "elsewhere.example" << 0 << "localhost";
    QTest::newRow("nothing-remembered") << both << "" << 0 << "localhost";
    QTest::newRow("single-url-stores-nothing")
            << QStringList{toneUrl("localhost")} << "0.0.1" << 0 << "0.0.1";
}

void tst_AVPlayerBaseView::preferredHost()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, remembered);
    QFETCH(int, opened);
    QFETCH(QString, stored);
    if (!remembered.isEmpty())
        m_context->localData.insert("firstVodUrlHost", remembered);

    const std::unique_ptr<ProbeView> view = loadedView(true, urls.join(';'));

    QVERIFY(view);
    QCOMPARE(view->corePlayer()->currentMediaUrl(), urls.at(opened));
    QCOMPARE(m_context->getLocalData("firstVodUrlHost"), stored);
}

void tst_AVPlayerBaseView::forceHttp_data()
{
    QTest::addColumn<QString>("force");
    QTest::addColumn<QString>("played");

    const QString secure = "https://127.0.0.1:1/a/https://b.mp3";
    QTest::newRow("true") << "true"
                          << "http://127.0.0.1:1/a/http://b.mp3";
    QTest::newRow("other-case") << "True" << secure;
    QTest::newRow("unset") << "" << secure;
}

void tst_AVPlayerBaseView::forceHttp()
{
    QFETCH(QString, force);
    QFETCH(QString, played);
    m_context->setParameter("forceHttpMediaUrl", force);
    ProbeView view(nullptr, true);
    view.setupView();

    QVERIFY(view.open("https://127.0.0.1:1/a/https://b.mp3"));

    QCOMPARE(view.corePlayer()->currentMediaUrl(), played);
}

void tst_AVPlayerBaseView::corePlayerChoice_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("player");

    QTest::newRow("small-class") << int(AppMode1vs1) << ""
                                 << "Qt";
    QTest::newRow("large-class") << int(AppModeLargeClass) << ""
                                 << "Zego";
    QTest::newRow("large-class-other-case") << int(AppModeLargeClass) << "True"
                                            << "Zego";
    QTest::newRow("large-class-backup-mix") << int(AppModeLargeClass) << "true"
                                            << "Qt";
}

void tst_AVPlayerBaseView::corePlayerChoice()
{
    QFETCH(int, appMode);
    QFETCH(QString, backupMixStream);
    QFETCH(QString, player);
    m_context->appMode = appMode;
    m_context->setParameter("backupMixStream", backupMixStream);
    ProbeView view(nullptr, true);
    view.setupView();

    view.open(toneUrl());

    MediaPlayer *core = view.corePlayer();
    QCOMPARE(core->playerName(), player);
    // Asked for the player in use, the view keeps it.
    view.createCorePlayer(player);
    QCOMPARE(view.corePlayer(), core);
}

void tst_AVPlayerBaseView::preloadsMutedThenPauses_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("controller");

    for (const char *engine : {"Qt", "VLC"}) {
        QTest::addRow("%s-controller", engine) << engine << true;
        QTest::addRow("%s-follower", engine) << engine << false;
    }
}

// The media plays muted until it is loaded and then waits paused; only then
// does the view speak: a follower asks for the controlling state, a
// controller reports the play it is given.
void tst_AVPlayerBaseView::preloadsMutedThenPauses()
{
    QFETCH(QString, engine);
    QFETCH(bool, controller);
    ProbeView view(nullptr, controller);
    view.engine = engine;
    view.setupView();
    QSignalSpy loaded(&view, &AVPlayerBaseView::signal_loaded);
    QSignalSpy synch(&view, &AVPlayerBaseView::signal_requestSynch);
    QSignalSpy controls(&view, &AVPlayerBaseView::signal_controlUpdated);

    QVERIFY(view.open(toneUrl()));
    QCOMPARE(view.corePlayer()->playerName(), engine);
    QVERIFY(view.isPreloading());
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);

    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QVERIFY(!view.isPreloading());
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PausedState, kLoadTimeoutMs);
    QVERIFY(view.playButtonUpdates > 0);
    QCOMPARE(synch.count(), controller ? 0 : 1);
    QCOMPARE(controls.count(), 0);
    QCOMPARE(view.durationLabel()->text(), "00:04");

    view.togglePlay();
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    if (controller)
        QTRY_VERIFY_WITH_TIMEOUT(
                !controls.isEmpty() && controls.first().at(0) == AVPlayerBaseView::PlayingState,
                kLoadTimeoutMs);
    else
        QCOMPARE(controls.count(), 0);
}

void tst_AVPlayerBaseView::playPressedWhilePreloadingPlaysOnceLoaded_data()
{
    QTest::addColumn<QString>("engine");

    QTest::newRow("Qt") << "Qt";
    QTest::newRow("VLC") << "VLC";
}

// The controller's play button, pressed while the media still preloads
// (playing muted), is a play, not a pause of the preload: once loaded, the
// media plays and the play is reported.
void tst_AVPlayerBaseView::playPressedWhilePreloadingPlaysOnceLoaded()
{
    QFETCH(QString, engine);
    ProbeView view(nullptr, true);
    view.engine = engine;
    view.setupView();
    QSignalSpy loaded(&view, &AVPlayerBaseView::signal_loaded);
    QSignalSpy controls(&view, &AVPlayerBaseView::signal_controlUpdated);
    QVERIFY(view.open(toneUrl()));
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    QVERIFY(view.isPreloading());

    view.togglePlay();

    QCOMPARE(view.getPlayerState(), QMediaPlayer::PlayingState);
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!controls.isEmpty()
                                     && controls.last().at(0) == AVPlayerBaseView::PlayingState,
                             kLoadTimeoutMs);
    QCOMPARE(view.getPlayerState(), QMediaPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(view.getPlayingPosition() >= 1, kLoadTimeoutMs);
}

// A follower's received states: a pause while preloading leaves a playing
// preload alone and restarts a stopped one; a play after loading plays
// unmuted from the position sent.
void tst_AVPlayerBaseView::followerPlaysWhatItIsSent_data()
{
    QTest::addColumn<QString>("engine");

    QTest::newRow("Qt") << "Qt";
    QTest::newRow("VLC") << "VLC";
}

void tst_AVPlayerBaseView::followerPlaysWhatItIsSent()
{
    QFETCH(QString, engine);
    ProbeView view(nullptr, false);
    view.engine = engine;
    view.setupView();
    QSignalSpy loaded(&view, &AVPlayerBaseView::signal_loaded);
    QVERIFY(view.open(toneUrl()));

    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    view.play(false, 0);
    QCOMPARE(view.getPlayerState(), QMediaPlayer::PlayingState);
    view.corePlayer()->stop();
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::StoppedState, kLoadTimeoutMs);
    view.play(false, 0);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);

    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PausedState, kLoadTimeoutMs);
    view.play(true, 2);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view.getPlayingPosition() >= 2, kLoadTimeoutMs);
    view.play(false, 2);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PausedState, kLoadTimeoutMs);
}

void tst_AVPlayerBaseView::followerLoadsAgainAfterTheEnd_data()
{
    QTest::addColumn<QString>("engine");

    QTest::newRow("Qt") << "Qt";
    QTest::newRow("VLC") << "VLC";
}

// Played to its end, the media is loaded again by the next play received,
// and the follower then asks for the controlling state again.
void tst_AVPlayerBaseView::followerLoadsAgainAfterTheEnd()
{
    QFETCH(QString, engine);
    ProbeView view(nullptr, false);
    view.engine = engine;
    view.setupView();
    QSignalSpy loaded(&view, &AVPlayerBaseView::signal_loaded);
    QSignalSpy synch(&view, &AVPlayerBaseView::signal_requestSynch);
    QVERIFY(view.open(toneUrl("127.0.0.1", "short.wav")));
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    view.play(true, 0);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::StoppedState, kLoadTimeoutMs);
    loaded.clear();
    synch.clear();

    view.play(true, 0);

    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QCOMPARE(synch.count(), 1);
    QCOMPARE(view.getPlayerState(), QMediaPlayer::PlayingState);
}

void tst_AVPlayerBaseView::followerChecksWhereItLanded_data()
{
    QTest::addColumn<qint64>("landed");
    QTest::addColumn<int>("requests");

    QTest::newRow("on-target") << qint64(1000) << 0;
    QTest::newRow("within-500ms") << qint64(1500) << 0;
    QTest::newRow("past-500ms") << qint64(1501) << 1;
    QTest::newRow("before-target") << qint64(400) << 1;
}

void tst_AVPlayerBaseView::followerChecksWhereItLanded()
{
    QFETCH(qint64, landed);
    QFETCH(int, requests);
    const std::unique_ptr<ProbeView> view = loadedView(false, toneUrl());
    QVERIFY(view);
    // The engine lands where it is sent: the report of where it landed is
    // the test's.
    QObject::disconnect(
            view->corePlayer(), &MediaPlayer::signal_positionChanged, view.get(), nullptr);
    view->play(true, 1);
    QTRY_VERIFY_WITH_TIMEOUT(view->corePlayer()->buffered(), kLoadTimeoutMs);
    QSignalSpy synch(view.get(), &AVPlayerBaseView::signal_requestSynch);

    view->positionChanged(landed);

    // Asked a second later, not at once.
    QCOMPARE(synch.count(), 0);
    if (requests > 0)
        QVERIFY(synch.wait(kLoadTimeoutMs));
    else
        QVERIFY(!synch.wait(kScaledSynchMs * 6));
    QCOMPARE(synch.count(), requests);
}

void tst_AVPlayerBaseView::stallPausesWithRetry_data()
{
    QTest::addColumn<bool>("controller");

    QTest::newRow("controller") << true;
    QTest::newRow("follower") << false;
}

void tst_AVPlayerBaseView::stallPausesWithRetry()
{
    QFETCH(bool, controller);
    const std::unique_ptr<ProbeView> view = loadedView(controller, toneUrl());
    QVERIFY(view);
    view->togglePlay();
    QTRY_COMPARE_WITH_TIMEOUT(view->getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    const qint64 stuck = view->corePlayer()->position() + 250;

    view->positionChanged(stuck);
    for (int repeat = 1; repeat <= 20; ++repeat)
        view->positionChanged(stuck);

    QCOMPARE(view->hintKey(), QString());
    QCOMPARE(view->getPlayerState(), QMediaPlayer::PlayingState);
    view->positionChanged(stuck);
    QCOMPARE(view->hintKey(), "mediaNetworkError");
    QVERIFY(!view->hintFrame()->isHidden());
    QCOMPARE(view->hintLabel()->text(), text("mediaNetworkError"));
    QCOMPARE(view->hintButton()->text(), text("retry"));
    QVERIFY(!view->hintButton()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(view->getPlayerState(), QMediaPlayer::PausedState, kLoadTimeoutMs);

    // Moving again takes the hint away.
    view->positionChanged(stuck + 100);
    QCOMPARE(view->hintKey(), QString());
    QVERIFY(view->hintFrame()->isHidden());
}

// After a stall of a few reports, the controller tells the others where it
// plays again.
void tst_AVPlayerBaseView::controllerReportsRecovery()
{
    const std::unique_ptr<ProbeView> view = loadedView(true, toneUrl());
    QVERIFY(view);
    view->positionChanged(1200);
    view->positionChanged(1200);
    view->positionChanged(1200);
    QSignalSpy controls(view.get(), &AVPlayerBaseView::signal_controlUpdated);
    view->positionChanged(1200);
    QCOMPARE(controls.count(), 0);

    view->positionChanged(2300);

    QCOMPARE(controls.count(), 1);
    QCOMPARE(controls.first().at(1).toInt(), 2);
    QCOMPARE(view->positionLabel()->text(), "00:02");
    QCOMPARE(view->slider()->value(), 2);
}

void tst_AVPlayerBaseView::seekStaysInsideMedia_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("reached");

    QTest::newRow("before-start") << "seek" << -5 << 0;
    QTest::newRow("inside") << "seek" << 2 << 2;
    QTest::newRow("past-end") << "seek" << 60 << 4;
    QTest::newRow("advance-far-back") << "advance" << -1000 << 0;
    QTest::newRow("advance-far-on") << "advance" << 1000 << 4;
}

// A controller's seek lands inside the media and is reported half a second
// later.
void tst_AVPlayerBaseView::seekStaysInsideMedia()
{
    QFETCH(QString, how);
    QFETCH(int, seconds);
    QFETCH(int, reached);
    const std::unique_ptr<ProbeView> view = loadedView(true, toneUrl());
    QVERIFY(view);
    QSignalSpy controls(view.get(), &AVPlayerBaseView::signal_controlUpdated);

    if (how == "seek")
        view->seek(seconds);
    else
        view->advance(seconds);

    QCOMPARE(controls.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(controls.count(), 1, kLoadTimeoutMs);
    QCOMPARE(controls.first().at(1).toInt(), reached);
}

// Closed and opened again, the media loads without the muted preload and
// goes on from where it was left.
void tst_AVPlayerBaseView::reopenResumes()
{
    const std::unique_ptr<ProbeView> view = loadedView(true, toneUrl());
    QVERIFY(view);
    view->seek(2);
    view->close();
    QCOMPARE(view->getPlayerState(), QMediaPlayer::StoppedState);
    QSignalSpy controls(view.get(), &AVPlayerBaseView::signal_controlUpdated);

    QVERIFY(view->open(toneUrl()));

    QVERIFY(!view->isPreloading());
    QTRY_VERIFY_WITH_TIMEOUT(view->getPlayingPosition() >= 2, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!controls.isEmpty() && controls.last().at(1).toInt() == 2,
                             kLoadTimeoutMs);
    QCOMPARE(view->getPlayerState(), QMediaPlayer::PlayingState);
}

void tst_AVPlayerBaseView::timeTexts_data()
{
    QTest::addColumn<QList<qint64>>("durations");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("shown");

    QTest::newRow("under-an-hour") << QList<qint64>{3599000} << qint64(61500) << "59:59"
                                   << "01:01";
    QTest::newRow("an-hour") << QList<qint64>{3600000} << qint64(61500) << "01:00:00"
                             << "00:01:01";
    QTest::newRow("zero-after-known") << QList<qint64>{3600999, 0} << qint64(7000) << "01:00:00"
                                      << "00:00:07";
    QTest::newRow("position-past-end") << QList<qint64>{90000} << qint64(95000) << "01:30"
                                       << "01:30";
}

void tst_AVPlayerBaseView::timeTexts()
{
    QFETCH(QList<qint64>, durations);
    QFETCH(qint64, position);
    QFETCH(QString, total);
    QFETCH(QString, shown);
    ProbeView view(nullptr, false);
    view.setupView();

    for (qint64 duration : durations)
        view.durationChanged(duration);
    view.positionChanged(position);

    QCOMPARE(view.durationLabel()->text(), total);
    QCOMPARE(view.positionLabel()->text(), shown);
    QCOMPARE(view.slider()->maximum(), int(durations.first() / 1000));
}

void tst_AVPlayerBaseView::hintPanel_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("canRetry");
    QTest::addColumn<bool>("frameShown");
    QTest::addColumn<bool>("buttonShown");
    QTest::addColumn<QString>("caption");

    QTest::newRow("retry") << "hint"
                           << "mediaNetworkError" << true << true << true << "retry";
    QTest::newRow("ok") << "hint"
                        << "mediaFileError" << false << true << true << "ok";
    QTest::newRow("loading-never-offers-a-button") << "hint"
                                                   << "loading" << true << true << false << "";
    QTest::newRow("empty-key-hides") << "hint"
                                     << "" << true << false << false << "";
    QTest::newRow("status-loading") << "status"
                                    << "loading" << false << true << false << "";
    QTest::newRow("status-loaded-hides") << "status"
                                         << "loaded" << false << false << false << "";
    QTest::newRow("other-status-changes-nothing")
            << "status"
            << "Buffering 5%" << false << true << true << "retry";
}

// The panel over the player, starting from a shown retry hint.
void tst_AVPlayerBaseView::hintPanel()
{
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(bool, canRetry);
    QFETCH(bool, frameShown);
    QFETCH(bool, buttonShown);
    QFETCH(QString, caption);
    ProbeView view(nullptr, true);
    view.setupView();
    view.showHint("mediaNetworkError", true);

    if (how == "hint")
        view.showHint(key, canRetry);
    else
        view.setStatusInfo(key);

    QCOMPARE(!view.hintFrame()->isHidden(), frameShown);
    if (!frameShown)
        return;
    QCOMPARE(!view.hintButton()->isHidden(), buttonShown);
    if (buttonShown)
        QCOMPARE(view.hintButton()->text(), text(caption.toLatin1()));
    if (how == "status") {
        QCOMPARE(view.statusText(), key);
        return;
    }
    QCOMPARE(view.hintKey(), key);
    QCOMPARE(view.hintLabel()->text(), text(key.toLatin1()));
}

void tst_AVPlayerBaseView::errorReactions_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("reported");

    QTest::newRow("no-error") << "Qt" << 0 << ""
                              << "" << 0;
    QTest::newRow("unknown-code") << "Qt" << 6 << ""
                                  << "" << 1;
    // The player open made: the other hosts are not tried.
    QTest::newRow("resource-default-player") << "Qt" << 1 << "mediaNetworkError"
                                             << "retry" << 1;
    QTest::newRow("format") << "Qt" << 2 << "mediaNetworkError"
                            << "retry" << 1;
    QTest::newRow("network") << "Qt" << 3 << "mediaNetworkError"
                             << "retry" << 1;
    QTest::newRow("access-denied") << "Qt" << 4 << "mediaFileError"
                                   << "ok" << 1;
    QTest::newRow("service-missing") << "Qt" << 5 << "mediaFileError"
                                     << "ok" << 1;
    QTest::newRow("engine-failure") << "Qt" << -1 << "mediaNetworkError"
                                    << "retry" << 1;
    QTest::newRow("engine-failure-downloading-player") << "QxOverlay" << -1 << "mediaFileError"
                                                       << "ok" << 1;
}

void tst_AVPlayerBaseView::errorReactions()
{
    QFETCH(QString, engine);
    QFETCH(int, code);
    QFETCH(QString, hint);
    QFETCH(QString, caption);
    QFETCH(int, reported);
    const QStringList urls{toneUrl(), toneUrl("localhost")};
    const std::unique_ptr<ProbeView> view = loadedView(true, urls.join(';'));
    QVERIFY(view);
    if (engine != "Qt")
        view->createCorePlayer(engine);
    QSignalSpy errors(view.get(), &AVPlayerBaseView::signal_status_error);
    LogCapture log;

    view->onError(code, "broken media");

    QCOMPARE(view->statusText(), "broken media");
    QCOMPARE(view->hintKey(), hint);
    if (!caption.isEmpty())
        QCOMPARE(view->hintButton()->text(), text(caption.toLatin1()));
    QCOMPARE(errors.count(), reported);
    if (reported)
        QCOMPARE(errors.first(), QVariantList({code, "broken media"}));
    QCOMPARE(view->urlIndex(), 0);
    QVERIFY(!log.contains("reopenFile"));
}

// Once the player was switched, a resource error tries the document's other
// hosts one after another; past the last it offers a retry from the first.
void tst_AVPlayerBaseView::backupUrlsAfterSwitch()
{
    const QStringList urls{toneUrl(), toneUrl("localhost"), toneUrl() + "?third"};
    const std::unique_ptr<ProbeView> view = loadedView(true, urls.join(';'));
    QVERIFY(view);
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    view->onChangeCorePlayerByUser();
    QCOMPARE(view->corePlayer()->playerName(), "VLC");
    QVERIFY(loaded.wait(kLoadTimeoutMs));

    for (int next : {1, 2}) {
        view->onError(QMediaPlayer::ResourceError, "gone");
        QCOMPARE(view->urlIndex(), next);
        QCOMPARE(view->corePlayer()->currentMediaUrl(), urls.at(next));
        QCOMPARE(view->corePlayer()->playerName(), "VLC");
        QVERIFY(loaded.wait(kLoadTimeoutMs));
    }
    LogCapture log;
    view->onError(QMediaPlayer::ResourceError, "gone");

    QCOMPARE(view->urlIndex(), 0);
    QCOMPARE(view->hintKey(), "mediaNetworkError");
    QCOMPARE(view->hintButton()->text(), text("retry"));
    QVERIFY(!log.contains("reopenFile"));
    QCOMPARE(view->corePlayer()->currentMediaUrl(), urls.at(2));
}

void tst_AVPlayerBaseView::retry_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("canRetry");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<bool>("newPlayer");
    QTest::addColumn<int>("synchRequests");

    QTest::newRow("controller-qt-made-afresh") << true << "Qt"
                                               << "mediaNetworkError" << true << true << true << 0;
    QTest::newRow("controller-vlc-kept") << true << "VLC"
                                         << "mediaNetworkError" << true << true << false << 0;
    QTest::newRow("controller-failed-download-keeps-player")
            << true << "Qt"
            << "failedToDownloadMedia" << true << true << false << 0;
    QTest::newRow("controller-ok-caption") << true << "Qt"
                                           << "mediaFileError" << false << false << false << 0;
    QTest::newRow("follower-asks-again") << false << "Qt"
                                         << "mediaNetworkError" << true << false << false << 1;
    QTest::newRow("follower-ok-caption") << false << "Qt"
                                         << "mediaFileError" << false << false << false << 0;
}

void tst_AVPlayerBaseView::retry()
{
    QFETCH(bool, controller);
    QFETCH(QString, engine);
    QFETCH(QString, hint);
    QFETCH(bool, canRetry);
    QFETCH(bool, reopened);
    QFETCH(bool, newPlayer);
    QFETCH(int, synchRequests);
    auto view = std::make_unique<ProbeView>(nullptr, controller);
    view->engine = engine;
    view->setupView();
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    QVERIFY(view->open(toneUrl()));
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    view->engine.clear();
    const QPointer<MediaPlayer> before = view->corePlayer();
    view->showHint(hint, canRetry);
    QSignalSpy synch(view.get(), &AVPlayerBaseView::signal_requestSynch);
    LogCapture log;

    view->hintButton()->click();

    QCOMPARE(log.contains("AVPlayerBase::reopenFile:"), reopened);
    QCOMPARE(view->corePlayer() != before.data(), newPlayer);
    QCOMPARE(view->corePlayer()->playerName(), engine);
    QCOMPARE(synch.count(), synchRequests);
    // A new player loads the media again; the one replaced goes once its
    // signals are done.
    if (newPlayer) {
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QTRY_VERIFY(!before);
    }
}

// A follower whose muted preload stopped starts it again rather than ask.
void tst_AVPlayerBaseView::followerRetryRestartsPreload()
{
    ProbeView view(nullptr, false);
    view.setupView();
    QVERIFY(view.open(toneUrl()));
    view.corePlayer()->stop();
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::StoppedState, kLoadTimeoutMs);
    QVERIFY(view.isPreloading());
    view.showHint("mediaNetworkError", true);
    QSignalSpy synch(&view, &AVPlayerBaseView::signal_requestSynch);

    view.hintButton()->click();

    // Only a finished load asks later.
    QCOMPARE(synch.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(view.getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
}

void tst_AVPlayerBaseView::errorResumed_data()
{
    QTest::addColumn<bool>("controller");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("channelUp");
    QTest::addColumn<int>("controlsNow");
    QTest::addColumn<int>("synchNow");
    QTest::addColumn<int>("controlsAfterReconnects");

    QTest::newRow("controller-channel-down") << true << true << false << 0 << 0 << 1;
    QTest::newRow("controller-channel-up") << true << true << true << 1 << 0 << 1;
    QTest::newRow("follower") << false << true << false << 0 << 1 << 0;
    QTest::newRow("not-loaded") << true << false << false << 0 << 0 << 0;
}

// A controller's report after a recovery waits for the message channel, as
// one report, however often the channel comes back.
void tst_AVPlayerBaseView::errorResumed()
{
    QFETCH(bool, controller);
    QFETCH(bool, opened);
    QFETCH(bool, channelUp);
    QFETCH(int, controlsNow);
    QFETCH(int, synchNow);
    QFETCH(int, controlsAfterReconnects);
    m_context->runTimeState->setMsgChannelConnect(channelUp);
    std::unique_ptr<ProbeView> view;
    if (opened) {
        view = loadedView(controller, toneUrl());
    } else {
        view = std::make_unique<ProbeView>(nullptr, controller);
        view->setupView();
    }
    QVERIFY(view);
    QSignalSpy controls(view.get(), &AVPlayerBaseView::signal_controlUpdated);
    QSignalSpy synch(view.get(), &AVPlayerBaseView::signal_requestSynch);

    // What the player says now, before any event can change it.
    const QVariantList playing{int(view->getPlayerState()), view->getPlayingPosition()};

    view->onErrorResumed(3);

    QCOMPARE(view->statusText(), "error 3 resumed");
    QCOMPARE(controls.count(), controlsNow);
    QCOMPARE(synch.count(), synchNow);
    if (controlsNow)
        QCOMPARE(controls.first(), playing);
    m_context->runTimeState->setMsgChannelConnect(true);
    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();
    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();
    QCOMPARE(controls.count(), controlsAfterReconnects);
    QCOMPARE(synch.count(), synchNow);
}

void tst_AVPlayerBaseView::switchReports_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("autoChange");
    QTest::addColumn<int>("classStatus");
    QTest::addColumn<bool>("askAgain");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("player");

    QTest::newRow("qt-by-user-without-class")
            << "Qt" << false << -1 << false
            << QStringList{"1034", "manual_change_player", "QT", "VLC", "false"} << "VLC";
    QTest::newRow("vlc-automatic-in-ongoing-class")
            << "VLC" << true << 2 << false
            << QStringList{"1033", "auto_change_player", "VLC", "QT", "true"} << "Qt";
    QTest::newRow("no-player-in-finished-class")
            << "" << false << 3 << false
            << QStringList{"1034", "manual_change_player", "VLC", "QT", "false"} << "Qt";
    QTest::newRow("asked-again-while-switching")
            << "Qt" << false << -1 << true
            << QStringList{"1034", "manual_change_player", "QT", "VLC", "false"} << "VLC";
}

// A switch opens the media in use on the other player and reports it.
void tst_AVPlayerBaseView::switchReports()
{
    QFETCH(QString, start);
    QFETCH(bool, autoChange);
    QFETCH(int, classStatus);
    QFETCH(bool, askAgain);
    QFETCH(QStringList, report);
    QFETCH(QString, player);
    if (classStatus >= 0) {
        m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"L1"})"));
        m_context->currentClass->setParent(m_context.get());
        m_context->currentClass->status = classStatus;
    }
    ProbeView view(nullptr, true);
    view.engine = start;
    view.setupView();
    QVERIFY(view.open(toneUrl()));
    view.engine.clear();
    if (start.isEmpty())
        view.dropCorePlayer();
    view.switchAgainWhileSwitching = askAgain;
    QSignalSpy loaded(&view, &AVPlayerBaseView::signal_loaded);
    ReportRecorder reports;

    if (autoChange)
        view.onChangeCorePlayer();
    else
        view.onChangeCorePlayerByUser();

    const QList<QVariantList> sent = reports.arguments("ReportAvEventWithParas");
    QCOMPARE(sent.size(), 1);
    const QVariantList &call = sent.first();
    QCOMPARE(call.at(0).toString(), report.at(0));
    QCOMPARE(call.at(1).toString(), report.at(1));
    const auto parameters = call.at(2).value<QMap<QString, QString>>();
    QCOMPARE(parameters.value("from_player"), report.at(2));
    QCOMPARE(parameters.value("to_player"), report.at(3));
    QCOMPARE(parameters.value("in_classroom"), report.at(4));
    QCOMPARE(call.at(3).toString(), QString());
    QCOMPARE(call.at(4).toString(), QString());
    QCOMPARE(view.switchedTo, QStringList{report.at(3)});
    QCOMPARE(view.corePlayer()->playerName(), player);
    QCOMPARE(view.corePlayer()->currentMediaUrl(), toneUrl());
    QVERIFY(loaded.wait(kLoadTimeoutMs));
}

void tst_AVPlayerBaseView::playbackRateLimits_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("kept");

    QTest::newRow("highest") << 3.0F << 3.0F;
    QTest::newRow("lowest") << 0.1F << 0.1F;
    QTest::newRow("above") << 3.01F << 1.5F;
    QTest::newRow("below") << 0.09F << 1.5F;
}

void tst_AVPlayerBaseView::playbackRateLimits()
{
    QFETCH(float, rate);
    QFETCH(float, kept);
    ProbeView view(nullptr, false);
    view.setupView();
    QVERIFY(view.open(toneUrl()));
    view.changePlaybackRate(1.5F);
    LogCapture log;

    view.changePlaybackRate(rate);

    QCOMPARE(view.getCurrentPlaybackRate(), kept);
    QCOMPARE(log.contains("AVPlayerBaseView::changePlaybackRate:rate not right:"), kept != rate);
}

void tst_AVPlayerBaseView::moveToStaysInside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QPoint>("reached");

    // The frame covers (100, 100) to (500, 400).
    QTest::newRow("inside") << QSize(100, 50) << QPoint(150, 150) << QPoint(150, 150);
    QTest::newRow("left-of-frame") << QSize(100, 50) << QPoint(20, 150) << QPoint(100, 150);
    QTest::newRow("past-right-edge") << QSize(100, 50) << QPoint(450, 150) << QPoint(400, 150);
    QTest::newRow("wider-than-frame") << QSize(500, 50) << QPoint(20, 150) << QPoint(0, 150);
    QTest::newRow("above-frame") << QSize(100, 50) << QPoint(150, 20) << QPoint(150, 100);
    QTest::newRow("past-bottom-edge") << QSize(100, 50) << QPoint(150, 390) << QPoint(150, 350);
}

void tst_AVPlayerBaseView::moveToStaysInside()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, wanted);
    QFETCH(QPoint, reached);
    QFrame frame;
    frame.setGeometry(100, 100, 400, 300);
    ProbeView view(nullptr, true);
    view.setupView();
    view.resize(size);
    view.setContainerFrame(&frame);

    view.moveTo(wanted);

    QCOMPARE(view.pos(), reached);

    // A child view is placed in its parent's coordinates.
    QWidget parent;
    parent.move(30, 40);
    ProbeView child(&parent, true);
    child.setupView();
    child.resize(size);
    child.setContainerFrame(&frame);
    child.moveTo(wanted);
    QCOMPARE(child.pos(), reached - QPoint(30, 40));

    // Without a frame the view goes where it is sent.
    ProbeView free(nullptr, true);
    free.moveTo(wanted);
    QCOMPARE(free.pos(), wanted);
}

void tst_AVPlayerBaseView::activationAndBubble_data()
{
    QTest::addColumn<bool>("controller");

    QTest::newRow("controller") << true;
    QTest::newRow("follower") << false;
}

// Each activation of a controller is announced; the first records the
// normal geometry and shows the change-player bubble, which follows the
// view's moves without its timer restarting.
void tst_AVPlayerBaseView::activationAndBubble()
{
    QFETCH(bool, controller);
    ProbeView view(nullptr, controller);
    view.setupView();
    auto *bubble = new BubbleProbe;
    view.setBubble(bubble);
    view.setGeometry(50, 60, 200, 100);
    QSignalSpy activated(&view, &AVPlayerBaseView::signal_activated);

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&view, &activate);
    view.setGeometry(70, 80, 220, 120);
    QCoreApplication::sendEvent(&view, &activate);

    QCOMPARE(activated.count(), controller ? 2 : 0);
    QCOMPARE(view.normalGeometry(), QRect(50, 60, 200, 100));
    QVERIFY(bubble->isVisible());
    QCOMPARE(bubble->placements.size(), 1);
    QCOMPARE(bubble->placements.first().first, view.changePlayerButton());
    QCOMPARE(bubble->placements.first().second, true);

    QMoveEvent moved(QPoint(90, 90), QPoint(70, 80));
    QCoreApplication::sendEvent(&view, &moved);
    QCOMPARE(bubble->placements.size(), 1);
    QTRY_COMPARE(bubble->placements.size(), 2);
    QCOMPARE(bubble->placements.last().second, false);

    // Closed, the bubble deletes itself; the view goes on without it.
    const QPointer<BubbleProbe> guard = bubble;
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->close();
    QTRY_VERIFY(!guard);
    QCoreApplication::sendEvent(&view, &moved);
    QCoreApplication::sendEvent(&view, &activate);
}

// A view that left its frame goes back to its normal geometry and says so;
// one inside stays.
void tst_AVPlayerBaseView::backInsideFrame()
{
    QFrame frame;
    frame.setGeometry(100, 100, 400, 300);
    ProbeView view(nullptr, true);
    view.setupView();
    view.setContainerFrame(&frame);
    QSignalSpy geometries(&view, &AVPlayerBaseView::signal_geometryUpdated);
    // Before its first activation there is no normal geometry to go back to.
    view.setGeometry(450, 200, 150, 80);
    view.adjustNormalSize();
    QCOMPARE(view.geometry(), QRect(450, 200, 150, 80));
    QCOMPARE(geometries.count(), 0);

    view.setGeometry(150, 150, 100, 50);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&view, &activate);

    view.setGeometry(200, 200, 150, 80);
    view.adjustNormalSize();
    QCOMPARE(geometries.count(), 0);
    QCOMPARE(view.geometry(), QRect(200, 200, 150, 80));

    view.setGeometry(450, 200, 150, 80);
    view.adjustNormalSize();
    QCOMPARE(view.geometry(), QRect(150, 150, 100, 50));
    QCOMPARE(geometries.count(), 1);
    QCOMPARE(geometries.first(), QVariantList({false, QRect(150, 150, 100, 50)}));
}

// Hiding pauses the media and hides the content window with the view; the
// volume button opens a new pop-up centred under it at every click.
void tst_AVPlayerBaseView::hidePausesAndVolumePopup()
{
    const std::unique_ptr<ProbeView> view = loadedView(true, toneUrl());
    QVERIFY(view);
    QWidget content;
    view->setContentWindow(&content);
    view->show();
    QVERIFY(content.isVisible());
    view->togglePlay();
    QTRY_COMPARE_WITH_TIMEOUT(view->getPlayerState(), QMediaPlayer::PlayingState, kLoadTimeoutMs);
    QSignalSpy hidden(view.get(), &AVPlayerBaseView::signal_hidden);

    view->hide();

    QCOMPARE(hidden.count(), 1);
    QVERIFY(!view->isVisible());
    QVERIFY(!content.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(view->getPlayerState(), QMediaPlayer::PausedState, kLoadTimeoutMs);

    view->move(300, 200);
    view->show();
    view->slot_volumeButtonClicked();
    view->slot_volumeButtonClicked();
    const QList<LuVolumePopupView *> popups = view->findChildren<LuVolumePopupView *>();
    QCOMPARE(popups.size(), 2);
    LuVolumePopupView *popup = popups.last();
    QWidget *button = view->volumeButton();
    const QPoint anchor = button->mapToGlobal(QPoint(0, 0));
    const int offset = popup->width() - button->width();
    QCOMPARE(popup->pos(),
             QPoint(anchor.x() - int(std::floor(offset / 2.0)), anchor.y() + button->height()));
    QVERIFY(popup->isVisible());
    Q_EMIT popup->signal_volumeChanged(35);
    QCOMPARE(view->volume(), 35);
}

// Frames reach the view while a provider takes them, and stop when it is
// taken away.
void tst_AVPlayerBaseView::frameFeed()
{
    ProbeView view(nullptr, true);
    view.setupView();
    QVERIFY(view.open(toneUrl()));
    WindowSnapShotProvider provider;
    const QByteArray pixels(2 * 2 * 4, '\x7f');

    view.compositeToExternalScreenProvider(&provider);
    Q_EMIT view.corePlayer()->signal_outputVideoData(pixels.constData(), 2, 2, 4);
    QCOMPARE(view.framesSeen, 1);
    QCOMPARE(view.externalScreenProvider(), &provider);

    view.compositeToExternalScreenProvider(nullptr);
    Q_EMIT view.corePlayer()->signal_outputVideoData(pixels.constData(), 2, 2, 4);
    QCOMPARE(view.framesSeen, 1);
    QCOMPARE(view.externalScreenProvider(), nullptr);
}

void tst_AVPlayerBaseView::controlButtons()
{
    ProbeView view(nullptr, true);
    const std::unique_ptr<QPushButton> button(
            view.createControlButton("playButton", QSize(24, 20), "play", "play_hover", "retry"));

    QCOMPARE(button->objectName(), "playButton");
    QVERIFY(!button->parent());
    QCOMPARE(button->size(), QSize(24, 20));
    QCOMPARE(button->minimumSize(), button->maximumSize());
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->toolTip(), text("retry"));
    QVERIFY(button->styleSheet().contains("width: 24px; height: 20px;"));
    QVERIFY(button->styleSheet().contains("url(':/icon/lu_images/play_pressed')"));
    QVERIFY(button->styleSheet().contains("url(':/icon/lu_images/play_hover')"));

    view.updateControlButton(button.get(), "pause", "pause_hover", "");
    QCOMPARE(button->toolTip(), QString());
    QVERIFY(button->styleSheet().contains("url(':/icon/lu_images/pause_pressed')"));
    QVERIFY(button->styleSheet().contains("width: 24px; height: 20px;"));
    view.updateControlButton(nullptr, "pause", "pause_hover", "retry");
}

// A player that downloads first: the view tells of the download, plays when
// it is done, and a retry after a failed download keeps the player, which
// fetches again.
void tst_AVPlayerBaseView::downloadingPlayer()
{
    // A run before this one may have left the tone in the cache, when the
    // server's port came round again.
    QString cache;
    StandardPath::getAppDataSubDir(QStringLiteral("media"), cache);
    QVERIFY(QDir(cache).removeRecursively());
    ProbeView view(nullptr, true);
    view.engine = "QxOverlay";
    view.setupView();

    QVERIFY(view.open(toneUrl()));
    QCOMPARE(view.hintKey(), "downloadingMedia");
    QCOMPARE(view.hintButton()->text(), text("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(view.corePlayer()->isMediaReady(), kLoadTimeoutMs);
    QCOMPARE(view.hintKey(), QString());
    QVERIFY(view.hintFrame()->isHidden());

    ProbeView failing(nullptr, true);
    failing.engine = "QxOverlay";
    failing.setupView();
    QVERIFY(failing.open(toneUrl("127.0.0.1", "missing.mp3")));
    QTRY_COMPARE_WITH_TIMEOUT(failing.hintKey(), "failedToDownloadMedia", kLoadTimeoutMs);
    QCOMPARE(failing.hintButton()->text(), text("retry"));
    MediaPlayer *player = failing.corePlayer();
    QSignalSpy downloading(player, &MediaPlayer::signal_downloadingMedia);
    failing.hintButton()->click();
    QCOMPARE(failing.corePlayer(), player);
    QCOMPARE(downloading.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(failing.hintKey(), "failedToDownloadMedia", kLoadTimeoutMs);
}

QTEST_MAIN(tst_AVPlayerBaseView)
#include "tst_avplayerbaseview.moc"
