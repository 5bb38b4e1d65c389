#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/common/uisettings.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const char kTeacher[] = R"({"id":"t1","type":"teacher","name":"Tea","token":"t&k=1"})";
const char kStudent[] = R"({"id":"s1","type":"student","name":"Ann","token":"t&k=1"})";

class RecordingChatView : public CefChatWebView
{
public:
    void experienceLessonStatusChanged(const ClassEntry *classEntry) override
    {
        notified.append(classEntry);
    }
    QList<const ClassEntry *> notified;
};

QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

class tst_ClassEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readsClassJson_data();
    void readsClassJson();
    void readsTheRest();
    void experienceLessonSetUp_data();
    void experienceLessonSetUp();
    void classAction_data();
    void classAction();
    void startCarriesTheControllersRecordMode();
    void refusedWhenStateIsWrong_data();
    void refusedWhenStateIsWrong();
    void experienceLessonStartsAndEndsLocally();
    void lightWeightClassGoesThroughThePage();
    void asynchronousResultsOfThisClassOnly();

private:
    void setUser(const char *json);
    DefaultBusinessService *business() const { return m_context->businessService; }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<HttpServer> m_server;
};

void tst_ClassEntry::initTestCase()
{
    qRegisterMetaType<const ClassEntry *>();
    UISettings::soleInstance()->loadStrings(":/json/scripts/string-ch.json", "ch");
    UISettings::soleInstance()->setLanguage("ch");
}

void tst_ClassEntry::init()
{
    m_server = std::make_unique<HttpServer>();
    QVERIFY(m_server->listen());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appId = "app-7";
    m_context->setParameter("businessServerUrl", m_server->url().toString());
    m_context->businessService = new DefaultBusinessService(m_context.get());
    setUser(kTeacher);
}

