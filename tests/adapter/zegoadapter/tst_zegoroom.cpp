#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/mixstreamconfig.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegoplayeradapter.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "adapter/zegoadapter/zegostreamsession.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/user.h"
#include "mosquittobroker.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "testenvironment.h"
#include "zegostreamcontexttestpeer.h"
#include "zegotestengine.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

/*
 * The stream room of the ZEGO engine on the media kit stand-in: the channel
 * login and logout, the stream announcements, routing to players, publish
 * results, quality, sound levels, in-band messages (also between two clients
 * of one room on a real broker, the second one this program run again with
 * "--peer"), view settings and stream mixing.
 */
class tst_ZegoRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginAnswers_data();
    void loginAnswers();
    void emptyRoomIdIsOnlyReported();
    void secondEnterLogsInOnce();
    void leavingEmitsLeftOnce();
    void shutDownInTheRoomLogsOutAndStopsPlayers();
    void leavingWhileTheLoginIsPendingUndoesTheLateLogin();
    void publishResults_data();
    void publishResults();
    void playRequestsOfOtherChannelsOrUnaskedStreams();
    void audioStreamsPlayOnTheAudioPlayer();
    void publishNoticeStartsTheTriesOverAfterThePlayerGaveUp();
    void playerTableHoldsFiftyPlayers();
    void lateJoinerHearsTheSharedScreen_data();
    void lateJoinerHearsTheSharedScreen();
    void playQualityGrades_data();
    void playQualityGrades();
    void unchangedPublishQualityIsNotEmittedAgain();
    void qosWhileSharingTheScreen();
    void volumeSamples_data();
    void volumeSamples();
    void volumeIndicationOfTheLocalSound();
    void volumeIndicationOfPlayingStreams();
    void sideInformationIsSentOnlyInTheRoom_data();
    void sideInformationIsSentOnlyInTheRoom();
    void sideInformationRoundTripBetweenTwoClients();
    void connectionEventsAreReported();
    void viewSettings_data();
    void viewSettings();
    void mixTasks();
    void mixStartAndStopAreReported();
    void mixResults_data();
    void mixResults();
    void longMixStreamIdsAreCutToTheKitField();

private:
    ZegoStreamContext *engine() const
    {
        return qobject_cast<ZegoStreamContext *>(StreamContext::streamContext);
    }
    bool startEngine(bool forLargeClass = false);
    // Enters room R and waits for the login to succeed.
    bool enterRoom(const QString &roomId = QStringLiteral("R"));
    // Every kit answer raised so far has reached the engine.
    bool settle();
    void setScreenAdapter(CaptureAdapter *adapter)
    {
        ZegoStreamContextTestPeer(engine()).setScreenAdapter(adapter);
    }
    void setCameraAdapter(CaptureAdapter *adapter)
    {
        ZegoStreamContextTestPeer(engine()).setCameraAdapter(adapter);
    }
    QStringList streamMessages() const;

    ClientContext m_context;
    std::unique_ptr<LoopbackImSession> m_im;
    std::unique_ptr<ReportRecorder> m_reports;
};

namespace {

const QString self = QStringLiteral("t1");

using Parameters = QMap<QString, QString>;

QString announcement(const char *api, const QString &channelId, const QString &streamId)
{
    return QStringLiteral("{\"api\":\"%1\", \"channelId\": \"%2\", \"streamId\": \"%3\"}")
            .arg(QLatin1String(api), channelId, streamId);
}

MixStreamConfig mixConfig(const QString &target, int index, const QStringList &inputs)
{
    MixStreamConfig config;
    config.outputTarget = target;
    config.nOutputFps = 15;
    config.nOutputBitrate = 800000;
    config.nOutputWidth = 1280;
    config.nOutputHeight = 720;
    config.nOutputBackgroundColor = int(0xFFFFFF00);
    config.nMixStreamIndex = index;
    int top = 0;
    for (const QString &input : inputs) {
        MixStreamInput item;
        item.streamID = input;
        item.layout = {top, 0, top + 180, 320};
        top += 180;
        config.inputStreams.append(item);
    }
    return config;
}

ZEGO::AV::PlayQuality playRecord(int rtt, int loss)
{
    ZEGO::AV::PlayQuality q{};
    q.rtt = rtt;
    q.pktLostRate = loss;
    return q;
}

QVariantList reportOf(const ReportRecorder &reports, const QString &name, int index = -1)
{
    const QList<QVariantList> calls = reports.arguments(name);
    if (calls.isEmpty())
        return {};
    return index < 0 ? calls.constLast() : calls.value(index);
}

} // namespace

