#include "devicetestengine.h"
#include "settingsfixture.h"
#include "uisupport.h"
#include "webpagesupport.h"
#include "windowmanager.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/user.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/devicetest/devicetestview.h"

#include "utils/viewutility/windowplace.h"
#include "view/common/framebase.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"
#include "view/setup/setupdlg.h"
#include "view/startclassview/startclasscenterview.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <algorithm>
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

// The window the first mouse press of the program goes to, while it lives.
class PressWatch : public QObject
{
public:
    PressWatch() { qApp->installEventFilter(this); }
    ~PressWatch() override { qApp->removeEventFilter(this); }

    QPointer<QWidget> window;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !window && watched->isWidgetType())
            window = static_cast<QWidget *>(watched)->window();
        return false;
    }
};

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
    void deviceTestLiesOverTheRoomsFrames_data();
    void deviceTestLiesOverTheRoomsFrames();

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

void tst_DialogOverFrames::deviceTestLiesOverTheRoomsFrames_data()
{
    QTest::addColumn<bool>("startPrompt");
    QTest::addColumn<bool>("frameFirst");
    // The start prompt comes up with the room's status, before or after the
    // test the teacher is offered as she enters; a tool strip lies beside
    // the test, under its mask.
    QTest::newRow("start prompt shown before the test") << true << true;
    QTest::newRow("start prompt shown after the test") << true << false;
    QTest::newRow("tool strip shown before the test") << false << true;
    QTest::newRow("tool strip shown after the test") << false << false;
}

/*
 * The daily device test over a room that fills the screen, as it opens when
 * a teacher enters her first class of the day: the test and its darkening
 * mask lie above the room's frames however the frames come and go and
 * wherever the focus moves among the program's windows, and the frames take
 * no click while they are masked. Closed, the test gives the room back with
 * its frames on top. The window manager here restacks a program's windows
 * as the focus moves between them: a frameless window as large as the
 * screen lies in its full-screen layer only while it or one of its own
 * windows has the focus.
 */
