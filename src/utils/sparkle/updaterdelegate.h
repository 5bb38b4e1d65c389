#pragma once

#include "updater.h"

/*
 * Follows the updater's checks in the client log and turns two events into
 * the update announcer's (passed on by the signal hub): a critical update found (the user must
 * update) and a critical update refused or failed (the program must quit). Called on the GUI
 * thread.
 */
class UpdaterDelegate : public updater::Delegate
{
public:
    void updaterDidFindValidUpdate(updater::Updater *, const updater::AppcastItem &item) override;
    void updaterDidFinishLoadingAppcast(updater::Updater *,
                                        const updater::Appcast &appcast) override;
    void updaterDidNotFindUpdate(updater::Updater *) override;
    void updaterWillDownloadUpdate(updater::Updater *,
                                   const updater::AppcastItem &,
                                   const QNetworkRequest &) override;
    void updaterFailedToDownloadUpdate(updater::Updater *,
                                       const updater::AppcastItem &,
                                       const updater::UpdaterError &) override;
    void userDidCancelDownload(updater::Updater *, const updater::AppcastItem &item) override;
    void updaterWillInstallUpdate(updater::Updater *, const updater::AppcastItem &) override;
    void updaterWillRelaunchApplication(updater::Updater *) override;
    void updaterDidRelaunchApplication(updater::Updater *) override;
    void updaterWillInstallUpdateOnQuit(updater::Updater *, const updater::AppcastItem &) override;
    void updaterDidCancelInstallUpdateOnQuit(updater::Updater *) override;
    void updaterDidAbortWithError(updater::Updater *, const updater::UpdaterError &error) override;
};
