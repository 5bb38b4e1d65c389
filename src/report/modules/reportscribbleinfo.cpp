#include "reportscribbleinfo.h"

#include "report/reporttap.h"

void ReportScribbleInfo::reportBeAuthorized(bool authorized)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportBeAuthorized"), {authorized});
}

void ReportScribbleInfo::reportAuthorizeOpResult(bool authorize,
                                                 const QString &guestId,
                                                 REPORT_TUYA_AUTH_STATUS status)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportAuthorizeOpResult"),
                      {authorize, guestId, int(status)});
}
