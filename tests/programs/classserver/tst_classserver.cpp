#include "classserverrun.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <signal.h>

namespace {

const char kClassId[] = "3001";
const char kOtherClassId[] = "3002";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
const char kOtherStudent[] = "2002";
const char kHostileTitle[] = "Maths </script><script>window.hacked = 1;</script> \"q\" & 'q'";

QJsonObject seed()
{
    const auto user = [](const char *id, const char *login, const char *role) {
        return QJsonObject{{"id", id},
                           {"login", login},
                           {"password", QStringLiteral("pw-%1").arg(login)},
                           {"name", QStringLiteral("name of %1").arg(login)},
                           {"role", role}};
    };
    return {{"users",
             QJsonArray{user(kTeacher, "teacher", "teacher"),
                        user(kStudent, "student", "student"),
                        user(kOtherStudent, "other", "student"),
                        user("1003", "otherteacher", "teacher")}},
            {"classes",
             QJsonArray{QJsonObject{{"id", kClassId},
                                    {"title", kHostileTitle},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{kStudent}},
                                    {"groups",
                                     QJsonArray{QJsonObject{{"id", "1"}, {"name", "Empty"}},
                                                QJsonObject{{"id", "2"},
                                                            {"name", "Owls"},
                                                            {"students", QJsonArray{kStudent}}}}},
                                    {"documents",
                                     QJsonArray{QJsonObject{{"name", "Fractions.pdf"},
                                                            {"url", "http://127.0.0.1:1/f.pdf"}}}}},
                        QJsonObject{{"id", kOtherClassId},
                                    {"title", "Art"},
                                    {"teacher", "1003"},
                                    {"students", QJsonArray{kOtherStudent}}}}}};
}

ClassServerRun::Fields classFields(const QString &classId)
{
    return {{"app_id", "app"}, {"room_id", classId}, {"user_id", ""}, {"version", "1.0.0"}};
}

} // namespace

class tst_ClassServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void logIn_data();
    void logIn();
    void classEndpointsRefuseStrangers_data();
    void classEndpointsRefuseStrangers();
    void joinAndInfoAnswerTheClassRecord();
    void onlyTheTeacherStartsAndEnds();
    void otherEndpointsKeepPlainRecords();
    void pagesAtTheClientsAddresses_data();
    void pagesAtTheClientsAddresses();
    void classPageRanksGroupsByStars();
    void rewardsAndTurnsAreCounted();
    void chatNamesTheBroker();
    void configurationNamesTheServerAndTheMediaKit();
    void refreshedTokenReplacesTheBrokerLogIn();
    void brokerTakesOnlyIssuedTokensAndOwnRooms_data();
    void brokerTakesOnlyIssuedTokensAndOwnRooms();
    void noCredentialReachesTheLog();
    void stopsItsBrokerAndExitsOnTermination();

private:
    // A run of mosquitto_pub or mosquitto_sub on the server's broker: its
    // output, and its exit code in *code.
    QString mosquitto(const QString &program, const QStringList &arguments, int *code);
    void expire(const QString &token);

    ClassServerRun m_server;
    QString m_teacherToken;
    QString m_studentToken;
    QString m_otherToken;
    QStringList m_secrets;
};

void tst_ClassServer::initTestCase()
{
    QVERIFY(m_server.start(seed()));
    m_teacherToken = m_server.logIn("teacher", "pw-teacher");
    m_studentToken = m_server.logIn("student", "pw-student");
    m_otherToken = m_server.logIn("other", "pw-other");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty() && !m_otherToken.isEmpty());
    m_secrets
            = QStringList{m_teacherToken, m_studentToken, m_otherToken, "pw-teacher", "pw-student"};
}

void tst_ClassServer::cleanupTestCase()
{
    m_server.stop();
}

