#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/imsession/streamsessionmemoment.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kOwnId = QStringLiteral("42");

QString addStreamFrom(const QString &actorId, const QString &streamUrl)
{
    return QStringLiteral(
                   R"({"api":"addStream","actorId":"%1","actorName":"Ann","streamUrl":"%2"})")
            .arg(actorId, streamUrl);
}

QList<QVariantList> calls(const QSignalSpy &spy)
{
    return spy;
}

QJsonObject parse(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

} // namespace

// Receiving and re-announcing, through the base's handling that every
// engine session keeps.
class tst_StreamSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void memoDeletesOneStreamsDeviceStatus_data();
    void memoDeletesOneStreamsDeviceStatus();
    void memoReset();
    void repeatedAnnouncementResumes();
    void unknownWithdrawalIsReportedOnly();
    void muteOfOwnUser_data();
    void muteOfOwnUser();
    void flagsAndApiNames();
    void addStreamWithoutUrlIsLogged();
    void remoteChangeKeepsValuesAsText();
    void ownChangeIsRemembered();
    void testCopies_data();
    void testCopies();
    void memberLeavingTakesItsStreams();
    void teacherJoiningLiftsMutes();
    void receivedQualityReachesTheEngine();
    void resetReannouncement();
    void switchingSending();
    void destroyMemoTwice();

private:
    void announceOwn(const QString &streamUrl, const QString &text);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackImSession> m_imSession;
    std::unique_ptr<DefaultStreamSession> m_session;
};

void tst_StreamSession::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("classdesk.stream.session.debug=true"));
    // The feature profile is read once per program: the default section
    // copies sender 42's streams twice, the large class not at all.
    TestEnvironment::writeResource(
            QStringLiteral("profile.ini"),
            R"({"default":{"test":{"copystream":["9"],"copystreamnumber":"2"}},)"
            R"("largeClass":{"test":{"copystream":["9"],"copystreamnumber":"0"}}})");
}

void tst_StreamSession::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_imSession = std::make_unique<LoopbackImSession>(kOwnId);
    m_imSession->join(kOwnId, "Me", "student", "app1", "room1");
    ImSession::imSession = m_imSession.get();
    m_session = std::make_unique<DefaultStreamSession>();
}

void tst_StreamSession::cleanup()
{
    m_session.reset();
    StreamSession::s_shareSessionMemoment->reset();
    ImSession::imSession = nullptr;
    m_imSession.reset();
    m_context.reset();
}

void tst_StreamSession::announceOwn(const QString &streamUrl, const QString &text)
{
    StreamSession::s_shareSessionMemoment->ownStreams.insert(streamUrl, text);
}

void tst_StreamSession::memoDeletesOneStreamsDeviceStatus_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("two-types-and-another-stream")
            << QStringList{"_s1_1", "_s1_2", "_s2_1"} << QStringList{"_s2_1"};
    QTest::newRow("longer-id-with-same-start")
            << QStringList{"_s1_1", "_s10_1", "_s1_x_2"} << QStringList{"_s10_1", "_s1_x_2"};
    QTest::newRow("empty") << QStringList() << QStringList();
}

void tst_StreamSession::memoDeletesOneStreamsDeviceStatus()
{
    QFETCH(QStringList, keys);
    StreamSessionMemoment memo;
    for (const QString &key : keys)
        memo.ownDeviceStatus.insert(key, "text");
    memo.deleteStreamDeviceStatus("s1");
    QStringList left = memo.ownDeviceStatus.keys();
    left.sort();
    QTEST(left, "left");
    QCOMPARE(StreamSessionMemoment::deviceStatusKey("s%2", 4), QStringLiteral("_s%2_4"));
}

void tst_StreamSession::memoReset()
{
    StreamSessionMemoment memo;
    memo.ownStreams.insert("a", "1");
    memo.remoteStreams.insert("b", "2");
    memo.ownDeviceStatus.insert("_a_1", "3");
    memo.remoteVideoMuted.insert("u", true);
    memo.ownAudioMuted = memo.audioMutedForAll = memo.ownVideoMuted = true;
    memo.reset();
    QVERIFY(memo.ownStreams.isEmpty() && memo.remoteStreams.isEmpty()
            && memo.ownDeviceStatus.isEmpty() && memo.remoteVideoMuted.isEmpty());
    QVERIFY(!memo.ownAudioMuted && !memo.audioMutedForAll && !memo.ownVideoMuted);
}

