#include "adapter/defaultbusinessservice.h"
#include "adapter/hosturlcenter.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "utils/utility.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

using BusinessReplies::Fields;

namespace {

const QString kToken = QStringLiteral("life-SECRET-token");
const QString kNewToken = QStringLiteral("NEW-SECRET-token");
const QString kPassword = QStringLiteral("pass-SECRET-word");
const QString kBusinessKey = QStringLiteral("businessServerUrl");
const QByteArray kRecordOk = R"({"status":"ok","message":"","time":"2024-01-02 03:04:05",)"
                             R"("data":{"id":"c1","status":1}})";
const QByteArray kRecordRefused = R"({"status":"no","message":"busy"})";
const int kSilentMs = 10 * 60 * 1000;

QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

JoinRoomInfo joinInfo(const QString &roomType = QStringLiteral("2"))
{
    return {"1001",
            "e7",
            "r9",
            "Room",
            roomType,
            "42",
            "student",
            "2024-01-02 03:00:00",
            "2024-01-02 04:00:00",
            kToken};
}

} // namespace

// The class entry and class life calls against a business server on the
// loopback, and their local answers in the isolated test mode.
class tst_DefaultBusinessServiceClassLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void recordCallForms_data();
    void recordCallForms();
    void recordCallFailures_data();
    void recordCallFailures();
    void lightWeightCalls_data();
    void lightWeightCalls();
    void leaveSendsNothing();
    void isolatedAnswers_data();
    void isolatedAnswers();
    void isolatedJoinStudents_data();
    void isolatedJoinStudents();
    void isolatedClassStatus_data();
    void isolatedClassStatus();
    void tokenRefresh_data();
    void tokenRefresh();
    void innerInstitutionIds_data();
    void innerInstitutionIds();
    void demonstrationLogin_data();
    void demonstrationLogin();

private:
    HttpServer &server() { return m_bed.server(); }
    // Runs one of the record calls by name; the result's type.
    int callRecord(const QString &call, int timeoutSeconds);
    void answer(const QString &path, const QByteArray &body, int delayMs = 0);
    ClassEntry *setCurrentClass(const QString &teacherId, int status);

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    DefaultBusinessService *m_service = nullptr;
};

void tst_DefaultBusinessServiceClassLife::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_DefaultBusinessServiceClassLife::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_service = m_bed.service();
}

void tst_DefaultBusinessServiceClassLife::cleanup()
{
    gShowDetailLog = false;
}

void tst_DefaultBusinessServiceClassLife::cleanupTestCase()
{
    // Neither tokens, nor the password, nor the bodies of the token refresh
    // and of the demonstration login reached a log line.
    QCOMPARE(m_bed.finish({kToken, kNewToken, kPassword, QStringLiteral("demo-body")}),
             QStringList());
}

int tst_DefaultBusinessServiceClassLife::callRecord(const QString &call, int timeoutSeconds)
{
    if (call == "login")
        return m_service->login({"1001", "42", "Ann", "student", kToken, "3600"}, timeoutSeconds)
                .type;
    if (call == "join")
        return m_service->joinClassRoom(joinInfo(), timeoutSeconds).type;
    if (call == "join-untyped")
        return m_service->joinClassRoom(joinInfo(QString()), timeoutSeconds).type;
    if (call == "start")
        return m_service->startClass("1001", "42", "r9", 1, kToken).type;
    if (call == "end")
        return m_service->endClass("1001", "42", "r9", kToken).type;
    return m_service->getClassStatus("1001", "r9", kToken).type;
}

void tst_DefaultBusinessServiceClassLife::answer(const QString &path,
                                                 const QByteArray &body,
                                                 int delayMs)
{
    server().route(path, [body, delayMs](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = body;
        response.delayMs = delayMs;
        return response;
    });
}

ClassEntry *tst_DefaultBusinessServiceClassLife::setCurrentClass(const QString &teacherId,
                                                                 int status)
{
    // The context owns its current class.
    auto *entry = new ClassEntry(QStringLiteral("{}"));
    entry->teacherId = teacherId;
    entry->teacherName = QStringLiteral("Teacher");
    entry->status = status;
    m_context->currentClass = entry;
    return entry;
}

