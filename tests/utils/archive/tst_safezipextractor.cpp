#include "testenvironment.h"
#include "utils/archive/safezipextractor.h"
#include "ziparchives.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using ZipArchives::Entry;
using ZipArchives::Kind;

Q_DECLARE_METATYPE(QList<ZipArchives::Entry>)
Q_DECLARE_METATYPE(SafeZipExtractor::Limits)

/*
 * Unpacking archives from outside into one folder: what a well-formed
 * package gives, and that a hostile or broken one writes nothing, neither
 * outside the folder nor inside it.
 */
class tst_SafeZipExtractor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unpacksFilesAndFolders();
    void refusesHostileArchive_data();
    void refusesHostileArchive();
    void brokenArchiveLeavesNothing_data();
    void brokenArchiveLeavesNothing();
    void linkAlreadyInTheFolderIsNotFollowed();
    void cancelStopsAndCleansUp();

private:
    // Every path below the folder, relative to it.
    static QStringList contents(const QString &folder);

    QString m_outside; // beside the target: nothing may appear here
    QString m_target;
};

void tst_SafeZipExtractor::init()
{
    const QString root = TestEnvironment::freshDir(QStringLiteral("extract"));
    m_outside = root + QStringLiteral("/outside");
    m_target = root + QStringLiteral("/outside/target");
    QDir().mkpath(m_target);
}

QStringList tst_SafeZipExtractor::contents(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder,
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

void tst_SafeZipExtractor::unpacksFilesAndFolders()
{
    const QString archive = ZipArchives::write(
            m_outside + QStringLiteral("/good.zip"),
            {{QStringLiteral("course/"), {}, Kind::Folder},
             ZipArchives::file(QStringLiteral("course/index.html"), "<html>"),
             ZipArchives::file(QStringLiteral("course/png/1.png"), QByteArray(5000, 'p')),
             ZipArchives::file(QStringLiteral("./top.txt"), "top"),
             ZipArchives::file(QStringLiteral("win\\style.css"), "css"),
             ZipArchives::file(QStringLiteral("课件/第一页.html"), "page"),
             {QStringLiteral("empty/"), {}, Kind::Folder}});

    const SafeZipExtractor::Result result = SafeZipExtractor().extract(archive, m_target);

    QVERIFY2(result.ok(), qPrintable(result.error));
    const QString target = QDir(m_target).absolutePath();
    QCOMPARE(result.files,
             QStringList({target + "/course/index.html",
                          target + "/course/png/1.png",
                          target + "/top.txt",
                          target + "/win/style.css",
                          target + QStringLiteral("/课件/第一页.html")}));
    QCOMPARE(TestEnvironment::readFile(m_target + "/course/index.html"), QByteArray("<html>"));
    QCOMPARE(TestEnvironment::readFile(m_target + "/course/png/1.png"), QByteArray(5000, 'p'));
    QVERIFY(QFileInfo(m_target + "/empty").isDir());

    // Unpacking again over the first copy replaces it.
    QVERIFY(SafeZipExtractor().extract(archive, m_target).ok());
    QCOMPARE(TestEnvironment::readFile(m_target + "/top.txt"), QByteArray("top"));
}

void tst_SafeZipExtractor::refusesHostileArchive_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<SafeZipExtractor::Limits>("limits");

    // Each hostile entry comes after a harmless one, which is not written
    // either: the whole archive is checked first.
    const Entry harmless = ZipArchives::file(QStringLiteral("index.html"), "<html>");
    const Entry escapes = ZipArchives::file(QStringLiteral("../escaped.txt"), "x");
    const SafeZipExtractor::Limits defaults;
    SafeZipExtractor::Limits fewEntries;
    fewEntries.maxEntries = 3;
    SafeZipExtractor::Limits fewBytes;
    fewBytes.maxTotalBytes = 1000;

    QTest::newRow("dot-dot") << QList<Entry>{harmless, escapes} << defaults;
    QTest::newRow("dot-dot-inside-path")
            << QList<Entry>{harmless, ZipArchives::file("a/b/../../../escaped.txt", "x")}
            << defaults;
    QTest::newRow("dot-dot-backslash")
            << QList<Entry>{harmless, ZipArchives::file("a\\..\\..\\escaped.txt", "x")} << defaults;
    QTest::newRow("absolute") << QList<Entry>{
            harmless,
            ZipArchives::file(
                    TestEnvironment::root() + "/extract/outside/escaped.txt",
                    "x")} << defaults;
    QTest::newRow("drive") << QList<Entry>{harmless, ZipArchives::file("C:/escaped.txt", "x")}
                           << defaults;
    // A link to the folder above, then a file written through it.
    QTest::newRow("link-then-file-through-it")
            << QList<Entry>{harmless,
                            {QStringLiteral("up"), QByteArray(".."), Kind::Link},
                            ZipArchives::file(QStringLiteral("up/escaped.txt"), "x")}
            << defaults;
    QTest::newRow("link-alone") << QList<Entry>{harmless, {"page.html", "/etc/passwd", Kind::Link}}
                                << defaults;
    QTest::newRow("too-many-entries") << QList<Entry>{harmless,
                                                      ZipArchives::file("b", "b"),
                                                      ZipArchives::file("c", "c"),
                                                      ZipArchives::file("d", "d")}
                                      << fewEntries;
    QTest::newRow("too-many-bytes")
            << QList<Entry>{harmless, ZipArchives::file("big.bin", QByteArray(2000, 'b'))}
            << fewBytes;
    // Two mebibytes of zeros pack to a few kibibytes: a bomb's ratio.
    QTest::newRow("packed-too-tightly")
            << QList<Entry>{harmless, ZipArchives::file("zeros.bin", QByteArray(2 << 20, '\0'))}
            << defaults;
    // Each under the size checked alone, twenty mebibytes together.
    QList<Entry> manySmall{harmless};
    for (int i = 0; i < 40; ++i)
        manySmall << ZipArchives::file(QStringLiteral("zeros%1.bin").arg(i),
                                       QByteArray(512 << 10, '\0'));
    QTest::newRow("small-entries-packed-too-tightly") << manySmall << defaults;
    QTest::newRow("file-used-as-folder")
            << QList<Entry>{harmless, ZipArchives::file("index.html/x", "x")} << defaults;
    QTest::newRow("same-path-twice") << QList<Entry>{harmless, harmless} << defaults;
}

