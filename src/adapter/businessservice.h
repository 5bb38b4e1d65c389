#pragma once

#include "model/classentry.h"

#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

/*
 * The answer of a GET with a callback. The caller creates and owns it, and
 * hands the service a guarded pointer: once it is gone nothing is emitted to
 * it. Signals arrive on the GUI thread.
 */
class APICallBack : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The body, or an empty result when the request failed.
    void signal_getFinished(const QString &tag, const QString &result);
    void signal_getFailed(const QString &tag, const QString &error);
};

// Where the answer of an asynchronous request goes: the receiver's slot, named
// as string-based connects take it (SLOT(...)), and an id that comes back with
// the result.
struct AsyncNetworkContext
{
    QObject *receiver = nullptr;
    const char *member = nullptr;
    qint64 contextId = -1;
};

// A picture to upload: its size, the name it is sent under, the local file and
// the caller's tag, echoed in every picture signal.
struct UploadPicInfo
{
    int width = 0;
    int height = 0;
    QString fileName;
    QString filePath;
    QString senderTag;
};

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

    // GET of a whole URL with a bearer token; the body (empty after a failure)
    // reaches the callback's signal_getFinished about a second after the reply.
    virtual void asyncGetWidthHost(QPointer<APICallBack> callback,
                                   const QString &tag,
                                   const QString &url,
                                   const QString &token)
            = 0;
    // The same with the token sent as it is, and no pause.
    virtual void asyncSaaSGetWidthHost(QPointer<APICallBack> callback,
                                       const QString &tag,
                                       const QString &url,
                                       const QString &token)
            = 0;
    // The class's member count, delivered to the context's receiver and slot
    // as (std::shared_ptr<RoomMemberCountResult>, qint64 context id).
    virtual void getRoomMemberCount(const QString &appId,
                                    const QString &roomId,
                                    const QString &token,
                                    const AsyncNetworkContext &context)
            = 0;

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
    // Waits up to 20 s. The body without spaces and line feeds, or an error
    // text ("reply is null", "net error,code=<n>").
    virtual void syncRequestGet(QNetworkRequest &request, QString &result, QString &error) = 0;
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
