#include "webpptcachemanager.h"

#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPptCache, "classdesk.pptcache")

namespace {

const QString kDoneRecord = QStringLiteral("done");
const QString kVisitMark = QStringLiteral("done_cpy");
const QString kIntroduction = QStringLiteral("This is the courseware cache directory.");

QString cacheRootPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::CacheLocation);
    return QStringLiteral("%1/%2").arg(locations.value(0), QStringLiteral("webppt"));
}

} // namespace

WebPPTCacheManager::WebPPTCacheManager()
    : m_cacheRoot(cacheRootPath())
{}

WebPPTCacheManager *WebPPTCacheManager::Instance()
{
    // Lives to the end of the program.
    static WebPPTCacheManager *instance = new WebPPTCacheManager;
    return instance;
}

QString WebPPTCacheManager::trimRemotePathForCache(const QString &url,
                                                   QString &remoteDir,
                                                   QString &slashFileName)
{
    const int schemeEnd = url.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd >= 0 ? url.left(schemeEnd + 3) : url.left(2);
    const QString rest = url.mid(scheme.size());
    const int first = rest.indexOf(QLatin1Char('/'));
    const int last = rest.lastIndexOf(QLatin1Char('/'));
    const QString dirPath
            = first >= 0 && last > first ? rest.mid(first + 1, last - first - 1) : QString();
    slashFileName = last >= 0 ? rest.mid(last) : QString();
    remoteDir = scheme + QUrl(url).host(QUrl::FullyDecoded) + QLatin1Char('/') + dirPath;
    return dirPath;
}

QString WebPPTCacheManager::getMD5ForPath(const QString &url)
{
    QString remoteDir;
    QString slashFileName;
    return computeMD5(trimRemotePathForCache(url, remoteDir, slashFileName));
}

bool WebPPTCacheManager::isValidDocDir(const QString &folder, QString &indexPagePath)
{
    QFile record(folder + QLatin1Char('/') + kDoneRecord);
    if (!QFileInfo(record).isFile() || !record.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject done = QJsonDocument::fromJson(record.readAll()).object();
    const QString indexFileName = done.value(QLatin1String("indexfilename")).toString();
    const QString dirPath = done.value(QLatin1String("dirpath")).toString();
    if (indexFileName.isEmpty() || dirPath.isEmpty())
        return false;
    indexPagePath = dirPath + QLatin1Char('/') + indexFileName;
    if (gShowDetailLog)
        qCInfo(lcPptCache).noquote() << "WebPPTCache::check exist:" + indexPagePath;
    return QFileInfo(indexPagePath).isFile();
}

void WebPPTCacheManager::loadStoreFromLocalIfNeeded()
{
    if (m_loaded)
        return;
    QDir root(m_cacheRoot);
    if (!root.exists()) {
        root.mkpath(QStringLiteral("."));
        qCInfo(lcPptCache).noquote() << "WebPPTCache::mkpath:" + m_cacheRoot;
    }
    QFile introduction(root.filePath(QStringLiteral("introduction.txt")));
    if (!introduction.exists() && introduction.open(QIODevice::WriteOnly))
        introduction.write(kIntroduction.toUtf8());

    const QDateTime now = QDateTime::currentDateTime();
    QStringList expired;
    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        const qint64 days = folder.lastRead().daysTo(now);
        qCInfo(lcPptCache).noquote() << "pptcache:days to curtime:" + QString::number(days);
        QString indexPagePath;
        if (days > m_keepLiveDays)
            expired << folder.absoluteFilePath();
        else if (isValidDocDir(folder.absoluteFilePath(), indexPagePath))
            updateCacheInfo(folder.fileName(), indexPagePath, folder.absoluteFilePath());
    }
    m_loaded = true;
    for (const QString &folder : qAsConst(expired)) {
        deleteDir(folder);
        qCInfo(lcPptCache).noquote() << "pptcache:delete expire cache:" + folder;
    }
}

void WebPPTCacheManager::updateCacheInfo(const QString &key,
                                         const QString &indexPagePath,
                                         const QString &cacheDir)
{
    m_entries.insert(key, {indexPagePath, QFileInfo(indexPagePath).absolutePath(), cacheDir});
}

void WebPPTCacheManager::updataCacheDirVistTime(const QString &key)
{
    const auto entry = m_entries.constFind(key);
    if (entry == m_entries.constEnd())
        return;
    // Copying and deleting a file touches the folder, whose last-read time
    // the expiry reads.
    const QString mark = entry->cacheDir + QLatin1Char('/') + kVisitMark;
    QFile::remove(mark);
    QFile::copy(entry->cacheDir + QLatin1Char('/') + kDoneRecord, mark);
    QFile::remove(mark);
}

bool WebPPTCacheManager::isCached(const QString &url, bool updateVisit)
{
    loadStoreFromLocalIfNeeded();
    const QString key = getMD5ForPath(url);
    const auto entry = m_entries.constFind(key);
    bool cached = false;
    if (entry != m_entries.constEnd()) {
        cached = QFileInfo(entry->indexPagePath).isFile();
        if (!cached)
            qCInfo(lcPptCache).noquote()
                    << "WebPPTCache::isCached:find in memery,but file not exist:"
                               + entry->indexPagePath;
        else if (updateVisit)
            updataCacheDirVistTime(key);
    }
    if (gShowDetailLog)
        qCInfo(lcPptCache).noquote()
                << QStringLiteral("WebPPTCache::isCached:%1,%2")
                           .arg(cached ? QLatin1String("true") : QLatin1String("false"), url);
    return cached;
}

QString WebPPTCacheManager::getLocalCachePath(const QString &url)
{
    if (!isCached(url, false))
        return QString();
    return QStringLiteral("file:///%1").arg(m_entries.value(getMD5ForPath(url)).indexPagePath);
}

QString WebPPTCacheManager::getLocalCacheDirPath(const QString &url)
{
    if (!isCached(url, false))
        return QString();
    return m_entries.value(getMD5ForPath(url)).docDir;
}

bool WebPPTCacheWrapper::isCached(const QString &url)
{
    return WebPPTCacheManager::Instance()->isCached(url, false);
}

QString WebPPTCacheWrapper::getLocalCachePath(const QString &url)
{
    return WebPPTCacheManager::Instance()->getLocalCachePath(url);
}

QString WebPPTCacheWrapper::getLocalCacheDirPath(const QString &url)
{
    return WebPPTCacheManager::Instance()->getLocalCacheDirPath(url);
}

void WebPPTCacheWrapper::setKeepLiveDays(int days)
{
    WebPPTCacheManager::Instance()->setKeepLiveDays(days);
}
