#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegoplayeradapter.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "reportrecorder.h"
#include "testtiming.h"
#include "zegotestengine.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

/*
 * The ZEGO players: the facade that takes a kit play channel only while it
 * plays, and the inner player's kit calls, results and retries. Against the
 * engine on the kit stand-in, with the kit's play results scripted.
 */
class tst_ZegoPlayerAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playTakesTheLowestFreeChannel();
    void playHandsTheSettingsOnInOrder();
    void fillModes_data();
    void fillModes();
    void unpaintedCanvasWaitsForItsFirstPaint();
    void playResults_data();
    void playResults();
    void transientFailuresAreRetriedFiveTimes();
    void resultsForOthersOrAfterStopChangeNothing();
    void engineShutdownLeavesTheFacadeIdle();
    void playersGoWhileTheKitReports();

private:
    std::unique_ptr<ZegoPlayerAdapter> makePlayer(const QString &streamId);

    ZegoStreamContext *m_engine = nullptr;
};

namespace {

const QStringList playCalls = {QStringLiteral("SetViewMode"),
                               QStringLiteral("SetView"),
                               QStringLiteral("ActivateAudioPlayStream"),
                               QStringLiteral("ActivateVideoPlayStream"),
                               QStringLiteral("PlayStream"),
                               QStringLiteral("StopPlayStream")};
const StreamType cameraStream = StreamType(StreamType_Video | StreamType_Audio);

QStringList repeated(int times, const QString &entry)
{
    QStringList entries;
    for (int i = 0; i < times; ++i)
        entries << entry;
    return entries;
}

std::unique_ptr<QFrame> canvas(bool painted)
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(160, 90);
    frame->setProperty("painted", painted);
    return frame;
}

QStringList reportedStates(const ReportRecorder &reports)
{
    QStringList states;
    for (const QVariantList &arguments : reports.arguments(QStringLiteral("reportPlayState")))
        states << arguments.value(0).toString();
    return states;
}

// The kit's thread raising one callback over and over, without pause, for as
// long as this lives: the kit reporting while the GUI thread goes on.
class KitReports
{
public:
    explicit KitReports(std::function<void()> report)
    {
        ZegoKitTest::raise([this, report = std::move(report)] {
            while (m_reporting) {
                report();
                ++m_raised;
            }
        });
    }
    ~KitReports()
    {
        m_reporting = false;
        if (!ZegoKitTest::flush())
            qWarning("the kit's thread did not end its reports");
    }
    KitReports(const KitReports &) = delete;
    KitReports &operator=(const KitReports &) = delete;

    bool started() const
    {
        return QTest::qWaitFor([this] { return m_raised > 0; });
    }

private:
    std::atomic<bool> m_reporting{true};
    std::atomic<int> m_raised{0};
};

void raisePlayResult(const char *streamId, int state)
{
    ZegoKitTest::raise([streamId, state] {
        ZegoKitTest::liveCallback()->OnPlayStateUpdate("u1", "room", unsigned(state), streamId);
    });
}

} // namespace

void tst_ZegoPlayerAdapter::initTestCase()
{
    qRegisterMetaType<const PlayerAdapter *>("const PlayerAdapter*");
}

void tst_ZegoPlayerAdapter::init()
{
    ZegoKitTest::reset();
    m_engine = ZegoTestEngine::start();
    QVERIFY(m_engine);
    ZegoPlayerAdapterInner::setRetryDelayMs(20);
}

void tst_ZegoPlayerAdapter::cleanup()
{
    ZegoPlayerAdapterInner::setRetryDelayMs(ZegoPlayerAdapterInner::defaultRetryDelayMs);
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
    m_engine = nullptr;
}

std::unique_ptr<ZegoPlayerAdapter> tst_ZegoPlayerAdapter::makePlayer(const QString &streamId)
{
    auto player = std::make_unique<ZegoPlayerAdapter>(m_engine);
    player->setStream(streamId, cameraStream);
    return player;
}

void tst_ZegoPlayerAdapter::playTakesTheLowestFreeChannel()
{
    const auto nothing = makePlayer(QString());
    nothing->play();
    QCOMPARE(nothing->playIndex(), -1);
    QVERIFY(!nothing->isPlaying());
    QCOMPARE(ZegoKitTest::journalOf(playCalls), QStringList());

    const auto first = makePlayer(QStringLiteral("A"));
    const auto second = makePlayer(QStringLiteral("B"));
    first->play();
    second->play();
    QCOMPARE(first->playIndex(), 0);
    QCOMPARE(second->playIndex(), 1);
    QVERIFY(first->isPlaying());
    QVERIFY(!first->isPaused());

    first->stop();
    QCOMPARE(first->playIndex(), -1);
    QVERIFY(first->isPaused());
    const auto third = makePlayer(QStringLiteral("C"));
    third->play();
    QCOMPARE(third->playIndex(), 0);

    // Pausing gives the channel back, resuming takes the lowest free one.
    second->pause(true);
    QCOMPARE(second->playIndex(), -1);
    second->pause(false);
    QCOMPARE(second->playIndex(), 1);
}

