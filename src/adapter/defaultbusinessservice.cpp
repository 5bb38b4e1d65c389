#include "defaultbusinessservice.h"

#include "clientcontext.h"
#include "utils/json.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcBusiness, "classdesk.business")

namespace {

const int kClassActionTimeoutSeconds = 20;
// A time-out of 0 or below waits this long.
const int kLongestWaitSeconds = 1000;

void addPostPara(QHttpMultiPart *form, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    form->append(part);
}

QString clientVersion()
{
    return ClientContext::clientContext ? ClientContext::clientContext->clientVersion : QString();
}

} // namespace

DefaultBusinessService::DefaultBusinessService(QObject *parent)
    : BusinessService(parent)
    , m_manager(new QNetworkAccessManager(this))
{}

QNetworkRequest DefaultBusinessService::createRequest(const QString &path,
                                                      const QString &token) const
{
    const QString base = ClientContext::clientContext ? ClientContext::clientContext->getParameter(
                                 QStringLiteral("businessServerUrl"))
                                                      : QString();
    const QUrl url(base + path, QUrl::TolerantMode);
    // The query may carry a token: it stays out of the log.
    qCDebug(lcBusiness).noquote() << "DefaultBusinessService::createRequest:"
                                  << url.toString(QUrl::RemoveQuery);
    QNetworkRequest request(url);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

QString DefaultBusinessService::generateTraceId() const
{
    QString digits;
    while (digits.size() < 16)
        digits += QString::number(QRandomGenerator::global()->bounded(1000000000));
    const QString traceId = QStringLiteral("win_%1_%2").arg(clientVersion(), digits.left(16));
    qCDebug(lcBusiness).noquote() << "API call: trace_id:" << traceId;
    return traceId;
}

QNetworkReply *DefaultBusinessService::asyncPost(QNetworkRequest &request, QHttpMultiPart *form)
{
    addPostPara(form, QStringLiteral("trace_id"), generateTraceId());
    QNetworkReply *reply = m_manager->post(request, form);
    form->setParent(reply);
    return reply;
}

QNetworkReply *
DefaultBusinessService::syncPost(QNetworkRequest &request, QHttpMultiPart *form, int timeoutSeconds)
{
    QNetworkReply *reply = asyncPost(request, form);
    return waitReplyUntilTimeOut(reply, timeoutSeconds) ? nullptr : reply;
}

QNetworkReply *DefaultBusinessService::syncGet(QNetworkRequest &request, int timeoutSeconds)
{
    QNetworkReply *reply = m_manager->get(request);
    return waitReplyUntilTimeOut(reply, timeoutSeconds) ? nullptr : reply;
}

bool DefaultBusinessService::waitReplyUntilTimeOut(QNetworkReply *reply, int seconds)
{
    if (seconds <= 0)
        seconds = kLongestWaitSeconds;
    // Other events, another synchronous call among them, run during the wait; a
    // time-out there may free this reply with its manager.
    QPointer<QNetworkReply> watched(reply);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(seconds * 1000 * m_waitScale));
        loop.exec();
    }
    if (watched && watched->isFinished())
        return false;
    forceNewNetworkManager();
    return true;
}

void DefaultBusinessService::forceNewNetworkManager()
{
    // The old manager takes its unfinished replies with it.
    m_manager->deleteLater();
    m_manager = new QNetworkAccessManager(this);
}

int DefaultBusinessService::getResultStatus(QNetworkReply *reply, ResultStatus &result) const
{
    if (!reply) {
        result.type = BSRC_TIMEOUT;
        return BSRC_TIMEOUT;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.type = BSRC_NETWORK_ERROR;
        return reply->error();
    }
    result.parse(QString::fromUtf8(reply->readAll()));
    return 0;
}

ClassActionResult DefaultBusinessService::classAction(const QString &action,
                                                      const QString &path,
                                                      QHttpMultiPart *form,
                                                      const QString &token)
{
    ClassActionResult result;
    result.action = action;
    QNetworkRequest request = createRequest(path, token);
    QNetworkReply *reply = syncPost(request, form, kClassActionTimeoutSeconds);
    const int code = getResultStatus(reply, result);
    qCDebug(lcBusiness).noquote() << QStringLiteral("--%1Class:network reply code:").arg(action)
                                  << QNetworkReply::NetworkError(code);
    if (reply)
        reply->deleteLater();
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
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    addPostPara(form, QStringLiteral("app_id"), appId);
    addPostPara(form, QStringLiteral("room_id"), roomId);
    addPostPara(form, QStringLiteral("user_id"), userId);
    addPostPara(form, QStringLiteral("record_mode"), QString::number(recordMode));
    addPostPara(form, QStringLiteral("version"), clientVersion());
    return classAction(
            QStringLiteral("start"), QStringLiteral("/quillmoor/class/start"), form, token);
}

ClassActionResult DefaultBusinessService::endClass(const QString &appId,
                                                   const QString &userId,
                                                   const QString &roomId,
                                                   const QString &token)
{
    qCDebug(lcBusiness).noquote().nospace() << "DefaultBusinessService::endClass:appId=" << appId
                                            << ",userId=" << userId << ",roomId=" << roomId;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    addPostPara(form, QStringLiteral("app_id"), appId);
    addPostPara(form, QStringLiteral("room_id"), roomId);
    addPostPara(form, QStringLiteral("user_id"), userId);
    addPostPara(form, QStringLiteral("version"), clientVersion());
    return classAction(QStringLiteral("end"), QStringLiteral("/quillmoor/class/end"), form, token);
}

QStringList DefaultBusinessService::requestInnerInstId(const QString &token, int timeout)
{
    qCDebug(lcBusiness) << "DefaultBusinessService::requestInnerInstId:";
    // Percent-encoded so that no character of the token can change the query.
    const QString path
            = QStringLiteral("/user/iniinfo?token=%1&trace_id=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)),
                           QString::fromLatin1(QUrl::toPercentEncoding(generateTraceId())));
    QNetworkRequest request = createRequest(path, QString());
    QNetworkReply *reply = syncGet(request, timeout);
    if (!reply) {
        qCDebug(lcBusiness) << "-- time out";
        return {};
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcBusiness) << "-- net error";
        return {};
    }
    const QString body = QString::fromUtf8(reply->readAll());
    QStringList ids;
    Json reader(body);
    if (reader.getInt(QStringLiteral("status")) == 1) {
        const QString data = reader.getString(QStringLiteral("data"));
        if (!data.isEmpty()) {
            qCDebug(lcBusiness).noquote() << "--data: 4 " << data;
            Json dataReader(data);
            for (const QVariant &id : dataReader.getArray(QStringLiteral("institution")))
                ids.append(Json::getValueString(QJsonValue::fromVariant(id)));
        }
    }
    qCDebug(lcBusiness).noquote() << "-- ret:" << body;
    return ids;
}

bool DefaultBusinessService::recordPodium(const QString &roomId,
                                          const QString &token,
                                          const QList<QString> &targets)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->needRecordPodiumOrMikeNumber() || targets.isEmpty())
        return false;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    addPostPara(form, QStringLiteral("target_id"), QStringList(targets).join(QLatin1Char(',')));
    if (context->currentClass && context->currentClass->isLiteWeightClassEntry())
        addPostPara(form,
                    QStringLiteral("institution_id"),
                    QString::number(context->currentClass->institutionId));
    QNetworkRequest request
            = createRequest(QStringLiteral("/quon/lesson/%1/podium").arg(roomId), token);
    QNetworkReply *reply = asyncPost(request, form);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}
