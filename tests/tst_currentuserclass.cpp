#include "adapter/defaultbusinessservice.h"
#include "adapter/streamcontext.h"
#include "businessreplies.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "plugins/lightweight/lightweightplugincontext.h"
#include "utils/utility.h"

#include <QtTest>

#include <memory>

// The current user and class, the app mode and the cloud configuration,
// against a business server on the loopback.
class tst_CurrentUserClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void appModeTable_data();
    void appModeTable();
    void smallClassMaximum_data();
    void smallClassMaximum();
    void userSetSignalsInOrder();
    void controllerByRole_data();
    void controllerByRole();
    void userUnchangedWhileClassSet();
    void emptyUserClears();
    void userConfigKeepsThreeKeys();
    void userConfigRequest();
    void unparsedUserIsNeitherSetNorRemembered_data();
    void unparsedUserIsNeitherSetNorRemembered();
    void recordAddresses_data();
    void recordAddresses();
    void engineOptions_data();
    void engineOptions();
    void nextClassDropsOldKeys();
    void largeClassAsksForLines();
    void classObjects_data();
    void classObjects();
    void userFromClassRecord_data();
    void userFromClassRecord();
    void classSignalOnlyAfterConfig();
    void classWithoutControllerDoesNotCrash();
    void appIdArgument_data();
    void appIdArgument();
    void rejoinFailureDropsClass();
    void podiumRule_data();
    void podiumRule();
    void serverTime();

private:
    void setUser(const QString &type, const QString &id = QStringLiteral("u1"));
    void setClass(const QString &json);
    QString classJson(const QString &scenario) const;

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    QJsonObject m_userReply;
    QJsonObject m_classReply;
    bool m_classRefused = false;
};

void tst_CurrentUserClass::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.route("/service/ini/user", [this](const HttpServer::Request &) {
        return HttpServer::Response{200, BusinessReplies::ok(m_userReply), {}, 0};
    });
    const auto classConfig = [this](const HttpServer::Request &) {
        return HttpServer::Response{200,
                                    m_classRefused ? BusinessReplies::failed()
                                                   : BusinessReplies::ok(m_classReply),
                                    {},
                                    0};
    };
    m_server.route("/service/ini/class", classConfig);
    m_server.route("/service/large/lines", classConfig);
    m_server.route(
            "/user/iniinfo", 200, BusinessReplies::ok({{"institution", QJsonArray{0, 77, 78}}}));
}

void tst_CurrentUserClass::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->appId = QStringLiteral("app-1");
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_userReply = {{"businessServerUrl", m_server.url().toString()}};
    m_classReply = {{"streamService", "zego"}};
    m_classRefused = false;
    m_server.clearRequests();
}

void tst_CurrentUserClass::cleanup()
{
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_CurrentUserClass::setUser(const QString &type, const QString &id)
{
    m_context->setCurrentUser(
            QStringLiteral(R"({"id":"%1","name":"N","type":"%2","token":"tok"})").arg(id, type));
}

void tst_CurrentUserClass::setClass(const QString &json)
{
    m_context->setCurrentClass(json);
}

QString tst_CurrentUserClass::classJson(const QString &scenario) const
{
    return QStringLiteral(R"({"id":"c1","category":"%1","teacher_id":"t9"})").arg(scenario);
}

void tst_CurrentUserClass::appModeTable_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("streams");
    QTest::newRow("3") << "3" << 2 << 6;
    QTest::newRow("1vsN") << "1vsN" << 2 << 6;
    QTest::newRow("7") << "7" << 4 << 49;
    QTest::newRow("smallClass") << "smallClass" << 4 << 49;
    QTest::newRow("2") << "2" << 3 << 0;
    QTest::newRow("largeClass") << "largeClass" << 3 << 0;
    QTest::newRow("IBL") << "IBL" << 1000 << 0;
    QTest::newRow("ibl") << "ibl" << 1 << 1;
    QTest::newRow("9") << "9" << 4 << 7;
    QTest::newRow("largeGroupClass") << "largeGroupClass" << 4 << 7;
    QTest::newRow("empty") << "" << 1 << 1;
}

