#pragma once

#include "report/reportmanager/keyeventmsg.h"

#include <QString>

/*
 * Reports entering and leaving the class room, and the start and end of a
 * class as requested and their results. GUI thread.
 */
class ReportClassRoomInfo
{
public:
    // Also lets the recorder adapters report their recorder once more for this
    // entry.
    static void reportEnterRoomStart(const QString &matchTag, const QString &extra);
    static void reportEnterRoomResult(REPORT_JOINROOM_STATUS status, const QString &extra);
    static void reportLeaveRoom(const QString &matchTag, const QString &extra);
    static void reportClassOperate(bool start, const QString &extra);
    // The class record passes REPORT_CLASSOP_FAILED for a refused request.
    static void
    reportClassOperateResult(bool start, REPORT_CLASSOP_STATUS status, const QString &extra);
    static void reportKeyEvent(const QString &operation, const QString &extra);
};
