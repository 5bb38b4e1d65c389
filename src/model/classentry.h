#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

enum BusinessResultCode {
    BSRC_NONE = 0,
    BSRC_OK = 1,
    BSRC_SERVER_ERROR = 2,
    BSRC_NETWORK_ERROR = 3,
    BSRC_TIMEOUT = 4,
};

// A server class status 0..3 as the client's 1..4 (waiting, ongoing, finished,
// expired); anything else is 0.
int translateStatus(int serverStatus);

/*
 * Status part of every business-server reply: "status" "ok" is success, the
 * error text is "message", the server time "time". Copied by value; never
 * deleted through the base.
 */
class ResultStatus
{
public:
    ResultStatus() = default;
    ResultStatus(const ResultStatus &) = default;
    ResultStatus &operator=(const ResultStatus &) = default;
    ~ResultStatus() = default;

    virtual bool parse(const QString &reply);
    virtual bool parse(const QMap<QString, QVariant> *reply);

    bool isOk() const { return type == BSRC_OK; }

    int type = BSRC_NETWORK_ERROR;
    QString message;
    QDateTime time;

protected:
    // Parses the reply of a derived record: type 2 and "parse error" when it is
    // not a JSON object (also for an empty text), else reads the status part
    // and hands back the whole reply.
    bool parseReply(const QString &reply, QMap<QString, QVariant> *map);
    static QMap<QString, QVariant> dataOf(const QMap<QString, QVariant> &reply);
};

class ClassActionResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    QString action;
    QString appId;
    QString roomId;
    int status = 0;
    // Whether the reply's data carried a status at all (status is 1 without one).
    bool hasStatus = false;
};

class ClassStatusResult : public ResultStatus
{
public:
    bool parse(const QString &reply) override;
    bool parse(const QMap<QString, QVariant> *data) override;

    QString action;
    QString id;
    QString appId;
    QString roomId;
    QString classType = QStringLiteral("1");
    QString category = QStringLiteral("0");
    QString warnLogCount;
    QString teacherName;
    QString teacherId;
    int status = 0;
    QDateTime startTime;
    QDateTime endTime;
    QDateTime actualStartTime;
    QDateTime actualEndTime;
    QString sdkType;
    int institutionId = 0;
    int supervisorStatus = 0;
    int supervisorResolve = 0;
    QList<QVariantMap> students;
    int recordMode = 0;
    QString command;
};

class LightWeightClassStatusResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    int institutionId = 0;
    int lessonType = 0;
    QString sdkType;
};

class InstitutionInfoResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    int id = 0;
    int joinMode = 0;
};

class UploadPicResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    QString name;
    QString oss;
};

class RoomMemberCountResult final : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    int count = 0;
};

class StudentListResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;

    QStringList studentIds;
};

class UserInfoResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    bool parse(const QString &reply) override;
};

class Json;

/*
 * The current class (lesson): ids, title, kind, status, times, teacher and
 * per-class switches, read from the class JSON. The application context owns
 * it; everyone else reads it. start() and end() run the class's life on the
 * GUI thread and tell the signal hub. Status: 1 waiting, 2 ongoing,
 * 3 finished, 4 expired, 0 unknown.
 */
class ClassEntry : public QObject
{
    Q_OBJECT

public:
    explicit ClassEntry(const QString &json);

    void resetData();

    bool isValid() const { return !id.isEmpty(); }
    // An institution's class, started and ended through the web page.
    bool isLiteWeightClassEntry() const { return institutionId > 0; }
    // The id that requests and messages name the class by.
    QString getClassId() const;
    QString getLessonType() const { return QString::number(lessonType); }

    QString getScenario() const { return m_scenario; }
    void setScenario(const QString &scenario);
    int getClassMode() const;
    int getExperienceLessonClassMode() const;
    // "2021.3.5 19:00-19:45"
    QString getClassTime() const;
    QString getExperienceLessonTitle(const QString &scenario) const;

    void setLocalStartTime(const QDateTime &start, const QDateTime &serverTime);
    void setLocalEndTime(const QDateTime &end, const QDateTime &serverTime);
    void setLocalEndTime(const QDateTime &end);
    void setServerTime(const QString &serverTime);
    // The class list's "supervisor_reason" of a same-city class.
    static constexpr int kSameCityReason = 99;
    // Takes a class record's same-city mark: it holds for a class that waits
    // or is under way only.
    void markSameCity(int supervisorReason);

    // The part of construction that reads the actual times, the students and
    // the backup slide urls.
    void dealLiteWeight(Json &reader);

    // Starts the class: 0 started, handed to the web page or no result; 1
    // refused or failed; 2 the lesson lies after today. resultCode gets the
    // server's BusinessResultCode, 1 for the web page, else stays.
    int start(int &resultCode);
    // Ends the class: true when ended or handed to the web page.
    bool end(int &resultCode);

    QString id;
    QString roomId;
    QString initialRoomId; // the room id at construction, for the reports
    QString type;
    QString title;
    QDateTime startTime;
    QDateTime endTime;
    QDateTime actualStartTime;
    QDateTime actualEndTime;
    int initialStatus = 0;
    int status = 0;
    int elapsedSeconds = 0; // from the actual start to the server's time
    int section = 0;
    QString teacherId;
    QString teacherName;
    QDateTime localStartTime;
    QDateTime localEndTime;
    int institutionId = 0;
    QString slideUrl;
    QStringList backupSlideUrls;
    int lessonType = 0; // 2 experience lesson, 4 entered with a code
    QString command;    // stands in for a token: never logged
    bool isSpeedClass = false;
    bool needLianMai = false; // co-host wanted
    int recordMode = 0;
    bool sameCity = false;
    bool chargingRoom = false;

Q_SIGNALS:
    // A start or end request failed on the network or timed out.
    void signal_classActionException(const QString &message);

public Q_SLOTS:
    void classActionReturned(const ClassStatusResult &result);
    void classStatusReturned(const ClassStatusResult &result);
    void onLightWeightStartClassResponse(const QString &classId, bool ok, QString message);
    void onLightWeightEndClassResponse(const QString &classId, bool ok, QString message);

private:
    void setUpExperienceLesson();
    bool isFromThisClass(const ClassStatusResult &result) const;
    // Applies the server's answer to a start or end request; false when the
    // answer was "no result".
    bool applyActionResult(bool starting, const ClassActionResult &result);

    QString m_scenario;
};

Q_DECLARE_METATYPE(const ClassEntry *)

// Application-wide values and widget sizes.
class Constants
{
public:
    static const int ratioScale;
    static const int memberListReqCount;
    static const double memoryWarningLevel1;
    static const double memoryWarningLevel2;
    static const int responderTimeOut;
    static const int smallclassMaxStudents;
    static const QDateTime InvalidDateTime;

    static int captureBorderWidth;
    static int chateditorHeight;
    static int chateditorWidth;
    static int connectTipHeight;
    static int toastTipSpan;
    static int closeBtnFixedWidth;
    static int closeBtnRightSpace;
    static int chatSnapMenuWidth;
    static int chatSnapMenuHeigh;
    static int dragHeadBarHeight;
    static int floatExploerFrameCtrlBarWidth;
    static int scribbleFrameWidht;
};