void tst_CurrentUserClass::appModeTable()
{
    QFETCH(QString, scenario);
    QFETCH(int, appMode);
    QFETCH(int, streams);
    StreamContext::maxStreamNum = -1;
    m_context->setAppModeByScenario(scenario);
    QCOMPARE(m_context->appMode, appMode);
    QCOMPARE(StreamContext::maxStreamNum, streams);
}

void tst_CurrentUserClass::smallClassMaximum_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("expected");
    QTest::newRow("large-group-default") << "largeGroupClass"
                                         << "" << 200;
    QTest::newRow("large-group-configured") << "largeGroupClass"
                                            << "30" << 30;
    QTest::newRow("large-group-not-a-number") << "largeGroupClass"
                                              << "many" << 200;
    QTest::newRow("all") << "all"
                         << "30" << 49;
}

void tst_CurrentUserClass::smallClassMaximum()
{
    QFETCH(QString, mode);
    QFETCH(QString, configured);
    QFETCH(int, expected);
    m_context->setParameter(QStringLiteral("smallClassMode"), mode);
    if (!configured.isEmpty())
        m_context->setParameter(QStringLiteral("smallClassMaxStudent"), configured);
    QCOMPARE(m_context->getSmallClassMaxStudentNumber(), expected);
}

void tst_CurrentUserClass::userSetSignalsInOrder()
{
    QStringList events;
    QObject receiver;
    connect(m_context.get(), &ClientContext::signal_currentUserSet, &receiver, [&] {
        events << "currentUserSet";
    });
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_userLogin,
            &receiver,
            [&](const QString &id) { events << "userLogin:" + id; });
    setUser(QStringLiteral("teacher"), QStringLiteral("t1"));
    QCOMPARE(events, (QStringList{"currentUserSet", "userLogin:t1"}));
    QCOMPARE(m_context->currentUser->id, QStringLiteral("t1"));
    QCOMPARE(StreamContext::userId, QStringLiteral("t1"));
    QVERIFY(m_context->getLocalData("user").contains("\"t1\""));
}

void tst_CurrentUserClass::controllerByRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<bool>("teacher");
    QTest::newRow("teacher") << "teacher"
                             << "teacher" << true;
    QTest::newRow("student") << "student"
                             << "student" << false;
    QTest::newRow("assistant") << "assistant"
                               << "assistant" << false;
    QTest::newRow("capital-teacher") << "Teacher"
                                     << "" << false;
}

void tst_CurrentUserClass::controllerByRole()
{
    QFETCH(QString, type);
    QFETCH(QString, controller);
    QFETCH(bool, teacher);
    LogCapture log;
    setUser(type);
    QVERIFY(m_context->currentUser);
    ClassController *made = m_context->classController;
    QString kind;
    if (dynamic_cast<TeacherClassController *>(made))
        kind = "teacher";
    else if (dynamic_cast<AssistantClassController *>(made))
        kind = "assistant";
    else if (dynamic_cast<StudentClassController *>(made))
        kind = "student";
    QCOMPARE(kind, controller);
    QCOMPARE(log.contains("setCurrentUser-not-set-classController"), controller.isEmpty());
    QCOMPARE(getSerializationCenter()->isTeacher(), teacher);
}

void tst_CurrentUserClass::userUnchangedWhileClassSet()
{
    setUser(QStringLiteral("student"));
    setClass(classJson("1vsN"));
    QVERIFY(m_context->currentClass);
    QSignalSpy userSet(m_context.get(), &ClientContext::signal_currentUserSet);
    LogCapture log;
    setUser(QStringLiteral("teacher"), QStringLiteral("u2"));
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
    QVERIFY(log.contains("-- current classroom not exit"));
    QCOMPARE(userSet.size(), 0);
}

