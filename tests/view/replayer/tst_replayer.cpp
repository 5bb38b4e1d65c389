#include "view/replayer/replayer.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "view/common/uisettings.h"
#include "view/watermask/watermarkframe.h"

#include <cefmanager.h>

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application: the
// watermark is a page.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kToneMs = 3000;
const int kLoadTimeoutMs = 30000;

// Reaches what the replayer keeps to itself.
class ProbeReplayer : public ReplayerSpace::Replayer
{
public:
    using Replayer::loadTimeoutMs;
    using Replayer::m_changeCorePlayerButton;
    using Replayer::m_controlBar;
    using Replayer::m_coverLabel;
    using Replayer::m_currentNode;
    using Replayer::m_durationLabel;
    using Replayer::m_firstPlayButton;
    using Replayer::m_isLoading;
    using Replayer::m_player;
    using Replayer::m_positionLabel;
    using Replayer::m_rateButton;
    using Replayer::m_rateMenu;
    using Replayer::m_replayTagLabel;
    using Replayer::m_togglePlayButton;
    using Replayer::m_videoSlider;
    using Replayer::Replayer;
};

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The "action" of every replayer report, in order.
QStringList reportedActions(const ReportRecorder &reports)
{
    QStringList actions;
    for (const QVariantList &arguments :
         reports.arguments(QStringLiteral("ReportUserOptWithParas"))) {
        if (arguments.value(0).toString() == QLatin1String("replay")
            && arguments.value(1).toString() == QLatin1String("59"))
            actions << arguments.value(3).value<QMap<QString, QString>>().value("action");
    }
    return actions;
}

// The rates the Qt player was given, in order, as it logs them.
QStringList ratesGiven(const LogCapture &logs)
{
    const QString prefix = QStringLiteral("QtMediaPlayer::setPlaybackRate: ");
    QStringList rates;
    for (const QString &message : logs.messages()) {
        const int at = message.indexOf(prefix);
        if (at >= 0)
            rates << message.mid(at + prefix.size()).trimmed();
    }
    return rates;
}

} // namespace

/*
 * The lesson replayer over the real players: a tone from a file host on the
 * loopback, and a host that accepts connections and never answers, over
 * which a load hangs so that the player's reports can be given by hand.
 */
class tst_Replayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void positionMemory();
    void emptyListHidesTheReplayer();
    void replaysAndResumes_data();
    void replaysAndResumes();
    void keysAndSliderSeek();
    void loadCompletesPastOneSecond_data();
    void loadCompletesPastOneSecond();
    void repeatedPositionsFail_data();
    void repeatedPositionsFail();
    void errorsSwitchThenTryHttpThenFail_data();
    void errorsSwitchThenTryHttpThenFail();
    void httpRetryRewritesEveryUrl_data();
    void httpRetryRewritesEveryUrl();
    void otherErrorsFailAtOnce_data();
    void otherErrorsFailAtOnce();
    void loadTimeoutValue_data();
    void loadTimeoutValue();
    void loadTimeoutRetries();
    void timesAndSlider();
    void controlBarHidesWhenIdle();
    void controlMarginsAndMaskFrame();
    void picturesResolve();
    void watermarkForStudentsOnly_data();
    void watermarkForStudentsOnly();

private:
    QString toneUrl() const { return m_files.url(QStringLiteral("/media/tone.wav")).toString(); }
    // An address on the host that never answers.
    QString silentUrl(const QString &scheme, const QString &file) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3")
                .arg(scheme)
                .arg(m_silent.serverPort())
                .arg(file);
    }
    // A replayer loading from the silent host: nothing comes but what the
    // test hands to its slots.
    std::unique_ptr<ProbeReplayer> hangingReplay(const QStringList &urls);

    HttpServer m_files;
    QTcpServer m_silent;
    std::unique_ptr<ClientContext> m_context;
};

