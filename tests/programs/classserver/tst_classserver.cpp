#include "brokerclient.h"
#include "classserverrun.h"
#include "classstory.h"
#include "rawhttpclient.h"
#include "recordedmedia.h"
#include "testenvironment.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

#include <signal.h>

namespace {

const char kClassId[] = "3001";
const char kOtherClassId[] = "3002";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
const char kOtherStudent[] = "2002";
const char kCrowdClassId[] = "3003";
// A class of another kind than the default one.
const char kKindClassId[] = "3004";
// A simulated student of the demonstration mode, which logs in by phone.
const char kPhone[] = "13900000001";
const int kCrowd = 12;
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
    QJsonArray users{user(kTeacher, "teacher", "teacher"),
                     user(kStudent, "student", "student"),
                     user(kOtherStudent, "other", "student"),
                     user("1003", "otherteacher", "teacher"),
                     user("2201", kPhone, "student")};
    // A class of its own for logging many in at once.
    QJsonArray crowd;
    for (int i = 0; i < kCrowd; ++i) {
        const QByteArray login = "crowd" + QByteArray::number(i);
        users.append(user(QByteArray::number(2100 + i).constData(), login.constData(), "student"));
        crowd.append(QString::number(2100 + i));
    }
    return {{"users", users},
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
                                    {"students", QJsonArray{kOtherStudent}}},
                        QJsonObject{{"id", kCrowdClassId},
                                    {"title", "Assembly"},
                                    {"teacher", "1003"},
                                    {"students", crowd}},
                        QJsonObject{{"id", kKindClassId},
                                    {"title", "Lecture"},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{kStudent}},
                                    // After the first class, which the launch link is of.
                                    {"startsInMinutes", 30},
                                    {"scenario", "largeClass"},
                                    {"sameCity", true},
                                    {"lessonType", 2},
                                    {"section", 3},
                                    {"streamService", "trtc"},
                                    {"streamOptions", QJsonArray{"trtc", "zego"}},
                                    {"clientRecord", true},
                                    {"watermark", true},
                                    {"playbackLines",
                                     QJsonArray{"/media/replay-line-1.avi",
                                                "http://127.0.0.1:1/line-2.mp4"}}}}}};
}

QByteArray logInRequest(const QString &login, const QString &password)
{
    return RawHttpClient::jsonPost(
            "/page/login",
            QJsonDocument(QJsonObject{{"login", login}, {"password", password}})
                    .toJson(QJsonDocument::Compact));
}

// A statement on the server's store, beside the server.
bool onStore(const QString &databasePath, const QString &statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "beside");
        db.setDatabaseName(databasePath);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=60000");
        QSqlQuery query(db);
        done = db.open() && query.exec(statement);
        if (!done)
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase("beside");
    return done;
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
    void uploadsAreKeptForMembers_data();
    void uploadsAreKeptForMembers();
    void uploadsAreServedInParts_data();
    void pushesReachAClassWithNobodyOnline();
    void uploadsAreServedAsTheClassShowsThem_data();
    void uploadsAreServedAsTheClassShowsThem();
    void uploadsAreServedInParts();
    void onlyKeptNamesAreServed_data();
    void onlyKeptNamesAreServed();
    void teacherSettingsHoldAcrossLogIns();
    void teacherSettingChangesRefused_data();
    void teacherSettingChangesRefused();
    void pagesAtTheClientsAddresses_data();
    void pagesAtTheClientsAddresses();
    void classPageRanksGroupsByStars();
    void signInKeysAreTheTeachersAndFresh();
    void signInResultsNameWhoAnswered();
    void homeworkStatusNamesWhoAnswered_data();
    void homeworkStatusNamesWhoAnswered();
    void qrPictureOfPostedText_data();
    void qrPictureOfPostedText();
    void phoneUploadIsToldToTheClass_data();
    void phoneUploadIsToldToTheClass();
    void rewardsAndTurnsAreCounted();
    void chatNamesTheBroker();
    void updateFeedIsServedAsItStands();
    void configurationNamesTheServerAndTheMediaKit();
    void replayLinesCarryTheirPictureAndSound_data();
    void replayLinesCarryTheirPictureAndSound();
    void lineChangeOfTheClientIsAnswered_data();
    void lineChangeOfTheClientIsAnswered();
    void everyAnswerFollowsTheClassKind();
    void demonstrationClassesServeTheirDocuments_data();
    void demonstrationClassesServeTheirDocuments();
    void simulatedStudentLogsInByPhone();
    void refreshedTokenReplacesTheBrokerLogIn();
    void refreshOfAnOlderTokenKeepsTheNewerSignIn();
    void brokerTakesOnlyIssuedTokensAndOwnRooms_data();
    void brokerTakesOnlyIssuedTokensAndOwnRooms();
    void badRequestsAreRefusedAndTheServerGoesOn_data();
    void badRequestsAreRefusedAndTheServerGoesOn();
    void failedWritesAnswerAnError_data();
    void failedWritesAnswerAnError();
    void logInTimeDoesNotTellNamesApart();
    void repeatedFailedLogInsAreSlowedDown();
    void logInsWaitForTheBrokerAndNothingElseDoes();
    void renewedClassStartsWithoutRecords();
    void acknowledgedWritesSurviveAKill();
    void noCredentialReachesTheLog();
    void appIniNeedsAReadableJsonBase_data();
    void appIniNeedsAReadableJsonBase();
    void stopsItsBrokerAndExitsOnTermination();

private:
    // A run of mosquitto_pub or mosquitto_sub on the server's broker: its
    // output, and its exit code in *code.
    QString mosquitto(const QString &program, const QStringList &arguments, int *code);
    void expire(const QString &token);
    QString channelAddress() const;

    ClassServerRun m_server;
    // The server on the demonstration's own seed, started by the first test
    // that needs it.
    ClassServerRun m_demonstration;
    QString m_teacherToken;
    QString m_studentToken;
    QString m_otherToken;
    QString m_otherTeacherToken;
    QStringList m_secrets;
};

void tst_ClassServer::initTestCase()
{
    QVERIFY(m_server.start(seed()));
    m_teacherToken = m_server.logIn("teacher", "pw-teacher");
    m_studentToken = m_server.logIn("student", "pw-student");
    m_otherToken = m_server.logIn("other", "pw-other");
    m_otherTeacherToken = m_server.logIn("otherteacher", "pw-otherteacher");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty() && !m_otherToken.isEmpty()
            && !m_otherTeacherToken.isEmpty());
    m_secrets = QStringList{m_teacherToken,
                            m_studentToken,
                            m_otherToken,
                            m_otherTeacherToken,
                            "pw-teacher",
                            "pw-student"};
}

void tst_ClassServer::cleanupTestCase()
{
    m_demonstration.stop();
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

// The broker's address as the channel and the media kit name it.
QString tst_ClassServer::channelAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.brokerPort());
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

namespace {

struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray type;
};

Answer waitFor(QNetworkReply *reply)
{
    const std::unique_ptr<QNetworkReply> owned(reply);
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->readAll(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
}

// A file as the client uploads it: a multipart form with the class and
// the file's part; an empty name sends no file part.
Answer uploadFile(const QString &base,
                  const QString &token,
                  const QString &classId,
                  const QString &fileName,
                  const QByteArray &content)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base + "/file/upload"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart lesson;
    lesson.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"lesson_id\"");
    lesson.setBody(classId.toUtf8());
    form->append(lesson);
    if (!fileName.isEmpty()) {
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"image\"; filename=\"" + fileName.toUtf8() + "\"");
        file.setBody(content);
        form->append(file);
    }
    QNetworkReply *reply = manager.post(request, form);
    form->setParent(reply);
    return waitFor(reply);
}

} // namespace

