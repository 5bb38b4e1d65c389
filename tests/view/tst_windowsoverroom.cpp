#include "logcapture.h"
#include "loopbackcontext.h"
#include "uisupport.h"
#include "webpagesupport.h"
#include "windowmanager.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_dice_web_adapter.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketdialog.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "utils/viewutility/windowplace.h"
#include "view/classreward/classrewardplayer.h"
#include "view/dialog/student_group_dialog.h"
#include "view/diceview/dicedisplaydialog.h"
#include "view/exercises/exercisessmallview.h"
#include "view/exercises/exercisesstudentview.h"
#include "view/exercises/exercisesteacherview.h"
#include "view/exercises/exercisesview.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/headview/closeconfirmview.h"
#include "view/headview/dragbar.h"
#include "view/mainwindow.h"
#include "view/responder/responderview.h"
#include "view/responder/studentresponderview.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/sharescreenview/screensharedialog.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QCursor>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QX11Info>
#include <QtTest>

#include <functional>
#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kWaitMs = 60000;
const QColor kRoom(0x26, 0x6A, 0x38);
const QColor kPage(200, 40, 40);
const char kPagePath[] = "/page";
// A page of one colour all over.
const char kColouredPage[] = "<!DOCTYPE html><html><body style='margin:0;height:100vh;"
                             "background:rgb(200,40,40)'></body></html>";
const QColor kDicePip(0xf0, 0x41, 0x3b);

// The room's part of the screen while it lives.
struct RoomGeometry
{
    explicit RoomGeometry(const char *value) { qputenv("CLASSDESK_ROOM_GEOMETRY", value); }
    ~RoomGeometry() { qunsetenv("CLASSDESK_ROOM_GEOMETRY"); }
    RoomGeometry(const RoomGeometry &) = delete;
    RoomGeometry &operator=(const RoomGeometry &) = delete;
};

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

bool clickAt(const QPoint &global)
{
    // The move waits (--sync) for the pointer to move, which it never does
    // when an earlier click left it there.
    if (QCursor::pos() == global)
        return WindowManager::xdotool({"click", "1"}).has_value();
    return WindowManager::xdotool({"mousemove",
                                   "--sync",
                                   QString::number(global.x()),
                                   QString::number(global.y()),
                                   "click",
                                   "1"})
            .has_value();
}

// The window the window manager has made the active one, as xprop names it
// ("0x..."); empty when it names none.
QByteArray activeWindow()
{
    const std::optional<QByteArray> active
            = WindowManager::xprop({"-root", "-notype", "_NET_ACTIVE_WINDOW"});
    if (!active)
        return QByteArray();
    const int number = active->indexOf("0x");
    return number < 0 ? QByteArray() : active->mid(number).trimmed();
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
}

} // namespace

/*
 * The class tools' windows over a class room on a real X display with a
 * window manager and no compositing manager, as plain desktops and CI run:
 * each draws (its page, its veil), the room beside it stays in sight and
 * keeps drawing, and each closes by its control.
 */
class tst_WindowsOverRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void translucencyFollowsTheCompositor_data();
    void translucencyFollowsTheCompositor();
    void diceDrawsItsPageAndCloses();
    void toolWindowsLieInTheRoomsPart_data();
    void toolWindowsLieInTheRoomsPart();
    void groupingWindowDrawsItsPageAndCloses();
    void redPacketWithoutItsPageOpensNoWindow();
    void rewardVeilShowsTheRoom();
    void responderShowsTheRoomAndTakesTheFirstClick_data();
    void responderShowsTheRoomAndTakesTheFirstClick();
    void exerciseMaskKeepsTheRoomDrawing();
    void exerciseBarLeavesTheFocusWhereTheUserWorks_data();
    void exerciseBarLeavesTheFocusWhereTheUserWorks();
    void exerciseBarClosedByTheStudentLeavesTheFocusInTheClass();
    void exerciseWindowIsAboveTheClassOnlyInUse();

