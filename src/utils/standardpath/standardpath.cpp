#include "standardpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcStandardPath, "classdesk.standardpath")

namespace {

QString dataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

// One level only: the parent must exist already.
bool existsOrMakeDir(const QString &path)
{
    QDir dir(path);
    return dir.exists() || dir.mkdir(path);
}

bool existsOrMakePath(const QString &path)
{
    return QDir(path).exists() || QDir().mkpath(path);
}

} // namespace

bool StandardPath::getAppDataDir(QString &path)
{
    path = dataLocation();
    return existsOrMakeDir(path);
}

bool StandardPath::getAppDataSubDir(const QString &name, QString &path)
{
    const QString location = dataLocation();
    if (!existsOrMakeDir(location)) {
        qCCritical(lcStandardPath).noquote() << "create-DataLocation-dir-failed-" + location;
        return false;
    }
    path = location + QLatin1Char('/') + name;
    if (QDir(path).exists())
        return true;
    if (QDir().mkpath(path)) {
        qCDebug(lcStandardPath).noquote() << "create dir sucess:" + path;
        return true;
    }
    qCCritical(lcStandardPath).noquote() << "create-sub-dir-failed-" + path;
    return false;
}

bool StandardPath::getOurTempPath(QString &path)
{
    path = dataLocation() + QLatin1Char('/');
    if (existsOrMakePath(path))
        return true;
    path.clear();
    return false;
}

bool StandardPath::getCachedPicturePath(QString &path)
{
    QString temp;
    if (!getOurTempPath(temp))
        return false;
    path = temp + QLatin1String("picture/");
    if (existsOrMakeDir(path))
        return true;
    qCWarning(lcStandardPath).noquote() << "create folder failed " + path;
    if (existsOrMakeDir(path))
        return true;
    path.clear();
    return false;
}

bool StandardPath::getDesktopPath(QString &path)
{
    path = getDesktopPath() + QLatin1Char('/');
    return QDir(path).exists();
}

QString StandardPath::getDesktopPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString StandardPath::getDesktop()
{
    return getDesktopPath();
}

QString StandardPath::getResourcePath()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    return exeFolder.left(exeFolder.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String("Resources");
}

QString StandardPath::getWebCachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QLatin1Char('/');
}
