#pragma once

#include "adapter/businessservice.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

/*
 * The business-server client. Addresses come from the parameter
 * "businessServerUrl"; a token goes as bearer authorisation, never into a log.
 */
class DefaultBusinessService : public BusinessService
{
    Q_OBJECT

public:
    explicit DefaultBusinessService(QObject *parent = nullptr);

    QStringList requestInnerInstId(const QString &token, int timeout) override;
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

    // Multiplies every wait for a reply; tests shorten them, the product keeps 1.
    void setWaitScale(double scale) { m_waitScale = scale; }

private:
    QNetworkRequest createRequest(const QString &path, const QString &token) const;
    QNetworkReply *syncPost(QNetworkRequest &request, QHttpMultiPart *form, int timeoutSeconds);
    QNetworkReply *syncGet(QNetworkRequest &request, int timeoutSeconds);
    QNetworkReply *asyncPost(QNetworkRequest &request, QHttpMultiPart *form);
    // True when the wait ended without the reply finishing.
    bool waitReplyUntilTimeOut(QNetworkReply *reply, int seconds);
    void forceNewNetworkManager();
    int getResultStatus(QNetworkReply *reply, ResultStatus &result) const;
    ClassActionResult classAction(const QString &action,
                                  const QString &path,
                                  QHttpMultiPart *form,
                                  const QString &token);
    QString generateTraceId() const;

    QNetworkAccessManager *m_manager;
    double m_waitScale = 1.0;
};
