#include "defaultbusinessservice.h"

#include "adapter/asyncnetworkcallback.h"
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
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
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
const int kRequestGetTimeoutSeconds = 20;
// A time-out of 0 or below.
const int kLongestWaitSeconds = 1000;
// How often a wait looks whether the application is exiting: a termination
// signal sets the state without waking the event loop.
const int kExitPollMs = 100;
const int kGetWithHostPauseMs = 1000;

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

// A URL for the log: without its query and user name, which may carry tokens.
QString loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

QString errorName(QNetworkReply::NetworkError error)
{
    return QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

// Qt's error text names the whole URL; the log gets it without the query.
QString loggableErrorString(const QNetworkReply *reply)
{
    QString text = reply->errorString();
    text.replace(reply->url().toString(), loggableUrl(reply->url()));
    return text;
}

QNetworkRequest requestForUrl(const QString &url, const char *logPrefix)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    qCDebug(lcBusiness).noquote() << QLatin1String(logPrefix) + loggableUrl(parsed);
    return QNetworkRequest(parsed);
}

// Qt's bearer management may take the machine for offline and then refuses
// every request; the business client always tries.
void markAccessible(QNetworkAccessManager *manager)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (manager->networkAccessible() != QNetworkAccessManager::Accessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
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
{
    enableNetworkManagerAccessible();
}

void DefaultBusinessService::enableNetworkManagerAccessible()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    markAccessible(m_manager);
}

QNetworkRequest DefaultBusinessService::createRequest(const QString &path,
                                                      const QString &token) const
{
    QNetworkRequest request = requestForUrl(
            HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kBusinessServerKey))
                    + path,
            "DefaultBusinessService::createRequest:");
    if (!token.isEmpty())
        addTokenToHeader(&request, token);
    return request;
}

QNetworkRequest DefaultBusinessService::createRequestWithHost(const QString &url,
                                                              const QString &token) const
{
    QNetworkRequest request = requestForUrl(url, "DefaultBusinessService::createRequestWithHost:");
    if (!token.isEmpty())
        addTokenToHeader(&request, token);
    return request;
}

QNetworkRequest DefaultBusinessService::createSaaSRequestWithHost(const QString &url,
                                                                  const QString &token) const
{
    QNetworkRequest request
            = requestForUrl(url, "DefaultBusinessService::createSaaSRequestWithHost:");
    if (!token.isEmpty())
        addSaaSTokenToHeader(&request, token);
    return request;
}

void DefaultBusinessService::addTokenToHeader(QNetworkRequest *request, const QString &token)
{
    request->setRawHeader("Authorization", "Bearer " + token.toUtf8());
}

void DefaultBusinessService::addSaaSTokenToHeader(QNetworkRequest *request, const QString &token)
{
    request->setRawHeader("Authorization", token.toUtf8());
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

void DefaultBusinessService::addLightWeightParasIfNeeded(QHttpMultiPart *multiPart)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!multiPart || !context || !context->currentUser || !context->currentClass
        || !context->currentClass->isLiteWeightClassEntry())
        return;
    addPostPara(multiPart, QStringLiteral("lesson_id"), context->currentClass->getClassId());
    addPostPara(multiPart, QStringLiteral("user_id"), context->currentUser->id);
    addPostPara(multiPart, QStringLiteral("third_token"), context->currentUser->token);
    addPostPara(multiPart,
                QStringLiteral("institution_id"),
                QString::number(context->currentClass->institutionId));
}

QString DefaultBusinessService::pathSegment(const QString &value)
{
    static const QString forbidden = QStringLiteral("/?#");
    const bool leaves = value.isEmpty() || value.contains(QLatin1String(".."))
                        || std::any_of(value.cbegin(), value.cend(), [](QChar c) {
                               return forbidden.contains(c);
                           });
    return leaves ? QString() : queryValue(value);
}

QString DefaultBusinessService::queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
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
    return replyInTime(asyncPost(request, multiPart), timeoutSeconds);
}

QNetworkReply *DefaultBusinessService::syncGet(QNetworkRequest &request, int timeoutSeconds)
{
    return replyInTime(asyncGet(request), timeoutSeconds);
}

QNetworkReply *DefaultBusinessService::asyncPost(QNetworkRequest &request,
                                                 QHttpMultiPart *multiPart)
{
    enableNetworkManagerAccessible();
    addPostPara(multiPart, QStringLiteral("trace_id"), generateTraceId());
    QNetworkReply *reply = m_manager->post(request, multiPart);
    multiPart->setParent(reply);
    return reply;
}

QNetworkReply *DefaultBusinessService::asyncGet(QNetworkRequest &request)
{
    enableNetworkManagerAccessible();
    return m_manager->get(request);
}

QNetworkReply *DefaultBusinessService::replyInTime(QNetworkReply *reply, int timeoutSeconds)
{
    const QPointer<QNetworkReply> guard(reply);
    if (!waitReplyUntilTimeOut(reply, timeoutSeconds))
        return reply;
    // Nobody reads it now.
    if (guard) {
        guard->abort();
        guard->deleteLater();
    }
    return nullptr;
}

int DefaultBusinessService::scaledMs(int milliseconds) const
{
    return qRound(milliseconds * m_waitScale);
}

