#pragma once

#include "adapter/businessservice.h"

#include <QNetworkRequest>

class QHttpMultiPart;
class QNetworkAccessManager;

/*
 * The business server's client. Requests go to the selected host of
 * "businessServerUrl" with a bearer token; POST bodies are multipart forms
 * ending in "trace_id", the configuration requests signed. Neither tokens nor
 * signatures reach the log.
 */
class DefaultBusinessService : public BusinessService
{
    Q_OBJECT

public:
    explicit DefaultBusinessService(QObject *parent = nullptr);

    QStringList requestInnerInstId(const QString &token, int timeoutSeconds) override;
    bool updateToken(QString &token) override;
    ClassActionResult startClass(const QString &appId,
                                 const QString &userId,
                                 const QString &roomId,
                                 int recordMode,
                                 const QString &token) override;
    ClassActionResult endClass(const QString &appId,
                               const QString &userId,
                               const QString &roomId,
                               const QString &token) override;
    bool recordPodium(const QString &roomId,
                      const QString &token,
                      const QList<QString> &targets) override;
    // Not built yet: logs and sends nothing (false).
    bool sendClassReward(const QString &roomId,
                         const QString &token,
                         const QList<QString> &targetUserIds,
                         const int &rewardNumber,
                         bool rewardAll) override;
    QHash<QString, QString> getUserConfigParams(const QString &appId,
                                                const QString &userId,
                                                const QString &userType,
                                                const QString &lang,
                                                const QString &token) override;
    QHash<QString, QString> getClassConfigParams(const QString &appId,
                                                 const QString &roomId,
                                                 const QString &userId,
                                                 const QString &userType,
                                                 const QString &lang,
                                                 const QString &token,
                                                 const QString &roomType,
                                                 const QString &teacherId,
                                                 QString &rawData) override;
    QString getLargeClassConfigParams(const QString &appId,
                                      const QString &roomId,
                                      const QString &userId,
                                      const QString &userType,
                                      const QString &lang,
                                      const QString &token,
                                      const QString &roomType,
                                      const QString &teacherId) override;
    QStringList getVirtualDeviceNames(int &nameSetVersion, const QString &token) override;
    QString getDeviceTestData(const QString &appId,
                              const QString &userId,
                              const QString &userType,
                              const QString &lang,
                              const QString &token,
                              const QString &institutionId) override;

    // The request frame every endpoint shares.
    QNetworkRequest createRequest(const QString &path, const QString &token) const;
    static void addTokenToHeader(QNetworkRequest *request, const QString &token);
    static void addPostPara(QHttpMultiPart *multiPart, const QString &name, const QString &value);
    QString buildRequestSign(const QString &params) const;
    QString generateTraceId() const;
    // The finished reply (the caller deletes it later), or null when none came
    // in time; a time-out of 0 or below waits 1000 s.
    QNetworkReply *
    syncPost(QNetworkRequest &request, QHttpMultiPart *multiPart, int timeoutSeconds);
    QNetworkReply *syncGet(QNetworkRequest &request, int timeoutSeconds);
    bool waitReplyUntilTimeOut(QNetworkReply *reply, int seconds);
    // Multiplies every wait for a reply; tests shorten them, the product keeps 1.
    void setWaitScale(double scale) { m_waitScale = scale; }
    void forceNewNetworkManager();
    // Switches the business server to its other host.
    static void dealApiNetFailure();
    // 0 and the body, 99 without a reply, else the network error.
    static int getReplyResult(QNetworkReply *reply, QString &text);

private:
    struct ClassConfigRequest;

    QHash<QString, QString> getUserConfigParamsInner(const QString &appId,
                                                     const QString &userId,
                                                     const QString &userType,
                                                     const QString &lang,
                                                     const QString &token);
    QString getClassConfigParamsInner(const ClassConfigRequest &request, const QString &path);
    QString fetchClassConfigText(const ClassConfigRequest &request, const QString &path);
    QHash<QString, QString> loadConfigParamsFromAppLocalFile(const QString &fileName) const;
    QNetworkAccessManager *networkManager();
    // Posts with the trace id appended; the reply owns the form.
    QNetworkReply *asyncPost(QNetworkRequest &request, QHttpMultiPart *multiPart);
    ClassActionResult classAction(const QString &action,
                                  const QString &path,
                                  QHttpMultiPart *multiPart,
                                  const QString &token);

    QNetworkAccessManager *m_manager = nullptr;
    double m_waitScale = 1.0;
};
