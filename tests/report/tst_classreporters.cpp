#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/recordstatereporter.h"
#include "report/modules/reportchannelinfo.h"
#include "report/modules/reportclassroominfo.h"
#include "report/modules/reportdeviceinfo.h"
#include "report/modules/reportinteractioninfo.h"
#include "report/modules/reportonlinedocinfo.h"
#include "report/modules/reportorvane.h"
#include "report/modules/reportscribbleinfo.h"
#include "report/modules/scribblefilter.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "reportrecorder.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"

#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

qint64 g_nowMs = 1'000'000'000;
qint64 testClock()
{
    return g_nowMs;
}

// A document time-out of 300 ms instead of 20 s.
constexpr double kDocTimeScale = 0.015;

using Fields = QMap<QString, QString>;
using RecordSteps = std::function<void(RecordStateReporter &)>;

// A query value as the report server reads it.
QString valueOf(const QUrlQuery &beacon, const QString &key)
{
    return beacon.queryItemValue(key, QUrl::FullyDecoded);
}

void compareFields(const QUrlQuery &beacon, const Fields &expected)
{
    for (auto field = expected.cbegin(); field != expected.cend(); ++field)
        QCOMPARE(valueOf(beacon, field.key()), field.value());
}

} // namespace

Q_DECLARE_METATYPE(RecordSteps)

/*
 * The class-room, channel, whiteboard, device, interaction, product, document
 * and recording reporters, checked on the beacons they hand to the sender.
 */
class tst_ClassReporters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void channelLeaveAndResend();
    void classRoomReports();
    void whiteboardRoom();
    void whiteboardErrorsPerVisit();
    void mediaDeviceInfoKeepsLastNames();
    void interactionStep();
    void productReport_data();
    void productReport();
    void documentTimesOut();
    void documentResult_data();
    void documentResult();
    void uploadUrlIsGb2312();
    void recording_data();
    void recording();

private:
    QList<QUrlQuery> takeBeacons();
    // The one beacon sent since the last take; the test fails on any other count.
    QUrlQuery takeOne();
    // Waits until a document's time-out would have fired (a later, longer one
    // fires after it).
    void waitPastDocTimeOut();
    void setClass(int status);

    ClientContext m_context;
    std::unique_ptr<ReportRecorder> m_recorder;
    QList<QUrlQuery> m_beacons;
};

void tst_ClassReporters::initTestCase()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = new User(R"({"id":"u7","type":"teacher","name":"Ann","mobile":"555"})");
    m_context.currentUser->setParent(&m_context); // freed with the context
    ReportManager::instance()->setBeaconSink([this](const QString &url) {
        m_beacons.append(QUrlQuery(QUrl(url).query(QUrl::FullyEncoded)));
    });
    FrequencyFilter::instance()->setClock(testClock);
}

void tst_ClassReporters::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    FrequencyFilter::instance()->setClock(systemFilterClock);
    ClientContext::clientContext = nullptr;
}

void tst_ClassReporters::init()
{
    g_nowMs += 3'600'000; // every key of an earlier test left the filter's window
    ReportStateManager::instance()->setCurSdkType(QStringLiteral("zego"));
    m_recorder = std::make_unique<ReportRecorder>();
}

void tst_ClassReporters::cleanup()
{
    m_recorder.reset();
    m_beacons.clear();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
}

QList<QUrlQuery> tst_ClassReporters::takeBeacons()
{
    return std::exchange(m_beacons, {});
}

QUrlQuery tst_ClassReporters::takeOne()
{
    const QList<QUrlQuery> beacons = takeBeacons();
    [&] {
        QCOMPARE(beacons.size(), 1);
    }();
    return beacons.value(0);
}

