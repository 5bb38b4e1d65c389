#include "standardpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

bool StandardPath::getAppDataDir(QString &path)
{
    path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(path).exists() || QDir().mkdir(path);
}

QString StandardPath::getResourcePath()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    return exeDir.left(exeDir.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String("Resources");
}
