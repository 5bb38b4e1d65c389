// The records' reports (model/recordreports.h), made by the report modules.
#include "model/recordreports.h"
#include "report/modules/reportclassroominfo.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportscribbleinfo.h"
#include "report/reportmanager/keyeventmsg.h"

namespace {

class ReportModulesRecordReports final : public RecordReports
{
public:
    void error(const QString &module,
               const QString &code,
               const QString &message,
               const QString &sdkType) override
    {
        ReportCommonLog::error(module, code, message, sdkType);
    }
    void clientLog(const QString &type, const QString &text) override
    {
        ReportClientLog(type, text);
    }
    void classOperate(bool start, const QString &extra) override
    {
        ReportClassRoomInfo::reportClassOperate(start, extra);
    }
    void classOperateFailed(bool start, const QString &extra) override
    {
        ReportClassRoomInfo::reportClassOperateResult(start, REPORT_CLASSOP_FAILED, extra);
    }
    void beAuthorized(bool authorized) override
    {
        ReportScribbleInfo::reportBeAuthorized(authorized);
    }
    void authorizeAcknowledged(bool authorized, const QString &guestId) override
    {
        ReportScribbleInfo::reportAuthorizeOpResult(authorized, guestId, REPORT_TUYA_AUTH_SUCCESS);
    }
};

RecordReports *reportModulesRecordReports()
{
    static ReportModulesRecordReports reports;
    return &reports;
}

[[maybe_unused]] const bool reportModulesRecordReportsRegistered
        = (RecordReports::registerCurrent(&reportModulesRecordReports), true);

} // namespace