void tst_Replayer::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
    const QString tone
            = TestMedia::writeTone(TestEnvironment::freshDir("media") + "/tone.wav", kToneMs);
    QVERIFY(!tone.isEmpty());
    const QByteArray bytes = TestEnvironment::readFile(tone);
    m_files.route("/media/tone.wav", [bytes](const HttpServer::Request &) {
        HttpServer::Response response;
        response.headers << qMakePair(QByteArray("Content-Type"), QByteArray("audio/x-wav"));
        response.body = bytes;
        return response;
    });
    QVERIFY(m_files.listen());
    QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    QVERIFY(UISettings::soleInstance()->loadStrings(":/json/scripts/string-en.json", "en"));
    UISettings::soleInstance()->setLanguage("en");
    QVERIFY(!text("loadingMediaFailed").isEmpty());
}

void tst_Replayer::init()
{
    qputenv("CLASSDESK_VLC_ARGS", "--aout=dummy --vout=dummy");
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("student"));
    m_context->setParameter(QStringLiteral("mediaPlayer"), QStringLiteral("Qt"));
}

void tst_Replayer::cleanup()
{
    QFile::remove(m_context->getLoadDataFileName());
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

std::unique_ptr<ProbeReplayer> tst_Replayer::hangingReplay(const QStringList &urls)
{
    auto replayer = std::make_unique<ProbeReplayer>(nullptr);
    replayer->resize(640, 360);
    replayer->show();
    // A lesson of its own per test: no position is remembered for it.
    replayer->replay(
            QStringLiteral("%1/%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()),
            urls);
    return replayer;
}

void tst_Replayer::positionMemory()
{
    CPlayPosRecorder recorder;
    const PlayPosNode unknown = recorder.get(QStringLiteral("L1"));
    QVERIFY(unknown.lessonId.isNull());
    QVERIFY(unknown.playlist.isEmpty());
    QCOMPARE(unknown.playlistIndex, 0);
    QCOMPARE(unknown.position, 0);

    recorder.set(QStringLiteral("L1"), {QStringLiteral("L1"), {"a", "b"}, 1, 5000});
    recorder.set(QStringLiteral("L1"), {QStringLiteral("L1"), {"c"}, 0, 7000});
    recorder.set(QStringLiteral("l1"), {QStringLiteral("l1"), {"d"}, 0, 9000});

    // The second record replaced the first whole; letter case makes another key.
    const PlayPosNode stored = recorder.get(QStringLiteral("L1"));
    QCOMPARE(stored.playlist, QStringList{"c"});
    QCOMPARE(stored.playlistIndex, 0);
    QCOMPARE(stored.position, 7000);
    QCOMPARE(recorder.get(QStringLiteral("l1")).position, 9000);
    // The program's own memory starts empty.
    QVERIFY(CPlayPosRecorder::instance()->get(QStringLiteral("L1")).lessonId.isEmpty());
}

void tst_Replayer::emptyListHidesTheReplayer()
{
    ReportRecorder reports;
    ProbeReplayer replayer(nullptr);
    replayer.show();

    replayer.replay(QStringLiteral("L"), {});

    QVERIFY(replayer.isHidden());
    QVERIFY(replayer.maskFrame()->isHidden());
    QVERIFY(!replayer.m_isLoading);
    QCOMPARE(reportedActions(reports), QStringList{"replay"});
}

void tst_Replayer::replaysAndResumes_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::newRow("remembered-position") << true;
    QTest::newRow("nothing-remembered") << false;
}

// A whole replay: loaded, resumed, played to its end at the chosen rate, and
// played again by the user.
void tst_Replayer::replaysAndResumes()
{
    QFETCH(bool, remembered);
    const QString lesson = QStringLiteral("resume-%1").arg(remembered);
    if (remembered)
        CPlayPosRecorder::instance()->set(lesson, {lesson, {toneUrl()}, 0, 2000});
    ReportRecorder reports;
    LogCapture logs;
    ProbeReplayer replayer(nullptr);
    replayer.resize(640, 360);
    replayer.show();
    QSignalSpy loaded(&replayer, &ReplayerSpace::Replayer::signal_loaded);

    replayer.replay(lesson, {toneUrl()});
    QCOMPARE(replayer.m_coverLabel->text(), text("loading"));
    QVERIFY(loaded.wait(kLoadTimeoutMs));

    QCOMPARE(loaded.takeFirst().value(0).toString(), lesson);
    QCOMPARE(replayer.m_player->playerName(), QStringLiteral("Qt"));
    QVERIFY(!replayer.m_controlBar->isHidden());
    QVERIFY(!replayer.m_replayTagLabel->isHidden());
    QVERIFY(replayer.m_coverLabel->isHidden());
    // Loaded past one second: a remembered record resumes, else from the start.
    if (remembered)
        QTRY_VERIFY(replayer.m_player->position() >= 2000);
    else
        QTRY_VERIFY(replayer.m_player->position() < 1000);

    logs.clear();
    replayer.m_rateMenu->findChild<QPushButton *>(QStringLiteral("1.5"))->click();
    QCOMPARE(replayer.m_rateButton->text(), QStringLiteral("1.5X"));
    QCOMPARE(ratesGiven(logs), (QStringList{"1", "1.5"}));

    // The end: the rate goes back for the engine, the choice stays shown.
    QTRY_VERIFY_WITH_TIMEOUT(!replayer.m_firstPlayButton->isHidden(), kLoadTimeoutMs);
    QVERIFY(replayer.m_controlBar->isHidden());
    QCOMPARE(replayer.m_currentNode.position, 0);
    QCOMPARE(ratesGiven(logs).last(), QStringLiteral("1"));
    QCOMPARE(replayer.m_rateButton->text(), QStringLiteral("1.5X"));
    QVERIFY(!reportedActions(reports).contains("playend"));

    // Played again by the user: the rate comes back, and the end is reported.
    replayer.m_firstPlayButton->click();
    QTRY_COMPARE(replayer.m_player->playerState(), QMediaPlayer::PlayingState);
    QTRY_COMPARE(ratesGiven(logs).last(), QStringLiteral("1.5"));
    QTRY_VERIFY_WITH_TIMEOUT(reportedActions(reports).contains("playend"), kLoadTimeoutMs);
    QCOMPARE(reportedActions(reports).count("playend"), 1);
    QVERIFY(reportedActions(reports).contains("play"));

    replayer.savePlayPosition();
    const PlayPosNode stored = CPlayPosRecorder::instance()->get(lesson);
    QCOMPARE(stored.lessonId, lesson);
    QCOMPARE(stored.playlist, QStringList{toneUrl()});
    QCOMPARE(stored.position, 0);
}

// Seeks in whole seconds, inside the media for the keys, and anywhere along
// the slider's line for the mouse.
void tst_Replayer::keysAndSliderSeek()
{
    ProbeReplayer replayer(nullptr);
    replayer.resize(640, 360);
    replayer.show();
    QSignalSpy loaded(&replayer, &ReplayerSpace::Replayer::signal_loaded);
    replayer.replay(QStringLiteral("keys"), {toneUrl()});
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    replayer.togglePlay();
    QTRY_COMPARE(replayer.m_player->playerState(), QMediaPlayer::PausedState);
    QCOMPARE(replayer.m_videoSlider->maximum(), kToneMs / 1000);
    QSlider *slider = replayer.m_videoSlider;
    slider->resize(300, 20);

    QTest::keyRelease(slider, Qt::Key_Right);
    QCOMPARE(replayer.m_player->position(), qint64(kToneMs));
    QTest::keyRelease(slider, Qt::Key_Left);
    QCOMPARE(replayer.m_player->position(), 0);

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(replayer.m_player->position(), 2000);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-40, 10));
    QCOMPARE(replayer.m_player->position(), 0);
}

