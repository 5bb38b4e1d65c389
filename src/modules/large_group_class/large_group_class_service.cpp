#include "modules/large_group_class/large_group_class_service.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcLargeGroupService, "classdesk.largegroup.service")

namespace {

const int kGroupJoinTimeoutSeconds = 10;
const char kGroupJoinPath[] = "/lesson/group/join/";

QString largeGroupClassServiceTextOf(const QMap<QString, QVariant> &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

} // namespace

bool GroupInfoResult::parse(const QString &reply)
{
    QMap<QString, QVariant> map;
    if (!parseReply(reply, &map))
        return false;
    const QMap<QString, QVariant> group = dataOf(map).value(QStringLiteral("group")).toMap();
    return parse(&group);
}

bool GroupInfoResult::parse(const QMap<QString, QVariant> *group)
{
    if (!group)
        return false;
    group_id = largeGroupClassServiceTextOf(*group, "group_id");
    group_name = largeGroupClassServiceTextOf(*group, "group_name");
    flag = largeGroupClassServiceTextOf(*group, "flag");
    return isOk();
}

LargeGroupClassService *LargeGroupClassService::instance()
{
    static auto *service = new LargeGroupClassService;
    return service;
}

GroupInfoResult LargeGroupClassService::getGroupInfo(const QString &lessonId, const QString &token)
{
    qCInfo(lcLargeGroupService).noquote() << QStringLiteral("getGroupInfo lessonId=") + lessonId;
    GroupInfoResult result;
    // The id is one path segment: an id that would leave it is not sent.
    const QString segment = pathSegment(lessonId);
    if (segment.isEmpty()) {
        qCWarning(lcLargeGroupService) << "getGroupInfo: unusable lesson id";
        return result;
    }
    QNetworkRequest request = createRequest(QLatin1String(kGroupJoinPath) + segment, token);
    QNetworkReply *reply = syncPost(
            request, new QHttpMultiPart(QHttpMultiPart::FormDataType), kGroupJoinTimeoutSeconds);
    const int code = getResultStatus(reply, result);
    qCInfo(lcLargeGroupService).noquote()
            << "--network reply code:"
                       + QLatin1String(
                               QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
    if (reply)
        reply->deleteLater();
    return result;
}