void tst_ZegoRoom::initTestCase()
{
    // As the engine chooser registers them for its receivers.
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*, StreamVolumeLevel>");
    qRegisterMetaType<StreamQuality>("StreamQuality");
    ClientContext::clientContext = &m_context;
    StreamContext::setUserId(self);
}

void tst_ZegoRoom::init()
{
    ZegoKitTest::reset();
    m_context.appMode = AppMode1vs1;
    m_im = std::make_unique<LoopbackImSession>(self);
    ImSession::imSession = m_im.get();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_ZegoRoom::cleanup()
{
    ZegoPlayerAdapterInner::setRetryDelayMs(ZegoPlayerAdapterInner::defaultRetryDelayMs);
    QVERIFY(ZegoTestEngine::stop());
    ImSession::imSession = nullptr;
    m_im.reset();
    m_reports.reset();
}

bool tst_ZegoRoom::startEngine(bool forLargeClass)
{
    const QString config = ZegoTestEngine::config(0, ZegoTestEngine::appSign(), forLargeClass);
    if (!ZegoTestEngine::start(config) || !StreamContext::streamSession)
        return false;
    engine()->setTimeScale(0.1);
    return settle();
}

bool tst_ZegoRoom::enterRoom(const QString &roomId)
{
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    emit StreamContext::streamSession->signal_joinRoom(roomId);
    return entered.wait(10000) && entered.constFirst().constFirst() == roomId;
}

bool tst_ZegoRoom::settle()
{
    return ZegoTestEngine::settle();
}

QStringList tst_ZegoRoom::streamMessages() const
{
    QStringList texts;
    for (const LoopbackImSession::Message &message : qAsConst(m_im->messages)) {
        if (message.path == QLatin1String("sendStreamMessage"))
            texts << message.message + " -> " + message.target;
    }
    return texts;
}

void tst_ZegoRoom::loginAnswers_data()
{
    QTest::addColumn<QVariant>("kitReturn");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("enteredRoom");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("joined") << QVariant(true) << 0 << "R" << 0 << ""
                            << "login success";
    QTest::newRow("answered with an error") << QVariant(true) << 1002 << "" << 1 << "zego:1002"
                                            << "zego login failed: error code=1002";
    QTest::newRow("refused at once") << QVariant(false) << 0 << "" << 1 << "ret-false"
                                     << "--login channel failed";
}

void tst_ZegoRoom::loginAnswers()
{
    QFETCH(QVariant, kitReturn);
    QFETCH(int, answer);
    QFETCH(QString, enteredRoom);
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(QString, logLine);

    QVERIFY(startEngine());
    ZegoKitTest::setReturn("LoginChannel", kitReturn);
    ZegoKitTest::setAnswerCode("LoginChannel", answer);
    LogCapture log;
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    ZegoKitTest::takeJournal();

    emit StreamContext::streamSession->signal_joinRoom("R");

    QTRY_COMPARE(entered.count(), 1);
    QCOMPARE(entered.constFirst().constFirst().toString(), enteredRoom);
    QVERIFY(settle());
    QCOMPARE(entered.count(), 1);
    QCOMPARE(ZegoKitTest::journalOf({"LoginChannel"}),
             QStringList{"LoginChannel(\"t1\", \"t1\", \"R\", 1)"});
    QCOMPARE(ZegoKitTest::journalOf({"SetPlayVolume"}),
             answer == 0 && kitReturn.toBool() ? QStringList{"SetPlayVolume(100, -1)"}
                                               : QStringList{});
    QCOMPARE(reportOf(*m_reports, "ReportAVKeyEvent::reportKeyEvent"),
             (QVariantList{"av_join", "1000", "av_join", "zego", ""}));
    QCOMPARE(reportOf(*m_reports, "ReportAVKeyEvent::reportKeyEventRet"),
             (QVariantList{"av_join_ret", "1000", "av_join_ret", status, detail, "zego"}));
    QVERIFY(log.contains(logLine));
    // A failed login leaves the way open for the next one.
    QCOMPARE(StreamContext::supportSpeakerPlayTest(), status == 0);
}

void tst_ZegoRoom::emptyRoomIdIsOnlyReported()
{
    QVERIFY(startEngine());
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    ZegoKitTest::takeJournal();

    engine()->loginChannel(QString());

    QVERIFY(settle());
    QVERIFY(ZegoKitTest::journalOf({"LoginChannel"}).isEmpty());
    QCOMPARE(entered.count(), 0);
    QVERIFY(m_reports->arguments("ReportAVKeyEvent::reportKeyEvent").isEmpty());
    QCOMPARE(m_reports->arguments("ReportAVKeyEvent::reportKeyEventRet"),
             (QList<QVariantList>{
                     {"av_join_ret", "1000", "av_join_ret", 1, "classidempty", "zego"}}));
}

void tst_ZegoRoom::secondEnterLogsInOnce()
{
    QVERIFY(startEngine());
    ZegoKitTest::takeJournal();
    emit StreamContext::streamSession->signal_joinRoom("R");
    emit StreamContext::streamSession->signal_joinRoom("R");
    QVERIFY(enterRoom());
    QCOMPARE(ZegoKitTest::journalOf({"LoginChannel"}).size(), 1);
}

void tst_ZegoRoom::leavingEmitsLeftOnce()
{
    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    QSignalSpy left(StreamContext::streamSession, &StreamSession::signal_leftStreamRoom);
    ZegoKitTest::takeJournal();

    emit StreamContext::streamSession->signal_leaveRoom("R");

    QCOMPARE(left.count(), 1);
    QCOMPARE(left.constFirst().constFirst().toString(), QStringLiteral("R"));
    // The kit's own answer to the logout comes later and ends nothing more.
    QVERIFY(settle());
    QCOMPARE(left.count(), 1);
    QCOMPARE(ZegoKitTest::journalOf({"LogoutChannel"}), QStringList{"LogoutChannel()"});
    QVERIFY(!StreamContext::supportSpeakerPlayTest());
    // The room can be entered again.
    QVERIFY(enterRoom("R2"));
}

void tst_ZegoRoom::leavingWhileTheLoginIsPendingUndoesTheLateLogin()
{
    QVERIFY(startEngine());
    QSignalSpy entered(StreamContext::streamSession, &StreamSession::signal_enteredStreamRoom);
    QSignalSpy left(StreamContext::streamSession, &StreamSession::signal_leftStreamRoom);

    // The kit's answer is still queued when the board leaves.
    emit StreamContext::streamSession->signal_joinRoom("R");
    emit StreamContext::streamSession->signal_leaveRoom("R");
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.constFirst().constFirst().toString(), QString());

    // Its success then logs the kit out again and tells nobody.
    QTRY_COMPARE(ZegoKitTest::journalOf({"LogoutChannel"}).size(), 1);
    QVERIFY(settle());
    QCOMPARE(entered.count(), 0);
    QCOMPARE(left.count(), 1);

    // The next class enters its room.
    QVERIFY(enterRoom("R2"));
}

