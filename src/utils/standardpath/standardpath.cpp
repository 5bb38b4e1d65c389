#include "standardpath.h"

#include <QDir>
#include <QStandardPaths>

bool StandardPath::getAppDataDir(QString &path)
{
    path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(path).exists() || QDir().mkdir(path);
}
