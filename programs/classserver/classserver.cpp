#include "classserver.h"

#include "brokerhost.h"
#include "brokersetup.h"
#include "classpages.h"
#include "classstore.h"
#include "demomedia.h"
#include "mediaroomhost.h"
#include "qrpicture.h"
#include "securerandom.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcServer, "classserver.http")

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// No header of a client comes near; a body but a picture is a form of a
// few fields.
const int kHeaderBytes = 16 * 1024;
const qint64 kBodyBytes = 1024 * 1024;
const qint64 kPictureBytes = 32 * 1024 * 1024;
// An uploaded file: a picture, or a media file the teacher shares.
const qint64 kUploadBytes = 256 * 1024 * 1024;
const int kRequestTimeoutMs = 15000;
const int kIdleTimeoutMs = 60000;
// Threads that read and answer the connections.
const int kIoThreads = 8;
// The chat: a message's length, the messages one answer carries (a page
// asks again from the last it got) and the newest a class keeps.
const int kChatMessageChars = 1000;
const int kChatMessagesPerAnswer = 200;
const int kChatMessagesKept = 5000;
// How long a chat request asked with "wait" waits for something new: well
// within the connection's idle time.
const int kChatWaitMs = 20000;
// An exercise's id as the teacher's page makes it, a student's answer (the
// typed text, or the picture's line), and the answers a student keeps in a
// class.
const int kExerciseIdChars = 64;
const int kExerciseAnswerChars = 4000;
const int kExerciseAnswersKept = 500;
// The update feed served as it stands: a few items' worth.
const qint64 kUpdateFeedBytes = 1024 * 1024;
// Bounds of a grouping the teacher saves.
const int kGroupsPerClass = 100;
const int kGroupIdChars = 64;
const int kGroupNameChars = 100;
// A notice arrives percent-encoded: 150 characters take up to 1350.
const int kNoticeChars = 2000;
// A phone link with its token fits many times over.
const int kQrTextBytes = 1024;
// The phone upload page's face on the local network: a few phones at once.
const int kPhoneConnections = 64;
const int kPhoneConnectionsPerAddress = 8;
// Who a phone's picture is told to: a client's module name.
const QRegularExpression kProvider(QStringLiteral("^[a-z]{1,32}$"));
// Fields that carry a credential: never stored in a record.
const QStringList kSecretFields = {"access_token", "third_token", "token", "password", "sign"};

QString now()
{
    return QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat));
}

// Paths of the fallback whose answers read or render whole files: they go
// to the request workers, where they hold up no other connection.
bool readsWholeFiles(const QString &path)
{
    static const QStringList prefixes = {"/courseware/pdf/", "/media/", "/updates/", "/files/"};
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&path](const QString &prefix) {
        return path.startsWith(prefix);
    });
}

HttpServer::Response jsonResponse(const QJsonObject &body, int status = 200)
{
    HttpServer::Response response;
    response.status = status;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    response.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    response.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return response;
}

// The class records' form: "status" "ok", "message" and "time".
HttpServer::Response recordOk(const QJsonValue &data, const QJsonObject &extra = {})
{
    QJsonObject body{{"status", "ok"}, {"message", ""}, {"time", now()}, {"data", data}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return jsonResponse(body);
}

// The records' form around data already in JSON text: the rest made as
// recordOk makes it.
HttpServer::Response recordOkWithText(const QByteArray &data)
{
    HttpServer::Response response = recordOk(QJsonValue::Null);
    response.body.replace("\"data\":null", "\"data\":" + data);
    return response;
}

HttpServer::Response recordRefused(const QString &message)
{
    return jsonResponse({{"status", "error"}, {"message", message}, {"time", now()}});
}

// The configuration form: "status" 1, "data" and "msg".
HttpServer::Response jsonOk(const QJsonValue &data, const QJsonObject &extra = {})
{
    QJsonObject body{{"status", 1}, {"data", data}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return jsonResponse(body);
}

HttpServer::Response jsonRefused(const QString &message)
{
    return jsonResponse({{"status", 0}, {"msg", message}});
}

// A refusal in the records' form or in the configuration form.
HttpServer::Response refusedWith(int status, const QString &message, bool recordForm)
{
    HttpServer::Response response = recordForm ? recordRefused(message) : jsonRefused(message);
    response.status = status;
    return response;
}

// A form field of a multipart, URL-encoded or JSON body, else of the query.
QString field(const HttpServer::Request &request, const QString &name)
{
    const QByteArray type = request.headers.value("content-type");
    if (type.startsWith("multipart/form-data"))
        return QString::fromUtf8(request.formField(name.toUtf8()));
    if (type.startsWith("application/json"))
        return QJsonDocument::fromJson(request.body).object().value(name).toVariant().toString();
    if (type.startsWith("application/x-www-form-urlencoded")) {
        // A form body writes a space as "+" (and a plus as "%2B").
        QByteArray body = request.body;
        body.replace('+', "%20");
        const QUrlQuery form(QString::fromUtf8(body));
        if (form.hasQueryItem(name))
            return form.queryItemValue(name, QUrl::FullyDecoded);
    }
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

// The answer to a reward, which the teacher's client hands on to the room
// as it is: each rewarded user with this reward ("currentcnt", what the
// animation shows) and the stars it now has in the class ("rcnt", what the
// seats and the rank show; "allrcnt", its total, is the same here).
HttpServer::Response
rewardGiven(const QStringList &targets, const QHash<QString, int> &stars, int awarded)
{
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"targetid", target},
                                   {"currentcnt", awarded},
                                   {"rcnt", stars.value(target)},
                                   {"allrcnt", stars.value(target)}});
    return jsonOk(QJsonObject{{"data", entries}});
}

// The answer to a count request: the class's whole count and each user's.
// Its status is text, as that reader wants it.
HttpServer::Response rewardCounts(const QStringList &targets, const QHash<QString, int> &stars)
{
    int total = 0;
    for (const int count : stars)
        total += count;
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"id", target}, {"count", stars.value(target)}});
    return jsonResponse(
            {{"status", "1"}, {"data", QJsonObject{{"total", total}, {"count", entries}}}});
}

// Every field of the request but the credentials, for a plain record: of
// its query and of any body form field() reads, each as text.
QJsonObject recordedFields(const HttpServer::Request &request)
{
    QJsonObject fields;
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        fields.insert(item.first, item.second);
    const QByteArray type = request.headers.value("content-type");
    if (type.startsWith("application/x-www-form-urlencoded")) {
        // A form body writes a space as "+" (and a plus as "%2B").
        QByteArray body = request.body;
        body.replace('+', "%20");
        const QUrlQuery form(QString::fromUtf8(body));
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            fields.insert(item.first, item.second);
    } else if (type.startsWith("application/json")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        for (auto it = body.begin(); it != body.end(); ++it)
            fields.insert(it.key(), it.value().toVariant().toString());
    }
    for (const HttpServer::FormPart &part : HttpServer::formParts(request)) {
        static const QByteArray marker = "name=\"";
        const QByteArray disposition = part.headers.value("content-disposition");
        const int at = disposition.indexOf(marker);
        if (at < 0)
            continue;
        const int end = disposition.indexOf('"', at + marker.size());
        const QString name
                = QString::fromUtf8(disposition.mid(at + marker.size(), end - at - marker.size()));
        // Files are recorded by size only.
        fields.insert(name,
                      disposition.contains("filename=")
                              ? QJsonValue(QStringLiteral("%1 bytes").arg(part.size))
                              : QJsonValue(QString::fromUtf8(part.body)));
    }
    for (const QString &secret : kSecretFields)
        fields.remove(secret);
    return fields;
}