private:
    // Starts another program's window beside the room and puts the focus on
    // it, or on the room; focused names the window that has it.
    void focusWhereTheUserWorks(bool inAnotherProgram, QProcess &notes, QByteArray *focused);
    // The window the row names, opened over the room.
    QWidget *openRoomWindow(const QString &window);
    // Runs a modal window's run and looks at the window while it runs.
    void lookWhileItRuns(const std::function<void(QWidget *)> &look,
                         const std::function<void()> &run);
    // Whether window lies inside part, goes under the other program the user
    // turns to and over the room when she comes back.
    void liesInThePartAboveOnlyTheRoom(QWidget *window,
                                       const QRect &part,
                                       const QByteArray &otherProgram);
    // The student's exercise bar over the room's foot, its page loading.
    ExercisesSmallView *openExerciseBar();
    // A point of the room beside window, outside its frame (else a point
    // off the screen).
    QPoint besides(const QWidget *window) const;

    WindowManager m_windowManager;
    LoopbackContext m_loopback;
    std::unique_ptr<User> m_user;
    std::unique_ptr<QWidget> m_room;
    QWidget *m_tick = nullptr;
    QTimer m_ticks;
};

void tst_WindowsOverRoom::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    // As the program has its windows follow the window system from its start.
    windowplace::followWindowSystem(QCoreApplication::instance());
    QVERIFY(!QX11Info::isCompositingManagerRunning());
    loadShippedUiTables(QStringLiteral("en"));
    // The docked tool bar keeps its guide's flag with the user's data.
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    // The dice page file goes into the application's data folder.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DataLocation)));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kPagePath, 200, kColouredPage, "text/html");
    // The room's clock: a corner that changes colour twice a second.
    connect(&m_ticks, &QTimer::timeout, this, [this] {
        if (!m_tick)
            return;
        static bool light = false;
        light = !light;
        m_tick->setStyleSheet(light ? "background-color: white" : "background-color: black");
    });
    m_ticks.start(500);
}

void tst_WindowsOverRoom::cleanupTestCase()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    m_windowManager.stop();
}

void tst_WindowsOverRoom::init()
{
    ClientContext *context = m_loopback.reset();
    // A teacher: the tool windows are recorded with the class, which makes
    // their native windows early.
    m_user = std::make_unique<User>(
            "1001", "Tess", QString(), "teacher", "t", QString(), QString());
    context->currentUser = m_user.get();
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    context->currentClass->setParent(context);

    m_room = std::make_unique<QWidget>();
    m_room->setObjectName("room");
    m_room->setStyleSheet(QStringLiteral("#room { background-color: %1; }").arg(kRoom.name()));
    m_room->setAttribute(Qt::WA_StyledBackground);
    m_room->setGeometry(200, 150, 1400, 800);
    m_tick = new QWidget(m_room.get());
    m_tick->setGeometry(0, 0, 40, 40);
    m_room->show();
    QVERIFY(WindowManager::waitForExposed(m_room.get()));
    QVERIFY(onscreen::shows(m_room->mapToGlobal(QPoint(700, 700)), kRoom));
}

void tst_WindowsOverRoom::cleanup()
{
    DialogBase::setModalHook({});
    m_tick = nullptr;
    m_room.reset();
    m_user.reset();
}

QPoint tst_WindowsOverRoom::besides(const QWidget *window) const
{
    // The room's bottom-left corner, away from the windows in its middle.
    const QPoint corner = m_room->mapToGlobal(QPoint(20, m_room->height() - 20));
    return window->frameGeometry().contains(corner) ? QPoint(-1, -1) : corner;
}

void tst_WindowsOverRoom::translucencyFollowsTheCompositor_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositing manager") << false;
    QTest::newRow("compositing manager") << true;
}

void tst_WindowsOverRoom::translucencyFollowsTheCompositor()
{
    QFETCH(bool, compositor);
    std::unique_ptr<CompositorClaim> claim;
    if (compositor)
        claim = std::make_unique<CompositorClaim>();
    QTRY_COMPARE(translucency::compositorRunning(), compositor);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground, !compositor);
    translucency::makeTranslucent(&window);
    QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), compositor);
    QCOMPARE(window.testAttribute(Qt::WA_NoSystemBackground), compositor);
    window.winId();
    QCOMPARE(window.windowHandle()->format().hasAlpha(), compositor);
}

