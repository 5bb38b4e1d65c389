#include "channelconfig.h"

#include "adapter/channelmanager/urlgenerator.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/user.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChannelConfig, "classdesk.chat.config")

namespace {

// Class statuses during which the page plays the chat live.
bool isLiveStatus(int status)
{
    return status == 1 || status == 2;
}

QString encodedUserText(const QString &text, bool base64)
{
    return base64 ? encodeQStringToBase64(text) : encodeUrl(text);
}

} // namespace

bool ChannelConfig::judgeNeedUserBase64Encode(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char(','))
            return true;
    }
    return false;
}

QString ChannelConfig::getConfigStr(const QString &channelType, const QString &serverAddress)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentClass)
        return QStringLiteral("NULL");
    const User *user = context->currentUser;
    const ClassEntry *entry = context->currentClass;

    const bool base64
            = judgeNeedUserBase64Encode(user->name) || judgeNeedUserBase64Encode(user->avatar);
    QString name = user->name;
    removeSpecialCharForChat(name);

    QJsonObject userNode;
    userNode.insert(QStringLiteral("userid"), user->id);
    userNode.insert(QStringLiteral("username"), encodedUserText(name, base64));
    if (entry->lessonType == kLessonTypeCode)
        userNode.insert(QStringLiteral("code"), entry->command);
    else
        userNode.insert(QStringLiteral("token"),
                        entry->institutionId == 0 ? QStringLiteral("Bearer ") + user->token
                                                  : user->token);
    userNode.insert(QStringLiteral("role"), user->type);
    userNode.insert(QStringLiteral("avatar"), encodedUserText(user->avatar, base64));

    const QString address
            = serverAddress.isEmpty() ? UrlGenerator::getRemoteHttpServerAdress() : serverAddress;
    if (address.isEmpty())
        return {};

    JsonStrBuilder builder;
    if (!context->groupName.isEmpty())
        builder.addStrNode(QStringLiteral("groupName"), context->groupName);
    if (!context->groupId.isEmpty())
        builder.addStrNode(QStringLiteral("groupId"), context->groupId);
    builder.addObjectNode(QStringLiteral("user"), userNode);
    builder.addStrNode(QStringLiteral("address"), address);
    builder.addIntNode(QStringLiteral("language"),
                       context->getLanguage() == QLatin1String("en") ? 1 : 0);
    builder.addIntNode(QStringLiteral("logmode"),
                       context->getParameter(QStringLiteral("imtestmode")).toInt());
    builder.addStrNode(QStringLiteral("channeltype"), channelType);
    builder.addStrNode(QStringLiteral("clientType"), QStringLiteral("win"));
    builder.addStrNode(QStringLiteral("clientVersion"), context->clientVersion);
    if (base64) {
        qCDebug(lcChannelConfig) << "ChannelConfig::getConfigStr:base64 encode";
        builder.addStrNode(QStringLiteral("encodetype"), QStringLiteral("base64"));
    }
    return builder.toString();
}

QString ChannelConfig::getRoomInfoStr()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return {};
    const ClassEntry *entry = context->currentClass;
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("groupName"), context->groupName);
    builder.addStrNode(QStringLiteral("groupId"), context->groupId);
    builder.addStrNode(QStringLiteral("roomid"), entry->getClassId());
    builder.addIntNode(QStringLiteral("classmode"), context->appMode);
    builder.addIntNode(QStringLiteral("playmode"), isLiveStatus(entry->status) ? 1 : 2);
    builder.addStrNode(QStringLiteral("institutionid"), QString::number(entry->institutionId));
    return builder.toString();
}
