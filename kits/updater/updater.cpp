#include "updater.h"

#include "updatersession.h"

namespace updater {

Updater *Updater::sharedUpdater()
{
    // Kept to the end of the run, as the host keeps its delegate.
    static Updater *shared = new Updater;
    return shared;
}

Updater::Updater()
    : d(std::make_unique<UpdaterSession>(this))
{}

Updater::~Updater() = default;

void Updater::setDelegate(Delegate *delegate)
{
    d->delegate = delegate;
}

Delegate *Updater::delegate() const
{
    return d->delegate;
}

void Updater::setUpdateCheckInterval(double seconds)
{
    d->setCheckInterval(seconds);
}

double Updater::updateCheckInterval() const
{
    return d->checkIntervalSeconds;
}

void Updater::setFeedURL(const QUrl &url)
{
    d->feedUrl = url;
}

QUrl Updater::feedURL() const
{
    return d->feedUrl;
}

void Updater::setHostVersion(const QString &version)
{
    d->hostVersion = version;
}

QString Updater::hostVersion() const
{
    return d->hostVersion;
}

void Updater::setPublicEDKey(const QByteArray &base64Key)
{
    d->publicKey = base64Key.trimmed();
}

void Updater::setInstallerProgram(const QString &program)
{
    d->installerProgram = program;
}

void Updater::setDownloadFolder(const QString &folder)
{
    d->downloadFolder = folder;
}

QString Updater::downloadFolder() const
{
    return d->downloadFolder;
}

void Updater::checkForUpdates()
{
    d->start(UpdaterSession::Mode::UserInitiated);
}

void Updater::checkForUpdateInformation()
{
    d->start(UpdaterSession::Mode::Information);
}

void Updater::checkForUpdatesInBackground()
{
    d->start(UpdaterSession::Mode::Background);
}

void Updater::installUpdatesIfAvailable()
{
    d->start(UpdaterSession::Mode::InstallIfAvailable);
}

bool Updater::sessionInProgress() const
{
    return d->running();
}

} // namespace updater
