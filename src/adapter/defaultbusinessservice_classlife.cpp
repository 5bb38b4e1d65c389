// DefaultBusinessService: entering a class and the class's life: login
// check, joins, institution, start, end, status, member count, token refresh,
// the demonstration login and the local answers of "testisolated".

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "adapter/asyncnetworkcallback.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

using namespace BusinessRequest;

namespace {

const int kClassActionTimeoutSeconds = 20;
const int kTokenTimeoutSeconds = 20;
const int kDemoTimeoutSeconds = 20;
const int kMockStudentCount = 16;
const char kDemoApiKey[] = "demoApiUrl";
const char kDemoApiTestKey[] = "demoApiTestUrl";

QString streamServiceName()
{
    return ClientContext::clientContext ? ClientContext::clientContext->streamService : QString();
}

} // namespace

void DefaultBusinessService::getRoomMemberCount(const QString &appId,
                                                const QString &roomId,
                                                const QString &token,
                                                const AsyncNetworkContext &context)
{
    QNetworkRequest request = createRequest(QStringLiteral("/quillmoor/class/info"), token);
    QHttpMultiPart *multiPart = formOf({{"app_id", appId},
                                        {"room_id", roomId},
                                        {"version", clientVersion()},
                                        {"trace_id", generateTraceId()}});
    // A manager of its own, which the callback deletes with itself.
    auto *manager = new QNetworkAccessManager(this);
    markAccessible(manager);
    auto *callback = new AsyncNetworkCallback(manager, this);
    callback->connectType(AsyncNetworkCallback::RoomMemberCount, context);
    QNetworkReply *reply = manager->post(request, multiPart);
    multiPart->setParent(reply);
}

QStringList DefaultBusinessService::requestInnerInstId(const QString &token, int timeoutSeconds)
{
    qCDebug(lcBusiness) << "DefaultBusinessService::requestInnerInstId:";
    // The token travels in the query: encoded, so it cannot add parameters.
    const QString path = QStringLiteral("/user/iniinfo?token=%1&trace_id=%2")
                                 .arg(queryValue(token), generateTraceId());
    QNetworkRequest request = createRequest(path, QString());
    const ReplyPtr reply(syncGet(request, timeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        qCDebug(lcBusiness) << "-- time out";
        return {};
    }
    if (result != 0) {
        qCDebug(lcBusiness) << "-- net error";
        return {};
    }
    QStringList ids;
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) == 1) {
        const QString data = reader.getString(QStringLiteral("data"));
        if (!data.isEmpty()) {
            qCDebug(lcBusiness).noquote() << "--data: 4 " + maskCredentialValues(data);
            const QList<QVariant> institutions = Json(data).getArray(QStringLiteral("institution"));
            for (const QVariant &id : institutions)
                ids << Json::getValueString(QJsonValue::fromVariant(id));
        }
    }
    qCDebug(lcBusiness).noquote() << "-- ret:" + maskCredentialValues(text);
    return ids;
}

