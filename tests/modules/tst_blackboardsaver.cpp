#include "testenvironment.h"

#include "modules/blackboardsaver/blackboardfiles.h"
#include "modules/blackboardsaver/blackboardsavemanager.h"
#include "utils/standardpath/standardpath.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Sets the last-read and last-written times of a file or folder (of a link
// itself, not its target).
bool setTimes(const QString &path, const QDateTime &read, const QDateTime &written)
{
    const timespec times[2] = {{read.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
           == 0;
}

bool setLastRead(const QString &path, const QDateTime &when)
{
    return setTimes(path, when, when);
}

bool writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

/*
 * The blackboard files: names made safe, the page-index file, the combined
 * picture, and the saver's clearing of old class caches in a real data
 * folder.
 */
class tst_BlackBoardSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pathComponentsStayOneComponent_data();
    void pathComponentsStayOneComponent();
    void lastExtensionOnly_data();
    void lastExtensionOnly();
    void jpgSuffixReplacesTheSuffixOnly_data();
    void jpgSuffixReplacesTheSuffixOnly();
    void pageIndexIsAQtList();
    void shortOrMissingPageIndex();
    void writingIsDrawnOverTheCourseware();
    void oldClassFoldersGo();

private:
    QString m_data;
};

void tst_BlackBoardSaver::init()
{
    qputenv("XDG_DATA_HOME",
            TestEnvironment::freshDir(QString::fromLatin1(QTest::currentTestFunction())).toUtf8());
    QVERIFY(StandardPath::getAppDataSubDir(QStringLiteral("blackboard_writing"), m_data));
}

void tst_BlackBoardSaver::cleanup()
{
    BlackBoardSaveManager::Destroy();
}

void tst_BlackBoardSaver::pathComponentsStayOneComponent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Algebra 7b"
                           << "Algebra 7b";
    QTest::newRow("unicode") << "代数课"
                             << "代数课";
    QTest::newRow("slashes") << "a/b\\c"
                             << "a_b_c";
    QTest::newRow("climbing") << "../../etc"
                              << "____etc";
    QTest::newRow("dots-run") << "a...b"
                              << "a_.b";
    QTest::newRow("leading-dots") << ".hidden"
                                  << "hidden";
    QTest::newRow("only-dot") << "."
                              << "";
    QTest::newRow("control") << QString("a\nb\tc") + QChar(0x7f) << "a_b_c_";
    QTest::newRow("inner-dot") << "deck.v2"
                               << "deck.v2";
}

void tst_BlackBoardSaver::pathComponentsStayOneComponent()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(blackboardfiles::safePathComponent(text), safe);
    QCOMPARE(blackboardfiles::safeFolderName(text), safe.isEmpty() ? QString("_") : safe);
}

void tst_BlackBoardSaver::lastExtensionOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("one") << "deck.pptx"
                         << "deck";
    QTest::newRow("several") << "my.deck.v2.pdf"
                             << "my.deck.v2";
    QTest::newRow("none") << "deck"
                          << "deck";
    QTest::newRow("leading") << ".deck"
                             << "";
}

void tst_BlackBoardSaver::lastExtensionOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(blackboardfiles::withoutLastExtension(name), stem);
}

void tst_BlackBoardSaver::jpgSuffixReplacesTheSuffixOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("jpg");
    QTest::newRow("page") << "/c/webppt/k/png/3.png"
                          << "/c/webppt/k/png/3.jpg";
    QTest::newRow("png-in-folder") << "/data/a.png/x.png"
                                   << "/data/a.png/x.jpg";
    QTest::newRow("no-suffix") << "/data/x"
                               << "/data/x.jpg";
}

void tst_BlackBoardSaver::jpgSuffixReplacesTheSuffixOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, jpg);
    QCOMPARE(blackboardfiles::withJpgSuffix(path), jpg);
}