void tst_ClassServer::logIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right-password") << "student"
                                    << "pw-student" << true;
    QTest::newRow("wrong-password") << "student"
                                    << "pw-teacher" << false;
    QTest::newRow("empty-password") << "student"
                                    << "" << false;
    QTest::newRow("unknown-user") << "nobody"
                                  << "pw-student" << false;
    QTest::newRow("sql-in-login") << "student' OR '1'='1"
                                  << "x" << false;
}

void tst_ClassServer::logIn()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const QString token = m_server.logIn(login, password);
    QCOMPARE(!token.isEmpty(), accepted);
    if (!accepted)
        return;
    m_secrets.append(token);
    // The client's own log-in check takes the token for the user it names.
    QVERIFY(m_server.post("/quillmoor/user/login", {{"access_token", token}, {"user_id", kStudent}})
                    .ok());
    QVERIFY(!m_server.post("/quillmoor/user/login",
                           {{"access_token", token}, {"user_id", kTeacher}})
                     .ok());
}

void tst_ClassServer::expire(const QString &token)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "expire");
    db.setDatabaseName(m_server.databasePath());
    QVERIFY(db.open());
    {
        QSqlQuery query(db);
        query.prepare("UPDATE tokens SET expires_at = 0 WHERE digest = ?");
        query.addBindValue(QString::fromLatin1(
                QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(query.exec());
        QCOMPARE(query.numRowsAffected(), 1);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("expire");
}

void tst_ClassServer::classEndpointsRefuseStrangers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caller");
    const QStringList paths = {"/quillmoor/class/join",
                               "/quillmoor/class/info",
                               "/quillmoor/class/start",
                               "/quillmoor/class/end",
                               "/service/ini/class",
                               "/quon/lesson/3001/podium",
                               "/quon/lesson/3001/new/award",
                               "/lesson/smallgroup/list/3001",
                               "/lesson/group/join/3001",
                               "/page/class?lessonId=3001"};
    for (const QString &path : paths) {
        for (const char *caller : {"missing", "expired", "forged", "other-class"})
            QTest::newRow(qPrintable(path + ' ' + caller)) << path << QString::fromLatin1(caller);
    }
}

void tst_ClassServer::classEndpointsRefuseStrangers()
{
    QFETCH(QString, path);
    QFETCH(QString, caller);
    QString token;
    if (caller == "expired") {
        token = m_server.logIn("student", "pw-student");
        expire(token);
    } else if (caller == "forged") {
        token = m_studentToken + "x";
    } else if (caller == "other-class") {
        token = m_otherToken;
    }
    const ClassServerRun::Reply reply = m_server.post(path, classFields(kClassId), token);
    QVERIFY2(!reply.ok(), qPrintable(QJsonDocument(reply.body).toJson()));
    QVERIFY(reply.httpStatus == 401 || reply.httpStatus == 403 || path.startsWith("/service/"));
    // Nothing changed: the class still waits.
    const ClassServerRun::Reply info
            = m_server.post("/quillmoor/class/info", classFields(kClassId), m_teacherToken);
    QCOMPARE(info.body.value("data").toObject().value("status").toInt(), 0);
}

void tst_ClassServer::joinAndInfoAnswerTheClassRecord()
{
    const ClassServerRun::Reply join
            = m_server.post("/quillmoor/class/join", classFields(kClassId), m_studentToken);
    QVERIFY(join.ok());
    const QJsonObject data = join.body.value("data").toObject();
    QCOMPARE(data.value("id").toString(), QString(kClassId));
    QCOMPARE(data.value("room_id").toString(), QString(kClassId));
    QCOMPARE(data.value("app_id").toString(), QString("app"));
    QCOMPARE(data.value("teacher_id").toString(), QString(kTeacher));
    QCOMPARE(data.value("teacher_name").toString(), QString("name of teacher"));
    QCOMPARE(data.value("status").toInt(), 0);
    QVERIFY(!data.value("start_time").toString().isEmpty());
    const QJsonArray students = join.body.value("students").toArray();
    QCOMPARE(students.size(), 1);
    QCOMPARE(students.at(0).toObject().value("id").toString(), QString(kStudent));
    QVERIFY(!join.body.value("time").toString().isEmpty());
}

void tst_ClassServer::onlyTheTeacherStartsAndEnds()
{
    const auto statusSeen = [this] {
        return m_server.post("/quillmoor/class/info", classFields(kClassId), m_studentToken)
                .body.value("data")
                .toObject()
                .value("status")
                .toInt(-1);
    };
    const ClassServerRun::Reply studentStart
            = m_server.post("/quillmoor/class/start", classFields(kClassId), m_studentToken);
    QVERIFY(!studentStart.ok());
    QCOMPARE(studentStart.httpStatus, 403);
    QCOMPARE(statusSeen(), 0);

    const ClassServerRun::Reply start
            = m_server.post("/quillmoor/class/start", classFields(kClassId), m_teacherToken);
    QVERIFY(start.ok());
    QCOMPARE(start.body.value("data").toObject().value("room_id").toString(), QString(kClassId));
    QCOMPARE(start.body.value("data").toObject().value("status").toInt(), 1);
    QCOMPARE(statusSeen(), 1);
    // Starting again changes nothing.
    QVERIFY(m_server.post("/quillmoor/class/start", classFields(kClassId), m_teacherToken).ok());

    QVERIFY(!m_server.post("/quillmoor/class/end", classFields(kClassId), m_studentToken).ok());
    QCOMPARE(statusSeen(), 1);
    const ClassServerRun::Reply end
            = m_server.post("/quillmoor/class/end", classFields(kClassId), m_teacherToken);
    QVERIFY(end.ok());
    QCOMPARE(end.body.value("data").toObject().value("status").toInt(), 2);
    QCOMPARE(statusSeen(), 2);
    // A class that is over starts no more.
    QVERIFY(!m_server.post("/quillmoor/class/start", classFields(kClassId), m_teacherToken).ok());
    QCOMPARE(statusSeen(), 2);

    // The server's records: one start and one end, by the teacher.
    const QJsonObject byTeacher{{"user_id", kTeacher}, {"class_id", kClassId}};
    QCOMPARE(m_server.records("/quillmoor/class/start"), QList<QJsonObject>{byTeacher});
    QCOMPARE(m_server.records("/quillmoor/class/end"), QList<QJsonObject>{byTeacher});
}

void tst_ClassServer::otherEndpointsKeepPlainRecords()
{
    const ClassServerRun::Reply podium
            = m_server.post("/quon/lesson/3001/podium", {{"user_ids", kStudent}}, m_teacherToken);
    QVERIFY(podium.ok());
    QCOMPARE(podium.body.value("status").toInt(), 1);
    const ClassServerRun::Reply groups
            = m_server.get("/lesson/smallgroup/list/3001", m_studentToken);
    QCOMPARE(groups.body.value("status").toString(), QString("ok"));
    QVERIFY(!m_server.post("/roll/stusign", {{"room_id", kClassId}}).ok());
    QVERIFY(m_server.post("/roll/stusign", {{"room_id", kClassId}}, m_studentToken).ok());
    QCOMPARE(m_server.get("/no/such/path", m_studentToken).httpStatus, 404);
}

void tst_ClassServer::pagesAtTheClientsAddresses_data()
{
    // Each address as the client builds it: a configured address ("start",
    // "bridge", "cloudbox", or the server itself for the pages the start
    // page opens) followed by what the client adds; no title: no page.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title");
    const QString withToken = "lessonId=3001&token=%T";
    QTest::newRow("start") << "start"
                           << ""
                           << "classdesk";
    QTest::newRow("start-signed-in") << "start"
                                     << "?token=%T&uid=2001&mobile=1"
                                     << "classdesk";
    QTest::newRow("bridge") << "bridge"
                            << "?token=%T&uid=2001&mobile=1"
                            << "classdesk";
    QTest::newRow("group-rank") << "start"
                                << "embedded/grouprank?deviceName=pc&" + withToken
                                << "Group ranking";
    QTest::newRow("group-rank-en")
            << "start"
            << "en/embedded/grouprank?deviceName=pc&" + withToken << "Group ranking";
    QTest::newRow("group-manager") << "start"
                                   << "embedded/group?" + withToken << "Group manager";
    QTest::newRow("hands-up") << "start"
                              << "embedded/handupArea?lessonId=3001"
                              << "Hands up";
    QTest::newRow("student-groups") << "start"
                                    << "group/list?" + withToken << "Student groups";
    QTest::newRow("student-groups-en") << "start"
                                       << "en/group/list?" + withToken << "Student groups";
    QTest::newRow("speed-share") << "start"
                                 << "speedClass/share?command=c1&lesson_id=3001"
                                 << "Invite students";
    QTest::newRow("share") << "start"
                           << "speedClass/share-web?command=c1&lesson_id=3001&lesson_title=%3Cb%3E"
                           << "Invite students";
    QTest::newRow("cloud-box") << "cloudbox"
                               << "?lesson=3001&token=%T&userid=2001&pcnewarch=1"
                               << "Cloud box";
    QTest::newRow("workbench") << "server"
                               << "/pages/workbench"
                               << "Workbench";
    QTest::newRow("web-view-en") << "server"
                                 << "/pages/webview?lessonId=3001?lang=en&"
                                 << "Class";
    QTest::newRow("unknown") << "start"
                             << "embedded/nothing?lessonId=3001"
                             << "";
    QTest::newRow("manager-not-localised") << "start"
                                           << "en/embedded/group?" + withToken << "";
    QTest::newRow("old-placeholder") << "server"
                                     << "/pages/grouprank"
                                     << "";
}

void tst_ClassServer::pagesAtTheClientsAddresses()
{
    QFETCH(QString, base);
    QFETCH(QString, suffix);
    QFETCH(QString, title);
    const QJsonObject appIni = m_server.clientAppIni({});
    const QString cloudbox
            = m_server.post("/service/ini/class", classFields(kClassId), m_studentToken)
                      .body.value("data")
                      .toObject()
                      .value("cloudboxUrl")
                      .toString();
    const QMap<QString, QString> bases{{"start", appIni.value("startPageUrl").toString()},
                                       {"bridge", appIni.value("bridgePageUrl").toString()},
                                       {"cloudbox", cloudbox},
                                       {"server", m_server.baseUrl()}};
    QVERIFY(!bases.value(base).isEmpty());
    const QUrl url(bases.value(base) + QString(suffix).replace("%T", m_studentToken));
    QCOMPARE(url.host(), QString("127.0.0.1"));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || finished.wait(60000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (title.isEmpty()) {
        QCOMPARE(status, 404);
        return;
    }
    QCOMPARE(status, 200);
    QVERIFY(type.startsWith("text/html"));
    QVERIFY2(body.contains("<h1>" + title.toUtf8() + "</h1>"), body.left(300).constData());
    // Pages carry no data: nothing of the class reaches the markup.
    QVERIFY(!body.contains("window.hacked"));
}

void tst_ClassServer::classPageRanksGroupsByStars()
{
    QVERIFY(m_server.post("/quon/lesson/3001/new/award",
                          {{"target_id", kStudent}, {"award_num", "3"}},
                          m_teacherToken)
                    .ok());
    const ClassServerRun::Reply page = m_server.get("/page/class?lessonId=3001", m_studentToken);
    QVERIFY(page.ok());
    const QJsonObject data = page.body.value("data").toObject();
    // Texts go out as they were stored: the pages set them as text.
    QCOMPARE(data.value("title").toString(), QString(kHostileTitle));
    const QJsonArray groups = data.value("groups").toArray();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).toObject().value("group_id").toString(), QString("2"));
    QCOMPARE(groups.at(0).toObject().value("stars").toInt(), 3);
    QCOMPARE(groups.at(0).toObject().value("members").toArray().at(0).toObject().value("name"),
             QJsonValue("name of student"));
    QCOMPARE(groups.at(1).toObject().value("group_id").toString(), QString("1"));
    QCOMPARE(groups.at(1).toObject().value("stars").toInt(), 0);
    QCOMPARE(data.value("students").toArray().at(0).toObject().value("stars").toInt(), 3);
    QCOMPARE(data.value("documents").toArray(),
             (QJsonArray{
                     QJsonObject{{"name", "Fractions.pdf"}, {"url", "http://127.0.0.1:1/f.pdf"}}}));

    // The student's group, as a large-group class asks for it; the teacher has none.
    const ClassServerRun::Reply joined
            = m_server.post("/lesson/group/join/3001", {}, m_studentToken);
    QVERIFY(joined.ok());
    QCOMPARE(joined.body.value("data").toObject().value("group").toObject(),
             (QJsonObject{{"group_id", "2"}, {"group_name", "Owls"}, {"flag", "1"}}));
    QCOMPARE(m_server.post("/lesson/group/join/3001", {}, m_teacherToken)
                     .body.value("data")
                     .toObject()
                     .value("group")
                     .toObject()
                     .value("flag"),
             QJsonValue("0"));
}