QString bearerToken(const HttpServer::Request &request)
{
    const QByteArray header = request.headers.value("authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7).trimmed()) : QString();
}

QJsonObject userObject(const ClassStore::User &user)
{
    return {{"id", user.id}, {"name", user.name}, {"type", user.role}, {"login", user.login}};
}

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

ClassServer::ClassServer(ClassStore &store,
                         BrokerHost &broker,
                         MediaRoomHost &mediaRooms,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_broker(broker)
    , m_mediaRooms(mediaRooms)
    , m_mediaSignKey(QString::fromLatin1(SecureRandom::bytes(32).toBase64()))
    , m_pdfCourseware([this] {
        QStringList addresses;
        for (const QString &url : m_store.documentUrls())
            addresses.append(documentAddress(url));
        return addresses;
    })
    , m_classPages(store)
    , m_classCounts(store)
    , m_requestWorkers(QStringLiteral("requests"), qMax(4, QThread::idealThreadCount()))
    // Hashing keeps a core busy: no more of them than cores.
    , m_passwordWorkers(QStringLiteral("log-ins"), QThread::idealThreadCount())
{
    m_http.setRecording(false);
    // A class's clients are read and answered on a few threads: on a busy
    // machine the one thread that all of them went through waited for a
    // core a quarter of the time, every connection waiting with it.
    m_http.setIoThreads(kIoThreads);
    HttpServer::Limits limits = m_http.limits();
    limits.headerBytes = kHeaderBytes;
    limits.bodyBytes = kBodyBytes;
    limits.requestTimeoutMs = kRequestTimeoutMs;
    limits.idleTimeoutMs = kIdleTimeoutMs;
    m_http.setLimits(limits);
    m_http.setBodyLimit(QStringLiteral("/file/upload"), kUploadBytes);
    m_http.setBodyLimit(QStringLiteral("/upload"), kPictureBytes);
    keepConnectionsForMembers();
    routeAll();
}

void ClassServer::setConnectionLimit(int connections)
{
    HttpServer::Limits limits = m_http.limits();
    limits.connections = connections;
    // Every user of this machine comes from one address: it may take most.
    limits.connectionsPerAddress = connections * 3 / 4;
    limits.knownCallerConnections = connections / 4;
    m_http.setLimits(limits);
}

// A caller with a valid token keeps its connections however many others
// the same address opens and never finishes.
void ClassServer::keepConnectionsForMembers()
{
    m_http.setCallerCheck([this](const Request &request) {
        ClassStore::User user;
        return m_store.userOfToken(bearerToken(request), &user);
    });
}

bool ClassServer::listen(quint16 port)
{
    if (!m_http.listen(port))
        return false;
    // Read by the workers: set before any request comes.
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_http.port());
    return true;
}

// A phone has no way to this machine's loopback. Another face on the local
// network serves what the phone needs and nothing else, and takes no member's
// own token: the link carries a token good for the phone upload alone.
bool ClassServer::listenForPhones(const QHostAddress &address)
{
    HttpServer::Limits limits = m_http.limits();
    limits.connections = kPhoneConnections;
    limits.connectionsPerAddress = kPhoneConnectionsPerAddress;
    limits.knownCallerConnections = 0;
    m_phoneHttp.setRecording(false);
    m_phoneHttp.setLimits(limits);
    m_phoneHttp.setBodyLimit(QStringLiteral("/file/upload"), kUploadBytes);
    routePhoneFace();
    if (!m_phoneHttp.listen(address, m_http.port()))
        return false;
    // Read by the workers: set before any request comes.
    m_phoneBaseUrl = QStringLiteral("http://%1:%2").arg(address.toString()).arg(m_phoneHttp.port());
    return true;
}

void ClassServer::routePhoneFace()
{
    const auto onPhoneFace = [this](const QString &path, Handler handler, bool upload) {
        m_phoneHttp.routeDeferred(
                path, [this, handler, upload](const Request &request, const Responder &respond) {
                    m_requestWorkers.run([this, handler, upload, request, respond] {
                        const bool phoneToken = !m_phoneTokens
                                                         .userOf(bearerToken(request),
                                                                 field(request, "lesson_id"))
                                                         .isEmpty();
                        respond.send(!upload || phoneToken
                                             ? (this->*handler)(request)
                                             : refusedWith(403,
                                                           QStringLiteral("only a phone link's "
                                                                          "token is taken here"),
                                                           true));
                    });
                });
    };
    onPhoneFace("/pages/phoneupload", &ClassServer::otherPath, false);
    onPhoneFace("/file/upload", &ClassServer::upload, true);
    onPhoneFace("/qrcode/uploaded", &ClassServer::phoneUploaded, true);
    m_phoneHttp.setFallback([](const Request &) {
        return refusedWith(404, QStringLiteral("only the phone upload page is served here"), false);
    });
}

// Answered on the thread that read the request: the store answers in a
// fraction of a millisecond, while each hand-off to a worker and back is a
// wait for a core on a busy machine.
void ClassServer::on(const QString &path, Handler handler)
{
    m_http.routeDeferred(path, [this, handler](const Request &request, const Responder &respond) {
        respond.send((this->*handler)(request));
    });
}

void ClassServer::on(const QString &path, DeferredHandler handler)
{
    m_http.routeDeferred(path, [this, handler](const Request &request, const Responder &respond) {
        (this->*handler)(request, respond);
    });
}

void ClassServer::on(const QString &path, Handler handler, Workers &workers)
{
    m_http.routeDeferred(
            path, [this, handler, &workers](const Request &request, const Responder &respond) {
                workers.run([this, handler, request, respond] {
                    respond.send((this->*handler)(request));
                });
            });
}

void ClassServer::on(const QString &path, DeferredHandler handler, Workers &workers)
{
    m_http.routeDeferred(
            path, [this, handler, &workers](const Request &request, const Responder &respond) {
                workers.run(
                        [this, handler, request, respond] { (this->*handler)(request, respond); });
            });
}

void ClassServer::routeAll()
{
    on("/quillmoor/user/login", &ClassServer::login);
    on("/quillmoor/class/join", &ClassServer::joinClass);
    on("/quillmoor/class/info", &ClassServer::classInfo);
    on("/quillmoor/class/start", &ClassServer::startClass);
    on("/quillmoor/class/end", &ClassServer::endClass);
    on("/user/iniinfo", &ClassServer::innerInstitutions);
    on("/user/refreshtoken", &ClassServer::refreshToken, m_requestWorkers);
    on("/institution/get/sdk", &ClassServer::institutionSdk);
    on("/institution/get/model", &ClassServer::institutionModel);
    on("/service/ini/user", &ClassServer::userConfig);
    on("/service/ini/class", &ClassServer::classConfig);
    on("/service/large/lines", &ClassServer::largeClassLines);
    on("/service/ini/virtualDeviceNames", &ClassServer::virtualDeviceNames);
    on("/service/changeStreamService", &ClassServer::changeStreamService);
    on("/service/chat", &ClassServer::chatAddress);
    on("/time", &ClassServer::serverTime);
    on("/question/result", &ClassServer::questionResult);
    on("/api/interaction/record", &ClassServer::interactionRecord);
    on("/pc/student/auth", &ClassServer::demonstrationLogin, m_passwordWorkers);
    on("/page/login", &ClassServer::pageLogin, m_passwordWorkers);
    on("/page/classes", &ClassServer::pageClasses);
    on("/page/offline", &ClassServer::offlinePackages);
    on("/page/me", &ClassServer::pageMe);
    on("/page/class", &ClassServer::pageClass);
    on("/page/groups", &ClassServer::saveGroups);
    on("/chat/messages", &ClassServer::chatMessages, m_requestWorkers);
    on("/chat/send", &ClassServer::sendChatMessage);
    on("/chat/notice", &ClassServer::publishNotice);
    on("/updates/appcast.xml", &ClassServer::updateFeed);
    on("/exercises/answer", &ClassServer::keepExerciseAnswer);
    on("/exercises/answers", &ClassServer::exerciseAnswers);
    on("/file/upload", &ClassServer::upload, m_requestWorkers);
    on("/client/set/teacher/config", &ClassServer::setTeacherSetting);
    on("/client/get/teacher/config", &ClassServer::teacherSettings);
    on("/roll/setkey", &ClassServer::signInKey);
    on("/roll/signed", &ClassServer::signInResults);
    on("/pc/student/custom_homework/detailWithAnswer", &ClassServer::homeworkStatus);
    on("/qrcode.svg", &ClassServer::qrPicture);
    on("/qrcode/uploaded", &ClassServer::phoneUploaded);
    on("/qrcode/link", &ClassServer::phoneLink);
    on("/redpacket/start", &ClassServer::redPacketStart);
    on("/redpacket/open", &ClassServer::redPacketOpen);
    on("/redpacket/stop", &ClassServer::redPacketStop);
    m_http.setDeferredFallback([this](const Request &request, const Responder &respond) {
        if (!readsWholeFiles(request.path)) {
            respond.send(otherPath(request));
            return;
        }
        m_requestWorkers.run([this, request, respond] { respond.send(otherPath(request)); });
    });
}

bool ClassServer::caller(const Request &request, QJsonObject *user, Response *refusal)
{
    ClassStore::User found;
    if (m_store.userOfToken(bearerToken(request), &found)) {
        *user = userObject(found);
        return true;
    }
    *refusal = recordRefused(QStringLiteral("not logged in, or the log-in has expired"));
    refusal->status = 401;
    return false;
}

bool ClassServer::member(const Request &request,
                         const QString &classId,
                         QJsonObject *user,
                         Response *refusal,
                         bool recordForm)
{
    if (!caller(request, user, refusal))
        return false;
    if (m_store.isMember(classId, user->value("id").toString()))
        return true;
    *refusal = refusedWith(403, QStringLiteral("not a member of this class"), recordForm);
    return false;
}

bool ClassServer::teaches(const QString &classId, const QJsonObject &user)
{
    ClassStore::ClassRecord record;
    return m_store.classRecord(classId, &record) && record.teacherId == user.value("id").toString();
}

ClassServer::Response ClassServer::notKept(const Request &request, bool recordForm)
{
    qCWarning(lcServer).noquote() << "the call" << request.path << "was not kept";
    return refusedWith(500, QStringLiteral("the server cannot store the call"), recordForm);
}

bool ClassServer::keep(const Request &request,
                       const QString &userId,
                       const QString &classId,
                       Response *failure,
                       bool recordForm)
{
    if (m_store.record({request.path, userId, classId, recordedFields(request)}))
        return true;
    *failure = notKept(request, recordForm);
    return false;
}

bool ClassServer::isCaller(const Request &request)
{
    QJsonObject user;
    Response refusal;
    return caller(request, &user, &refusal);
}

bool ClassServer::isMemberOfNamedClass(const Request &request)
{
    QJsonObject user;
    Response refusal;
    return member(request, field(request, "room_id"), &user, &refusal, false);
}

ClassServer::MemberCall
ClassServer::memberCall(const Request &request, const QString &classId, bool recordForm)
{
    MemberCall call;
    Response refusal;
    if (!member(request, classId, &call.user, &refusal, recordForm))
        return {{}, refusal};
    return call;
}

ClassServer::MemberClassCall ClassServer::classOfMember(const Request &request,
                                                        const char *classField)
{
    const QString classId = field(request, QLatin1String(classField));
    const MemberCall call = memberCall(request, classId);
    if (call.refusal)
        return {{}, {}, call.refusal};
    MemberClassCall found{call.user, {}, {}};
    if (!m_store.classRecord(classId, &found.record))
        return {{}, {}, recordRefused(QStringLiteral("no such class"))};
    return found;
}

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

// What the in-class pages show of a class: its record, students with their
// stars, groups ranked by their members' stars, and its documents.
void ClassServer::chatMessages(const Request &request, const Responder &respond)
{
    const QString classId = field(request, "room_id");
    if (!field(request, "wait").isEmpty()) {
        // Looked at and waited on under the lock that a change of the chat
        // takes to wake the waiters: a change cannot slip between the two.
        QMutexLocker locker(&m_chatWaitersLock);
        bool isNumber = false;
        const qint64 after = field(request, "after").toLongLong(&isNumber);
        QJsonObject user;
        Response refusal;
        if (isNumber && member(request, classId, &user, &refusal)
            && m_store.chatMessagesOf(classId, qMax<qint64>(0, after), 1).isEmpty()
            && m_store.noticeOf(classId).serial <= field(request, "notice").toLongLong()) {
            const quint64 id = ++m_lastChatWaiter;
            m_chatWaiters[classId].append({id, request, respond});
            QMetaObject::invokeMethod(this, [this, id] {
                QTimer::singleShot(kChatWaitMs, this, [this, id] { answerChatWaiter(id); });
            });
            return;
        }
    }
    respond.send(chatAnswer(request));
}

void ClassServer::wakeChatWaiters(const QString &classId)
{
    QList<ChatWaiter> woken;
    {
        QMutexLocker locker(&m_chatWaitersLock);
        woken = m_chatWaiters.take(classId);
    }
    for (const ChatWaiter &waiter : qAsConst(woken))
        m_requestWorkers.run([this, waiter] { waiter.respond.send(chatAnswer(waiter.request)); });
}

void ClassServer::answerChatWaiter(quint64 id)
{
    QMutexLocker locker(&m_chatWaitersLock);
    for (auto it = m_chatWaiters.begin(); it != m_chatWaiters.end(); ++it) {
        QList<ChatWaiter> &waiters = it.value();
        for (int i = 0; i < waiters.size(); ++i) {
            if (waiters.at(i).id != id)
                continue;
            const ChatWaiter waiter = waiters.takeAt(i);
            if (waiters.isEmpty())
                m_chatWaiters.erase(it);
            m_requestWorkers.run(
                    [this, waiter] { waiter.respond.send(chatAnswer(waiter.request)); });
            return;
        }
    }
}

ClassServer::Response ClassServer::chatAnswer(const Request &request)
{
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    bool isNumber = false;
    const qint64 after = field(request, "after").toLongLong(&isNumber);
    if (!isNumber && !field(request, "after").isEmpty())
        return refusedWith(400, QStringLiteral("after is no message id"), true);
    QJsonArray messages;
    for (const ClassStore::ChatMessage &message :
         m_store.chatMessagesOf(classId, qMax<qint64>(0, after), kChatMessagesPerAnswer))
        messages.append(QJsonObject{{"id", message.id},
                                    {"userid", message.userId},
                                    {"username", message.userName},
                                    {"role", message.role},
                                    {"time", message.at},
                                    {"text", message.text}});
    const ClassStore::ClassNotice notice = m_store.noticeOf(classId);
    return recordOk(
            QJsonObject{{"messages", messages},
                        {"notice", QJsonObject{{"serial", notice.serial}, {"text", notice.text}}}});
}

ClassServer::Response ClassServer::sendChatMessage(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a message is sent with POST"), true);
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString text = field(request, "text").trimmed();
    if (text.isEmpty())
        return refusedWith(400, QStringLiteral("the message is empty"), true);
    if (text.size() > kChatMessageChars)
        return refusedWith(413, QStringLiteral("the message is too long"), true);
    if (!m_chatRate.take(classId + QLatin1Char('/') + user.value("id").toString()))
        return refusedWith(429, QStringLiteral("sending too fast"), true);
    qint64 id = 0;
    if (!m_store.keepChatMessage(
                classId, user.value("id").toString(), text, kChatMessagesKept, &id))
        return notKept(request, true);
    wakeChatWaiters(classId);
    return recordOk(QJsonObject{{"id", id}});
}

ClassServer::Response ClassServer::publishNotice(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a notice is published with POST"), true);
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(
                403, QStringLiteral("only the class's teacher publishes its notice"), true);
    const QString notice = field(request, "notice");
    if (notice.size() > kNoticeChars)
        return refusedWith(413, QStringLiteral("the notice is too long"), true);
    qint64 serial = 0;
    if (!m_store.keepNotice(classId, notice, &serial))
        return notKept(request, true);
    wakeChatWaiters(classId);
    return recordOk(QJsonObject{{"serial", serial}});
}

ClassServer::Response ClassServer::keepExerciseAnswer(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("an answer is given with POST"), true);
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (user.value("type").toString() != QLatin1String("student"))
        return refusedWith(403, QStringLiteral("only the class's students answer"), true);
    const QString exerciseId = field(request, "exerciseId");
    const QString answer = field(request, "answer").trimmed();
    if (exerciseId.isEmpty() || exerciseId.size() > kExerciseIdChars)
        return refusedWith(400, QStringLiteral("the exercise id is missing or too long"), true);
    if (answer.isEmpty())
        return refusedWith(400, QStringLiteral("the answer is empty"), true);
    if (answer.size() > kExerciseAnswerChars)
        return refusedWith(413, QStringLiteral("the answer is too long"), true);
    if (!m_store.keepExerciseAnswer(
                classId, exerciseId, user.value("id").toString(), answer, kExerciseAnswersKept))
        return notKept(request, true);
    return recordOk(QJsonObject{});
}

