#include "adapter/mixstreamconfig.h"
#include "adapter/trtcadapter/trtccameracaptureadapter.h"
#include "adapter/trtcadapter/trtcplayeradapter.h"
#include "model/classentry.h"
#include "reportrecorder.h"
#include "trtctestengine.h"

#include <trtckittest.h>

#include <QFrame>
#include <QtTest>

#include <memory>

/*
 * Remote users on the TRTC engine against the kit stand-in: stream names,
 * players that start from the users' video availability whichever comes
 * first, the kit's remote views they name, departures, voice levels and the
 * local network quality.
 */
class tst_TRtcPlayers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void publishUrl_data();
    void publishUrl();
    void availableBeforeThePlayer();
    void playingBeforeTheVideo();
    void subStreamPlayerHearsOnlySubReports();
    void mixPlaysAsTheUserItIsGivenAs_data();
    void mixPlaysAsTheUserItIsGivenAs();
    void onlyTheMainMixReachesTheKit_data();
    void onlyTheMainMixReachesTheKit();
    void sameAddressKeepsTheStream();
    void frameChangesMoveTheView();
    void stopTakesTheViewAway();
    void controlPlayMutes_data();
    void controlPlayMutes();
    void leavingForgetsTheUser_data();
    void leavingForgetsTheUser();
    void volumeLevels_data();
    void volumeLevels();
    void voiceReportsReachTheirPlayers();
    void networkQualityOnlyOnChange();
    void playersOutliveTheEngine();

private:
    TRtcStreamContext *engine() const { return m_engine->engine(); }

    std::unique_ptr<TRtcTestEngine> m_engine;
};

namespace {

const QStringList remoteViewCalls{
        "stopRemoteView", "setRemoteRenderParams", "startRemoteView", "updateRemoteView"};

trtc::ITRTCCloudCallback *kitEvents()
{
    const QList<trtc::ITRTCCloudCallback *> receivers = TRtcKitTest::callbacks();
    return receivers.isEmpty() ? nullptr : receivers.first();
}

QStringList reportedStates(const ReportRecorder &reports)
{
    QStringList states;
    for (const QVariantList &arguments : reports.arguments(QStringLiteral("reportPlayState")))
        states << arguments.value(0).toString();
    return states;
}

std::unique_ptr<QFrame> seat()
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(160, 90);
    return frame;
}

std::unique_ptr<PlayerAdapter> playerOf(const QString &streamId, StreamType type, QFrame *frame)
{
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    player->setStream(streamId, type);
    player->setVideoFrame(frame);
    player->resize();
    return player;
}

} // namespace

void tst_TRtcPlayers::init()
{
    m_engine = std::make_unique<TRtcTestEngine>();
    QVERIFY(engine());
    QVERIFY(kitEvents());
}

void tst_TRtcPlayers::cleanup()
{
    m_engine.reset();
}

void tst_TRtcPlayers::publishUrl_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("url");
    QTest::newRow("camera") << int(StreamType_Video) << "u1_1";
    QTest::newRow("camera with sound") << int(StreamType_Video | StreamType_Audio) << "u1_1";
    QTest::newRow("screen") << int(StreamType_Screen) << "u1_4";
    QTest::newRow("screen with sound") << int(StreamType_Screen | StreamType_Audio) << "u1_4";
    QTest::newRow("sound alone") << int(StreamType_Audio) << "u1_2";
    QTest::newRow("nothing") << int(StreamType_None) << "u1_0";
}

void tst_TRtcPlayers::publishUrl()
{
    QFETCH(int, type);
    QFETCH(QString, url);
    QCOMPARE(StreamContext::getStreamPublishUrl(QStringLiteral("anyone"), StreamType(type)), url);
    QCOMPARE(StreamContext::getStreamPublishUrl(QString(), StreamType(type)), url);
}