void tst_CurrentUserClass::emptyUserClears()
{
    setUser(QStringLiteral("student"));
    m_context->setCurrentUser(QString());
    QVERIFY(!m_context->currentUser);
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
    m_context->updateAndSaveUserInfo();
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
}

// Only three keys of the user configuration reach the table, and the next
// reply removes every key of the previous one, whoever put it there.
void tst_CurrentUserClass::userConfigKeepsThreeKeys()
{
    m_context->setParameter(QStringLiteral("x"), QStringLiteral("from-app-ini"));
    m_userReply = {{"businessServerUrl", m_server.url().toString()},
                   {"reportServerUrl", "http://r/"},
                   {"x", "y"}};
    setUser(QStringLiteral("student"));
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->getParameter("reportServerUrl"), QStringLiteral("http://r/"));
    QCOMPARE(m_context->getParameter("x"), QStringLiteral("from-app-ini"));

    m_userReply = {{"reportServerUrl", "http://r2/"}, {"x", "z"}};
    QSignalSpy userSet(m_context.get(), &ClientContext::signal_currentUserSet);
    LogCapture log;
    const QString secondUser = R"({"id":"u2","type":"student","token":"tok2"})";
    m_context->setCurrentUser(secondUser);
    for (const char *key : {"businessServerUrl", "reportServerUrl", "x"})
        QVERIFY2(!m_context->parameters.contains(QString::fromLatin1(key)), key);
    QVERIFY(log.contains("ClientContext::fetchCurrentUserConfigParams: businessServerUrl lost"));
    QVERIFY(log.contains("--failed to fetch current user config params"));
    QVERIFY(!m_context->currentUser);
    // A user whose sign-in failed is not remembered for the next start.
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
    QCOMPARE(userSet.size(), 0);
}

void tst_CurrentUserClass::unparsedUserIsNeitherSetNorRemembered_data()
{
    QTest::addColumn<QString>("userJson");
    QTest::newRow("not-json") << "{\"id\":\"u1\",";
    QTest::newRow("not-an-object") << "[\"u1\"]";
    QTest::newRow("no-id") << R"({"name":"N","type":"student","token":"tok"})";
}

void tst_CurrentUserClass::unparsedUserIsNeitherSetNorRemembered()
{
    QFETCH(QString, userJson);
    setUser(QStringLiteral("student"));
    m_server.clearRequests();

    LogCapture log;
    m_context->setCurrentUser(userJson);
    QVERIFY(!m_context->currentUser);
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
    QVERIFY(m_server.requests("/service/ini/user").isEmpty());
    QVERIFY(log.contains("--user record does not parse, no user set"));

    m_context->updateCurrentUserInfo(userJson);
    QVERIFY(!m_context->currentUser);
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
}

void tst_CurrentUserClass::userConfigRequest()
{
    setUser(QStringLiteral("teacher"), QStringLiteral("t1"));
    const auto requests = m_server.requests("/service/ini/user");
    QCOMPARE(requests.size(), 1);
    const HttpServer::Request &request = requests.first();
    QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok"));
    const BusinessReplies::Fields fields = BusinessReplies::formFields(request);
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    QCOMPARE(names,
             (QStringList{"client_type",
                          "app_id",
                          "user_id",
                          "user_type",
                          "lang",
                          "version",
                          "sign",
                          "trace_id"}));
    QCOMPARE(BusinessReplies::field(request, "app_id"), QStringLiteral("app-1"));
    QCOMPARE(BusinessReplies::field(request, "user_type"), QStringLiteral("teacher"));
    QCOMPARE(BusinessReplies::field(request, "lang"), QStringLiteral("en"));
    const QString params
            = "app_id=app-1&client_type=windows&lang=en&user_id=t1&user_type=teacher&version=1.6.4";
    QCOMPARE(BusinessReplies::field(request, "sign"), computeMD5(computeMD5(params)));
    QVERIFY(QRegularExpression("^win_1\\.6\\.4_\\d{16}$")
                    .match(BusinessReplies::field(request, "trace_id"))
                    .hasMatch());
}

