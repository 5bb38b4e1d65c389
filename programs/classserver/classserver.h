#pragma once

#include "classstore.h"
#include "httpserver.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

class BrokerHost;

/*
 * The business endpoints, the start page and the in-class pages on one
 * loopback port. Every class endpoint takes the caller from its bearer
 * token and refuses a missing, expired or unknown one, and a user outside
 * the class; only the class's teacher starts and ends it. Endpoints the
 * main job needs keep real state; the others keep a plain record of each
 * call and answer in the form the client reads.
 */
class ClassServer : public QObject
{
    Q_OBJECT

public:
    ClassServer(ClassStore &store, BrokerHost &broker, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_http.port(); }
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

private:
    using Request = HttpServer::Request;
    using Response = HttpServer::Response;
    using Handler = Response (ClassServer::*)(const Request &);

    void routeAll();
    void on(const QString &path, Handler handler);

    // The caller of a request, from its bearer token; false (and *refusal
    // set) when there is none.
    bool caller(const Request &request, QJsonObject *user, Response *refusal);
    // The caller when it belongs to the class.
    bool member(const Request &request,
                const QString &classId,
                QJsonObject *user,
                Response *refusal,
                bool recordForm = true);

    // For the configuration form, whose refusals are its own.
    bool isCaller(const Request &request);
    bool isMemberOfNamedClass(const Request &request);
    // The class named by the request's "room_id" when the caller belongs to it.
    bool classOfMember(const Request &request,
                       QJsonObject *user,
                       ClassStore::ClassRecord *record,
                       Response *refusal);

    Response login(const Request &request);
    Response joinClass(const Request &request);
    Response classInfo(const Request &request);
    Response startClass(const Request &request);
    Response endClass(const Request &request);
    Response changeClass(const Request &request, int status, const QString &action);
    Response innerInstitutions(const Request &request);
    Response refreshToken(const Request &request);
    Response institutionSdk(const Request &request);
    Response institutionModel(const Request &request);
    Response userConfig(const Request &request);
    Response classConfig(const Request &request);
    Response largeClassLines(const Request &request);
    Response virtualDeviceNames(const Request &request);
    Response changeStreamService(const Request &request);
    Response chatAddress(const Request &request);
    Response serverTime(const Request &request);
    Response demonstrationLogin(const Request &request);
    Response pageLogin(const Request &request);
    Response pageClasses(const Request &request);
    Response pageClass(const Request &request);
    Response joinGroup(const Request &request, const QString &classId);
    Response page(const QByteArray &html);
    // Paths that carry a class id, and the endpoints kept as plain records.
    Response otherPath(const Request &request);
    Response plainRecord(const Request &request, const QString &classId, bool recordForm);

    // Stars each user of the class was given, from the kept rewards.
    QHash<QString, int> starsOf(const QString &classId);
    QHash<QString, int> tallyOf(const QString &path, const char *amountField);
    Response lessonTally(const Request &request, const QString &classId, const QString &call);
    // A new token for the user, good for the broker too.
    QString issueToken(const QString &userId);

    ClassStore &m_store;
    BrokerHost &m_broker;
    const QString m_mediaSignKey;
    HttpServer m_http;
};