void tst_ClassReporters::waitPastDocTimeOut()
{
    ReportOnlineDocInfo later;
    later.setTimeScale(kDocTimeScale * 2);
    later.reportOpenDoc(QStringLiteral("later"), QString(), DocType::None);
    const auto isLater = [](const QUrlQuery &beacon) {
        return valueOf(beacon, "docid") == "later";
    };
    const auto laterTimedOut = [&] {
        return std::any_of(m_beacons.cbegin(), m_beacons.cend(), [&](const QUrlQuery &beacon) {
            return isLater(beacon) && valueOf(beacon, "opt") == "open_doc_ret";
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(laterTimedOut(), 30000);
    m_beacons.erase(std::remove_if(m_beacons.begin(), m_beacons.end(), isLater), m_beacons.end());
}

void tst_ClassReporters::setClass(int status)
{
    delete m_context.currentClass;
    m_context.currentClass = new ClassEntry(QStringLiteral("{}"));
    m_context.currentClass->id = QStringLiteral("c1");
    m_context.currentClass->status = status;
}

void tst_ClassReporters::channelLeaveAndResend()
{
    ReportChannelInfo::reportChannelLeave();
    QCOMPARE(valueOf(takeOne(), "opt"), QString("channel_leave"));
    ReportChannelInfo::reportResendMsgCount(3, 2, 1);
    const QUrlQuery resend = takeOne();
    QCOMPARE(valueOf(resend, "opt"), QString("channel_resend"));
    QCOMPARE(valueOf(resend, "count"), QString("3"));
    QCOMPARE(valueOf(resend, "uccount"), QString("2"));
    QCOMPARE(valueOf(resend, "cachecount"), QString("1"));
    QCOMPARE(m_recorder->arguments("ReportChannelInfo::reportResendMsgCount"),
             (QList<QVariantList>{{3, 2, 1}}));
}

void tst_ClassReporters::classRoomReports()
{
    ReportClassRoomInfo::reportEnterRoomResult(REPORT_JOINROOM_CLASS_EMPTY, "classempty");
    QUrlQuery beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("join_ret"));
    QCOMPARE(valueOf(beacon, "status"), QString("2"));
    QVERIFY(beacon.hasQueryItem("in_classroom"));
    QCOMPARE(valueOf(beacon, "in_classroom"), QString());

    ReportStateManager *state = ReportStateManager::instance();
    state->qxServerFound = state->zegoRecorderFound = state->trtcRecorderFound = true;
    setClass(2);
    ReportClassRoomInfo::reportEnterRoomStart("tag-1", "schedule");
    beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("join"));
    QCOMPARE(valueOf(beacon, "in_classroom"), QString("2"));
    QCOMPARE(valueOf(beacon, "matchtag"), QString("tag-1"));
    QVERIFY(!state->qxServerFound && !state->zegoRecorderFound && !state->trtcRecorderFound);

    ReportClassRoomInfo::reportLeaveRoom("tag-1", "leave-3");
    beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("leave"));
    QCOMPARE(beacon.allQueryItemValues("matchtag", QUrl::FullyDecoded), (QStringList{"tag-1", ""}));
    QCOMPARE(valueOf(beacon, "extra"), QString("leave-3"));

    ReportClassRoomInfo::reportKeyEvent("refresh_room", "f5");
    QCOMPARE(valueOf(takeOne(), "opt"), QString("refresh_room"));
}

void tst_ClassReporters::whiteboardRoom()
{
    ReportScribbleInfo::disconnect(); // not in a room: nothing
    QCOMPARE(takeBeacons().size(), 0);
    ReportScribbleInfo::reconnected();
    QCOMPARE(valueOf(takeOne(), "opt"), QString("tuya_reconnect"));

    m_context.setParameter("scribbleServerUrl", "wss://ak-board.example");
    ReportScribbleInfo::joinRoom(2);
    QUrlQuery beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("tuya_join"));
    QCOMPARE(valueOf(beacon, "extra"), QString("2,AK"));
    ReportScribbleInfo::disconnect();
    QCOMPARE(valueOf(takeOne(), "opt"), QString("tuya_disconnect"));

    ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_FAILED, "timeout");
    beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("tuya_join_ret"));
    QCOMPARE(valueOf(beacon, "status"), QString("1"));
    g_nowMs += 2000;
    ReportScribbleInfo::disconnect(); // a failed join leaves the room
    QCOMPARE(takeBeacons().size(), 0);

    m_context.setParameter("scribbleServerUrl", "wss://board.example");
    ReportScribbleInfo::joinRoom(2);
    QCOMPARE(valueOf(takeOne(), "extra"), QString("2,WS"));
    ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_SUCCESS, QString());
    takeOne();
    ReportScribbleInfo::leaveRoom();
    QCOMPARE(valueOf(takeOne(), "opt"), QString("tuya_leave"));
    g_nowMs += 2000;
    ReportScribbleInfo::disconnect();
    QCOMPARE(takeBeacons().size(), 0);
}

void tst_ClassReporters::whiteboardErrorsPerVisit()
{
    ScribbleFilter filter;
    const auto reportFive = [&](const QString &text) {
        for (int i = 0; i < 5; ++i) {
            g_nowMs += 2000; // past the common rate filter's spacing
            filter.reportError(text);
        }
        return takeBeacons();
    };
    filter.enterRoom();
    const QList<QUrlQuery> beacons = reportFive(QStringLiteral("socket closed"));
    QCOMPARE(beacons.size(), 4);
    QCOMPARE(valueOf(beacons.first(), "module"), QString("scribble"));
    QCOMPARE(valueOf(beacons.first(), "code"), QString("3000"));
    QCOMPARE(reportFive(QStringLiteral("other error")).size(), 4); // counted per text
    QCOMPARE(reportFive(QString()).size(), 0);

    filter.leaveRoom();
    filter.enterRoom();
    QCOMPARE(reportFive(QStringLiteral("socket closed")).size(), 4);
}

