#include "classserver.h"

#include "brokerhost.h"
#include "brokersetup.h"
#include "classpages.h"
#include "classstore.h"
#include "demomedia.h"
#include "mediaroomhost.h"
#include "serverreplies.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

/*
 * The class server's log-in and classes: users logging in and their tokens,
 * joining, starting and ending a class, the class's and the user's
 * configuration, and the class as the pages read it.
 */

using namespace ServerReplies;

namespace {

// The class as the business endpoints give it ("data" of join and info).
QJsonObject classData(const ClassStore::ClassRecord &record, const QString &appId)
{
    QJsonObject data{{"id", record.id},
                     {"app_id", appId},
                     {"room_id", record.id},
                     {"teacher_name", record.teacherName},
                     {"teacher_id", record.teacherId},
                     {"status", record.status},
                     {"start_time", record.startTime},
                     {"end_time", record.endTime},
                     {"actual_start_time", record.actualStartTime},
                     {"actual_end_time", record.actualEndTime},
                     {"institution_id", 0}};
    const QJsonObject kindFields = record.kind.recordFields();
    for (auto it = kindFields.begin(); it != kindFields.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// The role a member has in a class, as the class list names it.
QString memberRole(const ClassStore::ClassRecord &record, const QJsonObject &user)
{
    if (record.teacherId == user.value("id").toString())
        return QStringLiteral("teacher");
    return user.value("type").toString() == QLatin1String("assistant") ? QStringLiteral("assistant")
                                                                       : QStringLiteral("student");
}

} // namespace

ClassServer::Response ClassServer::login(const Request &request)
{
    ClassStore::User found;
    // The token handed out by the start page vouches for the user id.
    if (!m_store.userOfToken(field(request, "access_token"), &found)
        || found.id != field(request, "user_id"))
        return recordRefused(QStringLiteral("the log-in does not match the user"));
    return recordOk(userObject(found));
}

ClassServer::Response ClassServer::joinClass(const Request &request)
{
    const auto [user, record, refusal] = classOfMember(request);
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    Response failure;
    if (!keep(request, user.value("id").toString(), classId, &failure))
        return failure;
    QJsonArray students;
    for (const ClassStore::User &student : m_store.studentsOf(classId))
        students.append(QJsonObject{{"id", student.id}, {"name", student.name}});
    return recordOk(classData(record, field(request, "app_id")), {{"students", students}});
}

ClassServer::Response ClassServer::classInfo(const Request &request)
{
    const auto [user, record, refusal] = classOfMember(request);
    if (refusal)
        return *refusal;
    return recordOk(classData(record, field(request, "app_id")));
}

ClassServer::Response ClassServer::startClass(const Request &request)
{
    return changeClass(request, ClassStore::Ongoing, QStringLiteral("start"));
}

ClassServer::Response ClassServer::endClass(const Request &request)
{
    return changeClass(request, ClassStore::Finished, QStringLiteral("end"));
}

ClassServer::Response
ClassServer::changeClass(const Request &request, int status, const QString &action)
{
    const auto [user, record, refusal] = classOfMember(request);
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    if (record.teacherId != user.value("id").toString()) {
        Response response
                = recordRefused(QStringLiteral("only the class's teacher may %1 it").arg(action));
        response.status = 403;
        return response;
    }
    // A start or end that came before stays; a finished class starts no more.
    const bool allowed = status == ClassStore::Ongoing ? record.status <= ClassStore::Ongoing
                                                       : record.status <= ClassStore::Finished;
    if (!allowed)
        return recordRefused(QStringLiteral("the class is over"));
    if (record.status != status) {
        if (!m_store.setClassStatus(
                    classId,
                    status,
                    {request.path, user.value("id").toString(), classId, recordedFields(request)}))
            return notKept(request, true);
        qCInfo(lcServer).noquote()
                << "class" << classId << action << "by" << user.value("id").toString();
    }
    return recordOk(QJsonObject{
            {"app_id", field(request, "app_id")}, {"room_id", classId}, {"status", status}});
}

ClassServer::Response ClassServer::innerInstitutions(const Request &request)
{
    ClassStore::User found;
    // The client puts this token in the query.
    if (!m_store.userOfToken(request.query.queryItemValue("token", QUrl::FullyDecoded), &found))
        return jsonRefused(QStringLiteral("not logged in"));
    return jsonOk(QJsonObject{{"institution", QJsonArray()}});
}

void ClassServer::refreshToken(const Request &request, const Responder &respond)
{
    QJsonObject user;
    Response refusal;
    if (!caller(request, &user, &refusal)) {
        respond.send(jsonRefused(QStringLiteral("not logged in")));
        return;
    }
    // The refreshed token replaces the caller's: a client started again
    // refreshes the token it remembered after its launch link's sign-in.
    issueToken(
            user.value("id").toString(),
            respond,
            [](const QString &token) {
                return jsonOk(QJsonObject{{"token", token}});
            },
            false,
            bearerToken(request));
}

ClassServer::Response ClassServer::institutionSdk(const Request &request)
{
    ClassStore::User found;
    if (!m_store.userOfToken(field(request, "third_token"), &found))
        return recordRefused(QStringLiteral("not logged in"));
    return recordOk(QJsonObject{{"institution_id", 0}, {"lesson_type", 0}, {"sdk_type", "zego"}});
}

ClassServer::Response ClassServer::institutionModel(const Request &request)
{
    ClassStore::User found;
    if (!m_store.userOfToken(field(request, "third_token"), &found))
        return recordRefused(QStringLiteral("not logged in"));
    return recordOk(
            QJsonObject{{"id", field(request, "institution_id").toInt()}, {"join_mode", 1}});
}

ClassServer::Response ClassServer::userConfig(const Request &request)
{
    if (!isCaller(request))
        return jsonRefused(QStringLiteral("not logged in"));
    return jsonOk(QJsonObject{{"businessServerUrl", baseUrl()},
                              {"reportServerUrl", baseUrl() + "/report"},
                              {"uploadVideoServerUrl", baseUrl() + "/upload"}});
}

void ClassServer::classConfig(const Request &request, const Responder &respond)
{
    answerClassConfig(request, respond, {});
}

// A large class's client reads its whole configuration from here, with the
// teacher's member list and the lines of its live stream.
void ClassServer::largeClassLines(const Request &request, const Responder &respond)
{
    answerClassConfig(request,
                      respond,
                      {{"new_pull_list", QJsonArray()},
                       {"userListPageUrl", baseUrl() + "/pages/memberlist"}});
}

void ClassServer::answerClassConfig(const Request &request,
                                    const Responder &respond,
                                    const QJsonObject &extra)
{
    QJsonObject user;
    Response refusal;
    const QString classId = field(request, "room_id");
    ClassStore::ClassRecord record;
    if (!member(request, classId, &user, &refusal, false)
        || !m_store.classRecord(classId, &record)) {
        respond.send(jsonRefused(QStringLiteral("not a member of this class")));
        return;
    }
    const QString userId = user.value("id").toString();
    QJsonObject configuration = classConfiguration(record, userId, field(request, "app_id"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        configuration.insert(it.key(), it.value());
    const Response answer = jsonOk(configuration);
    // Answered once the member's token is on the room: a client publishes
    // as soon as it has it.
    m_mediaRooms.ensureMember(classId, userId, [respond, answer] { respond.send(answer); });
}

QJsonObject ClassServer::classConfiguration(const ClassStore::ClassRecord &record,
                                            const QString &userId,
                                            const QString &appId)
{
    const QString classId = record.id;
    // The class's pages ("groupUrl" is the line their reload switches), the
    // media kit of the class: its application id and signing key (the TRTC
    // kit's user signature is the member's room token), the broker where
    // the kit meets the class's other users, the media room server with
    // this member's own token for the class's room, and the whiteboard room
    // service. Clients say their joins as soon as they join, so that a
    // waiting class already sees who is there.
    const QString mediaToken = m_mediaRooms.token(userId, classId);
    QJsonObject configuration{{"cloudboxUrl", baseUrl() + "/cloudbox"},
                              {"studentRankUrl", baseUrl() + "/embedded/studentrank"},
                              {"groupUrl", baseUrl() + "/"},
                              {"streamSdkAppId", "1"},
                              {"streamSdkSignKey", m_mediaSignKey},
                              {"trtcUserId", userId},
                              {"trtcUserSig", mediaToken},
                              {"mediaRoomServer", m_broker.address()},
                              {"mediaVideoServer", m_mediaRooms.address().toString()},
                              {"mediaVideoPin", m_mediaRooms.pin(classId)},
                              {"mediaVideoToken", mediaToken},
                              {"scribbleServerUrl", "127.0.0.1"},
                              {"scribbleport", QString::number(m_scribblePort)},
                              // The chat page (its chat is the page's own server).
                              {"imPageUrl", baseUrl() + "/pages/chat"},
                              // The exercise window's pages, by role.
                              {"teacherExercisesUrl", baseUrl() + "/exercises/teacher"},
                              {"studentExercisesUrl", baseUrl() + "/exercises/student"},
                              // The online test's and the red packets' pages,
                              // and the students' interaction records.
                              {"onlinetestUrl", baseUrl() + "/onlinetest/teacher"},
                              {"onlinetestAnswerUrl", baseUrl() + "/onlinetest/answer"},
                              {"interactionHtmlUrl", baseUrl() + "/interaction"},
                              {"interactionServerUrl", baseUrl()},
                              // The courseware's slide sorter.
                              {"coursewarePreview", baseUrl() + "/pages/slidesorter"},
                              {"streamSessionEnabledAfterJoinClass", "true"}};
    // The gather music's tracks, files of this server.
    QJsonArray tracks;
    for (const DemoMedia::Track &track : DemoMedia::tracks())
        tracks.append(
                QJsonObject{{"name", track.name}, {"url", baseUrl() + "/media/" + track.file}});
    configuration.insert("gatherMusicList", tracks);
    const QJsonObject tools = toolAddresses();
    for (auto it = tools.begin(); it != tools.end(); ++it)
        configuration.insert(it.key(), it.value());
    const QJsonObject kindFields = record.kind.configFields(baseUrl());
    for (auto it = kindFields.begin(); it != kindFields.end(); ++it)
        configuration.insert(it.key(), it.value());
    // A same-city class's main stream is its teacher's camera as her client
    // publishes it in the class's media room (application, class, user, 1).
    if (record.kind.sameCity)
        configuration.insert("mainStreamUrl",
                             QStringLiteral("%1_%2_%3_1").arg(appId, classId, record.teacherId));
    return configuration;
}

ClassServer::Response ClassServer::virtualDeviceNames(const Request &request)
{
    if (!isCaller(request))
        return jsonRefused(QStringLiteral("not logged in"));
    // The client's own virtual sound device (its sink and the sink's
    // monitor, as the sound server describes them), which the device lists
    // put after the real ones. The client matches them lower-cased.
    return jsonOk(QJsonObject{{"version", 1}, {"names", "classdesk sound;classdesk_sound"}});
}

ClassServer::Response ClassServer::changeStreamService(const Request &request)
{
    // The client names the class as its lesson here.
    const auto [user, record, refusal] = classOfMember(request, "lesson_id");
    if (refusal)
        return jsonRefused(QStringLiteral("not a member of this class"));
    // The line is the whole class's: its teacher alone moves it.
    if (record.teacherId != user.value("id").toString())
        return jsonRefused(QStringLiteral("only the class's teacher moves it to another line"));
    const QString service = field(request, "stream_name");
    if (!record.kind.lines().contains(service))
        return jsonRefused(QStringLiteral("the class has no line on \"%1\"").arg(service));
    // The class runs on that line from now: its members' clients enter the
    // room again on the engine the class configuration names.
    ClassKind moved = record.kind;
    moved.streamService = service;
    if (!m_store.setClassKind(
                record.id,
                moved,
                {request.path, user.value("id").toString(), record.id, recordedFields(request)}))
        return notKept(request, false);
    return jsonOk(QJsonObject{{"stream_name", service}});
}

// The client asks for the channel's address without a token: the address
// is no secret, the broker itself checks every log-in. A broker that died
// is not named until it runs again.
ClassServer::Response ClassServer::chatAddress(const Request &)
{
    if (!m_broker.isRunning())
        return jsonRefused(QStringLiteral("the message server is restarting"));
    return jsonOk(m_broker.address(), {{"time", now()}});
}

ClassServer::Response ClassServer::serverTime(const Request &)
{
    Response response;
    response.body = "ok";
    response.headers.append({QByteArray("Date"),
                             QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                                   QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                                             .toLatin1()
                                     + " GMT"});
    return response;
}

void ClassServer::demonstrationLogin(const Request &request, const Responder &respond)
{
    ClassStore::User found;
    if (!passwordUser(request, field(request, "telephone"), respond, &found, false))
        return;
    if (found.role != QLatin1String("student")) {
        respond.send(jsonRefused(QStringLiteral("wrong log-in or password")));
        return;
    }
    // The demonstration's student reads its id and token under names of
    // their own.
    issueToken(
            found.id,
            respond,
            [found](const QString &token) {
                qCInfo(lcServer).noquote() << "simulated student" << found.id << "logged in";
                return jsonOk(QJsonObject{
                        {"krf_student_id", found.id}, {"krf_token", token}, {"name", found.name}});
            },
            false);
}

void ClassServer::pageLogin(const Request &request, const Responder &respond)
{
    if (request.method != "POST") {
        respond.send(recordRefused(QStringLiteral("wrong log-in or password")));
        return;
    }
    ClassStore::User found;
    if (passwordUser(request, field(request, "login"), respond, &found, true))
        answerLogIn(found, respond, true);
}

// The answer to a log-in: the user with its new token.
void ClassServer::answerLogIn(const ClassStore::User &user,
                              const Responder &respond,
                              bool recordForm)
{
    // One class session per account: another client still in a class with
    // this account is told to leave, as the message server tells it.
    m_broker.tellSignedInElsewhere(user.id);
    issueToken(
            user.id,
            respond,
            [user, recordForm](const QString &token) {
                QJsonObject answer = userObject(user);
                answer.insert("token", token);
                qCInfo(lcServer).noquote() << "user" << user.id << "logged in";
                return recordForm ? recordOk(answer) : jsonOk(answer);
            },
            recordForm);
}

bool ClassServer::passwordUser(const Request &request,
                               const QString &login,
                               const Responder &respond,
                               ClassStore::User *user,
                               bool recordForm)
{
    const auto refuseFor = [&](qint64 waitMs) {
        const qint64 seconds = (waitMs + 999) / 1000;
        Response response = refusedWith(
                429,
                QStringLiteral("too many failed log-ins: try again in %1 s").arg(seconds),
                recordForm);
        response.headers.append({QByteArray("Retry-After"), QByteArray::number(seconds)});
        respond.send(response);
    };
    const qint64 nameWaitMs = m_throttle.nameWaitMs(login);
    if (nameWaitMs > 0) {
        refuseFor(nameWaitMs);
        return false;
    }
    const qint64 addressWaitMs = m_throttle.addressWaitMs(request.peerAddress);
    switch (m_store.checkPassword(login, field(request, "password"), user)) {
    case ClassStore::Check::Accepted:
        m_throttle.succeeded(login);
        return true;
    case ClassStore::Check::Refused:
        m_throttle.failed(login, request.peerAddress, addressWaitMs > 0);
        if (addressWaitMs > 0)
            refuseFor(addressWaitMs);
        else
            respond.send(refusedWith(200, QStringLiteral("wrong log-in or password"), recordForm));
        return false;
    case ClassStore::Check::Failed:
        break;
    }
    respond.send(refusedWith(500, QStringLiteral("the log-in cannot be checked"), recordForm));
    return false;
}

// Who a token signs in: the start page asks with the sign-in the client
// remembers.
ClassServer::Response ClassServer::pageMe(const Request &request)
{
    QJsonObject user;
    Response refusal;
    return caller(request, &user, &refusal) ? recordOk(user) : refusal;
}

// What the client's download of a package is given: its address, its size
// to check it against, and its file's time as its version.
ClassServer::Response ClassServer::offlinePackages(const Request &request)
{
    QJsonObject user;
    Response refusal;
    if (!caller(request, &user, &refusal))
        return refusal;
    QJsonArray packages;
    for (const DemoMedia::Package &package : DemoMedia::offlinePackages()) {
        const QFileInfo file(m_mediaFolder + '/' + package.file);
        if (m_mediaFolder.isEmpty() || !file.isFile())
            continue;
        const QString version = QString::number(file.lastModified().toMSecsSinceEpoch());
        packages.append(QJsonObject{{"name", package.name},
                                    {"coursewareUrl", baseUrl() + "/media/" + package.file},
                                    {"size", QString::number(file.size())},
                                    {"version", version},
                                    {"updatetime", version}});
    }
    return recordOk(packages);
}

ClassServer::Response ClassServer::pageClasses(const Request &request)
{
    QJsonObject user;
    Response refusal;
    if (!caller(request, &user, &refusal))
        return refusal;
    const QString userId = user.value("id").toString();
    QJsonObject userRecord = user;
    userRecord.insert("token", bearerToken(request));
    QJsonArray classes;
    for (const ClassStore::ClassRecord &record : m_store.classesOf(userId)) {
        QJsonObject entry = record.kind.listFields();
        for (const auto &[key, value] : {std::pair<const char *, QJsonValue>{"id", record.id},
                                         {"roomid", record.id},
                                         {"title", record.title},
                                         {"startTime", record.startTime},
                                         {"endTime", record.endTime},
                                         {"status", record.status},
                                         {"teacher_name", record.teacherName},
                                         {"teacher_id", record.teacherId},
                                         {"role", memberRole(record, user)}})
            entry.insert(QLatin1String(key), value);
        entry.insert("launch", ClassPages::launchLink(userRecord, entry));
        classes.append(entry);
    }
    return recordOk(classes);
}

void ClassServer::issueToken(const QString &userId,
                             const Responder &respond,
                             const std::function<Response(const QString &)> &answer,
                             bool recordForm,
                             const QString &replaced)
{
    const ClassStore::Token token = ClassStore::newToken();
    if (!m_store.keepToken(
                userId, token, BrokerSetup::passwordLine(userId, token.value), replaced)) {
        qCWarning(lcServer).noquote() << "the new token of user" << userId << "was not kept";
        respond.send(refusedWith(500, QStringLiteral("the log-in cannot be stored"), recordForm));
        return;
    }
    // A token the broker does not take yet would be refused by it: the
    // client hears of it once it is good everywhere.
    const Response taken = answer(token.value);
    const Response notTaken = refusedWith(
            503, QStringLiteral("the message server does not take the log-in"), recordForm);
    m_broker.whenTokensKnown(
            [respond, taken, notTaken](bool known) { respond.send(known ? taken : notTaken); });
}

QJsonObject ClassServer::toolAddresses() const
{
    // The roll call's and the sign-in's pages; the homework service, whose
    // paths the client adds.
    return {{"randomRollCall", baseUrl() + "/pages/rollcall"},
            {"largeClassSignIn", baseUrl() + "/pages/signin"},
            {"homeworkStatusUrl", baseUrl()},
            // The page whose QR code a phone follows to upload a picture.
            {"picQRCodeUrl", baseUrl() + "/pages/qrcode"},
            // The red-packet game's pages, under which the client adds theirs.
            {"redPacketUrl", baseUrl() + "/redpacket/"},
            // The header bar's help.
            {"helpPageUrl", baseUrl() + "/pages/help"},
            // The X space's rooms: the stage's and the rostrum's as a JSON
            // text, as the client reads them.
            {"xSpaceList",
             QString::fromUtf8(
                     QJsonDocument(QJsonObject{{"stage_space", baseUrl() + "/xspace/stage"},
                                               {"podium_space", baseUrl() + "/xspace/rostrum"}})
                             .toJson(QJsonDocument::Compact))},
            {"eye_exercises_space", baseUrl() + "/xspace/eyeexercises"}};
}

ClassServer::Response ClassServer::pageClass(const Request &request)
{
    const QString classId = request.query.queryItemValue("lessonId", QUrl::FullyDecoded);
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    // Written out once per change too: the page's data is most of the answer.
    const QByteArray data = m_classPages.value(classId, [this, &classId] {
        const QJsonObject data = classPageData(classId);
        return data.isEmpty() ? QByteArray() : QJsonDocument(data).toJson(QJsonDocument::Compact);
    });
    if (data.isEmpty())
        return recordRefused(QStringLiteral("no such class"));
    return recordOkWithText(data);
}

QJsonObject ClassServer::classPageData(const QString &classId)
{
    ClassStore::ClassRecord record;
    if (!m_store.classRecord(classId, &record))
        return QJsonObject();
    const QHash<QString, int> stars = starsOf(classId);
    QHash<QString, QString> names;
    QJsonArray students;
    for (const ClassStore::User &student : m_store.studentsOf(classId)) {
        names.insert(student.id, student.name);
        students.append(QJsonObject{
                {"id", student.id}, {"name", student.name}, {"stars", stars.value(student.id)}});
    }
    QList<QJsonObject> groups;
    for (const ClassStore::Group &group : m_store.groupsOf(classId)) {
        int groupStars = 0;
        QJsonArray members;
        for (const QString &memberId : group.memberIds) {
            groupStars += stars.value(memberId);
            members.append(QJsonObject{{"id", memberId}, {"name", names.value(memberId)}});
        }
        groups.append(QJsonObject{{"group_id", group.id},
                                  {"group_name", group.name},
                                  {"stars", groupStars},
                                  {"members", members}});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("stars").toInt() > b.value("stars").toInt();
    });
    QJsonArray documents;
    for (const ClassStore::Document &document : m_store.documentsOf(classId)) {
        // The client shows a PDF as courseware pages, which this server makes.
        const QString address = documentAddress(document.url);
        const QString url = PdfCourseware::isPdf(document.name, address)
                                    ? PdfCourseware::pageAddress(baseUrl(), address)
                                    : address;
        documents.append(QJsonObject{{"name", document.name}, {"url", url}});
    }
    QJsonObject data = classData(record, QString());
    data.insert("title", record.title);
    data.insert("students", students);
    QJsonArray ranked;
    for (const QJsonObject &group : qAsConst(groups))
        ranked.append(group);
    data.insert("groups", ranked);
    data.insert("documents", documents);
    return data;
}
