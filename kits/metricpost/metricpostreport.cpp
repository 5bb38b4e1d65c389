#include "metricpostreport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>

struct Metricpost_report::Private
{
    void post();

    QUrl serverUrl;
    QString distinctId;
    QMap<QString, QString> common;
    QJsonArray queued;
    QList<QByteArray> outbox;
    std::unique_ptr<QNetworkAccessManager> http;
    QPointer<QNetworkReply> inFlight;
};

// One post at a time keeps the collector's order that of the flushes.
void Metricpost_report::Private::post()
{
    if (inFlight || outbox.isEmpty() || !http)
        return;
    QNetworkRequest request(serverUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    inFlight = http->post(request, outbox.takeFirst());
    QNetworkReply *reply = inFlight;
    QObject::connect(reply, &QNetworkReply::finished, http.get(), [this, reply] {
        reply->deleteLater();
        inFlight = nullptr;
        post();
    });
}

Metricpost_report::Metricpost_report()
    : d(std::make_unique<Private>())
{}

Metricpost_report::~Metricpost_report() = default;

void Metricpost_report::init(const QString &serverUrl, const QString &distinctId)
{
    d->serverUrl = QUrl(serverUrl);
    d->distinctId = distinctId;
    if (!d->http)
        d->http = std::make_unique<QNetworkAccessManager>();
}

void Metricpost_report::metricpostCommon(QMap<QString, QString> &properties)
{
    d->common = properties;
}

void Metricpost_report::metricpost(const QString &event)
{
    QMap<QString, QString> none;
    metricpost(event, none);
}

void Metricpost_report::metricpost(const QString &event, QMap<QString, QString> &properties)
{
    QJsonObject merged;
    for (auto property = d->common.cbegin(); property != d->common.cend(); ++property)
        merged.insert(property.key(), property.value());
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        merged.insert(property.key(), property.value());
    d->queued.append(QJsonObject{{QStringLiteral("event"), event},
                                 {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()},
                                 {QStringLiteral("properties"), merged}});
}

void Metricpost_report::metricpostFlush()
{
    if (d->queued.isEmpty() || !d->http)
        return;
    const QJsonObject document{{QStringLiteral("distinct_id"), d->distinctId},
                               {QStringLiteral("events"), d->queued}};
    d->queued = QJsonArray();
    d->outbox.append(QJsonDocument(document).toJson(QJsonDocument::Compact));
    d->post();
}

void Metricpost_report::unInit()
{
    const int hangMs = qEnvironmentVariableIntValue("METRICPOST_UNINIT_HANG_MS");
    if (hangMs > 0)
        QThread::msleep(static_cast<unsigned long>(hangMs));
    d->queued = QJsonArray();
    d->outbox.clear();
    if (d->inFlight)
        d->inFlight->abort();
    d->http.reset();
}
