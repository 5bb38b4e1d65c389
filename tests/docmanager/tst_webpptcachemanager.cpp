#include "clientcontext.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "httpserver.h"
#include "utils/utility.h"
#include "ziparchives.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kCached = QStringLiteral("https://cdn.example/course/a/index.html");
const QString kBroken = QStringLiteral("https://cdn.example/course/b/index.html");
const QString kExpired = QStringLiteral("https://cdn.example/course/c/index.html");
const QString kThreeDaysOld = QStringLiteral("https://cdn.example/course/three/index.html");
const QString kFourDaysOld = QStringLiteral("https://cdn.example/course/four/index.html");

QString cacheRoot()
{
    return QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0)
           + QStringLiteral("/webppt");
}

// A courseware folder as a finished download leaves it; withIndex false
// leaves out the index page its record names.
QString makeEntry(const QString &url, bool withIndex)
{
    const QString entry = cacheRoot() + '/' + WebPPTCacheManager::getMD5ForPath(url);
    const QString docFolder = entry + QStringLiteral("/course");
    QDir().mkpath(docFolder + QStringLiteral("/png"));
    if (withIndex) {
        QFile index(docFolder + QStringLiteral("/index.html"));
        index.open(QIODevice::WriteOnly);
    }
    QFile done(entry + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    done.write(QJsonDocument(QJsonObject{{"indexfilename", "index.html"},
                                         {"dirpath", docFolder},
                                         {"remoteurl", url}})
                       .toJson());
    return entry;
}

// Sets the folder's last-read (and last-written) time that many days back.
bool age(const QString &folder, int days)
{
    const timespec old{QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch(), 0};
    const timespec times[2] = {old, old};
    return utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

QByteArray package()
{
    return ZipArchives::make({ZipArchives::file(QStringLiteral("index.html"), "<html>")});
}

} // namespace

/*
 * The courseware cache's lookups over real folders: the key of a URL, a
 * valid entry, a record without its page, and the expiry at the first look.
 */
class tst_WebPPTCacheManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void urlSplitsIntoKeyAndFile_data();
    void urlSplitsIntoKeyAndFile();
    void entriesOnDiskAreFound();
    void cachesOnceAndServesFromCache();
    void refusedAtOnce_data();
    void refusedAtOnce();
    void onlyOneTaskPerFolder();

private:
    QString m_expiredEntry;
    QString m_threeDaysOld;
    QString m_fourDaysOld;
    HttpServer m_http;
    ClientContext m_context;
};

void tst_WebPPTCacheManager::initTestCase()
{
    // The disk is read at the first lookup: everything lies there before,
    // and nothing of an earlier run.
    QDir(cacheRoot()).removeRecursively();
    makeEntry(kCached, true);
    makeEntry(kBroken, false);
    m_expiredEntry = makeEntry(kExpired, true);
    m_threeDaysOld = makeEntry(kThreeDaysOld, true);
    m_fourDaysOld = makeEntry(kFourDaysOld, true);
    QVERIFY(age(m_expiredEntry, 5));
    QVERIFY(age(m_threeDaysOld, 3));
    QVERIFY(age(m_fourDaysOld, 4));
    QVERIFY(m_http.listen());
    ClientContext::clientContext = &m_context;
    // The free space is measured on the data folder's volume, as a user's
    // home has it.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DataLocation)));
}

void tst_WebPPTCacheManager::urlSplitsIntoKeyAndFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("dirPath");
    QTest::addColumn<QString>("remoteDir");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("deep") << "https://h.example/a/b/c/f.html"
                          << "a/b/c"
                          << "https://h.example/a/b/c"
                          << "/f.html";
    QTest::newRow("other-host") << "http://other.example:8080/a/b/c/g.html"
                                << "a/b/c"
                                << "http://other.example/a/b/c"
                                << "/g.html";
    QTest::newRow("ipv6-host") << "http://[::1]:8080/a/f.html"
                               << "a"
                               << "http://[::1]/a"
                               << "/f.html";
    // The remote folder names the host alone; the package is still fetched
    // from the page's own port (cachesOnceAndServesFromCache).
    QTest::newRow("user-and-port") << "http://u:pw@h.example:81/a/f.html"
                                   << "a"
                                   << "http://h.example/a"
                                   << "/f.html";
    QTest::newRow("top") << "https://h.example/f.html"
                         << ""
                         << "https://h.example/"
                         << "/f.html";
}

