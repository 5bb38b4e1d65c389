#pragma once

#include "utils/safesingleton.h"

#include <QString>

// What the reports know of the running state (engine in use and the like).
class ReportStateManager : public ns_utils::SafeSingleton<ReportStateManager>
{
public:
    ReportStateManager()
        : SafeSingleton(true)
    {}

    void setCurSdkType(const QString &) {}
};
