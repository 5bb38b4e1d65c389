// DefaultBusinessService: the configuration of the user and the class, the
// virtual device names, the stream service, the chat address and the time.

#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "clientcontext.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QTimer>

#include <algorithm>

using namespace BusinessRequest;

namespace {

const int kConfigTimeoutSeconds = 20;
const int kImServerTimeoutSeconds = 20;
const char kServerTimeKey[] = "serverTimeUrl";
const char kServerTimeFallbackKey[] = "serverTimeFallbackUrl";

// "name=value" pairs joined by "&", values unencoded.
QString signedParams(const Fields &fields)
{
    QStringList pairs;
    for (const auto &field : fields)
        pairs << field.first + QLatin1Char('=') + field.second;
    return pairs.join(QLatin1Char('&'));
}

// Appends "sign" over the fields so far but the unsigned ones, name=value
// in ascending order of the names: the order of every signed template.
void appendSign(const DefaultBusinessService &service,
                Fields &fields,
                const QStringList &unsignedNames = {})
{
    Fields signedFields;
    for (const auto &field : qAsConst(fields)) {
        if (!unsignedNames.contains(field.first))
            signedFields.append(field);
    }
    std::stable_sort(signedFields.begin(), signedFields.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    fields.append({QStringLiteral("sign"), service.buildRequestSign(signedParams(signedFields))});
}

} // namespace

struct DefaultBusinessService::ClassConfigRequest
{
    QString appId;
    QString roomId;
    QString userId;
    QString userType;
    QString lang;
    QString token;
    QString roomType;
    QString teacherId;
};

QHash<QString, QString> DefaultBusinessService::getUserConfigParams(const QString &appId,
                                                                    const QString &userId,
                                                                    const QString &userType,
                                                                    const QString &lang,
                                                                    const QString &token)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QHash<QString, QString> params
                = getUserConfigParamsInner(appId, userId, userType, lang, token);
        if (!params.isEmpty())
            return params;
        dealApiNetFailure();
    }
    return {};
}

QHash<QString, QString> DefaultBusinessService::getUserConfigParamsInner(const QString &appId,
                                                                         const QString &userId,
                                                                         const QString &userType,
                                                                         const QString &lang,
                                                                         const QString &token)
{
    if (isTestIsolated())
        return loadConfigParamsFromAppLocalFile(QStringLiteral("user_config.ini"));

    QNetworkRequest request = createRequest(QStringLiteral("/service/ini/user"), QString());
    addTokenToHeader(&request, token);
    Fields fields = {{"client_type", kClientType},
                     {"app_id", appId},
                     {"user_id", userId},
                     {"user_type", userType},
                     {"lang", lang},
                     {"version", clientVersion()}};
    appendSign(*this, fields);
    const ReplyPtr reply(syncPost(request, formOf(fields), kConfigTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        qCCritical(lcBusiness) << "getUserConfigParams-timeout";
        return {};
    }
    if (result != 0) {
        qCCritical(lcBusiness).noquote()
                << QStringLiteral("getUserConfigParams-neterror:%1").arg(result);
        return {};
    }
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1) {
        qCCritical(lcBusiness).noquote()
                << "getUserConfigParams-failed:" + encodeUrl(maskCredentialValues(text));
        return {};
    }
    return Json(reader.getString(QStringLiteral("data"))).toHash();
}

QHash<QString, QString> DefaultBusinessService::getClassConfigParams(const QString &appId,
                                                                     const QString &roomId,
                                                                     const QString &userId,
                                                                     const QString &userType,
                                                                     const QString &lang,
                                                                     const QString &token,
                                                                     const QString &roomType,
                                                                     const QString &teacherId,
                                                                     QString &rawData)
{
    if (isTestIsolated())
        return loadConfigParamsFromAppLocalFile(QStringLiteral("class_config.ini"));
    rawData = fetchClassConfigText(
            {appId, roomId, userId, userType, lang, token, roomType, teacherId},
            QStringLiteral("/service/ini/class"));
    return rawData.isEmpty() ? QHash<QString, QString>() : Json(rawData).toHash();
}

