#include "urlgenerator.h"

#include "adapter/hosturlcenter.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

namespace {

const char kStartPageQuery[] = "?pcnewarch=1";

QString selectedHost(const char *key)
{
    return HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(key));
}

} // namespace

QString UrlGenerator::getLocalDirPath()
{
    QString dataDir;
    if (!StandardPath::getAppDataDir(dataDir))
        return {};
    const QString path = dataDir + QLatin1String("/assets");
    return CheckAndMakeDir(path) ? path : QString();
}

QString UrlGenerator::getLocalStartPageAdress()
{
    const QString dir = getLocalDirPath();
    return dir.isEmpty() ? QString() : dir + QLatin1String("/control.html");
}

QString UrlGenerator::getHttpStartPageAdress()
{
    QString page = selectedHost("imPageUrl");
    page.replace(QLatin1String("https"), QLatin1String("http"));
    return page + QLatin1String(kStartPageQuery);
}

QString UrlGenerator::getHttpsStartPageAdress()
{
    return selectedHost("imPageUrl") + QLatin1String(kStartPageQuery);
}

QString UrlGenerator::getRemoteHttpServerAdress()
{
    return addSlashAtUrlEnd(selectedHost("imserverUrl"));
}

QString UrlGenerator::getRemoteHttpsServerAdress()
{
    QString address = getRemoteHttpServerAdress();
    if (address.isEmpty())
        return {};
    address.replace(QLatin1String("http:"), QLatin1String("https:"));
    if (address.contains(QLatin1String("com:"))) {
        address.truncate(address.lastIndexOf(QLatin1Char(':')));
        address += QLatin1Char('/');
    }
    return address;
}
