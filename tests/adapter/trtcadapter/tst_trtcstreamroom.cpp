#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "adapter/trtcadapter/trtcstreamcontext.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"

#include <trtckittest.h>

#include <QtTest>

#include <memory>

/*
 * The TRTC engine's room against the kit stand-in, driven through the
 * stream session as a class drives it: the kit answers entries and exits
 * later on the GUI thread, and holds an exit back when a test asks it to.
 */
class tst_TRtcStreamRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void joinCallsTheKitInOrder();
    void joinResult_data();
    void joinResult();
    void secondJoinIsIgnored();
    void emptyChannelIsRefused();
    void joinDuringLeaveWaitsForTheExit();
    void deferredJoinGivesUp();
    void leaveCancelsDeferredJoin();
    void enterAnswerAfterLeaveStartedIsDropped();
    void leaveWithNothingJoined();
    void kitErrors_data();
    void kitErrors();
    void lostConnectionIsOnlyReported();

private:
    TRtcStreamContext *engine() const
    {
        return qobject_cast<TRtcStreamContext *>(StreamContext::streamContext);
    }
    StreamSession *session() const { return StreamContext::streamSession; }
    trtc::ITRTCCloudCallback *kitCallback() const { return TRtcKitTest::callbacks().value(0); }
    QStringList enterRoomCalls() const { return TRtcKitTest::journalOf({"enterRoom"}); }
    QList<QVariantList> joinResults() const
    {
        return m_reports->arguments(QStringLiteral("ReportAVKeyEvent::reportKeyEventRet"));
    }
    void joinAndWait(const QString &room);

    ClientContext m_context;
    std::unique_ptr<StreamContextManager> m_manager;
    std::unique_ptr<ReportRecorder> m_reports;
    std::unique_ptr<LogCapture> m_clientLog;
};

namespace {

const QString secret = QStringLiteral("S3CR3T");
const QString config = QStringLiteral(
        R"({"appId":"1400000001","userSig":"S3CR3T","fps":"15","bitrate":"600000",)"
        R"("width":"640","height":480})");
constexpr int retryMs = 5;

QString enterRoomEntry(const QString &room)
{
    return QStringLiteral("enterRoom(1400000001, \"u1\", 4294967295, null, 20, "
                          "\"{\"strGroupId\": \"%1\"}\", 0)")
            .arg(room);
}

} // namespace

void tst_TRtcStreamRoom::initTestCase()
{
    ClientContext::clientContext = &m_context;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    StreamContext::setUserId(QStringLiteral("u1"));
    m_clientLog = std::make_unique<LogCapture>();
}

void tst_TRtcStreamRoom::cleanupTestCase()
{
    m_clientLog.reset();
    ClientContext::clientContext = nullptr;
}

