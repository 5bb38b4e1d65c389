#include "adapter/imsession/streamsession.h"
#include "adapter/qxadapter/qxcameracaptureadapter.h"
#include "adapter/qxadapter/qxplayeradapter.h"
#include "qxtestengine.h"
#include "reportrecorder.h"
#include "testtiming.h"
#include "zegotestengine.h"

#include <vekmediasdktest.h>
#include <zegokittest.h>

#include <QFrame>
#include <QtTest>

#include <memory>
#include <vector>

/*
 * The maker engine's stream context against the framework stand-in: its
 * two roles and their holds of the framework, the publish addresses, the
 * player table, the quality sampling of its players (texts, grades and
 * reports), the sound levels and the device test's encoding.
 */
class tst_QxStreamContext : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void publishAddresses_data();
    void publishAddresses();
    void currentEngineHoldsTheFrameworkOnce();
    void failedFrameworkStartIsTriedAgain();
    void rtmpContextHoldsTheFrameworkOnce();
    void playerTableHas32Places();
    void rtmpContextSamplesWhileItHasPlayers();
    void playsBesideTheOtherEngine();
    void playerStartedBeforeTheRoomPlaysInIt_data();
    void playerStartedBeforeTheRoomPlaysInIt();
    void playQuality_data();
    void playQuality();
    void publishQuality_data();
    void publishQuality();
    void sameQualityIsToldOnce();
    void playingStreamsGiveLevels();
    void deviceTestEncoding_data();
    void deviceTestEncoding();
    void playersOutliveTheEngine();

private:
    std::unique_ptr<QxTestEngine> m_engine;
};

namespace {

std::unique_ptr<QxPlayerAdapter> playerFrom(std::unique_ptr<PlayerAdapter> player)
{
    return std::unique_ptr<QxPlayerAdapter>(qobject_cast<QxPlayerAdapter *>(player.release()));
}

// A player of the RTMP context, which is the current engine itself when
// that is the maker's.
std::unique_ptr<QxPlayerAdapter> playing(const QString &url)
{
    std::unique_ptr<QxPlayerAdapter> player = playerFrom(StreamContext::createRtmpPlayerAdapter());
    player->setStream(url, StreamType(StreamType_Video | StreamType_Audio));
    player->play();
    return player;
}

// What the framework sends of a stream that delivers: sound and picture
// bitrates, the picture's frame rate and the losses.
VekMediaSdk::PlayMediaStatistics delivering(float audioKbps, float videoKbps, float fps)
{
    VekMediaSdk::PlayMediaStatistics statistics{};
    statistics.audioBitrate = audioKbps;
    statistics.videoBitrate = videoKbps;
    statistics.videoFrameRate = fps;
    statistics.audioLost = 3;
    statistics.videoLost = 7;
    return statistics;
}

void buffer(QxPlayerAdapter *player, int times)
{
    for (int i = 0; i < times; ++i)
        emit player->signal_playerStatusChanged(player, QxPlayerAdapter::StatusBufferingStarted);
}

int initCalls()
{
    return VekMediaSdkTest::journalOf({"InitMediaSdk"}).size();
}

int uninitCalls()
{
    return VekMediaSdkTest::journalOf({"UnInitMediaSdk"}).size();
}

} // namespace

void tst_QxStreamContext::init()
{
    m_engine = std::make_unique<QxTestEngine>();
}

void tst_QxStreamContext::cleanup()
{
    m_engine.reset();
}

void tst_QxStreamContext::publishAddresses_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("seat");
    QTest::newRow("server") << "rtmp://h/live"
                            << "rtmp://h/live/u1_1"
                            << "rtmp://h/live/u1_2";
    // The server is taken as it stands, separator or none.
    QTest::newRow("trailing separator") << "rtmp://h/live/"
                                        << "rtmp://h/live//u1_1"
                                        << "rtmp://h/live//u1_2";
    QTest::newRow("no server") << ""
                               << "/u1_1"
                               << "/u1_2";
}

void tst_QxStreamContext::publishAddresses()
{
    QFETCH(QString, server);
    QFETCH(QString, camera);
    QFETCH(QString, seat);
    QVERIFY(m_engine->start());
    m_engine->context().setParameter("streamServerUrl", server);
    QCOMPARE(StreamContext::getStreamPublishUrl("u1", StreamType_Video), camera);
    QCOMPARE(StreamContext::getPublishUrlByPlayMode("u1", StreamPlayMode_Seat), seat);
    QCOMPARE(StreamContext::getStreamPublishUrl("u1",
                                                StreamType(StreamType_Video | StreamType_Audio)),
             camera.chopped(1) + "3");
}

