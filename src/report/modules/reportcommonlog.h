#pragma once

#include <QString>

/*
 * The common error and information reports. Callers on any thread hand over a
 * few texts and rely on no result.
 */
class ReportCommonLog
{
public:
    static void error(const QString &module,
                      const QString &code,
                      const QString &message,
                      const QString &sdkType);
    // An information line, sent when the rate filter lets it pass.
    static void info(const QString &text);
};
