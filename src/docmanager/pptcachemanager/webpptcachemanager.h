#pragma once

#include <QMap>
#include <QObject>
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
};

/*
 * The courseware cache on disk: one folder per web courseware under
 * "<cache location>/webppt", named by the MD5 of the courseware's remote
 * directory, holding the unpacked courseware and its "done" record. The disk
 * is read once, at the first question; folders not visited for more than the
 * keep-live days go then.
 *
 * Here the lookups the players and boards make; filling the cache (the
 * download tasks) is not built yet, so only what lies on disk is found.
 * GUI thread.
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

    // The cache key: MD5 of the url's directory path without scheme, host
    // and file name.
    static QString getMD5ForPath(const QString &url);
    // Splits url (see getMD5ForPath): returns the directory path between
    // host and file name; remoteDir gets scheme, host and that path,
    // slashFileName "/" and the file name.
    static QString
    trimRemotePathForCache(const QString &url, QString &remoteDir, QString &slashFileName);
    // Reads the folder's "done" record; true when it names an index page that
    // exists, given in indexPagePath.
    static bool isValidDocDir(const QString &folder, QString &indexPagePath);

private:
    WebPPTCacheManager();

    void loadStoreFromLocalIfNeeded();
    void updateCacheInfo(const QString &key, const QString &indexPagePath, const QString &cacheDir);
    void updataCacheDirVistTime(const QString &key);

    QMap<QString, WebPPTCacheEntry> m_entries;
    bool m_loaded = false;
    QString m_cacheRoot;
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
    // Acts on the next load only: set it before the cache's first use.
    static void setKeepLiveDays(int days);
};