void tst_SafeZipExtractor::refusesHostileArchive()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(SafeZipExtractor::Limits, limits);
    QBuffer archive;
    archive.setData(ZipArchives::make(entries));
    QVERIFY(archive.size() > 0);

    const SafeZipExtractor::Result result = SafeZipExtractor(limits).extract(&archive, m_target);

    QVERIFY(!result.ok());
    QVERIFY(result.files.isEmpty());
    QCOMPARE(contents(m_outside), QStringList{"target"});
}

void tst_SafeZipExtractor::brokenArchiveLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("archive");

    // Stored entries, so that the second one's bytes can be found and spoilt
    // while the archive's directory stays readable.
    const QByteArray second(4000, 's');
    const QByteArray whole = ZipArchives::make(
            {{QStringLiteral("first.txt"), QByteArray(4000, 'f'), Kind::File, true},
             {QStringLiteral("dir/second.txt"), second, Kind::File, true}});
    QByteArray spoilt = whole;
    spoilt[whole.indexOf(second) + 100] = 'X';

    QTest::newRow("second-entry-corrupt") << spoilt;
    QTest::newRow("cut-in-half") << whole.left(whole.size() / 2);
    QTest::newRow("directory-cut-off") << whole.left(whole.size() - 10);
    QTest::newRow("not-a-zip") << QByteArray("<html>not a package</html>");
    QTest::newRow("empty-file") << QByteArray();
}

void tst_SafeZipExtractor::brokenArchiveLeavesNothing()
{
    QFETCH(QByteArray, archive);
    const QString path = TestEnvironment::writeFile(m_outside + "/broken.zip", archive);

    const SafeZipExtractor::Result result = SafeZipExtractor().extract(path, m_target);

    QVERIFY(!result.ok());
    QVERIFY(result.files.isEmpty());
    QVERIFY(contents(m_target).isEmpty());
}

void tst_SafeZipExtractor::linkAlreadyInTheFolderIsNotFollowed()
{
    QDir().mkpath(m_target);
    QVERIFY(QFile::link(m_outside, m_target + "/up"));
    QBuffer archive;
    archive.setData(ZipArchives::make({ZipArchives::file("up/escaped.txt", "x")}));

    const SafeZipExtractor::Result result = SafeZipExtractor().extract(&archive, m_target);

    QVERIFY(!result.ok());
    QCOMPARE(contents(m_outside), QStringList({"target", "target/up"}));
}

void tst_SafeZipExtractor::cancelStopsAndCleansUp()
{
    QBuffer archive;
    archive.setData(ZipArchives::make({ZipArchives::file("a/1.txt", "1")}));
    SafeZipExtractor extractor;
    extractor.setCancelFlag(std::make_shared<std::atomic_bool>(true));

    const SafeZipExtractor::Result result = extractor.extract(&archive, m_target);

    QVERIFY(!result.ok());
    QVERIFY(contents(m_target).isEmpty());
}

QTEST_GUILESS_MAIN(tst_SafeZipExtractor)
#include "tst_safezipextractor.moc"
