#include "standardpath.h"

#include "utils/localserver/socketfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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

// A folder of this user that nobody else may enter: made so, or one of ours
// made earlier with the default mode tightened. A link, or a folder of
// another user, is refused.
bool makePrivateFolder(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(path));
    QDir().mkpath(QFileInfo(QDir::cleanPath(path)).path());
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(encoded.constData(), S_IRWXU) != 0)
        return false;
    return ns_localsocket::isPrivateFolder(QDir::cleanPath(path));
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
    path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
           + QLatin1String("/picture/");
    if (makePrivateFolder(path))
        return true;
    // Never removed and made again: whatever stands there may be another's.
    qCWarning(lcStandardPath).noquote() << "create folder failed " + path;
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