void tst_ZegoRoom::publishResults_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("fatal");

    const QString published = announcement("zego_publishStream", "R", "R_t1_1") + " -> ";
    const QString withdrawn = announcement("zego_stopPublishStream", "R", "R_t1_1") + " -> ";
    QTest::newRow("published") << 0 << int(AppMode1vs1) << QStringList{published} << false;
    QTest::newRow("published in a large class")
            << 0 << int(AppModeLargeClass) << QStringList{} << false;
    QTest::newRow("still publishing") << 1 << int(AppMode1vs1) << QStringList{} << false;
    QTest::newRow("fatal error") << int(ZegoKitTest::ErrorNotLogin) << int(AppMode1vs1)
                                 << QStringList{withdrawn} << true;
    QTest::newRow("fatal error in a large class")
            << int(ZegoKitTest::ErrorRoomSession) << int(AppModeLargeClass) << QStringList{}
            << true;
    QTest::newRow("other error") << 77 << int(AppMode1vs1) << QStringList{} << false;
}

void tst_ZegoRoom::publishResults()
{
    QFETCH(int, state);
    QFETCH(int, appMode);
    QFETCH(QStringList, messages);
    QFETCH(bool, fatal);

    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    m_context.appMode = appMode;
    QSignalSpy fatalError(StreamContext::streamSession, &StreamSession::signal_streamFatalError);
    LogCapture log;

    engine()->onPublishStateUpdated("R_t1_1", state, 0);

    QCOMPARE(streamMessages(), messages);
    QCOMPARE(fatalError.count(), fatal ? 1 : 0);
    QCOMPARE(log.contains("ZegoStreamContext::onPublishStateUpdated error, errorCode="), state > 1);
}