bool DefaultBusinessService::waitReplyUntilTimeOut(QNetworkReply *reply, int seconds)
{
    if (isExitingApp())
        return true;
    const QPointer<QNetworkReply> watched(reply);
    if (!watched)
        return true;
    if (watched->isFinished())
        return false;

    // Events run meanwhile: a nested wait may replace the manager, which
    // then stays until this wait is over, so the reply stays too. Even the
    // service may go (its owner replaced it), taking the reply with it.
    QNetworkAccessManager *manager = watched->manager();
    ++m_watchCount[manager];
    const QPointer<DefaultBusinessService> alive(this);
    const auto unwatch = qScopeGuard([this, alive, manager] {
        if (alive)
            releaseWatch(manager);
    });

    QEventLoop loop;
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer exitPoll;
    connect(&exitPoll, &QTimer::timeout, &loop, [&loop] {
        if (isExitingApp())
            loop.quit();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    deadline.start(scaledMs((seconds > 0 ? seconds : kLongestWaitSeconds) * 1000));
    exitPoll.start(kExitPollMs);
    loop.exec();

    if (!alive)
        return true;
    if (watched && watched->isFinished())
        return false;
    if (isExitingApp())
        return true;
    if (watched)
        forceNewNetworkManager();
    return true;
}

void DefaultBusinessService::forceNewNetworkManager()
{
    QNetworkAccessManager *old = std::exchange(m_manager, nullptr);
    enableNetworkManagerAccessible();
    if (old)
        retireManager(old);
}

void DefaultBusinessService::retireManager(QNetworkAccessManager *manager)
{
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply *reply :
         manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            running.append(reply);
    }
    // Their handlers run now and see a failure, instead of never hearing back.
    for (const QPointer<QNetworkReply> &reply : qAsConst(running)) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
    if (m_watchCount.value(manager) > 0)
        m_retired.insert(manager);
    else
        manager->deleteLater();
}

void DefaultBusinessService::releaseWatch(QNetworkAccessManager *manager)
{
    if (--m_watchCount[manager] > 0)
        return;
    m_watchCount.remove(manager);
    if (m_retired.remove(manager))
        manager->deleteLater();
}

void DefaultBusinessService::freeSender()
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        reply->deleteLater();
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

int DefaultBusinessService::getResultStatus(QNetworkReply *reply, ResultStatus &status)
{
    if (!reply) {
        status.type = BSRC_TIMEOUT;
        return BSRC_TIMEOUT;
    }
    QString text;
    const int result = getReplyResult(reply, text);
    if (result != 0) {
        status.type = BSRC_NETWORK_ERROR;
        return result;
    }
    status.parse(text);
    return 0;
}

void DefaultBusinessService::syncRequestGet(QNetworkRequest &request,
                                            QString &result,
                                            QString &error)
{
    result.clear();
    error.clear();
    const ReplyPtr reply(syncGet(request, kRequestGetTimeoutSeconds));
    if (!reply) {
        error = QStringLiteral("reply is null");
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        error = QStringLiteral("net error,code=%1").arg(int(reply->error()));
        return;
    }
    QByteArray body = reply->readAll();
    body.replace(' ', QByteArray()).replace('\n', QByteArray());
    result = fromUtf8Str(body.constData());
}

void DefaultBusinessService::asyncGetWidthHost(QPointer<APICallBack> callback,
                                               const QString &tag,
                                               const QString &url,
                                               const QString &token)
{
    QNetworkRequest request = createRequestWithHost(url, token);
    getWithCallback(request, callback, tag, scaledMs(kGetWithHostPauseMs));
}

void DefaultBusinessService::asyncSaaSGetWidthHost(QPointer<APICallBack> callback,
                                                   const QString &tag,
                                                   const QString &url,
                                                   const QString &token)
{
    QNetworkRequest request = createSaaSRequestWithHost(url, token);
    getWithCallback(request, callback, tag, 0);
}

void DefaultBusinessService::getWithCallback(QNetworkRequest &request,
                                             QPointer<APICallBack> callback,
                                             const QString &tag,
                                             int pauseMs)
{
    const QPointer<QNetworkReply> reply = asyncGet(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, callback, tag, pauseMs] {
        if (pauseMs <= 0) {
            asyncGetFinished(reply, callback, tag);
            return;
        }
        // The pause is a timer: the GUI thread goes on meanwhile.
        QTimer::singleShot(pauseMs, this, [this, reply, callback, tag] {
            asyncGetFinished(reply, callback, tag);
        });
    });
}

void DefaultBusinessService::asyncGetFinished(QNetworkReply *reply,
                                              QPointer<APICallBack> callback,
                                              const QString &tag)
{
    if (!reply) {
        qCCritical(lcBusiness) << "DefaultBusinessService::asyncGetFinished:reply-is-null";
        if (callback)
            emit callback->signal_getFinished(tag, QString());
        return;
    }
    QString result;
    if (reply->error() != QNetworkReply::NoError)
        qCDebug(lcBusiness).noquote() << "asyncGetFinished with Error [" + errorName(reply->error())
                                                 + "] " + loggableErrorString(reply);
    else
        result = QString::fromUtf8(reply->readAll());
    if (callback)
        emit callback->signal_getFinished(tag, result);
    reply->deleteLater();
}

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
    const int code = getResultStatus(reply.get(), result);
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
    QHttpMultiPart *multiPart
            = formOf({{QStringLiteral("app_id"), appId},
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
    const QString room = pathSegment(roomId);
    if (room.isEmpty()) {
        qCWarning(lcBusiness) << "DefaultBusinessService::recordPodium: unusable room id";
        return false;
    }
    QNetworkRequest request
            = createRequest(QStringLiteral("/quon/lesson/%1/podium").arg(room), token);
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