void tst_DefaultBusinessServiceClassLife::recordCallForms_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("bearer");

    const QString version = QStringLiteral("3.2.1");
    QTest::newRow("login") << "login"
                           << "/quillmoor/user/login"
                           << Fields{{"access_token", kToken},
                                     {"user_id", "42"},
                                     {"expires_in", "3600"},
                                     {"app_id", "1001"},
                                     {"version", version}}
                           << false;
    const Fields join = {{"app_id", "1001"},
                         {"id", "e7"},
                         {"room_id", "r9"},
                         {"type", "2"},
                         {"room_name", "Room"},
                         {"user_type", "student"},
                         {"user_id", "42"},
                         {"start_time", "2024-01-02 03:00:00"},
                         {"end_time", "2024-01-02 04:00:00"},
                         {"version", version}};
    QTest::newRow("join") << "join"
                          << "/quillmoor/class/join" << join << true;
    Fields untyped = join;
    untyped[3].second = QStringLiteral("1");
    QTest::newRow("join-empty-type-is-1") << "join-untyped"
                                          << "/quillmoor/class/join" << untyped << true;
    QTest::newRow("start") << "start"
                           << "/quillmoor/class/start"
                           << Fields{{"app_id", "1001"},
                                     {"room_id", "r9"},
                                     {"user_id", "42"},
                                     {"record_mode", "1"},
                                     {"version", version}}
                           << true;
    QTest::newRow("end") << "end"
                         << "/quillmoor/class/end"
                         << Fields{{"app_id", "1001"},
                                   {"room_id", "r9"},
                                   {"user_id", "42"},
                                   {"version", version}}
                         << true;
    QTest::newRow("status") << "status"
                            << "/quillmoor/class/info"
                            << Fields{{"app_id", "1001"}, {"room_id", "r9"}, {"version", version}}
                            << true;
}

void tst_DefaultBusinessServiceClassLife::recordCallForms()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(Fields, fields);
    QFETCH(bool, bearer);
    answer(path, kRecordOk);

    QCOMPARE(callRecord(call, 10), int(BSRC_OK));

    const auto requests = server().requests(path);
    QCOMPARE(requests.size(), 1);
    Fields sent = BusinessReplies::formFields(requests.first());
    QCOMPARE(sent.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(sent, fields);
    QCOMPARE(requests.first().headers.value("authorization"),
             bearer ? "Bearer " + kToken.toUtf8() : QByteArray());
}

void tst_DefaultBusinessServiceClassLife::recordCallFailures_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("switched");

    const struct
    {
        const char *call;
        const char *path;
        bool switches;
    } calls[] = {{"login", "/quillmoor/user/login", false},
                 {"join", "/quillmoor/class/join", true},
                 {"start", "/quillmoor/class/start", true},
                 {"end", "/quillmoor/class/end", true},
                 {"status", "/quillmoor/class/info", false}};
    for (const auto &c : calls) {
        QTest::addRow("%s-no-reply", c.call)
                << c.call << c.path << "silent" << int(BSRC_TIMEOUT) << c.switches;
        QTest::addRow("%s-refused", c.call)
                << c.call << c.path << "refused" << int(BSRC_SERVER_ERROR) << false;
    }
    QTest::newRow("join-closed-port") << "join"
                                      << "/quillmoor/class/join"
                                      << "closed" << int(BSRC_NETWORK_ERROR) << true;
    QTest::newRow("status-closed-port") << "status"
                                        << "/quillmoor/class/info"
                                        << "closed" << int(BSRC_NETWORK_ERROR) << false;
}

void tst_DefaultBusinessServiceClassLife::recordCallFailures()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QString, failure);
    QFETCH(int, type);
    QFETCH(bool, switched);
    // A silent server is waited for 50 ms (the callers' 1 s scaled); an
    // answer or a refused connection gets the whole 5 s, so that a loaded
    // machine's slow reply is not taken for silence.
    const bool silent = failure == "silent";
    m_service->setWaitScale(silent ? 0.05 : 1.0);
    if (failure == "closed")
        m_context->setParameter(kBusinessKey, closedPortUrl());
    answer(path, kRecordRefused, silent ? kSilentMs : 0);

    QCOMPARE(callRecord(call, silent ? 1 : 5), type);

    QCOMPARE(HostUrlCenter::instance()->isSelectBackUpUrl(kBusinessKey), switched);
}