void tst_CurrentUserClass::recordAddresses_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single-only") << QJsonObject{{"recordServerUrl", "A"}} << "A";
    QTest::newRow("joined") << QJsonObject{{"recordServerUrl", "A"}, {"recordServerUrls", "B"}}
                            << "A;B";
    QTest::newRow("already-listed")
            << QJsonObject{{"recordServerUrl", "A"}, {"recordServerUrls", "B;A"}} << "B;A";
    QTest::newRow("empty-list") << QJsonObject{{"recordServerUrl", "A"}, {"recordServerUrls", ""}}
                                << "A";
    QTest::newRow("no-single") << QJsonObject{{"recordServerUrls", "B"}} << "B";
}

void tst_CurrentUserClass::recordAddresses()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, expected);
    m_classReply = reply;
    setUser(QStringLiteral("teacher"));
    setClass(classJson("1vsN"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->getParameter("recordServerUrls"), expected);
}

void tst_CurrentUserClass::engineOptions_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("privacy");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("private-1vsN") << "1vsN"
                                  << "zego;;trtc;"
                                  << "1" << QStringList{"trtc"};
    QTest::newRow("private-large-class") << "largeClass"
                                         << "zego;;trtc;"
                                         << "1" << QStringList{"zego", "trtc"};
    QTest::newRow("not-private") << "1vsN"
                                 << "zego;;trtc;"
                                 << "0" << QStringList{"zego", "trtc"};
    QTest::newRow("private-without-trtc") << "1vsN"
                                          << ";zego;;qx"
                                          << "1" << QStringList{"zego", "qx"};
    QTest::newRow("none") << "1vsN"
                          << ""
                          << "1" << QStringList();
}

void tst_CurrentUserClass::engineOptions()
{
    QFETCH(QString, scenario);
    QFETCH(QString, options);
    QFETCH(QString, privacy);
    QFETCH(QStringList, expected);
    m_classReply = {{"streamSdkOptions", options}, {"privacyRecordMac", privacy}};
    setUser(QStringLiteral("teacher"));
    m_context->streamSdkOptionList = QStringList{"stale"};
    setClass(classJson(scenario));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->streamSdkOptionList, expected);
}

void tst_CurrentUserClass::nextClassDropsOldKeys()
{
    setUser(QStringLiteral("teacher"));
    m_classReply = {{"onlyFirst", "1"}, {"shared", "first"}};
    setClass(classJson("1vsN"));
    QCOMPARE(m_context->getParameter("origiCloudParamStr"),
             QString::fromUtf8(QJsonDocument(m_classReply).toJson(QJsonDocument::Indented)));

    m_context->clearCurentClass();
    m_classReply = {{"shared", "second"}, {"onlySecond", "2"}};
    setClass(classJson("1vsN"));
    QVERIFY(!m_context->parameters.contains(QStringLiteral("onlyFirst")));
    QCOMPARE(m_context->getParameter("shared"), QStringLiteral("second"));
    QCOMPARE(m_context->getParameter("onlySecond"), QStringLiteral("2"));
    QCOMPARE(m_context->getParameter("videomirrormode"), QStringLiteral("0"));
}

