#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/audiocomereporter.h"
#include "report/modules/mediaconnectstateholder.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportmediaquality.h"
#include "report/reportmanager/reportstateholders.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "reportrecorder.h"

#include <QUrlQuery>
#include <QtTest>

#include <thread>
#include <utility>
#include <vector>

namespace {

// The clock of the rate filters in this test; moved by hand.
qint64 g_nowMs = 1'000'000'000;
qint64 testClock()
{
    return g_nowMs;
}

using Query = QMap<QString, QString>;
using Params = QMap<QString, QString>;

AVQuality sample(const QString &streamId, int quality)
{
    AVQuality q;
    q.streamId = streamId;
    q.userId = QStringLiteral("owner-") + streamId;
    q.quality = quality;
    q.delay = 40;
    q.lostRate = 2;
    q.videoKbps = 500;
    q.videoFps = 15;
    q.audioKbps = 48;
    q.audioFps = 50;
    q.videoMuted = true;
    q.width = 640;
    q.height = 360;
    return q;
}

} // namespace

class tst_MediaReporters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void playHolderReportsEachPullOnce();
    void playStatusAndErrorsAreGuarded_data();
    void playStatusAndErrorsAreGuarded();
    void bufferingIsTimed();
    void playStateWordsDriveTheHolder_data();
    void playStateWordsDriveTheHolder();
    void holdersAreKeyedByEngineAndReset();
    void publishHolder();
    void connectionEventsAreFrozenWhenLooping();
    void audioComeOncePerVisit();

    void samplesArePeriodCapped();
    void reportStyleFollowsEngine_data();
    void reportStyleFollowsEngine();
    void engineChangeKeepsStalls();
    void resetSendsPendingQuality();
    void oldStyleEngineTypeOfLastSample();
    void studentCollectsTeacherStream();
    void teacherInLargeClassCollectsTalkingStudent();
    void samplesFromSeveralThreads();

private:
    // Arguments of the calls of name whose argument at index equals value.
    int countCalls(const QString &name, int index, const QString &value) const;
    void setUser(const QString &type, const QString &scenario);
    // The queries of the beacons sent by one media-quality tick.
    QList<Query> tick();
    QList<Query> takeBeacons();

    ClientContext m_context;
    std::unique_ptr<ReportRecorder> m_recorder;
    QMutex m_beaconLock;
    QList<Query> m_beacons;
};

void tst_MediaReporters::initTestCase()
{
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([this](const QString &url) {
        const QUrlQuery query(QUrl(url).query());
        Query fields;
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            fields.insert(item.first, item.second);
        fields.insert(QStringLiteral("<path>"), QUrl(url).path());
        QMutexLocker locker(&m_beaconLock);
        m_beacons.append(fields);
    });
    ReportStateManager::instance()->setHolderClock(testClock);
    FrequencyFilter::instance()->setClock(testClock);
}

void tst_MediaReporters::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    ClientContext::clientContext = nullptr;
    // The context keeps its class, not its user.
    delete std::exchange(m_context.currentUser, nullptr);
}

void tst_MediaReporters::init()
{
    g_nowMs += 3'600'000; // every filter of an earlier test is long unfrozen
    setUser(QStringLiteral("teacher"), QStringLiteral("1vs1"));
    ReportStateManager::instance()->setCurSdkType(QStringLiteral("zego"));
    ReportStateManager::instance()->reset();
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->reset();
    quality->talkUserId.clear();
    tick(); // flushes stalls of earlier tests
    takeBeacons();
    m_recorder = std::make_unique<ReportRecorder>();
}

void tst_MediaReporters::cleanup()
{
    m_recorder.reset();
}

int tst_MediaReporters::countCalls(const QString &name, int index, const QString &value) const
{
    int count = 0;
    for (const QVariantList &arguments : m_recorder->arguments(name))
        count += arguments.value(index).toString() == value ? 1 : 0;
    return count;
}

void tst_MediaReporters::setUser(const QString &type, const QString &scenario)
{
    delete m_context.currentUser;
    m_context.currentUser
            = new User(QStringLiteral(R"({"id":"me","type":"%1","name":"Ann"})").arg(type));
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(QStringLiteral("{}"));
    m_context.currentClass->id = QStringLiteral("c1");
    m_context.currentClass->setScenario(scenario);
}