void tst_QxStreamContext::currentEngineHoldsTheFrameworkOnce()
{
    QSignalSpy started(StreamContext::signalObject(),
                       &StreamContextSignal::signal_initializeSuccessed);
    QxStreamContext::initialize();
    QCOMPARE(started.count(), 1);
    QCOMPARE(initCalls(), 1);
    QVERIFY(StreamContext::initialized);
    QxStreamContext *engine = m_engine->engine();
    QVERIFY(engine && !engine->isRtmpOnly());
    QCOMPARE(StreamContext::rtmpContext, engine);
    QVERIFY(StreamContext::streamSession);
    QVERIFY(StreamContext::supportDynamicCameraChanged());

    // A second start while it runs changes nothing; neither does an RTMP
    // context, which is the engine itself.
    QxStreamContext::initialize();
    QVERIFY(QxStreamContext::initializeAsRtmpContext());
    QxStreamContext::uninitializeRtmpContext();
    QCOMPARE(StreamContext::streamContext, engine);
    QCOMPARE(StreamContext::rtmpContext, engine);
    QCOMPARE(started.count(), 1);
    QCOMPARE(initCalls(), 1);
    QCOMPARE(uninitCalls(), 0);

    QSignalSpy ended(StreamContext::signalObject(), &StreamContextSignal::signal_uninitialized);
    StreamContext::uninitialize();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(uninitCalls(), 1);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamContext && !StreamContext::rtmpContext
            && !StreamContext::streamSession);
}

void tst_QxStreamContext::failedFrameworkStartIsTriedAgain()
{
    QSignalSpy failed(StreamContext::signalObject(), &StreamContextSignal::signal_initializeFailed);
    VekMediaSdkTest::setStartable(false);
    QxStreamContext::initialize();
    QCOMPARE(failed.count(), 1);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamSession);
    QVERIFY(!QxStreamContext::initializeAsRtmpContext());

    VekMediaSdkTest::setStartable(true);
    QVERIFY(m_engine->start());
    QCOMPARE(failed.count(), 1);
}

void tst_QxStreamContext::rtmpContextHoldsTheFrameworkOnce()
{
    QVERIFY(QxStreamContext::initializeAsRtmpContext());
    StreamContext *rtmp = StreamContext::rtmpContext;
    QVERIFY(rtmp);
    QVERIFY(QxStreamContext::initializeAsRtmpContext());
    QCOMPARE(StreamContext::rtmpContext, rtmp);
    QCOMPARE(initCalls(), 1);
    QVERIFY(!StreamContext::initialized);
    QVERIFY(!StreamContext::streamContext && !StreamContext::streamSession);

    // Its players play beside another engine.
    std::unique_ptr<PlayerAdapter> player = StreamContext::createRtmpPlayerAdapter();
    QVERIFY(qobject_cast<QxPlayerAdapter *>(player.get()));

    QxStreamContext::uninitializeRtmpContext();
    QVERIFY(!StreamContext::rtmpContext);
    QCOMPARE(uninitCalls(), 1);
    QxStreamContext::uninitializeRtmpContext();
    QCOMPARE(uninitCalls(), 1);
    // The player it left calls the framework no more.
    VekMediaSdkTest::takeJournal();
    player->play();
    player.reset();
    QVERIFY(VekMediaSdkTest::journal().isEmpty());
}

void tst_QxStreamContext::playerTableHas32Places()
{
    QVERIFY(m_engine->start());
    std::vector<std::unique_ptr<QxPlayerAdapter>> players;
    for (int i = 0; i < QxStreamContext::maxPlayers; ++i) {
        players.push_back(playerFrom(StreamContext::createPlayerAdapter()));
        QVERIFY(players.back());
        QCOMPARE(players.back()->index(), i);
    }
    QVERIFY(!StreamContext::createPlayerAdapter());

    players[5].reset();
    QCOMPARE(m_engine->engine()->playerAt(5), nullptr);
    std::unique_ptr<QxPlayerAdapter> again = playerFrom(StreamContext::createPlayerAdapter());
    QVERIFY(again);
    QCOMPARE(again->index(), 5);
    QCOMPARE(m_engine->engine()->playerAt(5), again.get());
}