void tst_ZegoRoom::playRequestsOfOtherChannelsOrUnaskedStreams()
{
    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    LogCapture log;
    ZegoKitTest::takeJournal();
    auto *session = qobject_cast<ZegoStreamSession *>(StreamContext::streamSession);
    QVERIFY(session);

    emit session->signal_streamPublished("other", "R_s1_1");
    QVERIFY(log.contains("--channel not match"));
    // A stream no board asked for gets no player.
    emit session->signal_streamPublished("R", "R_s1_1");
    emit session->signal_streamStopped("R", "R_s1_1");
    QVERIFY(settle());
    QVERIFY(ZegoKitTest::journalOf({"PlayStream", "StopPlayStream"}).isEmpty());
}

void tst_ZegoRoom::audioStreamsPlayOnTheAudioPlayer()
{
    QVERIFY(startEngine());
    if (!StreamContext::createPlayerAdapter())
        QSKIP("this build has no ZEGO player adapter");
    QVERIFY(enterRoom());
    ZegoKitTest::takeJournal();
    auto *session = qobject_cast<ZegoStreamSession *>(StreamContext::streamSession);

    emit session->signal_streamPublished("R", "audio_R_s1_4");
    QTRY_COMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 1);
    QVERIFY(ZegoKitTest::journalOf({"PlayStream"})
                    .constFirst()
                    .startsWith("PlayStream(\"audio_R_s1_4\", "));

    emit session->signal_streamStopped("R", "audio_R_s1_4");
    QCOMPARE(ZegoKitTest::journalOf({"StopPlayStream"}),
             QStringList{"StopPlayStream(\"audio_R_s1_4\")"});
}

// A board's player tried a stream its publisher had not got out yet (slow
// on a loaded machine) until it gave up; the publisher's notice that the
// stream is there then starts its tries over, so that one more miss on the
// way is not the end of the stream.
void tst_ZegoRoom::publishNoticeStartsTheTriesOverAfterThePlayerGaveUp()
{
    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    ZegoPlayerAdapterInner::setRetryDelayMs(20);
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), ZegoKitTest::ErrorPlayStreamNotExist);
    ZegoKitTest::takeJournal();
    const std::unique_ptr<ZegoPlayerAdapterInner> player(engine()->createRealPlayerAdapter());
    QVERIFY(player);
    LogCapture log;
    const QString gaveUp = QStringLiteral("reach max try count");
    player->setStream(QStringLiteral("R_t2_1"), StreamType_Audio);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(gaveUp), 30000);
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 6);
    log.clear();

    emit qobject_cast<ZegoStreamSession *>(StreamContext::streamSession)
            ->signal_streamPublished("R", "R_t2_1");

    QTRY_VERIFY_WITH_TIMEOUT(log.contains(gaveUp), 30000);
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 12);
}

// An engine shut down in the room logs the kit out first and stops each
// player that has a stream before the publish stops.
void tst_ZegoRoom::shutDownInTheRoomLogsOutAndStopsPlayers()
{
    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    ZegoPlayerAdapterInner *player = engine()->createRealPlayerAdapter();
    QVERIFY(player);
    player->setStream(QStringLiteral("s1"), StreamType_Video);
    QVERIFY(engine()->createRealPlayerAdapter());
    ZegoKitTest::takeJournal();

    QVERIFY(ZegoTestEngine::stop());

    const QStringList expected{"LogoutChannel()",
                               "SetPreviewView(null, 0)",
                               "StopPreview(0)",
                               "StopPlayStream(\"s1\")",
                               "StopPublish(0, null, 0)",
                               "UninitSDK()"};
    QCOMPARE(ZegoKitTest::journalOf({"LogoutChannel",
                                     "SetPreviewView",
                                     "StopPreview",
                                     "StopPlayStream",
                                     "StopPublish",
                                     "UninitSDK"}),
             expected);
}

void tst_ZegoRoom::playerTableHoldsFiftyPlayers()
{
    QVERIFY(startEngine());
    QList<ZegoPlayerAdapterInner *> players;
    for (int i = 0; i < ZegoStreamContext::playerTableSize; ++i) {
        ZegoPlayerAdapterInner *player = engine()->createRealPlayerAdapter();
        QVERIFY(player);
        players << player;
    }
    QCOMPARE(players.constFirst()->playIndex(), 0);
    QCOMPARE(players.constLast()->playIndex(), ZegoStreamContext::playerTableSize - 1);
    QVERIFY(!engine()->createRealPlayerAdapter());

    // A freed channel is the next one given out: a player gives its entry
    // back as it goes.
    delete players.at(7);
    engine()->releasePlayer(-1);
    engine()->releasePlayer(ZegoStreamContext::playerTableSize);
    ZegoPlayerAdapterInner *again = engine()->createRealPlayerAdapter();
    QVERIFY(again);
    QCOMPARE(again->playIndex(), 7);
}

