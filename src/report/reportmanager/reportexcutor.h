#pragma once

#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

/*
 * Performs the beacons' GET requests for ReportManager, on its worker thread.
 * A beacon has succeeded when its reply finishes without a network error (HTTP
 * error statuses count as network errors); the response body is ignored.
 */
class ReportExcutor : public QObject
{
    Q_OBJECT

public:
    explicit ReportExcutor(QObject *parent = nullptr);

    void init();
    // Any thread: stops taking requests at once; the HTTP client, with its
    // replies, is deleted on the executor's thread, at the latest when that
    // thread ends.
    void uninit();
    // Worker thread. False when the executor cannot take the URL (not ready, or
    // 2000 characters and more): no result will follow.
    bool asyncReportMsg(int key, const QString &url);
    void enableNetworkManagerAccessible();
    // A hook for logging the executor's traffic; logs nothing.
    void recordLog(const QString &) {}

signals:
    void signal_asyncSend(int key, QString url);
    // Worker thread: the outcome of the request made for key.
    void signal_reportResult(int key, bool success);

public slots:
    void slot_onAsyncSend(int key, QString url);
    // Only logs the HTTP client's accessibility, a QNetworkAccessManager::NetworkAccessibility.
    void slot_OnnetworkAccessibleChanged(int accessible);

private:
    void onReportFinished(QNetworkReply *reply);
    void onReportError(QNetworkReply *reply, QNetworkReply::NetworkError code);
    void createHttpClient();

    QPointer<QNetworkAccessManager> m_http;
    QMap<QNetworkReply *, int> m_replies;
    std::atomic<bool> m_ready{false};
};