void tst_QxStreamContext::rtmpContextSamplesWhileItHasPlayers()
{
    QVERIFY(QxStreamContext::initializeAsRtmpContext());
    auto *rtmp = qobject_cast<QxStreamContext *>(StreamContext::rtmpContext);
    QVERIFY(rtmp && rtmp->isRtmpOnly());
    QVERIFY(!rtmp->qualityTimerRunning());

    const QString address = QStringLiteral("rtmp://127.0.0.1/live/c_u2_1");
    std::unique_ptr<QxPlayerAdapter> first = playing(address);
    QVERIFY(rtmp->qualityTimerRunning());
    std::unique_ptr<QxPlayerAdapter> second = playing(address + "x");
    first->storeStatistics(delivering(100, 200, 15));
    rtmp->updateStreamQuality();
    // The current engine asks the RTMP context for what it has not.
    QCOMPARE(StreamContext::getDownStreamQos("c_u2_1"),
             QStringLiteral(R"({"downBitrate": 300, "downFps": 15, "downQuality": 1})"));

    first.reset();
    QVERIFY(rtmp->qualityTimerRunning());
    QVERIFY(!StreamContext::getDownStreamQos("c_u2_1x").isEmpty());
    second.reset();
    QVERIFY(!rtmp->qualityTimerRunning());
    QVERIFY(StreamContext::getDownStreamQos("c_u2_1").isEmpty());
}

void tst_QxStreamContext::playsBesideTheOtherEngine()
{
    ZegoKitTest::reset();
    QString config = ZegoTestEngine::config();
    config.replace(R"("needRtmpPlayer":"false")", R"("needRtmpPlayer":"true")");
    QVERIFY(ZegoTestEngine::start(config));
    auto *rtmp = qobject_cast<QxStreamContext *>(StreamContext::rtmpContext);
    QVERIFY(rtmp && rtmp->isRtmpOnly());
    QVERIFY(StreamContext::rtmpContext != StreamContext::streamContext);
    QCOMPARE(initCalls(), 1);

    std::unique_ptr<QxPlayerAdapter> player = playing("rtmp://127.0.0.1/live/c_u2_1");
    VekMediaSdkTest::takeJournal();
    StreamContext::setRtmpAudioVolume(30);
    QCOMPARE(VekMediaSdkTest::journalOf({"Player.SetVolume"}), QStringList{"Player.SetVolume(30)"});

    // The other engine's shut-down ends it and gives the framework back.
    QVERIFY(ZegoTestEngine::stop());
    QVERIFY(!StreamContext::rtmpContext);
    QCOMPARE(uninitCalls(), 1);
    QVERIFY(!player->isPlaying());
    ZegoKitTest::reset();
}

void tst_QxStreamContext::playerStartedBeforeTheRoomPlaysInIt_data()
{
    QTest::addColumn<bool>("besideTheOtherEngine");
    QTest::newRow("current engine") << false;
    QTest::newRow("beside the other engine") << true;
}

// A stream announced before the client's engine is in the stream room is
// played at once, and finds no room to play from: the framework's player
// plays it again once the room is there, and once in each room after.
void tst_QxStreamContext::playerStartedBeforeTheRoomPlaysInIt()
{
    QFETCH(bool, besideTheOtherEngine);
    if (besideTheOtherEngine) {
        ZegoKitTest::reset();
        QString config = ZegoTestEngine::config();
        config.replace(R"("needRtmpPlayer":"false")", R"("needRtmpPlayer":"true")");
        QVERIFY(ZegoTestEngine::start(config));
    } else {
        QVERIFY(m_engine->start());
    }
    const auto stopOtherEngine = qScopeGuard([besideTheOtherEngine] {
        if (besideTheOtherEngine) {
            QVERIFY(ZegoTestEngine::stop());
            ZegoKitTest::reset();
        }
    });
    StreamSession *session = StreamContext::streamSession;
    QVERIFY(session);
    // The other engine's room is the RTMP context's; the maker's engine
    // enters its own.
    const auto enter = [&](const QString &roomId) {
        if (besideTheOtherEngine)
            emit session->signal_enteredStreamRoom(roomId);
        else
            emit session->signal_joinRoom(roomId);
    };
    const auto leave = [&](const QString &roomId) {
        if (besideTheOtherEngine)
            emit session->signal_leftStreamRoom(QString());
        else
            emit session->signal_leaveRoom(roomId);
    };
    std::unique_ptr<QxPlayerAdapter> early = playing("rtmp://127.0.0.1/live/c_u2_1");
    std::unique_ptr<QxPlayerAdapter> stopped = playing("rtmp://127.0.0.1/live/c_u3_1");
    stopped->stop();
    QTRY_COMPARE_WITH_TIMEOUT(early->lastErrorCode(),
                              int(QxPlayerAdapter::ErrorConnectFailed),
                              TestTiming::scaledMs(5000));
    const QStringList playedAgain{"SetConfId(\"r1\")", "Player.Stop()", "Player.Play()"};
    const QStringList watched{"SetConfId", "Player.Stop", "Player.Play"};

    VekMediaSdkTest::takeJournal();
    enter("r1");
    QCOMPARE(VekMediaSdkTest::journalOf(watched), playedAgain);
    // Told of the same room again, the players play on.
    VekMediaSdkTest::takeJournal();
    enter("r1");
    QVERIFY(VekMediaSdkTest::journalOf({"Player.Stop", "Player.Play"}).isEmpty());

    leave("r1");
    VekMediaSdkTest::takeJournal();
    enter("r1");
    QCOMPARE(VekMediaSdkTest::journalOf(watched), playedAgain);
    QVERIFY(early->isPlaying());
    QVERIFY(!stopped->isPlaying());
}

