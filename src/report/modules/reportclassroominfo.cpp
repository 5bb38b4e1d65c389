#include "reportclassroominfo.h"

#include "report/reporttap.h"

void ReportClassRoomInfo::reportClassOperate(bool start, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperate"), {start, extra});
}

void ReportClassRoomInfo::reportClassOperateResult(bool start,
                                                   REPORT_CLASSOP_STATUS status,
                                                   const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperateResult"),
                      {start, int(status), extra});
}