void tst_ZegoPlayerAdapter::playHandsTheSettingsOnInOrder()
{
    const auto player = makePlayer(QStringLiteral("A"));
    const std::unique_ptr<QFrame> seat = canvas(true);
    player->setFillMode(PlayerAdapter::FillMode_Fit);
    player->setVideoFrame(seat.get());
    player->controlPlay(StreamType_Audio);
    QCOMPARE(ZegoKitTest::journalOf(playCalls), QStringList());
    ReportRecorder reports;

    player->play();
    QCOMPARE(ZegoKitTest::journalOf(playCalls),
             QStringList({// setFillMode
                          "SetViewMode(0, 0)",
                          // setVideoFrame
                          "SetViewMode(0, 0)",
                          "SetView(null, 0)",
                          "SetView(view, 0)",
                          // controlPlay: only the sound
                          "ActivateAudioPlayStream(0, true)",
                          "ActivateVideoPlayStream(0, false, -1)",
                          // play
                          "ActivateAudioPlayStream(0, true)",
                          "ActivateVideoPlayStream(0, false, -1)",
                          R"(PlayStream("A", 0, null))"}));
    QCOMPARE(seat->property("winId").toULongLong(), quint64(quintptr(seat.get())));
    QCOMPARE(reportedStates(reports), QStringList{"start"});

    ZegoKitTest::takeJournal();
    player->play();
    player->setStream(QStringLiteral("A"), cameraStream);
    player->setVideoFrame(seat.get());
    QCOMPARE(ZegoKitTest::journalOf(playCalls), QStringList());

    // Another stream on the same channel: the old one stops first.
    player->setStream(QStringLiteral("B"), cameraStream);
    QCOMPARE(ZegoKitTest::journalOf(playCalls),
             QStringList({R"(StopPlayStream("A"))",
                          "ActivateAudioPlayStream(0, true)",
                          "ActivateVideoPlayStream(0, false, -1)",
                          R"(PlayStream("B", 0, null))"}));
}

void tst_ZegoPlayerAdapter::fillModes_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<QStringList>("viewModes");

    QTest::newRow("fill") << 0 << QStringList{"SetViewMode(1, 0)"};
    QTest::newRow("fit") << 1 << QStringList{"SetViewMode(0, 0)", "SetViewMode(0, 0)"};
    QTest::newRow("unknown") << 2 << QStringList();
}

void tst_ZegoPlayerAdapter::fillModes()
{
    QFETCH(int, fillMode);
    QFETCH(QStringList, viewModes);
    const auto player = makePlayer(QStringLiteral("A"));
    const std::unique_ptr<QFrame> seat = canvas(true);
    player->setFillMode(PlayerAdapter::FillMode(fillMode));
    player->setVideoFrame(seat.get());
    player->play();
    QCOMPARE(ZegoKitTest::journalOf({"SetViewMode"}), viewModes);
}

void tst_ZegoPlayerAdapter::unpaintedCanvasWaitsForItsFirstPaint()
{
    const auto player = makePlayer(QStringLiteral("A"));
    const std::unique_ptr<QFrame> seat = canvas(false);
    player->setVideoFrame(seat.get());
    player->play();
    QCOMPARE(ZegoKitTest::journalOf({"SetView"}), QStringList{"SetView(null, 0)"});
    QVERIFY(!seat->property("winId").isValid());

    seat->setProperty("painted", true);
    QCOMPARE(ZegoKitTest::journalOf({"SetView"}),
             QStringList({"SetView(null, 0)", "SetView(null, 0)", "SetView(view, 0)"}));
    QCOMPARE(seat->property("winId").toULongLong(), quint64(quintptr(seat.get())));
    QVERIFY(!seat->testAttribute(Qt::WA_NativeWindow));

    ZegoKitTest::takeJournal();
    QEvent recreated(QEvent::WinIdChange);
    QCoreApplication::sendEvent(seat.get(), &recreated);
    QCOMPARE(ZegoKitTest::journalOf({"SetView"}),
             QStringList({"SetView(null, 0)", "SetView(view, 0)"}));

    // The frame goes: the kit lets go of it.
    ZegoKitTest::takeJournal();
    player->setVideoFrame(nullptr);
    QCOMPARE(ZegoKitTest::journalOf({"SetView"}), QStringList{"SetView(null, 0)"});
}

void tst_ZegoPlayerAdapter::playResults_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("success") << 0 << true << false << QStringList{"start", "started"};
    QTest::newRow("state 1") << 1 << false << true << QStringList{"start"};
    QTest::newRow("not a transient error")
            << 52000101 << false << true << QStringList{"start", "error"};
}

