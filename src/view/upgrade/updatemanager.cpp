#include "updatemanager.h"

#include "upgrademac.h"

UpdateManager::UpdateManager()
    : SafeSingleton(false)
    , m_upgrade(new UpgradeMac)
{}

UpdateManager::~UpdateManager() = default;

void UpdateManager::chechupdate()
{
    if (m_upgrade)
        m_upgrade->chechupdate();
}

void UpdateManager::startUpgrade(QString text)
{
    if (m_upgrade)
        m_upgrade->startUpgrade(text);
}

bool UpdateManager::isUpdatIng()
{
    return m_upgrade && m_upgrade->isUpdatIng();
}

void UpdateManager::updateOrvane()
{
    if (m_upgrade)
        m_upgrade->updateOrvane();
}