QList<Query> tst_MediaReporters::tick()
{
    ReportMediaQuality::instance()->reportMediaQuality();
    return takeBeacons();
}

QList<Query> tst_MediaReporters::takeBeacons()
{
    QMutexLocker locker(&m_beaconLock);
    return std::exchange(m_beacons, {});
}

void tst_MediaReporters::playHolderReportsEachPullOnce()
{
    auto holder = ReportStateManager::instance()->getPlayStateHolder("zego", "s1");
    const QString event = QStringLiteral("ReportAvEventWithParas");
    holder->startPlay();
    holder->startPlay();
    QCOMPARE(countCalls(event, 1, "start_pull"), 1);
    holder->onPlayStart();
    holder->onPlayStart();
    QCOMPARE(countCalls(event, 1, "on_play_start"), 1);

    holder->stopPlay();
    holder->stopPlay();
    QCOMPARE(countCalls(event, 1, "stop_pull"), 1);
    holder->startPlay();
    holder->onPlayStart();
    QCOMPARE(countCalls(event, 1, "start_pull"), 2);
    QCOMPARE(countCalls(event, 1, "on_play_start"), 2);

    const QVariantList start = m_recorder->arguments(event).first();
    QCOMPARE(start.at(0).toString(), QString("1026"));
    QCOMPARE(start.at(2).value<Params>(), (Params{{"stream_id", "s1"}}));
    QCOMPARE(start.at(3).toString(), QString("zego"));
    QCOMPARE(start.at(4).toString(), QString("play_s1"));
}

void tst_MediaReporters::playStatusAndErrorsAreGuarded_data()
{
    QTest::addColumn<bool>("errors");
    QTest::newRow("status") << false;
    QTest::newRow("error") << true;
}

void tst_MediaReporters::playStatusAndErrorsAreGuarded()
{
    QFETCH(bool, errors);
    auto holder = ReportStateManager::instance()->getPlayStateHolder("trtc", "s 1");
    const auto reported = [&] {
        return errors ? countCalls("ReportAvEventWithParas", 1, "fail_pull")
                      : m_recorder->arguments("ReportClientLog").size();
    };
    const auto event = [&](int value) {
        if (errors)
            holder->onPlayError(value);
        else
            holder->onPlayStatus(value);
    };

    if (!errors) {
        holder->onPlayStatus(-1); // the start value
        holder->onPlayStatus(4);
        holder->onPlayStatus(4);
        QCOMPARE(reported(), 1);
        QCOMPARE(m_recorder->arguments("ReportClientLog").first(),
                 (QVariantList{"media", "trtc-PlaystatusChange-4-s%201"}));
    } else {
        holder->onPlayError(0); // no error
        QCOMPARE(reported(), 0);
        holder->onPlayError(4);
        QCOMPARE(reported(), 1);
    }
    // Seven within 10 s pass, the eighth and the next minute are dropped.
    for (int i = 1; i < 7; ++i) {
        g_nowMs += 1000;
        event(10 + i);
    }
    QCOMPARE(reported(), 7);
    g_nowMs += 1000;
    event(20);
    QCOMPARE(reported(), 7);
    g_nowMs += 59000;
    event(21);
    QCOMPARE(reported(), 7);
    if (errors) {
        QCOMPARE(m_recorder->arguments("ReportClientLog").last(),
                 (QVariantList{"info",
                               "reportPlayState:PlayStateHolder::onPlayError:to frequncy:21"}));
    }
    g_nowMs += 2000;
    event(22);
    QCOMPARE(reported(), 8);
}

void tst_MediaReporters::bufferingIsTimed()
{
    auto holder = ReportStateManager::instance()->getPlayStateHolder("qx", "rtmp://h/a b");
    holder->stopBuffering("rtmp://h/a b"); // none open
    holder->startBuffering("rtmp://h/a b");
    g_nowMs += 1500;
    holder->stopBuffering("rtmp://h/a b");
    holder->stopBuffering("rtmp://h/a b");
    const QList<QVariantList> events = m_recorder->arguments("ReportAvEventWithParas");
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).at(1).toString(), QString("buffernull"));
    QCOMPARE(events.at(1).at(1).toString(), QString("bufferplay"));
    const auto params = events.at(1).at(2).value<Params>();
    QCOMPARE(params.value("buffertime"), QString("1500"));
    QVERIFY(!params.value("buffer_url").contains(' '));
}