void tst_ClassServer::rewardsAndTurnsAreCounted()
{
    const auto countOf = [](const ClassServerRun::Reply &reply,
                            const char *listName,
                            const char *countName) {
        return reply.body.value("data").toObject().value(listName).toArray().at(0).toObject().value(
                countName);
    };
    const ClassServerRun::Reply before
            = m_server.get("/quon/lesson/3001/award?target_id=all", m_studentToken);
    QCOMPARE(before.httpStatus, 200);
    // The count reader takes only a text status.
    QCOMPARE(before.body.value("status"), QJsonValue("1"));
    const int stars = countOf(before, "count", "count").toInt();
    const int total = before.body.value("data").toObject().value("total").toInt();

    const ClassServerRun::Reply given = m_server.post("/quon/lesson/3001/new/award",
                                                      {{"target_id", kStudent}, {"award_num", "2"}},
                                                      m_teacherToken);
    QCOMPARE(given.body.value("data").toObject().value("data").toArray(),
             (QJsonArray{QJsonObject{{"targetid", kStudent}, {"currentcnt", stars + 2}}}));
    const ClassServerRun::Reply after = m_server.get(
            QStringLiteral("/quon/lesson/3001/award?target_id=%1").arg(kStudent), m_studentToken);
    QCOMPARE(countOf(after, "count", "id"), QJsonValue(kStudent));
    QCOMPARE(countOf(after, "count", "count").toInt(), stars + 2);
    QCOMPARE(after.body.value("data").toObject().value("total").toInt(), total + 2);

    // Podium and mike turns count one per call for each target.
    for (const QString turn : {"podium", "mike"}) {
        const QString path = QStringLiteral("/quon/lesson/3001/") + turn;
        const int turns = m_server.get(path + "?target_id=all", m_teacherToken)
                                  .body.value("data")
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value("num")
                                  .toInt();
        m_server.post(path, {{"target_id", kStudent}}, m_teacherToken);
        const ClassServerRun::Reply counted
                = m_server.post(path, {{"target_id", kStudent}}, m_teacherToken);
        QCOMPARE(counted.body.value("data").toArray(),
                 (QJsonArray{QJsonObject{{"user_id", kStudent}, {"num", turns + 2}}}));
    }

    // Only the class's teacher gives them.
    for (const char *path : {"/quon/lesson/3001/new/award", "/quon/lesson/3001/podium"}) {
        const ClassServerRun::Reply refused = m_server.post(
                path, {{"target_id", kStudent}, {"award_num", "9"}}, m_studentToken);
        QCOMPARE(refused.httpStatus, 403);
    }
    QCOMPARE(countOf(m_server.get("/quon/lesson/3001/award?target_id=all", m_studentToken),
                     "count",
                     "count")
                     .toInt(),
             stars + 2);
}

