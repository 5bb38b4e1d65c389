#include "controller/viewlayercontroller.h"
#include "mac/macutility.h"
#include "uisupport.h"
#include "utils/mac/machelper.h"
#include "windowmanager.h"

#include <QWidget>
#include <QtTest>

#include <xcb/randr.h>

#include <memory>

Q_DECLARE_METATYPE(ns_x11windows::DisplayMode)

/*
 * The native-window helpers on a real X server (Xvfb) with a real window
 * manager (openbox); xdotool and xprop look from outside.
 */
class tst_NativeWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowNumberIsTheX11Id();
    void rectangleOfAShownWindowIsItsFrame();
    void minimisedWindowIsOffScreenButExists();
    void unknownWindow();
    void levelsKeepAWindowAbove();
    void higherLevelStaysAboveALowerOneThatComesUp_data();
    void higherLevelStaysAboveALowerOneThatComesUp();
    void levelKeepsAboveOnlyItsOwnProgramBelowTheMenus_data();
    void levelKeepsAboveOnlyItsOwnProgramBelowTheMenus();
    void ignoringMouseEventsLetsAClickThrough();
    void mainDisplay();
    void bestDisplayMode_data();
    void bestDisplayMode();
    void displayModeOfTheServer();

private:
    WindowManager m_windowManager;
};

namespace {

// A window manager and X server on a loaded machine can take a while to map
// a window; a bound, never what the test measures.
constexpr int kExposeBoundMs = 30000;

// Counts the mouse presses that reach it.
class ClickTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

QByteArray netWmState(quint32 window)
{
    return WindowManager::xprop({"-id", QString::number(window), "_NET_WM_STATE"})
            .value_or(QByteArray());
}

// A frame's level: above its program's own windows (a transient of its
// group, the root window), not above every program's.
bool keptOverItsGroup(quint32 window)
{
    const QByteArray owner
            = WindowManager::xprop({"-id", QString::number(window), "WM_TRANSIENT_FOR"})
                      .value_or(QByteArray());
    return owner.contains("window id # 0x" + QByteArray::number(ns_x11windows::rootWindow(), 16))
           && !netWmState(window).contains("_NET_WM_STATE_ABOVE");
}

void fill(QWidget &window, const QColor &colour)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// Returns once the window manager has done what it was asked before: it
// answers in the order asked, and maps a window only when asked to.
bool windowManagerCaughtUp()
{
    QWidget probe(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    probe.setGeometry(0, 0, 8, 8);
    probe.show();
    return QTest::qWaitForWindowExposed(&probe, kExposeBoundMs);
}

void clickAt(const QPoint &point)
{
    QVERIFY(WindowManager::xdotool(
            {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"}));
}

} // namespace

void tst_NativeWindows::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
}

void tst_NativeWindows::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_NativeWindows::windowNumberIsTheX11Id()
{
    QWidget window;
    window.setWindowTitle("classdesk window number");
    QWidget *nativeChild = new QWidget(&window);
    nativeChild->setAttribute(Qt::WA_NativeWindow);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeBoundMs));

    const unsigned long long handle = window.winId();
    QCOMPARE(quint64(machelper::getMacWindowCGWindowID(handle)), quint64(window.winId()));
    const unsigned long long childHandle = nativeChild->winId();
    QVERIFY(childHandle != handle);
    QCOMPARE(quint64(machelper::getMacWindowCGWindowID(childHandle)), quint64(window.winId()));
    QCOMPARE(machelper::getMacWindowCGWindowID(0), 0L);

    // Seen from another program, the number names the same window.
    const QByteArray found
            = WindowManager::xdotool({"search", "--name", "^classdesk window number$"})
                      .value_or("");
    QCOMPARE(found.trimmed(), QByteArray::number(quint64(window.winId())));
}

void tst_NativeWindows::rectangleOfAShownWindowIsItsFrame()
{
    QWidget window;
    window.setGeometry(200, 150, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeBoundMs));
    const unsigned int number = quint32(machelper::getMacWindowCGWindowID(window.winId()));

    // The window manager's frame is around the window.
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), kExposeBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            machelper::getMacWindowRect(number), window.frameGeometry(), kExposeBoundMs);
    QVERIFY(machelper::getMacWindowRect(number).contains(window.geometry()));

    bool exists = false;
    bool minimised = true;
    machelper::getMacWindowStatus(number, exists, minimised);
    QVERIFY(exists);
    QVERIFY(!minimised);

    window.move(400, 300);
    QTRY_COMPARE_WITH_TIMEOUT(
            machelper::getMacWindowRect(number), window.frameGeometry(), kExposeBoundMs);
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(400, 300));
}