void tst_BlackBoardSaver::pageIndexIsAQtList()
{
    const QString path = m_data + QStringLiteral("/data.txt");
    QVERIFY(blackboardfiles::writePageIndex(path, {4, 1, 9}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(),
             QByteArray("00000003"
                        "00000004"
                        "00000001"
                        "00000009"));
    file.close();
    QList<int> pages{7};
    QVERIFY(blackboardfiles::readPageIndex(path, pages));
    QCOMPARE(pages, (QList<int>{4, 1, 9}));
    // Replaced whole, not appended to.
    QVERIFY(blackboardfiles::writePageIndex(path, {2}));
    QVERIFY(blackboardfiles::readPageIndex(path, pages));
    QCOMPARE(pages, QList<int>{2});
}

void tst_BlackBoardSaver::shortOrMissingPageIndex()
{
    const QString path = m_data + QStringLiteral("/short.txt");
    // Says five pages, holds two.
    QVERIFY(writeFile(path,
                      QByteArray::fromHex("00000005"
                                          "00000002"
                                          "00000008")));
    QList<int> pages;
    QVERIFY(blackboardfiles::readPageIndex(path, pages));
    QCOMPARE(pages, (QList<int>{2, 8}));
    pages = {1};
    QVERIFY(!blackboardfiles::readPageIndex(m_data + QStringLiteral("/missing.txt"), pages));
    QVERIFY(pages.isEmpty());
    QVERIFY(!blackboardfiles::writePageIndex(m_data + QStringLiteral("/no/such/data.txt"), {1}));
}

void tst_BlackBoardSaver::writingIsDrawnOverTheCourseware()
{
    QPixmap courseware(40, 30);
    courseware.fill(Qt::blue);
    QPixmap writing(10, 10);
    writing.fill(Qt::transparent);
    QPainter(&writing).fillRect(0, 0, 5, 5, Qt::black);
    const QImage combined = blackboardfiles::drawWritingOver(courseware, writing).toImage();
    QCOMPARE(combined.size(), QSize(40, 30));
    QCOMPARE(combined.pixelColor(2, 2), QColor(Qt::black));
    QCOMPARE(combined.pixelColor(7, 7), QColor(Qt::blue));
    QCOMPARE(blackboardfiles::drawWritingOver(courseware, QPixmap()).toImage(),
             courseware.toImage());
}

void tst_BlackBoardSaver::oldClassFoldersGo()
{
    const QDateTime now = QDateTime::currentDateTime();
    QDir root(m_data);
    for (const char *name : {"read-3-days", "read-4-days", "hidden-inside", "fresh"})
        QVERIFY(root.mkpath(QLatin1String(name) + QStringLiteral("/doc/images")));
    QVERIFY(writeFile(root.filePath("read-4-days/doc/images/1.png")));
    QVERIFY(writeFile(root.filePath("hidden-inside/visible.txt")));
    QVERIFY(writeFile(root.filePath("hidden-inside/.hidden")));
    QVERIFY(writeFile(root.filePath("old-file.txt")));
    // Written yesterday, on a mount that no longer updates read times.
    QVERIFY(root.mkpath(QStringLiteral("written-lately")));
    QVERIFY(setTimes(root.filePath("written-lately"), now.addDays(-30), now.addDays(-1)));
    // An old link to a folder outside: neither it nor its target's contents go.
    const QString outside = TestEnvironment::freshDir(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));
    QVERIFY(setLastRead(outside, now.addDays(-30)));
    QVERIFY(QFile::link(outside, root.filePath("linked")));
    QVERIFY(setLastRead(root.filePath("linked"), now.addDays(-30)));
    QVERIFY(setLastRead(root.filePath("read-3-days"), now.addDays(-3)));
    QVERIFY(setLastRead(root.filePath("read-4-days"), now.addDays(-4)));
    QVERIFY(setLastRead(root.filePath("hidden-inside"), now.addDays(-30)));
    QVERIFY(setLastRead(root.filePath("old-file.txt"), now.addDays(-30)));

    BlackBoardSaveManager::Instance()->init();

    QVERIFY(root.exists("read-3-days/doc/images"));
    QVERIFY(!root.exists("read-4-days"));
    QVERIFY(root.exists("fresh"));
    QVERIFY(root.exists("old-file.txt"));
    QVERIFY(root.exists("written-lately"));
    QVERIFY(QFileInfo(root.filePath("linked")).isSymLink());
    QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
    // The hidden file keeps its folder; the rest of it went.
    QVERIFY(root.exists("hidden-inside/.hidden"));
    QVERIFY(!root.exists("hidden-inside/visible.txt"));
}

QTEST_MAIN(tst_BlackBoardSaver)
#include "tst_blackboardsaver.moc"
