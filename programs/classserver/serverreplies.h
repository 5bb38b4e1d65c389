#pragma once

#include "classstore.h"
#include "httpserver.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcServer)

/*
 * The answers every part of the class server gives, in the forms its
 * clients read, and what it reads of every request.
 */
namespace ServerReplies {

QString now();

HttpServer::Response jsonResponse(const QJsonObject &body, int status = 200);

// The class records' form: "status" "ok", "message" and "time".
HttpServer::Response recordOk(const QJsonValue &data, const QJsonObject &extra = {});

// The records' form around data already in JSON text: the rest made as
// recordOk makes it.
HttpServer::Response recordOkWithText(const QByteArray &data);

HttpServer::Response recordRefused(const QString &message);

// The configuration form: "status" 1, "data" and "msg".
HttpServer::Response jsonOk(const QJsonValue &data, const QJsonObject &extra = {});

HttpServer::Response jsonRefused(const QString &message);

// A refusal in the records' form or in the configuration form.
HttpServer::Response refusedWith(int status, const QString &message, bool recordForm);

// A form field of a multipart, URL-encoded or JSON body, else of the query.
QString field(const HttpServer::Request &request, const QString &name);

// Every field of the request but the credentials, for a plain record: of
// its query and of any body form field() reads, each as text.
QJsonObject recordedFields(const HttpServer::Request &request);

QString bearerToken(const HttpServer::Request &request);

QJsonObject userObject(const ClassStore::User &user);

} // namespace ServerReplies