void tst_TRtcStreamRoom::init()
{
    TRtcKitTest::reset();
    m_manager = std::make_unique<StreamContextManager>();
    m_manager->initializeStreamContext();
    TRtcStreamContext::initialize(config);
    QVERIFY(engine());
    engine()->setRetryInterval(retryMs);
    TRtcKitTest::takeJournal();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_TRtcStreamRoom::cleanup()
{
    m_reports.reset();
    m_manager->uninitializeStreamContext();
    m_manager.reset();
    StreamContext::freeStaticVars();
    TRtcKitTest::reset();
}

void tst_TRtcStreamRoom::joinAndWait(const QString &room)
{
    QSignalSpy entered(session(), &StreamSession::signal_enteredStreamRoom);
    session()->enterStreamRoom(room);
    QVERIFY(entered.wait());
    QCOMPARE(entered.at(0).at(0).toString(), room);
}

void tst_TRtcStreamRoom::joinCallsTheKitInOrder()
{
    joinAndWait(QStringLiteral("r1"));

    const QStringList expected{
            "setNetworkQosParam(2, 1)",
            "enableAudioVolumeEvaluation(300)",
            "startLocalAudio(1)",
            "muteLocalAudio(true)",
            "setBeautyStyle(1, 0, 0, 0)",
            "setDefaultStreamRecvMode(true, false)",
            enterRoomEntry("r1"),
    };
    QCOMPARE(TRtcKitTest::journal(), expected);
    QCOMPARE(TRtcKitTest::currentRoom(), QStringLiteral("r1"));
    const QList<QVariantList> joins
            = m_reports->arguments(QStringLiteral("ReportAVKeyEvent::reportKeyEvent"));
    QCOMPARE(joins.size(), 1);
    QCOMPARE(joins.at(0),
             (QVariantList{"av_join", "1000", "av_join", "trtc", QStringLiteral("u1,r1")}));
    QCOMPARE(joinResults().size(), 1);
    QCOMPARE(joinResults().at(0),
             (QVariantList{"av_join_ret", "1000", "av_join_ret", 0, "firstjoin", ""}));
    // The signature reaches the kit's entry only.
    QVERIFY(!TRtcKitTest::journal().join('\n').contains(secret));
    QVERIFY(!m_clientLog->messages().join('\n').contains(secret));
}

void tst_TRtcStreamRoom::joinResult_data()
{
    QTest::addColumn<int>("kitResult");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("status");

    QTest::newRow("one ms") << 1 << "r1" << 0;
    QTest::newRow("zero is a failure") << 0 << "" << 1;
    QTest::newRow("kit error") << int(TXLiteAVError::ERR_ROOM_ENTER_FAIL) << "" << 1;
}

void tst_TRtcStreamRoom::joinResult()
{
    QFETCH(int, kitResult);
    QFETCH(QString, entered);
    QFETCH(int, status);
    TRtcKitTest::scriptEnterRoomResult(kitResult);
    QSignalSpy answers(session(), &StreamSession::signal_enteredStreamRoom);

    session()->enterStreamRoom(QStringLiteral("r1"));

    QVERIFY(answers.wait());
    QCOMPARE(answers.at(0).at(0).toString(), entered);
    QCOMPARE(joinResults().size(), 1);
    QCOMPARE(joinResults().at(0).at(3).toInt(), status);
    // A failed join leaves the engine ready for the next one.
    if (entered.isEmpty()) {
        TRtcKitTest::scriptEnterRoomResult(1);
        emit session()->signal_joinRoom(QStringLiteral("r2"));
        QVERIFY(answers.wait());
        QCOMPARE(answers.at(1).at(0).toString(), QStringLiteral("r2"));
    }
}

void tst_TRtcStreamRoom::secondJoinIsIgnored()
{
    joinAndWait(QStringLiteral("r1"));
    QSignalSpy entered(session(), &StreamSession::signal_enteredStreamRoom);

    emit session()->signal_joinRoom(QStringLiteral("r1"));
    emit session()->signal_joinRoom(QStringLiteral("r2"));
    QCoreApplication::processEvents();

    QCOMPARE(enterRoomCalls().size(), 1);
    QCOMPARE(entered.count(), 0);
}

void tst_TRtcStreamRoom::emptyChannelIsRefused()
{
    QSignalSpy entered(session(), &StreamSession::signal_enteredStreamRoom);

    emit session()->signal_joinRoom(QString());
    QCoreApplication::processEvents();

    QCOMPARE(joinResults(),
             (QList<QVariantList>{
                     {"av_join_ret", "1000", "av_join_ret", 1, "channelId is empty", ""}}));
    QCOMPARE(TRtcKitTest::journal(), QStringList());
    QCOMPARE(entered.count(), 0);
}

void tst_TRtcStreamRoom::joinDuringLeaveWaitsForTheExit()
{
    joinAndWait(QStringLiteral("r1"));
    QSignalSpy left(session(), &StreamSession::signal_leftStreamRoom);
    QSignalSpy entered(session(), &StreamSession::signal_enteredStreamRoom);
    TRtcKitTest::holdExitRoom(true);

    session()->leaveStreamRoom(QStringLiteral("r1"));
    session()->enterStreamRoom(QStringLiteral("r2"));
    QTest::qWait(4 * retryMs);
    QCOMPARE(enterRoomCalls().size(), 1);
    QCOMPARE(left.count(), 0);

    TRtcKitTest::holdExitRoom(false);
    QVERIFY(left.wait());
    QCOMPARE(left.at(0).at(0).toString(), QString());
    QTRY_COMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).toString(), QStringLiteral("r2"));
    QCOMPARE(enterRoomCalls().last(), enterRoomEntry("r2"));
    QCOMPARE(TRtcKitTest::journalOf({"exitRoom"}).size(), 1);
}

void tst_TRtcStreamRoom::deferredJoinGivesUp()
{
    joinAndWait(QStringLiteral("r1"));
    QSignalSpy fatal(session(), &StreamSession::signal_streamFatalError);
    TRtcKitTest::holdExitRoom(true);

    session()->leaveStreamRoom(QStringLiteral("r1"));
    session()->enterStreamRoom(QStringLiteral("r2"));
    // A second deferral keeps the one retry.
    emit session()->signal_joinRoom(QStringLiteral("r3"));

    QVERIFY(fatal.wait());
    // No retry follows the give-up.
    QTest::qWait(20 * retryMs);
    QCOMPARE(fatal.count(), 1);
    const QList<QVariantList> results = joinResults();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(1),
             (QVariantList{"av_join_ret", "1000", "av_join_ret", 1, "retry to max count", ""}));
    QCOMPARE(enterRoomCalls().size(), 1);
    QVERIFY(m_clientLog->messages().join('\n').contains(
            "--leaving channel, pending call joinChannel later"));
}