namespace {

// The teacher settings' form: "code" 1 on success, else "code" 0 and "msg".
HttpServer::Response settingsAnswer(const QJsonObject &data)
{
    return jsonResponse({{"code", 1}, {"msg", ""}, {"data", data}});
}

HttpServer::Response settingsRefused(int status, const QString &message)
{
    HttpServer::Response response = jsonResponse({{"code", 0}, {"msg", message}});
    response.status = status;
    return response;
}

} // namespace

ClassServer::Response ClassServer::setTeacherSetting(const Request &request)
{
    static const QStringList keys = {"mirror", "studentmirror", "beauty", "autoreward"};
    QJsonObject user;
    Response refusal;
    if (!caller(request, &user, &refusal))
        return refusal;
    // A teacher changes their own settings only.
    const QString teacherId = user.value("id").toString();
    if (user.value("type").toString() != QLatin1String("teacher")
        || field(request, "teacher_id") != teacherId)
        return settingsRefused(403, QStringLiteral("only a teacher changes their own settings"));
    const QString key = field(request, "config_key");
    const QString value = field(request, "config_value");
    if (!keys.contains(key) || (value != QLatin1String("true") && value != QLatin1String("false")))
        return settingsRefused(400, QStringLiteral("no such setting or value"));
    if (!m_store.keepTeacherSetting(teacherId, field(request, "institution_id"), key, value)) {
        qCWarning(lcServer).noquote() << "the call" << request.path << "was not kept";
        return settingsRefused(500, QStringLiteral("the server cannot store the call"));
    }
    return settingsAnswer(QJsonObject());
}