void tst_NativeWindows::minimisedWindowIsOffScreenButExists()
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeBoundMs));
    const unsigned int number = quint32(machelper::getMacWindowCGWindowID(window.winId()));

    machelper::minimizeWindow(&window);
    QTRY_VERIFY_WITH_TIMEOUT(machelper::isWindowminimized(&window), kExposeBoundMs);
    bool exists = false;
    bool minimised = false;
    QTRY_VERIFY_WITH_TIMEOUT((machelper::getMacWindowStatus(number, exists, minimised), minimised),
                             kExposeBoundMs);
    QVERIFY(exists);
    QVERIFY(machelper::getMacWindowRect(number).isNull());

    // Bringing it to the front restores it.
    QVERIFY(machelper::setMacWindowFrontmost(number));
    QTRY_VERIFY_WITH_TIMEOUT((machelper::getMacWindowStatus(number, exists, minimised), !minimised),
                             kExposeBoundMs);
    QVERIFY(exists);
    QTRY_VERIFY_WITH_TIMEOUT(!machelper::getMacWindowRect(number).isNull(), kExposeBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!machelper::isWindowminimized(&window), kExposeBoundMs);
}

void tst_NativeWindows::unknownWindow()
{
    auto window = std::make_unique<QWidget>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kExposeBoundMs));
    const unsigned int number = quint32(window->winId());
    window.reset();

    bool exists = true;
    bool minimised = false;
    QTRY_VERIFY_WITH_TIMEOUT((machelper::getMacWindowStatus(number, exists, minimised), !exists),
                             kExposeBoundMs);
    QVERIFY(minimised);
    QVERIFY(machelper::getMacWindowRect(number).isNull());
    QVERIFY(machelper::setMacWindowFrontmost(number));
}

void tst_NativeWindows::levelsKeepAWindowAbove()
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeBoundMs));
    const quint32 number = quint32(window.winId());
    QVERIFY(!netWmState(number).contains("_NET_WM_STATE_ABOVE"));

    machelper::setMacWindowLevel(&window, machelper::PopUpMenuLevel);
    QTRY_VERIFY_WITH_TIMEOUT(netWmState(number).contains("_NET_WM_STATE_ABOVE"), kExposeBoundMs);
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kExposeBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(netWmState(number).contains("_NET_WM_STATE_ABOVE"), kExposeBoundMs);
    QCOMPARE(quint32(window.windowHandle()->winId()), number);
    ViewLayerController::setWindowLayerForMac(&window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!netWmState(number).contains("_NET_WM_STATE_ABOVE"), kExposeBoundMs);

    // A level asked for before the window shows holds once it shows, and
    // again after it was hidden.
    QWidget later;
    ViewLayerController::setWindowLayerForMac(&later, 3);
    const quint32 laterNumber = quint32(later.winId());
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later, kExposeBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(keptOverItsGroup(laterNumber), kExposeBoundMs);
    later.hide();
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later, kExposeBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(keptOverItsGroup(laterNumber), kExposeBoundMs);
    // The window number stays what callers were given.
    QCOMPARE(quint32(later.windowHandle()->winId()), laterNumber);
}

void tst_NativeWindows::higherLevelStaysAboveALowerOneThatComesUp_data()
{
    QTest::addColumn<bool>("higherIsAModalDialog");
    QTest::addColumn<QString>("lowerComesUp");
    for (const char *how : {"shown", "raised", "given its level again"}) {
        // The device test's window, a window of its own.
        QTest::addRow("window, lower %s after", how) << false << QString(how);
        // A question of the room: its raise is the room's, which lies below
        // both.
        QTest::addRow("modal dialog, lower %s after", how) << true << QString(how);
    }
}

void tst_NativeWindows::higherLevelStaysAboveALowerOneThatComesUp()
{
    QFETCH(bool, higherIsAModalDialog);
    QFETCH(QString, lowerComesUp);
    const bool lowerShownAfter = lowerComesUp == QLatin1String("shown");
    const QColor lowerColour(0x20, 0xA0, 0x40);
    const QColor higherColour(0xC0, 0x30, 0x90);
    QWidget room;
    room.setGeometry(100, 100, 700, 500);
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room, kExposeBoundMs));

    // A floating frame of the room's, kept above at the frames' level.
    QWidget lower(&room, Qt::Tool | Qt::FramelessWindowHint);
    fill(lower, lowerColour);
    lower.setGeometry(250, 250, 300, 200);
    ViewLayerController::setWindowLayerForMac(&lower, 3);
    const QPoint overlap(400, 350);
    if (!lowerShownAfter) {
        lower.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lower, kExposeBoundMs));
        QVERIFY(onscreen::shows(overlap, lowerColour));
    }

    QWidget higher(higherIsAModalDialog ? &room : nullptr,
                   (higherIsAModalDialog ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint);
    if (higherIsAModalDialog)
        higher.setWindowModality(Qt::ApplicationModal);
    fill(higher, higherColour);
    higher.setGeometry(300, 300, 300, 200);
    ViewLayerController::setWindowLayerForMac(&higher, 6);
    higher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&higher, kExposeBoundMs));
    QVERIFY(onscreen::shows(overlap, higherColour));

    if (lowerShownAfter) {
        lower.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lower, kExposeBoundMs));
    } else if (lowerComesUp == QLatin1String("raised")) {
        lower.raise();
    } else {
        // As the floating windows do when the application is left and
        // entered again.
        ViewLayerController::setWindowLayerForMac(&lower, 0);
        QVERIFY(windowManagerCaughtUp());
        ViewLayerController::setWindowLayerForMac(&lower, 3);
    }
    QVERIFY(windowManagerCaughtUp());
    QVERIFY(onscreen::shows(lower.geometry().topLeft() + QPoint(10, 10), lowerColour));
    QVERIFY(onscreen::shows(overlap, higherColour));

    higher.hide();
    QVERIFY(onscreen::shows(overlap, lowerColour));
}