void tst_ClassServer::uploadsAreKeptForMembers_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("teacher's film") << "teacher" << kClassId << "Our clip.MP4" << 200 << ".mp4";
    QTest::newRow("student's picture") << "student" << kClassId << "a.png" << 200 << ".png";
    // A name that could reach elsewhere keeps none of it.
    QTest::newRow("odd suffix") << "teacher" << kClassId << "x.m/../p" << 200 << "";
    QTest::newRow("no file") << "teacher" << kClassId << "" << 400 << "";
    QTest::newRow("not logged in") << "" << kClassId << "a.png" << 401 << "";
    QTest::newRow("another class's student") << "other" << kClassId << "a.png" << 403 << "";
}

void tst_ClassServer::uploadsAreKeptForMembers()
{
    QFETCH(QString, who);
    QFETCH(QString, classId);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    QFETCH(QString, suffix);
    const QString token = who == "teacher"   ? m_teacherToken
                          : who == "student" ? m_studentToken
                          : who == "other"   ? m_otherToken
                                             : QString();
    const QByteArray content = "the bytes of " + fileName.toUtf8() + QByteArray(4096, '.');
    const Answer answer = uploadFile(m_server.baseUrl(), token, classId, fileName, content);
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    QCOMPARE(body.value("status").toString(), QString("ok"));
    const QJsonObject data = body.value("data").toObject();
    QCOMPARE(data.value("name").toString(), fileName);
    const QString address = m_server.baseUrl() + "/files/"
                            + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()
                            + suffix;
    QCOMPARE(data.value("oss").toString(), address);

    // Served as it came, to anyone with the address; the same file is kept once.
    QNetworkAccessManager manager;
    const Answer served = waitFor(manager.get(QNetworkRequest(QUrl(address))));
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, content);
    const Answer again = uploadFile(m_server.baseUrl(), token, classId, fileName, content);
    QCOMPARE(QJsonDocument::fromJson(again.body)["data"]["oss"].toString(), address);
    QCOMPARE(QDir(m_server.dataFolder() + "/uploads")
                     .entryList(QDir::Files)
                     .count(address.section('/', -1)),
             1);
}

// The broker takes a push whether or not a member hears it now: a game
// handed out in a class with nobody online runs, and a student opens it.
void tst_ClassServer::pushesReachAClassWithNobodyOnline()
{
    const ClassServerRun::Reply started
            = m_server.post("/redpacket/start",
                            {{"lessonId", kClassId}, {"diamonds", "5"}, {"students", kStudent}},
                            m_teacherToken);
    QCOMPARE(started.httpStatus, 200);
    const QString id
            = QString::number(started.body.value("data").toObject().value("interactionId").toInt());
    const ClassServerRun::Reply opened = m_server.post(
            "/redpacket/open", {{"lessonId", kClassId}, {"interactionId", id}}, m_studentToken);
    QCOMPARE(opened.httpStatus, 200);
    QVERIFY(m_server.post("/redpacket/stop",
                          {{"lessonId", kClassId}, {"interactionId", id}},
                          m_teacherToken)
                    .ok());
}

void tst_ClassServer::uploadsAreServedAsTheClassShowsThem_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("downloaded");
    QTest::newRow("picture") << "a.png" << QByteArray("image/png") << false;
    QTest::newRow("film") << "clip.mp4" << QByteArray("video/mp4") << false;
    QTest::newRow("document") << "notes.pdf" << QByteArray("application/pdf") << false;
    const QByteArray bytes("application/octet-stream");
    QTest::newRow("page") << "page.html" << bytes << true;
    QTest::newRow("drawing with scripts") << "drawing.svg" << bytes << true;
    QTest::newRow("script") << "run.js" << bytes << true;
    QTest::newRow("no suffix") << "plain" << bytes << true;
}

// What is uploaded is served from the server's own origin: a page or a
// script is only ever a download there, and no browser guesses another type.
void tst_ClassServer::uploadsAreServedAsTheClassShowsThem()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, type);
    QFETCH(bool, downloaded);
    const QByteArray content
            = "<html><script>window.hacked = 1</script></html>" + fileName.toUtf8();
    const Answer answer
            = uploadFile(m_server.baseUrl(), m_studentToken, kClassId, fileName, content);
    QCOMPARE(answer.status, 200);
    const QUrl address(QJsonDocument::fromJson(answer.body)["data"]["oss"].toString());
    const RawHttpClient::Answer served = RawHttpClient::request(
            quint16(address.port()),
            "GET " + address.path().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, content);
    QCOMPARE(served.headers.value("content-type"), type);
    QCOMPARE(served.headers.value("x-content-type-options"), QByteArray("nosniff"));
    QCOMPARE(served.headers.value("content-disposition").startsWith("attachment"), downloaded);
}

void tst_ClassServer::uploadsAreServedInParts_data()
{
    // A media player seeks by asking for the bytes from there on.
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::newRow("whole") << QByteArray() << 200 << QByteArray() << 0 << 100;
    QTest::newRow("middle") << QByteArray("bytes=10-19") << 206 << QByteArray("bytes 10-19/100")
                            << 10 << 10;
    QTest::newRow("to the end") << QByteArray("bytes=90-") << 206 << QByteArray("bytes 90-99/100")
                                << 90 << 10;
    QTest::newRow("last bytes") << QByteArray("bytes=-5") << 206 << QByteArray("bytes 95-99/100")
                                << 95 << 5;
    QTest::newRow("past the end cut")
            << QByteArray("bytes=98-500") << 206 << QByteArray("bytes 98-99/100") << 98 << 2;
    QTest::newRow("beyond the end")
            << QByteArray("bytes=100-") << 416 << QByteArray("bytes */100") << 0 << 0;
    // Headers the server may read as none: the whole body.
    QTest::newRow("backwards") << QByteArray("bytes=20-10") << 200 << QByteArray() << 0 << 100;
    QTest::newRow("several") << QByteArray("bytes=0-1,5-6") << 200 << QByteArray() << 0 << 100;
    QTest::newRow("other unit") << QByteArray("lines=1-2") << 200 << QByteArray() << 0 << 100;
    QTest::newRow("huge number") << QByteArray("bytes=99999999999999999999-") << 200 << QByteArray()
                                 << 0 << 100;
}

void tst_ClassServer::uploadsAreServedInParts()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, from);
    QFETCH(int, length);
    QByteArray content;
    for (int k = 0; k < 100; ++k)
        content.append(char('A' + k % 26));
    const Answer answer
            = uploadFile(m_server.baseUrl(), m_teacherToken, kClassId, "a.mp3", content);
    QCOMPARE(answer.status, 200);
    const QString address = QJsonDocument::fromJson(answer.body)["data"]["oss"].toString();
    QNetworkRequest request{QUrl(address)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    QCOMPARE(reply->readAll(), content.mid(from, length));
    delete reply;
}

void tst_ClassServer::qrPictureOfPostedText_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("phone link") << QByteArray(
            "POST") << QByteArray("http://127.0.0.1:1/pages/phoneupload#eyJhIjoxfQ%3D%3D")
                                << 200;
    QTest::newRow("asked in the address") << QByteArray("GET") << QByteArray() << 405;
    QTest::newRow("empty") << QByteArray("POST") << QByteArray() << 400;
    QTest::newRow("too long") << QByteArray("POST") << QByteArray(1025, 'x') << 413;
}

void tst_ClassServer::qrPictureOfPostedText()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_server.baseUrl() + "/qrcode.svg"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    const Answer answer
            = waitFor(method == "GET" ? manager.get(request) : manager.post(request, text));
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    QCOMPARE(answer.type, QByteArray("image/svg+xml"));
    QVERIFY(answer.body.startsWith("<svg "));
    // Dark modules, and the quiet zone around them.
    QVERIFY(answer.body.contains("<path fill=\"#000\" d=\"M4 4h1v1h-1z"));
}

