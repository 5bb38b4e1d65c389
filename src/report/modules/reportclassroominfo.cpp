#include "reportclassroominfo.h"

#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

void ReportClassRoomInfo::reportClassOperate(bool start, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperate"), {start, extra});
    auto *msg = new KeyEventMsg;
    fillReportKeyevent(msg);
    msg->setOperation(start ? ReportOperation::start_class : ReportOperation::end_class);
    msg->setExtraMsg(extra);
    ReportManager::instance()->reportMessage(msg, true);
}

void ReportClassRoomInfo::reportClassOperateResult(bool start,
                                                   REPORT_CLASSOP_STATUS status,
                                                   const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperateResult"),
                      {start, status, extra});
    auto *msg = new ClassOperateRetMsg;
    fillReportKeyevent(msg);
    msg->setOperation(start ? ReportOperation::start_class_ret : ReportOperation::end_class_ret);
    msg->setStatus(status);
    msg->setExtraMsg(extra);
    ReportManager::instance()->reportMessage(msg, true);
}