void tst_ClassReporters::mediaDeviceInfoKeepsLastNames()
{
    SystemInfoManager *systemInfo = SystemInfoManager::instance();
    systemInfo->setCameraType(QStringLiteral("Cam A"));
    systemInfo->setMicType(QStringLiteral("Mic B"));
    systemInfo->setSpeakerName(QStringLiteral("Speaker C"));
    QVERIFY(!m_context.classController);
    ReportDeviceInfo::reportMediaDeviceInfo();
    const QUrlQuery beacon = takeOne();
    const Fields expected{{"cam", "Cam A"},
                          {"mic", "Mic B"},
                          {"sk", "Speaker C"},
                          {"ep", ""},
                          {"net", "0"},
                          {"type", "2"},
                          {"sdk_type", "zego"},
                          {"uname", "Ann"},
                          {"uphone", "555"}};
    compareFields(beacon, expected);
    int totalMiB = 0;
    int freeMiB = 0;
    systemInfo->getMemerySize(totalMiB, freeMiB);
    QCOMPARE(valueOf(beacon, "mem"), QString::number(totalMiB));
}

void tst_ClassReporters::interactionStep()
{
    ReportInteractionInfo::reportInteractionInfo(
            2, "redpk_interaction", "recv_start", "i9", "d", "");
    const QUrlQuery beacon = takeOne();
    const Fields expected{{"module", "interaction"},
                          {"opt", "redpk_interaction"},
                          {"subopt", "recv_start"},
                          {"opt_mode", "2"},
                          {"subopt_id", "i9"},
                          {"subopt_data", "d"},
                          {"subopt_error", ""},
                          {"app", "window_client"},
                          {"status", "0"},
                          {"sdk_type", "zego"}};
    compareFields(beacon, expected);
}

void tst_ClassReporters::productReport_data()
{
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("userType");
    QTest::newRow("teacher-start") << "teacher" << false << "0";
    QTest::newRow("assistant-start") << "assistant" << false << "1";
    QTest::newRow("student-install") << "student" << true << "1";
    QTest::newRow("capitalised-teacher") << "Teacher" << false << "1";
}

void tst_ClassReporters::productReport()
{
    QFETCH(QString, clientType);
    QFETCH(bool, install);
    QFETCH(QString, userType);
    m_context.setParameter("clienttype", clientType);
    install ? ReportOrvane::reportOrvaneInstall() : ReportOrvane::reportOrvaneStart();
    const QUrlQuery beacon = takeOne();
    QCOMPARE(valueOf(beacon, "utype"), userType);
    QCOMPARE(valueOf(beacon, "action"), install ? QString("install") : QString("start"));
    QVERIFY(beacon.hasQueryItem("tn") && beacon.hasQueryItem("pn"));
}

void tst_ClassReporters::documentTimesOut()
{
    ReportOnlineDocInfo doc;
    doc.setTimeScale(kDocTimeScale);
    doc.reportOpenDoc("d1", "https://docs.example/a b.pdf", DocType::PPT);
    QUrlQuery beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("open_doc"));
    QCOMPARE(beacon.queryItemValue("docurl", QUrl::FullyEncoded),
             encodeUrl("https://docs.example/a b.pdf"));
    QCOMPARE(valueOf(beacon, "doctype"), QString("1"));

    QTRY_COMPARE_WITH_TIMEOUT(m_beacons.size(), 1, 30000);
    beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("open_doc_ret"));
    QCOMPARE(valueOf(beacon, "status"), QString("2"));
    QCOMPARE(valueOf(beacon, "extra"), QString("timeout"));
    QCOMPARE(valueOf(beacon, "doctype"), QString("0"));
    const int timeOutMs = qRound(20000 * kDocTimeScale);
    QVERIFY2(valueOf(beacon, "duration").toInt() >= timeOutMs * 9 / 10,
             qPrintable(valueOf(beacon, "duration")));

    // A late result still counts.
    doc.reportOpenDocResult("d1", REPORT_DOCOP_OPENED, QString(), DocType::None);
    QCOMPARE(valueOf(takeOne(), "status"), QString("0"));
}

void tst_ClassReporters::documentResult_data()
{
    QTest::addColumn<QString>("resultId");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("sentType");
    QTest::newRow("same-document") << "d2" << int(DocType::Video) << true << "7";
    QTest::newRow("type-0-keeps-default") << "d2" << int(DocType::None) << true << "0";
    QTest::newRow("other-document") << "d1" << int(DocType::Video) << false << "";
}

