#include "updatemanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdate, "classdesk.update")

UpdateManager::UpdateManager()
    : SafeSingleton(false)
{
    qCDebug(lcUpdate) << "UpdateManager: no updater in this build, updates are not checked";
}

void UpdateManager::chechupdate()
{
    qCInfo(lcUpdate) << "UpdateManager::chechupdate: no updater in this build, nothing checked";
}

void UpdateManager::updateOrvane()
{
    qCInfo(lcUpdate) << "UpdateManager::updateOrvane: no updater in this build, nothing updated";
}
