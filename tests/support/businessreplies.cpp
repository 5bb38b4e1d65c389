#include "businessreplies.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace BusinessReplies {

QByteArray ok(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{"status", 1}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QByteArray failed(const QString &message)
{
    return QJsonDocument(QJsonObject{{"status", 0}, {"msg", message}})
            .toJson(QJsonDocument::Compact);
}

HttpServer::Response response(const QByteArray &body, int status, int delayMs)
{
    HttpServer::Response answer;
    answer.status = status;
    answer.body = body;
    answer.delayMs = delayMs;
    return answer;
}

Fields formFields(const HttpServer::Request &request)
{
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    static const QRegularExpression namePattern(QStringLiteral("name=\"([^\"]*)\""));
    const QString contentType = QString::fromLatin1(request.headers.value("content-type"));
    const QByteArray boundary = "--" + boundaryPattern.match(contentType).captured(1).toLatin1();
    Fields fields;
    int start = request.body.indexOf(boundary);
    while (start >= 0) {
        const int headersStart = start + boundary.size() + 2; // past the CRLF
        const int next = request.body.indexOf(boundary, headersStart);
        if (next < 0)
            break;
        const QByteArray part
                = request.body.mid(headersStart, next - headersStart - 2); // minus CRLF
        const int headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QString name
                    = namePattern.match(QString::fromUtf8(part.left(headerEnd))).captured(1);
            fields.append({name, QString::fromUtf8(part.mid(headerEnd + 4))});
        }
        start = next;
    }
    return fields;
}

QString field(const HttpServer::Request &request, const QString &name)
{
    for (const auto &entry : formFields(request)) {
        if (entry.first == name)
            return entry.second;
    }
    return {};
}

} // namespace BusinessReplies