void tst_ClassReporters::documentResult()
{
    QFETCH(QString, resultId);
    QFETCH(int, resultType);
    QFETCH(bool, reported);
    QFETCH(QString, sentType);
    ReportOnlineDocInfo doc;
    doc.setTimeScale(kDocTimeScale);
    doc.reportOpenDoc("d1", "https://docs.example/1.mp4", DocType::Video);
    doc.reportOpenDoc("d2", "https://docs.example/2.mp4", DocType::Audio); // replaces d1
    QCOMPARE(takeBeacons().size(), 2);
    doc.reportOpenDocResult(
            resultId, REPORT_DOCOP_FAILED, "decode error", DocType::Type(resultType));
    if (reported) {
        const QUrlQuery beacon = takeOne();
        QCOMPARE(valueOf(beacon, "opt"), QString("open_doc_ret"));
        QCOMPARE(valueOf(beacon, "docid"), QString("d2"));
        QCOMPARE(beacon.queryItemValue("docurl", QUrl::FullyEncoded),
                 encodeUrl("https://docs.example/2.mp4"));
        QCOMPARE(valueOf(beacon, "status"), QString("1"));
        QCOMPARE(valueOf(beacon, "doctype"), sentType);
    }
    waitPastDocTimeOut();
    QCOMPARE(takeBeacons().size(), 0); // the time-out was cancelled either way
}

void tst_ClassReporters::uploadUrlIsGb2312()
{
    ReportOnlineDocInfo doc;
    doc.reportUploadDocResult(
            "d5", QStringLiteral("http://h/\u6587\u6863.ppt"), "deck", DocType::PPT, 0, "ok");
    const QUrlQuery beacon = takeOne();
    QCOMPARE(valueOf(beacon, "opt"), QString("upload_doc_ret"));
    QCOMPARE(beacon.queryItemValue("docurl", QUrl::FullyEncoded),
             QString("http%3A%2F%2Fh%2F%CE%C4%B5%B5.ppt"));
    QCOMPARE(valueOf(beacon, "docname"), QString("deck"));
    QCOMPARE(valueOf(beacon, "status"), QString("0"));
}

void tst_ClassReporters::recording_data()
{
    QTest::addColumn<RecordSteps>("steps");
    // Each sent report as "operation status mode [code message]".
    QTest::addColumn<QStringList>("sent");
    const QString longMessage = QString(120, QLatin1Char('x'));
    const QString cut = QString(100, QLatin1Char('x'));
    QTest::newRow("start-started-stop") << RecordSteps([](RecordStateReporter &r) {
        r.startRecordReset();
        r.startRecord(1);
        r.onRecordStart(1);
        r.onRecordStart(1); // a second confirmation
        r.stopRecord();
        r.onRecordStop(1); // a second stop
    }) << QStringList{"start_record 0 1", "start_record_ret 0 1", "record_stopped 0 1"};
    QTest::newRow("error-after-start") << RecordSteps([=](RecordStateReporter &r) {
        r.startRecord(1);
        r.onRecordError(5, longMessage);
        r.stopRecord();
    }) << QStringList{"start_record 0 1", "start_record_ret 1 1 5 " + cut};
    QTest::newRow("error-while-recording") << RecordSteps([](RecordStateReporter &r) {
        r.startRecord(3);
        r.onRecordStart(3);
        r.onRecordError(7, "disk full");
    }) << QStringList{"start_record 0 3", "start_record_ret 0 3", "error 0 3 7 disk full"};
    QTest::newRow("mode-changed-while-recording") << RecordSteps([](RecordStateReporter &r) {
        r.startRecord(1);
        r.onRecordStart(1);
        r.startRecord(2);
        r.stopRecord();
    }) << QStringList{"start_record 0 1", "start_record_ret 0 1", "record_stopped 0 2"};
    QTest::newRow("confirmation-without-request") << RecordSteps([](RecordStateReporter &r) {
        r.onRecordStart(1);
        r.onRecordStop(4);
        r.startRecord(1);
    }) << QStringList{"record_stopped 0 4", "start_record 0 1"};
}

void tst_ClassReporters::recording()
{
    QFETCH(RecordSteps, steps);
    QFETCH(QStringList, sent);
    RecordStateReporter reporter;
    steps(reporter);
    QStringList actual;
    for (const QUrlQuery &beacon : takeBeacons()) {
        QCOMPARE(valueOf(beacon, "module"), QString("common"));
        QCOMPARE(valueOf(beacon, "sdk_type"), QString("zego"));
        QStringList fields{
                valueOf(beacon, "opt"), valueOf(beacon, "status"), valueOf(beacon, "rec_mode")};
        if (beacon.hasQueryItem("rec_ecode")) {
            fields << valueOf(beacon, "rec_ecode") << valueOf(beacon, "rec_emsg");
        }
        actual << fields.join(QLatin1Char(' '));
    }
    QCOMPARE(actual, sent);
}

QTEST_GUILESS_MAIN(tst_ClassReporters)
#include "tst_classreporters.moc"