ClassServer::Response ClassServer::teacherSettings(const Request &request)
{
    QJsonObject user;
    Response refusal;
    // Students read their teacher's settings too: the mirror they follow.
    if (!caller(request, &user, &refusal))
        return refusal;
    return settingsAnswer(m_store.teacherSettingsOf(field(request, "teacher_id"),
                                                    field(request, "institution_id")));
}

ClassServer::Response ClassServer::exerciseAnswers(const Request &request)
{
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(403, QStringLiteral("only the class's teacher reads the answers"), true);
    QJsonArray answers;
    for (const ClassStore::ExerciseAnswer &answer :
         m_store.exerciseAnswersOf(classId, field(request, "exerciseId")))
        answers.append(QJsonObject{{"user_id", answer.userId},
                                   {"user_name", answer.userName},
                                   {"time", answer.at},
                                   {"answer", answer.answer}});
    return recordOk(QJsonObject{{"answers", answers}});
}

// The business server sets a key per sign-in; each key asked for is a new
// one, so that a sign-in's answers are told from the last one's.
ClassServer::Response ClassServer::signInKey(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId, false);
    if (refusal)
        return jsonRefused(QStringLiteral("not a member of this class"));
    if (!teaches(classId, user))
        return jsonRefused(QStringLiteral("only the class's teacher starts a sign-in"));
    return jsonOk(QString::fromLatin1(SecureRandom::bytes(32).toHex().left(16)));
}

// Who signed in with the key, each once in the order they did, and the
// class's other students: a roll call names whoever did not answer, in
// the class or not.
ClassServer::Response ClassServer::signInResults(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(403, QStringLiteral("only the class's teacher reads the sign-in"), true);
    const QString key = field(request, "key");
    if (key.isEmpty())
        return refusedWith(400, QStringLiteral("no sign-in key"), true);
    QStringList signedIn;
    QJsonArray signedInNames;
    for (const ClassStore::RecordedCall &call : m_store.callsOf("/roll/stusign", classId)) {
        if (call.fields.value("key").toString() != key || signedIn.contains(call.userId))
            continue;
        signedIn.append(call.userId);
        signedInNames.append(call.userName);
    }
    QJsonArray notSignedInNames;
    for (const ClassStore::User &student : m_store.studentsOf(classId)) {
        if (!signedIn.contains(student.id))
            notSignedInNames.append(student.name);
    }
    return recordOk(QJsonObject{{"signedIn", signedInNames}, {"notSignedIn", notSignedInNames}});
}

