#pragma once

#include <QString>

// One client log line of the given type ("error", "info") for the report
// server. Callable from any thread; no caller relies on a result.
void ReportClientLog(const QString &type, const QString &text);
