#pragma once

#include <QString>

// Reports each step of a web interaction (online test, red packet). GUI thread.
class ReportInteractionInfo
{
public:
    // step is one of the interaction steps ("open_page", "send_start", ...).
    static void reportInteractionInfo(int mode,
                                      const QString &operation,
                                      const QString &step,
                                      const QString &interactionId,
                                      const QString &data,
                                      const QString &error);
};
