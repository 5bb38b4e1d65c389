#pragma once

#include "report/reportmanager/reportmsgbase.h"

#include <QString>

// A product report: the program started ("start") or runs for the first time
// on this installation ("install").
class OrvaneMsg : public ReportMsgBase
{
public:
    QString formatReqPara() override;

    void setAction(const QString &action) { m_action = action; }

private:
    QString m_action;
};

// Reports the program's start and its first run. GUI thread.
class ReportOrvane
{
public:
    static void reportOrvaneStart();
    static void reportOrvaneInstall();
};