void tst_QxStreamContext::playQuality_data()
{
    QTest::addColumn<int>("buffering");
    QTest::addColumn<int>("error");
    QTest::addColumn<float>("audioKbps");
    QTest::addColumn<float>("videoKbps");
    QTest::addColumn<float>("fps");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("text");

    QTest::newRow("no buffering") << 0 << 0 << 100.0f << 200.0f << 15.0f << 1
                                  << R"({"downBitrate": 300, "downFps": 15, "downQuality": 1})";
    QTest::newRow("2 buffering") << 2 << 0 << 100.0f << 200.0f << 15.0f << 2
                                 << R"({"downBitrate": 300, "downFps": 15, "downQuality": 2})";
    QTest::newRow("4 buffering") << 4 << 0 << 100.0f << 200.0f << 12.5f << 3
                                 << R"({"downBitrate": 300, "downFps": 12.5, "downQuality": 3})";
    QTest::newRow("5 buffering") << 5 << 0 << 100.0f << 200.0f << 15.0f << 4
                                 << R"({"downBitrate": 300, "downFps": 15, "downQuality": 4})";
    // A stream that shows no frames keeps its last error.
    QTest::newRow("error 1002") << 0 << 1002 << 100.0f << 200.0f << 0.0f << 0
                                << R"({"downBitrate": 300, "downFps": 0, "downQuality": 0})";
    QTest::newRow("no bitrate") << 0 << 0 << 0.0f << 0.0f << 15.0f << 0
                                << R"({"downBitrate": 0, "downFps": 15, "downQuality": 0})";
    QTest::newRow("six digits") << 0 << 0 << 100.0f << 200.4f << 14.9876543f << 1
                                << R"({"downBitrate": 300, "downFps": 14.9877, "downQuality": 1})";
}

void tst_QxStreamContext::playQuality()
{
    QFETCH(int, buffering);
    QFETCH(int, error);
    QFETCH(float, audioKbps);
    QFETCH(float, videoKbps);
    QFETCH(float, fps);
    QFETCH(int, quality);
    QFETCH(QString, text);

    QVERIFY(m_engine->start());
    const QString address = QStringLiteral("rtmp://127.0.0.1/live/c1_u2_1");
    std::unique_ptr<QxPlayerAdapter> player = playing(address);
    buffer(player.get(), buffering);
    if (error)
        emit player->signal_error(error);
    player->storeStatistics(delivering(audioKbps, videoKbps, fps));
    ReportRecorder reports;
    QSignalSpy records(StreamContext::signalObject(),
                       &StreamContextSignal::signal_streamQosUpdated);

    m_engine->engine()->updateStreamQuality();
    QCOMPARE(records.count(), 1);
    QCOMPARE(records.at(0).at(0).toString(), address);
    QCOMPARE(records.at(0).at(1).toString(), text);
    QCOMPARE(StreamContext::getDownStreamQos(address), text);
    const QList<QVariantList> sent
            = reports.arguments(QStringLiteral("ReportMediaQuality::updateMediaDownQos"));
    QCOMPARE(sent.size(), 1);
    const int bitrate = int(audioKbps + videoKbps);
    QCOMPARE(sent.at(0), (QVariantList{address, "u2", quality, bitrate, 7, 0, int(fps), "qx"}));
}

void tst_QxStreamContext::publishQuality_data()
{
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("quality");
    QTest::newRow("0.04 short") << 1000 << 960 << 1;
    QTest::newRow("0.05 short") << 1000 << 950 << 2;
    QTest::newRow("0.08 short") << 1000 << 920 << 2;
    QTest::newRow("0.2 short") << 1000 << 800 << 3;
    QTest::newRow("0.3 short") << 1000 << 700 << 3;
    QTest::newRow("0.4 short") << 1000 << 600 << 4;
    QTest::newRow("more than expected") << 1000 << 1200 << 1;
    QTest::newRow("nothing sent") << 1000 << 0 << 0;
    QTest::newRow("nothing expected") << 0 << 500 << 0;
}