void tst_CurrentUserClass::largeClassAsksForLines()
{
    setUser(QStringLiteral("student"));
    m_classReply = {{"streamService", "trtc"}};
    setClass(classJson("largeClass"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->getParameter("streamService"), QStringLiteral("trtc"));
    QCOMPARE(m_server.requests("/service/ini/class").size(), 0);
    const auto lines = m_server.requests("/service/large/lines");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(BusinessReplies::field(lines.first(), "supportStreamServices"),
             QStringLiteral("trtc;zego;rtc;qx"));

    m_context->clearCurentClass();
    setClass(classJson("1vsN"));
    const auto normal = m_server.requests("/service/ini/class");
    QCOMPARE(normal.size(), 1);
    QVERIFY(!BusinessReplies::formFields(normal.first())
                     .contains(qMakePair(QStringLiteral("supportStreamServices"),
                                         QStringLiteral("trtc;zego;rtc;qx"))));
}

void tst_CurrentUserClass::classObjects_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("smallClassMode");
    QTest::newRow("normal") << R"({"id":"c","category":"1vsN"})"
                            << "normal"
                            << "";
    QTest::newRow("lightweight") << R"({"id":"c","category":"1vsN","institutionId":5})"
                                 << "lightweight"
                                 << "";
    QTest::newRow("IBL") << R"({"id":"c","category":"IBL"})"
                         << ""
                         << "";
    QTest::newRow("small-class") << R"({"id":"c","category":"smallClass"})"
                                 << "normal"
                                 << "all";
    QTest::newRow("large-group") << R"({"id":"c","category":"largeGroupClass"})"
                                 << "normal"
                                 << "largeGroupClass";
}

void tst_CurrentUserClass::classObjects()
{
    QFETCH(QString, json);
    QFETCH(QString, plugin);
    QFETCH(QString, smallClassMode);
    setUser(QStringLiteral("teacher"));
    setClass(json);
    QVERIFY(m_context->currentClass);
    QVERIFY(m_context->classReward);
    QString kind;
    if (dynamic_cast<LightWeightPluginContext *>(m_context->pluginContext))
        kind = "lightweight";
    else if (m_context->pluginContext)
        kind = "normal";
    QCOMPARE(kind, plugin);
    QCOMPARE(m_context->smallClassMode, smallClassMode);
    QVERIFY(m_context->isCompleted());
    m_context->appId.clear();
    QVERIFY(!m_context->isCompleted());
}

void tst_CurrentUserClass::userFromClassRecord_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("classSet");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<int>("status");
    QTest::newRow("with-command")
            << R"({"id":"c","category":"1","institutionId":5,"status":0,"userID":"s9","userName":"Sam","command":"CMD"})"
            << true << 4 << 1;
    QTest::newRow("without-command")
            << R"({"id":"c","category":"1","institutionId":5,"status":0,"userID":"s9"})" << true
            << 0 << 0;
    QTest::newRow("without-user-id")
            << R"({"id":"c","category":"1","command":"CMD-SECRET"})" << false << 0 << 0;
}

// A large-class record may bring its own user: a student without a token.
void tst_CurrentUserClass::userFromClassRecord()
{
    QFETCH(QString, json);
    QFETCH(bool, classSet);
    QFETCH(int, lessonType);
    QFETCH(int, status);
    QSignalSpy classSetSpy(m_context.get(), &ClientContext::signal_currentClassSet);
    LogCapture log;
    setClass(json);
    QCOMPARE(bool(m_context->currentClass), classSet);
    QCOMPARE(classSetSpy.size(), classSet ? 1 : 0);
    if (!classSet) {
        QVERIFY(!m_context->currentUser);
        QVERIFY(log.contains("error:ClientContext::setCurrentClass:user info is empty:"));
        QVERIFY(!log.contains("CMD-SECRET"));
        return;
    }
    QCOMPARE(m_context->currentUser->id, QStringLiteral("s9"));
    QVERIFY(m_context->currentUser->isStudent());
    QVERIFY(m_context->currentUser->token.isEmpty());
    QCOMPARE(StreamContext::userId, QStringLiteral("s9"));
    QCOMPARE(m_context->currentClass->lessonType, lessonType);
    QCOMPARE(m_context->currentClass->status, status);
    QVERIFY(dynamic_cast<StudentClassController *>(m_context->classController));
}