bool DefaultBusinessService::updateToken(QString &token)
{
    qCDebug(lcBusiness) << "DefaultBusinessService::updateToken: ";
    QNetworkRequest request = createRequest(QStringLiteral("/user/refreshtoken"), token);
    const ReplyPtr reply(
            syncPost(request, formOf({{"version", clientVersion()}}), kTokenTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply)
        return false;
    if (result != 0) {
        qCDebug(lcBusiness) << "-- net error";
        return false;
    }
    qCDebug(lcBusiness) << "-- ret successed:";
    // Read without the JSON reader, which would log an unreadable body, and
    // this one carries a token.
    const QJsonObject body = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString status = Json::getValueString(body.value(QLatin1String("status")));
    if (status != QLatin1String("1")) {
        qCDebug(lcBusiness).noquote() << "-- ret failed: status " + status;
        return false;
    }
    const QString refreshed
            = body.value(QLatin1String("data")).toObject().value(QLatin1String("token")).toString();
    // A success without a token would sign the user out: keep the old one.
    if (refreshed.isEmpty()) {
        qCDebug(lcBusiness) << "-- ret failed: no token";
        return false;
    }
    token = refreshed;
    return true;
}

ResultStatus DefaultBusinessService::login(const LoginInfo &info, int timeoutSeconds)
{
    ResultStatus status;
    if (isTestIsolated()) {
        status.type = BSRC_OK;
        status.time = QDateTime::currentDateTime();
        return status;
    }
    postRecordCall(status,
                   QStringLiteral("/quillmoor/user/login"),
                   QString(),
                   {{"access_token", info.accessToken},
                    {"user_id", info.userId},
                    {"expires_in", info.expiresIn},
                    {"app_id", info.appId},
                    {"version", clientVersion()}},
                   timeoutSeconds,
                   "--network reply code:");
    return status;
}

ClassStatusResult DefaultBusinessService::joinClassRoom(const JoinRoomInfo &info,
                                                        int timeoutSeconds)
{
    qCDebug(lcBusiness).noquote().nospace()
            << "DefaultBusinessService::joinClassRoom:appId=" << info.appId
            << ",classentryId=" << info.classEntryId << ",roomid=" << info.roomId
            << ",roomName=" << info.roomName << ",roomType=" << info.roomType
            << ",userId=" << info.userId << ",userType=" << info.userType
            << ",startTime=" << info.startTime << ",endTime=" << info.endTime;
    if (isTestIsolated() && appcontext::currentClass())
        return mockJoinClassRoom(info);
    ClassStatusResult result;
    result.action = QStringLiteral("join");
    const int code = postRecordCall(
            result,
            QStringLiteral("/quillmoor/class/join"),
            info.token,
            {{"app_id", info.appId},
             {"id", info.classEntryId},
             {"room_id", info.roomId},
             {"type", info.roomType.isEmpty() ? QStringLiteral("1") : info.roomType},
             {"room_name", info.roomName},
             {"user_type", info.userType},
             {"user_id", info.userId},
             {"start_time", info.startTime},
             {"end_time", info.endTime},
             {"version", clientVersion()}},
            timeoutSeconds,
            "--joinClassRoom:network reply code:");
    if (code != 0)
        dealApiNetFailure();
    return result;
}

int DefaultBusinessService::leaveClassRoom(const QString &, const QString &, const QString &)
{
    return 1;
}

LightWeightClassStatusResult
DefaultBusinessService::joinLightWeightClassRoom(const JoinRoomInfo &info, int timeoutSeconds)
{
    if (isTestIsolated())
        return mockJoinLightWeightClassRoom(info, timeoutSeconds);
    qCDebug(lcBusiness) << "DefaultBusinessService::joinLightWeightClassRoom";
    LightWeightClassStatusResult result;
    postLightWeightCall(result,
                        QStringLiteral("/institution/get/sdk"),
                        {{"institution_id", info.appId},
                         {"user_id", info.userId},
                         {"lesson_id", info.classEntryId},
                         {"lesson_type", info.roomType},
                         {"third_token", info.token}},
                        timeoutSeconds,
                        "-- net error");
    return result;
}

InstitutionInfoResult DefaultBusinessService::getInstitutionInfo(const GetInstitutionInfo &info,
                                                                 int timeoutSeconds)
{
    if (isTestIsolated())
        return mockGetInstitutionInfo(info, timeoutSeconds);
    qCDebug(lcBusiness).noquote().nospace()
            << "DefaultBusinessService::getInstitutionInfo: userId" << info.userId
            << ", lessonId=" << info.lessonId << ", lessonType=" << info.lessonType;
    InstitutionInfoResult result;
    postLightWeightCall(result,
                        QStringLiteral("/institution/get/model"),
                        {{"institution_id", QString::number(info.institutionId)},
                         {"user_id", info.userId},
                         {"lesson_id", QString::number(info.lessonId)},
                         {"lesson_type", QString::number(info.lessonType)},
                         {"third_token", info.thirdToken}},
                        timeoutSeconds,
                        "--  net error");
    return result;
}

void DefaultBusinessService::postLightWeightCall(ResultStatus &record,
                                                 const QString &path,
                                                 const Fields &fields,
                                                 int timeoutSeconds,
                                                 const char *netErrorLog)
{
    QNetworkRequest request = createRequest(path, QString());
    const ReplyPtr reply(syncPost(request, formOf(fields), timeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        record.type = BSRC_TIMEOUT;
    } else if (result != 0) {
        qCDebug(lcBusiness) << netErrorLog;
        record.type = BSRC_NETWORK_ERROR;
    } else {
        record.parse(text);
        qCDebug(lcBusiness).noquote() << "-- ret:" + maskCredentialValues(text);
    }
}

ClassActionResult DefaultBusinessService::startClass(const QString &appId,
                                                     const QString &userId,
                                                     const QString &roomId,
                                                     int recordMode,
                                                     const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace() << "DefaultBusinessService::startClass:appId=" << appId
                                            << ",userId=" << userId << ",roomId=" << roomId;
    if (isTestIsolated())
        return mockStartClass(appId, userId, roomId);
    return classAction(QStringLiteral("start"),
                       QStringLiteral("/quillmoor/class/start"),
                       {{"app_id", appId},
                        {"room_id", roomId},
                        {"user_id", userId},
                        {"record_mode", QString::number(recordMode)},
                        {"version", clientVersion()}},
                       token);
}

ClassActionResult DefaultBusinessService::endClass(const QString &appId,
                                                   const QString &userId,
                                                   const QString &roomId,
                                                   const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace() << "DefaultBusinessService::endClass:appId=" << appId
                                            << ",userId=" << userId << ",roomId=" << roomId;
    if (isTestIsolated())
        return mockEndClass(appId, userId, roomId);
    return classAction(QStringLiteral("end"),
                       QStringLiteral("/quillmoor/class/end"),
                       {{"app_id", appId},
                        {"room_id", roomId},
                        {"user_id", userId},
                        {"version", clientVersion()}},
                       token);
}

ClassActionResult DefaultBusinessService::classAction(const QString &action,
                                                      const QString &path,
                                                      const Fields &fields,
                                                      const QString &token)
{
    ClassActionResult result;
    result.action = action;
    const QByteArray codeLogPrefix
            = QStringLiteral("--%1Class:network reply code:").arg(action).toLatin1();
    const int code = postRecordCall(
            result, path, token, fields, kClassActionTimeoutSeconds, codeLogPrefix.constData());
    if (code != 0)
        dealApiNetFailure();
    return result;
}

ClassStatusResult DefaultBusinessService::getClassStatus(const QString &appId,
                                                         const QString &roomId,
                                                         const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace()
            << "DefaultBusinessService::getClassStatus:,appId=" << appId << ",roomId=" << roomId;
    if (isTestIsolated())
        return mockGetClassStatus(appId, roomId);
    ClassStatusResult result;
    result.action = QStringLiteral("status");
    postRecordCall(result,
                   QStringLiteral("/quillmoor/class/info"),
                   token,
                   {{"app_id", appId}, {"room_id", roomId}, {"version", clientVersion()}},
                   kClassActionTimeoutSeconds,
                   "-- network reply code:");
    return result;
}

int DefaultBusinessService::postRecordCall(ResultStatus &record,
                                           const QString &path,
                                           const QString &token,
                                           const Fields &fields,
                                           int timeoutSeconds,
                                           const char *codeLogPrefix)
{
    QNetworkRequest request = createRequest(path, token);
    const ReplyPtr reply(syncPost(request, formOf(fields), timeoutSeconds));
    const int code = getResultStatus(reply.get(), record);
    qCDebug(lcBusiness).noquote() << QLatin1String(codeLogPrefix)
                                             + errorName(QNetworkReply::NetworkError(code));
    return code;
}

bool DefaultBusinessService::simulateLogin(const QString &telephone,
                                           const QString &password,
                                           QString &reply)
{
    const QString base = contextParameter(isTestEvniornment() ? kDemoApiTestKey : kDemoApiKey);
    if (base.isEmpty()) {
        qCCritical(lcBusiness) << "simulateLogin: no demonstration service set";
        return false;
    }
    QNetworkRequest request
            = requestForUrl(base + QLatin1String("/pc/student/auth"), "Demo:simulateLogin:api:");
    const ReplyPtr finished(syncPost(request,
                                     formOf({{"country_id", "44"},
                                             {"lang", "zh"},
                                             {"password", password},
                                             {"role", "student"},
                                             {"telephone", telephone}}),
                                     kDemoTimeoutSeconds));
    if (!finished) {
        qCCritical(lcBusiness) << "simulateLogin-timeout";
        qCDebug(lcBusiness) << "--error:reply is null";
        return false;
    }
    if (finished->error() != QNetworkReply::NoError) {
        qCCritical(lcBusiness).noquote()
                << QStringLiteral("simulateLogin-neterror:%1").arg(int(finished->error()));
        qCDebug(lcBusiness).noquote() << "-- neterror:" + errorName(finished->error());
        return false;
    }
    reply = QString::fromUtf8(finished->readAll());
    qCDebug(lcBusiness) << "Demo:simulateLogin:result:";
    return true;
}

ClassStatusResult DefaultBusinessService::mockJoinClassRoom(const JoinRoomInfo &info)
{
    ClassStatusResult result;
    result.type = BSRC_OK;
    result.time = QDateTime::currentDateTime();
    result.id = info.classEntryId;
    result.appId = info.appId;
    result.roomId = info.roomId;
    result.category = contextParameter("scenario");
    result.sdkType = streamServiceName();
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry)
        return result;
    result.status = entry->status;
    result.teacherId = entry->teacherId;
    result.teacherName = entry->teacherName;
    if (ClientContext::clientContext->appMode == AppModeSmallClass) {
        const qlonglong teacher = entry->teacherId.toLongLong();
        for (int n = 1; n <= kMockStudentCount; ++n) {
            const QString id = QString::number(teacher + n);
            result.students.append(
                    QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), id}});
        }
    }
    return result;
}

