#pragma once

#include "report/reportmanager/keyeventmsg.h"

#include <QString>

// Reports the start and end of a class as requested and their results. GUI thread.
class ReportClassRoomInfo
{
public:
    static void reportClassOperate(bool start, const QString &extra);
    // The class record passes REPORT_CLASSOP_FAILED for a refused request.
    static void
    reportClassOperateResult(bool start, REPORT_CLASSOP_STATUS status, const QString &extra);
};
