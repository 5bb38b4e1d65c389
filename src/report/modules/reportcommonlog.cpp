#include "reportcommonlog.h"

void ReportCommonLog::info(const QString &) {}
