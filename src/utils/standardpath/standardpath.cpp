#include "standardpath.h"

#include <QDir>
#include <QStandardPaths>

bool StandardPath::getAppDataDir(QString &path)
{
    path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir dir(path);
    return dir.exists() || dir.mkdir(path);
}