void tst_NativeWindows::levelKeepsAboveOnlyItsOwnProgramBelowTheMenus_data()
{
    QTest::addColumn<int>("level");
    // A share's window of the program beside it: "none", "shown" before the
    // window, "shown later" or "gone" (shown, then hidden) before the other
    // program comes up.
    QTest::addColumn<QString>("share");
    QTest::addColumn<bool>("coveredByTheOtherProgram");
    const int dialogs = 102;
    // The room's floating frames, as its docked tool bar.
    QTest::addRow("frames' level") << 3 << "none" << true;
    // The share's bars over a shared screen of another program.
    QTest::addRow("pop-up menu level") << int(machelper::PopUpMenuLevel) << "none" << false;
    // The dialogs raised over the share's bars: over the shared screen while
    // a share runs, over their own program only else.
    QTest::addRow("dialogs' level") << dialogs << "none" << true;
    QTest::addRow("dialogs' level, a share running") << dialogs << "shown" << false;
    QTest::addRow("dialogs' level, a share started later") << dialogs << "shown later" << false;
    QTest::addRow("dialogs' level, the share ended") << dialogs << "gone" << true;
}

void tst_NativeWindows::levelKeepsAboveOnlyItsOwnProgramBelowTheMenus()
{
    QFETCH(int, level);
    QFETCH(QString, share);
    QFETCH(bool, coveredByTheOtherProgram);
    const QColor roomColour(0x30, 0x50, 0xC0);
    const QColor barColour(0xE0, 0x80, 0x10);
    QWidget room;
    fill(room, roomColour);
    room.setGeometry(100, 100, 700, 500);
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room, kExposeBoundMs));
    // Away from the other program's window and the bar.
    QWidget shareBar(&room, Qt::Tool | Qt::FramelessWindowHint);
    shareBar.setGeometry(110, 110, 60, 40);
    ViewLayerController::setWindowLayerForMac(&shareBar, machelper::PopUpMenuLevel);
    const auto showTheShare = [&] {
        shareBar.show();
        return QTest::qWaitForWindowExposed(&shareBar, kExposeBoundMs);
    };
    if (share == "shown" || share == "gone")
        QVERIFY(showTheShare());
    QWidget bar(&room, Qt::Tool | Qt::FramelessWindowHint);
    fill(bar, barColour);
    bar.setGeometry(300, 300, 200, 100);
    ViewLayerController::setWindowLayerForMac(&bar, level);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, kExposeBoundMs));
    if (share == "shown later")
        QVERIFY(showTheShare());
    if (share == "gone")
        shareBar.hide();
    const QPoint onTheBar(400, 350);
    QVERIFY(onscreen::shows(onTheBar, barColour));

    // Another program, as a second client on the same screen, comes up over
    // the bar.
    QProcess other;
    other.start("xmessage", {"-title", "Other program", "-geometry", "400x300+250+250", "Other"});
    QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
    std::optional<QByteArray> found;
    QTRY_VERIFY_WITH_TIMEOUT((found = WindowManager::xdotool(
                                      {"search", "--onlyvisible", "--name", "^Other program$"}))
                                     && !found->trimmed().isEmpty(),
                             kExposeBoundMs);
    const QString otherWindow = QString::fromLatin1(found->split('\n').first().trimmed());
    QVERIFY(WindowManager::xdotool({"windowactivate", "--sync", otherWindow}));
    QVERIFY(windowManagerCaughtUp());
    if (coveredByTheOtherProgram)
        QTRY_VERIFY_WITH_TIMEOUT(!onscreen::near(onscreen::grab().pixelColor(onTheBar), barColour),
                                 kExposeBoundMs);
    else
        QVERIFY(onscreen::shows(onTheBar, barColour));

    // The room comes up again, its bar above it.
    QVERIFY(WindowManager::xdotool({"windowactivate", "--sync", QString::number(room.winId())}));
    QVERIFY(windowManagerCaughtUp());
    QVERIFY(onscreen::shows(onTheBar, barColour));
    other.kill();
    QVERIFY(other.waitForFinished());
}