LightWeightClassStatusResult
DefaultBusinessService::mockJoinLightWeightClassRoom(const JoinRoomInfo &info, int)
{
    LightWeightClassStatusResult result;
    result.type = BSRC_OK;
    result.institutionId = info.appId.toInt();
    result.lessonType = 0;
    result.sdkType = streamServiceName();
    return result;
}

InstitutionInfoResult DefaultBusinessService::mockGetInstitutionInfo(const GetInstitutionInfo &info,
                                                                     int)
{
    // The type stays that of a new record, as the local answer always had.
    InstitutionInfoResult result;
    result.id = info.institutionId;
    result.joinMode = 1;
    return result;
}

ClassActionResult
DefaultBusinessService::mockStartClass(const QString &appId, const QString &, const QString &roomId)
{
    ClassActionResult result;
    result.type = BSRC_OK;
    result.time = QDateTime::currentDateTime();
    result.action = QStringLiteral("start");
    result.appId = appId;
    result.roomId = roomId;
    result.status = 2;
    return result;
}

ClassActionResult DefaultBusinessService::mockEndClass(const QString &appId,
                                                       const QString &userId,
                                                       const QString &roomId)
{
    ClassActionResult result = mockStartClass(appId, userId, roomId);
    result.action = QStringLiteral("end");
    result.status = 3;
    return result;
}

ClassStatusResult DefaultBusinessService::mockGetClassStatus(const QString &appId,
                                                             const QString &roomId)
{
    ClassStatusResult result;
    result.type = BSRC_OK;
    result.appId = appId;
    result.roomId = roomId;
    result.status = 1;
    const ClassEntry *entry = appcontext::currentClass();
    if (entry && entry->status != 0) {
        result.status = entry->status;
        if (entry->status == 3)
            result.endTime = QDateTime::currentDateTime();
    }
    return result;
}
