#pragma once

#include <QString>

enum REPORT_TUYA_AUTH_STATUS {
    REPORT_TUYA_AUTH_SUCCESS = 0,
};

// Whiteboard key events. The beacon sender is not part of the client yet:
// calls reach the report tap and are dropped.
class ReportScribbleInfo
{
public:
    static void reportBeAuthorized(bool authorized);
    static void
    reportAuthorizeOpResult(bool authorize, const QString &guestId, REPORT_TUYA_AUTH_STATUS status);
};
