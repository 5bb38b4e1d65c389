#include "clientcontext.h"
#include "logcapture.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/headview/luclassboardactionframe.h"
#include "view/mainwindow.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The screenshot button grabs the real screen: this runs on a display.
class tst_ActionFrameScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoClicksWriteTwoTimeStampedFiles();
    void missingDesktopShowsNoTip();

private:
    void click();

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LuClassBoardActionFrame> m_frame;
    QString m_desktop;
};

void tst_ActionFrameScreenshot::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Only ever inside the test's own home.
    QVERIFY(m_desktop.startsWith(QDir::homePath() + QLatin1Char('/')));
    QVERIFY(qEnvironmentVariable("CLASSDESK_TEST_ROOT").isEmpty()
            || QDir::homePath().startsWith(qEnvironmentVariable("CLASSDESK_TEST_ROOT")));
}

void tst_ActionFrameScreenshot::init()
{
    QDir(m_desktop).removeRecursively();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"student"})"));
    m_window = std::make_unique<MainWindow>();
    m_frame = std::make_unique<LuClassBoardActionFrame>();
    m_frame->setup();
    m_frame->setEnabled(true);
    m_frame->showActionFrame(true);
    m_frame->show();
}

void tst_ActionFrameScreenshot::cleanup()
{
    m_frame.reset();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_ActionFrameScreenshot::click()
{
    auto *button = m_frame->findChild<QToolButton *>(QStringLiteral("screenshot"));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_ActionFrameScreenshot::twoClicksWriteTwoTimeStampedFiles()
{
    QVERIFY(QDir().mkpath(m_desktop));
    DialogAnswerer answerer;
    ReportRecorder reports;

    click();
    click();

    // Each written file brings its own tip, once its task has finished.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 2, 30000);
    const QString tip = QStringLiteral("The screenshot has been saved to the desktop");
    QCOMPARE(answerer.texts(), (QStringList{tip, tip}));
    const QStringList files = QDir(m_desktop).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    const QRegularExpression name(QStringLiteral("^screenshot_\\d{17}\\.png$"));
    for (const QString &file : files) {
        QVERIFY2(name.match(file).hasMatch(), qPrintable(file));
        const QImage image(m_desktop + QLatin1Char('/') + file);
        QCOMPARE(image.size(), QGuiApplication::primaryScreen()->geometry().size());
    }
    QVERIFY(files.at(0) != files.at(1));
    QCOMPARE(reports.arguments("ReportUserOptWithParas").size(), 2);
}

void tst_ActionFrameScreenshot::missingDesktopShowsNoTip()
{
    DialogAnswerer answerer;
    LogCapture log;

    click();

    // The task has reported back once the pool is idle; its answer is then
    // waiting in the event queue.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
    QVERIFY(log.contains("screenshot: cannot create"));
    QCOMPARE(answerer.count(), 0);
    QVERIFY(!QDir(m_desktop).exists());
}

QTEST_MAIN(tst_ActionFrameScreenshot)
#include "tst_actionframescreenshot.moc"
