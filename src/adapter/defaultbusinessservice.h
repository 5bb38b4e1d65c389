#pragma once

#include "model/businessservice.h"

#include <QHash>
#include <QMap>
#include <QNetworkRequest>
#include <QSet>

#include <functional>
#include <optional>

class QHttpMultiPart;
class QJsonObject;
class QNetworkAccessManager;

namespace BusinessRequest {
struct TurnKind;
}

/*
 * The business server's client. Requests go to the selected host of
 * "businessServerUrl" with a bearer token; POST bodies are multipart forms
 * ending in "trace_id", the configuration requests signed. Neither tokens nor
 * signatures reach the log, and logged URLs leave out their query.
 *
 * GUI thread only. A synchronous call processes events while it waits, so
 * other replies, timers and even another synchronous call run inside it. A
 * time-out replaces the shared network manager: the requests still running on
 * the old one are aborted, so their handlers see a failure, and the old
 * manager goes only once no wait watches one of its replies.
 *
 * The definition is split by area: the request frame in
 * defaultbusinessservice.cpp, then one file per group of endpoints
 * (defaultbusinessservice_<area>.cpp).
 */
class DefaultBusinessService : public BusinessService
{
    Q_OBJECT

public:
    explicit DefaultBusinessService(QObject *parent = nullptr);

    void asyncGetWidthHost(QPointer<APICallBack> callback,
                           const QString &tag,
                           const QString &url,
                           const QString &token) override;
    void asyncSaaSGetWidthHost(QPointer<APICallBack> callback,
                               const QString &tag,
                               const QString &url,
                               const QString &token) override;
    void getRoomMemberCount(const QString &appId,
                            const QString &roomId,
                            const QString &token,
                            const AsyncNetworkContext &context) override;
    void syncRequestGet(QNetworkRequest &request, QString &result, QString &error) override;

    // Class entry and class life (defaultbusinessservice_classlife.cpp).
    ResultStatus login(const LoginInfo &info, int timeoutSeconds) override;
    ClassStatusResult joinClassRoom(const JoinRoomInfo &info, int timeoutSeconds) override;
    int
    leaveClassRoom(const QString &appId, const QString &userId, const QString &classId) override;
    LightWeightClassStatusResult joinLightWeightClassRoom(const JoinRoomInfo &info,
                                                          int timeoutSeconds) override;
    InstitutionInfoResult getInstitutionInfo(const GetInstitutionInfo &info,
                                             int timeoutSeconds) override;
    QStringList requestInnerInstId(const QString &token, int timeoutSeconds) override;
    ClassActionResult startClass(const QString &appId,
                                 const QString &userId,
                                 const QString &roomId,
                                 int recordMode,
                                 const QString &token) override;
    ClassActionResult endClass(const QString &appId,
                               const QString &userId,
                               const QString &roomId,
                               const QString &token) override;
    ClassStatusResult
    getClassStatus(const QString &appId, const QString &roomId, const QString &token) override;
    bool updateToken(QString &token) override;
    // The demonstration service's address is the setting "demoApiTestUrl" in
    // the test environment, else "demoApiUrl".
    bool simulateLogin(const QString &telephone, const QString &password, QString &reply) override;

    // The local answers of "testisolated", built from the current class.
    ClassStatusResult mockJoinClassRoom(const JoinRoomInfo &info);
    LightWeightClassStatusResult mockJoinLightWeightClassRoom(const JoinRoomInfo &info,
                                                              int timeoutSeconds);
    InstitutionInfoResult mockGetInstitutionInfo(const GetInstitutionInfo &info,
                                                 int timeoutSeconds);
    ClassActionResult
    mockStartClass(const QString &appId, const QString &userId, const QString &roomId);
    ClassActionResult
    mockEndClass(const QString &appId, const QString &userId, const QString &roomId);
    ClassStatusResult mockGetClassStatus(const QString &appId, const QString &roomId);

