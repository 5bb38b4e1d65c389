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