void tst_ClassServer::phoneUploadIsToldToTheClass_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("told");
    QTest::newRow("kept picture") << "student"
                                  << "%K"
                                  << "exercises" << true;
    QTest::newRow("picture elsewhere") << "student"
                                       << "http://127.0.0.1:1/files/x.png"
                                       << "exercises" << false;
    QTest::newRow("not a kept name") << "student"
                                     << "%S/files/classserver.sqlite"
                                     << "exercises" << false;
    QTest::newRow("odd provider") << "student"
                                  << "%K"
                                  << "<b>" << false;
    QTest::newRow("another class's student") << "other"
                                             << "%K"
                                             << "exercises" << false;
}

void tst_ClassServer::phoneUploadIsToldToTheClass()
{
    QFETCH(QString, who);
    QFETCH(QString, url);
    QFETCH(QString, provider);
    QFETCH(bool, told);
    const QByteArray content = "a phone's picture" + QByteArray(512, '.');
    const Answer kept = uploadFile(m_server.baseUrl(), m_studentToken, kClassId, "p.jpg", content);
    QCOMPARE(kept.status, 200);
    const QString keptUrl = QJsonDocument::fromJson(kept.body)["data"]["oss"].toString();
    url.replace("%K", keptUrl).replace("%S", m_server.baseUrl());
    const auto listener = m_server.subscribe(
            kTeacher, m_teacherToken, {QStringLiteral("classdesk/%1/push").arg(kClassId)});
    QVERIFY(listener);
    const ClassServerRun::Reply reply
            = m_server.post("/qrcode/uploaded",
                            {{"lesson_id", kClassId}, {"provider", provider}, {"url", url}},
                            who == "student" ? m_studentToken : m_otherToken);
    QCOMPARE(reply.ok(), told);
    QByteArray heard;
    if (told) {
        QVERIFY(QTest::qWaitFor(
                [&] {
                    heard += listener->readAll();
                    return heard.contains("qrcode");
                },
                30000));
        const QByteArray notice = QJsonDocument(QJsonObject{{"provider", provider},
                                                            {"roomid", kClassId},
                                                            {"url", keptUrl},
                                                            {"userid", kStudent}})
                                          .toJson(QJsonDocument::Compact);
        QVERIFY2(heard.contains(notice) || heard.contains(QByteArray(notice).replace('"', "\\\"")),
                 heard.constData());
    }
    TestEnvironment::stopProcess(*listener);
}

void tst_ClassServer::onlyKeptNamesAreServed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("the store") << "/files/classserver.sqlite";
    QTest::newRow("above the folder") << "/files/..%2Fclassserver.sqlite";
    QTest::newRow("unknown file") << "/files/" + QString(64, 'a') + ".mp4";
    QTest::newRow("upper case") << "/files/" + QString(64, 'A') + ".mp4";
    QTest::newRow("folder itself") << "/files/";
}

void tst_ClassServer::onlyKeptNamesAreServed()
{
    QFETCH(QString, path);
    QNetworkAccessManager manager;
    const Answer served = waitFor(manager.get(QNetworkRequest(QUrl(m_server.baseUrl() + path))));
    QCOMPARE(served.status, 404);
    QVERIFY(!served.body.contains("SQLite"));
}

namespace {

// A change as the client sends it: key, value, teacher and institution.
ClassServerRun::Fields
settingFields(const QString &key, const QString &value, const QString &teacherId = kTeacher)
{
    return {{"config_key", key},
            {"config_value", value},
            {"teacher_id", teacherId},
            {"institution_id", "0"}};
}

} // namespace

void tst_ClassServer::teacherSettingsHoldAcrossLogIns()
{
    const QString get = QStringLiteral("/client/get/teacher/config");
    const ClassServerRun::Fields whose{{"teacher_id", kTeacher}, {"institution_id", "0"}};
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QString teacher = server.logIn("teacher", "pw-teacher");
    // Nothing chosen yet: no member, which the client reads as no news.
    const ClassServerRun::Reply fresh = server.post(get, whose, teacher);
    QCOMPARE(fresh.body.value("code").toInt(), 1);
    QCOMPARE(fresh.body.value("data").toObject(), QJsonObject());

    for (const auto &change : {settingFields("mirror", "false"),
                               settingFields("mirror", "true"),
                               settingFields("studentmirror", "true"),
                               settingFields("autoreward", "false")}) {
        const ClassServerRun::Reply answer
                = server.post("/client/set/teacher/config", change, teacher);
        QCOMPARE(answer.httpStatus, 200);
        QVERIFY(answer.body.value("code").isDouble());
        QCOMPARE(answer.body.value("code").toInt(), 1);
    }
    const QJsonObject chosen{
            {"mirror", "true"}, {"studentmirror", "true"}, {"autoreward", "false"}};
    // A new log-in, and the server started again, find the same; the
    // teacher's students read them too, for another institution nothing.
    QVERIFY(server.restart());
    const QString again = server.logIn("teacher", "pw-teacher");
    QCOMPARE(server.post(get, whose, again).body.value("data").toObject(), chosen);
    QCOMPARE(server.post(get, whose, server.logIn("student", "pw-student"))
                     .body.value("data")
                     .toObject(),
             chosen);
    QCOMPARE(server.post(get, {{"teacher_id", kTeacher}, {"institution_id", "7"}}, again)
                     .body.value("data")
                     .toObject(),
             QJsonObject());
    QCOMPARE(server.post(get, whose).httpStatus, 401);
}

void tst_ClassServer::teacherSettingChangesRefused_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("teacherId");
    QTest::addColumn<int>("httpStatus");
    QTest::newRow("no log-in") << ""
                               << "mirror"
                               << "true" << kTeacher << 401;
    QTest::newRow("another teacher's") << "otherteacher"
                                       << "mirror"
                                       << "true" << kTeacher << 403;
    QTest::newRow("a student") << "student"
                               << "mirror"
                               << "true" << kStudent << 403;
    QTest::newRow("unknown key") << "teacher"
                                 << "volume"
                                 << "true" << kTeacher << 400;
    QTest::newRow("not a choice") << "teacher"
                                  << "mirror"
                                  << "on" << kTeacher << 400;
}