void tst_MediaReporters::playStateWordsDriveTheHolder_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("subOperation");
    QTest::newRow("start") << "start"
                           << "start_pull";
    QTest::newRow("started") << "started"
                             << "on_play_start";
    QTest::newRow("error") << "error"
                           << "fail_pull";
    QTest::newRow("buffering") << "buffering"
                               << "buffernull";
    QTest::newRow("unknown") << "paused"
                             << "";
}

void tst_MediaReporters::playStateWordsDriveTheHolder()
{
    QFETCH(QString, word);
    QFETCH(QString, subOperation);
    reportPlayState(word, "zego", "s9", 7);
    const QList<QVariantList> events = m_recorder->arguments("ReportAvEventWithParas");
    QCOMPARE(events.size(), subOperation.isEmpty() ? 0 : 1);
    if (!events.isEmpty())
        QCOMPARE(events.first().at(1).toString(), subOperation);

    reportPlayState("update", "zego", "s9", 3);
    QCOMPARE(m_recorder->arguments("ReportClientLog").size(), 1);
}

void tst_MediaReporters::holdersAreKeyedByEngineAndReset()
{
    ReportStateManager *registry = ReportStateManager::instance();
    QCOMPARE(ReportStateManager::getMapKey("zego", "s1"), QString("zego_s1"));
    QCOMPARE(ReportStateManager::getMapKey("zego", ""), QString("zego_"));
    auto zego = registry->getPlayStateHolder("zego", "s1");
    auto trtc = registry->getPlayStateHolder("trtc", "s1");
    QVERIFY(zego != trtc);
    QCOMPARE(registry->getPlayStateHolder("zego", "s1"), zego);
    QVERIFY(registry->getPlayStateHolder("zego", "") != nullptr);
    zego->startPlay();
    trtc->startPlay();
    QCOMPARE(countCalls("ReportAvEventWithParas", 1, "start_pull"), 2);
    QCOMPARE(trtc->engineType, QString("trtc"));

    auto publish = registry->getPublishStateHolder("zego", "s1");
    QVERIFY(registry->createPublishStateHolder("zego", "s1") != publish);

    QVERIFY(FrequencyFilter::instance()->isPassCheck("key"));
    QVERIFY(!FrequencyFilter::instance()->isPassCheck("key"));
    registry->reset();
    QVERIFY(FrequencyFilter::instance()->isPassCheck("key"));
    QVERIFY(registry->getPlayStateHolder("zego", "s1") != zego);
    zego->stopPlay(); // a holder kept by its caller still works
    registry->getPlayStateHolder("zego", "s1")->startPlay();
    QCOMPARE(countCalls("ReportAvEventWithParas", 1, "start_pull"), 3);
}

void tst_MediaReporters::publishHolder()
{
    auto holder = ReportStateManager::instance()->getPublishStateHolder("zego", "p/1");
    holder->stopPublish();
    holder->startPublish();
    holder->startPublish();
    holder->onPublishError(52);
    holder->stopPublish();
    holder->stopPublish();
    const QString event = QStringLiteral("ReportAvEventWithParas");
    QCOMPARE(countCalls(event, 1, "start_publish"), 1);
    QCOMPARE(countCalls(event, 1, "stop_publish"), 1);
    QCOMPARE(countCalls(event, 1, "fail_publish"), 1);
    QCOMPARE(countCalls(event, 4, "publish-error-52-p/1"), 1);

    // Confirmations looping every 10 s: the fourth follow-up freezes the key.
    for (int i = 0; i < 6; ++i) {
        holder->onStartPublish();
        g_nowMs += 10000;
    }
    QCOMPARE(countCalls("ReportAVKeyEvent::reportKeyEvent", 2, "on_publish_start"), 4);
    QCOMPARE(m_recorder->arguments("ReportAVKeyEvent::reportKeyEvent").first().at(4).toString(),
             QString("p%2F1"));
}

