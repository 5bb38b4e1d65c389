#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QString>

#include <memory>

class Upgrade;

/*
 * The program's one way to its updater: forwards to the platform's Upgrade
 * (UpgradeMac), doing nothing without one. GUI thread.
 */
class UpdateManager : public QObject, public ns_utils::SafeSingleton<UpdateManager>
{
    Q_OBJECT

public:
    UpdateManager();
    ~UpdateManager() override;

    // A check with the updater's own dialogs.
    void chechupdate();
    void startUpgrade(QString text);
    bool isUpdatIng();
    // The silent check after the institution's update information.
    void updateOrvane();

private:
    std::unique_ptr<Upgrade> m_upgrade;
};