void tst_ClassServer::teacherSettingChangesRefused()
{
    QFETCH(QString, who);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, teacherId);
    QFETCH(int, httpStatus);
    const QString token = who == "teacher"        ? m_teacherToken
                          : who == "otherteacher" ? m_otherTeacherToken
                          : who == "student"      ? m_studentToken
                                                  : QString();
    const ClassServerRun::Reply answer = m_server.post(
            "/client/set/teacher/config", settingFields(key, value, teacherId), token);
    QCOMPARE(answer.httpStatus, httpStatus);
    QVERIFY(answer.body.value("code").toInt() != 1);
    const ClassServerRun::Reply kept
            = m_server.post("/client/get/teacher/config",
                            {{"teacher_id", teacherId}, {"institution_id", "0"}},
                            m_teacherToken);
    QVERIFY(!kept.body.value("data").toObject().contains(key));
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
    QTest::newRow("slide-sorter")
            << "slideSorter"
            << "?currentUrl=http%3A%2F%2F127.0.0.1%2Fc&slidesCount=12&currentPage=3"
            << "Slides";
    QTest::newRow("student-groups") << "start"
                                    << "group/list?" + withToken << "Student groups";
    // The client puts its language after the teacher's mark.
    QTest::newRow("roll-call-teacher") << "rollCall"
                                       << "#testTeacher?lang=en"
                                       << "Roll call";
    QTest::newRow("roll-call-student") << "rollCall"
                                       << "?lang=en"
                                       << "Roll call";
    QTest::newRow("sign-in") << "signIn"
                             << ""
                             << "Sign-in";
    QTest::newRow("qr-code") << "qrCode"
                             << "?lang=en"
                             << "Photo from a phone";
    QTest::newRow("help") << "help"
                          << ""
                          << "Help";
    // The client adds the language to the X space's rooms.
    QTest::newRow("x-space-stage") << "stageRoom"
                                   << "?lang=en"
                                   << "Stage room";
    QTest::newRow("x-space-rostrum") << "rostrumRoom"
                                     << "?lang=en"
                                     << "Rostrum room";
    QTest::newRow("x-space-eye-exercises") << "eyeExercises"
                                           << "?lang=en"
                                           << "Eye exercises";
    QTest::newRow("phone-upload") << "server"
                                  << "/pages/phoneupload"
                                  << "Photo from a phone";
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
    QTest::newRow("student-rank") << "rank"
                                  << "?lesson=3001&token=%T&userid=2001&lang=zh&pcnewarch=1"
                                  << "Student ranking";
    QTest::newRow("workbench") << "server"
                               << "/pages/workbench"
                               << "Workbench";
    QTest::newRow("member-list") << "server"
                                 << "/pages/memberlist?classtype=common&language=en&pcnewarch=1"
                                 << "Students";
    QTest::newRow("web-view-en") << "server"
                                 << "/pages/webview?lessonId=3001?lang=en&"
                                 << "Class";
    QTest::newRow("teacher-exercise") << "teacherExercises"
                                      << "?lang=en&"
                                      << "Exercise";
    QTest::newRow("student-exercise") << "studentExercises"
                                      << "?lang=en&exerciseId=42"
                                      << "Exercise";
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
    const QJsonObject classConfig
            = m_server.post("/service/ini/class", classFields(kClassId), m_studentToken)
                      .body.value("data")
                      .toObject();
    // A JSON text, as the client reads it.
    const QJsonObject xSpace
            = QJsonDocument::fromJson(classConfig.value("xSpaceList").toString().toUtf8()).object();
    const QMap<QString, QString> bases{
            {"start", appIni.value("startPageUrl").toString()},
            {"bridge", appIni.value("bridgePageUrl").toString()},
            {"cloudbox", classConfig.value("cloudboxUrl").toString()},
            {"rank", classConfig.value("studentRankUrl").toString()},
            {"teacherExercises", classConfig.value("teacherExercisesUrl").toString()},
            {"studentExercises", classConfig.value("studentExercisesUrl").toString()},
            {"slideSorter", classConfig.value("coursewarePreview").toString()},
            {"rollCall", classConfig.value("randomRollCall").toString()},
            {"signIn", classConfig.value("largeClassSignIn").toString()},
            {"qrCode", classConfig.value("picQRCodeUrl").toString()},
            {"help", classConfig.value("helpPageUrl").toString()},
            {"stageRoom", xSpace.value("stage_space").toString()},
            {"rostrumRoom", xSpace.value("podium_space").toString()},
            {"eyeExercises", classConfig.value("eye_exercises_space").toString()},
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

void tst_ClassServer::signInKeysAreTheTeachersAndFresh()
{
    const auto key = [this](const QString &token) {
        const ClassServerRun::Reply reply = m_server.post(
                "/roll/setkey", {{"lesson_id", kClassId}, {"teacher_id", kTeacher}}, token);
        return reply.ok() ? reply.body.value("data").toString() : QString();
    };
    const QString first = key(m_teacherToken);
    QCOMPARE(first.size(), 16);
    const QString second = key(m_teacherToken);
    QCOMPARE(second.size(), 16);
    QVERIFY(first != second);
    QCOMPARE(key(m_studentToken), QString());
    QCOMPARE(key(m_otherToken), QString());
}

void tst_ClassServer::signInResultsNameWhoAnswered()
{
    const auto freshKey = [this] {
        return m_server
                .post("/roll/setkey",
                      {{"lesson_id", kClassId}, {"teacher_id", kTeacher}},
                      m_teacherToken)
                .body.value("data")
                .toString();
    };
    const auto answer = [this](const char *path, const QString &key) {
        return m_server.post(path, {{"lesson_id", kClassId}, {"key", key}}, m_studentToken).ok();
    };
    const auto results = [this](const QString &key, const QString &token) {
        return m_server.get(QStringLiteral("/roll/signed?lesson_id=%1&key=%2").arg(kClassId, key),
                            token);
    };
    const QJsonArray student{"name of student"};
    const QString timedOut = freshKey();
    const QString answered = freshKey();
    QVERIFY(answer("/roll/stusignoff", timedOut));
    // A client that sent the time out too: its sign-in counts, once.
    QVERIFY(answer("/roll/stusignoff", answered));
    QVERIFY(answer("/roll/stusign", answered));
    QVERIFY(answer("/roll/stusign", answered));

    const ClassServerRun::Reply late = results(timedOut, m_teacherToken);
    QVERIFY(late.ok());
    QCOMPARE(late.body.value("data").toObject().value("signedIn").toArray(), QJsonArray());
    QCOMPARE(late.body.value("data").toObject().value("notSignedIn").toArray(), student);
    const ClassServerRun::Reply inTime = results(answered, m_teacherToken);
    QVERIFY(inTime.ok());
    QCOMPARE(inTime.body.value("data").toObject().value("signedIn").toArray(), student);
    QCOMPARE(inTime.body.value("data").toObject().value("notSignedIn").toArray(), QJsonArray());
    // Only the class's teacher reads them, and only of a sign-in's key.
    QCOMPARE(results(answered, m_studentToken).httpStatus, 403);
    QCOMPARE(results(answered, m_otherToken).httpStatus, 403);
    QCOMPARE(results(QString(), m_teacherToken).httpStatus, 400);
}

void tst_ClassServer::homeworkStatusNamesWhoAnswered_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QStringList>("answered");
    QTest::newRow("student who answered") << "student"
                                          << "77" << QStringList{kStudent};
    QTest::newRow("teacher") << "teacher"
                             << "77" << QStringList{kStudent};
    QTest::newRow("other homework") << "student"
                                    << "78" << QStringList();
    QTest::newRow("another class's student") << "other"
                                             << "77" << QStringList{"refused"};
    QTest::newRow("no token") << ""
                              << "77" << QStringList{"refused"};
}

void tst_ClassServer::homeworkStatusNamesWhoAnswered()
{
    QFETCH(QString, who);
    QFETCH(QString, assignment);
    QFETCH(QStringList, answered);
    QVERIFY(m_server.post("/exercises/answer",
                          {{"lessonId", kClassId}, {"exerciseId", "77"}, {"answer", "B"}},
                          m_studentToken)
                    .ok());
    const QString token = who == "teacher"   ? m_teacherToken
                          : who == "student" ? m_studentToken
                          : who == "other"   ? m_otherToken
                                             : QString();
    // As the client asks: at the configured host, the token in the address.
    const QString host = m_server.post("/service/ini/class", classFields(kClassId), m_studentToken)
                                 .body.value("data")
                                 .toObject()
                                 .value("homeworkStatusUrl")
                                 .toString();
    QCOMPARE(host, m_server.baseUrl());
    const ClassServerRun::Reply reply = m_server.get(
            QStringLiteral("/pc/student/custom_homework/detailWithAnswer?assignment_id=%1"
                           "&lesson_id=%2&org_class_id=&org_lesson_id=&student_id=%3&token=%4"
                           "&type=6")
                    .arg(assignment, kClassId, kStudent, token));
    if (answered == QStringList{"refused"}) {
        QVERIFY(!reply.ok());
        return;
    }
    QVERIFY(reply.ok());
    QVERIFY(reply.body.value("meta").toObject().value("timestamp").toDouble() > 0);
    QStringList ids;
    for (const QJsonValue &entry :
         reply.body.value("data").toObject().value("answer_history").toArray())
        ids.append(entry.toObject().value("student_info").toObject().value("id").toString());
    QCOMPARE(ids, answered);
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
    // A PDF goes out as the server's courseware page of it.
    const QJsonArray documents = data.value("documents").toArray();
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents.at(0).toObject().value("name").toString(), QString("Fractions.pdf"));
    const QString url = documents.at(0).toObject().value("url").toString();
    QVERIFY2(url.startsWith(m_server.baseUrl() + "/courseware/pdf/") && url.endsWith("/index.html"),
             qPrintable(url));
    // A reward after the page was made shows on the next page.
    QVERIFY(m_server.post("/quon/lesson/3001/new/award",
                          {{"target_id", kStudent}, {"award_num", "2"}},
                          m_teacherToken)
                    .ok());
    const QJsonObject again = m_server.get("/page/class?lessonId=3001", m_studentToken)
                                      .body.value("data")
                                      .toObject();
    QCOMPARE(again.value("students").toArray().at(0).toObject().value("stars").toInt(), 5);
    QCOMPARE(again.value("groups").toArray().at(0).toObject().value("stars").toInt(), 5);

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
    // This reward, and the class's count the seats and the rank show.
    QCOMPARE(given.body.value("data").toObject().value("data").toArray(),
             (QJsonArray{QJsonObject{{"targetid", kStudent},
                                     {"currentcnt", 2},
                                     {"rcnt", stars + 2},
                                     {"allrcnt", stars + 2}}}));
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

