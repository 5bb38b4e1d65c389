#include "clientcontext.h"
#include "logcapture.h"
#include "testenvironment.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QtTest>

class tst_FileUtility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fileType_data();
    void fileType();
    void readingAndReleasing();
    void copyingFiles();
    void copyingTrees();
    void listingAndEmptiness();
    void removing();
    void removingKeepsWhatLinksPointAt();
    void diskSpaceLimit_data();
    void diskSpaceLimit();
    void diskSpaceCheck();
    void exeName();

private:
    QString m_dir;
    ClientContext m_context;
};

void tst_FileUtility::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME")));
    ClientContext::clientContext = &m_context;
}

void tst_FileUtility::init()
{
    m_dir = TestEnvironment::freshDir("files");
}

void tst_FileUtility::cleanup()
{
    m_context.setParameter("diskFreeSpaceWarningLimit", QString());
    m_context.setParameter("imageHostName", QString());
    setDiskSpaceEnough(true);
}

void tst_FileUtility::fileType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("web-video-capitals-query") << "https://cdn.example.org/v/lesson.MP4?x=1" << 7;
    QTest::newRow("local-audio") << "/home/t/song.mp3" << 8;
    QTest::newRow("web-image-capitals") << "http://cdn.example.org/a/b.JPEG" << 6;
    QTest::newRow("web-image-query") << "https://cdn.example.org/a/b.png?w=100" << 5;
    QTest::newRow("web-page") << "https://example.org/page" << 5;
    QTest::newRow("local-png-capitals") << "/home/t/B.PNG" << 3;
    QTest::newRow("local-jpeg") << "/home/t/b.jpeg" << 0;
    QTest::newRow("slides") << "/home/t/deck.pptx" << 1;
    QTest::newRow("old-slides") << "deck.PPT" << 1;
    QTest::newRow("blank") << "page.blank" << 4;
    QTest::newRow("image-host") << "https://img.host.test/x/y.png" << 14;
    QTest::newRow("image-host-video") << "https://img.host.test/x/y.mp4" << 7;
    QTest::newRow("image-host-case") << "https://IMG.HOST.TEST/x/y.png" << 6;
    QTest::newRow("empty") << "" << 0;
}

void tst_FileUtility::fileType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    m_context.setParameter("imageHostName", "img.host.test");
    QCOMPARE(int(getFileType(text)), type);
}

void tst_FileUtility::readingAndReleasing()
{
    const QString text = QString::fromUtf8("课堂 line\nsecond");
    const QString path = TestEnvironment::writeFile(m_dir + "/a.txt", text.toUtf8());
    QCOMPARE(readFile(path), text);
    QCOMPARE(loadStyleSheet(path), text);
    QCOMPARE(readFile(m_dir + "/missing.txt"), QString());
    QCOMPARE(loadStyleSheet(m_dir + "/missing.txt"), QString());
    // Text stops at the first NUL byte.
    TestEnvironment::writeFile(m_dir + "/nul.txt", QByteArray("ab\0cd", 5));
    QCOMPARE(readFile(m_dir + "/nul.txt"), QString("ab"));

    const QString released = m_dir + "/released.txt";
    QVERIFY(releaseTextResourceFile(path, released));
    QCOMPARE(readFile(released), text);
    QVERIFY(!releaseTextResourceFile(QString(), released));
    QVERIFY(!releaseTextResourceFile(path, QString()));
    QVERIFY(!releaseTextResourceFile(m_dir + "/missing.txt", released));
    QVERIFY(!releaseTextResourceFile(path, m_dir + "/no/such/folder/x.txt"));
    // A full disk is a failure, not a written file.
    QVERIFY(!releaseTextResourceFile(path, "/dev/full"));
}