    // Configuration (defaultbusinessservice_config.cpp).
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
    void changeStreamService(const QString &appId,
                             const QString &userId,
                             const QString &lessonId,
                             const QString &lessonType,
                             const QString &serviceName,
                             bool force,
                             const QString &token) override;
    bool getImServerAddr(int instId,
                         int classType,
                         const QString &roomId,
                         QString &addr,
                         QString &time) override;
    // The sources are the settings "serverTimeUrl" (plain HTTP) and
    // "serverTimeFallbackUrl" (HTTPS).
    void getServerTime() override;

    // Uploads, courseware and replay queries
    // (defaultbusinessservice_uploads.cpp).
    UploadPicResult uploadPicture(const QString &provider,
                                  const UploadPicInfo &info,
                                  const QString &institutionId,
                                  const QString &userId,
                                  const QString &lessonId,
                                  const QString &token) override;
    void getLessonCourseware(const QString &lessonId, const QString &token) override;
    void getServerReplayVideoStatus(const QString &lessonId, const QString &token) override;
    void getServerReplayVideoStatusForLightWeight(const QString &institutionId,
                                                  const QString &userId,
                                                  const QString &lessonId,
                                                  const QString &thirdToken) override;
    void updateOnlineTest(const QString &token, const QMap<QString, QString> &fields) override;

    // Remote data and teacher settings (defaultbusinessservice_settings.cpp).
    void getRemoteRawData(int dataType, int institutionId, const QString &lessonId) override;
    void setRemoteRawData(int dataType,
                          int institutionId,
                          const QString &lessonId,
                          const QString &userId,
                          const QString &value) override;
    // False (and signal_sendTeacherSetting false at once) without a current
    // user and class.
    bool sendTeacherSetting(const QString &key, const QString &value) override;
    bool getTeacherSetting(const QString &institutionId, const QString &teacherId) override;
    // The large class's roll call and snapshots (defaultbusinessservice_roll.cpp).
    bool largeClassUserSignIn(const QString &userId,
                              const QString &teacherId,
                              const QString &lessonId,
                              const QString &appId,
                              const QString &signId,
                              const QString &token) override;
    bool largeClassUserSignInTimeout(const QString &userId,
                                     const QString &teacherId,
                                     const QString &lessonId,
                                     const QString &appId,
                                     const QString &signId,
                                     const QString &token) override;
    void largeClassUserRegist(const QString &userId,
                              const QString &userName,
                              const QString &lessonId,
                              const QString &appId,
                              const QString &token) override;
    QString largeClassGetSignInKey(const QString &teacherId,
                                   const QString &lessonId,
                                   const QString &appId,
                                   const QString &token) override;
    // largeClassGetSignInKey without waiting: done gets the key (empty on
    // failure) on the GUI thread once the reply came or the 20 s ran out,
    // and never once receiver is gone.
    void largeClassGetSignInKeyAsync(const QString &teacherId,
                                     const QString &lessonId,
                                     const QString &appId,
                                     const QString &token,
                                     QObject *receiver,
                                     std::function<void(const QString &key)> done);
    void updateBlackboardSavingUrl(const QString &teacherId,
                                   const QString &lessonId,
                                   const QString &appId,
                                   const QString &wbUrl,
                                   const QString &fileName,
                                   const QString &token) override;

    QString getDeviceTestData(const QString &appId,
                              const QString &userId,
                              const QString &userType,
                              const QString &lang,
                              const QString &token,
                              const QString &institutionId) override;
    // Announces an upload with the whole file in Base64 (empty when it cannot
    // be read).
    void emitSendPicStart(const UploadPicInfo &info);
    // Appends the picture, read from the file while the request is sent;
    // false when the file cannot be opened.
    static bool addPostPicPara(QHttpMultiPart *multiPart,
                               const QString &contentType,
                               const QString &fileName,
                               const QString &filePath);