void tst_ClassServer::updateFeedIsServedAsItStands()
{
    const quint16 port = QUrl(m_server.baseUrl()).port();
    const QByteArray request = "GET /updates/appcast.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Connection: close\r\n\r\n";
    QCOMPARE(RawHttpClient::request(port, request).status, 404);

    const QString folder = m_server.dataFolder() + "/updates";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>\n";
    QFile file(folder + "/appcast.xml");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(feed) == feed.size());
    file.close();
    const RawHttpClient::Answer answer = RawHttpClient::request(port, request);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.headers.value("content-type"), QByteArray("application/rss+xml"));
    QCOMPARE(answer.body, feed);
    QVERIFY(file.remove());
}

void tst_ClassServer::chatNamesTheBroker()
{
    const ClassServerRun::Reply chat
            = m_server.get("/service/chat?i=0&t=1&l=3001&sign=0&version=1.0.0&trace_id=win_1_2");
    QVERIFY(chat.ok());
    // The channel's form of the address; the start line names it as MQTT.
    QCOMPARE(chat.body.value("data").toString(), channelAddress());
    QCOMPARE(m_server.brokerAddress(),
             QStringLiteral("mqtt://127.0.0.1:%1").arg(m_server.brokerPort()));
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
    QCOMPARE(config.value("mediaRoomServer").toString(), channelAddress());
    QCOMPARE(config.value("streamSessionEnabledAfterJoinClass").toString(), QString("true"));
    QVERIFY(!m_server.post("/service/ini/user", {{"app_id", "app"}}).ok());
}

// A class's kind reaches the class list, the class record and the class
// configuration (a large class's from the large-class lines); a class that
// names none is the default kind.
void tst_ClassServer::replayLinesCarryTheirPictureAndSound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<int>("toneHz");
    QTest::addColumn<int>("otherLineHz");
    QTest::newRow("line 1") << "replay-line-1.avi" << QColor(40, 90, 200) << 523 << 659;
    QTest::newRow("line 2") << "replay-line-2.avi" << QColor(220, 120, 30) << 659 << 523;
}

// The finished class's recording, as a player gets it, decodes to the
// line's picture and the class's sound.
void tst_ClassServer::replayLinesCarryTheirPictureAndSound()
{
    QFETCH(QString, file);
    QFETCH(QColor, picture);
    QFETCH(int, toneHz);
    QFETCH(int, otherLineHz);
    const RawHttpClient::Answer answer = RawHttpClient::request(
            QUrl(m_server.baseUrl()).port(),
            QStringLiteral("GET /media/%1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                    .arg(file)
                    .toLatin1());
    QCOMPARE(answer.status, 200);
    const QString path = TestEnvironment::root() + QLatin1Char('/') + file;
    TestEnvironment::writeFile(path, answer.body);

    const QImage first = RecordedMedia::firstPicture(path, path + ".png");
    QVERIFY(!first.isNull());
    // Away from the bar, which starts at the left edge.
    const QColor shown = first.pixelColor(first.width() * 3 / 4, first.height() / 2);
    QVERIFY2(qAbs(shown.red() - picture.red()) < 12 && qAbs(shown.green() - picture.green()) < 12
                     && qAbs(shown.blue() - picture.blue()) < 12,
             qPrintable(shown.name()));
    const QByteArray sound = RecordedMedia::recordedSound(path, path + ".raw");
    // 16-bit samples at 48 kHz: the recording's twenty seconds, give or take.
    QVERIFY2(sound.size() > 2 * 48000 * 18, qPrintable(QString::number(sound.size())));
    const double tone = RecordedMedia::toneLevel(sound, toneHz);
    const double other = RecordedMedia::toneLevel(sound, otherLineHz);
    QVERIFY2(tone > 100 * other, qPrintable(QStringLiteral("%1 against %2").arg(tone).arg(other)));
}

void tst_ClassServer::lineChangeOfTheClientIsAnswered_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("switched");
    QTest::newRow("the teacher to the backup line") << "teacher" << kKindClassId << "zego" << true;
    QTest::newRow("the teacher back to the main line")
            << "teacher" << kKindClassId << "trtc" << true;
    QTest::newRow("a line the class has not") << "teacher" << kKindClassId << "qx" << false;
    QTest::newRow("the only line of a class of one") << "teacher" << kClassId << "zego" << true;
    QTest::newRow("another class's line") << "teacher" << kClassId << "trtc" << false;
    QTest::newRow("a stranger to the class") << "other teacher" << kKindClassId << "zego" << false;
    QTest::newRow("a student of the class") << "student" << kKindClassId << "zego" << false;
}

// The client's own request, as its business service sends it when the user
// picks another line, against the server.
void tst_ClassServer::lineChangeOfTheClientIsAnswered()
{
    QFETCH(QString, who);
    QFETCH(QString, classId);
    QFETCH(QString, line);
    QFETCH(bool, switched);
    ClientContext context;
    ClientContext::clientContext = &context;
    const auto forget = qScopeGuard([] { ClientContext::clientContext = nullptr; });
    context.setParameter(QStringLiteral("businessServerUrl"), m_server.baseUrl());
    DefaultBusinessService service(&context);
    QSignalSpy succeeded(&service, &BusinessService::signal_changeStreamServiceSuccessed);
    QSignalSpy failed(&service, &BusinessService::signal_changeStreamServiceFailed);
    const QString token = who == QLatin1String("teacher")   ? m_teacherToken
                          : who == QLatin1String("student") ? m_studentToken
                                                            : m_otherTeacherToken;
    const auto configuredLine = [&] {
        return m_server.post("/service/ini/class", classFields(classId), m_studentToken)
                .body.value("data")
                .toObject()
                .value("streamService")
                .toString();
    };
    const QString before = configuredLine();
    service.changeStreamService("app", kTeacher, classId, "0", line, false, token);
    QTRY_VERIFY_WITH_TIMEOUT(!succeeded.isEmpty() || !failed.isEmpty(), 60000);
    if (switched) {
        QCOMPARE(succeeded.value(0).value(0).toString(), line);
        // The class's members enter the room again on the line's engine.
        QCOMPARE(configuredLine(), line);
    } else {
        QCOMPARE(configuredLine(), before);
        // Refused by the server: code 0, which the board tells as a line the
        // class is not given.
        QCOMPARE(failed.value(0).value(0).toInt(), 0);
    }
}