void tst_ClassEntry::cleanup()
{
    m_context.reset();
    m_server.reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

void tst_ClassEntry::setUser(const char *json)
{
    UserManager::soleInstance->reset();
    m_context->currentUser
            = json ? UserManager::soleInstance->addSelf(QString::fromUtf8(json)) : nullptr;
}

void tst_ClassEntry::readsClassJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("experienceMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("charging");

    QTest::newRow("category-beats-scenario")
            << R"({"id":"1","category":"smallClass","scenario":"1vs1"})"
            << "smallClass" << 7 << 7 << 1 << "1" << false;
    QTest::newRow("empty-category") << R"({"id":"1","category":"","scenario":"1vs1"})"
                                    << "1vs1" << 0 << 0 << 1 << "1" << false;
    QTest::newRow("no-scenario") << R"({"id":"1"})"
                                 << "" << 3 << 3 << 1 << "1" << false;
    QTest::newRow("mode-9") << R"({"category":"9"})"
                            << "9" << 9 << 9 << 1 << "" << false;
    QTest::newRow("mode-12") << R"({"category":"12"})"
                             << "12" << 12 << 12 << 1 << "" << false;
    QTest::newRow("mode-negative") << R"({"category":"-1"})"
                                   << "-1" << 3 << 3 << 1 << "" << false;
    QTest::newRow("mode-word") << R"({"category":"abc"})"
                               << "abc" << 3 << 3 << 1 << "" << false;
    QTest::newRow("mode-capitals") << R"({"category":"SMALLCLASS"})"
                                   << "SMALLCLASS" << 3 << 7 << 1 << "" << false;
    QTest::newRow("status-3") << R"({"id":"1","status":3})"
                              << "" << 3 << 3 << 4 << "1" << false;
    QTest::newRow("status-5") << R"({"id":"1","status":5})"
                              << "" << 3 << 3 << 0 << "1" << false;
    QTest::newRow("light-weight-status") << R"({"id":"88","status":3,"institutionId":5})"
                                         << "" << 3 << 3 << 3 << "88_5" << false;
    QTest::newRow("experience-id") << R"({"id":"88","institutionId":5,"lessonType":2,"status":3})"
                                   << "" << 3 << 3 << 3 << "88" << false;
    QTest::newRow("charging-bool") << R"({"id":"1","chargingRoom":true})"
                                   << "" << 3 << 3 << 1 << "1" << true;
    QTest::newRow("charging-text") << R"({"id":"1","chargingRoom":"true"})"
                                   << "" << 3 << 3 << 1 << "1" << true;
    QTest::newRow("charging-one") << R"({"id":"1","chargingRoom":"1"})"
                                  << "" << 3 << 3 << 1 << "1" << false;
    QTest::newRow("not-json") << "{oops"
                              << "" << 3 << 3 << 1 << "" << false;
}

void tst_ClassEntry::readsClassJson()
{
    QFETCH(QString, json);
    // Without a user an experience lesson is read but not set up.
    setUser(nullptr);
    const ClassEntry entry(json);
    QTEST(entry.getScenario(), "scenario");
    QTEST(entry.getClassMode(), "mode");
    QTEST(entry.getExperienceLessonClassMode(), "experienceMode");
    QTEST(entry.status, "status");
    QTEST(entry.getClassId(), "classId");
    QTEST(entry.chargingRoom, "charging");
    QCOMPARE(entry.isValid(), !entry.id.isEmpty());
}

void tst_ClassEntry::readsTheRest()
{
    UserManager::soleInstance->setStudents({{{"id", "old"}}}, UserManager::OrderAsGiven);
    LogCapture log;
    ClassEntry entry(
            R"({"id":"88","roomid":"r88","institutionId":5,"status":2,"teacher_id":"","teacherId":"t9",)"
            R"("needLianMai":1,"is_speedClass":"true","record_mode":2,"lesson_slide_backup_url":["b1","b2"],)"
            R"("startTime":"2021-03-05 19:00:00","endTime":"2021-03-05 19:45:00",)"
            R"("actulstartTime":"","actualStartTime":"2021-03-05 19:01:00","command":"secret-cmd"})");
    QCOMPARE(entry.roomId, QString("r88"));
    QCOMPARE(entry.initialRoomId, QString("r88"));
    QCOMPARE(entry.teacherId, QString("t9"));
    QVERIFY(entry.needLianMai);
    QVERIFY(entry.isSpeedClass);
    QCOMPARE(entry.recordMode, 2);
    QCOMPARE(entry.command, QString("secret-cmd"));
    QCOMPARE(entry.backupSlideUrls, QStringList({"b1", "b2"}));
    QCOMPARE(entry.getClassTime(), QString("2021.3.5 19:00-19:45"));
    // No "students" in the JSON: the roster is emptied.
    QVERIFY(UserManager::soleInstance->getAllStudentId().isEmpty());
    QVERIFY(log.contains("ClassEntry::ClassEntry:"));
    QVERIFY(!log.contains("secret-cmd"));

    entry.setServerTime("2021-03-05 19:11:00");
    QCOMPARE(entry.elapsedSeconds, 600);
    entry.setServerTime("not a time");
    QCOMPARE(entry.elapsedSeconds, 600);

    const QDateTime start = QDateTime::fromString("2021-03-05 10:00:00", "yyyy-MM-dd hh:mm:ss");
    entry.setLocalStartTime(start, QDateTime::currentDateTime().addSecs(-30));
    QCOMPARE(entry.localStartTime, start.addSecs(30));
}

void tst_ClassEntry::experienceLessonSetUp_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("institutions");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("innerInstId");
    QTest::newRow("teacher") << QByteArray(kTeacher) << QByteArray(R"(["0","37"])")
                             << "体验教室：小班课" << 2 << "37";
    QTest::newRow("student") << QByteArray(kStudent) << QByteArray("[]") << "体验教室" << 1 << "0";
}

void tst_ClassEntry::experienceLessonSetUp()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, institutions);
    setUser(user.constData());
    m_server->route(
            "/user/iniinfo", 200, R"({"status":1,"data":{"institution":)" + institutions + "}}");
    UserManager::soleInstance->setStudents({{{"id", "old"}}}, UserManager::OrderAsGiven);
    LogCapture log;

    const ClassEntry entry(
            R"({"id":"e1","lessonType":2,"status":2,"category":"smallClass","title":"x"})");
    QTEST(entry.title, "title");
    QTEST(entry.status, "status");
    QTEST(m_context->getParameter("innerInstId"), "innerInstId");
    QVERIFY(UserManager::soleInstance->getAllStudentId().isEmpty());
    // The token travels encoded in the query, and never into the log.
    QCOMPARE(m_server->requests("/user/iniinfo")
                     .value(0)
                     .query.queryItemValue("token", QUrl::FullyDecoded),
             QString("t&k=1"));
    QVERIFY(!log.contains("t&k=1"));
}

