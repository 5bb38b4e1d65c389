// LargeClassLineManager: resolving a line's RTMP address through its CDN
// supplier's HTTP DNS service.

#include "largeclasslinemanager.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcLines, "classdesk.largeclasslines")

namespace {

const char kWsDnsKey[] = "wsHttpDnsUrl";
const char kAliDnsKey[] = "aliHttpDnsUrl";
const int kMaxPlayAddressLength = 2048;

QString setting(const char *key)
{
    return ClientContext::clientContext
                   ? ClientContext::clientContext->getParameter(QLatin1String(key))
                   : QString();
}

// The answer is fetched over plain HTTP and becomes what the player opens:
// only a well-formed RTMP address of bounded length gets that far.
bool isPlayableAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > kMaxPlayAddressLength)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("rtmp") || scheme == QLatin1String("rtmps"))
           && !url.host().isEmpty();
}

// The resolved address, or empty when it is not one to play.
QString playable(const QString &address)
{
    if (isPlayableAddress(address))
        return address;
    qCWarning(lcLines).noquote() << "--unusable address of" << address.size() << "characters";
    return {};
}

// The body of a GET to the HTTP DNS service, or empty (the error logged).
QString resolve(QNetworkRequest &request)
{
    QString result;
    QString error;
    DefaultBusinessService *service = ClientContext::clientContext
                                              ? ClientContext::clientContext->businessService
                                              : nullptr;
    if (!service)
        return {};
    service->syncRequestGet(request, result, error);
    if (result.isEmpty() && !error.isEmpty())
        qCDebug(lcLines).noquote() << "--error=" + error;
    return result;
}

} // namespace

QString LargeClassLineManager::getWsRtmpPath(const QString &url) const
{
    qCDebug(lcLines).noquote() << "LargeClassLineManager::getWsRtmpPath:" + url;
    const QString service = setting(kWsDnsKey);
    if (service.isEmpty()) {
        qCWarning(lcLines) << "--no setting" << kWsDnsKey;
        return {};
    }
    QNetworkRequest request{QUrl(service)};
    request.setRawHeader("WS_URL", url.toUtf8());
    request.setRawHeader("WS_RETIP_NUM", "1");
    request.setRawHeader("WS_URL_TYPE", "3");
    const QString result = resolve(request);
    if (result.isEmpty())
        return {};
    qCDebug(lcLines).noquote() << "--result=" + result;
    return playable(result);
}

QString LargeClassLineManager::getAliRtmpPath(const QString &url) const
{
    qCDebug(lcLines).noquote() << "LargeClassLineManager::getAliRtmpPath:" + url;
    const QString service = setting(kAliDnsKey);
    if (service.isEmpty()) {
        qCWarning(lcLines) << "--no setting" << kAliDnsKey;
        return {};
    }
    const QHash<QString, QString> parts = getAliUrlComponents(url);
    const QString host = parts.value(QStringLiteral("host_"));
    const QString app = parts.value(QStringLiteral("app_"));
    const QString stream = parts.value(QStringLiteral("stream_"));
    // Each value encoded, so that none can add parameters of its own.
    QNetworkRequest request{QUrl(service + QLatin1String("/dns_resolve_stream?")
                                         + QStringLiteral("host=%1&stream=%2&app=%3&client=1.1.1.1")
                                                   .arg(DefaultBusinessService::queryValue(host),
                                                        DefaultBusinessService::queryValue(stream),
                                                        DefaultBusinessService::queryValue(app)),
                                 QUrl::TolerantMode)};
    const QString result = resolve(request);
    if (result.isEmpty())
        return {};
    qCDebug(lcLines).noquote() << "--result=" + result;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    const QJsonObject reply = document.object();
    const QString replyHost = reply.value(QLatin1String("host")).toString();
    const QJsonArray ips = reply.value(QLatin1String("ips")).toArray();
    if (ips.isEmpty()) {
        qCDebug(lcLines) << "--result json is invalid";
        return {};
    }
    const QString ip = ips.first().toString();
    if (ip.isEmpty()) {
        qCDebug(lcLines) << "--no ips";
        return playable(QStringLiteral("rtmp://%1/%2/%3").arg(replyHost, app, stream));
    }
    qCDebug(lcLines).noquote() << "--ips:" + ip;
    return playable(QStringLiteral("rtmp://%1/%2/%3/%4").arg(ip, replyHost, app, stream));
}

QHash<QString, QString> LargeClassLineManager::getAliUrlComponents(const QString &url)
{
    QString rest = url;
    rest.remove(QStringLiteral("rtmp://"));
    const int firstSlash = rest.indexOf(QLatin1Char('/'));
    const int lastSlash = rest.lastIndexOf(QLatin1Char('/'));
    const QString stream = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    if (firstSlash < 0)
        return {{QStringLiteral("host_"), rest},
                {QStringLiteral("app_"), rest},
                {QStringLiteral("stream_"), stream}};
    return {{QStringLiteral("host_"), rest.left(firstSlash)},
            {QStringLiteral("app_"), rest.mid(firstSlash + 1, qMax(0, lastSlash - firstSlash - 1))},
            {QStringLiteral("stream_"), stream}};
}
