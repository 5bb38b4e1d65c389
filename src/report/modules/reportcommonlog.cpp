#include "reportcommonlog.h"

#include "report/reporttap.h"

void ReportCommonLog::error(const QString &module,
                            const QString &code,
                            const QString &message,
                            const QString &sdkType)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::error"), {module, code, message, sdkType});
}

void ReportCommonLog::info(const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::info"), {text});
}

void ReportClientLog(const QString &type, const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportClientLog"), {type, text});
}
