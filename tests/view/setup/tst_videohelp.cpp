#include "uisupport.h"

#include "clientcontext.h"
#include "utils/standardpath/standardpath.h"
#include "view/setup/videohelp.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <memory>

namespace {

QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// The help icons and their one shared tip: the solution files they read,
// the tip's content and size, and when it closes.
class tst_VideoHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void solutionFiles_data();
    void solutionFiles();
    void givenSolutionsShowOnlyTheList();
    void tipStaysWhileThePointerIsOnIt();

private:
    // Hovers a fresh icon set up with these values; the tip it opened.
    QVideoHelpTip *hover(const QString &first, bool showHeadline, bool readFile);
    void writeSolutions(const QString &name, const QByteArray &content);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
};

void tst_VideoHelp::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVideoHelpTip::setHideCheckIntervalMs(30);
    QVERIFY(QDir().mkpath(StandardPath::getResourcePath() + "/res"));
}

void tst_VideoHelp::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(100, 100, 300, 200);
    m_window->show();
    QCursor::setPos(0, 0);
}

void tst_VideoHelp::cleanup()
{
    QVideoHelpTip::instance()->hide();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_VideoHelp::writeSolutions(const QString &name, const QByteArray &content)
{
    QFile file(StandardPath::getResourcePath() + "/res/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QVideoHelpTip *tst_VideoHelp::hover(const QString &first, bool showHeadline, bool readFile)
{
    auto *icon = new VideoHelp(m_window.get());
    icon->setGeometry(20, 60, 14, 14);
    icon->initData(first, QStringLiteral("Headline"), showHeadline, showHeadline, readFile);
    icon->show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(icon, &enter);
    return QVideoHelpTip::instance();
}

void tst_VideoHelp::solutionFiles_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("entries over lines")
            << "en"
            << "camera_solutions_en.txt" << QByteArray("a*\nb\nc*\n") << QStringList{"a", "b\nc"};
    QTest::newRow("Chinese file") << "ch"
                                  << "camera_solutions_ch.txt" << QByteArray("甲*\n乙*\n")
                                  << QStringList{"甲", "乙"};
    QTest::newRow("no marks") << "en"
                              << "camera_solutions_en.txt" << QByteArray("one\ntwo")
                              << QStringList{"one\ntwo"};
    QTest::newRow("line ends normalised")
            << "en"
            << "camera_solutions_en.txt" << QByteArray("a*\r\nb*\r\n") << QStringList{"a", "b"};
    QTest::newRow("up to a zero byte")
            << "en"
            << "camera_solutions_en.txt" << QByteArray("a*\nb\0c*\n", 9) << QStringList{"a", "b"};
    QTest::newRow("empty") << "en"
                           << "camera_solutions_en.txt" << QByteArray() << QStringList();
    QTest::newRow("missing") << "en"
                             << "" << QByteArray() << QStringList();
}

void tst_VideoHelp::solutionFiles()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, shown);
    for (const char *name : {"camera_solutions_en.txt", "camera_solutions_ch.txt"})
        QFile::remove(StandardPath::getResourcePath() + "/res/" + name);
    if (!file.isEmpty())
        writeSolutions(file, content);
    m_context->setParameter(QStringLiteral("language"), language);

    QVideoHelpTip *tip = hover(QStringLiteral("camera"), true, true);
    QVERIFY(tip->isVisible());
    QCOMPARE(entries(tip->findChild<QListWidget *>()), shown);
    // The headline and the closing hint show also without solutions.
    QCOMPARE(tip->findChild<QLabel *>("deviceNegativeEffectLabel")->text(), QString("Headline"));
    QVERIFY(tip->findChild<QLabel *>("deviceNegativeEffectLabel")->isVisible());
    QVERIFY(tip->findChild<QLabel *>("deviceHelpHintLabel")->isVisible());
}

void tst_VideoHelp::givenSolutionsShowOnlyTheList()
{
    const QString beauty = QStringLiteral("Support beauty function only when using the Main line");
    QVideoHelpTip *tip = hover(beauty, false, false);
    auto *list = tip->findChild<QListWidget *>();
    QCOMPARE(entries(list), QStringList{beauty});
    QVERIFY(!tip->findChild<QLabel *>("deviceNegativeEffectLabel")->isVisible());
    QVERIFY(!tip->findChild<QLabel *>("deviceHelpHintLabel")->isVisible());
    const QRect entry = list->visualItemRect(list->item(0));
    QCOMPARE(tip->size(), entry.size() + QSize(20, 20));
    // Beside the icon: 5 px right of and 35 px above its bottom-right corner.
    const QPoint corner = m_window->mapToGlobal(QRect(20, 60, 14, 14).bottomRight());
    QCOMPARE(tip->pos(), corner + QPoint(5, -35));
}

void tst_VideoHelp::tipStaysWhileThePointerIsOnIt()
{
    QVideoHelpTip *tip = hover(QStringLiteral("one*\ntwo*\n"), false, false);
    auto *icon = m_window->findChild<VideoHelp *>();
    QCursor::setPos(tip->geometry().center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(icon, &leave);
    QTest::qWait(150);
    QVERIFY(tip->isVisible());

    QCursor::setPos(0, 0);
    QTRY_VERIFY(!tip->isVisible());
}

QTEST_MAIN(tst_VideoHelp)
#include "tst_videohelp.moc"
