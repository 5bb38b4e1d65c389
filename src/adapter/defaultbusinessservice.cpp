#include "defaultbusinessservice.h"
#include "defaultbusinessservice_p.h"

#include "adapter/asyncnetworkcallback.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "utils/eventwait.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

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

using namespace BusinessRequest;

namespace {

const int kRequestGetTimeoutSeconds = 20;
// A time-out of 0 or below.
const int kLongestWaitSeconds = 1000;
const int kGetWithHostPauseMs = 1000;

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

QString BusinessRequest::contextParameter(const char *key)
{
    return ClientContext::clientContext
                   ? ClientContext::clientContext->getParameter(QLatin1String(key))
                   : QString();
}

QString BusinessRequest::clientVersion()
{
    return ClientContext::clientContext ? ClientContext::clientContext->clientVersion : QString();
}

bool BusinessRequest::isTestIsolated()
{
    return contextParameter("startMode") == QLatin1String("testisolated");
}

QHttpMultiPart *BusinessRequest::formOf(const Fields &fields)
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &field : fields)
        DefaultBusinessService::addPostPara(multiPart, field.first, field.second);
    return multiPart;
}

QString BusinessRequest::loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

QString BusinessRequest::errorName(QNetworkReply::NetworkError error)
{
    return QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

QString BusinessRequest::loggableErrorString(const QNetworkReply *reply)
{
    QString text = reply->errorString();
    text.replace(reply->url().toString(), loggableUrl(reply->url()));
    return text;
}

QNetworkRequest BusinessRequest::requestForUrl(const QString &url, const char *logPrefix)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    qCDebug(lcBusiness).noquote() << QLatin1String(logPrefix) + loggableUrl(parsed);
    return QNetworkRequest(parsed);
}

void BusinessRequest::markAccessible(QNetworkAccessManager *manager)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (manager->networkAccessible() != QNetworkAccessManager::Accessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
}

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

    eventwait::until(reply,
                     &QNetworkReply::finished,
                     scaledMs((seconds > 0 ? seconds : kLongestWaitSeconds) * 1000));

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
