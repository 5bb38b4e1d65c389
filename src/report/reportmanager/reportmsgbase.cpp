#include "reportmsgbase.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/reportmanager/keyeventmsg.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reportutils.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <iterator>

namespace {

QString institutionType(int institutionId)
{
    if (institutionId == 0)
        return QStringLiteral("0");
    return institutionId > 0 ? QStringLiteral("1") : QStringLiteral("2");
}

void fillClassFields(ReportMsgBase *msg, const ClassEntry &entry)
{
    msg->category = QString::number(entry.getClassMode());
    msg->courseId = entry.initialRoomId;
    msg->lessonId = entry.getClassId();
    msg->lessonType = QString::number(entry.lessonType);
    msg->lessonState = entry.status == 2 ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString ReportMsgBase::formatReqPara()
{
    const QString institution
            = m_institutionId == 0 ? innerInstitutionId : QString::number(m_institutionId);
    QString query;
    addItem(query, "id", m_id);
    addItem(query, "time", m_time);
    addItem(query, "guid", m_guid);
    addItem(query, "uid", m_userId);
    addItem(query, "os", m_osType);
    addItem(query, "instid", institution);
    addItem(query, "utype", m_userType);
    addItem(query, "cv", m_clientVersion);
    addItem(query, "platform", platform);
    addItem(query, "framework", 0);
    addItem(query, "uname", userName);
    addItem(query, "uphone", userPhone);
    addItem(query, "osv", osVersion);
    addItem(query, "uemail", userEmail);
    addItem(query, "instid_type", institutionType(m_institutionId));
    addItem(query, "category", category);
    addItem(query, "course_id", courseId);
    addItem(query, "lid", lessonId);
    addItem(query, "lessonType", lessonType);
    addItem(query, "lesson_state", lessonState);
    return query;
}

void ReportMsgBase::addItem(QString &query, const QString &key, const QString &value)
{
    if (!query.isEmpty())
        query.append(QLatin1Char('&'));
    query.append(key);
    query.append(QLatin1Char('='));
    query.append(ns_report::escapeQueryValue(value));
}

void ReportMsgBase::addItem(QString &query, const char *key, const QString &value)
{
    addItem(query, QString::fromLatin1(key), value);
}

void ReportMsgBase::addItem(QString &query, const char *key, int value)
{
    addItem(query, key, QString::number(value));
}

void fillReportBase(ReportMsgBase *msg)
{
    SystemInfoManager *systemInfo = SystemInfoManager::instance();
    if (!systemInfo)
        return;
    msg->setGuid(systemInfo->getGuid());
    msg->setOsType(systemInfo->getOsType());
    if (const User *current = appcontext::currentUser()) {
        const User &user = *current;
        msg->setUserid(user.id);
        msg->setUserType(user.type);
        msg->userName = user.name;
        msg->userPhone = user.mobile;
        msg->userEmail = user.l_email;
    }
    if (appcontext::exists())
        msg->setInstitutionId(appcontext::institutionId());
    msg->setProductVersion(systemInfo->getProductVersion());
    msg->innerInstitutionId = appcontext::parameter("innerInstId");
    msg->platform = QStringLiteral("2");
    msg->osVersion = systemInfo->getOsVersion();
    if (const ClassEntry *entry = appcontext::currentClass())
        fillClassFields(msg, *entry);
}

void fillReportKeyevent(KeyEventMsg *msg)
{
    fillReportBase(msg);
    msg->setGifChannel(QStringLiteral("critical.gif"));
    if (appcontext::currentClass())
        msg->sdkType = ReportStateManager::instance()->curSdkType();
}

QString getRecordModeStr(int mode)
{
    // Indexed by the numbers of ClassController::RecordMode, none first.
    static const char *const texts[] = {"no-record-mode",
                                        "local-obs-record",
                                        "vek-server-record,only-record-document",
                                        "composite-server-record",
                                        "obs-server-record, fullscreen"};
    const bool known = mode > 0 && mode < int(std::size(texts));
    return QString::fromLatin1(texts[known ? mode : 0]);
}