void tst_MediaReporters::connectionEventsAreFrozenWhenLooping()
{
    MediaConnectStateHolder holder(testClock);
    for (int i = 0; i < 5; ++i) {
        holder.onDisconnect();
        g_nowMs += 20000;
    }
    QCOMPARE(countCalls("ReportAVKeyEvent::reportKeyEvent", 0, "av_disconnect"), 4);
    g_nowMs += 30000; // 50 s after the fifth: still frozen
    holder.onDisconnect();
    QCOMPARE(countCalls("ReportAVKeyEvent::reportKeyEvent", 0, "av_disconnect"), 4);

    holder.onReconnect();
    QCOMPARE(countCalls("ReportAVKeyEvent::reportKeyEventRet", 4, "rejoin"), 1);

    for (int i = 0; i < 5; ++i) {
        holder.onDeviceError("1002", "camera");
        holder.onDeviceError("1000", "camera");
        g_nowMs += 1000;
    }
    QCOMPARE(countCalls("ReportCommonLog::mediaError", 0, "1002"), 4);
    QCOMPARE(countCalls("ReportCommonLog::mediaError", 0, "1000"), 4);
}

void tst_MediaReporters::audioComeOncePerVisit()
{
    AudioComeReporter *reporter = AudioComeReporter::instance();
    reporter->enterRoom();
    reporter->userAudioCome("u1");
    reporter->userAudioCome("u1");
    reporter->userAudioCome("");
    QCOMPARE(m_recorder->arguments("ReportCommonLog::keyInfo"),
             (QList<QVariantList>{{"media", "1007", "user-audio-come:u1"},
                                  {"media", "1007", "user-audio-come:"}}));
    reporter->leaveRoom();
    reporter->enterRoom();
    reporter->userAudioCome("u1");
    QCOMPARE(m_recorder->arguments("ReportCommonLog::keyInfo").size(), 3);
}

void tst_MediaReporters::samplesArePeriodCapped()
{
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    for (int i = 0; i < 96; ++i)
        quality->updateRemoteAVQuality("s1", "u", sample("s1", i));
    quality->updateRemoteAVQuality("s2", "u", sample("", 1)); // no stream id: no values
    quality->updateRemoteAVQuality("s2", "u", sample("s2", 2));
    quality->updateRemoteAVQuality("s2", "u", sample("", 3));
    const QList<Query> beacons = tick();
    QCOMPARE(beacons.size(), 2);
    const Query first = beacons.at(0);
    QCOMPARE(first.value("<path>"), QString("/common.gif"));
    QCOMPARE(first.value("type"), QString("mediadownqos"));
    QCOMPARE(first.value("sdk_type"), QString("zego"));
    QCOMPARE(first.value("streamid"), QString("s1"));
    const QStringList values = first.value("quality").split('-');
    QCOMPARE(values.size(), 95);
    QCOMPARE(values.last(), QString("94"));
    QVERIFY(first.value("resolution").startsWith("640x360-640x360"));
    QVERIFY(first.value("video_state").startsWith("0-0"));
    QVERIFY(first.value("audio_state").startsWith("1-1"));
    QCOMPARE(beacons.at(1).value("quality"), QString("2"));
    QCOMPARE(beacons.at(1).value("streamuid"), QString("owner-s2"));

    // A new period takes samples again; an empty one sends nothing.
    quality->updateRemoteAVQuality("s1", "u", sample("s1", 1));
    QCOMPARE(tick().size(), 1);
    QCOMPARE(tick().size(), 0);
}

void tst_MediaReporters::reportStyleFollowsEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("qx") << "qx" << QStringList{"mediaupqos", "mediadownqos"};
    QTest::newRow("zego") << "zego" << QStringList{"mediaupqos", "mediadownqos", "Caton"};
    QTest::newRow("rtc") << "rtc" << QStringList{"mediaupqos", "mediadownqos", "Caton"};
}

