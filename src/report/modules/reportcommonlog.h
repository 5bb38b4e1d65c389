#pragma once

#include <QString>

/*
 * Entry points of the common report channel. Least form: the reporting
 * subsystem is not built yet, so reports are dropped.
 */
class ReportCommonLog
{
public:
    // An information line, sent when the rate filter lets it pass.
    static void info(const QString &text);
};