void tst_ClassEntry::classAction_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("returned");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("hubSignals");
    QTest::addColumn<QString>("exception"); // "-": none
    QTest::addColumn<QString>("report");    // failure report extra, "": none

    QTest::newRow("start-ok")
            << true
            << QByteArray(R"({"status":"ok","time":"2021-03-05 19:00:05","data":{"status":1}})")
            << 0 << true << 0 << 2 << 1 << 1 << "-"
            << "";
    QTest::newRow("start-too-early")
            << true
            << QByteArray(
                       R"({"status":"fail","message":"lesson date > today","data":{"status":0}})")
            << 0 << true << 2 << 1 << 2 << 0 << "-"
            << "";
    QTest::newRow("start-refused-but-ongoing")
            << true << QByteArray(R"({"status":"fail","message":"no","data":{"status":1}})") << 0
            << true << 0 << 2 << 2 << 1 << "-"
            << "";
    QTest::newRow("start-network-error")
            << true << QByteArray() << 0 << false << 1 << 1 << 3 << 0 << ""
            << "neterr";
    QTest::newRow("start-timeout")
            << true << QByteArray("{}") << 5000 << true << 1 << 1 << 4 << 0 << "timeout"
            << "timeout";
    QTest::newRow("end-ok")
            << false
            << QByteArray(R"({"status":"ok","time":"2021-03-05 19:00:05","data":{"status":2}})")
            << 0 << true << 1 << 3 << 1 << 1 << "-"
            << "";
    QTest::newRow("end-refused-but-finished")
            << false << QByteArray(R"({"status":"fail","data":{"status":2}})") << 0 << true << 1
            << 3 << 2 << 1 << "-"
            << "";
    QTest::newRow("end-refused-without-status")
            << false << QByteArray(R"({"status":"fail","message":"busy"})") << 0 << true << 0 << 2
            << 2 << 0 << "-"
            << "";
    QTest::newRow("end-network-error")
            << false << QByteArray() << 0 << false << 0 << 2 << 3 << 0 << ""
            << "neterr";
    QTest::newRow("end-timeout") << false << QByteArray("{}") << 5000 << true << 0 << 2 << 4 << 0
                                 << "timeout"
                                 << "timeout";
}

void tst_ClassEntry::classAction()
{
    QFETCH(bool, starting);
    QFETCH(QByteArray, reply);
    QFETCH(int, delayMs);
    QFETCH(bool, reachable);
    QFETCH(QString, exception);
    QFETCH(QString, report);

    const QString path = starting ? "/quillmoor/class/start" : "/quillmoor/class/end";
    m_server->route(path, [reply, delayMs](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = reply;
        response.delayMs = delayMs;
        return response;
    });
    if (!reachable)
        m_context->setParameter("businessServerUrl", closedPortUrl());
    business()->setWaitScale(0.02);
    ReportRecorder reports;

    // The server numbers a waiting class 0 and an ongoing one 1.
    ClassEntry entry(QString(R"({"id":"c1","status":%1})").arg(starting ? 0 : 1));
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy hubSignal(hub,
                         starting ? &NotificationCenter::signal_classStarted
                                  : &NotificationCenter::signal_classEnd);
    QSignalSpy exceptions(&entry, &ClassEntry::signal_classActionException);
    int code = -7;
    const int returned = starting ? entry.start(code) : int(entry.end(code));

    QTEST(returned, "returned");
    QTEST(entry.status, "status");
    QTEST(code, "code");
    QTEST(int(hubSignal.count()), "hubSignals");
    QCOMPARE(exceptions.count(), exception == "-" ? 0 : 1);
    if (exception != "-")
        QCOMPARE(exceptions.first().first().toString(), exception);
    QList<QVariantList> failureReports;
    if (!report.isEmpty())
        failureReports.append({starting, 1, report});
    QCOMPARE(reports.arguments("ReportClassRoomInfo::reportClassOperateResult"), failureReports);
    const QVariantList operation{starting, starting ? "startclass" : "endclass"};
    QCOMPARE(reports.arguments("ReportClassRoomInfo::reportClassOperate"),
             QList<QVariantList>{operation});
    if (code == BSRC_OK) {
        const QDateTime replyTime
                = QDateTime::fromString("2021-03-05 19:00:05", "yyyy-MM-dd hh:mm:ss");
        QCOMPARE(starting ? entry.actualStartTime : entry.actualEndTime, replyTime);
        if (!starting)
            QCOMPARE(entry.endTime, replyTime);
    }
    if (reachable) {
        const HttpServer::Request request = m_server->requests(path).value(0);
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer t&k=1"));
        QCOMPARE(request.formField("app_id"), QByteArray("app-7"));
        QCOMPARE(request.formField("room_id"), QByteArray("c1"));
        QCOMPARE(request.formField("user_id"), QByteArray("t1"));
        QCOMPARE(request.formField("record_mode"), starting ? QByteArray("0") : QByteArray());
        QVERIFY(request.formField("trace_id").startsWith("win_1.6.4_"));
    }
}

