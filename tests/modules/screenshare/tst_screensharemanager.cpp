#include "loopbackstreamroom.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "windowmanager.h"

#include "adapter/streamcontextmanager.h"
#include "adapter/zegoadapter/zegoscreencaptureadapter.h"
#include "clientcontext.h"
#include "model/classtypes.h"
#include "model/usermanager.h"
#include "modules/screenshare/screensharemanager.h"
#include "notificationcenter.h"
#include "report/reportmanager/reportmanager.h"
#include "utils/utility.h"
#include "view/classroompage/classroompage.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/dialog/dialogbase.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/sharescreenview/screensharedialog.h"
#include "view/sharescreenview/screensharethumbnaibutton.h"
#include "view/sharescreenview/screensharetool.h"
#include "view/sharescreenview/screensharetoptool.h"
#include "view/sharescreenview/screensharevideoview.h"

#include <zegokittest.h>

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

/*
 * The teacher picks what to share from the screens and windows the engine's
 * screen capture finds on a real display (openbox managing it), the capture
 * is pointed at the choice and started, and a shared window is followed as
 * it is minimised, moved, resized and closed.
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
    void offersNamedScreensAnAreaAndOtherWindows();
    void vanishedSourceShowsATip_data();
    void vanishedSourceShowsATip();
    void startEngagesTheCaptureAndStopTakesItDown();
    void shareWindowsLieInTheRoomsPartOverEveryProgram_data();
    void shareWindowsLieInTheRoomsPartOverEveryProgram();
    void watchFollowsTheSharedWindow();
    void closedWindowEndsTheShareOnce();
    void windowOffScreenPausesTheShare();
    void optionsFollowTheAppMode_data();
    void optionsFollowTheAppMode();
    void unreadBadge_data();
    void unreadBadge();
    void seatsComeBackWithTheClassRoom_data();
    void seatsComeBackWithTheClassRoom();

private:
    // Picks the window titled title through the chooser seam.
    void chooseWindow(const QString &title);
    bool startWindowShare(ScreenshareManager &manager, ZegoScreenCaptureAdapter &capture);
    bool startScreenShare(ScreenshareManager &manager, ZegoScreenCaptureAdapter &capture);

    WindowManager m_windowManager;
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
    StreamContextManager::instance()->currentStreamService = QStringLiteral("zego");
    ScreenshareManager::setWatchInterval(20);
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
}

void tst_ScreenshareManager::cleanupTestCase()
{
    ReportManager::instance()->setBeaconSink({});
    ScreenshareManager::setWatchInterval(500);
    m_windowManager.stop();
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
    QVERIFY(WindowManager::waitForExposed(m_board.get()));
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_context->appMode = AppMode1vsN;
    m_context->newScreenshareTrtcFlag = true;
}

void tst_ScreenshareManager::cleanup()
{
    DialogBase::setModalHook({});
    ScreenshareManager::setSourceChooser({});
    ToastTipManager::instance()->uninit();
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
    // The choice becomes the source; the capture is pointed at it on start.
    const ScreenShareCaptureSourceInfo &source = manager.source();
    if (!chosen) {
        QCOMPARE(source.type, ScreenShareCaptureSourceTypeNone);
    } else if (answer == QLatin1String("window")) {
        QCOMPARE(source.type, ScreenShareCaptureSourceTypeWindow);
        QCOMPARE(source.id, boardId);
    } else {
        // The primary screen comes first and is chosen unless another is.
        QCOMPARE(source.type, ScreenShareCaptureSourceTypeScreen);
        QCOMPARE(source.shareRect, screen);
    }
    QVERIFY(ZegoKitTest::journalOf(
                    {"zego_screencapture_set_target_window", "zego_screencapture_set_target_rect"})
                    .isEmpty());
    capture.stop();
}

namespace {

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The texts of the tips shown from now on; each tip is closed at once.
QStringList *collectTips()
{
    auto *tips = new QStringList;
    DialogBase::setModalHook([tips](QDialog *dialog) {
        if (auto *tip = qobject_cast<ConfirmDialog *>(dialog))
            tips->append(tip->text());
        dialog->reject();
    });
    return tips;
}

} // namespace

void tst_ScreenshareManager::chooseWindow(const QString &title)
{
    ScreenshareManager::setSourceChooser(
            [title](QWidget *,
                    const QVector<ScreenShareCaptureSourceInfo> &,
                    const QVector<ScreenShareCaptureSourceInfo> &windows,
                    ScreenShareCaptureSourceInfo &chosen) {
                for (const ScreenShareCaptureSourceInfo &window : windows) {
                    if (window.name == title) {
                        chosen = window;
                        return true;
                    }
                }
                return false;
            });
}

bool tst_ScreenshareManager::startWindowShare(ScreenshareManager &manager,
                                              ZegoScreenCaptureAdapter &capture)
{
    chooseWindow(QStringLiteral("Class board"));
    if (!manager.selectDialog(m_mainWindow.get(), &capture, false))
        return false;
    ZegoKitTest::takeJournal();
    manager.start(&capture);
    return manager.isStarted();
}

bool tst_ScreenshareManager::startScreenShare(ScreenshareManager &manager,
                                              ZegoScreenCaptureAdapter &capture)
{
    ScreenshareManager::setSourceChooser([](QWidget *,
                                            const QVector<ScreenShareCaptureSourceInfo> &screens,
                                            const QVector<ScreenShareCaptureSourceInfo> &,
                                            ScreenShareCaptureSourceInfo &chosen) {
        chosen = screens.first();
        return true;
    });
    if (!manager.selectDialog(m_mainWindow.get(), &capture, false))
        return false;
    manager.start(&capture);
    return manager.isStarted();
}

void tst_ScreenshareManager::offersNamedScreensAnAreaAndOtherWindows()
{
    // Windows of ours, by any of their names and in any case, are not offered.
    QWidget mainTitled;
    mainTitled.setWindowTitle(text("maintitle").toUpper());
    QWidget appNamed;
    appNamed.setWindowTitle(g_AppName.toLower());
    m_mainWindow->setWindowTitle(QStringLiteral("Teacher desk"));
    m_mainWindow->show();
    for (QWidget *window : {&mainTitled, &appNamed}) {
        window->setGeometry(300, 300, 120, 80);
        window->show();
        QVERIFY(WindowManager::waitForExposed(window));
    }
    QVERIFY(WindowManager::waitForExposed(m_mainWindow.get()));

    QVector<ScreenShareCaptureSourceInfo> offeredScreens;
    QStringList offeredWindows;
    ScreenshareManager::setSourceChooser([&](QWidget *,
                                             const QVector<ScreenShareCaptureSourceInfo> &screens,
                                             const QVector<ScreenShareCaptureSourceInfo> &windows,
                                             ScreenShareCaptureSourceInfo &) {
        offeredScreens = screens;
        for (const ScreenShareCaptureSourceInfo &window : windows)
            offeredWindows.append(window.name);
        return false;
    });
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(!manager.selectDialog(m_mainWindow.get(), &capture, false));

    QVERIFY(offeredWindows.contains(QStringLiteral("Class board")));
    for (const QString &own :
         {mainTitled.windowTitle(), appNamed.windowTitle(), m_mainWindow->windowTitle()})
        QVERIFY2(!offeredWindows.contains(own, Qt::CaseInsensitive), qPrintable(own));

    // The 1920 x 1080 display: one screen, then the area entry centred on it.
    QCOMPARE(offeredScreens.size(), 2);
    QCOMPARE(offeredScreens[0].name, QStringLiteral("Screen1"));
    QCOMPARE(offeredScreens[1].type, ScreenShareCaptureSourceTypeArea);
    QCOMPARE(offeredScreens[1].id, offeredScreens[0].id);
    QCOMPARE(offeredScreens[1].name, text("shareArea"));
    QCOMPARE(offeredScreens[1].shareRect, QRect(QPoint(700, 345), QPoint(1219, 734)));
    QCOMPARE(offeredScreens[1].screenRect, offeredScreens[0].shareRect);
    // Nothing was chosen: the source stays unset.
    QCOMPARE(manager.source().type, ScreenShareCaptureSourceTypeNone);
}

void tst_ScreenshareManager::vanishedSourceShowsATip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tipKey");

    QTest::newRow("window") << int(ScreenShareCaptureSourceTypeWindow) << "windowShareFailedTip";
    QTest::newRow("screen") << int(ScreenShareCaptureSourceTypeScreen) << "screenShareFailedTip";
    QTest::newRow("area") << int(ScreenShareCaptureSourceTypeArea) << "screenShareFailedTip";
}

void tst_ScreenshareManager::vanishedSourceShowsATip()
{
    QFETCH(int, type);
    QFETCH(QString, tipKey);
    ScreenshareManager::setSourceChooser([type](QWidget *,
                                                const QVector<ScreenShareCaptureSourceInfo> &,
                                                const QVector<ScreenShareCaptureSourceInfo> &,
                                                ScreenShareCaptureSourceInfo &chosen) {
        chosen.type = ScreenShareCaptureSourceType(type);
        chosen.id = QStringLiteral("987654");
        return true;
    });
    std::unique_ptr<QStringList> tips(collectTips());
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(!manager.selectDialog(m_mainWindow.get(), &capture, false));
    QCOMPARE(*tips, QStringList{text(qPrintable(tipKey))});
    QCOMPARE(manager.source().type, ScreenShareCaptureSourceTypeNone);
}

void tst_ScreenshareManager::startEngagesTheCaptureAndStopTakesItDown()
{
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(startWindowShare(manager, capture));
    const QString boardId = QString::number(m_board->winId());
    QCOMPARE(manager.source().id, boardId);

    // Our own windows kept out, pointed at the window (the engine applies the
    // target as it starts), then started.
    const QStringList journal = ZegoKitTest::journalOf({"zego_screencapture_set_target_window",
                                                        "zego_screencapture_set_excluded_windows",
                                                        "zego_screencapture_start_capture"});
    const int target = journal.indexOf(
            QStringLiteral("zego_screencapture_set_target_window(%1)").arg(boardId));
    const int excluded
            = journal.indexOf(QRegularExpression("^zego_screencapture_set_excluded_windows\\(.*"));
    const int started = journal.indexOf(QStringLiteral("zego_screencapture_start_capture()"));
    QVERIFY2(excluded >= 0 && excluded < target && target < started, qPrintable(journal.join(' ')));
    QVERIFY(journal.contains(QStringLiteral("zego_screencapture_set_excluded_windows([%1], 1, 1)")
                                     .arg(manager.topTool()->winId())));
    QVERIFY(!capture.isStoped());

    // The layer covers the window; a window share has the top bar, not the area frame.
    QWidget *layer = manager.getScribbleLayer();
    QVERIFY(layer);
    QCOMPARE(layer->geometry(), manager.source().screenRect);
    QVERIFY(manager.topTool()->isVisible());
    QVERIFY(!manager.areaFrame()->isVisible());
    // The border and the bar cover no more than they draw: the shared window
    // shows, and takes the clicks, inside the border's line and around the bar.
    ScreenshareBorder *border = manager.border();
    QVERIFY(border->isVisible());
    QVERIFY(border->mask().contains(QPoint(1, 1)));
    QVERIFY(!border->mask().contains(border->rect().center()));
    const QWidget *barBackground = manager.topTool()->findChild<QFrame *>(
            QStringLiteral("screenshareTopToolBackground"));
    QCOMPARE(manager.topTool()->mask().boundingRect(), barBackground->geometry());
    // The bar the controller built holds one set of controls.
    QCOMPARE(manager.topTool()->findChildren<QLabel *>(QStringLiteral("classClockLabel")).size(),
             1);
    QCOMPARE(manager.topTool()
                     ->findChildren<QToolButton *>(QStringLiteral("endScreenshareButton"))
                     .size(),
             1);
    QVERIFY(manager.videoView());
    QVERIFY(manager.chatFrame());
    QCOMPARE(manager.chatFrame()
                     ->findChild<QPushButton *>(QStringLiteral("teacherChatButton"))
                     ->toolTip(),
             QStringLiteral("Message"));

    // The layer refuses a close request.
    layer->close();
    QVERIFY(layer->isVisible());

    // A second start only logs; cancelling the picker keeps the share.
    manager.start(&capture);
    ScreenshareManager::setSourceChooser(
            [](QWidget *, const auto &, const auto &, auto &) { return false; });
    manager.slot_newScreenshare();
    QCOMPARE(manager.getScribbleLayer(), layer);
    QCOMPARE(manager.source().id, boardId);

    QPointer<QWidget> watchedLayer = layer;
    manager.stop();
    QVERIFY(capture.isStoped());
    QVERIFY(!watchedLayer);
    QVERIFY(!manager.getScribbleLayer());
    QVERIFY(!manager.isStarted());
    // No strip after the stop: a reward has nowhere to go.
    manager.playClassReward({QStringLiteral("s1")}, 1);
}

void tst_ScreenshareManager::shareWindowsLieInTheRoomsPartOverEveryProgram_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the top bar") << "top bar";
    QTest::newRow("the video strip") << "video strip";
    QTest::newRow("the tool-case button") << "tool case";
    QTest::newRow("the drawing bar") << "drawing bar";
}

// The teacher's room in the right half of the screen, as the second of two
// clients tried out side by side, shares the screen: the share's windows
// come up in the room's part of it, and stay over the program the teacher
// turns to, which is what she shares.
void tst_ScreenshareManager::shareWindowsLieInTheRoomsPartOverEveryProgram()
{
    QFETCH(QString, window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect part = QRect(available.width() / 2, 0, available.width() / 2, available.height())
                               .translated(available.topLeft());
    qputenv("CLASSDESK_ROOM_GEOMETRY",
            QStringLiteral("%1x%2+%3+0")
                    .arg(part.width())
                    .arg(part.height())
                    .arg(part.x() - available.x())
                    .toLatin1());
    const auto roomGeometryGone = qScopeGuard([] { qunsetenv("CLASSDESK_ROOM_GEOMETRY"); });
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(startScreenShare(manager, capture));
    QWidget *shown = window == "top bar"       ? static_cast<QWidget *>(manager.topTool())
                     : window == "video strip" ? static_cast<QWidget *>(manager.videoView())
                     : window == "tool case"
                             ? manager.toolFrame()
                             : manager.getScribbleLayer()->findChild<ScribbleFrame *>();
    QVERIFY(shown);
    QVERIFY(WindowManager::waitForExposed(shown));
    // Where the window system shows it: on a busy machine the window may
    // hear of its place late.
    const QRect frame(WindowManager::placeOnScreen(shown), shown->size());
    QVERIFY2(part.contains(frame),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    QProcess notes;
    const QByteArray otherProgram = WindowManager::startOtherProgram(notes);
    QVERIFY(!otherProgram.isEmpty());
    QVERIFY(WindowManager::xdotool(
            {"windowactivate", "--sync", QString::fromLatin1(otherProgram)}));
    const QByteArray shownNumber = WindowManager::windowNumber(shown);
    QVERIFY(!QTest::qWaitFor([&] { return WindowManager::stackedOver(otherProgram, shownNumber); },
                             3000));
    QVERIFY(WindowManager::stackedOver(shownNumber, otherProgram));
    notes.kill();
    QVERIFY(notes.waitForFinished());
    manager.stop();
}

void tst_ScreenshareManager::watchFollowsTheSharedWindow()
{
    LoopbackStreamRoom room(QStringLiteral("teacher1"), QStringLiteral("teacher"));
    m_context->appMode = AppModeLargeClass;
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QSignalSpy mixUpdates(&manager, &ScreenshareManager::signal_largeClassUpdateMixStreams);
    QVERIFY(startWindowShare(manager, capture));
    QWidget *layer = manager.getScribbleLayer();
    mixUpdates.clear();
    const auto pauses = [&] {
        return room.sent(QStringLiteral("screenshare"));
    };

    // Minimised for many ticks: told once.
    for (int round = 1; round <= 2; ++round) {
        m_board->showMinimized();
        QTRY_COMPARE(pauses().size(), round);
        QVERIFY(toastShowsTextOf(QStringLiteral("windowShareMinimizedTip")));
        // The queries by window number are not the watch's: they answer false.
        const auto number = static_cast<unsigned int>(m_board->winId());
        QVERIFY(!manager.isWindowMinimize(number));
        QVERIFY(!manager.isWindowVisable(number));
        QVERIFY(!manager.isWindowCover(number));
        QTest::qWait(200); // ten ticks of the watch
        QCOMPARE(pauses().size(), round);
        m_board->showNormal();
        QTRY_VERIFY(!ToastTipManager::instance()->isToastHasDisplay(
                QStringLiteral("windowShareMinimizedTip")));
    }
    const QJsonObject pause = pauses().first();
    QCOMPARE(pause.value("cmd").toString(), QStringLiteral("teacherPausedScreenshare"));
    QCOMPARE(pause.value("param").toString(), QString());

    // Moved: the layer follows, the capture target stays.
    QTRY_COMPARE(layer->geometry().size(), manager.source().shareRect.size());
    ZegoKitTest::takeJournal();
    mixUpdates.clear();
    const QRect before = manager.source().shareRect;
    QTRY_COMPARE(layer->pos(), m_board->frameGeometry().topLeft());
    const QPoint placed = layer->pos();
    m_board->move(m_board->pos() + QPoint(200, 100));
    QTRY_COMPARE(layer->pos(), placed + QPoint(200, 100));
    QTest::qWait(100);
    QCOMPARE(manager.source().shareRect.size(), before.size());
    QVERIFY(ZegoKitTest::journalOf({"zego_screencapture_set_target_window"}).isEmpty());
    QCOMPARE(mixUpdates.size(), 0);

    // Resized: layer and capture take the new rectangle, the mix is laid out again.
    m_board->resize(m_board->size() + QSize(80, 60));
    QTRY_COMPARE(manager.source().shareRect.size(), before.size() + QSize(80, 60));
    QTRY_COMPARE(layer->size(), manager.source().shareRect.size());
    QVERIFY(!ZegoKitTest::journalOf({"zego_screencapture_set_target_window"}).isEmpty());
    QVERIFY(mixUpdates.size() >= 1);
    manager.stop();
}

void tst_ScreenshareManager::closedWindowEndsTheShareOnce()
{
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(startWindowShare(manager, capture));
    QSignalSpy ends(&manager, &ScreenshareManager::signal_onStopScreenshare);
    std::unique_ptr<QStringList> tips(collectTips());
    m_board.reset();
    QVERIFY(ends.wait(10000));
    QTest::qWait(100);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(*tips, QStringList{text("windowShareCloseTip")});
    manager.stop();
}

void tst_ScreenshareManager::windowOffScreenPausesTheShare()
{
    LoopbackStreamRoom room(QStringLiteral("teacher1"), QStringLiteral("teacher"));
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(startWindowShare(manager, capture));
    QWidget *layer = manager.getScribbleLayer();
    QTRY_COMPARE(layer->size(), manager.source().shareRect.size());
    const QRect shared = manager.source().shareRect;
    ZegoKitTest::takeJournal();

    std::unique_ptr<QStringList> tips(collectTips());

    // Unmapped on a display without a window manager: the window exists but
    // shows nowhere, and nobody calls it minimised.
    m_windowManager.stop();
    QVERIFY(WindowManager::xprop({"-root", "-remove", "_NET_CLIENT_LIST"}));
    m_board->hide();
    QTRY_COMPARE(room.sent(QStringLiteral("screenshare")).size(), 1);
    QCOMPARE(room.sent(QStringLiteral("screenshare")).first().value("cmd").toString(),
             QStringLiteral("teacherPausedScreenshare"));
    QVERIFY(toastShowsTextOf(QStringLiteral("windowShareMinimizedTip")));
    QTest::qWait(200); // ten ticks of the watch
    QCOMPARE(room.sent(QStringLiteral("screenshare")).size(), 1);
    // Neither the capture nor the layer take the empty rectangle.
    QCOMPARE(manager.source().shareRect, shared);
    QCOMPARE(layer->size(), shared.size());
    QVERIFY(ZegoKitTest::journalOf({"zego_screencapture_set_target_window"}).isEmpty());

    m_board->show();
    QTRY_VERIFY(!ToastTipManager::instance()->isToastHasDisplay(
            QStringLiteral("windowShareMinimizedTip")));
    QCOMPARE(*tips, QStringList());
    manager.stop();
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
}

void tst_ScreenshareManager::optionsFollowTheAppMode_data()
{
    QTest::addColumn<bool>("layoutSwitch");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("multiVideo");
    QTest::addColumn<bool>("muteAndRewardAll");
    QTest::addColumn<bool>("chatFrame");
    QTest::addColumn<int>("stripMode");

    for (const bool layoutSwitch : {true, false}) {
        const char *layout = layoutSwitch ? "engine layout" : "no engine layout";
        QTest::addRow("large class, %s", layout)
                << layoutSwitch << int(AppModeLargeClass) << false << false << true
                << int(SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
        QTest::addRow("one to one, %s", layout)
                << layoutSwitch << int(AppMode1vs1) << true << false << false
                << int(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
        QTest::addRow("small class, %s", layout)
                << layoutSwitch << int(AppModeSmallClass) << true << true << true
                << int(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    }
}

void tst_ScreenshareManager::optionsFollowTheAppMode()
{
    QFETCH(bool, layoutSwitch);
    QFETCH(int, appMode);
    QFETCH(bool, multiVideo);
    QFETCH(bool, muteAndRewardAll);
    QFETCH(bool, chatFrame);
    QFETCH(int, stripMode);
    m_context->appMode = appMode;
    // The flow switch stays on: the strip's seats follow the layout switch alone.
    m_context->newScreenshareTrtcFlag = layoutSwitch;
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QSignalSpy mixUpdates(&manager, &ScreenshareManager::signal_largeClassUpdateMixStreams);
    QVERIFY(startScreenShare(manager, capture));

    ScreenshareVideoView *strip = manager.videoView();
    QVERIFY(strip);
    QCOMPARE(strip->showsVideoModeButtons(), layoutSwitch);
    QCOMPARE(strip->showsMultiVideoButton(), multiVideo);
    QCOMPARE(strip->showsAllMicButton(), muteAndRewardAll);
    QCOMPARE(strip->showsRewardAllButton(), muteAndRewardAll);
    // Without the layout buttons the strip keeps no video mode.
    QCOMPARE(int(strip->videoWindowsMode()),
             layoutSwitch ? stripMode : int(SCREENSHARE_VIDEO_WINDOWS_NONE));
    QCOMPARE(manager.chatFrame() != nullptr, chatFrame);
    QCOMPARE(mixUpdates.size(), appMode == AppModeLargeClass ? 1 : 0);

    // A screen share keeps its target when the area frame reports a change.
    ZegoKitTest::takeJournal();
    manager.slot_shareAreaChange(10, 10, 300, 200);
    QCOMPARE(manager.source().shareRect, QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(mixUpdates.size(), appMode == AppModeLargeClass ? 1 : 0);
    manager.stop();
}

void tst_ScreenshareManager::unreadBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("none") << 0 << "";
    QTest::newRow("negative") << -3 << "";
}

void tst_ScreenshareManager::unreadBadge()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    QVERIFY(startScreenShare(manager, capture));
    auto *badge = manager.chatFrame()->findChild<QLabel *>(QStringLiteral("unreadChatMsgLabel"));
    QVERIFY(badge);
    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(5);
    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(count);
    QCOMPARE(badge->text(), shown);
    QCOMPARE(badge->isVisibleTo(manager.chatFrame()), !shown.isEmpty());
    manager.stop();
}

void tst_ScreenshareManager::seatsComeBackWithTheClassRoom_data()
{
    QTest::addColumn<int>("appMode");

    QTest::newRow("one to one") << int(AppMode1vs1);
    QTest::newRow("small class") << int(AppModeSmallClass);
    QTest::newRow("large class") << int(AppModeLargeClass);
}

// The board hides every seat as a share starts; the end of the share shows
// them again, whichever container the class room has.
void tst_ScreenshareManager::seatsComeBackWithTheClassRoom()
{
    QFETCH(int, appMode);
    m_context->appMode = appMode;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"t1","name":"Tess","type":"teacher"})"));
    MainViewsCenter::initialize();
    m_mainWindow->setupClassRoomPage();
    m_mainWindow->show();
    ActorsPreviewFrame *seats = m_mainWindow->getClassRoomPage()->getActorsPreviewFrame();
    QVERIFY(seats);
    TestPlayerAdapter player;
    if (appMode != AppMode1vs1) { // their seats come with the streams
        User *student = UserManager::soleInstance->addUser(
                QStringLiteral(R"({"id":"s1","name":"Sam","type":"student"})"));
        QVERIFY(seats->addActorPreview(student, &player, VideoSourcePlayer, StreamType_Video));
    }
    // Every widget the container shows, its seats and what they hold.
    const auto shownSeats = [seats] {
        QStringList shown;
        const auto widgets = seats->findChildren<QWidget *>();
        for (const QWidget *widget : widgets) {
            if (widget->isVisibleTo(seats))
                shown << widget->metaObject()->className() + QStringLiteral(" ")
                                 + widget->objectName();
        }
        return shown;
    };
    const QStringList before = shownSeats();
    QVERIFY(!before.isEmpty());

    ZegoScreenCaptureAdapter capture(nullptr);
    ScreenshareManager manager;
    seats->showAllSeatFrames(false); // as the board does on the new flow
    QVERIFY(startScreenShare(manager, capture));
    // A small class's seats that come during the share keep their pictures hidden.
    auto *smallClassSeats = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(seats);
    QCOMPARE(smallClassSeats != nullptr, appMode == AppModeSmallClass);
    if (smallClassSeats)
        QVERIFY(!smallClassSeats->seatsShown());
    manager.stop();
    QCOMPARE(shownSeats(), before);
    if (smallClassSeats)
        QVERIFY(smallClassSeats->seatsShown());
    QVERIFY(m_mainWindow->isVisible());
    m_mainWindow->destroyClassRoomPage();
    MainViewsCenter::uninitialize();
    m_context->currentUser = nullptr;
    UserManager::soleInstance->reset();
}

QTEST_MAIN(tst_ScreenshareManager)
#include "tst_screensharemanager.moc"