void tst_TRtcPlayers::availableBeforeThePlayer()
{
    kitEvents()->onUserVideoAvailable("u2", true);
    ReportRecorder reports;
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    QCOMPARE(reportedStates(reports), QStringList{"stop"});
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));

    TRtcKitTest::takeJournal();
    player->play();
    QCOMPARE(reportedStates(reports), (QStringList{"stop", "start"}));
    QCOMPARE(TRtcKitTest::journalOf({"startRemoteView"}),
             QStringList{"startRemoteView(\"u2\", 0, view)"});
    QCOMPARE(TRtcKitTest::journalOf({"setRemoteRenderParams"}),
             QStringList{"setRemoteRenderParams(\"u2\", 0, 0, 0, 2)"});
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), canvas.get());
    QVERIFY(player->isPlaying());
    // The mask 0 plays everything.
    QCOMPARE(TRtcKitTest::journalOf({"muteRemoteAudio", "muteRemoteVideoStream"}),
             (QStringList{"muteRemoteAudio(\"u2\", false)",
                          "muteRemoteVideoStream(\"u2\", false)"}));

    player->play();
    QCOMPARE(TRtcKitTest::journalOf({"startRemoteView"}).size(), 1);
}

void tst_TRtcPlayers::playingBeforeTheVideo()
{
    ReportRecorder reports;
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    player->play();
    QVERIFY(TRtcKitTest::journalOf(remoteViewCalls).isEmpty());
    QVERIFY(reportedStates(reports).isEmpty());

    kitEvents()->onUserVideoAvailable("u2", true);
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), canvas.get());
    QCOMPARE(reportedStates(reports), QStringList{"start"});

    // The video goes and comes back: the player keeps its frame.
    kitEvents()->onUserVideoAvailable("u2", false);
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));
    kitEvents()->onUserVideoAvailable("u2", true);
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), canvas.get());
    QCOMPARE(reportedStates(reports), (QStringList{"start", "stop", "start"}));
}

void tst_TRtcPlayers::subStreamPlayerHearsOnlySubReports()
{
    const std::unique_ptr<QFrame> cameraSeat = seat();
    const std::unique_ptr<QFrame> screenSeat = seat();
    const std::unique_ptr<PlayerAdapter> camera
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, cameraSeat.get());
    const std::unique_ptr<PlayerAdapter> screen
            = playerOf(QStringLiteral("u2_4"), StreamType_Screen, screenSeat.get());
    camera->play();
    screen->play();

    kitEvents()->onUserSubStreamAvailable("u2", true);
    QCOMPARE(TRtcKitTest::journalOf({"setRemoteRenderParams", "startRemoteView"}),
             (QStringList{"setRemoteRenderParams(\"u2\", 2, 0, 1, 2)",
                          "startRemoteView(\"u2\", 2, view)"}));
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeSub), screenSeat.get());
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));

    TRtcKitTest::takeJournal();
    kitEvents()->onUserVideoAvailable("u2", true);
    QCOMPARE(TRtcKitTest::journalOf({"startRemoteView"}),
             QStringList{"startRemoteView(\"u2\", 0, view)"});
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), cameraSeat.get());
    // Another user's video reaches neither.
    TRtcKitTest::takeJournal();
    kitEvents()->onUserVideoAvailable("u3", true);
    QVERIFY(TRtcKitTest::journalOf(remoteViewCalls).isEmpty());
}

void tst_TRtcPlayers::mixPlaysAsTheUserItIsGivenAs_data()
{
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<int>("type");
    QTest::newRow("main mix") << "app_c1_u2_7" << int(StreamType_Video | StreamType_Audio | 4);
    QTest::newRow("web mix") << "app_c1_u2_5" << int(StreamType_Video | StreamType_Screen);
}

// The kit's room gives a mix as a user of its own, the stream id without
// its number, whose main stream the mix is.
void tst_TRtcPlayers::mixPlaysAsTheUserItIsGivenAs()
{
    QFETCH(QString, streamId);
    QFETCH(int, type);
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(streamId, StreamType(type), canvas.get());
    player->play();
    kitEvents()->onUserVideoAvailable("app", true);
    kitEvents()->onUserSubStreamAvailable("app_c1_u2", true);
    QVERIFY(TRtcKitTest::journalOf({"startRemoteView"}).isEmpty());

    kitEvents()->onUserVideoAvailable("app_c1_u2", true);
    QCOMPARE(TRtcKitTest::journalOf({"startRemoteView"}),
             QStringList{"startRemoteView(\"app_c1_u2\", 0, view)"});
    QCOMPARE(TRtcKitTest::remoteViewOf("app_c1_u2", trtc::TRTCVideoStreamTypeBig), canvas.get());
}

