#pragma once

#include "model/classentry.h"

#include <QHash>
#include <QList>
#include <QMap>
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

// The login check's request: the app id of the installation and the current
// user's values.
struct LoginInfo
{
    QString appId;
    QString userId;
    QString userName;
    QString userType;
    QString accessToken;
    QString expiresIn;
};

// Joining a class: times read "yyyy-MM-dd hh:mm:ss"; the token is the current
// user's.
struct JoinRoomInfo
{
    QString appId;
    QString classEntryId;
    QString roomId;
    QString roomName;
    QString roomType;
    QString userId;
    QString userType;
    QString startTime;
    QString endTime;
    QString token;
};

// The institution behind a light-weight lesson.
struct GetInstitutionInfo
{
    int institutionId = 0;
    QString userId;
    int lessonId = 0;
    int lessonType = 0;
    QString thirdToken;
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
    // Class entry and class life. The synchronous calls wait up to the
    // time-out given (20 s where there is none) and switch the business
    // server's line only where their record says so. With "startMode"
    // "testisolated" the entry and life calls answer locally.
    virtual ResultStatus login(const LoginInfo &info, int timeoutSeconds) = 0;
    virtual ClassStatusResult joinClassRoom(const JoinRoomInfo &info, int timeoutSeconds) = 0;
    // Sends nothing: the server learns of a leave from the message channel.
    virtual int leaveClassRoom(const QString &appId, const QString &userId, const QString &classId)
            = 0;
    virtual LightWeightClassStatusResult joinLightWeightClassRoom(const JoinRoomInfo &info,
                                                                  int timeoutSeconds)
            = 0;
    virtual InstitutionInfoResult getInstitutionInfo(const GetInstitutionInfo &info,
                                                     int timeoutSeconds)
            = 0;
    virtual QStringList requestInnerInstId(const QString &token, int timeoutSeconds) = 0;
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
    virtual ClassStatusResult
    getClassStatus(const QString &appId, const QString &roomId, const QString &token)
            = 0;
    // The class's member count, delivered to the context's receiver and slot
    // as (std::shared_ptr<RoomMemberCountResult>, qint64 context id).
    virtual void getRoomMemberCount(const QString &appId,
                                    const QString &roomId,
                                    const QString &token,
                                    const AsyncNetworkContext &context)
            = 0;
    // Refreshes the token in place; false (the token unchanged) unless the
    // server sent a new one.
    virtual bool updateToken(QString &token) = 0;
    // The demonstration service's login of a simulated student: true and the
    // body when it answered.
    virtual bool simulateLogin(const QString &telephone, const QString &password, QString &reply)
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
    // Asks the server to move the lesson to another stream service; answers
    // with signal_changeStreamServiceSuccessed or ...Failed.
    virtual void changeStreamService(const QString &appId,
                                     const QString &userId,
                                     const QString &lessonId,
                                     const QString &lessonType,
                                     const QString &serviceName,
                                     bool force,
                                     const QString &token)
            = 0;
    // The chat server's address and the server's time for the room.
    virtual bool
    getImServerAddr(int instId, int classType, const QString &roomId, QString &addr, QString &time)
            = 0;
    // The time of the configured time source (its fallback when it fails),
    // announced by NotificationCenter::signal_fetchservertime_success.
    virtual void getServerTime() = 0;
    // Waits up to 20 s. The body without spaces and line feeds, or an error
    // text ("reply is null", "net error,code=<n>").
    virtual void syncRequestGet(QNetworkRequest &request, QString &result, QString &error) = 0;