void tst_DialogOverFrames::deviceTestLiesOverTheRoomsFrames()
{
    QFETCH(bool, startPrompt);
    QFETCH(bool, frameFirst);
    ClientContext context;
    ClientContext::clientContext = &context;
    User teacher(QStringLiteral(R"({"id":"t1","type":"teacher","name":"Ms T","token":"tk"})"));
    context.currentUser = &teacher;
    DeviceTestEngine engine;
    engine.cameras = {{"cam1", "Front"}};
    StreamContext::streamContext = &engine;
    StreamContext::initialized = true;
    auto leaveContext = qScopeGuard([] {
        StreamContext::streamContext = nullptr;
        StreamContext::initialized = false;
        ClientContext::clientContext = nullptr;
    });
    context.classController = new TeacherClassController(&context);
    context.classController->getDeviceController()->refreshDevices();

    // The start page, where the teacher chose the class, stays a window of
    // the program beside the room.
    QWidget startPage;
    startPage.setGeometry(420, 215, 1080, 650);
    startPage.show();
    QVERIFY(WindowManager::waitForExposed(&startPage));
    auto mainWindow = std::make_unique<MainWindow>();
    const QRect room = QGuiApplication::primaryScreen()->geometry();
    mainWindow->setGeometry(room);
    mainWindow->show();
    QVERIFY(WindowManager::waitForExposed(mainWindow.get()));

    QPointer<FrameBase> frame;
    QPointer<QPushButton> button;
    const auto showFrame = [&] {
        if (startPrompt) {
            auto *pill = new StartClassCenterView(mainWindow->transparentLayer(),
                                                  mainWindow->transparentLayer());
            pill->setup();
            pill->showStartClassBtn();
            frame = pill;
            button = pill->findChild<QPushButton *>();
            return;
        }
        frame = new FrameBase(mainWindow.get());
        frame->SetTrackVisible(true, false);
        button = new QPushButton(QStringLiteral("Cloud box"), frame);
        button->setGeometry(0, 0, 60, 300);
        frame->setGeometry(room.right() - 200, room.top() + 100, 60, 300);
        frame->show();
    };
    if (frameFirst)
        showFrame();

    auto *view = new DeviceTestView(nullptr, new RecordingView);
    const QPointer<DeviceTestView> test(view);
    auto closeWindows = qScopeGuard([&] {
        delete test.data();
        delete frame.data();
    });
    view->showView(QString(), mainWindow.get(), DeviceTestManager::ShowPageInClass);
    if (!frameFirst)
        showFrame();
    QVERIFY(view->isVisible());
    QVERIFY(frame && button);
    // The camera check's preview, as the page starts it.
    view->setCurrentChecking(QStringLiteral("video"));
    auto *mask = mainWindow->findChild<DeviceTestMask *>();
    auto *bar = view->findChild<DeviceTestVideoShowContainer *>();
    QVERIFY(mask && bar && view->videoShow());
    const QList<QWidget *> shown{frame, mask, view, bar, view->videoShow()};
    for (QWidget *window : shown)
        QVERIFY(WindowManager::waitForExposed(window));

    const QByteArray frameNumber = WindowManager::windowNumber(frame);
    const QByteArray maskNumber = WindowManager::windowNumber(mask);
    const QByteArray testNumber = WindowManager::windowNumber(view);
    const QByteArrayList testWindows{WindowManager::windowNumber(bar),
                                     WindowManager::windowNumber(view->videoShow())};
    QString stacking;
    const auto testOverTheFrame = [&] {
        // The window manager stacks a window a moment after it is asked to,
        // later on a busy machine.
        const bool inOrder = QTest::qWaitFor(
                [&] {
                    if (!WindowManager::stackedOver(maskNumber, frameNumber)
                        || !WindowManager::stackedOver(testNumber, maskNumber))
                        return false;
                    return std::all_of(testWindows.cbegin(),
                                       testWindows.cend(),
                                       [&](const QByteArray &window) {
                                           return WindowManager::stackedOver(window, testNumber);
                                       });
                },
                kPlacedMs);
        stacking = QString::fromLatin1(
                WindowManager::xprop({"-root", "-notype", "_NET_CLIENT_LIST_STACKING"})
                        .value_or(QByteArray()));
        return inOrder;
    };
    const auto activate = [](const QWidget *window) {
        return bool(
                WindowManager::xdotool({"windowactivate",
                                        "--sync",
                                        QString::fromLatin1(WindowManager::windowNumber(window))}));
    };
    QVERIFY2(testOverTheFrame(), qPrintable(stacking));

    // The teacher looks at the start page and comes back to the test.
    QVERIFY(activate(&startPage));
    QTRY_VERIFY(startPage.isActiveWindow());
    QVERIFY(activate(view));
    QTRY_VERIFY(view->isActiveWindow());
    QVERIFY2(testOverTheFrame(), qPrintable(stacking));
    startPage.hide();
    QVERIFY2(testOverTheFrame(), qPrintable(stacking));

    // The frames' own raise when the application becomes active, and the
    // frame shown again.
    frame->UpdateAttribute(true);
    QVERIFY2(testOverTheFrame(), qPrintable(stacking));
    frame->hide();
    frame->show();
    QVERIFY(WindowManager::waitForExposed(frame));
    QVERIFY2(testOverTheFrame(), qPrintable(stacking));

    // A click on the masked frame is the test's (its page, its preview) or
    // its mask's.
    QSignalSpy clicks(button.data(), &QPushButton::clicked);
    PressWatch presses;
    const QPoint onTheButton = button->mapToGlobal(button->rect().center());
    const auto click = [&onTheButton] {
        return bool(WindowManager::xdotool({"mousemove",
                                            QString::number(onTheButton.x()),
                                            QString::number(onTheButton.y()),
                                            "click",
                                            "1"}));
    };
    QVERIFY(click());
    QTRY_VERIFY(presses.window);
    QVERIFY2(presses.window != frame && shown.contains(presses.window),
             presses.window->metaObject()->className());
    QCOMPARE(clicks.count(), 0);

    // The test closed, the frame lies on top of the room and takes the click.
    view->CloseWindow();
    QTRY_VERIFY(test.isNull());
    QTRY_VERIFY(
            WindowManager::stackedOver(frameNumber, WindowManager::windowNumber(mainWindow.get())));
    QVERIFY(activate(mainWindow.get()));
    QVERIFY(click());
    QTRY_COMPARE(clicks.count(), 1);
}

QTEST_MAIN(tst_DialogOverFrames)
#include "tst_dialogoverframes.moc"
