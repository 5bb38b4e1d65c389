#include "settingsfixture.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "setup/setupmanager.h"
#include "view/mainwindow.h"
#include "view/setup/commview.h"
#include "view/setup/dragbase.h"
#include "view/setup/setupdlg.h"
#include "view/setup/videotestview.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString kSetPath = QStringLiteral("/client/set/teacher/config");
const int kReplyMs = 10000;

// The page buttons from the top of the column.
QStringList pageButtons(SetupDlg *dialog)
{
    QStringList names;
    QLayout *column = dialog->findChild<QWidget *>(QStringLiteral("setupdlg_left"))->layout();
    for (int i = 0; i < column->count(); ++i)
        if (QWidget *button = column->itemAt(i)->widget())
            names << button->objectName();
    return names;
}

QPushButton *button(SetupDlg *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

QWidget *currentPage(SetupDlg *dialog)
{
    return dialog->findChild<QStackedWidget *>(QStringLiteral("rightstack"))->currentWidget();
}

} // namespace

// The settings dialog: its page set, its modal runs and what closing it ends,
// the automatic-reward page and the dragging of the window.
class tst_SetupDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void pageSetByRoleAndClass_data();
    void pageSetByRoleAndClass();
    void everyShowingOpensOnTheVideoPage();
    void closingEndsTheDeviceTest();
    void notShownWhileAnotherDialogIsTracked();
    void autoRewardWaitsForTheServer_data();
    void autoRewardWaitsForTheServer();
    void dragsWithTheLeftButtonOnly_data();
    void dragsWithTheLeftButtonOnly();
    void everyControlShowsWhatItIs();

private:
    SettingsFixture m_fixture;
};

void tst_SetupDlg::initTestCase()
{
    QVERIFY(m_fixture.start());
}

void tst_SetupDlg::cleanup()
{
    m_fixture.clear();
}

void tst_SetupDlg::cleanupTestCase()
{
    m_fixture.stop();
}

void tst_SetupDlg::pageSetByRoleAndClass_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("common");

    QTest::newRow("student 1-to-N") << "student" << 2 << ""
                                    << "" << false;
    QTest::newRow("assistant 1-to-N") << "assistant" << 2 << ""
                                      << "" << false;
    QTest::newRow("teacher 1-to-1") << "teacher" << 1 << ""
                                    << "" << false;
    QTest::newRow("teacher large class") << "teacher" << 3 << ""
                                         << "" << false;
    QTest::newRow("teacher 1-to-N") << "teacher" << 2 << ""
                                    << "" << true;
    QTest::newRow("teacher small class") << "teacher" << 4 << "normal"
                                         << "" << true;
    QTest::newRow("teacher small partial") << "teacher" << 4 << "partial"
                                           << "" << false;
    QTest::newRow("teacher small super") << "teacher" << 4 << "super"
                                         << "" << false;
    QTest::newRow("teacher large group") << "teacher" << 4 << ""
                                         << "largeGroupClass" << false;
}

void tst_SetupDlg::pageSetByRoleAndClass()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, scenario);
    QFETCH(bool, common);
    m_fixture.reset(role, appMode);
    m_fixture.context()->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    // The scenario sets the app mode of its own; the row's mode holds.
    m_fixture.context()->currentClass->setScenario(scenario);
    m_fixture.context()->appMode = appMode;

    SetupDlg dialog(MainWindow::mainWindow);
    QStringList expected{"setup_btn_audio", "setup_btn_video"};
    if (common)
        expected.prepend("setup_btn_comm");
    QCOMPARE(pageButtons(&dialog), expected);
    QCOMPARE(dialog.findChildren<CommView *>().size(), common ? 1 : 0);
}

void tst_SetupDlg::everyShowingOpensOnTheVideoPage()
{
    m_fixture.reset(QStringLiteral("teacher"));
    SetupDlg dialog(MainWindow::mainWindow);
    QList<QString> shownFirst;
    DialogAnswerer answerer([&](QDialog *) {
        QTRY_VERIFY(button(&dialog, "setup_btn_video")->isChecked());
        shownFirst << QString::fromLatin1(currentPage(&dialog)->metaObject()->className());
        QTest::mouseClick(button(&dialog, "setup_btn_audio"), Qt::LeftButton);
        shownFirst << QString::fromLatin1(currentPage(&dialog)->metaObject()->className());
        dialog.slot_close();
    });
    dialog.exec();
    dialog.exec();
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(shownFirst,
             (QStringList{"VideoTestView", "AudioTestView", "VideoTestView", "AudioTestView"}));
}

