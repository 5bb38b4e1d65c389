#pragma once

#include <QString>

class KeyEventMsg;

/*
 * One report beacon: the fields every beacon repeats, the channel (the path
 * segment under the report server) and the query they render to. Derived
 * messages append their own fields after these. A reporter creates a message
 * on the heap, fills it on its own thread and hands it to
 * ReportManager::reportMessage, which renders it once and deletes it.
 */
class ReportMsgBase
{
public:
    ReportMsgBase() = default;
    virtual ~ReportMsgBase() = default;
    ReportMsgBase(const ReportMsgBase &) = delete;
    ReportMsgBase &operator=(const ReportMsgBase &) = delete;

    // The query without its leading "?". Values go in as they are, except that
    // characters that would split the query are escaped.
    virtual QString formatReqPara();

    void setId(int id) { m_id = id; }
    void setTime(const QString &time) { m_time = time; }
    void setGuid(const QString &guid) { m_guid = guid; }
    void setUserid(const QString &userId) { m_userId = userId; }
    void setUserType(const QString &userType) { m_userType = userType; }
    void setInstitutionId(int institutionId) { m_institutionId = institutionId; }
    void setOsType(const QString &osType) { m_osType = osType; }
    void setProductVersion(const QString &version) { m_clientVersion = version; }
    void setGifChannel(QString channel) { m_channel = std::move(channel); }
    QString getGifChannel() const { return m_channel; }

    // Written directly by fillReportBase.
    QString userName;
    QString userPhone;
    QString innerInstitutionId;
    QString osVersion;
    QString platform;
    QString userEmail;
    QString category;
    QString courseId;
    QString lessonId;
    QString lessonType;
    QString lessonState;

protected:
    // Appends "key=value", after an "&" unless the query is still empty.
    static void addItem(QString &query, const QString &key, const QString &value);
    static void addItem(QString &query, const char *key, const QString &value);
    static void addItem(QString &query, const char *key, int value);

private:
    int m_id = 0;
    QString m_time;
    QString m_guid;
    QString m_userId;
    QString m_userType;
    int m_institutionId = 0;
    QString m_osType;
    QString m_clientVersion;
    QString m_channel;
};

// Fills the common fields from the machine facts and the application context
// (user, class, institution). Leaves id, time and channel alone. GUI thread.
void fillReportBase(ReportMsgBase *msg);
// fillReportBase, the channel "critical.gif" and, while a class is current, the
// current engine type. GUI thread.
void fillReportKeyevent(KeyEventMsg *msg);
// The text reports use for a recording mode, a ClassController::RecordMode
// number (the reports take it as the controller and the recorder give it).
QString getRecordModeStr(int mode);