void tst_FileUtility::copyingFiles()
{
    const QString from = TestEnvironment::writeFile(m_dir + "/from.txt", "new");
    const QString to = TestEnvironment::writeFile(m_dir + "/to.txt", "old");

    QVERIFY(!copyFile(from, to, false));
    QCOMPARE(readFile(to), QString("old"));
    QVERIFY(copyFile(from, to, true));
    QCOMPARE(readFile(to), QString("new"));
    QVERIFY(!copyFile(m_dir + "/missing.txt", to, true));
    QCOMPARE(readFile(to), QString("new"));

    // Backslashes in the target are separators; the same file is not copied.
    QVERIFY(copyFileToPath(from, QString(from).replace(m_dir + "/", m_dir + "\\"), false));
    QCOMPARE(readFile(from), QString("new"));
    QVERIFY(copyFileToPath(from, m_dir + "\\copy.txt", false));
    QCOMPARE(readFile(m_dir + "/copy.txt"), QString("new"));
    QVERIFY(!copyFileToPath(m_dir + "/missing.txt", m_dir + "/x.txt", true));
}

void tst_FileUtility::copyingTrees()
{
    TestEnvironment::writeFile(m_dir + "/src/a.txt", "a");
    TestEnvironment::writeFile(m_dir + "/src/sub/b.txt", "b");
    TestEnvironment::writeFile(m_dir + "/src/.hidden", "h");
    const QString target = m_dir + "/deep/target";

    QVERIFY(copyDirectoryFiles(m_dir + "/src", target, false));
    QCOMPARE(readFile(target + "/a.txt"), QString("a"));
    QCOMPARE(readFile(target + "/sub/b.txt"), QString("b"));
    QVERIFY(!QFileInfo::exists(target + "/.hidden"));

    TestEnvironment::writeFile(m_dir + "/src/sub/b.txt", "b2");
    QVERIFY(!copyDirectoryFiles(m_dir + "/src", target, false));
    QCOMPARE(readFile(target + "/sub/b.txt"), QString("b"));
    QVERIFY(copyDirectoryFiles(m_dir + "/src", target, true));
    QCOMPARE(readFile(target + "/sub/b.txt"), QString("b2"));
}

void tst_FileUtility::listingAndEmptiness()
{
    QVERIFY(CheckAndMakeDir(m_dir + "/made"));
    QVERIFY(CheckAndMakeDir(m_dir + "/made"));
    QVERIFY(!CheckAndMakeDir(m_dir + "/no/parent"));
    QVERIFY(isFileExist(m_dir + "/made"));
    QVERIFY(!isFileExist(m_dir + "/nothing"));

    QDir().mkpath(m_dir + "/list/beta");
    QDir().mkpath(m_dir + "/list/Alpha");
    QDir().mkpath(m_dir + "/list/.hidden");
    TestEnvironment::writeFile(m_dir + "/list/file.txt", "x");
    QCOMPARE(listSubDir(m_dir + "/list"), QStringList({"Alpha", "beta"}));
    QCOMPARE(listSubDir(m_dir + "/list/file.txt"), QStringList());
    QCOMPARE(listSubDir(QString()), QStringList());

    QVERIFY(isDirEmpty(QString(), false));
    QVERIFY(isDirEmpty(m_dir + "/missing", false));
    QVERIFY(isDirEmpty(m_dir + "/made", false));
    QDir().mkpath(m_dir + "/holder/empty-sub");
    QVERIFY(!isDirEmpty(m_dir + "/holder", false));
    QVERIFY(isDirEmpty(m_dir + "/holder", true));
    TestEnvironment::writeFile(m_dir + "/holder/.hidden", "h");
    QVERIFY(isDirEmpty(m_dir + "/holder", true));
    TestEnvironment::writeFile(m_dir + "/holder/visible", "v");
    QVERIFY(!isDirEmpty(m_dir + "/holder", true));
}

