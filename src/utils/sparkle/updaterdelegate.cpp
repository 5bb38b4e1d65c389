#include "updaterdelegate.h"

#include "updateannouncer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdaterDelegate, "classdesk.update")

namespace {

void log(const QString &line)
{
    qCInfo(lcUpdaterDelegate).noquote() << line;
}

} // namespace

void UpdaterDelegate::updaterDidFindValidUpdate(updater::Updater *,
                                                const updater::AppcastItem &item)
{
    if (item.isCriticalUpdate()) {
        log(QStringLiteral(" [Sparkle update] find critical update , ") + item.title);
        emit UpdateAnnouncer::instance()->mustUpdate();
    } else {
        log(QStringLiteral("[Sparkle update] find update.") + item.title);
    }
}

void UpdaterDelegate::updaterDidFinishLoadingAppcast(updater::Updater *,
                                                     const updater::Appcast &appcast)
{
    int count = 0;
    for (const updater::AppcastItem &item : appcast.items) {
        log(QStringLiteral(" [Sparkle udpate] appcast item title =") + item.title);
        ++count;
    }
    log(QStringLiteral(" [Sparkle udpate] down loaded the appcast. item count = ")
        + QString::number(count));
}

void UpdaterDelegate::updaterDidNotFindUpdate(updater::Updater *)
{
    log(QStringLiteral(" [Sparkle update] no update."));
}

void UpdaterDelegate::updaterWillDownloadUpdate(updater::Updater *,
                                                const updater::AppcastItem &,
                                                const QNetworkRequest &)
{
    log(QStringLiteral("  begin to download update.********"));
}

void UpdaterDelegate::updaterFailedToDownloadUpdate(updater::Updater *,
                                                    const updater::AppcastItem &,
                                                    const updater::UpdaterError &)
{
    log(QStringLiteral("  down load udpate failed.******"));
}

void UpdaterDelegate::userDidCancelDownload(updater::Updater *, const updater::AppcastItem &item)
{
    if (item.isCriticalUpdate()) {
        log(QStringLiteral(" [Sparkle update] user canceled download critical update ,")
            + item.title);
        emit UpdateAnnouncer::instance()->cancelCriticalUpdateToQuit();
    } else {
        log(QStringLiteral(" [Sparkle update] user canceled download update ,") + item.title);
    }
}

void UpdaterDelegate::updaterWillInstallUpdate(updater::Updater *, const updater::AppcastItem &)
{
    log(QStringLiteral("   begin to install.**********"));
}

void UpdaterDelegate::updaterWillRelaunchApplication(updater::Updater *)
{
    log(QStringLiteral("   begin to relaunch.********"));
}

void UpdaterDelegate::updaterDidRelaunchApplication(updater::Updater *)
{
    log(QStringLiteral("   congratulation update success. *******"));
}

void UpdaterDelegate::updaterWillInstallUpdateOnQuit(updater::Updater *,
                                                     const updater::AppcastItem &)
{
    log(QStringLiteral("  user choose to update on quit.**********"));
}

void UpdaterDelegate::updaterDidCancelInstallUpdateOnQuit(updater::Updater *)
{
    log(QStringLiteral(" user cancel update in silent.*******"));
}

void UpdaterDelegate::updaterDidAbortWithError(updater::Updater *,
                                               const updater::UpdaterError &error)
{
    log(QStringLiteral(" [Sparkle update]  update failed. reason:") + error.localizedDescription);
    if (error.code == updater::CriticalInstallDeclined
        || error.code == updater::CriticalInstallFailed)
        emit UpdateAnnouncer::instance()->cancelCriticalUpdateToQuit();
}
