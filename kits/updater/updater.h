#pragma once

#include "appcast.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <memory>

namespace updater {

// The codes of Delegate::updaterDidAbortWithError. Each refusal or failure
// that concerns an item has a code for an ordinary and one for a critical
// item.
enum ErrorCode {
    // The feed could not be fetched or read, or is not at a safe address.
    FeedError = 1000,
    // The user declined the installation.
    InstallDeclined = 6000,
    CriticalInstallDeclined = 6001,
    // The package could not be downloaded, its signature is missing or does
    // not match, or the system's installer could not be started.
    InstallFailed = 7000,
    CriticalInstallFailed = 7001,
};

struct UpdaterError
{
    int code = 0;
    QString localizedDescription;
};

class Updater;

/*
 * What the updater tells its host while a check, a download and an
 * installation proceed; called on the GUI thread. Every callback does
 * nothing unless overridden.
 */
class Delegate
{
public:
    virtual ~Delegate() = default;

    virtual void updaterDidFinishLoadingAppcast(Updater *, const Appcast &) {}
    virtual void updaterDidFindValidUpdate(Updater *, const AppcastItem &) {}
    virtual void updaterDidNotFindUpdate(Updater *) {}
    virtual void updaterWillDownloadUpdate(Updater *, const AppcastItem &, const QNetworkRequest &)
    {}
    virtual void updaterFailedToDownloadUpdate(Updater *, const AppcastItem &, const UpdaterError &)
    {}
    virtual void userDidCancelDownload(Updater *, const AppcastItem &) {}
    virtual void updaterWillInstallUpdate(Updater *, const AppcastItem &) {}
    virtual void updaterWillRelaunchApplication(Updater *) {}
    virtual void updaterDidRelaunchApplication(Updater *) {}
    virtual void updaterWillInstallUpdateOnQuit(Updater *, const AppcastItem &) {}
    virtual void updaterDidCancelInstallUpdateOnQuit(Updater *) {}
    virtual void updaterDidAbortWithError(Updater *, const UpdaterError &) {}
};

class UpdaterSession;

/*
 * The application updater, one per process (sharedUpdater()). A check reads
 * the appcast at the feed address and compares its items with the host's
 * version; what follows depends on how it was asked for (below). Nothing is
 * installed without the user's yes in the updater's own question, and a
 * package is handed to the installer only when its Ed25519 signature matches
 * the configured public key; anything else ends in updaterDidAbortWithError.
 *
 * Feeds and packages are fetched over HTTPS; plain HTTP only from this
 * machine (a loopback host), where the local class server serves them.
 * Packages are kept in a folder of this user's only (mode 0700) and handed
 * to the installer program (default "xdg-open", the desktop's package
 * installer, which asks for the administrator's password itself).
 *
 * GUI thread only. One check runs at a time: a request while one runs is
 * logged and ignored.
 */
class Updater
{
public:
    static Updater *sharedUpdater();

    void setDelegate(Delegate *delegate);
    Delegate *delegate() const;

    // Seconds between automatic silent checks; 0 or less: none.
    void setUpdateCheckInterval(double seconds);
    double updateCheckInterval() const;
    void setFeedURL(const QUrl &url);
    QUrl feedURL() const;

    // The version the feed's items are compared with.
    void setHostVersion(const QString &version);
    QString hostVersion() const;
    // Base64 of the 32-byte Ed25519 public key that signs the packages.
    void setPublicEDKey(const QByteArray &base64Key);
    void setInstallerProgram(const QString &program);
    void setDownloadFolder(const QString &folder);
    QString downloadFolder() const;

    // Check with the updater's dialogs, "no update" included.
    void checkForUpdates();
    // Check and report to the delegate only; nothing is offered.
    void checkForUpdateInformation();
    // Check silently; the dialogs show only when an update is found.
    void checkForUpdatesInBackground();
    // Check and offer the newest update at once, without the "no update"
    // notice.
    void installUpdatesIfAvailable();

    bool sessionInProgress() const;

private:
    Updater();
    ~Updater();
    Updater(const Updater &) = delete;
    Updater &operator=(const Updater &) = delete;

    std::unique_ptr<UpdaterSession> d;
};

} // namespace updater
