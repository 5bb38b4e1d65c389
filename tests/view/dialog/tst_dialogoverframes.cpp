#include "settingsfixture.h"
#include "uisupport.h"
#include "windowmanager.h"

#include "utils/viewutility/windowplace.h"
#include "view/common/framebase.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"
#include "view/setup/setupdlg.h"
#include "view/startclassview/startclasscenterview.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QColor kFrame(0x26, 0x6A, 0x38);
// The primary blue of a dialog's OK.
const QColor kOkButton(0x52, 0x80, 0xFB);

// The start prompt's pill.
const QColor kStartPill(0x52, 0x80, 0xFB);

// How long the window manager may take to place a window just mapped and
// stack it again, on a busy machine: as long as onscreen::shows waits for a
// colour. Five seconds ran out on two cores beside a class.
constexpr int kPlacedMs = 15000;

// Beside the OK's text, on its blue.
QPoint okButtonPoint(QDialog *dialog)
{
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    return ok ? ok->mapToGlobal(QPoint(ok->width() - 20, ok->height() / 2)) : QPoint(-1, -1);
}

} // namespace

/*
 * The room's floating frames (tool bars, the large-class frame, the start
 * prompt) are kept above other windows on a real X display with a window
 * manager, and raise themselves whenever the application becomes active. A
 * dialog over the room still shows whole above them: its buttons are what
 * the screen shows where they lie.
 */
class tst_DialogOverFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dialogShowsAboveAFrameKeptAbove_data();
    void dialogShowsAboveAFrameKeptAbove();
    void dialogShowsAboveTheStartPromptShownWhileItIsOpen_data();
    void dialogShowsAboveTheStartPromptShownWhileItIsOpen();
    void settingsDialogShowsAboveTheStartPrompt();

private:
    WindowManager m_windowManager;
};

void tst_DialogOverFrames::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    // As the program has its windows follow the window system from its start:
    // on a busy machine a window can read the window manager's first place
    // for it late, and what is looked for inside it is then looked for
    // elsewhere on the screen.
    windowplace::followWindowSystem(QCoreApplication::instance());
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_DialogOverFrames::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_DialogOverFrames::dialogShowsAboveAFrameKeptAbove_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("modal") << true;
    QTest::newRow("not modal") << false;
}

void tst_DialogOverFrames::dialogShowsAboveAFrameKeptAbove()
{
    QFETCH(bool, modal);
    auto mainWindow = std::make_unique<MainWindow>();
    mainWindow->setGeometry(100, 100, 1200, 700);
    mainWindow->show();
    QVERIFY(WindowManager::waitForExposed(mainWindow.get()));

    // A frame of the room, as they are made: a tool window of the main
    // window's, at the frames' level, which keeps it above; of one colour
    // over the middle of the room, where the dialog comes.
    auto *frame = new FrameBase(mainWindow.get());
    frame->SetTrackVisible(true, false);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setStyleSheet(QStringLiteral("#frame { background-color: %1; }").arg(kFrame.name()));
    const QRect middle = mainWindow->geometry().adjusted(200, 150, -200, -150);
    frame->show();
    QVERIFY(WindowManager::waitForExposed(frame));
    frame->setGeometry(middle);
    QVERIFY(onscreen::shows(middle.center(), kFrame));

    // The user works in the room, so the window manager lets its windows
    // come to the front.
    const QPoint roomCorner = mainWindow->geometry().topLeft() + QPoint(50, 50);
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    QString::number(roomCorner.x()),
                                    QString::number(roomCorner.y()),
                                    "click",
                                    "1"}));
    QTRY_VERIFY(mainWindow->isActiveWindow());

    bool shownOnTop = false;
    bool stillOnTopAfterTheFrameRose = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        shownOnTop = onscreen::shows(okButtonPoint(dialog), kOkButton);
        // The frame's own raise when the application becomes active.
        frame->UpdateAttribute(true);
        stillOnTopAfterTheFrameRose = onscreen::shows(okButtonPoint(dialog), kOkButton);
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    auto *dialog = ConfirmDialog::createInst(mainWindow.get(), ConfirmDlg_OkCancel, modal, {}, {});
    dialog->setText(QStringLiteral("Start class?"));
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.count(), 1);
    QVERIFY(shownOnTop);
    QVERIFY(stillOnTopAfterTheFrameRose);
    delete dialog;
}

void tst_DialogOverFrames::dialogShowsAboveTheStartPromptShownWhileItIsOpen_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("ofTheStartPage");
    // The virtual sound device's question is asked for the start page, and
    // stays while the teacher enters a class that waits to start.
    QTest::newRow("modal, of the start page") << true << true;
    QTest::newRow("not modal, of the start page") << false << true;
    QTest::newRow("modal, of the room") << true << false;
}