void tst_WebPPTCacheManager::urlSplitsIntoKeyAndFile()
{
    QFETCH(QString, url);
    QFETCH(QString, dirPath);
    QFETCH(QString, remoteDir);
    QFETCH(QString, fileName);
    QString remote;
    QString slashFileName;
    QCOMPARE(WebPPTCacheManager::trimRemotePathForCache(url, remote, slashFileName), dirPath);
    QCOMPARE(remote, remoteDir);
    QCOMPARE(slashFileName, fileName);
    QCOMPARE(WebPPTCacheManager::getMD5ForPath(url), computeMD5(dirPath));
}

void tst_WebPPTCacheManager::entriesOnDiskAreFound()
{
    const QString docFolder = cacheRoot() + '/' + WebPPTCacheManager::getMD5ForPath(kCached)
                              + QStringLiteral("/course");
    QVERIFY(WebPPTCacheWrapper::isCached(kCached));
    // Another page of the same folder shares the entry; the same folder on
    // another site is another courseware.
    QVERIFY(WebPPTCacheWrapper::isCached(QStringLiteral("https://cdn.example/course/a/p2.html")));
    QVERIFY(!WebPPTCacheWrapper::isCached(
            QStringLiteral("https://mirror.example/course/a/index.html")));
    QVERIFY(!WebPPTCacheWrapper::isCached(
            QStringLiteral("http://cdn.example/course/a/index.html")));
    QCOMPARE(WebPPTCacheWrapper::getLocalCacheDirPath(kCached), docFolder);
    // A local file URL: "file://" and the absolute path.
    QCOMPARE(WebPPTCacheWrapper::getLocalCachePath(kCached),
             QStringLiteral("file://") + docFolder + QStringLiteral("/index.html"));
    QCOMPARE(QUrl(WebPPTCacheWrapper::getLocalCachePath(kCached)).toLocalFile(),
             docFolder + QStringLiteral("/index.html"));

    QVERIFY(!WebPPTCacheWrapper::isCached(kBroken));
    QVERIFY(WebPPTCacheWrapper::getLocalCacheDirPath(kBroken).isEmpty());
    QVERIFY(!WebPPTCacheWrapper::isCached(kExpired));
    QVERIFY(!QFileInfo::exists(m_expiredEntry));
    QVERIFY(WebPPTCacheWrapper::isCached(kThreeDaysOld));
    QVERIFY(!WebPPTCacheWrapper::isCached(kFourDaysOld));
    QVERIFY(!QFileInfo::exists(m_fourDaysOld));
    QVERIFY(QFile::exists(cacheRoot() + QStringLiteral("/introduction.txt")));
}

void tst_WebPPTCacheManager::cachesOnceAndServesFromCache()
{
    const QString url = m_http.url(QStringLiteral("/live/d/index.html")).toString();
    const QString key = WebPPTCacheManager::getMD5ForPath(url);
    m_http.route("/live/d/" + key + ".zip", 200, package(), "application/zip");
    WebPPTCacheManager *manager = WebPPTCacheManager::Instance();
    QSignalSpy done(manager, &WebPPTCacheManager::signal_cachedone);
    QVERIFY(!manager->isCached(url, false));

    int first = 0;
    manager->cachePPT(url, QString(), QStringLiteral("Lesson"), first);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst(), QVariantList({first, int(eCacheNoError)}));

    const QString page = cacheRoot() + '/' + key + QStringLiteral("/index.html");
    QVERIFY(manager->isCached(url, true));
    QCOMPARE(manager->getLocalCachePath(url), QUrl::fromLocalFile(page).toString());
    QCOMPARE(manager->getLocalCacheDirPath(url), cacheRoot() + '/' + key);
    int second = 0;
    manager->cachePPT(url, QString(), QStringLiteral("Lesson"), second);
    QCOMPARE(second, first + 1);
    QCOMPARE(done.takeFirst(), QVariantList({second, int(eCacheAlreadyCached)}));
    QCOMPARE(m_http.requests().size(), 1);
    // Same path on another host name: not this courseware.
    QString otherHost = url;
    otherHost.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
    QVERIFY(!manager->isCached(otherHost, false));
}