QString DefaultBusinessService::getLargeClassConfigParams(const QString &appId,
                                                          const QString &roomId,
                                                          const QString &userId,
                                                          const QString &userType,
                                                          const QString &lang,
                                                          const QString &token,
                                                          const QString &roomType,
                                                          const QString &teacherId)
{
    return fetchClassConfigText({appId, roomId, userId, userType, lang, token, roomType, teacherId},
                                QStringLiteral("/service/large/lines"));
}

QString DefaultBusinessService::fetchClassConfigText(const ClassConfigRequest &request,
                                                     const QString &path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString text = getClassConfigParamsInner(request, path);
        if (!text.isEmpty())
            return text;
    }
    dealApiNetFailure();
    return {};
}

QString DefaultBusinessService::getClassConfigParamsInner(const ClassConfigRequest &config,
                                                          const QString &path)
{
    QNetworkRequest request = createRequest(path, QString());
    addTokenToHeader(&request, config.token);
    Fields fields = {{"client_type", kClientType},
                     {"app_id", config.appId},
                     {"room_id", config.roomId},
                     {"user_id", config.userId},
                     {"user_type", config.userType},
                     {"lang", config.lang},
                     {"room_type", config.roomType},
                     {"teacher_id", config.teacherId},
                     {"version", clientVersion()}};
    if (ClientContext::clientContext && ClientContext::clientContext->appMode == AppModeLargeClass)
        fields.append(qMakePair(QStringLiteral("supportStreamServices"),
                                QStringLiteral("trtc;zego;rtc;qx")));
    fields.append(qMakePair(QStringLiteral("main"), QStringLiteral("1")));
    appendSign(*this, fields, {QStringLiteral("supportStreamServices"), QStringLiteral("main")});
    fields.append(qMakePair(QStringLiteral("agora_upgrade"), QStringLiteral("1")));
    const ReplyPtr reply(syncPost(request, formOf(fields), kConfigTimeoutSeconds));
    QString text;
    QString reason;
    QString data;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        qCCritical(lcBusiness) << "getClassConfigParams-timeout";
    } else if (result != 0) {
        reason = QStringLiteral("net error,code-%1").arg(result);
        qCCritical(lcBusiness).noquote()
                << QStringLiteral("getClassConfigParams-neterror:%1").arg(result);
    } else {
        reason = text;
        Json reader(text);
        if (reader.getInt(QStringLiteral("status")) == 1)
            data = reader.getString(QStringLiteral("data"));
        else
            qCCritical(lcBusiness).noquote()
                    << "getClassConfigParams-failed:" + encodeUrl(maskCredentialValues(text));
    }
    if (data.isEmpty())
        qCCritical(lcBusiness).noquote()
                << "Failed to fetch current class configparams-" + maskCredentialValues(reason);
    return data;
}

QHash<QString, QString>
DefaultBusinessService::loadConfigParamsFromAppLocalFile(const QString &fileName) const
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    qCDebug(lcBusiness).noquote() << "ini: " + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Json(fromUtf8Str(file.readAll().constData())).toHash();
}