void tst_ZegoRoom::lateJoinerHearsTheSharedScreen_data()
{
    QTest::addColumn<bool>("forLargeClass");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("sharing") << false << true
                             << QStringList{announcement("zego_publishStream", "R", "audio_R_t1_4")
                                            + " -> u2"};
    QTest::newRow("not sharing") << false << false << QStringList{};
    QTest::newRow("large class") << true << true << QStringList{};
}

void tst_ZegoRoom::lateJoinerHearsTheSharedScreen()
{
    QFETCH(bool, forLargeClass);
    QFETCH(bool, sharing);
    QFETCH(QStringList, messages);

    QVERIFY(startEngine(forLargeClass));
    QVERIFY(enterRoom());
    TestScreenAdapter screen;
    screen.addPublishUrl("R_t1_4");
    if (sharing)
        screen.start();
    setScreenAdapter(&screen);
    m_im->messages.clear();

    emit qobject_cast<ZegoStreamSession *>(StreamContext::streamSession)->signal_userJoined("u2");

    QCOMPARE(streamMessages(), messages);
}

void tst_ZegoRoom::playQualityGrades_data()
{
    QTest::addColumn<int>("rtt");
    QTest::addColumn<int>("loss");
    QTest::addColumn<int>("grade");

    QTest::newRow("rtt 30, no loss") << 30 << 0 << 1;
    QTest::newRow("rtt 30, loss 2") << 30 << 2 << 2;
    QTest::newRow("rtt 31, no loss") << 31 << 0 << 2;
    QTest::newRow("rtt 61, loss 3") << 61 << 3 << 3;
    QTest::newRow("rtt 30, loss 4") << 30 << 4 << 3;
    QTest::newRow("rtt 199, loss 9") << 199 << 9 << 3;
    QTest::newRow("rtt 250, no loss") << 250 << 0 << 4;
    QTest::newRow("rtt 30, loss 10") << 30 << 10 << 4;
}

void tst_ZegoRoom::playQualityGrades()
{
    QFETCH(int, rtt);
    QFETCH(int, loss);
    QFETCH(int, grade);
    QCOMPARE(int(ZegoStreamContext::mapPlayQuality(playRecord(rtt, loss))), grade);
}

void tst_ZegoRoom::unchangedPublishQualityIsNotEmittedAgain()
{
    QVERIFY(startEngine());
    QSignalSpy grades(
            StreamContext::signalObject(),
            qOverload<StreamQuality, int, int>(&StreamContextSignal::signal_streamQualityChanged));
    // Outside the room nothing is taken.
    engine()->onPublishQualityUpdated("R_t1_1", StreamQuality_Poor, 0, 40, 3);
    QCOMPARE(grades.count(), 0);

    QVERIFY(enterRoom());
    engine()->onPublishQualityUpdated("R_t1_1", StreamQuality_Poor, 0, 40, 3);
    engine()->onPublishQualityUpdated("R_t1_1", StreamQuality_Poor, 0, 40, 3);
    engine()->onPublishQualityUpdated("R_t1_1", StreamQuality_Poor, 0, 41, 3);
    QCOMPARE(grades.count(), 2);
    QCOMPARE(grades.constLast(), (QVariantList{QVariant::fromValue(StreamQuality_Poor), 41, 3}));
}

void tst_ZegoRoom::qosWhileSharingTheScreen()
{
    QVERIFY(startEngine());
    engine()->onPlayQosUpdated("R_s1_1", "{\"downQuality\": 1}");
    QVERIFY(StreamContext::getDownStreamQos("R_s1_1").isEmpty());

    QVERIFY(enterRoom());
    TestScreenAdapter screen;
    screen.start();
    setScreenAdapter(&screen);
    QSignalSpy qos(StreamContext::signalObject(), &StreamContextSignal::signal_streamQosUpdated);

    engine()->onPublishQosUpdated("R_t1_1", "{\"upQuality\": 2}", 0);
    engine()->onPublishQosUpdated("R_t1_4", "{\"upQuality\": 3}", 1);
    QVERIFY(StreamContext::getUpStreamQos("R_t1_1").isEmpty());
    QCOMPARE(StreamContext::getUpStreamQos("R_t1_4"), QStringLiteral("{\"upQuality\": 3}"));

    screen.stop();
    engine()->onPublishQosUpdated("R_t1_1", "{\"upQuality\": 2}", 0);
    QCOMPARE(StreamContext::getUpStreamQos("R_t1_1"), QStringLiteral("{\"upQuality\": 2}"));
    engine()->onPlayQosUpdated("R_s1_1", "{\"downQuality\": 1}");
    QCOMPARE(StreamContext::getDownStreamQos("R_s1_1"), QStringLiteral("{\"downQuality\": 1}"));
    QCOMPARE(qos.count(), 3);
}