void tst_MediaReporters::reportStyleFollowsEngine()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, types);
    ReportStateManager::instance()->setCurSdkType(engine);
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateMediaUpQos("up", 1, 2, 3, 4, 5);
    quality->updateMediaDownQos("down", "t", 1, 2, 3, 4, 5, QString());
    quality->updateLocalAVQuality("up", sample("up", 1));
    quality->updateRemoteAVQuality("down", "t", sample("down", 1));
    quality->updateRemoteVideoCaton("me", "t", "down", 100, 200);
    QStringList sent;
    bool newStyle = false;
    for (const Query &beacon : tick()) {
        sent.append(beacon.value("type"));
        newStyle = newStyle || beacon.contains("vkbps") || beacon.contains("catondata");
    }
    QCOMPARE(sent, types);
    QCOMPARE(newStyle, engine != "qx");
}

void tst_MediaReporters::engineChangeKeepsStalls()
{
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateRemoteAVQuality("s1", "u", sample("s1", 1));
    quality->updateLocalAVQuality("l1", sample("l1", 1));
    quality->updateRemoteAudioCaton("me", "t", "s1", 1000, 2500);
    ReportStateManager::instance()->setCurSdkType("zego"); // the same: nothing dropped
    ReportStateManager::instance()->setCurSdkType("trtc");
    const QList<Query> beacons = tick();
    QCOMPARE(beacons.size(), 1);
    QCOMPARE(beacons.first().value("type"), QString("Caton"));
    QCOMPARE(beacons.first().value("sdk_type"), QString("trtc"));
    // The stall list is the collector's own near-JSON.
    const QString records = beacons.first().value("catondata");
    QCOMPARE(records.count("caton_type"), 1);
    QVERIFY(records.contains(R"("caton_type": "audio")"));
    QVERIFY(records.contains(R"("streamupuid": "t")"));
    QVERIFY(records.contains(R"("streamdownuid": me })"));
    QVERIFY(records.contains(R"("caton_time": "1500")"));
}

void tst_MediaReporters::resetSendsPendingQuality()
{
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateRemoteAVQuality("s1", "u", sample("s1", 1));
    quality->updateLocalAVQuality("l1", sample("l1", 1));
    quality->updateMediaDownQos("s1", "u", 1, 2, 3, 4, 5, QString());
    quality->updateRemoteAudioCaton("me", "t", "s1", 1000, 2500);
    quality->teacherStreamId = "teacher";
    ReportStateManager::instance()->setCurSdkType("qx");
    quality->updateRemoteAVQuality("s1", "u", sample("s1", 1));
    quality->updateLocalAVQuality("l1", sample("l1", 1));
    quality->updateMediaDownQos("s1", "u", 1, 2, 3, 4, 5, QString());

    quality->reset();
    QStringList sent;
    for (const Query &beacon : takeBeacons())
        sent.append(beacon.value("type") + ':' + beacon.value("sdk_type"));
    QCOMPARE(sent, (QStringList{"mediaupqos:qx", "mediadownqos:qx"}));
    QCOMPARE(quality->teacherStreamId, QString());
    QCOMPARE(tick().size(), 0); // the old-style samples are dropped
    ReportStateManager::instance()->setCurSdkType("zego");
    QCOMPARE(tick().size(), 1); // the stall stays
}

void tst_MediaReporters::oldStyleEngineTypeOfLastSample()
{
    ReportStateManager::instance()->setCurSdkType("qx");
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateMediaDownQos("a", "u", 1, 10, 0, 30, 15, QString());
    quality->updateMediaDownQos("a", "u", 2, 20, 1, 40, 16, "cdn");
    quality->updateMediaDownQos("b", "u", 3, 30, 2, 50, 17, "cdn");
    quality->updateMediaDownQos("b", "u", 4, 40, 3, 60, 18, QString());
    quality->updateMediaUpQos("up", 5, 50, 4, 70, 19);
    const QList<Query> beacons = tick();
    QCOMPARE(beacons.size(), 3);
    QCOMPARE(beacons.at(0).value("type"), QString("mediaupqos"));
    QCOMPARE(beacons.at(0).value("streamuid"), QString("me"));
    QCOMPARE(beacons.at(1).value("sdk_type"), QString("cdn"));
    QCOMPARE(beacons.at(1).value("bitrate"), QString("10-20"));
    QCOMPARE(beacons.at(1).value("fps"), QString("15-16"));
    QCOMPARE(beacons.at(2).value("sdk_type"), QString("qx"));
    QCOMPARE(beacons.at(2).value("delay"), QString("50-60"));
}

