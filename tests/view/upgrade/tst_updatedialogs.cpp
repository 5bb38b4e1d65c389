#include "clientcontext.h"
#include "logcapture.h"
#include "model/runtimestate.h"
#include "uisupport.h"
#include "utils/sparkle/sparkleupdater.h"
#include "utils/utility.h"
#include "view/checkupdate/checkupdatedialog.h"
#include "view/checkupdate/forceupdatedialog.h"
#include "view/mainwindow.h"
#include "view/upgrade/upgrademac.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The update manager's platform part (the feed parameters, the once-per-run
// silent check) and the two update dialogs. The steps run in order: the
// once-per-run flag belongs to the process.
class tst_UpdateDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void emptySchemeLeavesTheUpdaterAlone();
    void feedThatIsNoAddressIsRefused_data();
    void feedThatIsNoAddressIsRefused();
    void updateOrvaneRunsOnceUntilAClassRoom();
    void offerLayout_data();
    void offerLayout();
    void buttonsSignal_data();
    void buttonsSignal();
    void onlyAPressedButtonLetsItClose();
    void execNeedsTheMainWindow();
    void forcedUpdateCoverAsks();

private:
    ClientContext m_context;
};

void tst_UpdateDialogs::initTestCase()
{
    ClientContext::clientContext = &m_context;
    loadShippedUiTables("en");
    UpgradeMac::autoCheckDelayMs = 0;
}

void tst_UpdateDialogs::emptySchemeLeavesTheUpdaterAlone()
{
    m_context.setParameter("SUFeedURL", "https://127.0.0.1:9/appcast.xml");
    g_is_lightweight = false;
    LogCapture log;
    UpgradeMac upgrade;
    QVERIFY(!SparkleUpdater::sparkleUpdater);
    QVERIFY(!g_is_lightweight);
    QVERIFY(!log.contains("feedUrl"));
}

void tst_UpdateDialogs::feedThatIsNoAddressIsRefused_data()
{
    QTest::addColumn<QString>("feed");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "not a feed";
    QTest::newRow("no-host") << "appcast.xml";
}

void tst_UpdateDialogs::feedThatIsNoAddressIsRefused()
{
    QFETCH(QString, feed);
    m_context.setParameter("scheme", "orvane");
    m_context.setParameter("SUFeedURL", feed);
    g_is_lightweight = false;
    LogCapture log;
    UpgradeMac upgrade;
    QVERIFY(log.contains("error:UpgradeMac feedUrl:not config" + feed));
    QVERIFY(g_is_lightweight);
    // Every call may run in full here; none starts a check.
    m_context.runTimeState->enteredRoom = true;
    upgrade.updateOrvane();
    QVERIFY(log.contains("error:feedUrl:not config" + feed));
    QTest::qWait(0);
    QVERIFY(!log.contains("update failed"));
    m_context.runTimeState->enteredRoom = false;
}

void tst_UpdateDialogs::updateOrvaneRunsOnceUntilAClassRoom()
{
    m_context.setParameter("SUFeedURL", "https://127.0.0.1:9/appcast.xml");
    UpgradeMac upgrade;
    LogCapture log;
    upgrade.updateOrvane();
    QCOMPARE(log.count("updateOrvane only call once"), 1);
    QCOMPARE(log.count("updateOrvane start"), 0);
    m_context.runTimeState->enteredRoom = true;
    upgrade.updateOrvane();
    QCOMPARE(log.count("updateOrvane start"), 1);
    QVERIFY(log.contains("feedUrl:https://127.0.0.1:9/appcast.xml"));
    QCOMPARE(SparkleUpdater::instance()->getFeedUrl(), QString("https://127.0.0.1:9/appcast.xml"));
    // The silent check follows on the timer.
    QTRY_COMPARE(SparkleUpdater::instance()->getUpdateState(), SparkleUpdater::CheckingUpdate);
    m_context.runTimeState->enteredRoom = false;
}

void tst_UpdateDialogs::offerLayout_data()
{
    QTest::addColumn<bool>("hasUpdate");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mainText");
    QTest::addColumn<int>("mainWidth");

    QTest::newRow("optional-update")
            << true << true << QSize(310, 274) << "Has detected a newer version"
            << "Update Now" << 130;
    QTest::newRow("forced-update")
            << true << false << QSize(310, 274) << "Has detected a newer version"
            << "Update Now" << 270;
    QTest::newRow("latest-with-second")
            << false << true << QSize(310, 180) << "Congratulations,the version is\r\nthe latest"
            << "Ok" << 130;
    QTest::newRow("latest") << false << false << QSize(310, 180)
                            << "Congratulations,the version is\r\nthe latest"
                            << "Ok" << 270;
}

