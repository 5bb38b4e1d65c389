#pragma once

#include "utils/safesingleton.h"

#include <QString>

/*
 * The machine facts every report carries. Reached through
 * ns_utils::SafeSingleton<SystemInfoManager>::instance(), from any thread.
 * Knows no facts yet: every answer is empty until the machine queries exist.
 */
class SystemInfoManager : public ns_utils::SafeSingleton<SystemInfoManager>
{
    friend class ns_utils::SafeSingleton<SystemInfoManager>;

public:
    QString getGuid() { return {}; }
    QString getOsType() { return {}; }
    QString getOsVersion() { return {}; }
    QString getOsVersionType() { return {}; }
    QString getOsByte() { return {}; }
    int getNetType() const { return 1; }
    QString getCPUType() { return {}; }
    QString getCPUTypeShort() { return {}; }
    int getMemerySize() { return 0; }
    bool getMemerySize(int &total, int &free)
    {
        total = 0;
        free = 0;
        return true;
    }
    QString getResolutionRatio() { return {}; }
    QString getProductVersion() { return {}; }

private:
    SystemInfoManager()
        : SafeSingleton(true)
    {}
};
