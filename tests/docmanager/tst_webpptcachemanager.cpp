#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kCached = QStringLiteral("https://cdn.example/course/a/index.html");
const QString kBroken = QStringLiteral("https://cdn.example/course/b/index.html");
const QString kExpired = QStringLiteral("https://cdn.example/course/c/index.html");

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
    done.write(QJsonDocument(QJsonObject{{"indexfilename", "index.html"}, {"dirpath", docFolder}})
                       .toJson());
    return entry;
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

private:
    QString m_expiredEntry;
};

void tst_WebPPTCacheManager::initTestCase()
{
    // The disk is read at the first lookup: everything lies there before.
    makeEntry(kCached, true);
    makeEntry(kBroken, false);
    m_expiredEntry = makeEntry(kExpired, true);
    const timespec old{QDateTime::currentDateTime().addDays(-5).toSecsSinceEpoch(), 0};
    const timespec times[2] = {old, old};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(m_expiredEntry).constData(), times, 0), 0);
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
    // Another page of the same folder shares the entry.
    QVERIFY(WebPPTCacheWrapper::isCached(
            QStringLiteral("https://mirror.example/course/a/p2.html")));
    QCOMPARE(WebPPTCacheWrapper::getLocalCacheDirPath(kCached), docFolder);
    QCOMPARE(WebPPTCacheWrapper::getLocalCachePath(kCached),
             QStringLiteral("file:///") + docFolder + QStringLiteral("/index.html"));

    QVERIFY(!WebPPTCacheWrapper::isCached(kBroken));
    QVERIFY(WebPPTCacheWrapper::getLocalCacheDirPath(kBroken).isEmpty());
    QVERIFY(!WebPPTCacheWrapper::isCached(kExpired));
    QVERIFY(!QFileInfo::exists(m_expiredEntry));
    QVERIFY(QFile::exists(cacheRoot() + QStringLiteral("/introduction.txt")));
}

QTEST_GUILESS_MAIN(tst_WebPPTCacheManager)
#include "tst_webpptcachemanager.moc"
