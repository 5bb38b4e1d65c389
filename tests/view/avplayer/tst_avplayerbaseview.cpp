#include "view/avplayer/avplayerbaseview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classtypes.h"
#include "rangedfile.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "view/common/uisettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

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
    using AVPlayerBaseView::advance;
    using AVPlayerBaseView::AVPlayerBaseView;
    using AVPlayerBaseView::durationChanged;
    using AVPlayerBaseView::positionChanged;
    using AVPlayerBaseView::seek;
    using AVPlayerBaseView::togglePlay;

    void setupView() override
    {
        m_slider = new QSlider(Qt::Horizontal, this);
        m_positionLabel = new QLabel(this);
        m_durationLabel = new QLabel(this);
        createHintFrame(this);
    }

    // The engine every core player of the view is made with; the asked one
    // while empty.
    QString engine;

    MediaPlayer *corePlayer() const { return m_corePlayer; }
    QAbstractSlider *slider() const { return m_slider; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QWidget *hintFrame() const { return m_hintFrame; }
    QLabel *hintLabel() const { return m_hintLabel; }
    QPushButton *hintButton() const { return m_hintButton; }
    QString hintKey() const { return m_hintKey; }
    QStringList urls() const { return m_urlList; }
    int playButtonUpdates = 0;

    void createCorePlayer(const QString &name) override
    {
        AVPlayerBaseView::createCorePlayer(engine.isEmpty() ? name : engine);
    }

protected:
    void updatePlayButton() override { ++playButtonUpdates; }
    void changeCorePlayerNotify(const QString &name) override { Q_UNUSED(name) }
    QString mediaType() const override { return QStringLiteral("mp3"); }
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
    const QString dir = TestEnvironment::freshDir("media");
    const QString tone = TestMedia::writeTone(dir + "/tone.wav", kToneMs);
    QVERIFY(!tone.isEmpty());
    const QString shortTone = TestMedia::writeTone(dir + "/short.wav", kShortToneMs);
    QVERIFY(!shortTone.isEmpty());
    for (const QString &file : {tone, shortTone}) {
        const QByteArray bytes = TestEnvironment::readFile(file);
        serveRangedFile(m_server, "/media/" + QFileInfo(file).fileName(), bytes, "audio/x-wav");
    }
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

QTEST_MAIN(tst_AVPlayerBaseView)
#include "tst_avplayerbaseview.moc"