void tst_WindowsOverRoom::diceDrawsItsPageAndCloses()
{
    QPointer<DiceDisplayDialog> dialog = new DiceDisplayDialog(m_room.get());
    dialog->setHasCloseButton(true);
    dialog->setFrameSize(DiceDisplayDialog::frameWidth, DiceDisplayDialog::frameHeight);
    dialog->setupView();
    dialog->showFrame();
    QVERIFY(WindowManager::waitForExposed(dialog));
    QCOMPARE(dialog->size(), QSize(300, 330));
    QCOMPARE(evalInPage(dialog->webAdapter(), "document.readyState").toString(),
             QStringLiteral("complete"));

    // The die page: white around the die in its middle, whose one face up
    // shows a red pip (the page's own colours).
    QWidget *view = dialog->findChild<CefWebView *>();
    QVERIFY(view);
    QVERIFY(onscreen::shows(view->mapToGlobal(QPoint(8, 8)), Qt::white));
    QVERIFY(onscreen::shows(centreOf(view), kDicePip));
    QVERIFY(onscreen::shows(besides(dialog), kRoom));

    QVERIFY(dialog->closeButton()->isVisible());
    QVERIFY(clickAt(centreOf(dialog->closeButton())));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWaitMs);
}

void tst_WindowsOverRoom::toolWindowsLieInTheRoomsPart_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the dice") << "dice";
    QTest::newRow("the teacher's responder panel") << "responder";
    QTest::newRow("the share-source picker in window mode") << "picker";
    QTest::newRow("the student's exercise window") << "student's exercise";
    QTest::newRow("the teacher's exercise window") << "teacher's exercise";
    QTest::newRow("the exercise's close confirmation") << "exercise's close";
    QTest::newRow("the line-switch confirmation") << "line switch";
    QTest::newRow("the leaving menu") << "leaving";
    QTest::newRow("the drawing bar") << "drawing bar";
    QTest::newRow("the docked tool bar") << "docked tool bar";
}

// The room in the right part of the screen, as the second of two clients
// tried out side by side: the windows it opens come up inside that part, not
// in the screen's middle over the other, and stay above the room only: the
// other client (here another program) the user turns to covers them.
void tst_WindowsOverRoom::toolWindowsLieInTheRoomsPart()
{
    QFETCH(QString, window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect part = QRect(960, 0, 960, 1080).translated(available.topLeft());
    const RoomGeometry geometry("960x1080+960+0");
    // The room fills its part, as the main window does.
    const QRect roomGeometry = part.adjusted(0, 40, 0, 0);
    m_room->setGeometry(roomGeometry);
    QTRY_COMPARE_WITH_TIMEOUT(m_room->geometry(), roomGeometry, kWaitMs);
    QProcess notes;
    const QByteArray otherProgram = WindowManager::startOtherProgram(notes);
    QVERIFY(!otherProgram.isEmpty());
    // The user works in the class when it opens the window.
    QVERIFY(WindowManager::xdotool(
            {"windowactivate",
             "--sync",
             QString::fromLatin1(WindowManager::windowNumber(m_room.get()))}));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, kWaitMs);
    // The dialogs run over the main window, which the room stands for.
    MainWindow mainWindow;
    mainWindow.setGeometry(roomGeometry);

    const auto look = [&](QWidget *shown) {
        liesInThePartAboveOnlyTheRoom(shown, part, otherProgram);
    };
    QPointer<QWidget> opened;
    if (window == "picker") {
        ScreenShareCaptureSourceInfo screen;
        screen.type = ScreenShareCaptureSourceTypeScreen;
        screen.id = QStringLiteral("0");
        screen.isPrimary = true;
        screen.shareRect = QGuiApplication::primaryScreen()->geometry();
        screen.screenRect = screen.shareRect;
        opened = new ScreenshareDialog(
                m_room.get(), {screen}, {}, ScreenShareCaptureSourceTypeScreen, "0", false, false);
        auto *picker = static_cast<ScreenshareDialog *>(opened.data());
        picker->setup();
        lookWhileItRuns(look, [picker] { picker->exec(); });
    } else if (window == "line switch") {
        lookWhileItRuns(look,
                        [] { popInquiryDlg(QStringLiteral("Switch the line?"), {}, nullptr); });
    } else if (window == "exercise's close") {
        opened = new ExercisesStudentView(m_room.get());
        static_cast<ExercisesView *>(opened.data())
                ->showView(m_room.get(), m_loopback.server().url(kPagePath).toString());
        QVERIFY(WindowManager::waitForExposed(opened));
        // The user asks to close a window she sees in place: on a busy
        // machine the window hears of the place it was given late, and a
        // confirmation centred on it before then would sit where it was made.
        QTRY_VERIFY_WITH_TIMEOUT(part.contains(opened->geometry()), kWaitMs);
        QPointer<ExercisesConfirmDialog> confirmation
                = ExercisesConfirmDialog::createInst(opened, ConfirmDlg_OkCancel, true, {}, {});
        confirmation->setText(QStringLiteral("Close without an answer?"));
        lookWhileItRuns(look, [confirmation] { confirmation->exec(); });
    } else {
        opened = openRoomWindow(window);
        QVERIFY(opened);
        look(opened);
    }
    delete opened;
    notes.kill();
    QVERIFY(notes.waitForFinished());
}