QStringList DefaultBusinessService::getVirtualDeviceNames(int &nameSetVersion, const QString &token)
{
    if (isTestIsolated())
        return {};
    QNetworkRequest request
            = createRequest(QStringLiteral("/service/ini/virtualDeviceNames"), QString());
    addTokenToHeader(&request, token);
    const QString version = QString::number(nameSetVersion);
    Fields fields = {
            {"client_type", kClientType}, {"name_version", version}, {"version", clientVersion()}};
    appendSign(*this, fields);
    const ReplyPtr reply(syncPost(request, formOf(fields), kConfigTimeoutSeconds));
    QString text;
    if (getReplyResult(reply.get(), text) != 0)
        return {};
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1)
        return {};
    Json data(reader.getString(QStringLiteral("data")));
    nameSetVersion = data.getInt(QStringLiteral("version"), 0);
    return data.getString(QStringLiteral("names")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void DefaultBusinessService::changeStreamService(const QString &appId,
                                                 const QString &userId,
                                                 const QString &lessonId,
                                                 const QString &lessonType,
                                                 const QString &serviceName,
                                                 bool force,
                                                 const QString &token)
{
    QNetworkRequest request = createRequest(QStringLiteral("/service/changeStreamService"), token);
    Fields fields = {{"app_id", appId},
                     {"user_id", userId},
                     {"lesson_id", lessonId},
                     {"lesson_type", lessonType},
                     {"stream_name", serviceName},
                     {"force", force ? QStringLiteral("1") : QStringLiteral("0")},
                     {"version", clientVersion()}};
    appendSign(*this, fields, {QStringLiteral("force")});
    QNetworkReply *reply = asyncPost(request, formOf(fields));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onChangeStreamServiceFinished(reply);
    });
}

void DefaultBusinessService::onChangeStreamServiceFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness).noquote() << "--api onChangeStreamServiceFinished with Error ["
                                                 + errorName(reply->error()) + "] "
                                                 + loggableErrorString(reply);
        emit signal_changeStreamServiceFailed(int(reply->error()), loggableErrorString(reply));
        return;
    }
    Json reader(QString::fromUtf8(reply->readAll()));
    if (reader.getInt(QStringLiteral("status")) == 1) {
        Json data(reader.getString(QStringLiteral("data")));
        emit signal_changeStreamServiceSuccessed(data.getString(QStringLiteral("stream_name")));
        return;
    }
    emit signal_changeStreamServiceFailed(0, reader.getString(QStringLiteral("msg")));
}

bool DefaultBusinessService::getImServerAddr(
        int instId, int classType, const QString &roomId, QString &addr, QString &time)
{
    if (roomId.isEmpty())
        return false;
    // "sign=0" tells the server this request carries no signature.
    const QString path
            = QStringLiteral("/service/chat?i=%1&t=%2&l=%3&sign=0&version=%4&trace_id=%5")
                      .arg(QString::number(instId),
                           QString::number(classType),
                           queryValue(roomId),
                           queryValue(clientVersion()),
                           generateTraceId());
    QNetworkRequest request = createRequest(path, QString());
    const ReplyPtr reply(syncGet(request, kImServerTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result != 0) {
        if (result == kNoReply)
            qCDebug(lcBusiness) << "-- time out";
        dealApiNetFailure();
        return false;
    }
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1)
        return false;
    addr = reader.getString(QStringLiteral("data"));
    time = reader.getString(QStringLiteral("time"));
    return true;
}

void DefaultBusinessService::getServerTime()
{
    getServerTimeInner(true);
}

void DefaultBusinessService::getServerTimeInner(bool first)
{
    const char *key = first ? kServerTimeKey : kServerTimeFallbackKey;
    const QString url = contextParameter(key);
    if (url.isEmpty()) {
        qCWarning(lcBusiness).noquote()
                << "DefaultBusinessService::getServerTime: no" << QLatin1String(key);
        if (first)
            onGetServerTimeError();
        return;
    }
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    QNetworkReply *reply = asyncGet(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        onGetServerTimeFinished(reply);
    });
    if (first)
        connect(reply, &QNetworkReply::errorOccurred, this, [this] { onGetServerTimeError(); });
}

void DefaultBusinessService::onGetServerTimeError()
{
    // Not from inside the failing reply's signal.
    QTimer::singleShot(0, this, [this] { getServerTimeInner(false); });
}

void DefaultBusinessService::onGetServerTimeFinished(QNetworkReply *reply)
{
    const ReplyPtr finished(reply);
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QString date = QString::fromLatin1(reply->rawHeader("Date"));
    if (date.isEmpty())
        return;
    const QDateTime time = getDateTimeFromStr(date);
    if (time.isValid())
        emit NotificationCenter::instance()->signal_fetchservertime_success(time);
}