void tst_StreamSession::repeatedAnnouncementResumes()
{
    ReportRecorder reports;
    QSignalSpy added(m_session.get(), &StreamSession::signal_streamAdded);
    QSignalSpy resumed(m_session.get(), &StreamSession::signal_streamResumed);
    const QString first = addStreamFrom("7", "u7");
    const QString second = first + QLatin1Char(' ');
    m_session->processReceivedMessage(first);
    m_session->processReceivedMessage(second);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), first);
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(resumed.first().first().toString(), second);
    QCOMPARE(StreamSession::s_shareSessionMemoment->remoteStreams.value("u7"), second);
    const QVariantList report{"addstream", "u7", "streamUrl-u7"};
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{report, report}));
}

void tst_StreamSession::unknownWithdrawalIsReportedOnly()
{
    ReportRecorder reports;
    QSignalSpy removed(m_session.get(), &StreamSession::signal_streamRemoved);
    m_session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"gone"})");
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{{"removestream", "gone", "streamUrl-gone"}}));

    m_session->processReceivedMessage(addStreamFrom("7", "u7"));
    m_session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"u7"})");
    QCOMPARE(removed.count(), 1);
    QVERIFY(StreamSession::s_shareSessionMemoment->remoteStreams.isEmpty());
}

void tst_StreamSession::muteOfOwnUser_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("receiving");
    QTest::addColumn<QVariantList>("signal");
    QTest::newRow("own-muted-no-forAll")
            << R"({"api":"muteAudio","actorId":"42","muted":1,"msg_sender":"t1"})" << true
            << QVariantList{"42", true, false, "t1"};
    QTest::newRow("own-unmuted-for-all")
            << R"({"api":"muteAudio","actorId":"42","muted":0,"forAll":1})" << true
            << QVariantList{"42", false, true, ""};
    QTest::newRow("own-id-as-number") << R"({"api":"muteAudio","actorId":42,"muted":1})" << true
                                      << QVariantList{"42", true, false, ""};
    QTest::newRow("another-user") << R"({"api":"muteAudio","actorId":"43","muted":1})" << true
                                  << QVariantList();
    QTest::newRow("not-receiving")
            << R"({"api":"muteAudio","actorId":"42","muted":1})" << false << QVariantList();
}

void tst_StreamSession::muteOfOwnUser()
{
    QFETCH(QString, message);
    QFETCH(bool, receiving);
    QFETCH(QVariantList, signal);
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"t1"})");
    QSignalSpy muted(m_session.get(), &StreamSession::signal_audioMuted);
    LogCapture log;
    m_session->setReceiveEnabled(receiving);
    m_session->processReceivedMessage(message);
    // Obeyed or not by the listener; a sender who is not the teacher is logged.
    const bool fromTeacher = !signal.isEmpty() && signal.at(3).toString() == "t1";
    QCOMPARE(log.contains("neither the teacher nor an assistant"),
             !signal.isEmpty() && !fromTeacher);
    QCOMPARE(muted.isEmpty() ? QVariantList() : muted.first(), signal);
    QCOMPARE(StreamSession::s_shareSessionMemoment->ownAudioMuted,
             !signal.isEmpty() && signal.at(1).toBool());
}

void tst_StreamSession::flagsAndApiNames()
{
    QSignalSpy mirror(m_session.get(), &StreamSession::signal_mirrorCommand);
    QSignalSpy talk(m_session.get(), &StreamSession::signal_enableTalk);
    QSignalSpy added(m_session.get(), &StreamSession::signal_streamAdded);
    QSignalSpy video(m_session.get(), &StreamSession::signal_videoMuted);
    m_session->processReceivedMessage(R"({"api":"bmirror","value":2})");
    m_session->processReceivedMessage(R"({"api":"enableTalk","enabled":2})");
    m_session->processReceivedMessage(R"({"api":"AddStream","streamUrl":"u7","actorId":"7"})");
    m_session->processReceivedMessage(R"({"api":"muteVideo","actorId":42,"muted":1})");
    m_session->processReceivedMessage("not json");
    QCOMPARE(calls(mirror), (QList<QVariantList>{{true}}));
    QCOMPARE(calls(talk), (QList<QVariantList>{{false}}));
    QCOMPARE(added.count(), 0);
    QCOMPARE(calls(video), (QList<QVariantList>{{"42", true, ""}}));
}

void tst_StreamSession::addStreamWithoutUrlIsLogged()
{
    LogCapture log;
    ReportRecorder reports;
    QSignalSpy added(m_session.get(), &StreamSession::signal_streamAdded);
    m_session->processReceivedMessage(R"({"api":"addStream","actorId":"7"})");
    QCOMPARE(added.count(), 0);
    QVERIFY(log.contains("!!!!error:addStream is empty"));
    QVERIFY(reports.arguments("ReportChannelInfo::reportRecvKeyMsg").isEmpty());
}