void tst_CurrentUserClass::classSignalOnlyAfterConfig()
{
    setUser(QStringLiteral("student"));
    QSignalSpy classSet(m_context.get(), &ClientContext::signal_currentClassSet);
    m_classRefused = true;
    setClass(classJson("1vsN"));
    QVERIFY(!m_context->currentClass);
    QCOMPARE(classSet.size(), 0);
    QCOMPARE(m_server.requests("/service/ini/class").size(), 3);
    QCOMPARE(m_context->getParameter("origiCloudParamStr"), QString());

    m_classRefused = false;
    setClass(classJson("1vsN"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(classSet.size(), 1);
}

void tst_CurrentUserClass::classWithoutControllerDoesNotCrash()
{
    setUser(QStringLiteral("parent"));
    QVERIFY(!m_context->classController);
    LogCapture log;
    setClass(classJson("1vsN"));
    QVERIFY(m_context->currentClass);
    QVERIFY(log.contains("no class controller to bind the class to"));
}

void tst_CurrentUserClass::appIdArgument_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<QString>("roomType");
    QTest::newRow("ordinary") << R"({"id":"c","category":"1vsN"})"
                              << "app-1"
                              << "c"
                              << "";
    QTest::newRow("lightweight") << R"({"id":"c","category":"SmallClass","institutionId":37})"
                                 << "37"
                                 << "c_37"
                                 << "3";
    QTest::newRow("experience") << R"({"id":"c","category":"SmallClass","lessonType":2})"
                                << "77"
                                << "c"
                                << "7";
    QTest::newRow("experience-lightweight")
            << R"({"id":"c","category":"SmallClass","lessonType":2,"institutionId":37})"
            << "37"
            << "c"
            << "7";
}

void tst_CurrentUserClass::appIdArgument()
{
    QFETCH(QString, json);
    QFETCH(QString, appId);
    QFETCH(QString, roomId);
    QFETCH(QString, roomType);
    setUser(QStringLiteral("teacher"));
    setClass(json);
    QVERIFY(m_context->currentClass);
    const auto requests = m_server.requests("/service/ini/class");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(BusinessReplies::field(requests.first(), "app_id"), appId);
    QCOMPARE(BusinessReplies::field(requests.first(), "room_id"), roomId);
    QCOMPARE(BusinessReplies::field(requests.first(), "room_type"), roomType);
}

void tst_CurrentUserClass::rejoinFailureDropsClass()
{
    setUser(QStringLiteral("student"));
    setClass(R"({"id":"c","category":"1vsN","lessonType":2})");
    QVERIFY(m_context->currentClass);
    m_context->setParameter(QStringLiteral("innerInstId"), QStringLiteral("stale"));
    QVERIFY(m_context->reJoinCurrentClassRoom());
    QCOMPARE(m_context->getParameter("innerInstId"), QStringLiteral("77"));

    m_classRefused = true;
    QVERIFY(!m_context->reJoinCurrentClassRoom());
    QVERIFY(!m_context->currentClass);
}

void tst_CurrentUserClass::podiumRule_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("expected");
    QTest::newRow("teacher-small-class") << "teacher"
                                         << "smallClass" << true;
    QTest::newRow("student-small-class") << "student"
                                         << "smallClass" << false;
    QTest::newRow("teacher-1vsN") << "teacher"
                                  << "1vsN" << false;
}

void tst_CurrentUserClass::podiumRule()
{
    QFETCH(QString, type);
    QFETCH(QString, scenario);
    QFETCH(bool, expected);
    setUser(type);
    setClass(classJson(scenario));
    QCOMPARE(m_context->needRecordPodiumOrMikeNumber(), expected);
}

void tst_CurrentUserClass::serverTime()
{
    LogCapture log;
    m_context->updateServerTime(QDateTime::currentDateTime().addSecs(90));
    QVERIFY(log.contains("ClientContext::updateServerTime:time span:"));
    const qint64 ahead = QDateTime::currentDateTime().secsTo(m_context->getServerTime());
    QVERIFY2(ahead >= 89 && ahead <= 90, qPrintable(QString::number(ahead)));
    m_context->updateServerTime(QDateTime());
    QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(m_context->getServerTime()) - 90) <= 1);
}

QTEST_MAIN(tst_CurrentUserClass)
#include "tst_currentuserclass.moc"