void tst_ClassServer::chatNamesTheBroker()
{
    const ClassServerRun::Reply chat
            = m_server.get("/service/chat?i=0&t=1&l=3001&sign=0&version=1.0.0&trace_id=win_1_2");
    QVERIFY(chat.ok());
    QCOMPARE(chat.body.value("data").toString(), m_server.brokerAddress());
    QVERIFY(m_server.brokerAddress().startsWith("http://127.0.0.1:"));
    QVERIFY(!chat.body.value("time").toString().isEmpty());
}

void tst_ClassServer::configurationNamesTheServerAndTheMediaKit()
{
    const ClassServerRun::Reply user
            = m_server.post("/service/ini/user", {{"app_id", "app"}}, m_studentToken);
    QVERIFY(user.ok());
    QCOMPARE(user.body.value("data").toObject().value("businessServerUrl").toString(),
             m_server.baseUrl());
    const ClassServerRun::Reply cls
            = m_server.post("/service/ini/class", classFields(kClassId), m_studentToken);
    QVERIFY(cls.ok());
    const QJsonObject config = cls.body.value("data").toObject();
    QCOMPARE(config.value("streamService").toString(), QString("zego"));
    QCOMPARE(QByteArray::fromBase64(config.value("streamSdkSignKey").toString().toLatin1()).size(),
             32);
    // The media kit meets the class's other users on the class's broker.
    QCOMPARE(config.value("mediaRoomServer").toString(), m_server.brokerAddress());
    QCOMPARE(config.value("streamSessionEnabledAfterJoinClass").toString(), QString("true"));
    QVERIFY(!m_server.post("/service/ini/user", {{"app_id", "app"}}).ok());
}