void tst_Replayer::loadCompletesPastOneSecond_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("coverHidden");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("nothing-played") << qint64(0) << false << false;
    QTest::newRow("first-millisecond") << qint64(1) << true << false;
    QTest::newRow("one-second") << qint64(1000) << true << false;
    QTest::newRow("past-one-second") << qint64(1001) << true << true;
}

void tst_Replayer::loadCompletesPastOneSecond()
{
    QFETCH(qint64, position);
    QFETCH(bool, coverHidden);
    QFETCH(bool, loaded);
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});
    QSignalSpy loadedSpy(replayer.get(), &ReplayerSpace::Replayer::signal_loaded);

    replayer->positionChanged(position);

    QCOMPARE(replayer->m_coverLabel->isHidden(), coverHidden);
    QCOMPARE(loadedSpy.count(), loaded ? 1 : 0);
    QCOMPARE(replayer->m_isLoading, !loaded);
    QCOMPARE(replayer->m_controlBar->isHidden(), !loaded);
}

void tst_Replayer::repeatedPositionsFail_data()
{
    QTest::addColumn<QVector<qint64>>("positions");
    QTest::addColumn<bool>("failed");
    const QVector<qint64> twentyOne(21, 3000);
    // The first report of a value moves on; the equal ones after it count.
    QTest::newRow("twenty-equal") << twentyOne << false;
    QTest::newRow("twenty-one-equal") << (QVector<qint64>{3000} + twentyOne) << true;
    // Equal reports add up across a move.
    QTest::newRow("spread-over-a-move")
            << (QVector<qint64>(11, 3000) + QVector<qint64>{4000} + QVector<qint64>(11, 4000))
            << true;
    QTest::newRow("spread-short-of-it")
            << (QVector<qint64>(11, 3000) + QVector<qint64>{4000} + QVector<qint64>(10, 4000))
            << false;
}