void tst_StreamSession::remoteChangeKeepsValuesAsText()
{
    QSignalSpy changed(m_session.get(), &StreamSession::signal_streamChanged);
    m_session->processReceivedMessage(addStreamFrom("7", "u7"));
    const QString change = R"({"api":"changeStream","streamUrl":"u7","streamType":1,"playMode":2})";
    m_session->processReceivedMessage(change);
    QCOMPARE(calls(changed), (QList<QVariantList>{{change}}));
    const QString stored = StreamSession::s_shareSessionMemoment->remoteStreams.value("u7");
    QVERIFY(stored.contains('\n'));
    const QJsonObject object = parse(stored);
    QCOMPARE(object.value("streamType"), QJsonValue("1"));
    QCOMPARE(object.value("playMode"), QJsonValue("2"));
    QCOMPARE(object.value("actorName"), QJsonValue("Ann"));
}

void tst_StreamSession::ownChangeIsRemembered()
{
    Q_EMIT m_session->signal_enteredStreamRoom("room9");
    announceOwn("mine", R"({"api":"addStream","streamUrl":"mine","streamService":"x"})");
    QSignalSpy changed(m_session.get(), &StreamSession::signal_streamChanged);
    m_session->processReceivedMessage(
            R"({"api":"changeStream","streamUrl":"mine","streamType":"4","playMode":"1"})");
    QCOMPARE(changed.count(), 1);
    const QJsonObject object
            = parse(StreamSession::s_shareSessionMemoment->ownStreams.value("mine"));
    QCOMPARE(object.keys().size(), 10);
    QCOMPARE(object.value("streamType"), QJsonValue("4"));
    QCOMPARE(object.value("roomId"), QJsonValue("room9"));
    QCOMPARE(object.value("actorId"), QJsonValue(kOwnId));
    QVERIFY(!object.contains("streamService"));

    m_session->processReceivedMessage(
            R"({"api":"changeStream","streamUrl":"unknown","streamType":"4","playMode":"1"})");
    QCOMPARE(changed.count(), 1);
}

void tst_StreamSession::testCopies_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("added");
    const QString original = addStreamFrom("9", "u9");
    QTest::newRow("two-copies") << int(AppMode1vsN)
                                << QStringList{
                                           original,
                                           addStreamFrom("19", "u9").replace("Ann", "1Ann_test"),
                                           addStreamFrom("29", "u9").replace("Ann", "2Ann_test")};
    QTest::newRow("no-copies") << int(AppModeLargeClass) << QStringList{original};
}

void tst_StreamSession::testCopies()
{
    QFETCH(int, appMode);
    QFETCH(QStringList, added);
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"t1"})");
    m_context->appMode = appMode;
    QSignalSpy addedSpy(m_session.get(), &StreamSession::signal_streamAdded);
    QSignalSpy resumed(m_session.get(), &StreamSession::signal_streamResumed);
    m_session->processReceivedMessage(addStreamFrom("9", "u9"));
    QStringList texts;
    for (const QVariantList &arguments : addedSpy)
        texts.append(arguments.first().toString());
    QCOMPARE(texts, added);
    // A repeated announcement of a copied sender is never a resumption.
    m_session->processReceivedMessage(addStreamFrom("9", "u9"));
    QCOMPARE(addedSpy.count(), 2 * added.size());
    QCOMPARE(resumed.count(), 0);
}

void tst_StreamSession::memberLeavingTakesItsStreams()
{
    m_session->processReceivedMessage(addStreamFrom("7", "u7-camera"));
    m_session->processReceivedMessage(addStreamFrom("7", "u7-screen"));
    m_session->processReceivedMessage(addStreamFrom("8", "u8-camera"));
    m_session->onUserLeft("7");
    QCOMPARE(StreamSession::s_shareSessionMemoment->remoteStreams.keys(), QStringList{"u8-camera"});
}

void tst_StreamSession::teacherJoiningLiftsMutes()
{
    StreamSessionMemoment &memo = *StreamSession::s_shareSessionMemoment;
    memo.ownAudioMuted = memo.audioMutedForAll = memo.ownVideoMuted = true;
    m_session->onUserJoined("s2", "student");
    m_session->onUserJoined("t2", "Teacher");
    QVERIFY(memo.ownAudioMuted && memo.audioMutedForAll && memo.ownVideoMuted);
    m_session->onUserJoined("t1", "teacher");
    QVERIFY(!memo.ownAudioMuted && !memo.audioMutedForAll && !memo.ownVideoMuted);
}