void tst_ClassServer::refreshedTokenReplacesTheBrokerLogIn()
{
    const QString old = m_server.logIn("other", "pw-other");
    const ClassServerRun::Reply refreshed
            = m_server.post("/user/refreshtoken", {{"version", "1"}}, old);
    QVERIFY(refreshed.ok());
    const QString token = refreshed.body.value("data").toObject().value("token").toString();
    QVERIFY(!token.isEmpty() && token != old);
    m_secrets << old << token;
    QVERIFY(m_server.post("/quillmoor/class/info", classFields(kOtherClassId), token).ok());
    int code = 0;
    const QString output = mosquitto(
            "mosquitto_pub",
            {"-u", kOtherStudent, "-P", token, "-t", "classdesk/3002/all/2002", "-m", "probe"},
            &code);
    QCOMPARE(code, 0);
    QVERIFY2(!output.contains("Not authorized"), qPrintable(output));
    QVERIFY(!m_server.post("/user/refreshtoken", {{"version", "1"}}).ok());
}

QString tst_ClassServer::mosquitto(const QString &program, const QStringList &arguments, int *code)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program,
                 QStringList{"-h",
                             "127.0.0.1",
                             "-p",
                             QString::number(m_server.brokerPort()),
                             "-V",
                             "mqttv5",
                             "-q",
                             "1"}
                         + arguments);
    *code = client.waitForFinished(60000) ? client.exitCode() : -1;
    return QString::fromUtf8(client.readAll());
}