void tst_WebPPTCacheManager::refusedAtOnce_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("freeSpaceLimitMiB");
    QTest::addColumn<int>("error");
    QTest::newRow("no-file-name") << "https://cdn.example/course/e/" << QString()
                                  << int(eCachePathError);
    QTest::newRow("already-cached") << kCached << QString() << int(eCacheAlreadyCached);
    // More free space wanted than any disk has.
    QTest::newRow("too-little-disk-space")
            << "https://cdn.example/course/f/index.html" << QStringLiteral("999999999")
            << int(eCacheDiskSpaceNotEnough);
}

void tst_WebPPTCacheManager::refusedAtOnce()
{
    QFETCH(QString, url);
    QFETCH(QString, freeSpaceLimitMiB);
    QFETCH(int, error);
    m_context.setParameter(QStringLiteral("diskFreeSpaceWarningLimit"), freeSpaceLimitMiB);
    QSignalSpy done(WebPPTCacheManager::Instance(), &WebPPTCacheManager::signal_cachedone);
    int taskId = 0;
    WebPPTCacheManager::Instance()->cachePPT(url, QString(), QString(), taskId);
    QCOMPARE(done.size(), 1);
    m_context.setParameter(QStringLiteral("diskFreeSpaceWarningLimit"), QString());
    QCOMPARE(done.takeFirst(), QVariantList({taskId, error}));
}

void tst_WebPPTCacheManager::onlyOneTaskPerFolder()
{
    // Packages that never come: the tasks stay under way.
    m_http.setDeferredFallback([](const HttpServer::Request &, const HttpServer::Responder &) {});
    WebPPTCacheManager *manager = WebPPTCacheManager::Instance();
    QSignalSpy done(manager, &WebPPTCacheManager::signal_cachedone);
    QStringList remoteDirs;
    for (const char *folder : {"/slow/1", "/slow/2", "/slow/3"}) {
        const QString url = m_http.url(QLatin1String(folder) + "/index.html").toString();
        int taskId = 0;
        manager->cachePPT(url, QString(), QString(), taskId);
        QString remoteDir;
        QString fileName;
        WebPPTCacheManager::trimRemotePathForCache(url, remoteDir, fileName);
        QVERIFY(manager->isCacheInProcess(remoteDir));
        remoteDirs << remoteDir;
    }
    QVERIFY(done.isEmpty());

    // Another page of a folder under way, and the same folder on another
    // host name, which shares its cache folder.
    const QString samePage = m_http.url(QStringLiteral("/slow/1/p2.html")).toString();
    QString otherHost = m_http.url(QStringLiteral("/slow/1/index.html")).toString();
    otherHost.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
    for (const QString &again : {samePage, otherHost}) {
        int refused = 0;
        manager->cachePPT(again, QString(), QString(), refused);
        QCOMPARE(done.takeFirst(), QVariantList({refused, int(eCacheInProcess)}));
    }

    WebPPTCacheWrapper::stopAll();
    for (const QString &remoteDir : qAsConst(remoteDirs))
        QVERIFY(!manager->isCacheInProcess(remoteDir));
    QVERIFY(done.isEmpty());
    QVERIFY(!manager->isCached(samePage, false));
}

QTEST_GUILESS_MAIN(tst_WebPPTCacheManager)
#include "tst_webpptcachemanager.moc"