    // Uploads, courseware and replay queries. All but the device-test data
    // return at once and answer by the picture, courseware and replay signals.
    // The picture signals carry the caller's sender tag: each caller picks out
    // its own uploads. Type 0 when the upload went out, 2 (and a finish with
    // an empty address) when the file cannot be opened.
    virtual UploadPicResult uploadPicture(const QString &provider,
                                          const UploadPicInfo &info,
                                          const QString &institutionId,
                                          const QString &userId,
                                          const QString &lessonId,
                                          const QString &token)
            = 0;
    // One outcome per request: the list, or a failure.
    virtual void getLessonCourseware(const QString &lessonId, const QString &token) = 0;
    virtual void getServerReplayVideoStatus(const QString &lessonId, const QString &token) = 0;
    virtual void getServerReplayVideoStatusForLightWeight(const QString &institutionId,
                                                          const QString &userId,
                                                          const QString &lessonId,
                                                          const QString &thirdToken)
            = 0;
    // A student's answers, one form field per entry; a failure is only logged
    // and reported.
    virtual void updateOnlineTest(const QString &token, const QMap<QString, QString> &fields) = 0;

    // Waits up to 20 s: the data text, or a failure text.
    virtual QString getDeviceTestData(const QString &appId,
                                      const QString &userId,
                                      const QString &userType,
                                      const QString &lang,
                                      const QString &token,
                                      const QString &institutionId);

    // Remote data and teacher settings, answered by signal. Remote data is
    // the current user's; both teacher-settings calls also send that user's
    // bearer token. A store request ends in one signal_sendTeacherSetting, a
    // read in one signal_getTeacherSetting (empty after a failure).
    virtual void getRemoteRawData(int dataType, int institutionId, const QString &lessonId) = 0;
    virtual void setRemoteRawData(int dataType,
                                  int institutionId,
                                  const QString &lessonId,
                                  const QString &userId,
                                  const QString &value)
            = 0;
    virtual bool sendTeacherSetting(const QString &key, const QString &value) = 0;
    virtual bool getTeacherSetting(const QString &institutionId, const QString &teacherId) = 0;
    // The large class's roll call and blackboard snapshots: each waits up to
    // 20 s; failures reach only the log and the result.
    virtual bool largeClassUserSignIn(const QString &userId,
                                      const QString &teacherId,
                                      const QString &lessonId,
                                      const QString &appId,
                                      const QString &signId,
                                      const QString &token)
            = 0;
    virtual bool largeClassUserSignInTimeout(const QString &userId,
                                             const QString &teacherId,
                                             const QString &lessonId,
                                             const QString &appId,
                                             const QString &signId,
                                             const QString &token)
            = 0;
    virtual void largeClassUserRegist(const QString &userId,
                                      const QString &userName,
                                      const QString &lessonId,
                                      const QString &appId,
                                      const QString &token)
            = 0;
    // The key the server set for the lesson's sign-in; empty on failure.
    virtual QString largeClassGetSignInKey(const QString &teacherId,
                                           const QString &lessonId,
                                           const QString &appId,
                                           const QString &token)
            = 0;
    virtual void updateBlackboardSavingUrl(const QString &teacherId,
                                           const QString &lessonId,
                                           const QString &appId,
                                           const QString &wbUrl,
                                           const QString &fileName,
                                           const QString &token)
            = 0;

    // Rewards, podium and mike counts. Each returns at once, true when the
    // request went out; the answer comes by signal. Podium and mike counts are
    // kept only in a small class taught by the current user.
    // Rewards the targets: signal_sendClassRewardSuccessed or ...Failed.
    virtual bool sendClassReward(const QString &roomId,
                                 const QString &token,
                                 const QList<QString> &targetUserIds,
                                 const int &rewardNumber,
                                 bool rewardAll)
            = 0;
    // The reward counts of one user, or of all with an empty target: one
    // signal_classRewardCountChanged per user.
    virtual bool getClassReward(const QString &roomId, const QString &token, const QString &target)
            = 0;
    virtual bool
    recordPodium(const QString &roomId, const QString &token, const QList<QString> &targets)
            = 0;
    virtual bool getPodium(const QString &roomId, const QString &token, const QString &target) = 0;
    virtual bool
    recordMike(const QString &roomId, const QString &token, const QList<QString> &targets)
            = 0;
    virtual bool getMike(const QString &roomId, const QString &token, const QString &target) = 0;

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