void tst_ClassServer::brokerTakesOnlyIssuedTokensAndOwnRooms_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("accepted");
    // A member publishes only under its own id, so the topic names the sender.
    QTest::newRow("publish-own-room") << "student"
                                      << "own"
                                      << "publish"
                                      << "classdesk/3001/all/2001" << true;
    QTest::newRow("teacher-own-room") << "teacher"
                                      << "own"
                                      << "publish"
                                      << "classdesk/3001/all/1001" << true;
    QTest::newRow("publish-as-the-teacher") << "student"
                                            << "own"
                                            << "publish"
                                            << "classdesk/3001/all/1001" << false;
    QTest::newRow("publish-naming-nobody") << "student"
                                           << "own"
                                           << "publish"
                                           << "classdesk/3001/all" << false;
    QTest::newRow("direct-as-the-teacher") << "student"
                                           << "own"
                                           << "publish"
                                           << "classdesk/3001/user/1001/1001" << false;
    QTest::newRow("direct-own") << "student"
                                << "own"
                                << "publish"
                                << "classdesk/3001/user/1001/2001" << true;
    QTest::newRow("publish-other-room") << "student"
                                        << "own"
                                        << "publish"
                                        << "classdesk/3002/all/2001" << false;
    QTest::newRow("teacher-other-room") << "teacher"
                                        << "own"
                                        << "publish"
                                        << "classdesk/3002/all/1001" << false;
    QTest::newRow("teacher-push") << "teacher"
                                  << "own"
                                  << "publish"
                                  << "classdesk/3001/push" << false;
    QTest::newRow("read-own-directed") << "student"
                                       << "own"
                                       << "read"
                                       << "classdesk/3001/user/2001/1001" << true;
    QTest::newRow("read-others-directed") << "student"
                                          << "own"
                                          << "read"
                                          << "classdesk/3001/user/1001/1001" << false;
    QTest::newRow("read-other-room") << "student"
                                     << "own"
                                     << "read"
                                     << "classdesk/3002/user/2001/1001" << false;
    QTest::newRow("wrong-token") << "student"
                                 << "wrong"
                                 << "publish"
                                 << "classdesk/3001/all/2001" << false;
    QTest::newRow("another-users-token") << "student"
                                         << "teacher"
                                         << "publish"
                                         << "classdesk/3001/all/2001" << false;
}