QWidget *tst_WindowsOverRoom::openRoomWindow(const QString &window)
{
    if (window == "student's exercise" || window == "teacher's exercise") {
        ExercisesView *view
                = window == "student's exercise"
                          ? static_cast<ExercisesView *>(new ExercisesStudentView(m_room.get()))
                          : new ExercisesTeacherView(m_room.get());
        view->showView(m_room.get(), m_loopback.server().url(kPagePath).toString());
        return view;
    }
    if (window == "leaving") {
        // Under the header bar's exit button, at the room's top right.
        auto *exit = new QPushButton(QStringLiteral("Exit"), m_room.get());
        exit->setGeometry(m_room->width() - 80, 10, 60, 30);
        exit->show();
        auto *menu = new CloseConfirmView(m_room.get());
        menu->ShowType(CloseConfirmView::ShowEnd | CloseConfirmView::ShowLeave, exit);
        return menu;
    }
    if (window == "docked tool bar") {
        ClientContext *context = ClientContext::clientContext;
        context->appMode = AppModeSmallClass;
        context->currentClass->status = 2;
        auto *bar = new SmallClassDockExploreFrame(m_room.get());
        bar->resize(bar->width(), m_room->height());
        bar->setup();
        bar->enableUserOperate(true);
        // Along the room's right edge, where the room lays it out.
        bar->move(m_room->mapToGlobal(QPoint(m_room->width() - bar->width(), 0)));
        bar->show();
        return bar;
    }
    if (window == "drawing bar") {
        auto *bar = new ScribbleFrame(m_room.get());
        bar->setup();
        bar->setEnabled(true);
        // Along the board's left edge, where the board lays it out.
        bar->move(m_room->mapToGlobal(QPoint(0, 100)));
        bar->show();
        return bar;
    }
    BaseDragFrame *frame = nullptr;
    if (window == "dice") {
        frame = new DiceDisplayDialog(m_room.get());
        frame->setFrameSize(DiceDisplayDialog::frameWidth, DiceDisplayDialog::frameHeight);
    } else {
        frame = new ResponderView(m_room.get());
        frame->setFrameSize(300, 200);
    }
    frame->setupView();
    frame->showFrame();
    return frame;
}

void tst_WindowsOverRoom::lookWhileItRuns(const std::function<void(QWidget *)> &look,
                                          const std::function<void()> &run)
{
    bool looked = false;
    DialogBase::setModalHook([&](QDialog *dialog) {
        look(dialog);
        looked = true;
        dialog->reject();
    });
    run();
    DialogBase::setModalHook({});
    QVERIFY(looked);
}

