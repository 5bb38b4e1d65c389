#pragma once

#include <QString>

enum REPORT_CLASSOP_STATUS {
    REPORT_CLASSOP_SUCCESS = 0,
    REPORT_CLASSOP_FAILED = 1,
};

// Key events of the class room. The beacon sender is not part of the client
// yet: calls reach the report tap and are dropped.
class ReportClassRoomInfo
{
public:
    static void reportClassOperate(bool start, const QString &extra);
    static void
    reportClassOperateResult(bool start, REPORT_CLASSOP_STATUS status, const QString &extra);
};