// The start request names how the class is recorded, as the controller of the
// user's role says (here a teacher's client recording, 1), read at the start.
void tst_ClassEntry::startCarriesTheControllersRecordMode()
{
    m_server->route("/quillmoor/class/start", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = R"({"status":"ok","data":{"status":1}})";
        return response;
    });
    m_context->classController = new TeacherClassController;
    m_context->classController->setParent(m_context.get());
    m_context->setParameter("enableClientRecord", "true");

    ClassEntry entry(R"({"id":"c1","status":0})");
    int code = -7;
    entry.start(code);

    QCOMPARE(code, int(BSRC_OK));
    QCOMPARE(m_server->requests("/quillmoor/class/start").value(0).formField("record_mode"),
             QByteArray("1"));
}

void tst_ClassEntry::refusedWhenStateIsWrong_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<bool>("withUser");
    QTest::addColumn<QString>("errorCode"); // of the common error report, "": none
    QTest::newRow("start-ongoing") << true << 1 << true << "2";
    QTest::newRow("end-waiting") << false << 0 << true << "3";
    QTest::newRow("start-without-user") << true << 0 << false << "";
    QTest::newRow("end-without-user") << false << 1 << false << "";
}

void tst_ClassEntry::refusedWhenStateIsWrong()
{
    QFETCH(bool, starting);
    QFETCH(int, serverStatus);
    QFETCH(bool, withUser);
    QFETCH(QString, errorCode);
    if (!withUser)
        setUser(nullptr);
    ReportRecorder reports;
    ClassEntry entry(QString(R"({"id":"c1","status":%1})").arg(serverStatus));
    const int status = entry.status;
    int code = -7;
    const int returned = starting ? entry.start(code) : int(entry.end(code));

    QCOMPARE(returned, starting ? 1 : 0);
    QCOMPARE(code, -7);
    QCOMPARE(entry.status, status);
    QVERIFY(m_server->requests().isEmpty());
    const QString message
            = starting ? "start class but class state is wrong" : "end class but state is wrong";
    QList<QVariantList> errorReports;
    if (!errorCode.isEmpty())
        errorReports.append({"common", errorCode, message, ""});
    QCOMPARE(reports.arguments("ReportCommonLog::error"), errorReports);
}

void tst_ClassEntry::experienceLessonStartsAndEndsLocally()
{
    m_server->route("/user/iniinfo", 200, R"({"status":1,"data":{"institution":[]}})");
    RecordingChatView chat;
    m_context->chatWebView = &chat;
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy started(hub, &NotificationCenter::signal_classStarted);
    QSignalSpy ended(hub, &NotificationCenter::signal_classEnd);
    ClassEntry entry(R"({"id":"e1","lessonType":2,"status":1,"category":"1vs1"})");
    int code = -7;

    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(entry.start(code), 0);
    QCOMPARE(entry.status, 2);
    QVERIFY(entry.startTime >= before && entry.startTime <= QDateTime::currentDateTime());
    QCOMPARE(started.count(), 1);

    QVERIFY(entry.end(code));
    QCOMPARE(entry.status, 3);
    QVERIFY(entry.actualEndTime >= entry.startTime);
    QCOMPARE(entry.endTime, entry.actualEndTime);
    QCOMPARE(chat.notified, QList<const ClassEntry *>{&entry});
    QCOMPARE(ended.count(), 1);
    QCOMPARE(code, -7);
    QCOMPARE(m_server->requests().size(), 1); // the institution look-up only
}