void tst_ClassServer::everyAnswerFollowsTheClassKind()
{
    QJsonObject listed;
    for (const QJsonValue &entry :
         m_server.get("/page/classes", m_teacherToken).body.value("data").toArray()) {
        if (entry.toObject().value("id").toString() == kKindClassId)
            listed = entry.toObject();
    }
    QCOMPARE(listed.value("category").toString(), QString("largeClass"));
    QCOMPARE(listed.value("scenario").toString(), QString("largeClass"));
    QCOMPARE(listed.value("supervisor_reason").toInt(), 99);
    QCOMPARE(listed.value("lessonType").toInt(), 2);
    QCOMPARE(listed.value("section").toInt(), 3);

    const QJsonObject record
            = m_server.post("/quillmoor/class/info", classFields(kKindClassId), m_teacherToken)
                      .body.value("data")
                      .toObject();
    QCOMPARE(record.value("category").toString(), QString("largeClass"));
    QCOMPARE(record.value("sdktype").toString(), QString("trtc"));

    const ClassServerRun::Reply lines
            = m_server.post("/service/large/lines", classFields(kKindClassId), m_teacherToken);
    QVERIFY(lines.ok());
    const QJsonObject configuration = lines.body.value("data").toObject();
    QCOMPARE(configuration.value("streamService").toString(), QString("trtc"));
    QCOMPARE(configuration.value("streamSdkOptions").toString(), QString("trtc;zego"));
    QCOMPARE(configuration.value("enableClientRecord").toString(), QString("true"));
    QCOMPARE(configuration.value("watermark_status").toString(), QString("1"));
    QCOMPARE(configuration.value("watermark_type").toString(), QString("4"));
    QCOMPARE(configuration.value("trtcUserId").toString(), QString(kTeacher));
    QVERIFY(!configuration.value("trtcUserSig").toString().isEmpty());
    QVERIFY(configuration.value("new_pull_list").isArray());
    QVERIFY(configuration.value("userListPageUrl").toString().startsWith(m_server.baseUrl()));
    const QStringList playback = configuration.value("vodUrls").toString().split(';');
    QCOMPARE(playback,
             (QStringList{m_server.baseUrl() + "/media/replay-line-1.avi",
                          "http://127.0.0.1:1/line-2.mp4"}));
    // The recording the first line names is there, and only such names are.
    const quint16 port = QUrl(m_server.baseUrl()).port();
    const RawHttpClient::Answer recording
            = RawHttpClient::request(port,
                                     "GET /media/replay-line-1.avi HTTP/1.1\r\nHost: "
                                     "127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(recording.status, 200);
    QCOMPARE(recording.headers.value("content-type"), QByteArray("video/x-msvideo"));
    QCOMPARE(RawHttpClient::request(port,
                                    "GET /media/..%2Fclassserver.sqlite HTTP/1.1\r\nHost: "
                                    "127.0.0.1\r\nConnection: close\r\n\r\n")
                     .status,
             404);
    // The gather music's tracks are files of the server too.
    const QJsonArray tracks = configuration.value("gatherMusicList").toArray();
    QVERIFY(!tracks.isEmpty());
    for (const QJsonValue &track : tracks)
        QVERIFY(track.toObject().value("url").toString().startsWith(m_server.baseUrl()
                                                                    + "/media/"));

    const QJsonObject plain
            = m_server.post("/service/ini/class", classFields(kClassId), m_teacherToken)
                      .body.value("data")
                      .toObject();
    QCOMPARE(plain.value("streamService").toString(), QString("zego"));
    QCOMPARE(plain.value("streamSdkOptions").toString(), QString("zego"));
    QCOMPARE(plain.value("enableClientRecord").toString(), QString("false"));
    QCOMPARE(plain.value("watermark_status").toString(), QString("0"));
    QCOMPARE(plain.value("vodUrls").toString(), QString());
}

void tst_ClassServer::demonstrationClassesServeTheirDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    // What the answer's body holds at that offset (-1: anywhere).
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("picture") << "Shapes picture.png" << QByteArray("image/png") << 0
                             << QByteArray("\x89PNG");
    // Handed over as the server's courseware page of it, one picture for
    // each of its pages.
    QTest::newRow("pdf-pages") << "Numbered pages.pdf" << QByteArray("text/html; charset=utf-8")
                               << -1 << QByteArray("<img src=\"3.png\"");
    // Its speaker notes are the page's own.
    QTest::newRow("web-courseware")
            << "Web lesson with speaker notes" << QByteArray("text/html; charset=utf-8") << -1
            << QByteArray("window.clientGetSlideNotes");
    // An MPEG audio frame's sync bits.
    QTest::newRow("audio") << "Tone.mp3" << QByteArray("audio/mpeg") << 0 << QByteArray("\xff");
    QTest::newRow("video") << "Moving bar.mp4" << QByteArray("video/mp4") << 4
                           << QByteArray("ftyp");
}

// The demonstration's one-to-one, 1-to-N and small classes list a document
// of each kind in their cloud box, which the server made and serves.
void tst_ClassServer::demonstrationClassesServeTheirDocuments()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    QFETCH(int, at);
    QFETCH(QByteArray, content);
    if (m_demonstration.baseUrl().isEmpty()) {
        const QJsonObject seed = classstory::demonstrationClasses();
        QVERIFY(!seed.isEmpty() && m_demonstration.start(seed));
    }
    const QString token = m_demonstration.logIn("teacher", "teach-1001");
    QVERIFY(!token.isEmpty());
    m_secrets.append(token);
    const quint16 port = QUrl(m_demonstration.baseUrl()).port();
    for (const QString classId : {"3001", "3002", "3003"}) {
        const ClassServerRun::Reply page
                = m_demonstration.get("/page/class?lessonId=" + classId, token);
        QVERIFY(page.ok());
        QString url;
        for (const QJsonValue &document :
             page.body.value("data").toObject().value("documents").toArray()) {
            if (document.toObject().value("name").toString() == name)
                url = document.toObject().value("url").toString();
        }
        QVERIFY2(url.startsWith(m_demonstration.baseUrl() + '/'),
                 qPrintable(classId + " lists no such document: " + url));
        const RawHttpClient::Answer answer = RawHttpClient::request(
                port,
                "GET " + url.mid(m_demonstration.baseUrl().size()).toUtf8()
                        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-type"), type);
        if (at < 0)
            QVERIFY2(answer.body.contains(content), answer.body.left(2000).constData());
        else
            QCOMPARE(answer.body.mid(at, content.size()), content);
    }
}

// The demonstration mode's student logs in by its phone and reads its id
// and token under the names it knows.
void tst_ClassServer::simulatedStudentLogsInByPhone()
{
    const ClassServerRun::Reply reply
            = m_server.post("/pc/student/auth",
                            {{"telephone", kPhone},
                             {"password", QStringLiteral("pw-%1").arg(kPhone)},
                             {"role", "student"}});
    QVERIFY(reply.ok());
    const QJsonObject data = reply.body.value("data").toObject();
    QCOMPARE(data.value("krf_student_id").toString(), QString("2201"));
    const QString token = data.value("krf_token").toString();
    QVERIFY(!token.isEmpty());
    QVERIFY(m_server.get("/page/classes", token).ok());
    m_secrets.append(token);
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

// A client started again refreshes the token it remembered after the
// launch link's sign-in was made: the sign-in the link carries stays the
// one the broker takes.
void tst_ClassServer::refreshOfAnOlderTokenKeepsTheNewerSignIn()
{
    const QString remembered = m_server.logIn("other", "pw-other");
    const QString linked = m_server.logIn("other", "pw-other");
    const ClassServerRun::Reply refreshed
            = m_server.post("/user/refreshtoken", {{"version", "1"}}, remembered);
    QVERIFY(refreshed.ok());
    m_secrets << remembered << linked
              << refreshed.body.value("data").toObject().value("token").toString();
    int code = 0;
    const QString output = mosquitto(
            "mosquitto_pub",
            {"-u", kOtherStudent, "-P", linked, "-t", "classdesk/3002/all/2002", "-m", "probe"},
            &code);
    QCOMPARE(code, 0);
    QVERIFY2(!output.contains("Not authorized"), qPrintable(output));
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

void tst_ClassServer::badRequestsAreRefusedAndTheServerGoesOn_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<qint64>("fillerBytes");
    QTest::addColumn<int>("status");
    // Its length once overflowed the reader and ended the server.
    QTest::newRow("length-overflow") << QByteArray(
            "POST /file/upload HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\n")
                                     << QByteArray("abc") << qint64(3) << 413;
    // Once it held every client up for half a minute.
    QTest::newRow("header-of-128-MiB")
            << QByteArray("GET /time HTTP/1.1\r\nX-Pad: ") << QByteArray(64 * 1024, 'h')
            << qint64(128) * 1024 * 1024 << 431;
    QTest::newRow("form-past-its-bound")
            << QByteArray("POST /roll/stusign HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n")
            << QByteArray(64 * 1024, 'f') << qint64(2097152) << 413;
    QTest::newRow("chunked-body") << QByteArray(
            "POST /roll/stusign HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                  << QByteArray("12\r\nGET /time HTTP/1.1\r\n\r\n\r\n0\r\n\r\n")
                                  << qint64(36) << 501;
    QTest::newRow("absolute-url") << QByteArray("GET http://127.0.0.1/time HTTP/1.1\r\n\r\n")
                                  << QByteArray() << qint64(0) << 400;
}

void tst_ClassServer::badRequestsAreRefusedAndTheServerGoesOn()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, filler);
    QFETCH(qint64, fillerBytes);
    QFETCH(int, status);
    RawHttpClient client;
    QVERIFY(client.connectTo(QUrl(m_server.baseUrl()).port()));
    QVERIFY(client.send(head));
    // The server answers before it took it all, when it is long.
    const qint64 sent = client.sendUntilAnswered(filler, fillerBytes);
    QCOMPARE(client.readAnswer().status, status);
    QVERIFY(sent <= qMax<qint64>(fillerBytes, 0) && sent < 32 * 1024 * 1024);
    QVERIFY(client.waitForClose());
    QVERIFY(m_server.get("/service/chat?l=3001").ok());
}