void tst_DefaultBusinessServiceClassLife::lightWeightCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("logged");

    for (const char *call : {"join", "institution"}) {
        QTest::addRow("%s-answered", call) << call << "" << int(BSRC_OK) << "-- ret:";
        QTest::addRow("%s-no-reply", call) << call << "silent" << int(BSRC_TIMEOUT) << "";
    }
    QTest::newRow("join-closed-port") << "join"
                                      << "closed" << int(BSRC_NETWORK_ERROR) << "-- net error";
    QTest::newRow("institution-closed-port")
            << "institution"
            << "closed" << int(BSRC_NETWORK_ERROR) << "--  net error";
}

void tst_DefaultBusinessServiceClassLife::lightWeightCalls()
{
    QFETCH(QString, call);
    QFETCH(QString, failure);
    QFETCH(int, type);
    QFETCH(QString, logged);
    m_service->setWaitScale(0.05);
    if (failure == "closed")
        m_context->setParameter(kBusinessKey, closedPortUrl());
    const int delayMs = failure == "silent" ? kSilentMs : 0;
    answer("/institution/get/sdk",
           R"({"status":"ok","data":{"institution_id":55,"lesson_type":2,"sdk_type":"trtc"}})",
           delayMs);
    answer("/institution/get/model", R"({"status":"ok","data":{"id":55,"join_mode":2}})", delayMs);
    m_bed.log().clear();

    Fields expected;
    QString path;
    int resultType = 0;
    if (call == "join") {
        path = QStringLiteral("/institution/get/sdk");
        resultType = m_service->joinLightWeightClassRoom(joinInfo(), 1).type;
        expected = {{"institution_id", "1001"},
                    {"user_id", "42"},
                    {"lesson_id", "e7"},
                    {"lesson_type", "2"},
                    {"third_token", kToken}};
    } else {
        path = QStringLiteral("/institution/get/model");
        resultType = m_service->getInstitutionInfo({55, "42", 8, 2, kToken}, 1).type;
        expected = {{"institution_id", "55"},
                    {"user_id", "42"},
                    {"lesson_id", "8"},
                    {"lesson_type", "2"},
                    {"third_token", kToken}};
    }

    QCOMPARE(resultType, type);
    if (!logged.isEmpty())
        QVERIFY(m_bed.log().contains(logged));
    // Neither call switches the line.
    QVERIFY(!HostUrlCenter::instance()->isSelectBackUpUrl(kBusinessKey));
    if (failure == "closed")
        return;
    const auto request = server().requests(path).value(0);
    QVERIFY(!request.headers.contains("authorization"));
    Fields sent = BusinessReplies::formFields(request);
    QCOMPARE(sent.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(sent, expected);
}

void tst_DefaultBusinessServiceClassLife::leaveSendsNothing()
{
    QCOMPARE(m_service->leaveClassRoom("1001", "42", "r9"), 1);
    QVERIFY(server().requests().isEmpty());
}

void tst_DefaultBusinessServiceClassLife::isolatedAnswers_data()
{
    QTest::addColumn<QString>("call");

    for (const char *call : {"login", "start", "end", "light-join", "institution"})
        QTest::newRow(call) << call;
}

void tst_DefaultBusinessServiceClassLife::isolatedAnswers()
{
    QFETCH(QString, call);
    m_context->setParameter("startMode", "testisolated");
    m_context->streamService = QStringLiteral("trtc");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    if (call == "login") {
        const ResultStatus status
                = m_service->login({"1001", "42", "A", "student", kToken, "1"}, 10);
        QCOMPARE(status.type, int(BSRC_OK));
        QVERIFY(status.time >= before);
    } else if (call == "start" || call == "end") {
        const ClassActionResult result
                = call == "start" ? m_service->startClass("1001", "42", "r9", 1, kToken)
                                  : m_service->endClass("1001", "42", "r9", kToken);
        QCOMPARE(result.type, int(BSRC_OK));
        QCOMPARE(result.action, call);
        QCOMPARE(result.appId, QStringLiteral("1001"));
        QCOMPARE(result.roomId, QStringLiteral("r9"));
        QCOMPARE(result.status, call == "start" ? 2 : 3);
        QVERIFY(result.time >= before);
    } else if (call == "light-join") {
        const LightWeightClassStatusResult result
                = m_service->joinLightWeightClassRoom(joinInfo(), 10);
        QCOMPARE(result.type, int(BSRC_OK));
        QCOMPARE(result.institutionId, 1001);
        QCOMPARE(result.lessonType, 0);
        QCOMPARE(result.sdkType, QStringLiteral("trtc"));
    } else {
        const InstitutionInfoResult result
                = m_service->getInstitutionInfo({55, "42", 8, 2, kToken}, 10);
        // The local answer keeps the type of a new record.
        QCOMPARE(result.type, int(BSRC_NETWORK_ERROR));
        QCOMPARE(result.id, 55);
        QCOMPARE(result.joinMode, 1);
    }
    QVERIFY(server().requests().isEmpty());
}

void tst_DefaultBusinessServiceClassLife::isolatedJoinStudents_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("teacherId");
    QTest::addColumn<QStringList>("students");

    QStringList after1000;
    QStringList fromZero;
    for (int n = 1; n <= 16; ++n) {
        after1000 << QString::number(1000 + n);
        fromZero << QString::number(n);
    }
    QTest::newRow("small-class") << int(AppModeSmallClass) << "1000" << after1000;
    QTest::newRow("teacher-id-not-a-number") << int(AppModeSmallClass) << "t1" << fromZero;
    QTest::newRow("one-to-one") << int(AppMode1vs1) << "1000" << QStringList();
}

