#pragma once

// Shared by the files that define DefaultBusinessService, one file per area
// of endpoints; nothing else includes it.

#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QUrl;

Q_DECLARE_LOGGING_CATEGORY(lcBusiness)

namespace BusinessRequest {

inline constexpr char kBusinessServerKey[] = "businessServerUrl";
inline constexpr char kClientType[] = "windows";
// What getReplyResult returns without a reply.
inline constexpr int kNoReply = 99;

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
// A finished reply, released (later) when the handler is done with it.
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

using Fields = QList<QPair<QString, QString>>;

QString contextParameter(const char *key);
QString clientVersion();
bool isTestIsolated();
QHttpMultiPart *formOf(const Fields &fields);
// A URL for the log: without its query and user name, which may carry tokens.
QString loggableUrl(const QUrl &url);
QString errorName(QNetworkReply::NetworkError error);
// Qt's error text names the whole URL; the log gets it without the query.
QString loggableErrorString(const QNetworkReply *reply);
// A request for a whole URL, logged after the prefix without its query.
QNetworkRequest requestForUrl(const QString &url, const char *logPrefix);
// Qt's bearer management may take the machine for offline and then refuses
// every request; the business client always tries.
void markAccessible(QNetworkAccessManager *manager);

} // namespace BusinessRequest
