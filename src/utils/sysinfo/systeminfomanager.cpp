#include "systeminfomanager.h"

SystemInfoManager::SystemInfoManager()
    : SafeSingleton(true)
{}

QString SystemInfoManager::getGuid()
{
    return QString();
}
