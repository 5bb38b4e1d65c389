#include "classserver.h"

#include "brokerhost.h"
#include "classpages.h"
#include "classstore.h"
#include "mediaroomhost.h"
#include "securerandom.h"
#include "serverreplies.h"

#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcServer, "classserver.http")

using namespace ServerReplies;

namespace {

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
// The phone upload page's face on the local network: a few phones at once.
const int kPhoneConnections = 64;
const int kPhoneConnectionsPerAddress = 8;

// Paths of the fallback whose answers read or render whole files: they go
// to the request workers, where they hold up no other connection.
bool readsWholeFiles(const QString &path)
{
    static const QStringList prefixes = {"/courseware/pdf/", "/media/", "/updates/", "/files/"};
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&path](const QString &prefix) {
        return path.startsWith(prefix);
    });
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
