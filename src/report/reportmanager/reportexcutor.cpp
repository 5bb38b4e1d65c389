#include "reportexcutor.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcReportExcutor, "classdesk.report.sender")

namespace {

// Longer beacons are refused: report servers and proxies cut such requests.
constexpr int kMaxUrlLength = 2000;

} // namespace

// The network accessibility calls are deprecated with Qt's bearer management;
// the sender still honours them where the platform reports them.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

ReportExcutor::ReportExcutor(QObject *parent)
    : QObject(parent)
{
    createHttpClient();
}

void ReportExcutor::init()
{
    connect(this,
            &ReportExcutor::signal_asyncSend,
            this,
            &ReportExcutor::slot_onAsyncSend,
            Qt::QueuedConnection);
    m_ready = true;
}

void ReportExcutor::uninit()
{
    m_ready = false;
    disconnect(this, &ReportExcutor::signal_asyncSend, this, &ReportExcutor::slot_onAsyncSend);
    if (m_http)
        m_http->deleteLater();
}

bool ReportExcutor::asyncReportMsg(int key, const QString &url)
{
    if (!m_ready) {
        qCDebug(lcReportExcutor).noquote() << "ReportExcutor::asyncReportMsg not init:" + url;
        return false;
    }
    if (url.size() >= kMaxUrlLength) {
        qCDebug(lcReportExcutor).noquote() << "ReportExcutor:url length exceed:" + url;
        return false;
    }
    emit signal_asyncSend(key, url);
    return true;
}

void ReportExcutor::slot_onAsyncSend(int key, QString url)
{
    if (!m_ready || !m_http) {
        qCDebug(lcReportExcutor).noquote() << "ReportExcutor::slot_onAsyncSend not init:" + url;
        return;
    }
    if (m_http->networkAccessible() == QNetworkAccessManager::NotAccessible)
        qCDebug(lcReportExcutor).noquote()
                << "ReportExcutor::slot_onAsyncSend no networkAccessible:" + url;
    QNetworkReply *reply = m_http->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    m_replies.insert(reply, key);
    // The reply is the context: a queued error of a reply already gone is dropped.
    connect(reply, &QNetworkReply::finished, reply, [this, reply] { onReportFinished(reply); });
    connect(
            reply,
            &QNetworkReply::errorOccurred,
            reply,
            [this, reply](QNetworkReply::NetworkError code) { onReportError(reply, code); },
            Qt::QueuedConnection);
}

void ReportExcutor::onReportFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (!m_ready)
        return;
    const auto pending = m_replies.find(reply);
    if (pending == m_replies.end())
        return;
    const int key = pending.value();
    m_replies.erase(pending);
    const bool success = reply->error() == QNetworkReply::NoError;
    if (!success) {
        qCDebug(lcReportExcutor) << "ReportExcutor:onReportFinished error:reply Failed";
        enableNetworkManagerAccessible();
    }
    emit signal_reportResult(key, success);
}

void ReportExcutor::onReportError(QNetworkReply *reply, QNetworkReply::NetworkError code)
{
    if (!m_ready)
        return;
    qCDebug(lcReportExcutor).noquote()
            << "ReportExcutor:onReportError reply Failed:" + QString::number(code);
    const auto pending = m_replies.find(reply);
    if (pending == m_replies.end())
        return;
    const int key = pending.value();
    m_replies.erase(pending);
    if (code != QNetworkReply::NoError)
        enableNetworkManagerAccessible();
    emit signal_reportResult(key, code == QNetworkReply::NoError);
}

void ReportExcutor::enableNetworkManagerAccessible()
{
    if (!m_http)
        createHttpClient();
    if (m_http->networkAccessible() == QNetworkAccessManager::NotAccessible)
        m_http->setNetworkAccessible(QNetworkAccessManager::Accessible);
}

void ReportExcutor::slot_OnnetworkAccessibleChanged(int accessible)
{
    qCDebug(lcReportExcutor) << "ReportExcutor::slot_OnnetworkAccessibleChanged:" << accessible;
}

void ReportExcutor::createHttpClient()
{
    m_http = new QNetworkAccessManager(this);
    connect(m_http,
            &QNetworkAccessManager::networkAccessibleChanged,
            this,
            [this](QNetworkAccessManager::NetworkAccessibility accessible) {
                slot_OnnetworkAccessibleChanged(accessible);
            });
}

QT_WARNING_POP