// Asked by the student's client with the token in the address, as the
// homework service is. A student hears only of their own answers; the
// history names each student who answered the homework.
ClassServer::Response ClassServer::homeworkStatus(const Request &request)
{
    Request withToken = request;
    withToken.headers.insert(
            "authorization",
            "Bearer " + request.query.queryItemValue("token", QUrl::FullyDecoded).toUtf8());
    QJsonObject user;
    Response refusal;
    const QString classId = request.query.queryItemValue("lesson_id", QUrl::FullyDecoded);
    if (!member(withToken, classId, &user, &refusal, false))
        return jsonRefused(QStringLiteral("not a member of this class"));
    const QString userId = user.value("id").toString();
    const bool teacher = teaches(classId, user);
    QJsonArray history;
    for (const ClassStore::ExerciseAnswer &answer : m_store.exerciseAnswersOf(
                 classId, request.query.queryItemValue("assignment_id", QUrl::FullyDecoded))) {
        if (teacher || answer.userId == userId)
            history.append(QJsonObject{
                    {"student_info", QJsonObject{{"id", answer.userId}, {"name", answer.userName}}},
                    {"time", answer.at}});
    }
    return jsonOk(QJsonObject{{"answer_history", history}},
                  {{"meta", QJsonObject{{"timestamp", QDateTime::currentSecsSinceEpoch()}}}});
}

// Posted, not asked in the address: the text names the user's token.
ClassServer::Response ClassServer::qrPicture(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("the text is posted"), true);
    if (request.body.size() > kQrTextBytes)
        return refusedWith(413, QStringLiteral("the text is too long for a QR code"), true);
    const QByteArray picture = QrPicture::svg(request.body);
    if (picture.isEmpty())
        return refusedWith(400, QStringLiteral("no QR code holds that text"), true);
    Response response;
    response.headers.append({QByteArray("Content-Type"), QByteArray("image/svg+xml")});
    response.body = picture;
    return response;
}

// The picture must be one this server keeps: the client opens the address.
ClassServer::Response ClassServer::phoneUploaded(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("an upload is told with POST"), true);
    const QString classId = field(request, "lesson_id");
    QJsonObject user;
    Response refusal;
    if (!phoneUploader(request, classId, &user, &refusal))
        return refusal;
    if (!kProvider.match(field(request, "provider")).hasMatch())
        return refusedWith(400, QStringLiteral("no such provider"), true);
    static const QRegularExpression kept(
            QStringLiteral("^/files/[0-9a-f]{64}(\\.[a-z0-9]{1,8})?$"));
    const QString url = field(request, "url");
    if (!url.startsWith(m_baseUrl) || !kept.match(url.mid(m_baseUrl.size())).hasMatch())
        return refusedWith(400, QStringLiteral("no picture of this server"), true);
    const QJsonObject notice{{"provider", field(request, "provider")},
                             {"userid", user.value("id").toString()},
                             {"url", url},
                             {"roomid", classId}};
    if (!m_broker.tellPhoneUpload(
                classId, QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact))))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject());
}

bool ClassServer::phoneUploader(const Request &request,
                                const QString &classId,
                                QJsonObject *user,
                                Response *refusal)
{
    const QString phoneUser = m_phoneTokens.userOf(bearerToken(request), classId);
    ClassStore::User found;
    if (!phoneUser.isEmpty() && m_store.isMember(classId, phoneUser)
        && m_store.user(phoneUser, &found)) {
        *user = userObject(found);
        return true;
    }
    return member(request, classId, user, refusal, true);
}

// What the phone page reads from its link's fragment, which a phone never
// sends to a server: the class, the member's phone token and the provider
// to tell.
ClassServer::Response ClassServer::phoneLink(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a phone link is asked for with POST"), true);
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString provider = field(request, "provider");
    if (!kProvider.match(provider).hasMatch())
        return refusedWith(400, QStringLiteral("no such provider"), true);
    const QString userId = user.value("id").toString();
    const QJsonObject code{{"lessonid", classId},
                           {"provider", provider},
                           {"userid", userId},
                           {"token", m_phoneTokens.tokenFor(classId, userId)}};
    const QByteArray encoded = QUrl::toPercentEncoding(
            QString::fromLatin1(QJsonDocument(code).toJson(QJsonDocument::Compact).toBase64()));
    const QString base = m_phoneBaseUrl.isEmpty() ? m_baseUrl : m_phoneBaseUrl;
    return recordOk(QJsonObject{
            {"link", base + QStringLiteral("/pages/phoneupload#") + QString::fromLatin1(encoded)}});
}

// The teacher's page names the students it offers the game to (the online
// ones): of those, the class's students have a share.
ClassServer::Response ClassServer::redPacketStart(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a game is started with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    if (record.teacherId != user.value("id").toString())
        return refusedWith(
                403, QStringLiteral("only the class's teacher hands red packets out"), true);
    const QStringList classStudents = studentIdsOf(classId);
    QStringList studentIds;
    for (const QString &id : field(request, "students").split(',', Qt::SkipEmptyParts)) {
        if (classStudents.contains(id) && !studentIds.contains(id))
            studentIds.append(id);
    }
    const RedPacketGames::Split split = field(request, "split") == QLatin1String("random")
                                                ? RedPacketGames::Split::AtRandom
                                                : RedPacketGames::Split::Evenly;
    QString error;
    const QJsonObject args = m_redPackets.start(
            classId, studentIds, field(request, "diamonds").toInt(), split, &error);
    if (args.isEmpty())
        return refusedWith(400, error, true);
    if (!tellRedPacketGame(record, QStringLiteral("start"), args)) {
        // A game the class never heard of is no game.
        m_redPackets.stop(classId, args.value("interactionId").toVariant().toLongLong());
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    }
    return recordOk(QJsonObject{{"interactionId", args.value("interactionId")}});
}

ClassServer::Response ClassServer::redPacketOpen(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a red packet is opened with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    const QString studentId = user.value("id").toString();
    const qint64 interactionId = field(request, "interactionId").toLongLong();
    RedPacketGames::Opened opened;
    QString error;
    if (!m_redPackets.open(classId, interactionId, studentId, &opened, &error))
        return refusedWith(409, error, true);
    // The student's stars beside the diamonds, as the class's counters show them.
    const QJsonObject award{{"interactionId", interactionId},
                            {"studentId", studentId},
                            {"score", opened.score},
                            {"rcnt", starsOf(classId).value(studentId)},
                            {"times", opened.seconds}};
    if (!tellRedPacketGame(record, QStringLiteral("award"), award))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject{{"score", opened.score}});
}

