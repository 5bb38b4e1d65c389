#include "serverreplies.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Fields that carry a credential: never stored in a record.
const QStringList kSecretFields = {"access_token", "third_token", "token", "password", "sign"};

} // namespace

namespace ServerReplies {

QString now()
{
    return QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat));
}

HttpServer::Response jsonResponse(const QJsonObject &body, int status)
{
    HttpServer::Response response;
    response.status = status;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    response.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    response.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return response;
}

HttpServer::Response recordOk(const QJsonValue &data, const QJsonObject &extra)
{
    QJsonObject body{{"status", "ok"}, {"message", ""}, {"time", now()}, {"data", data}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return jsonResponse(body);
}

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

HttpServer::Response jsonOk(const QJsonValue &data, const QJsonObject &extra)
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

HttpServer::Response refusedWith(int status, const QString &message, bool recordForm)
{
    HttpServer::Response response = recordForm ? recordRefused(message) : jsonRefused(message);
    response.status = status;
    return response;
}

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

} // namespace ServerReplies
