#pragma once

#include "upgrade.h"

/*
 * The updater of this system: configures the application updater from the
 * parameter "SUFeedURL" (the appcast) and the installation's "update.key"
 * (the key that signs the packages) and starts its checks. GUI thread.
 */
class UpgradeMac : public Upgrade
{
    Q_OBJECT

public:
    explicit UpgradeMac(QObject *parent = nullptr);

    void chechupdate() override;
    void startUpgrade(QString) override;
    bool isUpdatIng() override { return true; }
    // The silent check, once per run until a class room has been entered,
    // then on every call.
    void updateOrvane() override;

    // The delay of the silent check after updateOrvane(); tests shorten it.
    static int autoCheckDelayMs;

public slots:
    void autoCheckUpdate();

private:
    static bool s_updateOrvaneRan;
};