void tst_DefaultBusinessServiceClassLife::isolatedJoinStudents()
{
    QFETCH(int, appMode);
    QFETCH(QString, teacherId);
    QFETCH(QStringList, students);
    m_context->setParameter("startMode", "testisolated");
    m_context->setParameter("scenario", "small");
    m_context->streamService = QStringLiteral("zego");
    setCurrentClass(teacherId, 2);
    // After the class, whose scenario sets a mode of its own.
    m_context->appMode = appMode;

    const ClassStatusResult result = m_service->joinClassRoom(joinInfo(), 10);

    QCOMPARE(result.type, int(BSRC_OK));
    QCOMPARE(result.id, QStringLiteral("e7"));
    QCOMPARE(result.roomId, QStringLiteral("r9"));
    QCOMPARE(result.status, 2);
    QCOMPARE(result.teacherId, teacherId);
    QCOMPARE(result.category, QStringLiteral("small"));
    QCOMPARE(result.sdkType, QStringLiteral("zego"));
    QCOMPARE(result.action, QString());
    QStringList ids;
    for (const QVariantMap &student : result.students) {
        QCOMPARE(student.value("name"), student.value("id"));
        ids << student.value("id").toString();
    }
    QCOMPARE(ids, students);
    QVERIFY(server().requests().isEmpty());
}

void tst_DefaultBusinessServiceClassLife::isolatedClassStatus_data()
{
    QTest::addColumn<int>("classStatus");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ended");

    QTest::newRow("no-current-class") << -1 << 1 << false;
    QTest::newRow("status-unknown") << 0 << 1 << false;
    QTest::newRow("ongoing") << 2 << 2 << false;
    QTest::newRow("finished") << 3 << 3 << true;
}

void tst_DefaultBusinessServiceClassLife::isolatedClassStatus()
{
    QFETCH(int, classStatus);
    QFETCH(int, status);
    QFETCH(bool, ended);
    m_context->setParameter("startMode", "testisolated");
    if (classStatus >= 0)
        setCurrentClass("1000", classStatus);

    const ClassStatusResult result = m_service->getClassStatus("1001", "r9", kToken);

    QCOMPARE(result.type, int(BSRC_OK));
    QCOMPARE(result.status, status);
    QCOMPARE(result.endTime.isValid(), ended);
    QVERIFY(!result.time.isValid());
    QVERIFY(server().requests().isEmpty());
}

void tst_DefaultBusinessServiceClassLife::tokenRefresh_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("refreshed");

    const QByteArray token = kNewToken.toUtf8();
    QTest::newRow("status-text") << R"({"status":"1","data":{"token":")" + token + "\"}}" << true;
    QTest::newRow("status-number") << R"({"status":1,"data":{"token":")" + token + "\"}}" << true;
    QTest::newRow("no-token") << QByteArray(R"({"status":1,"data":{}})") << false;
    QTest::newRow("empty-token") << QByteArray(R"({"status":1,"data":{"token":""}})") << false;
    QTest::newRow("refused") << R"({"status":0,"data":{"token":")" + token + "\"}}" << false;
    QTest::newRow("unreadable") << "<" + token << false;
    QTest::newRow("closed-port") << QByteArray() << false;
}