void tst_SetupDlg::closingEndsTheDeviceTest()
{
    m_fixture.reset(QStringLiteral("student"));
    DeviceController *devices = m_fixture.devices();
    devices->setDeviceTest(false);
    SetupDlg dialog(MainWindow::mainWindow);
    int journalAtClose = 0;
    DialogAnswerer answerer([&](QDialog *) {
        QVERIFY(!devices->isDeviceTested());
        QCOMPARE(MainWindow::mainWindow->shownDialog(), &dialog);
        journalAtClose = m_fixture.engine()->journal.size();
        QTest::mouseClick(button(&dialog, "setupdlg_close"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(answerer.count(), 1);
    QVERIFY(m_fixture.engine()->journal.mid(journalAtClose).contains("stopDeviceTest"));
    QVERIFY(devices->isDeviceTested());
    QCOMPARE(MainWindow::mainWindow->shownDialog(), nullptr);
}

void tst_SetupDlg::notShownWhileAnotherDialogIsTracked()
{
    m_fixture.reset(QStringLiteral("teacher"));
    QDialog other;
    MainWindow::mainWindow->onDialogShown(&other);
    DialogAnswerer answerer(DialogAnswerer::closeDialog());
    SetupDlg dialog(MainWindow::mainWindow);
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(answerer.count(), 0);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(MainWindow::mainWindow->shownDialog(), &other);
    MainWindow::mainWindow->onDialogShown(nullptr);
}

void tst_SetupDlg::autoRewardWaitsForTheServer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << QByteArray(R"({"code":1})") << true;
    QTest::newRow("refused") << QByteArray(R"({"code":2})") << false;
}

void tst_SetupDlg::autoRewardWaitsForTheServer()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    m_fixture.reset(QStringLiteral("teacher"));
    // Held back until the page was looked at while the change is pending.
    BusinessTestBed::answer(m_fixture.bed().server(), kSetPath, reply, 200, 300);
    CommView page;
    page.show();
    auto *control = page.findChild<QRadioButton *>(QStringLiteral("radiocheck"));
    const bool before = SetupManager::instance()->getAutoReward();
    QCOMPARE(control->isChecked(), before);

    control->click();
    QCOMPARE(control->isChecked(), before);
    QVERIFY(!control->isEnabled());
    page.hide();
    page.show();
    QVERIFY(!control->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(control->isEnabled(), kReplyMs);
    QCOMPARE(control->isChecked(), accepted ? !before : before);
}

void tst_SetupDlg::dragsWithTheLeftButtonOnly_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left") << int(Qt::LeftButton) << QPoint(30, 20);
    QTest::newRow("right") << int(Qt::RightButton) << QPoint(0, 0);
}

void tst_SetupDlg::dragsWithTheLeftButtonOnly()
{
    QFETCH(int, button);
    const auto mouseButton = Qt::MouseButton(button);
    QFETCH(QPoint, moved);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 200, 150);
    new DragBase(&window);
    window.show();
    const QPoint start = window.pos();
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        QMouseEvent event(type, window.mapFromGlobal(global), global, mouseButton, held, {});
        QApplication::sendEvent(&window, &event);
    };
    const QPoint press = window.mapToGlobal(QPoint(10, 10));
    send(QEvent::MouseButtonPress, press, mouseButton);
    send(QEvent::MouseMove, press + QPoint(30, 20), mouseButton);
    send(QEvent::MouseButtonRelease, press + QPoint(30, 20), Qt::NoButton);
    QCOMPARE(window.pos(), start + moved);
    // Released: moving on does not drag.
    send(QEvent::MouseMove, press + QPoint(60, 60), Qt::NoButton);
    QCOMPARE(window.pos(), start + moved);
}

// Drawn with the program's style sheet, on every page: every visible page
// button, the close button and each page's buttons show their text or
// picture.
void tst_SetupDlg::everyControlShowsWhatItIs()
{
    m_fixture.reset(QStringLiteral("teacher"), 2);
    qApp->setStyleSheet(applicationStyleSheet());
    SetupDlg dialog(MainWindow::mainWindow);
    QStringList blank;
    DialogAnswerer answerer([&](QDialog *) {
        for (const QString &page : pageButtons(&dialog)) {
            QTest::mouseClick(button(&dialog, page), Qt::LeftButton);
            QApplication::processEvents();
            for (const QString &control : blankControls(&dialog))
                if (!blank.contains(control))
                    blank << control;
        }
        dialog.slot_close();
    });
    dialog.exec();
    qApp->setStyleSheet(QString());
    QCOMPARE(answerer.count(), 1);
    QVERIFY2(blank.isEmpty(), qPrintable("blank: " + blank.join(", ")));
}

QTEST_MAIN(tst_SetupDlg)
#include "tst_setupdlg.moc"
