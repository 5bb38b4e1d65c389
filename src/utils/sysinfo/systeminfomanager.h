#pragma once

#include "utils/safesingleton.h"

#include <QString>

/*
 * The machine facts. Least form: the system information is not built yet,
 * so the machine id reads as unknown (empty).
 */
class SystemInfoManager : public ns_utils::SafeSingleton<SystemInfoManager>
{
public:
    SystemInfoManager();

    QString getGuid();
};
