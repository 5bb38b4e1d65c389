#pragma once

#include "classstore.h"
#include "httpserver.h"
#include "loginthrottle.h"
#include "pdfcourseware.h"
#include "phonetokens.h"
#include "redpacketgames.h"
#include "sendrate.h"
#include "storecache.h"
#include "uploadgate.h"
#include "workers.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>

#include <functional>
#include <optional>

class BrokerHost;
class MediaRoomHost;

/*
 * The business endpoints, the start page and the in-class pages on one
 * loopback port. Every class endpoint takes the caller from its bearer
 * token and refuses a missing, expired or unknown one, and a user outside
 * the class; only the class's teacher starts and ends it. Endpoints the
 * main job needs keep real state; the others keep a plain record of each
 * call and answer in the form the client reads; a write that fails is
 * answered 500.
 *
 * Its HTTP server reads requests and writes answers on a few threads of its
 * own, where the quick handlers run too; the calls that wait and those that
 * read or keep whole files run on worker threads, log-ins (which hash
 * passwords) on workers of their own, and a log-in is answered once the
 * broker takes its token, which nothing else waits for.
 *
 * The definition is split by concern:
 *   classserver.cpp            construction, listening, routing, the caller
 *                              and member checks, plain records
 *   classserver_classes.cpp    log-in and tokens, classes, configuration,
 *                              the class as its pages read it
 *   classserver_tools.cpp      chat, notices, exercises, settings, sign-in,
 *                              homework, red packets, rewards, groups, the
 *                              online test's records
 *   classserver_media.cpp      phone pictures, uploads, media and updates
 * and the answers' forms all of them give are in serverreplies.h.
 */
class ClassServer : public QObject
{
    Q_OBJECT

public:
    ClassServer(ClassStore &store,
                BrokerHost &broker,
                MediaRoomHost &mediaRooms,
                QObject *parent = nullptr);

    // Connections it may hold at once (the rest of the process's
    // descriptors are its own).
    void setConnectionLimit(int connections);
    bool listen(quint16 port);
    // The whiteboard room service's port, which the class configuration names.
    void setScribblePort(quint16 port) { m_scribblePort = port; }
    // Where the client's update feed lies: the file "appcast.xml" of this
    // folder is served at "/updates/appcast.xml" as it stands, and the
    // folder's other files (the packages the feed names) by their names.
    void setUpdatesFolder(const QString &folder) { m_updatesFolder = folder; }
    // Where the files users upload are kept, each named by its content, and
    // served from at "/files/<name>". An upload's body goes to disk as it
    // comes, within the bounds (see UploadGate). Before it listens.
    void setUploadsFolder(const QString &folder);
    void setUploadBounds(const UploadGate::Bounds &bounds) { m_uploadGate.setBounds(bounds); }
    // Where the demonstration's media files lie (DemoMedia), served at
    // "/media/<name>".
    void setMediaFolder(const QString &folder) { m_mediaFolder = folder; }
    quint16 port() const { return m_http.port(); }
    // "http://127.0.0.1:<port>", once it listens.
    QString baseUrl() const { return m_baseUrl; }
    // Also serves, on that address of the local network and the same port,
    // the phone upload page and its two uploads and nothing else, each upload
    // taking a phone token only; the QR code then names that address. Once
    // it listens on the loopback.
    bool listenForPhones(const QHostAddress &address);
    // "http://<address>:<port>" once it listens for phones; empty before.
    QString phoneBaseUrl() const { return m_phoneBaseUrl; }

private:
    using Request = HttpServer::Request;
    using Response = HttpServer::Response;
    using Responder = HttpServer::Responder;
    using Handler = Response (ClassServer::*)(const Request &);
    using DeferredHandler = void (ClassServer::*)(const Request &, const Responder &);

    void keepConnectionsForMembers();
    void routeAll();
    void routePhoneFace();
    // Answered on the HTTP server's thread that read the request, or on
    // the workers given (calls that wait, hash passwords or keep files).
    void on(const QString &path, Handler handler);
    void on(const QString &path, DeferredHandler handler);
    void on(const QString &path, Handler handler, Workers &workers);
    void on(const QString &path, DeferredHandler handler, Workers &workers);