    // Rewards, podium and mike counts (defaultbusinessservice_rewards.cpp).
    bool sendClassReward(const QString &roomId,
                         const QString &token,
                         const QList<QString> &targetUserIds,
                         const int &rewardNumber,
                         bool rewardAll) override;
    bool
    getClassReward(const QString &roomId, const QString &token, const QString &target) override;
    bool recordPodium(const QString &roomId,
                      const QString &token,
                      const QList<QString> &targets) override;
    bool getPodium(const QString &roomId, const QString &token, const QString &target) override;
    bool
    recordMike(const QString &roomId, const QString &token, const QList<QString> &targets) override;
    bool getMike(const QString &roomId, const QString &token, const QString &target) override;

    // The request frame every endpoint shares. An empty token gives no
    // Authorization header.
    // A path (with its query, values already encoded) on the business server.
    QNetworkRequest createRequest(const QString &path, const QString &token) const;
    QNetworkRequest createRequestWithHost(const QString &url, const QString &token) const;
    // The token goes in the header as it is, without "Bearer ".
    QNetworkRequest createSaaSRequestWithHost(const QString &url, const QString &token) const;
    static void addTokenToHeader(QNetworkRequest *request, const QString &token);
    static void addSaaSTokenToHeader(QNetworkRequest *request, const QString &token);
    static void addPostPara(QHttpMultiPart *multiPart, const QString &name, const QString &value);
    // The light-weight class fields, when the current class is one.
    static void addLightWeightParasIfNeeded(QHttpMultiPart *multiPart);
    // A value placed in a path as one segment, percent-encoded; empty when the
    // value is empty or could leave its segment ("/", "?", "#", "..").
    static QString pathSegment(const QString &value);
    // A value placed in a query, every reserved character percent-encoded.
    static QString queryValue(const QString &value);
    QString buildRequestSign(const QString &params) const;
    QString generateTraceId() const;
    // The finished reply (the caller deletes it later), or null when none came
    // in time; a time-out of 0 or below waits 1000 s.
    QNetworkReply *
    syncPost(QNetworkRequest &request, QHttpMultiPart *multiPart, int timeoutSeconds);
    QNetworkReply *syncGet(QNetworkRequest &request, int timeoutSeconds);
    // The running reply; the caller connects its handler, which deletes it.
    // The reply owns the form.
    QNetworkReply *asyncPost(QNetworkRequest &request, QHttpMultiPart *multiPart);
    QNetworkReply *asyncGet(QNetworkRequest &request);
    // True when the wait ended without the reply finishing: the time-out
    // (which replaces the manager), or the application exiting (which does
    // not; checked on entry and about every 100 ms).
    bool waitReplyUntilTimeOut(QNetworkReply *reply, int seconds);
    // Multiplies every wait for a reply and the pause of asyncGetWidthHost;
    // tests shorten them, the product keeps 1.
    void setWaitScale(double scale) { m_waitScale = scale; }
    void forceNewNetworkManager();
    void enableNetworkManagerAccessible();
    // Switches the business server to its other host.
    static void dealApiNetFailure();
    // 0 and the body, 99 without a reply, else the network error.
    static int getReplyResult(QNetworkReply *reply, QString &text);
    // Fills the record: type 4 without a reply (returns 4), type 3 on a
    // network error (returns it), else the record parses the body (returns 0).
    static int getResultStatus(QNetworkReply *reply, ResultStatus &status);
    // Answers a GET with a callback; the reply may be gone. Emits only while
    // the callback exists; deletes the reply either way.
    void asyncGetFinished(QNetworkReply *reply, QPointer<APICallBack> callback, const QString &tag);

protected:
    // For reply handlers connected by name: deletes the reply that sent the
    // signal being handled, later.
    void freeSender();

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
    void onChangeStreamServiceFinished(QNetworkReply *reply);
    void getServerTimeInner(bool first);
    void onGetServerTimeFinished(QNetworkReply *reply);
    void onGetServerTimeError();
    // Posts a record call and reads its reply into the record; returns what
    // getResultStatus returned, logged by name after the prefix.
    int postRecordCall(ResultStatus &record,
                       const QString &path,
                       const QString &token,
                       const QList<QPair<QString, QString>> &fields,
                       int timeoutSeconds,
                       const char *codeLogPrefix);
    // The light-weight join and institution calls: no token, no line switch.
    void postLightWeightCall(ResultStatus &record,
                             const QString &path,
                             const QList<QPair<QString, QString>> &fields,
                             int timeoutSeconds,
                             const char *netErrorLog);
    // The reply when it finished in time; otherwise stops and drops it.
    QNetworkReply *replyInTime(QNetworkReply *reply, int timeoutSeconds);
    int scaledMs(int milliseconds) const;
    void getWithCallback(QNetworkRequest &request,
                         QPointer<APICallBack> callback,
                         const QString &tag,
                         int pauseMs);
    // Aborts what still runs on a replaced manager and deletes it once no
    // wait watches it.
    void retireManager(QNetworkAccessManager *manager);
    void releaseWatch(QNetworkAccessManager *manager);
    ClassActionResult classAction(const QString &action,
                                  const QString &path,
                                  const QList<QPair<QString, QString>> &fields,
                                  const QString &token);