void tst_QxStreamContext::publishQuality()
{
    QFETCH(int, expected);
    QFETCH(int, sent);
    QFETCH(int, quality);
    QCOMPARE(int(QxStreamContext::evaluatePublishStreamQuality(expected, sent, 0, 0)), quality);
}

void tst_QxStreamContext::sameQualityIsToldOnce()
{
    QVERIFY(m_engine->start());
    QSignalSpy grades(StreamContext::signalObject(),
                      qOverload<StreamQuality>(&StreamContextSignal::signal_streamQualityChanged));
    // A player that receives nothing: quality 0, twice.
    std::unique_ptr<QxPlayerAdapter> silent = playing("rtmp://127.0.0.1/live/c_u2_1");
    m_engine->engine()->updateStreamQuality();
    m_engine->engine()->updateStreamQuality();
    QCOMPARE(grades.count(), 1);
    QCOMPARE(grades.at(0).at(0).value<StreamQuality>(), StreamQuality_Unknown);

    // Within one pass the last stream that differs decides.
    std::unique_ptr<QxPlayerAdapter> buffering = playing("rtmp://127.0.0.1/live/c_u3_1");
    buffering->storeStatistics(delivering(100, 200, 15));
    buffer(buffering.get(), 5);
    m_engine->engine()->updateStreamQuality();
    QCOMPARE(grades.count(), 2);
    QCOMPARE(grades.at(1).at(0).value<StreamQuality>(), StreamQuality_Poor);
}

void tst_QxStreamContext::playingStreamsGiveLevels()
{
    QVERIFY(m_engine->start());
    QSignalSpy levels(StreamContext::signalObject(),
                      &StreamContextSignal::signal_streamVolumedChanged);
    std::unique_ptr<QxPlayerAdapter> idle = playerFrom(StreamContext::createPlayerAdapter());
    idle->storeRealTimeVolume(90);
    m_engine->engine()->sampleVolumes();
    QCOMPARE(levels.count(), 0);

    std::unique_ptr<QxPlayerAdapter> loud = playing("rtmp://127.0.0.1/live/c_u2_1");
    loud->storeRealTimeVolume(50);
    m_engine->engine()->sampleVolumes();
    QCOMPARE(levels.count(), 1);
    const auto map = levels.at(0).at(0).value<QMap<QObject *, StreamVolumeLevel>>();
    QCOMPARE(map.size(), 1);
    QCOMPARE(int(map.value(loud.get())), 4);
}

void tst_QxStreamContext::deviceTestEncoding_data()
{
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("encoded");
    QTest::newRow("16:9") << QSize(640, 360) << QSize(640, 360);
    QTest::newRow("4:3") << QSize(400, 300) << QSize(640, 480);
    QTest::newRow("0.6 exactly") << QSize(500, 300) << QSize(640, 480);
}

void tst_QxStreamContext::deviceTestEncoding()
{
    QFETCH(QSize, preview);
    QFETCH(QSize, encoded);
    QVERIFY(m_engine->start());
    QFrame frame;
    frame.resize(preview);
    StreamContext::testInputDevices("mic-1", "cam-1", &frame);
    QxCameraCaptureAdapter *test = m_engine->engine()->getTestCaptureAdapter();
    QCOMPARE(test->encodedResolution(), encoded);
    QCOMPARE(test->audioDeviceId(), QStringLiteral("mic-1"));
    QVERIFY(!m_engine->engine()->getStartedCapture());
}

void tst_QxStreamContext::playersOutliveTheEngine()
{
    QVERIFY(m_engine->start());
    QFrame seat;
    std::unique_ptr<QxPlayerAdapter> player = playing("rtmp://127.0.0.1/live/c_u2_1");
    player->setVideoFrame(&seat);
    VekMediaSdkTest::takeJournal();
    StreamContext::uninitialize();
    QCOMPARE(VekMediaSdkTest::journalOf({"Player.Stop", "Player.Release"}),
             (QStringList{"Player.Stop()", "Player.Release()"}));
    QVERIFY(!player->isPlaying());

    VekMediaSdkTest::takeJournal();
    player->play();
    player->resize();
    player.reset();
    QVERIFY(VekMediaSdkTest::journal().isEmpty());
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
}

QTEST_MAIN(tst_QxStreamContext)
#include "tst_qxstreamcontext.moc"
