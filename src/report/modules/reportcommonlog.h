#pragma once

#include <QString>

// Entry points for error and information reports. The beacon sender is not
// part of the client yet: calls reach the report tap and are dropped.
class ReportCommonLog
{
public:
    static void error(const QString &module,
                      const QString &code,
                      const QString &message,
                      const QString &sdkType);
    static void info(const QString &text);
};

// One client log line of the given type ("error", "info") for the report
// server. Callable from any thread; no caller relies on a result.
void ReportClientLog(const QString &type, const QString &text);