ClassServer::Response ClassServer::redPacketStop(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a game is stopped with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    if (record.teacherId != user.value("id").toString())
        return refusedWith(403, QStringLiteral("only the class's teacher ends the game"), true);
    const qint64 interactionId = field(request, "interactionId").toLongLong();
    if (!m_redPackets.stop(classId, interactionId))
        return refusedWith(409, QStringLiteral("no such red packet game in the class"), true);
    if (!tellRedPacketGame(record, QStringLiteral("stop"), {{"interactionId", interactionId}}))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject());
}

bool ClassServer::tellRedPacketGame(const ClassStore::ClassRecord &record,
                                    const QString &command,
                                    const QJsonObject &args)
{
    const QJsonObject message{{"api", "redEnvelope"},
                              {"msg_sender", record.teacherId},
                              {"command", QJsonObject{{"cmd", command}, {"args", args}}}};
    return m_broker.tellRedPacketGame(
            record.id, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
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

QString ClassServer::documentAddress(const QString &url) const
{
    // Other paths stay files of this machine, as a PDF may be given.
    const bool served
            = url.startsWith(QLatin1String("/files/")) || url.startsWith(QLatin1String("/media/"));
    return served ? baseUrl() + url : url;
}

QHash<QString, int> ClassServer::starsOf(const QString &classId)
{
    return m_store.totals(QStringLiteral("/quon/lesson/%1/new/award").arg(classId));
}

QStringList ClassServer::studentIdsOf(const QString &classId)
{
    QStringList ids;
    for (const ClassStore::User &student : m_store.studentsOf(classId))
        ids.append(student.id);
    return ids;
}

// Rewards, podium and mike turns of a class, under "/quon/lesson/<id>/":
// the calls that give them are kept, and every answer counts from what was
// kept, in the forms the client reads.
ClassServer::Response
ClassServer::lessonTally(const Request &request, const QString &classId, const QString &call)
{
    const bool reward = call == QLatin1String("new/award") || call == QLatin1String("award");
    const bool turns = call == QLatin1String("podium") || call == QLatin1String("mike");
    if (!reward && !turns)
        return plainRecord(request, classId, false);
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const bool giving = request.method == "POST";
    if (giving) {
        if (!teaches(classId, user)) {
            Response response = jsonRefused(
                    QStringLiteral("only the class's teacher gives rewards and turns"));
            response.status = 403;
            return response;
        }
        Response failure;
        if (!keep(request, user.value("id").toString(), classId, &failure, false))
            return failure;
    }
    const QString wanted = field(request, "target_id");
    const bool all = wanted == QLatin1String("all");
    // Every client of the class asks for the whole class's count in turn.
    if (reward && !giving && all)
        return m_classCounts.value(classId, [this, &classId] {
            return rewardCounts(studentIdsOf(classId), starsOf(classId));
        });
    const QStringList targets = all ? studentIdsOf(classId) : ClassStore::idList(wanted);
    if (reward) {
        const QHash<QString, int> stars = starsOf(classId);
        return giving ? rewardGiven(targets, stars, field(request, "award_num").toInt())
                      : rewardCounts(targets, stars);
    }
    const QHash<QString, int> tally
            = m_store.totals(QStringLiteral("/quon/lesson/%1/%2").arg(classId, call));
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"user_id", target}, {"num", tally.value(target)}});
    return jsonOk(entries);
}

// The student's group in a large-group class; flag "0" when it has none.
ClassServer::Response ClassServer::joinGroup(const Request &request, const QString &classId)
{
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString userId = user.value("id").toString();
    Response failure;
    if (!keep(request, userId, classId, &failure))
        return failure;
    QJsonObject group{{"group_id", ""}, {"group_name", ""}, {"flag", "0"}};
    for (const ClassStore::Group &candidate : m_store.groupsOf(classId)) {
        if (candidate.memberIds.contains(userId))
            group = {{"group_id", candidate.id}, {"group_name", candidate.name}, {"flag", "1"}};
    }
    return recordOk(QJsonObject{{"group", group}});
}

// A small class's groups in the form the client's group registry reads, each
// group's total the stars of its members.
ClassServer::Response ClassServer::smallGroupList(const Request &request, const QString &classId)
{
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QHash<QString, int> stars = starsOf(classId);
    QJsonArray groups;
    for (const ClassStore::Group &group : m_store.groupsOf(classId)) {
        int total = 0;
        for (const QString &memberId : group.memberIds)
            total += stars.value(memberId);
        groups.append(QJsonObject{{"group_id", group.id},
                                  {"group_name", group.name},
                                  {"total_num", QString::number(total)},
                                  {"group_users", QJsonArray::fromStringList(group.memberIds)}});
    }
    return recordOk(groups);
}

// The teacher's grouping from the grouping page ("lessonId" and "grouping",
// the page's grouping JSON: "groups" with "group_id", "group_name" and
// "group_users" of "user_id"), kept in place of the class's groups. Only the
// class's students can be grouped.
ClassServer::Response ClassServer::saveGroups(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a grouping is saved with POST"), true);
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(
                403, QStringLiteral("only the class's teacher groups its students"), true);
    const QJsonDocument grouping = QJsonDocument::fromJson(field(request, "grouping").toUtf8());
    const QJsonArray entries = grouping.object().value("groups").toArray();
    if (!grouping.isObject() || entries.size() > kGroupsPerClass)
        return refusedWith(400, QStringLiteral("the grouping is unreadable or too large"), true);
    QSet<QString> students;
    for (const ClassStore::User &student : m_store.studentsOf(classId))
        students.insert(student.id);
    // Ids come as texts or numbers.
    const auto text = [](const QJsonValue &value) {
        return value.isDouble() ? QString::number(value.toVariant().toLongLong())
                                : value.toString();
    };
    QList<ClassStore::Group> groups;
    for (const QJsonValue &entry : entries) {
        const QJsonObject group = entry.toObject();
        ClassStore::Group kept{
                text(group.value("group_id")), group.value("group_name").toString(), {}};
        if (kept.id.isEmpty() || kept.id.size() > kGroupIdChars
            || kept.name.size() > kGroupNameChars)
            return refusedWith(400, QStringLiteral("a group has no id, or one too long"), true);
        for (const QJsonValue &member : group.value("group_users").toArray()) {
            const QString memberId = text(member.toObject().value("user_id"));
            if (!students.contains(memberId))
                return refusedWith(
                        400, QStringLiteral("only the class's students are grouped"), true);
            kept.memberIds.append(memberId);
        }
        groups.append(kept);
    }
    if (!m_store.replaceGroups(classId, groups))
        return notKept(request, true);
    return recordOk(QJsonObject{{"groups", groups.size()}});
}