void tst_ClassServer::failedWritesAnswerAnError_data()
{
    // A write the store refuses, as on a full disk.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("call");
    QTest::newRow("reward") << "records"
                            << "INSERT"
                            << "reward";
    QTest::newRow("turn") << "record_totals"
                          << "INSERT"
                          << "podium";
    QTest::newRow("class-start") << "classes"
                                 << "UPDATE"
                                 << "start";
    QTest::newRow("plain-record") << "records"
                                  << "INSERT"
                                  << "sign";
    QTest::newRow("log-in") << "tokens"
                            << "INSERT"
                            << "log-in";
}

void tst_ClassServer::failedWritesAnswerAnError()
{
    QFETCH(QString, table);
    QFETCH(QString, operation);
    QFETCH(QString, call);
    const QString path = m_server.databasePath();
    QVERIFY(onStore(path,
                    QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT "
                                   "RAISE(ABORT, 'disk full'); END")
                            .arg(operation, table)));
    auto dropTrigger = qScopeGuard([&] { onStore(path, "DROP TRIGGER refuse"); });
    const int failuresLogged = m_server.output().count("was not kept");
    const auto awards = [this] {
        return m_server.get("/quon/lesson/3002/award?target_id=all", m_otherToken)
                .body.value("data")
                .toObject()
                .value("total")
                .toInt();
    };
    const int awardsBefore = awards();
    ClassServerRun::Reply reply;
    if (call == "reward")
        reply = m_server.post("/quon/lesson/3002/new/award",
                              {{"target_id", kOtherStudent}, {"award_num", "2"}},
                              m_otherTeacherToken);
    else if (call == "podium")
        reply = m_server.post(
                "/quon/lesson/3002/podium", {{"target_id", kOtherStudent}}, m_otherTeacherToken);
    else if (call == "start")
        reply = m_server.post(
                "/quillmoor/class/start", classFields(kOtherClassId), m_otherTeacherToken);
    else if (call == "sign")
        reply = m_server.post("/roll/stusign", {{"room_id", kOtherClassId}}, m_otherToken);
    else
        reply.httpStatus = RawHttpClient::request(QUrl(m_server.baseUrl()).port(),
                                                  logInRequest("other", "pw-other"))
                                   .status;
    QCOMPARE(reply.httpStatus, 500);
    QVERIFY(!reply.ok());
    dropTrigger.dismiss();
    QVERIFY(onStore(path, "DROP TRIGGER refuse"));
    // Nothing was claimed that was not kept.
    QCOMPARE(awards(), awardsBefore);
    QCOMPARE(m_server.post("/quillmoor/class/info", classFields(kOtherClassId), m_otherToken)
                     .body.value("data")
                     .toObject()
                     .value("status")
                     .toInt(),
             0);
    QTRY_COMPARE(m_server.output().count("was not kept"), failuresLogged + 1);
}

// The server's hashing takes the same time for a known name with a wrong
// password as for a name it does not know: the quickest of a few tries of
// each, so that a busy machine's pauses do not count.
void tst_ClassServer::logInTimeDoesNotTellNamesApart()
{
    const quint16 port = quint16(QUrl(m_server.baseUrl()).port());
    // From an address of its own: these failures slow no other test's log-ins.
    const QString from = QStringLiteral("127.0.0.9");
    qint64 knownNs = std::numeric_limits<qint64>::max();
    qint64 unknownNs = knownNs;
    for (int i = 0; i < 4; ++i) {
        for (const bool known : {true, false}) {
            const QString login
                    = known ? QStringLiteral("teacher") : QStringLiteral("nobody-%1").arg(i);
            QElapsedTimer timer;
            timer.start();
            const RawHttpClient::Answer answer
                    = RawHttpClient::request(port, logInRequest(login, "wrong"), from);
            qint64 &quickest = known ? knownNs : unknownNs;
            quickest = qMin(quickest, timer.nsecsElapsed());
            QCOMPARE(answer.status, 200);
            QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("status").toString(),
                     QString("error"));
        }
    }
    QVERIFY2(unknownNs * 3 >= knownNs,
             qPrintable(QStringLiteral("known %1 ms, unknown %2 ms")
                                .arg(knownNs / 1e6)
                                .arg(unknownNs / 1e6)));
}

void tst_ClassServer::repeatedFailedLogInsAreSlowedDown()
{
    const quint16 port = quint16(QUrl(m_server.baseUrl()).port());
    const auto logIn = [port](const QString &login, const QString &password, const QString &from) {
        return RawHttpClient::request(port, logInRequest(login, password), from);
    };
    const auto accepted = [](const RawHttpClient::Answer &answer) {
        return answer.status == 200
               && QJsonDocument::fromJson(answer.body).object().value("status") == "ok";
    };
    // A name: a few slips are free, then every try waits, whatever its
    // password or address; other names do not.
    int failures = 0;
    RawHttpClient::Answer answer;
    while ((answer = logIn("other", "wrong", "127.0.0.10")).status == 200 && failures < 20)
        ++failures;
    QCOMPARE(answer.status, 429);
    QVERIFY(failures > 5);
    QVERIFY(answer.headers.value("retry-after").toInt() > 0);
    QCOMPARE(logIn("other", "pw-other", "127.0.0.11").status, 429);
    QVERIFY(accepted(logIn("student", "pw-student", "127.0.0.10")));
    // Once the pause is over, the right password gets in.
    QTRY_VERIFY_WITH_TIMEOUT(accepted(logIn("other", "pw-other", "127.0.0.10")), 60000);

    // An address: many more failures, of any names, then its wrong
    // passwords wait; every local user shares it, and a right password
    // still gets in from there.
    qint64 slowestTryMs = 0;
    const auto tryFromAddress = [&](const QString &login) {
        QElapsedTimer timer;
        timer.start();
        const RawHttpClient::Answer tried = logIn(login, "x", "127.0.0.12");
        slowestTryMs = qMax(slowestTryMs, timer.elapsed());
        return tried;
    };
    failures = 0;
    while ((answer = tryFromAddress(QStringLiteral("nobody-%1").arg(failures))).status == 200
           && failures < 60)
        ++failures;
    QCOMPARE(answer.status, 429);
    QVERIFY(failures > 20);
    // Since the pause began, the try refused last and the three checks below
    // hash a password each, which a sanitized build's hashing may not do
    // within the pause: there the pause is lengthened first, until it
    // outlasts four of the slowest try so far, by waiting it out and failing
    // once more, which doubles it (up to a bound). Each try after the wait
    // starts once the pause is over: a try that started within it would not
    // count.
    const auto pauseMs = [&answer] {
        return answer.headers.value("retry-after").toInt() * 1000;
    };
    for (int longer = pauseMs(); longer < 4 * slowestTryMs;) {
        QTest::qWait(longer);
        QCOMPARE(tryFromAddress(QStringLiteral("nobody-%1").arg(++failures)).status, 200);
        answer = tryFromAddress(QStringLiteral("nobody-%1").arg(++failures));
        QCOMPARE(answer.status, 429);
        if (pauseMs() <= longer)
            break;
        longer = pauseMs();
    }
    QCOMPARE(logIn("teacher", "wrong", "127.0.0.12").status, 429);
    QVERIFY(accepted(logIn("teacher", "pw-teacher", "127.0.0.12")));
    QCOMPARE(logIn("nobody-new", "x", "127.0.0.12").status, 429);
    QVERIFY(accepted(logIn("teacher", "pw-teacher", "127.0.0.13")));
}

