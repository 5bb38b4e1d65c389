#pragma once

#include "report/reportmanager/keyeventmsg.h"

#include <QString>

/*
 * Reports whiteboard authorisation: the teacher's requests, their results
 * (only for the guest of the last request, and only once) and the logged-in
 * user's own authorisation. GUI thread; the statics live for the whole run.
 */
class ReportScribbleInfo
{
public:
    static void reportAuthorizeOp(bool authorize, const QString &guestId);
    static void
    reportAuthorizeOpResult(bool authorize, const QString &guestId, REPORT_TUYA_AUTH_STATUS status);
    static void reportBeAuthorized(bool authorized);

    static inline bool waitAuthorizeResult = false;
    static inline QString guestId;
};
