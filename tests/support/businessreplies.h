#pragma once

#include "httpserver.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

/*
 * The business server's side of the tests: reply bodies in its form and the
 * fields of the multipart forms the client posts.
 */
namespace BusinessReplies {

// {"status":1,"data":<data>}
QByteArray ok(const QJsonObject &data);
// {"status":0,"msg":<message>}
QByteArray failed(const QString &message = QStringLiteral("refused"));
// An answer with that body and HTTP status, given after the delay.
HttpServer::Response response(const QByteArray &body, int status = 200, int delayMs = 0);

using Fields = QList<QPair<QString, QString>>;
// The form fields of a multipart/form-data request, in the order sent.
Fields formFields(const HttpServer::Request &request);
QString field(const HttpServer::Request &request, const QString &name);

} // namespace BusinessReplies