void tst_WindowsOverRoom::liesInThePartAboveOnlyTheRoom(QWidget *window,
                                                        const QRect &part,
                                                        const QByteArray &otherProgram)
{
    QVERIFY(WindowManager::waitForExposed(window));
    // Where the window system shows it: on a busy machine the window may
    // hear of its place late.
    const QRect shown(WindowManager::placeOnScreen(window), window->size());
    QVERIFY2(part.contains(shown), qPrintable(describe(shown)));
    // The user turns to the other program: it comes over the window (a menu
    // closes as she clicks elsewhere).
    QVERIFY(WindowManager::xdotool(
            {"windowactivate", "--sync", QString::fromLatin1(otherProgram)}));
    QTRY_VERIFY2_WITH_TIMEOUT(!window->isVisible()
                                      || WindowManager::stackedOver(
                                              otherProgram, WindowManager::windowNumber(window)),
                              "the window stays over the other program",
                              kWaitMs);
    if (!window->isVisible())
        return;
    // Back in the room (a modal window takes the activation itself), the
    // window is over the room again.
    QVERIFY(WindowManager::xdotool(
            {"windowactivate", QString::fromLatin1(WindowManager::windowNumber(m_room.get()))}));
    QTRY_VERIFY2_WITH_TIMEOUT(WindowManager::stackedOver(WindowManager::windowNumber(window),
                                                         WindowManager::windowNumber(m_room.get())),
                              "the room covers the window",
                              kWaitMs);
}

void tst_WindowsOverRoom::groupingWindowDrawsItsPageAndCloses()
{
    QPointer<StudentGroupDialog> dialog = new StudentGroupDialog(m_room.get(), false);
    dialog->setFixedSize(890, 590);
    QSignalSpy loaded(dialog->webView(), &CefWebView::loadFinished);
    dialog->run(m_loopback.server().url(kPagePath).toString(), QStringLiteral("groupUrl"));
    QVERIFY(loaded.wait(kWaitMs));
    QVERIFY(WindowManager::waitForExposed(dialog));
    QVERIFY(onscreen::shows(centreOf(dialog->webView()), kPage));
    QVERIFY(onscreen::shows(besides(dialog), kRoom));

    auto *bar = dialog->findChild<DragBar *>();
    QVERIFY(bar);
    QToolButton *close = bar->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    QVERIFY(close && close->isVisible());
    QVERIFY(clickAt(centreOf(close)));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), kWaitMs);
}

void tst_WindowsOverRoom::redPacketWithoutItsPageOpensNoWindow()
{
    // A class server that names no game page: the teacher is told the tool
    // is not set up, and no blank window is left over the room (nor one that
    // would later stop a screen share).
    QPointer<RedPacketDialog> window = new RedPacketDialog(m_room.get());
    window->teacherStart();
    QCoreApplication::processEvents();
    QVERIFY(!window->isVisible());
    QVERIFY(onscreen::shows(centreOf(m_room.get()), kRoom));
    delete window;
}

void tst_WindowsOverRoom::rewardVeilShowsTheRoom()
{
    ClassRewardPlayer player(QStringLiteral(":/gif/images/class_reward.pnga"), m_room.get());
    player.setInClassRoom(true);
    player.playPNGA({"101"}, 1, true);
    QVERIFY(player.isPlaying());
    QVERIFY(!player.isWindow());
    QCOMPARE(player.geometry(), m_room->rect());
    // The veil darkens the room without hiding it; beyond the room the
    // desktop shows as before.
    const QPoint corner = m_room->mapToGlobal(QPoint(m_room->width() - 10, m_room->height() - 10));
    const QColor veiled(
            (kRoom.red() * 55) / 255, (kRoom.green() * 55) / 255, (kRoom.blue() * 55) / 255);
    QVERIFY(onscreen::shows(corner, veiled, 5000));
    QVERIFY(!onscreen::near(onscreen::grab().pixelColor(corner), Qt::black, 4));
    const QColor desktop = onscreen::grab().pixelColor(QPoint(50, 50));
    player.onPlayFinished();
    QVERIFY(onscreen::shows(corner, kRoom));
    QCOMPARE(onscreen::grab().pixelColor(QPoint(50, 50)), desktop);
}

void tst_WindowsOverRoom::responderShowsTheRoomAndTakesTheFirstClick_data()
{
    // Where the user works when the race starts: a teacher trying the
    // program out has just pressed "Start" in her own client beside.
    QTest::addColumn<bool>("inAnotherProgram");
    QTest::newRow("the user in another program") << true;
    QTest::newRow("the user in the class") << false;
}