    // The caller of a request, from its bearer token; false (and *refusal
    // set) when there is none.
    bool caller(const Request &request, QJsonObject *user, Response *refusal);
    // The caller when it belongs to the class.
    bool member(const Request &request,
                const QString &classId,
                QJsonObject *user,
                Response *refusal,
                bool recordForm = true);
    // The member sending a phone's picture: the phone token of the class's
    // member, or the member's own token.
    bool phoneUploader(const Request &request,
                       const QString &classId,
                       QJsonObject *user,
                       Response *refusal);
    // Whether the user (as caller() gives it) is the class's teacher.
    bool teaches(const QString &classId, const QJsonObject &user);

    // For the configuration form, whose refusals are its own.
    bool isCaller(const Request &request);
    bool isMemberOfNamedClass(const Request &request);
    // What a class endpoint checks first: the caller, once it is logged in
    // and a member of the class; else (and then with nothing else) the
    // refusal to answer with, as member() gives it.
    struct MemberCall
    {
        QJsonObject user;
        std::optional<Response> refusal;
    };
    MemberCall memberCall(const Request &request, const QString &classId, bool recordForm = true);
    // The same with the class named by the request's field (its "room_id"
    // unless told), refused as well when the class is not there.
    struct MemberClassCall
    {
        QJsonObject user;
        ClassStore::ClassRecord record;
        std::optional<Response> refusal;
    };
    MemberClassCall classOfMember(const Request &request, const char *classField = "room_id");

    // A call the store could not keep: logged, and answered 500.
    Response notKept(const Request &request, bool recordForm);
    bool keep(const Request &request,
              const QString &userId,
              const QString &classId,
              Response *failure,
              bool recordForm = true);

    Response login(const Request &request);
    Response joinClass(const Request &request);
    Response classInfo(const Request &request);
    Response startClass(const Request &request);
    Response endClass(const Request &request);
    Response changeClass(const Request &request, int status, const QString &action);
    Response innerInstitutions(const Request &request);
    void refreshToken(const Request &request, const Responder &respond);
    Response institutionSdk(const Request &request);
    Response institutionModel(const Request &request);
    Response userConfig(const Request &request);
    void classConfig(const Request &request, const Responder &respond);
    void largeClassLines(const Request &request, const Responder &respond);
    // The member's class configuration with the extra fields, once the
    // media room has the member.
    void
    answerClassConfig(const Request &request, const Responder &respond, const QJsonObject &extra);
    // What every member of the class is configured with, by the class's kind.
    QJsonObject classConfiguration(const ClassStore::ClassRecord &record,
                                   const QString &userId,
                                   const QString &appId);
    // The addresses of the class tools' pages and services of this server.
    QJsonObject toolAddresses() const;
    Response virtualDeviceNames(const Request &request);
    Response changeStreamService(const Request &request);
    Response chatAddress(const Request &request);
    Response serverTime(const Request &request);
    void demonstrationLogin(const Request &request, const Responder &respond);
    void pageLogin(const Request &request, const Responder &respond);
    void answerLogIn(const ClassStore::User &user, const Responder &respond, bool recordForm);
    // The user of a password log-in, unless it is refused: then the
    // refusal is sent (slowed down after repeated failures).
    bool passwordUser(const Request &request,
                      const QString &login,
                      const Responder &respond,
                      ClassStore::User *user,
                      bool recordForm);
    Response pageMe(const Request &request);
    Response pageClasses(const Request &request);
    // The offline courseware packages the start page offers for download.
    Response offlinePackages(const Request &request);
    Response pageClass(const Request &request);
    // The class page's data; empty when there is no such class.
    QJsonObject classPageData(const QString &classId);
    // The class's chat: its messages after a given id, and a message sent.
    // Asked with "wait", an answer that would bring nothing new (no message
    // after the id, no notice after the serial given as "notice") waits
    // until the class's chat changes, or kChatWaitMs.
    void chatMessages(const Request &request, const Responder &respond);
    Response chatAnswer(const Request &request);
    // The waiting chat requests of the class are answered now.
    void wakeChatWaiters(const QString &classId);
    void answerChatWaiter(quint64 waiter);
    Response sendChatMessage(const Request &request);
    // The class's notice, published by its teacher through the chat page.
    Response publishNotice(const Request &request);
    // A fresh key for the teacher's next sign-in of the class.
    Response signInKey(const Request &request);
    // For the teacher's sign-in page: who signed in with a key and who has
    // not (the students' answers are plain records).
    Response signInResults(const Request &request);
    // The homework's status for one student: whether and when it was answered.
    Response homeworkStatus(const Request &request);
    // The QR code of the text a page posts, as a picture.
    Response qrPicture(const Request &request);
    // A phone's upload told to the class, for the member's client to take.
    Response phoneUploaded(const Request &request);
    // The link the member's QR code carries to a phone.
    Response phoneLink(const Request &request);
    // The red-packet game's page: the teacher starts and stops a game, a
    // student opens the packet; the class is told each in the teacher's name.
    Response redPacketStart(const Request &request);
    Response redPacketOpen(const Request &request);
    Response redPacketStop(const Request &request);
    bool tellRedPacketGame(const ClassStore::ClassRecord &record,
                           const QString &command,
                           const QJsonObject &args);
    // The exercise pages: a student's answer kept, and the answers to an
    // exercise for the class's teacher.
    Response keepExerciseAnswer(const Request &request);
    Response exerciseAnswers(const Request &request);
    Response setTeacherSetting(const Request &request);
    Response teacherSettings(const Request &request);
    Response joinGroup(const Request &request, const QString &classId);
    Response smallGroupList(const Request &request, const QString &classId);
    Response saveGroups(const Request &request);
    Response page(const QByteArray &html);
    Response updateFeed(const Request &request);
    // One of the demonstration's media files, by the name after "/media/".
    Response mediaFile(const Request &request);
    Response updatePackage(const Request &request);
    // Paths that carry a class id, and the endpoints kept as plain records.
    Response otherPath(const Request &request);
    Response plainRecord(const Request &request, const QString &classId, bool recordForm);
    // A file a member of a class uploads (a picture, a media file), kept and
    // answered with the address it is served at.
    Response upload(const Request &request);
    // Whether an upload's body of that length may come, by its header (the
    // caller's token).
    HttpServer::Admission admitUpload(const Request &header, qint64 bodyBytes, bool phoneFace);
    // The part's bytes kept in the uploads folder, under their content's name.
    bool keepUpload(const Request &request, const HttpServer::FormPart &part, QString *name);
    Response uploadedFile(const Request &request, const QString &name);