    // Uploads, courseware and replay: the reply handlers.
    void OnUploadPicProgress(QNetworkReply *reply, qint64 bytesSent, qint64 bytesTotal);
    void onUploadPicFinished(QNetworkReply *reply);
    void onGetLessonCoursewareFinished(QNetworkReply *reply);
    void postReplayStatusRequest(const QString &token,
                                 const QList<QPair<QString, QString>> &fields);
    void onGetServerReplayVideoStatusFinished(QNetworkReply *reply);
    void onUpdateOnlineTestFinished(QNetworkReply *reply);

    // Rewards, podium and mike.
    using TurnKind = BusinessRequest::TurnKind;
    void sendClassRewardFinished(QNetworkReply *reply, bool rewardAll);
    void getClassRewardFinished(QNetworkReply *reply);
    void dealSingleRewardCount(int total, const QJsonObject &entry);
    bool recordTurn(const TurnKind &kind,
                    const QString &roomId,
                    const QString &token,
                    const QList<QString> &targets);
    bool getTurns(const TurnKind &kind,
                  const QString &roomId,
                  const QString &token,
                  const QString &target);
    void onTurnsFinished(const TurnKind &kind, QNetworkReply *reply);
    // The room's path on the business server; empty (logged after the call's
    // name) when the id cannot be one path segment.
    static QString lessonPath(const QString &roomId, const char *call);

    // Remote data, teacher settings and the roll call.
    struct RollCall;
    void onGetRemoteRawDataFinished(QNetworkReply *reply);
    void onSetRemoteRawDataFinished(QNetworkReply *reply);
    void sendTeacherSettingFinished(QNetworkReply *reply, const QString &key, const QString &value);
    void getTeacherSettingFinished(QNetworkReply *reply);
    // Posts a roll-call form and waits; the reply's "data" text when its
    // "status" is 1, else nothing (the failure logged).
    std::optional<QString> postRollCall(const RollCall &call);
    static RollCall signInKeyCall(const QString &teacherId,
                                  const QString &lessonId,
                                  const QString &appId,
                                  const QString &token);
    QNetworkReply *sendRollCall(const RollCall &call);
    // The reply's data, or nothing (logged) for a reply that is null (none in
    // time), failed or refused.
    std::optional<QString> readRollCallReply(QNetworkReply *reply, const RollCall &call);

    QNetworkAccessManager *m_manager = nullptr;
    // Waits in progress per manager, and the replaced managers they keep.
    QHash<QNetworkAccessManager *, int> m_watchCount;
    QSet<QNetworkAccessManager *> m_retired;
    double m_waitScale = 1.0;
    // Uploads in flight, by reply: taken out when the reply finishes.
    QMap<QNetworkReply *, UploadPicInfo> m_uploads;
};