ClassServer::Response ClassServer::otherPath(const Request &request)
{
    const QByteArray html = ClassPages::page(request.path);
    if (!html.isEmpty())
        return page(html);
    const QStringList parts = request.path.split('/', Qt::SkipEmptyParts);
    // "/quon/lesson/<id>/...", "/lesson/smallgroup/list/<id>", "/lesson/group/join/<id>".
    if (parts.size() >= 3 && parts.at(0) == "quon" && parts.at(1) == "lesson")
        return lessonTally(request, parts.at(2), parts.mid(3).join('/'));
    if (parts.size() == 4 && parts.at(0) == "lesson" && parts.at(1) == "group"
        && parts.at(2) == "join")
        return joinGroup(request, parts.at(3));
    if (parts.size() == 4 && parts.at(0) == "lesson" && parts.at(1) == "smallgroup"
        && parts.at(2) == "list")
        return smallGroupList(request, parts.at(3));
    if (parts.size() == 4 && parts.at(0) == "lesson")
        return plainRecord(request, parts.at(3), true);
    if (parts.size() == 4 && parts.at(0) == "courseware" && parts.at(1) == "pdf")
        return m_pdfCourseware.serve(parts.at(2), parts.at(3));
    if (request.path.startsWith("/media/"))
        return mediaFile(request);
    if (request.path.startsWith("/updates/"))
        return updatePackage(request);
    // The client's report beacons and analytics: taken and dropped.
    if (request.path.startsWith("/report"))
        return jsonOk(QJsonObject());
    if (parts.size() == 2 && parts.at(0) == "files")
        return uploadedFile(request, parts.at(1));
    static const QStringList plainPaths = {"/file/get/clilistlessondoc",
                                           "/stream/info",
                                           "/service/check/equipment",
                                           "/comment/get/value",
                                           "/comment/put/value",
                                           "/roll/stusign",
                                           "/roll/stusignoff",
                                           "/roll/addstudent",
                                           "/wb/addSnapshot",
                                           "/upload"};
    if (plainPaths.contains(request.path)) {
        QString classId = field(request, "room_id");
        if (classId.isEmpty())
            classId = field(request, "lesson_id");
        return plainRecord(request, classId, false);
    }
    Response response;
    response.status = 404;
    response.body = "not found";
    return response;
}

ClassServer::Response
ClassServer::plainRecord(const Request &request, const QString &classId, bool recordForm)
{
    QJsonObject user;
    Response refusal;
    // Calls that name a class need a member of it, the others a log-in.
    const bool allowed = classId.isEmpty() ? caller(request, &user, &refusal)
                                           : member(request, classId, &user, &refusal, recordForm);
    if (!allowed)
        return refusal;
    Response failure;
    if (!keep(request, user.value("id").toString(), classId, &failure, recordForm))
        return failure;
    return recordForm ? recordOk(QJsonObject()) : jsonOk(QJsonObject());
}

namespace {

// The name a form part gives its file; empty when the part is no file.
QString uploadedName(const HttpServer::FormPart &part)
{
    static const QByteArray marker = "filename=\"";
    const QByteArray disposition = part.headers.value("content-disposition");
    const int at = disposition.indexOf(marker);
    if (at < 0)
        return QString();
    const int end = disposition.indexOf('"', at + marker.size());
    return QString::fromUtf8(disposition.mid(at + marker.size(), end - at - marker.size()));
}

// The kinds of file a class shows as they are: pictures, sound, films and
// PDF documents. Any other (a page, a script, a drawing that runs scripts)
// is only ever downloaded.
bool isShownInClass(const QString &type)
{
    static const QStringList pictures
            = {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"};
    return pictures.contains(type) || type == QLatin1String("application/pdf")
           || type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/"));
}

// A kept file's name: its content's SHA-256, so that the same file is kept
// once and no name can be guessed, and the suffix that tells players and
// documents what it is.
QString keptName(const QByteArray &sha256, const QString &uploadedAs)
{
    static const QRegularExpression plainSuffix(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(uploadedAs).suffix().toLower();
    const QString hash = QString::fromLatin1(sha256.toHex());
    return plainSuffix.match(suffix).hasMatch() ? hash + '.' + suffix : hash;
}

// Where an upload's body waits while it comes, and a kept file while it is
// copied: files no name this server serves can reach.
const char kIncomingFolder[] = "incoming";
const QString kCopyPrefix = QStringLiteral("upload-");
const qint64 kCopyPieceBytes = 1024 * 1024;

} // namespace

// What an earlier run left half-way goes; the rest is what the folder holds.
void ClassServer::setUploadsFolder(const QString &folder)
{
    m_uploadsFolder = folder;
    const QString incoming = folder + '/' + kIncomingFolder;
    QDir(incoming).removeRecursively();
    // Made now: the room left on its disk is asked before the first upload.
    QDir().mkpath(incoming);
    qint64 keptBytes = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.fileName().startsWith(kCopyPrefix))
            QFile::remove(file.filePath());
        else
            keptBytes += file.size();
    }
    m_uploadGate.setFolder(folder, keptBytes);
    m_http.setBodyToDisk(
            QStringLiteral("/file/upload"), incoming, [this](const Request &header, qint64 bytes) {
                return admitUpload(header, bytes, false);
            });
    m_phoneHttp.setBodyToDisk(
            QStringLiteral("/file/upload"), incoming, [this](const Request &header, qint64 bytes) {
                return admitUpload(header, bytes, true);
            });
}

// Asked on the thread that reads the request, before its body comes: a
// caller without a token it may use there is refused at once, and a
// member's uploads are counted by the member, a phone link's by its token.
HttpServer::Admission
ClassServer::admitUpload(const Request &header, qint64 bodyBytes, bool phoneFace)
{
    const QString token = bearerToken(header);
    const bool phoneLike = token.startsWith(QLatin1String("phone."));
    ClassStore::User user;
    QString uploader;
    if (phoneFace && !phoneLike)
        return {403, nullptr};
    if (phoneLike)
        uploader = QStringLiteral("token ") + token;
    else if (m_store.userOfToken(token, &user))
        uploader = QStringLiteral("member ") + user.id;
    else
        return {401, nullptr};
    return m_uploadGate.admit(uploader, header.peerAddress, bodyBytes);
}

bool ClassServer::keepUpload(const Request &request,
                             const HttpServer::FormPart &part,
                             QString *name)
{
    const std::unique_ptr<QIODevice> body = HttpServer::bodyDevice(request);
    QTemporaryFile copy(m_uploadsFolder + '/' + kCopyPrefix + QStringLiteral("XXXXXX"));
    if (!body || !body->seek(part.at) || m_uploadsFolder.isEmpty()
        || !QDir().mkpath(m_uploadsFolder) || !copy.open())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 left = part.size; left > 0;) {
        const QByteArray piece = body->read(qMin(left, kCopyPieceBytes));
        if (piece.isEmpty() || copy.write(piece) != piece.size())
            return false;
        hash.addData(piece);
        left -= piece.size();
    }
    *name = keptName(hash.result(), uploadedName(part));
    const QString path = m_uploadsFolder + '/' + *name;
    if (QFileInfo::exists(path))
        return true;
    if (!copy.flush() || !copy.rename(path))
        return QFileInfo::exists(path);
    copy.setAutoRemove(false);
    m_uploadGate.kept(part.size);
    return true;
}

