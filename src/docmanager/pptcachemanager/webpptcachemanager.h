#pragma once

#include "docmanager/pptcachemanager/webpptcachetask.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

// Where one cached courseware lies.
struct WebPPTCacheEntry
{
    // Absolute path of the cached index page.
    QString indexPagePath;
    // The index page's folder.
    QString docDir;
    // The courseware's folder in the cache root (where "done" lies).
    QString cacheDir;
    // The courseware's URL as its "done" record names it: a hit needs the
    // same scheme and host, since the key leaves them out.
    QString remoteUrl;
};

/*
 * The courseware cache on disk: one folder per web courseware under
 * "<cache location>/webppt", named by the MD5 of the courseware's remote
 * directory, holding the unpacked courseware and its "done" record. The disk
 * is read once, at the first question; folders not visited for more than the
 * keep-live days go then. One WebPPTCacheTask per courseware fills the cache;
 * its result is recorded here and told by signal_cachedone.
 *
 * GUI thread; only Instance() may be called first from any thread.
 */
class WebPPTCacheManager : public QObject
{
    Q_OBJECT

public:
    static WebPPTCacheManager *Instance();

    // Whether the courseware of url is cached and its index page exists;
    // with updateVisit a hit also marks the folder visited.
    bool isCached(const QString &url, bool updateVisit);
    // "file:///" + the index page path; empty when not cached.
    QString getLocalCachePath(const QString &url);
    // The index page's folder; empty when not cached.
    QString getLocalCacheDirPath(const QString &url);
    void setKeepLiveDays(int days) { m_keepLiveDays = days; }

    // Gives out the next task id in taskId and starts caching the courseware
    // of url, or tells at once by signal_cachedone why not (already cached,
    // no file name, being cached, too little disk space). An empty
    // packageUrl means the package beside the page named by the key.
    void
    cachePPT(const QString &url, const QString &packageUrl, const QString &docName, int &taskId);
    // Stop and forget a task; no signal follows.
    void stopDownload(int taskId);
    void stopAll();
    // Whether a task runs for that remote directory.
    bool isCacheInProcess(const QString &remoteDir) const;

    // From the tasks, on the GUI thread: the final result (success too) and
    // the progress.
    void onCacheTaskError(int taskId, eWebPPTCacheError error);
    void onCacheTaskProgress(int taskId, int percent);

    // The cache key: MD5 of the url's directory path without scheme, host
    // and file name.
    static QString getMD5ForPath(const QString &url);
    // Splits url (see getMD5ForPath): returns the directory path between
    // host and file name; remoteDir gets scheme, host, port and that path
    // (where the courseware is downloaded from), slashFileName "/" and the
    // file name.
    static QString
    trimRemotePathForCache(const QString &url, QString &remoteDir, QString &slashFileName);
    // Reads the folder's "done" record; true when it names an index page that
    // exists, given in indexPagePath (and the record's URL in remoteUrl).
    static bool
    isValidDocDir(const QString &folder, QString &indexPagePath, QString *remoteUrl = nullptr);

Q_SIGNALS:
    // Once per task id, with an eWebPPTCacheError value (0: cached).
    void signal_cachedone(int cacheTaskID, int e);
    void signal_cacheprogress(int cacheTaskID, int progress);

private:
    WebPPTCacheManager();

    void loadStoreFromLocalIfNeeded();
    void updateCacheInfo(const QString &key,
                         const QString &indexPagePath,
                         const QString &cacheDir,
                         const QString &remoteUrl);
    void updataCacheDirVistTime(const QString &key);
    // Whether a task writes into that folder.
    bool isCacheFolderInUse(const QString &cacheDir) const;
    void finishTask(int taskId, eWebPPTCacheError error);

    QMap<QString, WebPPTCacheEntry> m_entries;
    QMap<int, QPointer<WebPPTCacheTask>> m_tasks;
    bool m_loaded = false;
    QString m_cacheRoot;
    int m_lastTaskId = 0;
    int m_keepLiveDays = 3;
};

/*
 * The static facade through which the rest of the program uses the cache.
 */
class WebPPTCacheWrapper
{
public:
    // Whether the courseware at url is in the local cache.
    static bool isCached(const QString &url);
    static QString getLocalCachePath(const QString &url);
    static QString getLocalCacheDirPath(const QString &url);
    static void cachePPT(const QString &url, const QString &docName);
    static void stopAll();
    // Acts on the next load only: set it before the cache's first use.
    static void setKeepLiveDays(int days);
};