void tst_MediaReporters::studentCollectsTeacherStream()
{
    setUser("student", "largeClass");
    ReportStateManager::instance()->setCurSdkType("qx");
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateMediaDownQos("t_stream", "t", 1, 1, 1, 1, 1, QString());
    quality->updateMediaDownQos("s_other", "s2", 1, 1, 1, 1, 1, QString());
    QCOMPARE(tick().size(), 2);

    quality->teacherStreamId = "t_stream";
    quality->updateMediaDownQos("t_stream_hd", "t", 1, 1, 1, 1, 1, QString());
    quality->updateMediaDownQos("s_other", "s2", 1, 1, 1, 1, 1, QString());
    quality->updateMediaDownQos("s_other", "stream", 1, 1, 1, 1, 1, QString()); // user id in it
    const QList<Query> beacons = tick();
    QCOMPARE(beacons.size(), 2);
    QCOMPARE(beacons.at(0).value("streamuid"), QString("stream"));
    QCOMPARE(beacons.at(1).value("streamid"), QString("t_stream_hd"));

    // Publishing students of a large class report nothing of their own.
    quality->updateMediaUpQos("up", 1, 1, 1, 1, 1);
    QCOMPARE(tick().size(), 0);
}

void tst_MediaReporters::teacherInLargeClassCollectsTalkingStudent()
{
    setUser("teacher", "largeClass");
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    quality->updateRemoteAVQuality("s_u5", "u5", sample("s_u5", 1));
    quality->updateLocalAVQuality("mine", sample("mine", 1));
    QCOMPARE(tick().size(), 1); // only the teacher's own stream

    quality->talkUserId = "u5";
    quality->updateRemoteAVQuality("s_u5", "u5", sample("s_u5", 1));
    quality->updateRemoteAVQuality("s_u6", "u6", sample("s_u6", 1));
    const QList<Query> beacons = tick();
    QCOMPARE(beacons.size(), 1);
    QCOMPARE(beacons.first().value("streamid"), QString("s_u5"));
}

void tst_MediaReporters::samplesFromSeveralThreads()
{
    ReportMediaQuality *quality = ReportMediaQuality::instance();
    constexpr int kThreads = 4;
    constexpr int kSamples = 60; // per stream, under the cap of a period
    std::vector<std::thread> feeders;
    for (int t = 0; t < kThreads; ++t) {
        feeders.emplace_back([quality, t] {
            const QString stream = QStringLiteral("s%1").arg(t);
            for (int i = 0; i < kSamples; ++i) {
                quality->updateRemoteAVQuality(stream, "u", sample(stream, i));
                quality->updateLocalAVQuality(stream, sample(stream, i));
                quality->updateRemoteVideoCaton("me", "u", stream, i, i + 1);
                reportPlayState(i % 2 ? "start" : "stop", "zego", stream, 0);
            }
        });
    }
    // The GUI thread ticks and resets the registry while they feed.
    int values = 0;
    int stalls = 0;
    const auto count = [&] {
        for (const Query &beacon : tick()) {
            const QString type = beacon.value("type");
            if (type == "Caton")
                stalls += beacon.value("catondata").count("caton_type");
            else if (type == "mediaupqos" || type == "mediadownqos")
                values += beacon.value("quality").split('-').size();
        }
    };
    for (int i = 0; i < 20; ++i) {
        count();
        ReportStateManager::instance()->reset();
        QCoreApplication::processEvents();
    }
    for (std::thread &feeder : feeders)
        feeder.join();
    QTRY_VERIFY_WITH_TIMEOUT((count(), values == 2 * kThreads * kSamples), 30000);
    QCOMPARE(stalls, kThreads * kSamples);
}

QTEST_GUILESS_MAIN(tst_MediaReporters)
#include "tst_mediareporters.moc"
