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
#include <QThread>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPptCache, "classdesk.pptcache")

namespace {

const QString kDoneRecord = QStringLiteral("done");
const QString kVisitMark = QStringLiteral("done_cpy");
const QString kIntroduction = QStringLiteral("This is the courseware cache directory.");

// The cache key leaves scheme and host out: an entry serves a URL only when
// the courseware it holds came from the same site.
bool isSameSite(const QString &url, const QString &cachedUrl)
{
    const QUrl asked(url);
    const QUrl cached(cachedUrl);
    return !cached.scheme().isEmpty()
           && asked.scheme().compare(cached.scheme(), Qt::CaseInsensitive) == 0
           && asked.host().compare(cached.host(), Qt::CaseInsensitive) == 0;
}

// The host as the remote folder names it: without port or user.
QString hostOf(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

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
    remoteDir = scheme + hostOf(QUrl(url)) + QLatin1Char('/') + dirPath;
    return dirPath;
}

QString WebPPTCacheManager::getMD5ForPath(const QString &url)
{
    QString remoteDir;
    QString slashFileName;
    return computeMD5(trimRemotePathForCache(url, remoteDir, slashFileName));
}

bool WebPPTCacheManager::isValidDocDir(const QString &folder,
                                       QString &indexPagePath,
                                       QString *remoteUrl)
{
    QFile record(folder + QLatin1Char('/') + kDoneRecord);
    if (!QFileInfo(record).isFile() || !record.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject done = QJsonDocument::fromJson(record.readAll()).object();
    const QString indexFileName = done.value(QLatin1String("indexfilename")).toString();
    const QString dirPath = done.value(QLatin1String("dirpath")).toString();
    if (indexFileName.isEmpty() || dirPath.isEmpty())
        return false;
    if (remoteUrl)
        *remoteUrl = done.value(QLatin1String("remoteurl")).toString();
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
    // A link is no folder of the cache: deleting through it would reach
    // whatever it points at.
    const QFileInfoList folders
            = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        const qint64 days = folder.lastRead().daysTo(now);
        qCInfo(lcPptCache).noquote() << "pptcache:days to curtime:" + QString::number(days);
        QString indexPagePath;
        QString remoteUrl;
        if (days > m_keepLiveDays)
            expired << folder.absoluteFilePath();
        else if (isValidDocDir(folder.absoluteFilePath(), indexPagePath, &remoteUrl))
            updateCacheInfo(folder.fileName(), indexPagePath, folder.absoluteFilePath(), remoteUrl);
    }
    m_loaded = true;
    for (const QString &folder : qAsConst(expired)) {
        deleteDir(folder);
        qCInfo(lcPptCache).noquote() << "pptcache:delete expire cache:" + folder;
    }
}

void WebPPTCacheManager::updateCacheInfo(const QString &key,
                                         const QString &indexPagePath,
                                         const QString &cacheDir,
                                         const QString &remoteUrl)
{
    m_entries.insert(key,
                     {indexPagePath, QFileInfo(indexPagePath).absolutePath(), cacheDir, remoteUrl});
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
        else if (!isSameSite(url, entry->remoteUrl)) {
            cached = false;
            qCInfo(lcPptCache).noquote()
                    << "WebPPTCache::isCached:cached from another site:" + entry->remoteUrl;
        } else if (updateVisit)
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
    return QUrl::fromLocalFile(m_entries.value(getMD5ForPath(url)).indexPagePath).toString();
}

QString WebPPTCacheManager::getLocalCacheDirPath(const QString &url)
{
    if (!isCached(url, false))
        return QString();
    return m_entries.value(getMD5ForPath(url)).docDir;
}

void WebPPTCacheManager::cachePPT(const QString &url,
                                  const QString &packageUrl,
                                  const QString &docName,
                                  int &taskId)
{
    taskId = ++m_lastTaskId;
    if (isCached(url, true)) {
        Q_EMIT signal_cachedone(taskId, eCacheAlreadyCached);
        qCInfo(lcPptCache).noquote() << "WebPPTCache::cachePPT already cached:" + url;
        return;
    }
    if (!checkAppDataDirDiskSpaceEnough()) {
        Q_EMIT signal_cachedone(taskId, eCacheDiskSpaceNotEnough);
        qCWarning(lcPptCache).noquote()
                << "error:WebPPTCache::cachePPT not enough disk space:" + url;
        return;
    }
    QString remoteDir;
    QString slashFileName;
    const QString key = computeMD5(trimRemotePathForCache(url, remoteDir, slashFileName));
    const QString fileName = QUrl(url).fileName(QUrl::FullyDecoded);
    if (gShowDetailLog) {
        qCInfo(lcPptCache).noquote() << "WebPPTCache::cachePPT:remoteDirPath:" + remoteDir;
        qCInfo(lcPptCache).noquote() << "WebPPTCache::cachePPT:md5:" + key;
        qCInfo(lcPptCache).noquote() << "WebPPTCache::cachePPT:docFileName:" + fileName;
    }
    if (fileName.isEmpty()) {
        Q_EMIT signal_cachedone(taskId, eCachePathError);
        qCCritical(lcPptCache).noquote() << "WebPPTCacheManager-cachePPT-path-error-" + url;
        return;
    }
    const QString cacheDir = QStringLiteral("%1/%2").arg(m_cacheRoot, key);
    // Two sites with the same paths share one folder: a second task there
    // would clear the folder under the first.
    if (isCacheInProcess(remoteDir) || isCacheFolderInUse(cacheDir)) {
        Q_EMIT signal_cachedone(taskId, eCacheInProcess);
        qCInfo(lcPptCache).noquote() << "WebPPTCacheManager-cachePPT-same-ppt-caching-" + url;
        return;
    }
    // What an earlier, failed or stale caching left goes first.
    if (cacheDir.contains(QLatin1String("webppt")))
        deleteDir(cacheDir);
    // The package lies beside the page on the page's own server, whichever
    // port that server listens on (the remote folder names no port).
    const QString package
            = packageUrl.isEmpty()
                      ? QUrl(url).resolved(QUrl(key + QLatin1String(".zip"))).toString()
                      : packageUrl;
    qCInfo(lcPptCache).noquote() << "WebPPTCache:start cache:" + url;
    auto *task = new WebPPTCacheTask(taskId, remoteDir, package, fileName, docName, cacheDir);
    m_tasks.insert(taskId, task);
    if (gShowDetailLog)
        qCInfo(lcPptCache).noquote()
                << "WebPPTCache:create WebPPTCacheTask:"
                           + QString::number(quintptr(QThread::currentThreadId()));
    task->doTask();
}

bool WebPPTCacheManager::isCacheInProcess(const QString &remoteDir) const
{
    for (const QPointer<WebPPTCacheTask> &task : m_tasks) {
        if (task && task->pptDirPath() == remoteDir)
            return true;
    }
    return false;
}

bool WebPPTCacheManager::isCacheFolderInUse(const QString &cacheDir) const
{
    for (const QPointer<WebPPTCacheTask> &task : m_tasks) {
        if (task && task->localRootDir() == cacheDir)
            return true;
    }
    return false;
}

void WebPPTCacheManager::onCacheTaskError(int taskId, eWebPPTCacheError error)
{
    // The task is deleted here: not on its own step's stack.
    QTimer::singleShot(0, this, [this, taskId, error] { finishTask(taskId, error); });
}

void WebPPTCacheManager::finishTask(int taskId, eWebPPTCacheError error)
{
    const QPointer<WebPPTCacheTask> task = m_tasks.take(taskId);
    if (task) {
        if (error == eCacheNoError)
            updateCacheInfo(getMD5ForPath(task->pptPath()),
                            task->localIndexPagePath(),
                            task->localRootDir(),
                            task->pptPath());
        delete task;
    }
    Q_EMIT signal_cachedone(taskId, error);
}

void WebPPTCacheManager::onCacheTaskProgress(int taskId, int percent)
{
    Q_EMIT signal_cacheprogress(taskId, percent);
}

void WebPPTCacheManager::stopDownload(int taskId)
{
    const QPointer<WebPPTCacheTask> task = m_tasks.take(taskId);
    if (!task)
        return;
    task->stopTask();
    task->deleteLater();
}

void WebPPTCacheManager::stopAll()
{
    qCInfo(lcPptCache) << "WebPPTCacheManager::stopAll()";
    for (const QPointer<WebPPTCacheTask> &task : qAsConst(m_tasks)) {
        if (!task)
            continue;
        task->stopTask();
        task->deleteLater();
    }
    m_tasks.clear();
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

void WebPPTCacheWrapper::cachePPT(const QString &url, const QString &docName)
{
    int taskId = 0;
    WebPPTCacheManager::Instance()->cachePPT(url, QString(), docName, taskId);
}

void WebPPTCacheWrapper::stopAll()
{
    WebPPTCacheManager::Instance()->stopAll();
}

void WebPPTCacheWrapper::setKeepLiveDays(int days)
{
    WebPPTCacheManager::Instance()->setKeepLiveDays(days);
}
