#include "reportcommonlog.h"

// Reports are dropped until the report sender exists. Nothing is logged here:
// the client log reports its critical lines through this call.
void ReportCommonLog::error(const QString &, const QString &, const QString &, const QString &) {}

void ReportCommonLog::info(const QString &) {}
