#include "defaultbusinessservice.h"

#include "clientcontext.h"
#include "controller/hosturlcenter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <memory>

Q_LOGGING_CATEGORY(lcBusiness, "classdesk.business")

namespace {

const char kBusinessServerKey[] = "businessServerUrl";
const char kClientType[] = "windows";
const int kConfigTimeoutSeconds = 20;
const int kNoReply = 99;
const int kClassActionTimeoutSeconds = 20;

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

using Fields = QList<QPair<QString, QString>>;

QString contextParameter(const char *key)
{
    return ClientContext::clientContext
                   ? ClientContext::clientContext->getParameter(QLatin1String(key))
                   : QString();
}

QString clientVersion()
{
    return ClientContext::clientContext ? ClientContext::clientContext->clientVersion : QString();
}

bool isTestIsolated()
{
    return contextParameter("startMode") == QLatin1String("testisolated");
}

// "name=value" pairs joined by "&", values unencoded, in the order given (the
// signed templates list their names alphabetically).
QString signedParams(const Fields &fields)
{
    QStringList pairs;
    for (const auto &field : fields)
        pairs << field.first + QLatin1Char('=') + field.second;
    return pairs.join(QLatin1Char('&'));
}

QHttpMultiPart *formOf(const Fields &fields)
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &field : fields)
        DefaultBusinessService::addPostPara(multiPart, field.first, field.second);
    return multiPart;
}

