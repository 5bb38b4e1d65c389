#include "upgrademac.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/runtimestate.h"
#include "utils/sparkle/sparkleupdater.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpgrade, "classdesk.update")

int UpgradeMac::autoCheckDelayMs = 1000;
bool UpgradeMac::s_updateOrvaneRan = false;

namespace {

// The key that signs the packages: the installation's file "update.key"
// (base64 of the Ed25519 public key). Never a parameter, which the business
// server's configuration may replace: the server that names the feed must
// not also name the key its packages are checked with.
QByteArray packageKey()
{
    QFile file(StandardPath::getResourcePath() + QStringLiteral("/update.key"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpgrade)
                << "UpgradeMac: no update.key in the installation; no update can be installed";
        return QByteArray();
    }
    return file.read(256).trimmed();
}

// The feed address when it is one, configuring the updater with it and the
// packages' key; empty otherwise.
QString configureFeed()
{
    const QString feed = appcontext::parameter("SUFeedURL");
    const QUrl url(feed, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return QString();
    SparkleUpdater *updater = SparkleUpdater::instance();
    updater->setPublicKey(packageKey());
    updater->init(feed);
    return feed;
}

bool enteredClassRoom()
{
    ClientContext *context = ClientContext::clientContext;
    return context && context->runTimeState && context->runTimeState->enteredRoom;
}

} // namespace

UpgradeMac::UpgradeMac(QObject *parent)
    : Upgrade(parent)
{
    if (appcontext::parameter("scheme").isEmpty())
        return;
    const QString feed = configureFeed();
    if (!feed.isEmpty())
        qCInfo(lcUpgrade).noquote() << "UpgradeMac feedUrl:" + feed;
    else
        qCWarning(lcUpgrade).noquote()
                << "error:UpgradeMac feedUrl:not config" + appcontext::parameter("SUFeedURL");
    g_is_lightweight = true;
}

void UpgradeMac::chechupdate()
{
    SparkleUpdater::instance()->checkForUpdates();
}

void UpgradeMac::startUpgrade(QString)
{
    qCInfo(lcUpgrade) << "MainWindow:startUpgrade";
}

void UpgradeMac::updateOrvane()
{
    if (s_updateOrvaneRan && !enteredClassRoom()) {
        qCInfo(lcUpgrade) << "updateOrvane only call once";
        return;
    }
    s_updateOrvaneRan = true;
    qCInfo(lcUpgrade) << "updateOrvane start";
    const QString feed = configureFeed();
    if (feed.isEmpty()) {
        qCWarning(lcUpgrade).noquote()
                << "error:feedUrl:not config" + appcontext::parameter("SUFeedURL");
        return;
    }
    qCInfo(lcUpgrade).noquote() << "feedUrl:" + feed;
    QTimer::singleShot(autoCheckDelayMs, this, &UpgradeMac::autoCheckUpdate);
}

void UpgradeMac::autoCheckUpdate()
{
    SparkleUpdater::instance()->checkForUpdateInBackground();
}