void tst_Replayer::repeatedPositionsFail()
{
    QFETCH(QVector<qint64>, positions);
    QFETCH(bool, failed);
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});
    replayer->positionChanged(2000);

    for (qint64 position : positions)
        replayer->positionChanged(position);

    QCOMPARE(replayer->m_coverLabel->text() == text("loadingMediaFailed"), failed);
    QCOMPARE(!replayer->m_coverLabel->isHidden(), failed);
}

void tst_Replayer::errorsSwitchThenTryHttpThenFail_data()
{
    QTest::addColumn<QByteArray>("vlcArguments");
    QTest::addColumn<QString>("switchedTo");
    QTest::newRow("vlc-starts") << QByteArray("--aout=dummy --vout=dummy") << "VLC";
    // The factory gives the Qt player again: the switch is not repeated.
    QTest::newRow("vlc-cannot-start") << QByteArray("--no-such-vlc-option") << "Qt";
}

void tst_Replayer::errorsSwitchThenTryHttpThenFail()
{
    QFETCH(QByteArray, vlcArguments);
    QFETCH(QString, switchedTo);
    qputenv("CLASSDESK_VLC_ARGS", vlcArguments);
    ReportRecorder reports;
    const QStringList secure{silentUrl("https", "a.mp4"), silentUrl("https", "b.mp4")};
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay(secure);
    replayer->positionChanged(1500);
    replayer->positionChanged(2500);
    QSignalSpy firstGone(replayer->m_player.get(), &QObject::destroyed);

    replayer->onError(2, QStringLiteral("mediaFileError"));
    QCOMPARE(firstGone.count(), 0);
    QTRY_COMPARE(firstGone.count(), 1);

    QCOMPARE(replayer->m_player->playerName(), switchedTo);
    QCOMPARE(replayer->urls(), secure);
    QVERIFY(replayer->m_isLoading);
    // Saved before the switch: the new load resumes there.
    const PlayPosNode saved = CPlayPosRecorder::instance()->get(
            QStringLiteral("%1/%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    QCOMPARE(saved.position, 2500);
    QCOMPARE(saved.playlist, secure);

    replayer->onError(2, QStringLiteral("mediaFileError"));
    const QStringList plain{silentUrl("http", "a.mp4"), silentUrl("http", "b.mp4")};
    QCOMPARE(replayer->urls(), plain);
    QCOMPARE(replayer->m_coverLabel->text(), text("loading"));

    QSignalSpy retriedGone(replayer->m_player.get(), &QObject::destroyed);
    replayer->onError(2, QStringLiteral("mediaFileError"));
    QCOMPARE(replayer->m_coverLabel->text(), text("loadingMediaFailed"));
    QVERIFY(!replayer->m_coverLabel->isHidden());
    // Nothing more is scheduled.
    QTest::qWait(50);
    QCOMPARE(retriedGone.count(), 0);
    QCOMPARE(reportedActions(reports).count("replay"), 3);
}

void tst_Replayer::httpRetryRewritesEveryUrl_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("retried");
    QTest::newRow("capitals")
            << QStringList{"HTTPS://127.0.0.1:1/a.mp4", "https://127.0.0.1:1/b.mp4", "http://c/x"}
            << QStringList{"http://127.0.0.1:1/a.mp4", "http://127.0.0.1:1/b.mp4", "http://c/x"};
    QTest::newRow("every-occurrence") << QStringList{"https://127.0.0.1:1/p?u=https://x"}
                                      << QStringList{"http://127.0.0.1:1/p?u=http://x"};
    // Only the first URL decides.
    QTest::newRow("first-plain") << QStringList{"http://127.0.0.1:1/a.mp4",
                                                "https://127.0.0.1:1/b.mp4"}
                                 << QStringList{};
}

void tst_Replayer::httpRetryRewritesEveryUrl()
{
    QFETCH(QStringList, urls);
    QFETCH(QStringList, retried);
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay(urls);

    QCOMPARE(replayer->tryHttpUrl(), !retried.isEmpty());

    QCOMPARE(replayer->urls(), retried.isEmpty() ? urls : retried);
}

void tst_Replayer::otherErrorsFailAtOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("failed");
    QTest::newRow("no-error") << 0 << false;
    QTest::newRow("network") << 3 << true;
    QTest::newRow("access") << 4 << true;
}