void tst_ZegoPlayerAdapter::playResults()
{
    QFETCH(int, code);
    QFETCH(bool, started);
    QFETCH(bool, stopped);
    QFETCH(QStringList, reports);
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), code);
    const auto player = makePlayer(QStringLiteral("A"));
    QSignalSpy firstFrame(StreamContext::signalObject(),
                          &StreamContextSignal::signal_firstVideoFrameDecoded);
    QSignalSpy playerStarted(player.get(), &PlayerAdapter::signal_playerStart);
    QSignalSpy playerStopped(player.get(), &PlayerAdapter::signal_playerStop);
    ReportRecorder recorded;

    player->play();
    QTRY_COMPARE(playerStarted.count() + playerStopped.count(), 1);
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QCOMPARE(playerStarted.count(), int(started));
    QCOMPARE(playerStopped.count(), int(stopped));
    QCOMPARE(firstFrame.count(), int(started));
    if (started)
        QCOMPARE(firstFrame.first().value(0).toString(), QStringLiteral("A"));
    QCOMPARE(reportedStates(recorded), reports);
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 1);
}

void tst_ZegoPlayerAdapter::transientFailuresAreRetriedFiveTimes()
{
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), ZegoKitTest::ErrorPlayStreamNotExist);
    const auto player = makePlayer(QStringLiteral("A"));
    QSignalSpy playerStopped(player.get(), &PlayerAdapter::signal_playerStop);
    ReportRecorder recorded;

    player->play();
    QTRY_COMPARE_WITH_TIMEOUT(playerStopped.count(), 6, 30000);
    QTRY_COMPARE(reportedStates(recorded).last(), QStringLiteral("error"));
    QCOMPARE(reportedStates(recorded),
             QStringList({"start",
                          "update",
                          "start",
                          "update",
                          "start",
                          "update",
                          "start",
                          "update",
                          "start",
                          "update",
                          "start",
                          "error"}));
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}), repeated(6, R"(PlayStream("A", 0, null))"));
    const QVariantList lastError = recorded.arguments(QStringLiteral("reportPlayState")).last();
    QCOMPARE(lastError.value(3).toInt(), int(ZegoKitTest::ErrorPlayStreamNotExist));

    // The player still plays, and a success in the middle starts the count
    // over: five more retries follow the next failures.
    QVERIFY(player->isPlaying());
    recorded.clear();
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), 0);
    player->setStream(QStringLiteral("B"), cameraStream);
    QTRY_COMPARE(reportedStates(recorded), QStringList({"start", "started"}));
    raisePlayResult("B", ZegoKitTest::ErrorPlayStreamNotExist);
    QTRY_COMPARE(reportedStates(recorded).value(2), QStringLiteral("update"));
}

void tst_ZegoPlayerAdapter::resultsForOthersOrAfterStopChangeNothing()
{
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), 0);
    const auto player = makePlayer(QStringLiteral("A"));
    player->play();
    QVERIFY(ZegoTestEngine::settle());
    QSignalSpy playerStarted(player.get(), &PlayerAdapter::signal_playerStart);
    QSignalSpy playerStopped(player.get(), &PlayerAdapter::signal_playerStop);
    ReportRecorder recorded;

    raisePlayResult("other", ZegoKitTest::ErrorPlayStreamNotExist);
    raisePlayResult("other", 0);
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QCOMPARE(playerStarted.count() + playerStopped.count(), 0);

    // An inner player keeps its channel when stopped; results still come.
    ZegoPlayerAdapterInner *inner = m_engine->createRealPlayerAdapter();
    QVERIFY(inner);
    QSignalSpy innerStopped(inner, &PlayerAdapter::signal_playerStop);
    inner->setStream(QStringLiteral("C"), cameraStream);
    inner->play();
    inner->stop();
    QVERIFY(!inner->isPlaying());
    raisePlayResult("C", ZegoKitTest::ErrorPlayStreamNotExist);
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QCOMPARE(innerStopped.count(), 0);
    QCOMPARE(reportedStates(recorded), QStringList({"start", "stop"}));
    delete inner;
}

void tst_ZegoPlayerAdapter::engineShutdownLeavesTheFacadeIdle()
{
    auto player = makePlayer(QStringLiteral("A"));
    player->play();
    QVERIFY(player->isPlaying());

    StreamContext::uninitialize();
    QTRY_VERIFY(!player->isPlaying());
    QCOMPARE(player->playIndex(), -1);
    player->stop();
    player.reset();
}

// The kit reports from its own thread without pause while players come and
// go here: a player deleted as a result is being queued for it leaves
// nothing of the result behind. What is lost is a connection's slot, which
// the leak checker of the sanitized build tells at exit (some tens in these
// 4,000 players when it happens).
void tst_ZegoPlayerAdapter::playersGoWhileTheKitReports()
{
#if defined(CLASSDESK_TEST_THREAD_SANITIZER)
    // Each deleted player drops the results queued for it inside Qt, a
    // hand-over from the kit's thread that ThreadSanitizer cannot see there.
    QSKIP("a leak check: its results are dropped inside Qt, out of ThreadSanitizer's sight");
#endif
    const KitReports reports(
            [] { ZegoKitTest::liveCallback()->OnPlayStateUpdate("u1", "room", 1, "other"); });
    QVERIFY(reports.started());
    for (int made = 0; made < 4000; ++made) {
        ZegoPlayerAdapterInner *player = m_engine->createRealPlayerAdapter();
        QVERIFY(player);
        QCoreApplication::processEvents();
        delete player;
    }
}

QTEST_MAIN(tst_ZegoPlayerAdapter)
#include "tst_zegoplayeradapter.moc"
