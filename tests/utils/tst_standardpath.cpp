#include "logcapture.h"
#include "testenvironment.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QtTest>

class tst_StandardPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void dataFolderAndTrailingSlashes();
    void subFolderIsCreatedOnceWithItsParents();
    void dataFolderNeedsItsParent();
    void desktopIsNeverCreated();
    void fixedLocations();

private:
    QString m_home;
};

void tst_StandardPath::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    m_home = qEnvironmentVariable("HOME");
    QVERIFY(m_home.startsWith(TestEnvironment::root()));
}

void tst_StandardPath::init()
{
    // A fresh home with the XDG folders a desktop session has, data folder missing.
    QDir(m_home).removeRecursively();
    QVERIFY(QDir().mkpath(m_home + "/.local/share"));
    QVERIFY(QDir().mkpath(m_home + "/.config"));
    QVERIFY(QDir().mkpath(m_home + "/.cache"));
}

void tst_StandardPath::dataFolderAndTrailingSlashes()
{
    const QString data = m_home + "/.local/share/classdesk";
    QString path;
    QVERIFY(StandardPath::getAppDataDir(path));
    QCOMPARE(path, data);
    QVERIFY(QFileInfo(data).isDir());

    QVERIFY(StandardPath::getOurTempPath(path));
    QCOMPARE(path, data + "/");

    QVERIFY(StandardPath::getCachedPicturePath(path));
    QCOMPARE(path, data + "/picture/");
    QVERIFY(QFileInfo(path).isDir());
}

void tst_StandardPath::subFolderIsCreatedOnceWithItsParents()
{
    const QString data = m_home + "/.local/share/classdesk";
    LogCapture log;
    QString path;
    QVERIFY(StandardPath::getAppDataSubDir("media", path));
    QCOMPARE(path, data + "/media");
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(StandardPath::getAppDataSubDir("media", path));
    QCOMPARE(log.count("create dir sucess:" + data + "/media"), 1);

    QVERIFY(StandardPath::getAppDataSubDir("a/b/c/", path));
    QCOMPARE(path, data + "/a/b/c/");
    QVERIFY(QFileInfo(data + "/a/b/c").isDir());
}

void tst_StandardPath::dataFolderNeedsItsParent()
{
    // The data folder is made one level deep only, as the platform's own
    // folders are expected to exist.
    QVERIFY(QDir(m_home + "/.local").removeRecursively());
    LogCapture log;
    QString path = "untouched";
    QVERIFY(!StandardPath::getAppDataSubDir("media", path));
    QCOMPARE(path, QString("untouched"));
    QVERIFY(log.contains("create-DataLocation-dir-failed-" + m_home + "/.local/share/classdesk"));

    QVERIFY(!StandardPath::getAppDataDir(path));
    QCOMPARE(path, m_home + "/.local/share/classdesk");
    // The temporary folder is made with all its parents.
    QVERIFY(StandardPath::getOurTempPath(path));
    QVERIFY(QFileInfo(path).isDir());
}

void tst_StandardPath::desktopIsNeverCreated()
{
    QString path;
    QVERIFY(!StandardPath::getDesktopPath(path));
    QCOMPARE(path, m_home + "/Desktop/");
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(StandardPath::getDesktopPath(), m_home + "/Desktop");
    QCOMPARE(StandardPath::getDesktop(), m_home + "/Desktop");

    QVERIFY(QDir().mkpath(m_home + "/Desktop"));
    QVERIFY(StandardPath::getDesktopPath(path));
}

void tst_StandardPath::fixedLocations()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    QCOMPARE(StandardPath::getResourcePath(), QFileInfo(exeFolder).path() + "/Resources");
    QCOMPARE(StandardPath::getWebCachePath(), m_home + "/.cache/");
    QCOMPARE(getAppDataDir(), m_home + "/.config/classdesk");
    QCOMPARE(getAppCacheDir(), m_home + "/.cache/classdesk");
    QVERIFY(!QFileInfo::exists(getAppDataDir()));
}

QTEST_GUILESS_MAIN(tst_StandardPath)
#include "tst_standardpath.moc"