void tst_Replayer::otherErrorsFailAtOnce()
{
    QFETCH(int, code);
    QFETCH(bool, failed);
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("https", "a.mp4")});
    QSignalSpy playerGone(replayer->m_player.get(), &QObject::destroyed);

    replayer->onError(code, QString());

    QCOMPARE(replayer->m_coverLabel->text(), failed ? text("loadingMediaFailed") : text("loading"));
    QTest::qWait(50);
    QCOMPARE(playerGone.count(), 0);
    QCOMPARE(replayer->urls(), QStringList{silentUrl("https", "a.mp4")});
}

void tst_Replayer::loadTimeoutValue_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("empty") << "" << 300000;
    QTest::newRow("zero") << "0" << 300000;
    QTest::newRow("negative") << "-5" << 300000;
    QTest::newRow("not-a-number") << "soon" << 300000;
    QTest::newRow("set") << "1500" << 1500;
}

void tst_Replayer::loadTimeoutValue()
{
    QFETCH(QString, configured);
    QFETCH(int, timeoutMs);
    m_context->setParameter(QStringLiteral("replayLoadingTimeOut"), configured);
    QCOMPARE(ProbeReplayer::loadTimeoutMs(), timeoutMs);
}

void tst_Replayer::loadTimeoutRetries()
{
    m_context->setParameter(QStringLiteral("replayLoadingTimeOut"), QStringLiteral("200"));
    ReportRecorder reports;
    LogCapture logs;
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});
    const QString tip = "popTipDialog:" + text("loadingReplayTimeOut");

    QTRY_VERIFY(logs.count(tip) >= 2);

    QCOMPARE(logs.count("Replayer-load-video-timeout", QtCriticalMsg), logs.count(tip));
    QVERIFY(reportedActions(reports).count("replay") >= 3);
    QVERIFY(replayer->m_isLoading);
    QCOMPARE(replayer->urls(), QStringList{silentUrl("http", "a.mp4")});
    // A completed load ends the time-out.
    replayer->positionChanged(1500);
    const int tips = logs.count(tip);
    QTest::qWait(400);
    QCOMPARE(logs.count(tip), tips);
}

void tst_Replayer::timesAndSlider()
{
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});
    replayer->positionChanged(1500);

    replayer->durationChanged(3599999);
    QCOMPARE(replayer->m_durationLabel->text(), QStringLiteral("59:59"));
    replayer->durationChanged(0);
    QCOMPARE(replayer->m_durationLabel->text(), QStringLiteral("59:59"));
    replayer->durationChanged(3600000);
    QCOMPARE(replayer->m_durationLabel->text(), QStringLiteral("01:00:00"));
    QCOMPARE(replayer->m_videoSlider->maximum(), 3600);

    replayer->positionChanged(61000);
    QCOMPARE(replayer->m_positionLabel->text(), QStringLiteral("00:01:01"));
    QCOMPARE(replayer->m_videoSlider->value(), 61);
    // Past the end: up to the duration only.
    replayer->positionChanged(4000000);
    QCOMPARE(replayer->m_positionLabel->text(), QStringLiteral("01:00:00"));
    QCOMPARE(replayer->m_videoSlider->value(), 3600);
}