void tst_TRtcPlayers::onlyTheMainMixReachesTheKit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("result");
    QTest::newRow("main mix") << 1 << QStringList{"u3_1", "u4_4"} << true
                              << "setMixConfig(\"app_c1_u2\", 1280, 720, 2)" << 4;
    QTest::newRow("main mix ended")
            << 1 << QStringList() << true << "setMixConfig(\"app_c1_u2\", 1280, 720, 0)" << 0;
    QTest::newRow("web mix") << 2 << QStringList{"u3_1"} << false << QString() << -1;
}

// The kit keeps one mix per user: the main one goes to it as the user of
// its address's last part; a mix without an input of this user's is told
// as a failure.
void tst_TRtcPlayers::onlyTheMainMixReachesTheKit()
{
    QFETCH(int, index);
    QFETCH(QStringList, inputs);
    QFETCH(bool, taken);
    QFETCH(QString, journal);
    QFETCH(int, result);
    MixStreamConfig config;
    config.outputTarget = QStringLiteral("http://127.0.0.1:1/live/app_c1_u2_7");
    config.bOutputIsUrl = true;
    config.nOutputWidth = 1280;
    config.nOutputHeight = 720;
    config.nOutputBitrate = 1500000;
    config.nMixStreamIndex = index;
    for (const QString &id : qAsConst(inputs)) {
        MixStreamInput input;
        input.streamID = id;
        config.inputStreams.append(input);
    }
    QSignalSpy results(StreamContext::signalObject(), &StreamContextSignal::signal_mixStreamResult);
    TRtcKitTest::takeJournal();
    QCOMPARE(StreamContext::mixStream(config), taken);
    QCOMPARE(TRtcKitTest::journalOf({"setMixConfig"}),
             journal.isEmpty() ? QStringList() : QStringList{journal});
    if (result < 0) {
        QTest::qWait(50);
        QVERIFY(results.isEmpty());
        return;
    }
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first().value(0).toInt(), result);
}

void tst_TRtcPlayers::sameAddressKeepsTheStream()
{
    kitEvents()->onUserVideoAvailable("u2", true);
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    TRtcKitTest::takeJournal();
    player->setStream(QStringLiteral("u2_1"), StreamType_Screen);
    QCOMPARE(player->streamType(), StreamType_Video);
    QVERIFY(TRtcKitTest::journalOf(remoteViewCalls).isEmpty());
    player->play();
    QCOMPARE(TRtcKitTest::journalOf({"startRemoteView"}),
             QStringList{"startRemoteView(\"u2\", 0, view)"});
}

void tst_TRtcPlayers::frameChangesMoveTheView()
{
    kitEvents()->onUserVideoAvailable("u2", true);
    const std::unique_ptr<QFrame> first = seat();
    const std::unique_ptr<QFrame> second = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, first.get());
    player->play();
    TRtcKitTest::takeJournal();

    player->setVideoFrame(first.get());
    QVERIFY(TRtcKitTest::journalOf(remoteViewCalls).isEmpty());
    player->setVideoFrame(second.get());
    QCOMPARE(TRtcKitTest::journalOf(remoteViewCalls),
             QStringList{"updateRemoteView(\"u2\", 0, view)"});
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), second.get());
    // The seat lets its canvas go: the kit draws nowhere.
    player->setVideoFrame(nullptr);
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));
}

void tst_TRtcPlayers::stopTakesTheViewAway()
{
    kitEvents()->onUserVideoAvailable("u2", true);
    const std::unique_ptr<QFrame> canvas = seat();
    std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    player->play();
    player->pause(false);
    QVERIFY(player->isPaused());

    ReportRecorder reports;
    player->stop();
    QVERIFY(!player->isPlaying());
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));
    QCOMPARE(reportedStates(reports), QStringList{"stop"});
    // A later availability does not start a stopped player; play() does.
    kitEvents()->onUserVideoAvailable("u2", true);
    QVERIFY(!TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig));
    player->play();
    QCOMPARE(TRtcKitTest::remoteViewOf("u2", trtc::TRTCVideoStreamTypeBig), canvas.get());

    // A deleted player leaves the registry: the next report finds no one.
    player.reset();
    TRtcKitTest::takeJournal();
    kitEvents()->onUserVideoAvailable("u2", false);
    QVERIFY(TRtcKitTest::journalOf(remoteViewCalls).isEmpty());
}