void tst_ClassEntry::lightWeightClassGoesThroughThePage()
{
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy startRequests(hub, &NotificationCenter::signal_startClassReq);
    QSignalSpy started(hub, &NotificationCenter::signal_classStarted);
    QSignalSpy startFailed(hub, &NotificationCenter::signal_startClassFailed);
    QSignalSpy endRequests(hub, &NotificationCenter::signal_endClassReq);
    QSignalSpy ended(hub, &NotificationCenter::signal_classEnd);
    ClassEntry entry(R"({"id":"88","institutionId":5,"status":1})");
    int code = 0;

    QCOMPARE(entry.start(code), 0);
    QCOMPARE(code, 1);
    QCOMPARE(entry.start(code), 0); // a retry must not answer twice
    QCOMPARE(startRequests.count(), 2);
    Q_EMIT hub->signal_lightweight_startClassResponse("88", false, "busy");
    QCOMPARE(startFailed.count(), 1);
    QCOMPARE(startFailed.first().at(1).toString(), QString("busy"));
    Q_EMIT hub->signal_lightweight_startClassResponse("88_5", true, QString());
    QCOMPARE(entry.status, 1);
    Q_EMIT hub->signal_lightweight_startClassResponse("88", true, QString());
    Q_EMIT hub->signal_lightweight_startClassResponse("88", true, QString());
    QCOMPARE(entry.status, 2);
    QCOMPARE(started.count(), 1);

    code = 0;
    QVERIFY(entry.end(code));
    QCOMPARE(code, 1);
    QCOMPARE(endRequests.count(), 1);
    Q_EMIT hub->sinnal_lightweight_endClassResponse("88", true, QString());
    QCOMPARE(entry.status, 3);
    QCOMPARE(ended.count(), 1);
    QVERIFY(m_server->requests().isEmpty());
}

void tst_ClassEntry::asynchronousResultsOfThisClassOnly()
{
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy started(hub, &NotificationCenter::signal_classStarted);
    QSignalSpy updated(hub, &NotificationCenter::signal_classStatusUpdated);
    ClassEntry entry(R"({"id":"c1","status":0})");
    QSignalSpy exceptions(&entry, &ClassEntry::signal_classActionException);

    ClassStatusResult result;
    result.type = BSRC_OK;
    result.action = "start";
    result.status = 2;
    result.appId = "other-app";
    result.roomId = "c1";
    Q_EMIT business()->signal_startClassResult(result);
    result.appId = "app-7";
    result.roomId = "c2";
    Q_EMIT business()->signal_startClassResult(result);
    QCOMPARE(entry.status, 1);
    result.roomId = "c1";
    Q_EMIT business()->signal_startClassResult(result);
    QCOMPARE(entry.status, 2);
    QCOMPARE(started.count(), 1);

    result.status = 3;
    result.actualStartTime = QDateTime::fromString("2021-03-05 19:00:00", "yyyy-MM-dd hh:mm:ss");
    result.time = result.actualStartTime.addSecs(90);
    result.endTime = result.time;
    Q_EMIT business()->signal_classStatusResult(result);
    QCOMPARE(entry.status, 3);
    QCOMPARE(entry.elapsedSeconds, 90);
    QCOMPARE(entry.endTime, result.time);
    QCOMPARE(updated.count(), 1);
    Q_EMIT business()->signal_classStatusResult(result);
    QCOMPARE(updated.count(), 1);

    result.type = BSRC_NETWORK_ERROR;
    result.message = "down";
    Q_EMIT business()->signal_classStatusResult(result);
    QCOMPARE(exceptions.count(), 1);
    QCOMPARE(entry.status, 3);
}

QTEST_MAIN(tst_ClassEntry)
#include "tst_classentry.moc"