void tst_DefaultBusinessServiceClassLife::tokenRefresh()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, refreshed);
    if (reply.isEmpty())
        m_context->setParameter(kBusinessKey, closedPortUrl());
    answer("/user/refreshtoken", reply);
    QString token = kToken;

    QCOMPARE(m_service->updateToken(token), refreshed);

    QCOMPARE(token, refreshed ? kNewToken : kToken);
    if (reply.isEmpty())
        return;
    const auto request = server().requests("/user/refreshtoken").value(0);
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(BusinessReplies::formFields(request).value(0),
             qMakePair(QStringLiteral("version"), QStringLiteral("3.2.1")));
}

void tst_DefaultBusinessServiceClassLife::innerInstitutionIds_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("number-and-text")
            << QByteArray(R"({"status":1,"data":{"institution":[12,"34"]}})")
            << QStringList{"12", "34"};
    QTest::newRow("empty-data") << QByteArray(R"({"status":1,"data":""})") << QStringList();
    QTest::newRow("refused") << QByteArray(R"({"status":0,"data":{"institution":[12]}})")
                             << QStringList();
}

void tst_DefaultBusinessServiceClassLife::innerInstitutionIds()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, ids);
    answer("/user/iniinfo", reply);
    // A token that would add a parameter of its own if it went in raw.
    const QString token = kToken + "&user=x";

    QCOMPARE(m_service->requestInnerInstId(token, 10), ids);

    const auto request = server().requests("/user/iniinfo").value(0);
    QCOMPARE(request.query.queryItemValue("token", QUrl::FullyDecoded), token);
    QCOMPARE(request.query.queryItems().size(), 2);
    QVERIFY(!request.headers.contains("authorization"));
}

void tst_DefaultBusinessServiceClassLife::demonstrationLogin_data()
{
    QTest::addColumn<bool>("testEnvironment");
    QTest::addColumn<QString>("reached");

    QTest::newRow("test-environment") << true << "/test/pc/student/auth";
    QTest::newRow("production") << false << "/prod/pc/student/auth";
    QTest::newRow("closed-port") << true << "";
}

void tst_DefaultBusinessServiceClassLife::demonstrationLogin()
{
    QFETCH(bool, testEnvironment);
    QFETCH(QString, reached);
    gShowDetailLog = testEnvironment;
    m_context->setParameter("demoApiTestUrl",
                            reached.isEmpty() ? closedPortUrl()
                                              : m_bed.tls().url("/test").toString());
    m_context->setParameter("demoApiUrl", m_bed.tls().url("/prod").toString());
    for (const char *path : {"/test/pc/student/auth", "/prod/pc/student/auth"})
        m_bed.tls().route(path, 200, R"({"token":"demo-body"})");
    QString reply = QStringLiteral("before");
    m_bed.log().clear();

    QCOMPARE(m_service->simulateLogin("5550100", kPassword, reply), !reached.isEmpty());

    if (reached.isEmpty()) {
        QCOMPARE(reply, QStringLiteral("before"));
        QCOMPARE(m_bed.log().count("simulateLogin-neterror:1"), 1);
        return;
    }
    QCOMPARE(reply, QStringLiteral(R"({"token":"demo-body"})"));
    QCOMPARE(m_bed.tls().requests().size(), 1);
    const HttpServer::Request request = m_bed.tls().requests().first();
    QCOMPARE(request.path, reached);
    QVERIFY(!request.headers.contains("authorization"));
    Fields sent = BusinessReplies::formFields(request);
    QCOMPARE(sent.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(sent,
             (Fields{{"country_id", "44"},
                     {"lang", "zh"},
                     {"password", kPassword},
                     {"role", "student"},
                     {"telephone", "5550100"}}));
    QCOMPARE(m_bed.log().count("Demo:simulateLogin:api:" + m_bed.tls().url(reached).toString()), 1);
}

QTEST_MAIN(tst_DefaultBusinessServiceClassLife)
#include "tst_defaultbusinessservice_classlife.moc"