void tst_TRtcPlayers::controlPlayMutes_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("audioMuted");
    QTest::addColumn<bool>("videoMuted");
    const int camera = StreamType_Video | StreamType_Audio;
    QTest::newRow("all") << camera << int(StreamType_None) << false << false;
    QTest::newRow("sound only") << camera << int(StreamType_Audio) << false << true;
    QTest::newRow("picture only") << camera << int(StreamType_Video) << true << false;
    QTest::newRow("screen mask on a camera") << camera << int(StreamType_Screen) << true << true;
    QTest::newRow("screen picture")
            << int(StreamType_Screen) << int(StreamType_Screen) << true << false;
}

void tst_TRtcPlayers::controlPlayMutes()
{
    QFETCH(int, streamType);
    QFETCH(int, mask);
    QFETCH(bool, audioMuted);
    QFETCH(bool, videoMuted);
    const bool sub = streamType & StreamType_Screen;
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> player
            = playerOf(sub ? QStringLiteral("u2_4") : QStringLiteral("u2_1"),
                       StreamType(streamType),
                       canvas.get());
    // Before the player knows its user the kit is not told.
    player->controlPlay(StreamType(mask));
    QVERIFY(TRtcKitTest::journalOf({"muteRemoteAudio", "muteRemoteVideoStream"}).isEmpty());

    player->play();
    if (sub)
        kitEvents()->onUserSubStreamAvailable("u2", true);
    else
        kitEvents()->onUserVideoAvailable("u2", true);
    const auto flag = [](bool on) {
        return on ? "true" : "false";
    };
    QCOMPARE(TRtcKitTest::journalOf({"muteRemoteAudio", "muteRemoteVideoStream"}),
             (QStringList{
                     QStringLiteral("muteRemoteAudio(\"u2\", %1)").arg(flag(audioMuted)),
                     QStringLiteral("muteRemoteVideoStream(\"u2\", %1)").arg(flag(videoMuted))}));
}

void tst_TRtcPlayers::leavingForgetsTheUser_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("reported");
    QTest::newRow("small class") << "smallClass" << true;
    QTest::newRow("large class") << "largeClass" << false;
}

void tst_TRtcPlayers::leavingForgetsTheUser()
{
    QFETCH(QString, scenario);
    QFETCH(bool, reported);
    ClassEntry entry(QStringLiteral("{}"));
    entry.setScenario(scenario);
    m_engine->context().currentClass = &entry;
    ReportRecorder reports;

    kitEvents()->onRemoteUserEnterRoom("u2");
    kitEvents()->onUserVideoAvailable("u2", true);
    kitEvents()->onUserSubStreamAvailable("u2", true);
    kitEvents()->onRemoteUserLeaveRoom("u2", 1);

    // Both of the user's videos are forgotten: new players wait.
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> camera
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    const std::unique_ptr<PlayerAdapter> screen
            = playerOf(QStringLiteral("u2_4"), StreamType_Screen, canvas.get());
    camera->play();
    screen->play();
    QVERIFY(TRtcKitTest::journalOf({"startRemoteView"}).isEmpty());
    QVERIFY(reportedStates(reports).isEmpty());

    const QList<QVariantList> expected{{"media", "1001", "trtc-user-join:u2"},
                                       {"media", "1002", "trtc-user-leave:u2,reason:1"}};
    QCOMPARE(reports.arguments(QStringLiteral("ReportCommonLog::keyInfo")),
             reported ? expected : QList<QVariantList>());
    m_engine->context().currentClass = nullptr;
}