void tst_ZegoRoom::volumeSamples_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("sample");

    QTest::newRow("silence") << 0.0f << 0;
    QTest::newRow("5") << 5.0f << 0;
    QTest::newRow("5.5") << 5.5f << 1;
    QTest::newRow("15") << 15.0f << 1;
    QTest::newRow("20") << 20.0f << 2;
    QTest::newRow("40") << 40.0f << 3;
    QTest::newRow("60") << 60.0f << 4;
    QTest::newRow("80") << 80.0f << 5;
    QTest::newRow("90") << 90.0f << 6;
    QTest::newRow("95") << 95.0f << 7;
    QTest::newRow("95.5") << 95.5f << 8;
    QTest::newRow("100") << 100.0f << 8;
}

void tst_ZegoRoom::volumeSamples()
{
    QFETCH(float, level);
    QFETCH(int, sample);
    QCOMPARE(int(ZegoStreamContext::sampleVolumeIndication(level)), sample);
}

void tst_ZegoRoom::volumeIndicationOfTheLocalSound()
{
    QVERIFY(startEngine());
    QVERIFY(enterRoom());
    ZegoKitTest::setReturn("GetCaptureSoundLevel", 50.0f);
    TestCameraAdapter camera;
    TestScreenAdapter screen;
    screen.start();
    setCameraAdapter(&camera);
    setScreenAdapter(&screen);
    QSignalSpy cameraLevels(&camera, &CaptureAdapter::signal_volumeIndicationChanged);
    QSignalSpy screenLevels(&screen, &CaptureAdapter::signal_volumeIndicationChanged);

    StreamContext::enableAudioVolumeIndication(true);

    // The screen speaks while the camera is off, the camera once it runs.
    QVERIFY(screenLevels.wait(10000));
    QCOMPARE(screenLevels.constFirst(), QVariantList{4});
    camera.start();
    QVERIFY(cameraLevels.wait(10000));
    QCOMPARE(cameraLevels.constFirst(), QVariantList{4});

    StreamContext::enableAudioVolumeIndication(false);
    setCameraAdapter(nullptr);
    setScreenAdapter(nullptr);
}

void tst_ZegoRoom::volumeIndicationOfPlayingStreams()
{
    QVERIFY(startEngine());
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    if (!player)
        QSKIP("this build has no ZEGO player adapter");
    QVERIFY(enterRoom());
    ZegoKitTest::setReturn("GetRemoteSoundLevel", 95.0f);
    player->setStream("R_s1_1", StreamType(StreamType_Video | StreamType_Audio));
    player->play();
    QSignalSpy levels(StreamContext::signalObject(),
                      &StreamContextSignal::signal_streamVolumedChanged);

    StreamContext::enableAudioVolumeIndication(true);

    QVERIFY(levels.wait(10000));
    const auto map = levels.constFirst().constFirst().value<QMap<QObject *, StreamVolumeLevel>>();
    QCOMPARE(map.keys(), QList<QObject *>{player.get()});
    QCOMPARE(map.value(player.get()), StreamVolumeLevel_7);
}

void tst_ZegoRoom::sideInformationIsSentOnlyInTheRoom_data()
{
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("in the room") << true << int(AppMode1vs1) << "x"
                                 << QStringList{"SendMediaSideInfo(\"x\", 1, false, 0)"};
    QTest::newRow("outside the room") << false << int(AppMode1vs1) << "x" << QStringList{};
    QTest::newRow("large class") << true << int(AppModeLargeClass) << "x" << QStringList{};
    QTest::newRow("empty") << true << int(AppMode1vs1) << "" << QStringList{};
}

void tst_ZegoRoom::sideInformationIsSentOnlyInTheRoom()
{
    QFETCH(bool, inRoom);
    QFETCH(int, appMode);
    QFETCH(QString, text);
    QFETCH(QStringList, sent);

    QVERIFY(startEngine());
    if (inRoom)
        QVERIFY(enterRoom());
    m_context.appMode = appMode;
    ZegoKitTest::takeJournal();

    StreamContext::sendMessage(text);

    QCOMPARE(ZegoKitTest::journalOf({"SendMediaSideInfo"}), sent);
}