void tst_WindowsOverRoom::responderShowsTheRoomAndTakesTheFirstClick()
{
    QFETCH(bool, inAnotherProgram);
    QProcess notes;
    QByteArray focused;
    focusWhereTheUserWorks(inAnotherProgram, notes, &focused);
    QPointer<StudentResponderView> view = new StudentResponderView(m_room.get());
    view->setSecondMs(200);
    view->setupView();
    QSignalSpy answered(view.data(), &StudentResponderView::signal_clickAnswer);
    view->showView();
    QCOMPARE(view->geometry(), m_room->rect());
    QTRY_COMPARE_WITH_TIMEOUT(view->stage(), int(StudentResponderView::Stage_Live), 5000);
    QVERIFY(onscreen::shows(m_room->mapToGlobal(QPoint(20, m_room->height() - 20)), kRoom));
    // The student's first click on the live button is the answer.
    QVERIFY(clickAt(centreOf(view->answerButton())));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(view->stage(), int(StudentResponderView::Stage_Answered));
    view->closeView();
    QTRY_VERIFY(!view);
    notes.kill();
    QVERIFY(notes.waitForFinished());
}

void tst_WindowsOverRoom::exerciseMaskKeepsTheRoomDrawing()
{
    // The exercise window's owner is a board inside the room.
    auto *board = new QWidget(m_room.get());
    board->setGeometry(m_room->rect());
    board->show();
    LogCapture log;
    auto *mask = new ExercisesMask(board);
    mask->setWindowLevel(3);
    mask->showMask();
    QVERIFY(!mask->isWindow());
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), m_room->rect());
    const QPoint clock = m_tick->mapToGlobal(m_tick->rect().center());
    // The room's clock shows through the mask and goes on ticking.
    const QColor first = onscreen::grab().pixelColor(clock);
    QTRY_VERIFY_WITH_TIMEOUT(onscreen::grab().pixelColor(clock) != first, 3000);
    const QPoint elsewhere = m_room->mapToGlobal(QPoint(700, 700));
    QVERIFY(!onscreen::near(onscreen::grab().pixelColor(elsewhere), Qt::black, 4));
    QCOMPARE(log.count(QStringLiteral("XCB error")), 0);
    delete mask;
}

void tst_WindowsOverRoom::focusWhereTheUserWorks(bool inAnotherProgram,
                                                 QProcess &notes,
                                                 QByteArray *focused)
{
    // Another program beside the class, as a second client on the same
    // screen is.
    const QByteArray notesWindow = WindowManager::startOtherProgram(notes);
    QVERIFY(!notesWindow.isEmpty());
    *focused = inAnotherProgram ? notesWindow : WindowManager::windowNumber(m_room.get());
    QVERIFY(WindowManager::xdotool({"windowactivate", "--sync", QString::fromLatin1(*focused)}));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), *focused, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(),
                              inAnotherProgram ? Qt::ApplicationInactive : Qt::ApplicationActive,
                              kWaitMs);
}

ExercisesSmallView *tst_WindowsOverRoom::openExerciseBar()
{
    auto *bar = new ExercisesSmallView(m_room.get(), true);
    bar->openUrl(m_loopback.server().url(kPagePath).toString());
    // Along the room's foot, where the board's foot is in a class.
    bar->setGeometry(QRect(m_room->mapToGlobal(QPoint(0, m_room->height() - 50)),
                           QSize(m_room->width(), 50)));
    return bar;
}

void tst_WindowsOverRoom::exerciseBarLeavesTheFocusWhereTheUserWorks_data()
{
    QTest::addColumn<bool>("inAnotherProgram");
    QTest::newRow("the user in another program") << true;
    QTest::newRow("the user in the class") << false;
}