ClassServer::Response ClassServer::upload(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    QJsonObject user;
    Response refusal;
    const bool allowed = classId.isEmpty() ? caller(request, &user, &refusal)
                                           : phoneUploader(request, classId, &user, &refusal);
    if (!allowed)
        return refusal;
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(request);
    const auto file = std::find_if(parts.cbegin(), parts.cend(), [](const auto &part) {
        return !uploadedName(part).isEmpty();
    });
    if (file == parts.cend() || file->size == 0)
        return refusedWith(400, QStringLiteral("the upload holds no file"), true);
    QString name;
    if (!keepUpload(request, *file, &name)) {
        qCWarning(lcServer).noquote() << "the upload" << name << "was not kept";
        return refusedWith(500, QStringLiteral("the file cannot be stored"), true);
    }
    Response failure;
    if (!keep(request, user.value("id").toString(), classId, &failure, true))
        return failure;
    return recordOk(
            QJsonObject{{"name", uploadedName(*file)}, {"oss", m_baseUrl + "/files/" + name}});
}

ClassServer::Response ClassServer::uploadedFile(const Request &request, const QString &name)
{
    // Only names this server gives: nothing else of the folder, or beyond it.
    static const QRegularExpression kept(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]{1,8})?$"));
    QFile file(m_uploadsFolder + '/' + name);
    if (m_uploadsFolder.isEmpty() || !kept.match(name).hasMatch()
        || !file.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no such file"), true);
    const QString type
            = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const bool shown = isShownInClass(type);
    Response response = HttpServer::fileResponse(request,
                                                 file.fileName(),
                                                 shown ? type.toLatin1()
                                                       : QByteArray("application/octet-stream"));
    // Served from the server's own origin: nothing uploaded may run there
    // as a page or a script, nor be read by a browser as one.
    response.headers.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    if (!shown) {
        response.headers.append({QByteArray("Content-Disposition"), QByteArray("attachment")});
        response.headers.append(
                {QByteArray("Content-Security-Policy"), QByteArray("default-src 'none'; sandbox")});
    }
    return response;
}

// The pages hold no data: their scripts ask for it with the caller's token.
ClassServer::Response ClassServer::updateFeed(const Request &)
{
    // One file at one path: nothing of the request names what is read.
    QFile feed(m_updatesFolder + QStringLiteral("/appcast.xml"));
    if (m_updatesFolder.isEmpty() || !feed.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no update feed is published here"), false);
    if (feed.size() > kUpdateFeedBytes) {
        qCWarning(lcServer).noquote() << "the update feed" << feed.fileName() << "is too large";
        return refusedWith(500, QStringLiteral("the update feed is too large"), false);
    }
    Response response;
    response.headers.append({QByteArray("Content-Type"), QByteArray("application/rss+xml")});
    response.body = feed.readAll();
    return response;
}

namespace {

// A file as the answer (the part a Range header asks for), read as the
// client takes it; 404 when it cannot be read.
HttpServer::Response fileAnswer(const HttpServer::Request &request,
                                const QString &path,
                                const QByteArray &type,
                                const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusedWith(404, QStringLiteral("no such %1").arg(what), false);
    return HttpServer::fileResponse(request, path, type);
}

} // namespace

ClassServer::Response ClassServer::mediaFile(const Request &request)
{
    // Only the names the server made itself: nothing of the request reaches
    // the file system but a name from that list.
    const QString name = request.path.mid(int(qstrlen("/media/")));
    if (m_mediaFolder.isEmpty() || !DemoMedia::isMediaFile(name))
        return refusedWith(404, QStringLiteral("no such media file"), false);
    return fileAnswer(
            request, m_mediaFolder + '/' + name, DemoMedia::contentType(name), "media file");
}

ClassServer::Response ClassServer::updatePackage(const Request &request)
{
    // A plain file name of the updates folder: no folder, no hidden file.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString name = request.path.mid(int(qstrlen("/updates/")));
    if (m_updatesFolder.isEmpty() || !plainName.match(name).hasMatch())
        return refusedWith(404, QStringLiteral("no such update package"), false);
    return fileAnswer(request,
                      m_updatesFolder + '/' + name,
                      QByteArrayLiteral("application/octet-stream"),
                      "update package");
}

ClassServer::Response ClassServer::page(const QByteArray &html)
{
    Response response;
    response.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")});
    // Pictures also from the page's own blobs: the QR code it fetched.
    response.headers.append({QByteArray("Content-Security-Policy"),
                             QByteArray("default-src 'self' 'unsafe-inline'; "
                                        "img-src 'self' blob:")});
    response.body = html;
    return response;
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

// --- The online test's answers and the interaction records ---

namespace {

// The interaction records carry the token as it is, without a scheme.
QString plainToken(const HttpServer::Request &request)
{
    const QByteArray header = request.headers.value("authorization").trimmed();
    return QString::fromUtf8(header.startsWith("Bearer ") ? header.mid(7).trimmed() : header);
}

// A record's student: a JSON string, or a whole number (one outside qint64
// names nobody: it cannot be converted).
QString recordStudent(const QJsonValue &value)
{
    if (!value.isDouble())
        return value.toString();
    const double number = std::trunc(value.toDouble());
    const double limit = 9223372036854775808.0; // 2^63
    return number >= -limit && number < limit ? QString::number(qint64(number)) : QString();
}

// The classes a record names, under any of the names the class's calls give
// a class, in its body or its address. The client's records name none.
QStringList recordClasses(const HttpServer::Request &request, const QJsonObject &record)
{
    QStringList named;
    for (const char *key : {"class_id", "room_id", "cid"}) {
        for (const QString &value :
             {record.value(QLatin1String(key)).toVariant().toString(),
              request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded)}) {
            if (!value.isEmpty() && !named.contains(value))
                named.append(value);
        }
    }
    return named;
}

} // namespace

ClassServer::Response ClassServer::questionResult(const Request &request)
{
    const QString classId = field(request, "cid");
    const auto [user, refusal] = memberCall(request, classId, false);
    if (refusal)
        return *refusal;
    const QString userId = user.value("id").toString();
    if (field(request, "uid") != userId)
        return refusedWith(403, QStringLiteral("an answer is its own sender's only"), false);
    Response failure;
    if (!keep(request, userId, classId, &failure, false))
        return failure;
    return jsonOk(QJsonObject());
}

ClassServer::Response ClassServer::interactionRecord(const Request &request)
{
    ClassStore::User found;
    if (!m_store.userOfToken(plainToken(request), &found))
        return refusedWith(401, QStringLiteral("not logged in, or the log-in has expired"), true);
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    const QJsonObject record = body.object();
    // 3: an online-test answer; 4 and 5: a random and an even red packet.
    const int type = record.value("type").toInt();
    if (!body.isObject() || type < 3 || type > 5)
        return refusedWith(400, QStringLiteral("no interaction record"), true);
    if (recordStudent(record.value("student_id")) != found.id)
        return refusedWith(403, QStringLiteral("a record is its own student's only"), true);
    const QStringList classes = recordClasses(request, record);
    for (const QString &classId : classes) {
        if (!m_store.isMember(classId, found.id))
            return refusedWith(403, QStringLiteral("not a member of this class"), true);
    }
    Response failure;
    if (!keep(request, found.id, classes.value(0), &failure))
        return failure;
    return recordOk(QJsonObject());
}