// The signing key of the four known environments: an installation setting
// (Resources "sign.key"), never logged.
QByteArray signingKey()
{
    static const QSet<QString> environments = {"develop", "test", "preonline", "online"};
    if (!environments.contains(contextParameter("evniornment")))
        return {};
    QFile file(StandardPath::getResourcePath() + QLatin1String("/sign.key"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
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

QString BusinessService::getDeviceTestData(const QString &,
                                           const QString &,
                                           const QString &,
                                           const QString &,
                                           const QString &,
                                           const QString &)
{
    return {};
}

DefaultBusinessService::DefaultBusinessService(QObject *parent)
    : BusinessService(parent)
    , m_manager(new QNetworkAccessManager(this))
{}

QNetworkAccessManager *DefaultBusinessService::networkManager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

QNetworkRequest DefaultBusinessService::createRequest(const QString &path,
                                                      const QString &token) const
{
    const QUrl url(HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kBusinessServerKey))
                           + path,
                   QUrl::TolerantMode);
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::createRequest:"
                                             + url.toString(QUrl::RemoveQuery);
    QNetworkRequest request(url);
    if (!token.isEmpty())
        addTokenToHeader(&request, token);
    return request;
}

void DefaultBusinessService::addTokenToHeader(QNetworkRequest *request, const QString &token)
{
    request->setRawHeader("Authorization", "Bearer " + token.toUtf8());
}

void DefaultBusinessService::addPostPara(QHttpMultiPart *multiPart,
                                         const QString &name,
                                         const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    multiPart->append(part);
}

QString DefaultBusinessService::buildRequestSign(const QString &params) const
{
    const QString inner = computeMD5(params);
    return computeMD5(inner + QString::fromUtf8(signingKey()));
}

QString DefaultBusinessService::generateTraceId() const
{
    QString digits;
    while (digits.size() < 16)
        digits += QString::number(QRandomGenerator::global()->bounded(RAND_MAX));
    const QString traceId = QStringLiteral("win_%1_%2").arg(clientVersion(), digits.left(16));
    qCDebug(lcBusiness).noquote() << "API call: trace_id:" + traceId;
    return traceId;
}

QNetworkReply *DefaultBusinessService::syncPost(QNetworkRequest &request,
                                                QHttpMultiPart *multiPart,
                                                int timeoutSeconds)
{
    QNetworkReply *reply = asyncPost(request, multiPart);
    return waitReplyUntilTimeOut(reply, timeoutSeconds) ? nullptr : reply;
}

QNetworkReply *DefaultBusinessService::asyncPost(QNetworkRequest &request, QHttpMultiPart *multiPart)
{
    addPostPara(multiPart, QStringLiteral("trace_id"), generateTraceId());
    QNetworkReply *reply = networkManager()->post(request, multiPart);
    multiPart->setParent(reply);
    return reply;
}

QNetworkReply *DefaultBusinessService::syncGet(QNetworkRequest &request, int timeoutSeconds)
{
    QNetworkReply *reply = networkManager()->get(request);
    return waitReplyUntilTimeOut(reply, timeoutSeconds) ? nullptr : reply;
}

bool DefaultBusinessService::waitReplyUntilTimeOut(QNetworkReply *reply, int seconds)
{
    // A nested wait that times out replaces the manager, which takes this
    // reply with it: the guard notices.
    QPointer<QNetworkReply> watched(reply);
    if (watched && watched->isFinished())
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(int((seconds > 0 ? seconds : 1000) * 1000 * m_waitScale));
    loop.exec();
    if (watched && watched->isFinished())
        return false;
    if (watched)
        forceNewNetworkManager();
    return true;
}

void DefaultBusinessService::forceNewNetworkManager()
{
    QNetworkAccessManager *old = m_manager;
    m_manager = new QNetworkAccessManager(this);
    if (old)
        old->deleteLater();
}

void DefaultBusinessService::dealApiNetFailure()
{
    HostUrlCenter::instance()->changeLine(QLatin1String(kBusinessServerKey));
}

int DefaultBusinessService::getReplyResult(QNetworkReply *reply, QString &text)
{
    if (!reply)
        return kNoReply;
    if (reply->error() != QNetworkReply::NoError)
        return int(reply->error());
    text = QString::fromUtf8(reply->readAll());
    return 0;
}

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
    fields.append(qMakePair(QStringLiteral("sign"),
                            buildRequestSign(signedParams({{"app_id", appId},
                                                           {"client_type", kClientType},
                                                           {"lang", lang},
                                                           {"user_id", userId},
                                                           {"user_type", userType},
                                                           {"version", clientVersion()}}))));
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
    fields.append(qMakePair(QStringLiteral("sign"),
                            buildRequestSign(signedParams({{"app_id", config.appId},
                                                           {"client_type", kClientType},
                                                           {"lang", config.lang},
                                                           {"room_id", config.roomId},
                                                           {"room_type", config.roomType},
                                                           {"teacher_id", config.teacherId},
                                                           {"user_id", config.userId},
                                                           {"user_type", config.userType},
                                                           {"version", clientVersion()}}))));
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

QStringList DefaultBusinessService::requestInnerInstId(const QString &token, int timeoutSeconds)
{
    qCDebug(lcBusiness) << "DefaultBusinessService::requestInnerInstId:";
    // The token travels in the query: encoded, so it cannot add parameters.
    const QString path
            = QStringLiteral("/user/iniinfo?token=%1&trace_id=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)), generateTraceId());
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
            syncPost(request, formOf({{"version", clientVersion()}}), kConfigTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply)
        return false;
    if (result != 0) {
        qCDebug(lcBusiness) << "-- net error";
        return false;
    }
    qCDebug(lcBusiness) << "-- ret successed:";
    Json reader(text);
    if (reader.getString(QStringLiteral("status")) != QLatin1String("1")) {
        qCDebug(lcBusiness) << "-- ret failed:";
        return false;
    }
    token = reader.getVariant(QStringLiteral("data"))
                    .toMap()
                    .value(QStringLiteral("token"))
                    .toString();
    return true;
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
    fields.append(qMakePair(QStringLiteral("sign"), buildRequestSign(signedParams(fields))));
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

QString DefaultBusinessService::getDeviceTestData(const QString &appId,
                                                  const QString &userId,
                                                  const QString &userType,
                                                  const QString &lang,
                                                  const QString &token,
                                                  const QString &institutionId)
{
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::getDeviceTestData: appId=" + appId
                                             + ", userId=" + userId + ", userType=" + userType
                                             + ", lang=" + lang;
    QNetworkRequest request(
            QUrl(HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kBusinessServerKey))
                 + QLatin1String("/service/check/equipment")));
    addTokenToHeader(&request, token);
    const Fields fields = {{"client_type", kClientType},
                           {"app_id", appId},
                           {"user_id", userId},
                           {"user_type", userType},
                           {"lang", lang},
                           {"institution_id", institutionId}};
    const ReplyPtr reply(syncPost(request, formOf(fields), kConfigTimeoutSeconds));
    QString text;
    const int result = getReplyResult(reply.get(), text);
    if (result == kNoReply) {
        qCCritical(lcBusiness) << "getUserConfigParams-timeout";
        return QStringLiteral("getUserConfigParams-timeout");
    }
    if (result != 0) {
        const QString failure = QStringLiteral("getUserConfigParams-neterror:%1").arg(result);
        qCCritical(lcBusiness).noquote() << failure;
        return failure;
    }
    Json reader(text);
    if (reader.getInt(QStringLiteral("status")) != 1)
        return QStringLiteral("getUserConfigParams-failed:") + encodeUrl(text);
    const QString data = reader.getString(QStringLiteral("data"));
    qCDebug(lcBusiness).noquote() << "--data; 5 " + maskCredentialValues(data);
    return data;
}

ClassActionResult DefaultBusinessService::classAction(const QString &action,
                                                      const QString &path,
                                                      QHttpMultiPart *multiPart,
                                                      const QString &token)
{
    ClassActionResult result;
    result.action = action;
    QNetworkRequest request = createRequest(path, token);
    const ReplyPtr reply(syncPost(request, multiPart, kClassActionTimeoutSeconds));
    QString text;
    const int code = getReplyResult(reply.get(), text);
    if (code == kNoReply)
        result.type = BSRC_TIMEOUT;
    else if (code != 0)
        result.type = BSRC_NETWORK_ERROR;
    else
        result.parse(text);
    qCDebug(lcBusiness).noquote() << QStringLiteral("--%1Class:network reply code:").arg(action)
                                  << code;
    return result;
}

ClassActionResult DefaultBusinessService::startClass(const QString &appId,
                                                     const QString &userId,
                                                     const QString &roomId,
                                                     int recordMode,
                                                     const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace() << "DefaultBusinessService::startClass:appId=" << appId
                                            << ",userId=" << userId << ",roomId=" << roomId;
    QHttpMultiPart *multiPart = formOf({{QStringLiteral("app_id"), appId},
                                        {QStringLiteral("room_id"), roomId},
                                        {QStringLiteral("user_id"), userId},
                                        {QStringLiteral("record_mode"), QString::number(recordMode)},
                                        {QStringLiteral("version"), clientVersion()}});
    return classAction(
            QStringLiteral("start"), QStringLiteral("/quillmoor/class/start"), multiPart, token);
}

ClassActionResult DefaultBusinessService::endClass(const QString &appId,
                                                   const QString &userId,
                                                   const QString &roomId,
                                                   const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace() << "DefaultBusinessService::endClass:appId=" << appId
                                            << ",userId=" << userId << ",roomId=" << roomId;
    QHttpMultiPart *multiPart = formOf({{QStringLiteral("app_id"), appId},
                                        {QStringLiteral("room_id"), roomId},
                                        {QStringLiteral("user_id"), userId},
                                        {QStringLiteral("version"), clientVersion()}});
    return classAction(
            QStringLiteral("end"), QStringLiteral("/quillmoor/class/end"), multiPart, token);
}

bool DefaultBusinessService::recordPodium(const QString &roomId,
                                          const QString &token,
                                          const QList<QString> &targets)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->needRecordPodiumOrMikeNumber() || targets.isEmpty())
        return false;
    Fields fields = {{QStringLiteral("target_id"), QStringList(targets).join(QLatin1Char(','))}};
    if (context->currentClass && context->currentClass->isLiteWeightClassEntry())
        fields.append({QStringLiteral("institution_id"),
                       QString::number(context->currentClass->institutionId)});
    QNetworkRequest request
            = createRequest(QStringLiteral("/quon/lesson/%1/podium").arg(roomId), token);
    QNetworkReply *reply = asyncPost(request, formOf(fields));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}

bool DefaultBusinessService::sendClassReward(const QString &roomId,
                                             const QString &,
                                             const QList<QString> &targetUserIds,
                                             const int &rewardNumber,
                                             bool rewardAll)
{
    qCDebug(lcBusiness).noquote().nospace()
            << "DefaultBusinessService::sendClassReward:roomId:" << roomId
            << ",target_useridList:" << QStringList(targetUserIds).join(QLatin1Char(','))
            << ",rewardNumber:" << rewardNumber << ",rewardAll:" << (rewardAll ? "true" : "false");
    return false;
}
