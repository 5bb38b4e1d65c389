#include "reportcommonlog.h"

// The report sender does not exist yet: the line is dropped.
void ReportClientLog(const QString &, const QString &) {}
