#include "adapter/imsession/onlinedoccommand.h"

#include "adapter/imsession/imsession.h"
#include "adapter/imsession/onlinedocsession.h"
#include "adapter/imsession/streamsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace OnlineDocCommands {

bool isSupportedVersion(const QString &version)
{
    return version == QLatin1String("1.0");
}

QString mouseEvent(int requestId,
                   int type,
                   QPoint point,
                   QSize viewSize,
                   const QString &name,
                   const QString &uid)
{
    return ns_utils::fillTemplate(
            uR"({"requestID": %1,"needAck": 0,"cmd": "mouseEvent","type": %2,"x": %3,"y": %4,"w": %5,"h": %6,"name": "%7","uid": "%8"})",
            {QString::number(requestId),
             QString::number(type),
             QString::number(point.x()),
             QString::number(point.y()),
             QString::number(viewSize.width()),
             QString::number(viewSize.height()),
             replaceSpecialCharForJson(name),
             replaceSpecialCharForJson(uid)});
}

void sendMouseEvent(int type, QPoint point, QSize viewSize)
{
    OnlineDocSession *documents = OnlineDocSession::instance();
    const ClientContext *context = ClientContext::clientContext;
    if (!documents || !ImSession::imSession)
        return;
    const User *self = context ? context->currentUser.data() : nullptr;
    const QString command = mouseEvent(documents->getNextRequestID(),
                                       type,
                                       point,
                                       viewSize,
                                       self ? self->name : QString(),
                                       self ? self->id : QString());
    ImSession::imSession->sendOnlineDocCmd(command, QString(), true);
}

QString docSendMessage(const QString &docId, const QString &msg, const QString &body)
{
    const QString value = rewrittenJson(body);
    if (value.isEmpty())
        return QString();
    return ns_utils::fillTemplate(
            uR"({"cmd": "docSendMessage","docID": "%1","content":{"msg":"%2", "body":%3}})",
            {replaceSpecialCharForJson(docId), replaceSpecialCharForJson(msg), value});
}

QString rewrittenJson(const QString &text)
{
    // Wrapped in an array so that any JSON value, a bare number or text
    // included, parses.
    QJsonParseError error{};
    const QJsonDocument parsed
            = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || parsed.array().size() != 1)
        return QString();
    return jsonText(parsed.array().at(0));
}

QString jsonText(const QJsonValue &value)
{
    const QString text
            = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

bool isClassAuthority(const QString &senderId)
{
    return StreamSession::isClassAuthority(senderId);
}

bool mayOperateCourseware(const QString &senderId)
{
    if (isClassAuthority(senderId))
        return true;
    UserManager *users = UserManager::soleInstance;
    // Only a user the room knows: asking for a state would make one.
    const UserState *state
            = users && users->getUser(senderId) ? users->getUserState(senderId) : nullptr;
    return state && state->getAuthorizeCoursware();
}

} // namespace OnlineDocCommands

OnlineDocCommand::OnlineDocCommand(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    m_valid = document.isObject();
    m_object = document.object();
}

QString OnlineDocCommand::text(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isString())
        return value.toString();
    // Ids are sometimes written as bare numbers.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString();
}

int OnlineDocCommand::integer(const QString &key, int fallback) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isDouble())
        return value.toInt(fallback);
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : fallback;
    }
    return fallback;
}

double OnlineDocCommand::number(const QString &key, double fallback) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : fallback;
    }
    return fallback;
}

QStringList OnlineDocCommand::texts(const QString &key) const
{
    QStringList result;
    const QJsonArray items = m_object.value(key).toArray();
    for (const QJsonValue &item : items)
        if (item.isString())
            result.append(item.toString());
    return result;
}

QJsonObject OnlineDocCommand::object(const QString &key) const
{
    return m_object.value(key).toObject();
}

QString OnlineDocCommand::jsonText(const QString &key) const
{
    return m_object.contains(key) ? OnlineDocCommands::jsonText(m_object.value(key)) : QString();
}

bool OnlineDocCommand::isForAnotherUser(const QString &selfId) const
{
    const QString target = text(QStringLiteral("targetUser"));
    return !target.isEmpty() && target != selfId;
}