void tst_StreamSession::receivedQualityReachesTheEngine()
{
    const QString message
            = R"({"api":"updateStreamQuality","streamUrl":"u7","quality":"3","qos":{"upFps":15}})";
    m_session->processReceivedMessage(message); // no engine: nothing happens
    TestEngine engine;
    StreamContext::streamContext = &engine;
    QSignalSpy grade(StreamContext::signalObject(),
                     &StreamContextSignal::signal_remoteStreamQualityChanged);
    QSignalSpy record(StreamContext::signalObject(), &StreamContextSignal::signal_streamQosUpdated);
    m_session->processReceivedMessage(message);
    StreamContext::streamContext = nullptr;
    QCOMPARE(grade.count(), 1);
    QCOMPARE(grade.first().at(1).value<StreamQuality>(), StreamQuality_Medium);
    QCOMPARE(record.count(), 1);
    QCOMPARE(parse(record.first().at(1).toString()).value("upFps").toInt(), 15);
    QCOMPARE(engine.remoteStreamQuality("u7"), 3);
    QCOMPARE(engine.remoteStreamQos("u7"), record.first().at(1).toString());
}

void tst_StreamSession::resetReannouncement()
{
    // A brace inside a value must not be taken for the object's end.
    announceOwn("mine", R"({"api":"addStream","streamUrl":"mine","actorName":"A}nn"})");
    StreamSessionMemoment &memo = *StreamSession::s_shareSessionMemoment;
    memo.ownDeviceStatus.insert("_mine_1", "status-text");
    memo.remoteVideoMuted.insert("u5", true);
    m_session->sendCachedStreamInfo("u5", true);
    QCOMPARE(m_imSession->messages.size(), 3);
    const QJsonObject announced = parse(m_imSession->messages.at(0).message);
    QCOMPARE(announced.value("for"), QJsonValue("reset"));
    QCOMPARE(announced.value("actorName"), QJsonValue("A}nn"));
    QCOMPARE(m_imSession->messages.at(1).message, QStringLiteral("status-text"));
    QCOMPARE(m_imSession->messages.at(2).message,
             QStringLiteral(
                     R"({"api":"muteVideo", "actorId": "u5", "muted": 1, "version": "1.0"})"));
    for (const LoopbackImSession::Message &sent : qAsConst(m_imSession->messages)) {
        QCOMPARE(sent.path, QStringLiteral("sendStreamMessage"));
        QCOMPARE(sent.target, QStringLiteral("u5"));
        QCOMPARE(sent.dropIfOffline, false);
    }

    m_imSession->messages.clear();
    m_session->sendCachedStreamInfo("77", false);
    QCOMPARE(m_imSession->messages.size(), 2); // no mute of user 77's camera
    QVERIFY(!parse(m_imSession->messages.at(0).message).contains("for"));
    m_session->sendSyncStateMsg("u5");
    QCOMPARE(m_imSession->messages.last().message.left(18),
             QStringLiteral(R"({"api":"muteVideo")"));
}

void tst_StreamSession::switchingSending()
{
    announceOwn("s1", R"({"api":"addStream","streamUrl":"s1"})");
    announceOwn("s2", R"({"api":"addStream","streamUrl":"s2"})");
    StreamSession::s_shareSessionMemoment->ownDeviceStatus.insert("_s1_2", "muted-status");
    QSignalSpy enabled(m_session.get(), &StreamSession::signal_enableSendStream);

    m_session->onEnableSend(true);
    QCOMPARE(m_imSession->messages.size(), 3);
    QCOMPARE(m_imSession->messages.last().message, QStringLiteral("muted-status"));
    m_session->onEnableSend(true);
    QCOMPARE(m_imSession->messages.size(), 3);
    QCOMPARE(calls(enabled), (QList<QVariantList>{{true}}));

    m_imSession->messages.clear();
    m_session->onEnableSend(false);
    QStringList withdrawn;
    for (const LoopbackImSession::Message &sent : qAsConst(m_imSession->messages))
        withdrawn.append(sent.message);
    withdrawn.sort();
    QCOMPARE(withdrawn,
             (QStringList{R"({"api":"removeStream", "streamUrl": "s1"})",
                          R"({"api":"removeStream", "streamUrl": "s2"})"}));
    QCOMPARE(StreamSession::s_shareSessionMemoment->ownStreams.size(), 2);
    QCOMPARE(enabled.count(), 2);
    m_session->onEnableSend(false);
    QCOMPARE(m_imSession->messages.size(), 2);
}

void tst_StreamSession::destroyMemoTwice()
{
    StreamSession::DestroyStreamSessionMemoment();
    QVERIFY(!StreamSession::s_shareSessionMemoment);
    QVERIFY(!m_session->existsOutStream("s1"));
    StreamSession::DestroyStreamSessionMemoment();
    QVERIFY(!StreamSession::s_shareSessionMemoment);
    StreamSession::s_shareSessionMemoment = new StreamSessionMemoment;
}

QTEST_GUILESS_MAIN(tst_StreamSession)
#include "tst_streamsession.moc"