void tst_FileUtility::removing()
{
    QVERIFY(!deleteFile(QString()));
    QVERIFY(deleteFile(TestEnvironment::writeFile(m_dir + "/f.txt", "x")));
    QVERIFY(!deleteFile(m_dir + "/f.txt"));

    TestEnvironment::writeFile(m_dir + "/keep/a.txt", "a");
    TestEnvironment::writeFile(m_dir + "/keep/sub/b.txt", "b");
    removeFileInDir(m_dir + "/keep");
    QVERIFY(QFileInfo(m_dir + "/keep/sub").isDir());
    QVERIFY(isDirEmpty(m_dir + "/keep", true));

    QVERIFY(!deleteDir(QString()));
    QVERIFY(deleteDir(m_dir + "/missing"));
    TestEnvironment::writeFile(m_dir + "/tree/sub/b.txt", "b");
    QVERIFY(deleteDir(m_dir + "/tree"));
    QVERIFY(!QFileInfo::exists(m_dir + "/tree"));
    // A hidden file is left alone, so its folder stays.
    TestEnvironment::writeFile(m_dir + "/hidden/.h", "h");
    TestEnvironment::writeFile(m_dir + "/hidden/v", "v");
    QVERIFY(!deleteDir(m_dir + "/hidden"));
    QVERIFY(QFileInfo::exists(m_dir + "/hidden/.h"));
    QVERIFY(!QFileInfo::exists(m_dir + "/hidden/v"));

    // removeDir also takes the parents that it leaves empty.
    TestEnvironment::writeFile(m_dir + "/outer/keep.txt", "k");
    TestEnvironment::writeFile(m_dir + "/outer/p/q/r/x.txt", "x");
    QVERIFY(removeDir(m_dir + "/outer/p/q/r"));
    QVERIFY(!QFileInfo::exists(m_dir + "/outer/p"));
    QVERIFY(QFileInfo::exists(m_dir + "/outer/keep.txt"));
    QVERIFY(!removeDir(QString()));
    QVERIFY(removeDir(m_dir + "/missing"));
}

void tst_FileUtility::removingKeepsWhatLinksPointAt()
{
    const QString precious = TestEnvironment::writeFile(m_dir + "/precious/data.txt", "keep");
    TestEnvironment::writeFile(m_dir + "/victim/own.txt", "x");
    QVERIFY(QFile::link(m_dir + "/precious", m_dir + "/victim/link"));

    QVERIFY(deleteDir(m_dir + "/victim"));
    QVERIFY(!QFileInfo::exists(m_dir + "/victim"));
    QCOMPARE(readFile(precious), QString("keep"));

    TestEnvironment::writeFile(m_dir + "/victim2/own.txt", "x");
    QVERIFY(QFile::link(m_dir + "/precious", m_dir + "/victim2/link"));
    removeFileInDir(m_dir + "/victim2");
    QCOMPARE(readFile(precious), QString("keep"));
}

void tst_FileUtility::diskSpaceLimit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("absent") << QString() << qint64(2048);
    QTest::newRow("zero") << "0" << qint64(2048);
    QTest::newRow("not-a-number") << "abc" << qint64(2048);
    QTest::newRow("given") << "4096" << qint64(4096);
    QTest::newRow("large") << "8589934592" << qint64(8589934592);
}

void tst_FileUtility::diskSpaceLimit()
{
    QFETCH(QString, value);
    QFETCH(qint64, limit);
    m_context.setParameter("diskFreeSpaceWarningLimit", value);
    QCOMPARE(getDiskFreeSpaceWarningLimit(), limit);
}

void tst_FileUtility::diskSpaceCheck()
{
    QString data;
    QVERIFY(StandardPath::getAppDataDir(data));
    const quint64 freeMiB = getDiskFreeSpace(data);
    QVERIFY(freeMiB > 0);
    QCOMPARE(getDiskFreeSpace(m_dir + "/no/such/path"), quint64(0));

    // A limit above what is free clears the flag; a limit met sets it again.
    LogCapture log;
    m_context.setParameter("diskFreeSpaceWarningLimit", QString::number(freeMiB + 1024));
    QVERIFY(!checkAppDataDirDiskSpaceEnough());
    QVERIFY(!isDiskSpaceEnough());
    QVERIFY(log.contains("disk space free(appdata dirpath):"));

    m_context.setParameter("diskFreeSpaceWarningLimit", "1");
    QVERIFY(checkAppDataDirDiskSpaceEnough());
    QVERIFY(isDiskSpaceEnough());
}

void tst_FileUtility::exeName()
{
    QCOMPARE(getAppExeName(), QString("tst_fileutility"));
}

QTEST_GUILESS_MAIN(tst_FileUtility)
#include "tst_fileutility.moc"