void tst_TRtcStreamRoom::leaveCancelsDeferredJoin()
{
    joinAndWait(QStringLiteral("r1"));
    QSignalSpy left(session(), &StreamSession::signal_leftStreamRoom);
    QSignalSpy fatal(session(), &StreamSession::signal_streamFatalError);
    TRtcKitTest::holdExitRoom(true);

    session()->leaveStreamRoom(QStringLiteral("r1"));
    session()->enterStreamRoom(QStringLiteral("r2"));
    session()->leaveStreamRoom(QStringLiteral("r2"));
    TRtcKitTest::holdExitRoom(false);

    QVERIFY(left.wait());
    QTest::qWait(20 * retryMs);
    QCOMPARE(enterRoomCalls().size(), 1);
    QCOMPARE(fatal.count(), 0);
    // The second leave found a leave running.
    QCOMPARE(TRtcKitTest::journalOf({"exitRoom"}).size(), 1);
    QCOMPARE(left.count(), 1);
}

void tst_TRtcStreamRoom::enterAnswerAfterLeaveStartedIsDropped()
{
    QSignalSpy entered(session(), &StreamSession::signal_enteredStreamRoom);
    QSignalSpy left(session(), &StreamSession::signal_leftStreamRoom);

    // Both requests before the kit answers the entry.
    session()->enterStreamRoom(QStringLiteral("r1"));
    session()->leaveStreamRoom(QStringLiteral("r1"));

    QVERIFY(left.wait());
    QCOMPARE(entered.count(), 0);
    QVERIFY(m_clientLog->messages().join('\n').contains(
            "-- leaving channel before join channel success callback"));
}

void tst_TRtcStreamRoom::leaveWithNothingJoined()
{
    QSignalSpy left(session(), &StreamSession::signal_leftStreamRoom);

    emit session()->signal_leaveRoom(QStringLiteral("r1"));

    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toString(), QString());
    QCOMPARE(TRtcKitTest::journalOf({"exitRoom"}), QStringList());
}

void tst_TRtcStreamRoom::kitErrors_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("code");
    // Empty when nothing is to happen.
    QTest::addColumn<QString>("reportType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("cameraFailed");

    QTest::newRow("-1301 camera") << false << -1301 << "1000" << 2 << true << true;
    QTest::newRow("-1314 camera, flag off") << false << -1314 << "1000" << 2 << false << true;
    QTest::newRow("-1316 camera") << false << -1316 << "1000" << 2 << true << true;
    QTest::newRow("-1302 microphone") << false << -1302 << "1001" << 3 << true << false;
    QTest::newRow("-1317 microphone, flag off") << false << -1317 << "1001" << 3 << false << false;
    QTest::newRow("-1320 microphone") << false << -1320 << "1001" << 3 << true << false;
    QTest::newRow("-1321 other") << false << -1321 << "1006" << 10000 << true << false;
    QTest::newRow("-1322 other") << false << -1322 << "1006" << 10000 << true << false;
    QTest::newRow("-1323 speaker") << false << -1323 << "1002" << 4 << true << false;
    QTest::newRow("warning 1112") << true << 1112 << "1000" << 2 << false << true;
    QTest::newRow("warning 1111") << true << 1111 << "" << 0 << false << false;
    QTest::newRow("warning 1113") << true << 1113 << "" << 0 << false << false;
}

void tst_TRtcStreamRoom::kitErrors()
{
    QFETCH(bool, warning);
    QFETCH(int, code);
    QFETCH(QString, reportType);
    QFETCH(int, kind);
    QFETCH(bool, flag);
    QFETCH(bool, cameraFailed);
    QSignalSpy deviceErrors(StreamContext::signalObject(),
                            &StreamContextSignal::signal_deviceError);

    if (warning)
        kitCallback()->onWarning(TXLiteAVWarning(code), "device says no", nullptr);
    else
        kitCallback()->onError(TXLiteAVError(code), "device says no", nullptr);

    const QList<QVariantList> reports
            = m_reports->arguments(QStringLiteral("ReportCommonLog::mediaError"));
    QCOMPARE(engine()->cameraOpenFailed(), cameraFailed);
    if (reportType.isEmpty()) {
        QCOMPARE(deviceErrors.count(), 0);
        QCOMPARE(reports.size(), 0);
        return;
    }
    QCOMPARE(deviceErrors.count(), 1);
    QCOMPARE(deviceErrors.at(0), (QVariantList{kind, "device says no", flag}));
    QCOMPARE(reports,
             (QList<QVariantList>{{reportType,
                                   QStringLiteral("Trtc-error-%1,device says no").arg(code),
                                   "trtc",
                                   QString::number(code)}}));
}

void tst_TRtcStreamRoom::lostConnectionIsOnlyReported()
{
    joinAndWait(QStringLiteral("r1"));
    QSignalSpy left(session(), &StreamSession::signal_leftStreamRoom);

    kitCallback()->onConnectionLost();

    QCOMPARE(m_reports->arguments(QStringLiteral("ReportAVKeyEvent::reportKeyEvent")).last(),
             (QVariantList{"av_disconnect", "1000", "", "trtc", ""}));
    QCOMPARE(left.count(), 0);
    // Still in the room: another join changes nothing.
    emit session()->signal_joinRoom(QStringLiteral("r1"));
    QCOMPARE(enterRoomCalls().size(), 1);
}

QTEST_MAIN(tst_TRtcStreamRoom)
#include "tst_trtcstreamroom.moc"