    // The online test's question results, and the interaction records of a
    // student's answer or red packet: each from its own student only.
    Response questionResult(const Request &request);
    Response interactionRecord(const Request &request);

    // A document's address as the seed gives it: a path of what this server
    // serves ("/files/<name>" of an upload, "/media/<name>") is read here.
    QString documentAddress(const QString &url) const;
    // Stars each user of the class was given, from the kept rewards.
    QHash<QString, int> starsOf(const QString &classId);
    QStringList studentIdsOf(const QString &classId);
    Response lessonTally(const Request &request, const QString &classId, const QString &call);
    // Gives the user a new token, and sends answer(token) once the broker
    // takes it too (500 or 503 in the request's form when not).
    void issueToken(const QString &userId,
                    const Responder &respond,
                    const std::function<Response(const QString &token)> &answer,
                    bool recordForm,
                    const QString &replaced = {});

    ClassStore &m_store;
    BrokerHost &m_broker;
    MediaRoomHost &m_mediaRooms;
    const QString m_mediaSignKey;
    LogInThrottle m_throttle;
    // The PDF documents as the client's PDF courseware.
    PdfCourseware m_pdfCourseware;
    QString m_baseUrl;
    PhoneTokens m_phoneTokens;
    QString m_phoneBaseUrl;
    quint16 m_scribblePort = 0;
    // Set before it listens: the workers read it.
    QString m_updatesFolder;
    QString m_uploadsFolder;
    UploadGate m_uploadGate;
    QString m_mediaFolder;
    // What every member of a class asks for over and over, per class, until
    // the store changes: the class page's data and the whole class's count.
    StoreCache<QByteArray> m_classPages;
    StoreCache<Response> m_classCounts;
    // Chat requests waiting for their class's chat to change, by class.
    struct ChatWaiter
    {
        quint64 id;
        Request request;
        Responder respond;
    };
    QMutex m_chatWaitersLock;
    QHash<QString, QList<ChatWaiter>> m_chatWaiters;
    quint64 m_lastChatWaiter = 0;
    RedPacketGames m_redPackets;
    // Each member of a class: three chat messages in five seconds.
    SendRate m_chatRate{3, 5000};
    // Last: their work ends before the rest goes, the HTTP server's first
    // (the quick handlers run on its threads), then the workers'.
    Workers m_requestWorkers;
    Workers m_passwordWorkers;
    // The phone upload page's face on the local network, when asked for.
    HttpServer m_phoneHttp;
    HttpServer m_http;
};