void tst_TRtcPlayers::volumeLevels_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("level");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("25") << 25 << 0;
    QTest::newRow("26") << 26 << 1;
    QTest::newRow("30") << 30 << 1;
    QTest::newRow("31") << 31 << 2;
    QTest::newRow("50") << 50 << 3;
    QTest::newRow("51") << 51 << 4;
    QTest::newRow("90") << 90 << 7;
    QTest::newRow("91") << 91 << 8;
    QTest::newRow("100") << 100 << 8;
}

void tst_TRtcPlayers::volumeLevels()
{
    QFETCH(int, volume);
    QFETCH(int, level);
    QCOMPARE(int(TRtcStreamContext::evaluateVolumeLevel(volume)), level);
}

void tst_TRtcPlayers::voiceReportsReachTheirPlayers()
{
    QSignalSpy levels(StreamContext::signalObject(),
                      &StreamContextSignal::signal_streamVolumedChanged);
    // The local entry keeps the capture volume even without a camera
    // adapter, and with nothing to name emits nothing.
    trtc::TRTCVolumeInfo local{"", 77};
    kitEvents()->onUserVoiceVolume(&local, 1, 77);
    QCOMPARE(StreamContext::getCaptureVolume(), 77);
    QCOMPARE(levels.count(), 0);

    kitEvents()->onUserVideoAvailable("u2", true);
    const std::unique_ptr<QFrame> canvas = seat();
    const std::unique_ptr<PlayerAdapter> rendered
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    const std::unique_ptr<PlayerAdapter> waiting
            = playerOf(QStringLiteral("u3_1"), StreamType_Video, canvas.get());
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();

    trtc::TRTCVolumeInfo entries[] = {{"u2", 26}, {"u3", 95}, {nullptr, 91}, {"u4", 60}};
    kitEvents()->onUserVoiceVolume(entries, 4, 95);
    QCOMPARE(levels.count(), 1);
    const auto map = levels.at(0).at(0).value<QMap<QObject *, StreamVolumeLevel>>();
    // u3's player never rendered and u4 has none.
    QCOMPARE(map.size(), 2);
    QCOMPARE(int(map.value(rendered.get())), 1);
    QCOMPARE(int(map.value(camera)), 8);
    QCOMPARE(StreamContext::getCaptureVolume(), 91);
}

void tst_TRtcPlayers::networkQualityOnlyOnChange()
{
    QSignalSpy grades(StreamContext::signalObject(),
                      qOverload<StreamQuality>(&StreamContextSignal::signal_streamQualityChanged));
    QSignalSpy details(
            StreamContext::signalObject(),
            qOverload<StreamQuality, int, int>(&StreamContextSignal::signal_streamQualityChanged));
    const auto report = [this](StreamQuality quality, int rtt, int loss) {
        QMetaObject::invokeMethod(engine(),
                                  "slot_localNetworkQuality",
                                  Q_ARG(StreamQuality, quality),
                                  Q_ARG(int, rtt),
                                  Q_ARG(int, loss));
    };
    // The starting values: grade 1 with 0 and 0.
    report(StreamQuality_Excellent, 0, 0);
    report(StreamQuality_Medium, 120, 3);
    report(StreamQuality_Medium, 120, 3);
    report(StreamQuality_Medium, 121, 3);
    QCOMPARE(grades.count(), 2);
    QCOMPARE(details.count(), 2);
    QCOMPARE(details.at(1), (QVariantList{QVariant::fromValue(StreamQuality_Medium), 121, 3}));
}

void tst_TRtcPlayers::playersOutliveTheEngine()
{
    kitEvents()->onUserVideoAvailable("u2", true);
    const std::unique_ptr<QFrame> canvas = seat();
    std::unique_ptr<PlayerAdapter> player
            = playerOf(QStringLiteral("u2_1"), StreamType_Video, canvas.get());
    player->play();
    QPointer<PlayerAdapter> alive = player.get();
    // The engine goes first; the board still owns its player.
    m_engine.reset();
    QVERIFY(alive);
    player->stop();
    player->setStream(QStringLiteral("u2_4"), StreamType_Screen);
    player.reset();
    QVERIFY(!alive);
}

QTEST_MAIN(tst_TRtcPlayers)
#include "tst_trtcplayers.moc"
