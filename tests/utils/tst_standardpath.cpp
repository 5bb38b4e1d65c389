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
    void pictureFolderIsPrivate_data();
    void pictureFolderIsPrivate();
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
    m_home = TestEnvironment::ownHome();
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
}

void tst_StandardPath::pictureFolderIsPrivate_data()
{
    QTest::addColumn<QString>("before"); // what stands at the folder's place
    QTest::addColumn<bool>("usable");

    QTest::newRow("missing") << "" << true;
    // Made earlier with the default mode: closed to others now.
    QTest::newRow("open to others") << "folder 0755" << true;
    // Planted: it would lead our pictures, or a removal, elsewhere.
    QTest::newRow("link") << "link" << false;
    QTest::newRow("file") << "file" << false;
}

void tst_StandardPath::pictureFolderIsPrivate()
{
    QFETCH(QString, before);
    QFETCH(bool, usable);

    const QString folder = m_home + "/.cache/classdesk/picture";
    const QString elsewhere = m_home + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(m_home + "/.cache/classdesk"));
    if (before == "folder 0755") {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
    } else if (before == "link") {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (before == "file") {
        TestEnvironment::writeFile(folder, "x");
    }

    LogCapture log;
    QString path = "untouched";
    QCOMPARE(StandardPath::getCachedPicturePath(path), usable);
    if (!usable) {
        QCOMPARE(path, QString());
        QVERIFY(log.contains("create folder failed " + folder + "/"));
        // Nothing of what stood there was removed.
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(QFileInfo(elsewhere).isDir());
        return;
    }
    QCOMPARE(path, folder + "/");
    QVERIFY(QFileInfo(folder).isDir());
    const QFileDevice::Permissions owner
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions mode = QFileInfo(folder).permissions();
    QCOMPARE(mode & (owner | others), owner);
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
