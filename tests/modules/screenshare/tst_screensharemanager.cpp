#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/zegoadapter/zegoscreencaptureadapter.h"
#include "clientcontext.h"
#include "modules/screenshare/screensharemanager.h"
#include "report/reportmanager/reportmanager.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"
#include "view/sharescreenview/screensharedialog.h"
#include "view/sharescreenview/screensharethumbnaibutton.h"

#include <zegokittest.h>

#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

/*
 * The teacher picks what to share from the screens and windows the engine's
 * screen capture finds on a real display, and the capture is pointed at the
 * choice.
 */
class tst_ScreenshareManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void picksFromTheDisplaysSources_data();
    void picksFromTheDisplaysSources();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_board;
};

void tst_ScreenshareManager::initTestCase()
{
    QVERIFY(UserStateStore::start());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->newScreenshareFlag = true;
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ScreenshareManager::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    ClientContext::clientContext = nullptr;
    UserStateStore::stop();
}

void tst_ScreenshareManager::init()
{
    ZegoKitTest::reset();
    m_mainWindow = std::make_unique<MainWindow>();
    // A window of ours for the capture to find on the display.
    m_board = std::make_unique<QWidget>();
    m_board->setWindowTitle(QStringLiteral("Class board"));
    m_board->setGeometry(40, 30, 150, 100);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
}

void tst_ScreenshareManager::cleanup()
{
    DialogBase::setModalHook({});
    m_board.reset();
    m_mainWindow.reset();
    ZegoKitTest::reset();
}

void tst_ScreenshareManager::picksFromTheDisplaysSources_data()
{
    QTest::addColumn<bool>("inShare");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("chosen");

    QTest::newRow("double click on the window") << false << "window" << true;
    QTest::newRow("the primary screen, started") << false << "start" << true;
    QTest::newRow("closed") << false << "close" << false;
    QTest::newRow("during a share, the window") << true << "window" << true;
    QTest::newRow("during a share, closed") << true << "close" << false;
}

void tst_ScreenshareManager::picksFromTheDisplaysSources()
{
    QFETCH(bool, inShare);
    QFETCH(QString, answer);
    QFETCH(bool, chosen);
    ZegoScreenCaptureAdapter capture(nullptr);
    capture.start();
    ZegoKitTest::takeJournal();
    const QString boardId = QString::number(m_board->winId());

    QStringList pictured;
    QRect pickerGeometry;
    DialogBase::setModalHook([&](QDialog *picker) {
        pickerGeometry = picker->geometry();
        const auto buttons = picker->findChildren<ScreenshareThumbnaiButton *>();
        for (const ScreenshareThumbnaiButton *button : buttons) {
            // Each source shows the picture the capture took of it.
            if (!button->findChild<QLabel *>("thumbnailImage")->pixmap(Qt::ReturnByValue).isNull())
                pictured.append(button->objectName());
        }
        if (answer == QLatin1String("window")) {
            QTest::mouseDClick(picker->findChild<ScreenshareThumbnaiButton *>("Class board"),
                               Qt::LeftButton);
        } else {
            const char *name = answer == QLatin1String("start") ? "screenshareStartButton"
                                                                : "screenshareCloseButton";
            picker->findChild<QToolButton *>(name)->click();
        }
    });
    ScreenshareManager manager;
    QCOMPARE(manager.selectDialog(m_mainWindow.get(), &capture, inShare), chosen);

    QVERIFY(pictured.contains(QStringLiteral("Class board")));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (inShare)
        QCOMPARE(pickerGeometry, screen);
    else
        QCOMPARE(pickerGeometry.size(), QSize(1012, 843)); // the 1920 x 1080 display
    const QStringList targets = ZegoKitTest::journalOf(
            {"zego_screencapture_set_target_window", "zego_screencapture_set_target_rect"});
    if (!chosen) {
        QVERIFY2(targets.isEmpty(), qPrintable(targets.join(' ')));
    } else if (answer == QLatin1String("window")) {
        QVERIFY2(targets.contains(
                         QStringLiteral("zego_screencapture_set_target_window(%1)").arg(boardId)),
                 qPrintable(targets.join(' ')));
    } else {
        // The primary screen comes first and is chosen unless another is.
        QVERIFY2(
                targets.last().endsWith(
                        QStringLiteral(", 0, 0, %1, %2)").arg(screen.width()).arg(screen.height())),
                qPrintable(targets.join(' ')));
    }
    capture.stop();
}

QTEST_MAIN(tst_ScreenshareManager)
#include "tst_screensharemanager.moc"
