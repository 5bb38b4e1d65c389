#pragma once

#include "model/classentry.h"

#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

/*
 * The business server's HTTP API: one virtual operation per call and the
 * result signals of the calls that answer later. GUI thread only; the
 * synchronous calls process events while they wait.
 */
class BusinessService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QStringList requestInnerInstId(const QString &token, int timeoutSeconds) = 0;
    virtual bool updateToken(QString &token) = 0;
    virtual ClassActionResult startClass(const QString &appId,
                                         const QString &userId,
                                         const QString &roomId,
                                         int recordMode,
                                         const QString &token)
            = 0;
    virtual ClassActionResult endClass(const QString &appId,
                                       const QString &userId,
                                       const QString &roomId,
                                       const QString &token)
            = 0;
    // Records that the targets went on the podium; does not wait for the reply.
    // False when nothing was sent.
    virtual bool
    recordPodium(const QString &roomId, const QString &token, const QList<QString> &targets)
            = 0;
    // Rewards the targets; true when the request went out (the result comes
    // later by signal).
    virtual bool sendClassReward(const QString &roomId,
                                 const QString &token,
                                 const QList<QString> &targetUserIds,
                                 const int &rewardNumber,
                                 bool rewardAll)
            = 0;
    virtual QHash<QString, QString> getUserConfigParams(const QString &appId,
                                                        const QString &userId,
                                                        const QString &userType,
                                                        const QString &lang,
                                                        const QString &token)
            = 0;
    virtual QHash<QString, QString> getClassConfigParams(const QString &appId,
                                                         const QString &roomId,
                                                         const QString &userId,
                                                         const QString &userType,
                                                         const QString &lang,
                                                         const QString &token,
                                                         const QString &roomType,
                                                         const QString &teacherId,
                                                         QString &rawData)
            = 0;
    virtual QString getLargeClassConfigParams(const QString &appId,
                                              const QString &roomId,
                                              const QString &userId,
                                              const QString &userType,
                                              const QString &lang,
                                              const QString &token,
                                              const QString &roomType,
                                              const QString &teacherId)
            = 0;
    virtual QStringList getVirtualDeviceNames(int &nameSetVersion, const QString &token) = 0;
    virtual QString getDeviceTestData(const QString &appId,
                                      const QString &userId,
                                      const QString &userType,
                                      const QString &lang,
                                      const QString &token,
                                      const QString &institutionId);

Q_SIGNALS:
    void signal_leaveClassRoomResult(const QString &);
    void signal_startClassResult(const ClassStatusResult &);
    void signal_endClassResult(const ClassStatusResult &);
    void signal_classStatusResult(const ClassStatusResult &);
    void signal_getClassReward(int);
    void signal_classRewardCountChanged(const QString &, int, int, const QString &);
    void signal_sendClassRewardFailed();
    void signal_sendClassRewardSuccessed(QList<QString>, int, bool, QString);
    void signal_getServerReplayVideoStatusFailed(const QString &);
    void signal_getServerReplayVideoStatusSuccess(const QString &, const QString &);
    void signal_replayVideoExpired();
    void signal_UploadpicStart(const QString &, const QString &, int, int, const QByteArray &);
    void signal_UploadpicFinished(const QString &, const QString &, const QString &, int, int);
    void signal_UploadpicProcess(const QString &, const QString &, int);
    void signal_getRemoteRawDataOK(QString);
    void signal_getRemoteRawDataFailed(QNetworkReply::NetworkError);
    void signal_setRemoteRawDataOK(int, QString, QString);
    void signal_setRemoteRawDataFailed(QNetworkReply::NetworkError);
    void signal_changeStreamServiceSuccessed(const QString &);
    void signal_changeStreamServiceFailed(int, const QString &);
    void signal_getLessonCoursewareSuccess(const QStringList &);
    void signal_getLessonCoursewareFailed(const QString &);
    void signal_sendTeacherSetting(bool, QString, QString);
    void signal_getTeacherSetting(QString);
    void signal_getCommWeb(QString);
    void signal_getCommWebFailed(QString);
    void signal_requestPodiumSuccess(QList<QString>, QList<int>);
    void signal_requestMikeSuccess(QList<QString>, QList<int>);
};