void tst_WindowsOverRoom::exerciseBarLeavesTheFocusWhereTheUserWorks()
{
    QFETCH(bool, inAnotherProgram);
    QProcess notes;
    QByteArray focused;
    focusWhereTheUserWorks(inAnotherProgram, notes, &focused);
    if (QTest::currentTestFailed())
        return;

    // A student's room: the hand-out opens the exercise's bar over it.
    MainWindow mainWindow;
    QPointer<ExercisesSmallView> bar = openExerciseBar();
    // Looked at from inside the bar's run, which returns once it closes.
    bool exposed = false;
    bool focusMoved = false;
    QWidget *modal = nullptr;
    DialogBase::setModalHook([&](QDialog *dialog) {
        exposed = QTest::qWaitForWindowExposed(dialog, kWaitMs);
        if (inAnotherProgram)
            // The window manager answers a request for the focus within
            // moments.
            focusMoved = QTest::qWaitFor([&] { return activeWindow() != focused; }, 3000);
        else
            focusMoved = QTest::qWaitFor(
                    [&] { return activeWindow() == WindowManager::windowNumber(dialog); }, kWaitMs);
        modal = QApplication::activeModalWidget();
        dialog->close();
    });
    QWidget *const barWindow = bar.data();
    bar->run();
    DialogBase::setModalHook({});
    QVERIFY(exposed);
    if (inAnotherProgram) {
        QVERIFY2(!focusMoved, "the bar took the focus from the other program");
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    } else {
        // In the class it runs as the modal bar it is, and has the focus.
        QVERIFY(focusMoved);
        QCOMPARE(modal, barWindow);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!bar, kWaitMs);
    notes.kill();
    QVERIFY(notes.waitForFinished());
}

void tst_WindowsOverRoom::exerciseBarClosedByTheStudentLeavesTheFocusInTheClass()
{
    QProcess notes;
    QByteArray focused;
    focusWhereTheUserWorks(true, notes, &focused);
    if (QTest::currentTestFailed())
        return;

    // The bar opens while the student is in the other program; she comes
    // to it and makes her choice, which closes it (the exercise window
    // opens next, in the class she is in).
    MainWindow mainWindow;
    QPointer<ExercisesSmallView> bar = openExerciseBar();
    bool clickedInto = false;
    DialogBase::setModalHook([&](QDialog *dialog) {
        clickedInto = WindowManager::waitForExposed(dialog) && clickAt(centreOf(dialog))
                      && QTest::qWaitFor(
                              [&] { return activeWindow() == WindowManager::windowNumber(dialog); },
                              kWaitMs);
        dialog->close();
    });
    bar->run();
    DialogBase::setModalHook({});
    QVERIFY(clickedInto);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), WindowManager::windowNumber(m_room.get()), kWaitMs);
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QTRY_VERIFY_WITH_TIMEOUT(!bar, kWaitMs);
    notes.kill();
    QVERIFY(notes.waitForFinished());
}

void tst_WindowsOverRoom::exerciseWindowIsAboveTheClassOnlyInUse()
{
    QProcess notes;
    QByteArray focused;
    focusWhereTheUserWorks(true, notes, &focused);
    if (QTest::currentTestFailed())
        return;

    // The hand-out opens the student's exercise window while she is in
    // the other program: it neither takes the focus nor covers that
    // program.
    QPointer<ExercisesView> window = new ExercisesStudentView(m_room.get());
    window->showView(m_room.get(), m_loopback.server().url(kPagePath).toString());
    QVERIFY(WindowManager::waitForExposed(window));
    const auto keptAbove = [](const QWidget *window) {
        const std::optional<QByteArray> state = WindowManager::xprop(
                {"-id", QString::fromLatin1(WindowManager::windowNumber(window)), "_NET_WM_STATE"});
        return state && state->contains("_NET_WM_STATE_ABOVE");
    };
    QVERIFY(!QTest::qWaitFor([&] { return keptAbove(window) || activeWindow() != focused; }, 3000));

    // She comes to the class: the window is kept above it, even once she
    // works in the room itself.
    QVERIFY(WindowManager::xdotool({"windowactivate",
                                    "--sync",
                                    QString::fromLatin1(WindowManager::windowNumber(window))}));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, kWaitMs);
    QVERIFY(WindowManager::xdotool(
            {"windowactivate",
             "--sync",
             QString::fromLatin1(WindowManager::windowNumber(m_room.get()))}));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), WindowManager::windowNumber(m_room.get()), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(WindowManager::stackedOver(WindowManager::windowNumber(window),
                                                        WindowManager::windowNumber(m_room.get())),
                             kWaitMs);

    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window, kWaitMs);
    notes.kill();
    QVERIFY(notes.waitForFinished());
}

QTEST_MAIN(tst_WindowsOverRoom)
#include "tst_windowsoverroom.moc"