void tst_NativeWindows::ignoringMouseEventsLetsAClickThrough()
{
    const QRect area(500, 400, 300, 200);
    ClickTarget below;
    below.setGeometry(area);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below, kExposeBoundMs));
    ClickTarget overlay;
    machelper::setWindowFrameless(&overlay, true);
    overlay.setGeometry(area);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay, kExposeBoundMs));
    machelper::setMacWindowLevelInt(&overlay, machelper::StatusLevel);
    const QPoint inside = area.center();

    // The overlay takes the click first...
    QTRY_VERIFY_WITH_TIMEOUT((clickAt(inside), overlay.presses > 0), kExposeBoundMs);
    QCOMPARE(below.presses, 0);

    // ...then lets it through to the window beneath...
    machelper::setMacWindowIgnoresMouseEvents(&overlay, true);
    QTRY_VERIFY_WITH_TIMEOUT((clickAt(inside), below.presses > 0), kExposeBoundMs);

    // ...and takes it again, over its whole area even after growing.
    overlay.resize(area.width() + 100, area.height());
    machelper::setMacWindowIgnoresMouseEvents(&overlay, false);
    const int before = overlay.presses;
    QTRY_VERIFY_WITH_TIMEOUT(
            (clickAt(inside + QPoint(area.width() / 2 + 50, 0)), overlay.presses > before),
            kExposeBoundMs);
}

void tst_NativeWindows::mainDisplay()
{
    // Xvfb's one screen is a RandR output.
    QVERIFY(ns_winutility::getMainDisplayID() != 0);
    QCOMPARE(machelper::getMonitorIndexFromPoint(QPoint(10, 10)), 0);
    QCOMPARE(machelper::getMonitorSize(0), QSize(1920, 1080));
}

void tst_NativeWindows::bestDisplayMode_data()
{
    using Mode = ns_x11windows::DisplayMode;
    QTest::addColumn<QVector<Mode>>("modes");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<quint32>("chosen"); // 0: none

    const QVector<Mode> modes{{1, 1920, 1080, 60, 0},
                              {2, 1920, 1080, 50, 0},
                              {3, 800, 600, 60, 0},
                              {4, 1280, 720, 60, XCB_RANDR_MODE_FLAG_INTERLACE},
                              {5, 1280, 1024, 60, 0},
                              {6, 1280, 800, 60, 0}};
    QTest::newRow("smallest-large-enough") << modes << QSize(1000, 700) << 6u;
    QTest::newRow("width-before-height") << modes << QSize(1280, 900) << 5u;
    QTest::newRow("first-of-equal-sizes") << modes << QSize(1900, 1000) << 1u;
    QTest::newRow("interlaced-left-out")
            << QVector<Mode>{modes[3], modes[0]} << QSize(1280, 720) << 1u;
    QTest::newRow("none-large-enough") << modes << QSize(2560, 1440) << 0u;
}

void tst_NativeWindows::bestDisplayMode()
{
    QFETCH(QVector<ns_x11windows::DisplayMode>, modes);
    QFETCH(QSize, wanted);
    QFETCH(quint32, chosen);
    const auto best = ns_winutility::bestDisplayMode(modes, wanted.width(), wanted.height());
    QCOMPARE(best ? best->id : 0u, chosen);
}

void tst_NativeWindows::displayModeOfTheServer()
{
    // Xvfb offers its screen's size as the one mode.
    const unsigned int display = ns_winutility::getMainDisplayID();
    const QVector<ns_x11windows::DisplayMode> modes = ns_x11windows::outputModes(display);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(QSize(modes.first().width, modes.first().height), QSize(1920, 1080));
    double width = 0, height = 0, depth = 0, rate = 0;
    int flags = -1;
    QCOMPARE(ns_winutility::GetModeParms(&modes.first(), &width, &height, &depth, &rate, &flags),
             0);
    QCOMPARE(QSizeF(width, height), QSizeF(1920, 1080));
    QCOMPARE(depth, 32.0);
    // Larger than every mode: nothing changes.
    QVERIFY(ns_winutility::GetBestDisplayMod(display, 2560, 1440));
    // The mode itself is taken again.
    QVERIFY(!ns_winutility::GetBestDisplayMod(display, 1024, 768));
    QCOMPARE(machelper::getMonitorSize(0), QSize(1920, 1080));
    // No such display: its modes cannot be read.
    QVERIFY(!ns_winutility::GetBestDisplayMod(display + 1000, 800, 600));
}

QTEST_MAIN(tst_NativeWindows)
#include "tst_nativewindows.moc"