void tst_UpdateDialogs::offerLayout()
{
    QFETCH(bool, hasUpdate);
    QFETCH(bool, second);
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QFETCH(QString, mainText);
    QFETCH(int, mainWidth);
    QWidget parent;
    parent.resize(1000, 700);
    CheckUpdateDialog dialog(hasUpdate, second, &parent);
    dialog.setUpdateInfoText("Faster start");
    QCOMPARE(dialog.size(), size);
    QCOMPARE(dialog.findChild<QLabel *>("titleLabel")->text(), title);
    auto *main = dialog.findChild<QPushButton *>("mainButton");
    QCOMPARE(main->text(), mainText);
    QCOMPARE(main->size(), QSize(mainWidth, 40));
    auto *secondButton = dialog.findChild<QPushButton *>("secondButton");
    QCOMPARE(bool(secondButton), second);
    if (secondButton)
        QCOMPARE(secondButton->text(), QString("Cancel"));
    QCOMPARE(bool(dialog.findChild<QWidget *>("notesView")), hasUpdate);
    QCOMPARE(dialog.pos(),
             parent.mapToGlobal(QPoint((1000 - 310) / 2 + 1, (700 - size.height()) / 2)));
}

void tst_UpdateDialogs::buttonsSignal_data()
{
    QTest::addColumn<bool>("hasUpdate");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("optional-accepted") << true << true << "mainButton"
                                       << "accept" << true;
    QTest::newRow("forced-accepted") << true << false << "mainButton"
                                     << "accept" << false;
    QTest::newRow("latest-ok") << false << true << "mainButton"
                               << "noUpdate" << false;
    QTest::newRow("rejected") << true << true << "secondButton"
                              << "reject" << false;
}

void tst_UpdateDialogs::buttonsSignal()
{
    QFETCH(bool, hasUpdate);
    QFETCH(bool, second);
    QFETCH(QString, button);
    QFETCH(QString, signal);
    QFETCH(bool, accepted);
    QWidget parent;
    CheckUpdateDialog dialog(hasUpdate, second, &parent);
    QSignalSpy accept(&dialog, &CheckUpdateDialog::acceptUpdate);
    QSignalSpy reject(&dialog, &CheckUpdateDialog::rejectUpdate);
    QSignalSpy noUpdate(&dialog, &CheckUpdateDialog::noUpdate);
    QTest::mousePress(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(accept.count(), signal == "accept" ? 1 : 0);
    QCOMPARE(reject.count(), signal == "reject" ? 1 : 0);
    QCOMPARE(noUpdate.count(), signal == "noUpdate" ? 1 : 0);
    if (!accept.isEmpty())
        QCOMPARE(accept.first().first().toBool(), accepted);
}

void tst_UpdateDialogs::onlyAPressedButtonLetsItClose()
{
    QWidget parent;
    CheckUpdateDialog dialog(false, true, &parent);
    QSignalSpy noUpdate(&dialog, &CheckUpdateDialog::noUpdate);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(noUpdate.count(), 0);
    QTest::mousePress(dialog.findChild<QPushButton *>("mainButton"), Qt::LeftButton);
    QCOMPARE(noUpdate.count(), 1);
    QVERIFY(dialog.close());
}

void tst_UpdateDialogs::execNeedsTheMainWindow()
{
    QWidget parent;
    {
        CheckUpdateDialog dialog(true, true, &parent);
        QCOMPARE(dialog.exec(), 0);
    }
    MainWindow mainWindow;
    QWidget other;
    mainWindow.onDialogShown(&other);
    CheckUpdateDialog refused(true, true, &parent);
    QCOMPARE(refused.exec(), 0);
    mainWindow.onDialogShown(nullptr);

    CheckUpdateDialog dialog(true, true, &parent);
    QWidget *tracked = nullptr;
    DialogAnswerer answerer([&](QDialog *shown) {
        tracked = mainWindow.shownDialog();
        QTest::mousePress(shown->findChild<QPushButton *>("secondButton"), Qt::LeftButton);
        shown->done(QDialog::Rejected);
    });
    dialog.exec();
    QCOMPARE(tracked, &dialog);
    QCOMPARE(mainWindow.shownDialog(), nullptr);
}

void tst_UpdateDialogs::forcedUpdateCoverAsks()
{
    QWidget page;
    ForceUpdateDialog cover(&page);
    QCOMPARE(cover.findChild<QLabel *>()->text(), QString("Please update"));
    QCOMPARE(cover.findChild<QLabel *>()->geometry(), QRect(486, 386, 108, 25));
}

QTEST_MAIN(tst_UpdateDialogs)
#include "tst_updatedialogs.moc"