void tst_ZegoRoom::sideInformationRoundTripBetweenTwoClients()
{
    MosquittoBroker broker;
    broker.addUser("t1", "tok-t1", {"r1"});
    broker.addUser("s1", "tok-s1", {"r1"});
    QVERIFY(broker.start());

    // The kit's own test program is the other client: s1 publishing r1_s1_0.
    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZEGOKIT_PEER_BROKER", broker.httpAddress());
    peer.setProcessEnvironment(environment);
    peer.start(qEnvironmentVariable("ZEGOKIT_PEER_PROGRAM"), {"--peer"});
    QVERIFY(peer.waitForStarted());
    QByteArray peerOutput;
    const auto peerSaid = [&](const QByteArray &line) {
        peerOutput += peer.readAllStandardOutput();
        return peerOutput.contains(line + '\n');
    };
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("ready"), 30000);

    QVERIFY(startEngine());
    // The class's configuration names the room server; the engine has the
    // kit log in there as the user, with the user's token.
    User user(self, "Tess", QString(), "teacher", "tok-t1", "", "");
    m_context.currentUser = &user;
    m_context.setParameter("mediaRoomServer", broker.httpAddress());
    const auto forget = qScopeGuard([this] {
        m_context.currentUser = nullptr;
        m_context.setParameter("mediaRoomServer", QString());
    });
    QVERIFY(enterRoom("r1"));
    // Side information travels with a published stream, as the camera's.
    QVERIFY(ZEGO::AV::StartPublish2("t", "r1_t1_1", 0, nullptr, 0));
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("sees r1_t1_1"), 30000);
    // Side information reaches the players of its stream, as the board's
    // player of the peer's camera.
    QVERIFY(ZEGO::AV::PlayStream("r1_s1_0", 0));
    QSignalSpy received(StreamContext::signalObject(), &StreamContextSignal::signal_recv_message);
    QSignalSpy receivedFrom(StreamContext::signalObject(),
                            &StreamContextSignal::signal_recv_messageFrom);

    StreamContext::sendMessage("ping");
    QTRY_VERIFY_WITH_TIMEOUT(peerSaid("heard r1_t1_1 ping"), 30000);
    peer.write("side pong\n");

    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 30000);
    QCOMPARE(received.constFirst(), QVariantList{"pong"});
    QCOMPARE(receivedFrom.constFirst(), (QVariantList{"s1", "pong"}));

    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(30000));
    QCOMPARE(peer.exitCode(), 0);
}

void tst_ZegoRoom::connectionEventsAreReported()
{
    QVERIFY(startEngine());
    ZegoKitTest::raise([] { ZegoKitTest::liveCallback()->OnDisconnected("t1", "R", 1); });
    ZegoKitTest::raise([] { ZegoKitTest::liveCallback()->OnReconnected("t1", "R"); });
    QVERIFY(settle());
    QCOMPARE(m_reports->arguments("MediaConnectStateHolder::onDisconnect").size(), 1);
    QCOMPARE(m_reports->arguments("MediaConnectStateHolder::onReconnect").size(), 1);
}

void tst_ZegoRoom::viewSettings_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("rotationCall");

    QTest::newRow("none") << 0 << "SetCaptureFrameRotation(0, 0)";
    QTest::newRow("a quarter") << 1 << "SetCaptureFrameRotation(270, 0)";
    QTest::newRow("a half") << 2 << "SetCaptureFrameRotation(180, 0)";
    QTest::newRow("three quarters") << 3 << "SetCaptureFrameRotation(90, 0)";
    QTest::newRow("out of range") << 4 << "SetCaptureFrameRotation(0, 0)";
}

void tst_ZegoRoom::viewSettings()
{
    QFETCH(int, rotation);
    QFETCH(QString, rotationCall);

    QVERIFY(startEngine());
    ZegoKitTest::takeJournal();
    StreamContext::setVideoRotation(StreamContext::VideoRotation(rotation));
    QCOMPARE(ZegoKitTest::journalOf({"SetCaptureFrameRotation"}), QStringList{rotationCall});
    QCOMPARE(StreamContext::getVideoRotation(), rotation);

    StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode_Fit);
    StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode_Fill);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewViewMode"}),
             (QStringList{"SetPreviewViewMode(0, 0)", "SetPreviewViewMode(1, 0)"}));
    QCOMPARE(StreamContext::getLocalVideoRenderMode(), int(StreamContext::VideoRenderMode_Fill));
}

