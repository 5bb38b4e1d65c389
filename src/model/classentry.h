#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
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

class RoomMemberCountResult : public ResultStatus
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

// Sizes shared by many views, in pixels.
class Constants
{
public:
    static int dragHeadBarHeight;
    static int connectTipHeight;
    static int toastTipSpan;
};
