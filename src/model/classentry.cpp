#include "classentry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const char kServerTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString textOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

int intOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

QDateTime timeOf(const QVariantMap &map, const char *key)
{
    return QDateTime::fromString(textOf(map, key), QLatin1String(kServerTimeFormat));
}

} // namespace

int translateStatus(int serverStatus)
{
    return serverStatus >= 0 && serverStatus <= 3 ? serverStatus + 1 : 0;
}

bool ResultStatus::parse(const QString &reply)
{
    if (reply.isEmpty())
        return false;
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    return parse(&map);
}

bool ResultStatus::parse(const QMap<QString, QVariant> *reply)
{
    if (!reply)
        return false;
    if (textOf(*reply, "status") != QLatin1String("ok")) {
        type = BSRC_SERVER_ERROR;
        message = textOf(*reply, "message");
    } else {
        type = BSRC_OK;
    }
    time = timeOf(*reply, "time");
    return isOk();
}

bool ResultStatus::parseReply(const QString &reply, QMap<QString, QVariant> *map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        type = BSRC_SERVER_ERROR;
        message = QStringLiteral("parse error");
        return false;
    }
    *map = document.object().toVariantMap();
    ResultStatus::parse(map);
    return true;
}

QMap<QString, QVariant> ResultStatus::dataOf(const QMap<QString, QVariant> &reply)
{
    return reply.value(QStringLiteral("data")).toMap();
}

bool ClassActionResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    appId = textOf(data, "app_id");
    roomId = textOf(data, "room_id");
    status = translateStatus(intOf(data, "status"));
    return isOk();
}

bool ClassStatusResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    parse(&data);
    if (map.contains(QStringLiteral("students"))) {
        for (const QVariant &student : map.value(QStringLiteral("students")).toList())
            students.append(student.toMap());
    }
    return isOk();
}

bool ClassStatusResult::parse(const QMap<QString, QVariant> *data)
{
    if (!data)
        return false;
    id = textOf(*data, "id");
    appId = textOf(*data, "app_id");
    roomId = textOf(*data, "room_id");
    classType = textOf(*data, "type");
    category = textOf(*data, "category");
    warnLogCount = textOf(*data, "warn_log_cnt");
    teacherName = textOf(*data, "teacher_name");
    teacherId = textOf(*data, "teacher_id");
    status = translateStatus(intOf(*data, "status"));
    startTime = timeOf(*data, "start_time");
    endTime = timeOf(*data, "end_time");
    actualStartTime = timeOf(*data, "actual_start_time");
    actualEndTime = timeOf(*data, "actual_end_time");
    sdkType = textOf(*data, "sdktype");
    institutionId = intOf(*data, "institution_id");
    supervisorStatus = intOf(*data, "supervisor_status");
    supervisorResolve = intOf(*data, "supervisor_resolve");
    recordMode = intOf(*data, "record_mode");
    command = textOf(*data, "command");
    return isOk();
}

bool LightWeightClassStatusResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    institutionId = intOf(data, "institution_id");
    lessonType = intOf(data, "lesson_type");
    sdkType = textOf(data, "sdk_type");
    return isOk();
}

bool InstitutionInfoResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    id = intOf(data, "id");
    joinMode = intOf(data, "join_mode") == 1 ? 1 : 2;
    return isOk();
}

bool UploadPicResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    name = textOf(data, "name");
    oss = textOf(data, "oss");
    return isOk();
}

bool RoomMemberCountResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    count = intOf(map, "data");
    return isOk();
}

bool StudentListResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    for (const QVariant &id : map.value(QStringLiteral("data")).toList())
        studentIds.append(id.toString());
    return isOk();
}

bool UserInfoResult::parse(const QString &reply)
{
    QVariantMap map;
    parseReply(reply, &map);
    return isOk();
}

int Constants::dragHeadBarHeight = 35;
int Constants::connectTipHeight = 36;
int Constants::toastTipSpan = 8;