void tst_ZegoRoom::mixTasks()
{
    QVERIFY(startEngine());
    ZegoKitTest::takeJournal();

    QVERIFY(StreamContext::mixStream(mixConfig("R_mix", 1, {"a", "b"})));
    QVERIFY(StreamContext::mixStream(mixConfig("R_mix", 2, {"a"})));
    // The same task with an empty list stops that mix.
    QVERIFY(StreamContext::mixStream(mixConfig("R_mix", 1, {})));

    QCOMPARE(ZegoKitTest::journalOf({"MixStreamEx"}),
             (QStringList{"MixStreamEx(\"R_mix1\", config{inputs=[\"a\",\"b\"]})",
                          "MixStreamEx(\"R_mix2\", config{inputs=[\"a\"]})",
                          "MixStreamEx(\"R_mix1\", config{inputs=[]})"}));

    // A request the kit refuses at once is false.
    ZegoKitTest::setReturn("MixStreamEx", 0);
    QVERIFY(!StreamContext::mixStream(mixConfig("R_mix", 1, {"a"})));
}

void tst_ZegoRoom::mixStartAndStopAreReported()
{
    QVERIFY(startEngine());
    QVERIFY(StreamContext::mixStream(mixConfig("rtmp://127.0.0.1/live/R%20mix_7", 1, {"a"})));
    QVERIFY(StreamContext::mixStream(mixConfig("R_mix", 1, {})));

    const QList<QVariantList> reports = m_reports->arguments("ReportAvEventWithParas");
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.at(0).mid(0, 2), (QVariantList{"1030", "start_mix_stream"}));
    QCOMPARE(reports.at(0).value(2).value<Parameters>().value("stream_id"),
             QStringLiteral("/live/R mix_7"));
    QCOMPARE(reports.at(0).mid(3), (QVariantList{"zego", "start_mix_stream_zego"}));
    QCOMPARE(reports.at(1).mid(0, 2), (QVariantList{"1031", "stop_mix_stream"}));
    QCOMPARE(reports.at(1).value(2).value<Parameters>().value("stream_id"),
             QStringLiteral("R_mix"));
    QCOMPARE(reports.at(1).mid(3), (QVariantList{"zego", "stop_mix_stream_zego"}));
}

void tst_ZegoRoom::mixResults_data()
{
    QTest::addColumn<int>("kitCode");
    QTest::addColumn<int>("mapped");

    QTest::newRow("success") << 0 << 0;
    QTest::newRow("150") << 150 << 1;
    QTest::newRow("155") << 155 << 2;
    QTest::newRow("151") << 151 << 3;
    QTest::newRow("152") << 152 << 4;
}

void tst_ZegoRoom::mixResults()
{
    QFETCH(int, kitCode);
    QFETCH(int, mapped);

    QVERIFY(startEngine());
    QSignalSpy results(StreamContext::signalObject(), &StreamContextSignal::signal_mixStreamResult);
    // Neither input is published, so the kit names both in its answer.
    ZegoKitTest::setAnswerCode("MixStreamEx", kitCode);
    QVERIFY(StreamContext::mixStream(mixConfig("R_mix", 1, {"a", "b"})));

    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.constFirst(), (QVariantList{mapped, QStringList{"a", "b"}}));
    const QVariantList report = reportOf(*m_reports, "ReportAvEventRetWithParas");
    QCOMPARE(report.value(0), QVariant("1032"));
    QCOMPARE(report.value(1), QVariant("mix_stream_ret"));
    QCOMPARE(report.value(2).value<Parameters>(), (Parameters{{"stream_id", "a_b"}}));
    QCOMPARE(report.mid(3),
             (QVariantList{
                     mapped, "zego", QStringLiteral("mix_stream_result_zego_%1").arg(mapped)}));
}

void tst_ZegoRoom::longMixStreamIdsAreCutToTheKitField()
{
    QVERIFY(startEngine());
    ZegoKitTest::takeJournal();
    const QString ascii(600, QLatin1Char('a'));
    // Two bytes each: the cut falls between two characters, not inside one.
    const QString accented(300, QChar(0x00E9));

    QVERIFY(StreamContext::mixStream(mixConfig(ascii, 1, {ascii, accented})));

    QCOMPARE(ZegoKitTest::journalOf({"MixStreamEx"}),
             QStringList{QStringLiteral("MixStreamEx(\"%1\", config{inputs=[\"%2\",\"%3\"]})")
                                 .arg(ascii + '1', ascii.left(511), accented.left(255))});
}

QTEST_MAIN(tst_ZegoRoom)

#include "tst_zegoroom.moc"