void tst_DialogOverFrames::dialogShowsAboveTheStartPromptShownWhileItIsOpen()
{
    QFETCH(bool, modal);
    QFETCH(bool, ofTheStartPage);
    auto mainWindow = std::make_unique<MainWindow>();
    const QRect room(100, 100, 1200, 700);
    mainWindow->setGeometry(room);
    mainWindow->show();
    QVERIFY(WindowManager::waitForExposed(mainWindow.get()));
    // The start page is hidden once the room shows; the question is centred
    // on it, over the middle of the room.
    QWidget startPage;
    startPage.setGeometry(room);
    startPage.show();
    QVERIFY(WindowManager::waitForExposed(&startPage));
    startPage.hide();
    const QPoint roomCorner = room.topLeft() + QPoint(50, 50);
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    QString::number(roomCorner.x()),
                                    QString::number(roomCorner.y()),
                                    "click",
                                    "1"}));
    QTRY_VERIFY(mainWindow->isActiveWindow());

    QPointer<StartClassCenterView> pill;
    QPoint onThePill;
    QColor dialogThere;
    bool dialogOverThePill = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        // The class waits to start: its board shows the prompt as it does,
        // while the question is open.
        if (onscreen::shows(okButtonPoint(dialog), kOkButton)) {
            pill = new StartClassCenterView(mainWindow->transparentLayer(),
                                            mainWindow->transparentLayer());
            pill->setup();
            pill->showStartClassBtn();
        }
        if (pill && WindowManager::waitForExposed(pill)) {
            // The window manager stacks a window shown after the question on
            // top at first, and places a new window a moment after it is
            // mapped: the question is raised over the pill again, and its
            // place told, later on a busy machine.
            dialogOverThePill = QTest::qWaitFor(
                    [&] {
                        // On the pill's blue, left of its bell, where the
                        // question's card lies.
                        onThePill = pill->mapToGlobal(QPoint(30, 27));
                        const QPoint there = dialog->mapFromGlobal(onThePill);
                        if (!dialog->rect().contains(there))
                            return false;
                        dialogThere = dialog->grab().toImage().pixelColor(there);
                        return onscreen::shows(onThePill, dialogThere);
                    },
                    kPlacedMs);
        }
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    auto *dialog = ConfirmDialog::createInst(
            ofTheStartPage ? &startPage : mainWindow.get(), ConfirmDlg_OkCancel, modal, {}, {});
    dialog->setText(QStringLiteral("Start the sound device?"));
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    delete dialog;
    QCOMPARE(answerer.count(), 1);
    QVERIFY(pill);
    QVERIFY2(!onscreen::near(dialogThere, kStartPill), qPrintable(dialogThere.name()));
    QVERIFY(dialogOverThePill);
    // The question gone, the prompt shows whole again.
    QTRY_VERIFY(onscreen::shows(onThePill, kStartPill));
    delete pill;
}

void tst_DialogOverFrames::settingsDialogShowsAboveTheStartPrompt()
{
    SettingsFixture fixture;
    QVERIFY(fixture.start());
    auto stopFixture = qScopeGuard([&fixture] {
        fixture.clear();
        fixture.stop();
    });
    fixture.reset(QStringLiteral("teacher"));
    MainWindow *room = MainWindow::mainWindow;
    QVERIFY(room);
    room->setGeometry(100, 100, 1200, 700);
    room->show();
    QVERIFY(WindowManager::waitForExposed(room));
    const QPoint roomCorner = room->geometry().topLeft() + QPoint(50, 50);
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    QString::number(roomCorner.x()),
                                    QString::number(roomCorner.y()),
                                    "click",
                                    "1"}));
    QTRY_VERIFY(room->isActiveWindow());
    // The class waits to start when the teacher opens the settings.
    auto *pill = new StartClassCenterView(room->transparentLayer(), room->transparentLayer());
    pill->setup();
    pill->showStartClassBtn();
    QVERIFY(WindowManager::waitForExposed(pill));
    const QPoint onThePill = pill->mapToGlobal(QPoint(30, 27));
    QVERIFY(onscreen::shows(onThePill, kStartPill));

    SetupDlg dialog(room);
    QColor dialogThere;
    bool dialogOverThePill = false;
    DialogAnswerer answerer([&](QDialog *) {
        // Placed by the window manager a moment after it is mapped, later on
        // a busy machine.
        dialogOverThePill = WindowManager::waitForExposed(&dialog)
                            && QTest::qWaitFor(
                                    [&] {
                                        if (!dialog.geometry().contains(onThePill))
                                            return false;
                                        dialogThere = dialog.grab().toImage().pixelColor(
                                                dialog.mapFromGlobal(onThePill));
                                        return onscreen::shows(onThePill, dialogThere);
                                    },
                                    kPlacedMs);
        dialog.slot_close();
    });
    dialog.exec();
    QCOMPARE(answerer.count(), 1);
    QVERIFY2(dialogThere.isValid() && !onscreen::near(dialogThere, kStartPill),
             qPrintable(dialogThere.name()));
    QVERIFY(dialogOverThePill);
    QTRY_VERIFY(onscreen::shows(onThePill, kStartPill));
    delete pill;
}

QTEST_MAIN(tst_DialogOverFrames)
#include "tst_dialogoverframes.moc"
