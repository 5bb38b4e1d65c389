#include "modules/blackboardsaver/blackboardsavemanager.h"

#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcBlackBoardSaver, "classdesk.blackboard")

namespace {

const int kExpiryDays = 3;
const QString kWritingFolder = QStringLiteral("blackboard_writing");

// Mounts with relatime or noatime update the last-read time rarely or never,
// so a folder written since counts as used then.
QDateTime lastUse(const QFileInfo &entry)
{
    return qMax(entry.lastRead(), entry.lastModified());
}

} // namespace

BlackBoardSaveManager *BlackBoardSaveManager::s_instance = nullptr;

BlackBoardSaveManager::BlackBoardSaveManager()
    : m_expiryDays(kExpiryDays)
{}

BlackBoardSaveManager *BlackBoardSaveManager::Instance()
{
    if (!s_instance)
        s_instance = new BlackBoardSaveManager;
    return s_instance;
}

void BlackBoardSaveManager::Destroy()
{
    delete std::exchange(s_instance, nullptr);
}

void BlackBoardSaveManager::init()
{
    QString rootPath;
    if (!StandardPath::getAppDataSubDir(kWritingFolder, rootPath))
        return;
    qCInfo(lcBlackBoardSaver).noquote() << "saveBlackBoard-deleteExpireDirs,root path:" + rootPath;
    const QDir root(rootPath);
    if (!root.exists()) {
        qCInfo(lcBlackBoardSaver) << "saveBlackBoard-deleteExpireDirs:rootDir not exist";
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries
            = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // A link is no class folder of ours: never follow it to delete.
        if (!entry.isDir() || entry.isSymLink())
            continue;
        if (lastUse(entry).daysTo(now) > m_expiryDays)
            deleteDir(entry.absoluteFilePath());
    }
}
