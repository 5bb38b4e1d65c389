#include "channelenterpara.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/json.h"

#include <QMap>
#include <QVariant>

namespace {
// Lesson kind of a class entered with a code instead of the user's token.
constexpr int kLessonTypeEnteredWithCode = 4;
const QString kMasked = QStringLiteral("***");
} // namespace

QString ChannelEnterpara::getEnterStr(const QString &address) const
{
    return build(address, Credential::Included);
}

QString ChannelEnterpara::getEnterStrForLog(const QString &address) const
{
    return build(address, Credential::Masked);
}

QString ChannelEnterpara::translateRoleType(const QString &role)
{
    if (role == QLatin1String("student"))
        return QStringLiteral("2");
    if (role == QLatin1String("assistant"))
        return QStringLiteral("3");
    return QStringLiteral("1");
}

int ChannelEnterpara::translateClassType(int appMode)
{
    switch (appMode) {
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 7;
    case 5:
    case 6:
        return 5;
    default:
        return 1;
    }
}

QString ChannelEnterpara::build(const QString &address, Credential credential) const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentClass || address.isEmpty())
        return QString();
    const User &user = *context->currentUser;
    const ClassEntry &entry = *context->currentClass;
    const bool masked = credential == Credential::Masked;

    QMap<QString, QVariant> userNode{
            {QStringLiteral("userid"), user.id},
            {QStringLiteral("username"), user.name},
            {QStringLiteral("role"), translateRoleType(user.type)},
            {QStringLiteral("avatar"), user.avatar},
    };
    if (entry.lessonType == kLessonTypeEnteredWithCode) {
        userNode.insert(QStringLiteral("code"), masked ? kMasked : entry.command);
    } else {
        const QString prefix = entry.institutionId == 0 ? QStringLiteral("Bearer ") : QString();
        userNode.insert(QStringLiteral("token"), masked ? kMasked : prefix + user.token);
    }

    const bool waitingOrOngoing = entry.status == 1 || entry.status == 2;
    const QMap<QString, QVariant> roomNode{
            {QStringLiteral("groupName"), context->groupName},
            {QStringLiteral("groupId"), context->groupId},
            {QStringLiteral("roomid"), entry.getClassId()},
            {QStringLiteral("classmode"), translateClassType(context->appMode)},
            {QStringLiteral("playmode"), waitingOrOngoing ? 1 : 2},
            {QStringLiteral("institutionid"), QString::number(entry.institutionId)},
    };

    bool isNumber = false;
    const int logMode = context->getParameter(QStringLiteral("imtestmode")).toInt(&isNumber);

    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("address"), address);
    builder.addIntNode(QStringLiteral("language"),
                       context->getLanguage() == QLatin1String("en") ? 1 : 0);
    builder.addIntNode(QStringLiteral("logmode"), isNumber ? logMode : 0);
    builder.addStrNode(QStringLiteral("channeltype"), QStringLiteral("1"));
    builder.addStrNode(QStringLiteral("clientType"), QStringLiteral("win"));
    builder.addStrNode(QStringLiteral("clientVersion"), context->clientVersion);
    builder.addObjectNode(QStringLiteral("user"), userNode);
    builder.addObjectNode(QStringLiteral("room"), roomNode);
    return builder.toString();
}