void tst_ClassServer::brokerTakesOnlyIssuedTokensAndOwnRooms()
{
    QFETCH(QString, who);
    QFETCH(QString, password);
    QFETCH(QString, action);
    QFETCH(QString, topic);
    QFETCH(bool, accepted);
    const QString userId = who == "teacher" ? kTeacher : kStudent;
    // The broker takes each user's newest token.
    const QString teacherToken = m_server.logIn("teacher", "pw-teacher");
    const QString ownToken
            = who == "teacher" ? teacherToken : m_server.logIn("student", "pw-student");
    const QString secret = password == "own"       ? ownToken
                           : password == "teacher" ? teacherToken
                                                   : QStringLiteral("not-a-token");
    m_secrets << teacherToken << ownToken;
    int code = 0;
    if (action == "publish") {
        const QString output = mosquitto(
                "mosquitto_pub", {"-u", userId, "-P", secret, "-t", topic, "-m", "probe"}, &code);
        QCOMPARE(code == 0 && !output.contains("Not authorized"), accepted);
        return;
    }
    // Reading: retained messages come in the order of the subscriptions, so
    // the first one seen tells whether the topic under test was readable.
    const QString control = QStringLiteral("classdesk/3001/presence/1001");
    for (const QString &retained : {topic, control}) {
        mosquitto("mosquitto_pub",
                  {"-u", kTeacher, "-P", teacherToken, "-t", retained, "-m", "probe", "-r"},
                  &code);
        QCOMPARE(code, 0);
    }
    const QString seen
            = mosquitto("mosquitto_sub",
                        {"-u", userId, "-P", secret, "-t", topic, "-t", control, "-C", "1", "-v"},
                        &code);
    QCOMPARE(code, 0);
    QCOMPARE(seen.startsWith(topic + ' '), accepted);
}

void tst_ClassServer::noCredentialReachesTheLog()
{
    const QByteArray output = m_server.output();
    QVERIFY(output.contains("logged in"));
    for (const QString &secret : qAsConst(m_secrets))
        QVERIFY2(!output.contains(secret.toUtf8()), qPrintable(secret));
}

void tst_ClassServer::stopsItsBrokerAndExitsOnTermination()
{
    const qint64 broker = m_server.brokerProcessId();
    QVERIFY(broker > 0);
    QCOMPARE(::kill(pid_t(broker), 0), 0);
    QCOMPARE(m_server.stop(), 0);
    QCOMPARE(::kill(pid_t(broker), 0), -1);
}

QTEST_GUILESS_MAIN(tst_ClassServer)
#include "tst_classserver.moc"