void tst_Replayer::controlBarHidesWhenIdle()
{
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});
    replayer->positionChanged(1500);
    QVERIFY(!replayer->m_controlBar->isHidden());
    QCursor::setPos(0, 0);

    for (int tick = 0; tick < 3; ++tick)
        replayer->timeout();
    QVERIFY(!replayer->m_controlBar->isHidden());
    // An open rate menu keeps it.
    replayer->slot_showPlaybackRateMenu();
    replayer->timeout();
    QVERIFY(!replayer->m_controlBar->isHidden());
    replayer->slot_showPlaybackRateMenu();
    QVERIFY(replayer->m_rateMenu->isHidden());
    replayer->timeout();
    QVERIFY(replayer->m_controlBar->isHidden());
}

void tst_Replayer::controlMarginsAndMaskFrame()
{
    QWidget host;
    host.resize(800, 500);
    auto *replayer = new ProbeReplayer(&host);
    replayer->setGeometry(20, 30, 600, 400);
    replayer->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    replayer->setControlContentMargins(0, 0, 150, 0);

    QCOMPARE(replayer->m_controlBar->layout()->contentsMargins(), QMargins(0, 0, 150, 0));
    QWidget *mask = replayer->maskFrame();
    QVERIFY(mask->isWindow());
    QCOMPARE(mask->geometry(), QRect(replayer->mapToGlobal(QPoint(0, 0)), QSize(600, 400)));
    replayer->move(40, 50);
    QCOMPARE(mask->geometry().topLeft(), replayer->mapToGlobal(QPoint(0, 0)));
    // The window holding the replayer moves: the overlay goes with it.
    host.move(host.pos() + QPoint(30, 20));
    QTRY_COMPARE(mask->geometry().topLeft(), replayer->mapToGlobal(QPoint(0, 0)));
    replayer->hide();
    QVERIFY(mask->isHidden());
}

void tst_Replayer::picturesResolve()
{
    ProbeReplayer replayer(nullptr);
    // The toggle button shows "pause" while playing.
    replayer.setState(QMediaPlayer::PlayingState, QMediaPlayer::StoppedState);
    const QRegularExpression picture(QStringLiteral(R"(url\('([^']+)'\))"));
    QStringList sheets{replayer.styleSheet()};
    for (const QWidget *widget : replayer.findChildren<QWidget *>())
        sheets << widget->styleSheet();
    QStringList pictures;
    for (const QString &sheet : sheets) {
        for (auto match = picture.globalMatch(sheet); match.hasNext();)
            pictures << match.next().captured(1);
    }

    QCOMPARE(pictures.size(), 9);
    for (const QString &path : pictures)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

void tst_Replayer::watermarkForStudentsOnly_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("student") << "student" << int(AppMode1vsN) << true;
    QTest::newRow("teacher") << "teacher" << int(AppMode1vsN) << false;
    QTest::newRow("student-large-class") << "student" << int(AppModeLargeClass) << false;
}

void tst_Replayer::watermarkForStudentsOnly()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(bool, shown);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("watermark_status"), QStringLiteral("1"));
    m_context->setParameter(QStringLiteral("watermark_type"), QStringLiteral("1"));
    m_context->setParameter(QStringLiteral("watermark_text"), QStringLiteral("Ann 1234"));
    User user(QStringLiteral("u1"), QStringLiteral("Ann"), {}, role, {}, {}, {});
    m_context->currentUser = &user;
    const std::unique_ptr<ProbeReplayer> replayer = hangingReplay({silentUrl("http", "a.mp4")});

    replayer->positionChanged(1500);

    auto *watermark = replayer->maskFrame()->findChild<WatermarkFrame *>();
    QCOMPARE(watermark != nullptr, shown);
    if (watermark)
        QCOMPARE(watermark->size(), replayer->maskFrame()->size());
    m_context->currentUser = nullptr;
}

QTEST_MAIN(tst_Replayer)
#include "tst_replayer.moc"