// With the broker frozen, log-ins wait for it (a token it does not take
// yet would be refused by it), and every other request is answered
// meanwhile. Once it thaws, each new token works on its first connection.
void tst_ClassServer::logInsWaitForTheBrokerAndNothingElseDoes()
{
    const pid_t broker = pid_t(m_server.brokerProcessId());
    QCOMPARE(::kill(broker, SIGSTOP), 0);
    auto thaw = qScopeGuard([broker] { ::kill(broker, SIGCONT); });
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QList<QNetworkReply *> logIns;
    QSet<QNetworkReply *> sent;
    for (int i = 0; i < kCrowd; ++i) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkRequest request(QUrl(m_server.baseUrl() + "/page/login"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QString login = QStringLiteral("crowd%1").arg(i);
        logIns.append(managers.back()->post(
                request,
                QJsonDocument(QJsonObject{{"login", login}, {"password", "pw-" + login}})
                        .toJson(QJsonDocument::Compact)));
        QNetworkReply *logIn = logIns.last();
        connect(logIn, &QNetworkReply::uploadProgress, this, [&sent, logIn](qint64 up, qint64 all) {
            if (all > 0 && up == all)
                sent.insert(logIn);
        });
    }
    // Every log-in is at the server before the class call goes.
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), kCrowd, 60000);
    QVERIFY(m_server.post("/quillmoor/class/info", classFields(kClassId), m_studentToken).ok());
    for (QNetworkReply *logIn : qAsConst(logIns))
        QVERIFY(!logIn->isFinished());

    thaw.dismiss();
    QCOMPARE(::kill(broker, SIGCONT), 0);
    for (int i = 0; i < kCrowd; ++i) {
        QNetworkReply *logIn = logIns.at(i);
        QTRY_VERIFY_WITH_TIMEOUT(logIn->isFinished(), 60000);
        const QJsonObject body = QJsonDocument::fromJson(logIn->readAll()).object();
        QCOMPARE(body.value("status").toString(), QString("ok"));
        const QString token = body.value("data").toObject().value("token").toString();
        m_secrets << token;
        BrokerClient client;
        QCOMPARE(client.connect(m_server.brokerPort(), QString::number(2100 + i), token), 0);
    }
}

void tst_ClassServer::renewedClassStartsWithoutRecords()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const auto stars = [&server](const QString &token) {
        return server.get("/quon/lesson/3001/award?target_id=all", token)
                .body.value("data")
                .toObject()
                .value("total")
                .toInt(-1);
    };
    const QString teacher = server.logIn("teacher", "pw-teacher");
    QVERIFY(server.post("/quon/lesson/3001/new/award",
                        {{"target_id", kStudent}, {"award_num", "3"}},
                        teacher)
                    .ok());
    QCOMPARE(stars(teacher), 3);
    // Started again as it was: what was given stays.
    QVERIFY(server.restart());
    QCOMPARE(stars(server.logIn("teacher", "pw-teacher")), 3);
    // Seeded again: the class is new.
    QVERIFY(server.restart(seed()));
    const QString renewed = server.logIn("teacher", "pw-teacher");
    QCOMPARE(stars(renewed), 0);
    QVERIFY(server.records("/quon/lesson/3001/new/award").isEmpty());
}

// Rewards are given four at a time and the server is killed while some are
// under way: every one it acknowledged is there after a restart.
void tst_ClassServer::acknowledgedWritesSurviveAKill()
{
    ClassServerRun server;
    QVERIFY(server.start(seed()));
    const QString teacher = server.logIn("teacher", "pw-teacher");
    const int inFlight = 4;
    const int killAfter = 40;
    int acknowledged = 0;
    QNetworkAccessManager manager;
    std::function<void()> give = [&] {
        QNetworkRequest request(QUrl(server.baseUrl() + "/quon/lesson/3001/new/award"));
        request.setRawHeader("Authorization", "Bearer " + teacher.toUtf8());
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &field :
             ClassServerRun::Fields{{"target_id", kStudent}, {"award_num", "1"}}) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(field.first));
            part.setBody(field.second.toUtf8());
            form->append(part);
        }
        QNetworkReply *reply = manager.post(request, form);
        form->setParent(reply);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError || acknowledged >= killAfter)
                return;
            if (QJsonDocument::fromJson(reply->readAll()).object().value("status").toInt() == 1)
                ++acknowledged;
            if (acknowledged == killAfter)
                server.kill();
            else
                give();
        });
    };
    for (int i = 0; i < inFlight; ++i)
        give();
    QTRY_VERIFY_WITH_TIMEOUT(acknowledged >= killAfter, 120000);
    QVERIFY(server.restart());
    const int kept = server.get("/quon/lesson/3001/award?target_id=all",
                                server.logIn("teacher", "pw-teacher"))
                             .body.value("data")
                             .toObject()
                             .value("total")
                             .toInt();
    QVERIFY2(kept >= killAfter && kept <= killAfter + inFlight, qPrintable(QString::number(kept)));
}

void tst_ClassServer::noCredentialReachesTheLog()
{
    const QByteArray output = m_server.output();
    QVERIFY(output.contains("logged in"));
    for (const QString &secret : qAsConst(m_secrets))
        QVERIFY2(!output.contains(secret.toUtf8()), qPrintable(secret));
}

void tst_ClassServer::appIniNeedsAReadableJsonBase_data()
{
    QTest::addColumn<QString>("basePath");
    const QString folder = TestEnvironment::freshDir(QStringLiteral("app-ini-bases"));
    QTest::newRow("missing") << folder + "/none/app.ini";
    QTest::newRow("a-folder") << folder;
    QTest::newRow("not-json") << TestEnvironment::writeFile(folder + "/text.ini", "startMode=web");
    QTest::newRow("json-array") << TestEnvironment::writeFile(folder + "/array.ini", "[1]");
}

// Rather than a half-empty app.ini that starts a client without its settings.
void tst_ClassServer::appIniNeedsAReadableJsonBase()
{
    QFETCH(QString, basePath);
    QProcess print;
    print.start(qEnvironmentVariable("CLASSDESK_CLASSSERVER"),
                {"--port", "8470", "--print-app-ini", basePath});
    QVERIFY(print.waitForFinished(30000));
    QCOMPARE(print.exitStatus(), QProcess::NormalExit);
    QVERIFY(print.exitCode() != 0);
    QCOMPARE(print.readAllStandardOutput(), QByteArray());
    const QString why = QString::fromUtf8(print.readAllStandardError());
    QVERIFY2(why.startsWith("classserver: ") && why.contains(basePath), qPrintable(why));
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
