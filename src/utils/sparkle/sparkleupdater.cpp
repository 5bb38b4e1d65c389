#include "sparkleupdater.h"

#include "updater.h"
#include "updaterdelegate.h"
#include "utils/mac/machelper.h"

#include <QUrl>

SparkleUpdater *SparkleUpdater::sparkleUpdater = nullptr;

struct SparkleUpdater::Private
{
    updater::Updater *updater = nullptr;
    UpdaterDelegate delegate;
    UpdateState state = Init;
};

SparkleUpdater *SparkleUpdater::instance()
{
    if (!sparkleUpdater)
        sparkleUpdater = new SparkleUpdater;
    return sparkleUpdater;
}

SparkleUpdater::SparkleUpdater()
    : d(std::make_unique<Private>())
{
    d->updater = updater::Updater::sharedUpdater();
    d->updater->setDelegate(&d->delegate);
    d->updater->setHostVersion(machelper::GetMyClinetVersin());
    d->updater->setUpdateCheckInterval(0.0);
}

SparkleUpdater::~SparkleUpdater()
{
    d->updater->setDelegate(nullptr);
}

void SparkleUpdater::init(QString feedUrl)
{
    d->state = Init;
    setFeedUrl(feedUrl);
}

void SparkleUpdater::setFeedUrl(const QString &feedUrl)
{
    d->updater->setFeedURL(QUrl(feedUrl));
}

QString SparkleUpdater::getFeedUrl() const
{
    return d->updater->feedURL().toString();
}

void SparkleUpdater::setPublicKey(const QByteArray &base64Key)
{
    d->updater->setPublicEDKey(base64Key);
}

void SparkleUpdater::setCheckInterval(int seconds)
{
    d->updater->setUpdateCheckInterval(double(seconds));
}

void SparkleUpdater::checkForUpdates()
{
    d->state = CheckingUpdate;
    d->updater->checkForUpdates();
}

void SparkleUpdater::checkForUpdateInformation()
{
    d->state = CheckingUpdate;
    d->updater->checkForUpdateInformation();
}

void SparkleUpdater::checkForUpdateInBackground()
{
    d->state = CheckingUpdate;
    d->updater->checkForUpdatesInBackground();
}

void SparkleUpdater::forceUpdate()
{
    d->state = ForceUpdating;
    d->updater->installUpdatesIfAvailable();
}

SparkleUpdater::UpdateState SparkleUpdater::getUpdateState() const
{
    return d->state;
}

void SparkleUpdater::setUpdateState(UpdateState state)
{
    d->state = state;
}
