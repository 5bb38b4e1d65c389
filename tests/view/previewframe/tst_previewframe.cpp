#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewframehandupframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"
#include "view/videocanvas/videocanvas.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A hover control bar that keeps the states its seat passed it.
class RecordingControlBar : public PreviewControlBar
{
public:
    using PreviewControlBar::PreviewControlBar;

    void updateUserState(const UserState *state) override { states.append(state); }

    QList<const UserState *> states;
};

// A mouse event as the window system delivers it to the seat, at a point of
// the seat.
void sendMouse(QWidget *seat, QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type,
                      at,
                      seat->mapTo(seat->window(), at),
                      seat->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      held,
                      Qt::NoModifier);
    QApplication::sendEvent(seat, &event);
}

} // namespace

/*
 * One participant's seat: its layers and how it lays them out, the pointer
 * over the video (drag, double click), the status overlay's pictures and
 * texts, the raised-hand mark and its acknowledgement, and the shared
 * control bar that outlives the seat. Real widgets in a main window.
 */
class tst_PreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layersFollowTheSeat_data();
    void layersFollowTheSeat();
    void layersFollowTheSeatsVisibility_data();
    void layersFollowTheSeatsVisibility();
    void hiddenForAMomentShowsNothing();
    void foregroundWindowFollowsTheSeat();
    void overlayPicturesShip_data();
    void overlayPicturesShip();
    void overlayIconFollowsThePanelWidth_data();
    void overlayIconFollowsThePanelWidth();
    void cameraStatusTable_data();
    void cameraStatusTable();
    void seatStateTable_data();
    void seatStateTable();
    void iconAndTextApplyOnceUntilHidden();
    void gatherOverlayHasOnlyThePanel();
    void rollCallBorderAndGroupStrip_data();
    void rollCallBorderAndGroupStrip();
    void seatStateNeedsATeacherOrAStudent_data();
    void seatStateNeedsATeacherOrAStudent();
    void shareScreenKeepsTheCameraHint_data();
    void shareScreenKeepsTheCameraHint();
    void firstShowShowsThePlaceholder_data();
    void firstShowShowsThePlaceholder();
    void imageCoversItsPlace_data();
    void imageCoversItsPlace();
    void dragStartsOnlyDownwards_data();
    void dragStartsOnlyDownwards();
    void doubleClickOverTheVideoReachesTheSeat();
    void handUpIconStandsInTheMiddle_data();
    void handUpIconStandsInTheMiddle();
    void handUpClickAcknowledgesOnce_data();
    void handUpClickAcknowledgesOnce();
    void raisedHandShowsTheMark_data();
    void raisedHandShowsTheMark();
    void controlBarOutlivesTheSeat();

private:
    // A seat of the given size in the main window, shown.
    PreviewFrame *shownSeat(const QSize &size);
    // An overlay of that kind in the shown main window, set up at a size.
    template<class Overlay>
    Overlay *shownOverlay(const QSize &size);
    // The user's seat: a holder of the user's stream bound to a new seat.
    PreviewFrame *seatOf(User *user);
    User *addUser(const QString &id, const QString &name, const QString &role);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<PreviewVideoHolder>> m_holders;
};

void tst_PreviewFrame::initTestCase()
{
    qRegisterMetaType<const PreviewFrame *>("const PreviewFrame*");
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_PreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppMode1vsN;
    m_window = std::make_unique<MainWindow>();
    m_window->resize(800, 600);
}

void tst_PreviewFrame::cleanup()
{
    m_holders.clear();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

PreviewFrame *tst_PreviewFrame::shownSeat(const QSize &size)
{
    auto *seat = new PreviewFrame(m_window.get(), false);
    seat->setGeometry(QRect(QPoint(20, 20), size));
    seat->resize();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return seat;
}

PreviewFrame *tst_PreviewFrame::seatOf(User *user)
{
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    m_holders.push_back(std::make_unique<PreviewVideoHolder>(
            user, VideoSourceNone, nullptr, nullptr, StreamType_None, true));
    m_holders.back()->setVideoFrame(seat);
    return seat;
}

template<class Overlay>
Overlay *tst_PreviewFrame::shownOverlay(const QSize &size)
{
    auto *overlay = new Overlay(m_window.get());
    overlay->resize(size);
    overlay->setup();
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get()) ? overlay : nullptr;
}

User *tst_PreviewFrame::addUser(const QString &id, const QString &name, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"%2","type":"%3"})").arg(id, name, role));
}

void tst_PreviewFrame::layersFollowTheSeat_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("canvas");

    QTest::newRow("filled") << QPoint(0, 0) << QRect(0, 0, 320, 180);
    QTest::newRow("offset") << QPoint(10, 6) << QRect(10, 6, 300, 174);
}

void tst_PreviewFrame::layersFollowTheSeat()
{
    QFETCH(QPoint, offset);
    QFETCH(QRect, canvas);
    PreviewFrame *seat = shownSeat(QSize(200, 100));
    QVERIFY(seat);
    QSignalSpy resized(seat, &PreviewFrame::signal_resize);
    seat->setCanvasOffset(offset);
    seat->setGeometry(0, 0, 320, 180);
    // The seat tells of its new size and waits for its owner to lay it out.
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.constFirst().constFirst().toSize(), QSize(320, 180));
    QCOMPARE(seat->getVideoCanvas()->size(), QSize(200, 100));

    seat->resize();

    QCOMPARE(seat->lastSize(), QSize(320, 180));
    QCOMPARE(seat->getVideoCanvas()->geometry(), canvas);
    // The overlays lie over the video in an ordinary child, not a window
    // of their own that would hide the video.
    VideoForegroundFrame *foreground = seat->foregroundLayer();
    QCOMPARE(foreground->geometry(), canvas);
    QVERIFY(!foreground->isWindow() && !foreground->testAttribute(Qt::WA_NativeWindow));
    QCOMPARE(foreground->objectName(), QStringLiteral("VideoForegroundFrame"));
    QCOMPARE(seat->getSeatStatusFrame()->size(), canvas.size());
    QCOMPARE(seat->objectName(), QStringLiteral("previewFrame"));
}

void tst_PreviewFrame::layersFollowTheSeatsVisibility_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<bool>("canvasShown");
    QTest::addColumn<bool>("foregroundShown");

    QTest::newRow("both") << true << true << true << true;
    QTest::newRow("video without overlays") << true << false << true << false;
    QTest::newRow("no video") << false << true << false << false;
}

void tst_PreviewFrame::layersFollowTheSeatsVisibility()
{
    QFETCH(bool, video);
    QFETCH(bool, foreground);
    QFETCH(bool, canvasShown);
    QFETCH(bool, foregroundShown);
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QWidget *canvas = seat->getVideoCanvas();
    QWidget *layer = seat->foregroundLayer();

    seat->setVideoAvail(video, foreground);
    QCOMPARE(!canvas->isHidden(), canvasShown);
    QCOMPARE(!layer->isHidden(), foregroundShown);

    // Hidden with the seat, back with it as far as the seat allows them.
    seat->hide();
    QVERIFY(canvas->isHidden() && layer->isHidden());
    seat->setGeometry(20, 20, 200, 100);
    seat->show();
    QCOMPARE(!canvas->isHidden(), canvasShown);
    QCOMPARE(!layer->isHidden(), foregroundShown);
    // Showing lays out only a seat that shows its video.
    QCOMPARE(seat->lastSize(), video ? QSize(200, 100) : QSize(320, 180));
}

void tst_PreviewFrame::hiddenForAMomentShowsNothing()
{
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    seat->showImage(&red, 0, 0, 0, 0);
    const QPoint centre = seat->geometry().center();
    const auto shownAtCentre = [&] {
        return m_window->grab().toImage().pixelColor(centre);
    };
    seat->hide();
    const QColor withoutSeat = shownAtCentre();
    seat->show();
    const QColor withSeat = shownAtCentre();
    QVERIFY(withSeat != withoutSeat);

    seat->hideMeTemporary();
    QCOMPARE(shownAtCentre(), withoutSeat);

    seat->recoverFromHide();
    QCOMPARE(shownAtCentre(), withSeat);
}

void tst_PreviewFrame::foregroundWindowFollowsTheSeat()
{
    const QPoint offset(10, 6);
    auto *seat = new PreviewFrame(m_window.get(), true);
    seat->setCanvasOffset(offset);
    seat->setGeometry(20, 20, 320, 180);
    m_window->show();
    seat->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    VideoForegroundFrame *layer = seat->foregroundLayer();
    QVERIFY(layer->isWindowLayer() && layer->isWindow());
    QVERIFY(layer->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(layer->size(), QSize(300, 174));
    QTRY_COMPARE(layer->pos(), seat->mapToGlobal(offset));

    seat->move(60, 50);
    QTRY_COMPARE(layer->pos(), seat->mapToGlobal(offset));

    // The pointer on the window is the seat's pointer too, and still the
    // window's.
    QSignalSpy drags(seat, &PreviewFrame::signal_onDragingStart);
    QSignalSpy doubleClicks(seat, &PreviewFrame::signal_doubleClicked);
    sendMouse(layer, QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton);
    sendMouse(layer, QEvent::MouseMove, QPoint(40, 50), Qt::LeftButton);
    sendMouse(layer, QEvent::MouseButtonRelease, QPoint(40, 50), Qt::LeftButton);
    sendMouse(layer, QEvent::MouseButtonDblClick, QPoint(40, 50), Qt::LeftButton);
    QCOMPARE(drags.count(), 1);
    QCOMPARE(doubleClicks.count(), 1);

    // Only a window is raised and lowered with the window layer.
    QWidget child(seat);
    layer->bindWindow(&child);
    QCOMPARE(layer->boundWindow(), nullptr);
    QWidget window;
    layer->bindWindow(&window);
    QCOMPARE(layer->boundWindow(), &window);
    // A plain child layer binds nothing.
    PreviewFrame *plain = shownSeat(QSize(160, 90));
    QVERIFY(plain);
    plain->foregroundLayer()->bindWindow(&window);
    QCOMPARE(plain->foregroundLayer()->boundWindow(), nullptr);
}

void tst_PreviewFrame::overlayPicturesShip_data()
{
    QTest::addColumn<QString>("path");

    // The overlay names its pictures without their suffix.
    for (const char *name : {"previewSeatIcon",
                             "userLeaveIcon",
                             "seatUpPlatformIcon",
                             "cameraNotFoundIcon",
                             "cameraUnauthorizedIcon",
                             "appBackgroundIcon"})
        QTest::newRow(name) << QStringLiteral(":/bkg/images/preview/%1").arg(name);
    QTest::newRow("hand") << ":/icon/images/icon_handsup_video.png";
}

void tst_PreviewFrame::overlayPicturesShip()
{
    QFETCH(QString, path);
    QVERIFY(!QPixmap(path).isNull());
}

void tst_PreviewFrame::overlayIconFollowsThePanelWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("icon");

    QTest::newRow("narrow") << 180 << QSize(30, 24);
    QTest::newRow("200 px") << 200 << QSize(33, 26);
    QTest::newRow("400 px") << 400 << QSize(60, 48);
    // 31 x 24: one side alone changes, so the icon keeps its size.
    QTest::newRow("186 px") << 186 << QSize(30, 24);
    QTest::newRow("190 px") << 190 << QSize(31, 25);
}

void tst_PreviewFrame::overlayIconFollowsThePanelWidth()
{
    QFETCH(int, width);
    auto *overlay = shownOverlay<PreviewSeatStatusFrame>(QSize(120, 90));
    QVERIFY(overlay);
    QCOMPARE(overlay->icon()->size(), QSize(30, 24));

    overlay->resize(width, 150);

    QTEST(overlay->icon()->size(), "icon");
    QCOMPARE(overlay->panel()->size(), QSize(width, 150));
    QCOMPARE(overlay->groupStrip()->width(), width);
}

void tst_PreviewFrame::cameraStatusTable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("closed") << 2 << ""
                            << "Tom" << 16;
    QTest::newRow("no camera") << 3 << "cameraNotFoundIcon"
                               << "No available camera" << 12;
    QTest::newRow("not authorised") << 5 << "cameraUnauthorizedIcon"
                                    << "Unauthorized camera" << 12;
    QTest::newRow("background") << 6 << "appBackgroundIcon"
                                << "Background running" << 12;
    QTest::newRow("error") << 4 << ""
                           << "" << 12;
}

void tst_PreviewFrame::cameraStatusTable()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    PreviewSeatStatusFrame overlay;
    overlay.resize(320, 180);
    overlay.setup();
    overlay.showSeat(true);

    overlay.updateCameraStatus(StreamDeviceStatus(status), QStringLiteral("Tom"));

    QTEST(overlay.currentIconName(), "icon");
    QCOMPARE(overlay.currentText(), text);
    QCOMPARE(overlay.text()->isHidden(), text.isEmpty());
    QCOMPARE(overlay.icon()->isHidden(), overlay.currentIconName().isEmpty());
    if (!text.isEmpty()) {
        QFETCH(int, pixelSize);
        QVERIFY(overlay.text()->styleSheet().contains(
                QStringLiteral("font-size:%1px").arg(pixelSize)));
    }
}

void tst_PreviewFrame::seatStateTable_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty seat") << true << 0 << "previewSeatIcon"
                                << "";
    QTest::newRow("teacher left") << true << 1 << "userLeaveIcon"
                                  << "Leave classroom";
    QTest::newRow("student left") << false << 1 << "userLeaveIcon"
                                  << "Leave classroom";
    QTest::newRow("teacher on podium") << true << 3 << "seatUpPlatformIcon"
                                       << "Teacher is on podium";
    QTest::newRow("student on podium") << false << 3 << "seatUpPlatformIcon"
                                       << "On podium";
    QTest::newRow("no mark") << true << 2 << ""
                             << "";
}

void tst_PreviewFrame::seatStateTable()
{
    QFETCH(bool, teacher);
    QFETCH(int, code);
    PreviewSeatStatusFrame overlay;
    overlay.resize(320, 180);
    overlay.setup();
    overlay.updateUserStatus(!teacher, 1);

    overlay.updateUserStatus(teacher, code);

    QTEST(overlay.currentIconName(), "icon");
    QTEST(overlay.currentText(), "text");
    QCOMPARE(overlay.getUserStatus(), code);
    // The state only sets the panel's content; the panel stays as it was.
    QVERIFY(overlay.panel()->isHidden());
}

void tst_PreviewFrame::iconAndTextApplyOnceUntilHidden()
{
    PreviewSeatStatusFrame overlay;
    overlay.resize(320, 180);
    overlay.setup();
    overlay.setSeatText(QStringLiteral("Tom"), 12);

    // The same text at another size takes the new size.
    overlay.setSeatText(QStringLiteral("Tom"), 16);
    QVERIFY(overlay.text()->styleSheet().contains(QLatin1String("font-size:16px")));

    // Hiding a hidden panel keeps what was set.
    overlay.showSeat(false);
    QCOMPARE(overlay.currentText(), QStringLiteral("Tom"));
    QCOMPARE(overlay.currentIconName(), QStringLiteral("previewSeatIcon"));

    // Hiding a shown one clears it, so the same text applies again.
    overlay.showSeat(true);
    overlay.showSeat(false);
    QVERIFY(overlay.currentText().isEmpty() && overlay.currentIconName().isEmpty());
    QVERIFY(overlay.text()->isHidden() && overlay.icon()->isHidden());
    overlay.setSeatText(QStringLiteral("Tom"), 16);
    QVERIFY(!overlay.text()->isHidden());
}

void tst_PreviewFrame::gatherOverlayHasOnlyThePanel()
{
    auto *overlay = shownOverlay<GatherSeatStatusFrame>(QSize(200, 150));
    QVERIFY(overlay);
    overlay->showSeat(true);

    overlay->showRandomRollCallStyle(true);
    overlay->updateGroupColor(QStringLiteral("#FF847A"));
    overlay->resize(400, 300);

    QVERIFY(!overlay->rollCallFrame() && !overlay->groupStrip() && !overlay->handUpFrame()
            && !overlay->shareText());
    QCOMPARE(overlay->currentIconName(), QStringLiteral("previewSeatIcon"));
    QVERIFY(overlay->panel()->isVisible());
    QCOMPARE(overlay->icon()->size(), QSize(60, 48));
}

void tst_PreviewFrame::rollCallBorderAndGroupStrip_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("border");

    QTest::newRow("picked") << true
                            << "QFrame{background-color: rgba(0,0,0,0);border:2px solid #FD9F22; }";
    QTest::newRow("highlight over")
            << false << "QFrame{background-color: rgba(0,0,0,0);border:none;}";
}

void tst_PreviewFrame::rollCallBorderAndGroupStrip()
{
    QFETCH(bool, on);
    auto *overlay = shownOverlay<PreviewSeatStatusFrame>(QSize(320, 180));
    QVERIFY(overlay);
    overlay->showSeat(true);
    overlay->showRandomRollCallStyle(!on);

    overlay->showRandomRollCallStyle(on);
    overlay->updateGroupColor(QStringLiteral("#FF847A"));

    QTEST(overlay->rollCallFrame()->styleSheet(), "border");
    QCOMPARE(overlay->rollCallFrame()->size(), overlay->size());
    // The picked seat's border lies above the dark panel.
    if (on)
        QCOMPARE(overlay->childAt(10, 10), overlay->rollCallFrame());
    QCOMPARE(overlay->groupStrip()->styleSheet(), QStringLiteral("background-color:#FF847A;"));
    QVERIFY(overlay->groupStrip()->isVisible());
    QCOMPARE(overlay->groupStrip()->geometry(), QRect(0, 0, 320, 2));
}

void tst_PreviewFrame::seatStateNeedsATeacherOrAStudent_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("teacher left") << "teacher" << 1 << 1 << "Leave classroom";
    QTest::newRow("student on podium") << "student" << 3 << 3 << "On podium";
    QTest::newRow("assistant left") << "assistant" << 1 << 0 << "";
    QTest::newRow("nobody left") << "" << 1 << 0 << "";
    QTest::newRow("empty seat of anyone") << "assistant" << 0 << 0 << "";
}

void tst_PreviewFrame::seatStateNeedsATeacherOrAStudent()
{
    QFETCH(QString, role);
    QFETCH(int, code);
    PreviewFrame *seat
            = seatOf(role.isEmpty() ? nullptr : addUser(QStringLiteral("u1"), "Kim", role));
    QVERIFY(seat);

    seat->updateUserSeatStatus(code);

    QTEST(seat->getUserSeatStatus(), "status");
    QTEST(seat->getSeatStatusFrame()->currentText(), "text");
}

void tst_PreviewFrame::shareScreenKeepsTheCameraHint_data()
{
    QTest::addColumn<int>("camera");
    QTest::addColumn<bool>("panelAfter");

    QTest::newRow("camera closed") << 2 << true;
    QTest::newRow("camera working") << 1 << false;
}

void tst_PreviewFrame::shareScreenKeepsTheCameraHint()
{
    QFETCH(int, camera);
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    PreviewSeatStatusFrame *overlay = seat->getSeatStatusFrame();
    seat->updateVideoDeviceStatusHint(
            VideoSourcePlayer, StreamDeviceStatus(camera), QStringLiteral("Tom"));

    seat->showShareScreen(QString());
    QVERIFY(overlay->shareText()->isVisible());
    QVERIFY(overlay->panel()->isVisible());
    QCOMPARE(overlay->shareText()->text(),
             QStringLiteral("In screen sharing\nthe video is paused"));

    seat->hideShareScreen();
    QVERIFY(overlay->shareText()->isHidden());
    QTEST(overlay->panel()->isVisible(), "panelAfter");
    if (camera == StreamDeviceStatus_Muted)
        QCOMPARE(overlay->currentText(), QStringLiteral("Tom"));
}

void tst_PreviewFrame::firstShowShowsThePlaceholder_data()
{
    QTest::addColumn<bool>("cameraWorksFirst");
    QTest::addColumn<bool>("panel");

    QTest::newRow("placeholder seat") << false << true;
    QTest::newRow("camera reported working") << true << false;
}

void tst_PreviewFrame::firstShowShowsThePlaceholder()
{
    QFETCH(bool, cameraWorksFirst);
    auto *seat = new PreviewFrame(m_window.get(), false);
    seat->setGeometry(20, 20, 320, 180);
    seat->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    seat->setBFirstShow(true);
    if (cameraWorksFirst)
        seat->updateVideoDeviceStatusHint(VideoSourcePlayer, StreamDeviceStatus_Normal, QString());

    seat->show();

    QTEST(seat->getSeatStatusFrame()->panel()->isVisible(), "panel");
    QVERIFY(!seat->isFirstShow());
    QCOMPARE(seat->getSeatStatusFrame()->currentIconName(), QStringLiteral("previewSeatIcon"));
}

void tst_PreviewFrame::imageCoversItsPlace_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // A side of 0 paints over the whole seat.
    QTest::newRow("whole seat") << QRect(0, 0, 0, 40) << QPoint(318, 178) << QPoint(-1, -1);
    QTest::newRow("placed") << QRect(40, 30, 100, 50) << QPoint(120, 70) << QPoint(20, 20);
}

void tst_PreviewFrame::imageCoversItsPlace()
{
    QFETCH(QRect, place);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);

    seat->showImage(&red, place.x(), place.y(), place.width(), place.height());

    const QImage shown = seat->grab().toImage();
    // The canvas over the image is all but clear.
    const auto reddish = [](QRgb pixel) {
        return qRed(pixel) > 240 && qGreen(pixel) < 16;
    };
    QVERIFY(reddish(shown.pixel(inside)));
    if (outside.x() >= 0)
        QVERIFY(!reddish(shown.pixel(outside)));

    seat->showImage(nullptr, 0, 0, 0, 0);
    QVERIFY(!seat->showsImage());
    QVERIFY(!reddish(seat->grab().toImage().pixel(inside)));
}

void tst_PreviewFrame::dragStartsOnlyDownwards_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<int>("drags");

    QTest::newRow("6 px down") << QPoint(0, 6) << 1;
    QTest::newRow("5 px down") << QPoint(0, 5) << 0;
    QTest::newRow("10 px right, 3 px up") << QPoint(10, -3) << 0;
    QTest::newRow("7 px left, level") << QPoint(-7, 0) << 0;
    QTest::newRow("7 px left, 1 px down") << QPoint(-7, 1) << 1;
    QTest::newRow("20 px up") << QPoint(0, -20) << 0;
}

void tst_PreviewFrame::dragStartsOnlyDownwards()
{
    QFETCH(QPoint, move);
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QSignalSpy drags(seat, &PreviewFrame::signal_onDragingStart);
    const QPoint press(100, 80);

    sendMouse(seat, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(seat, QEvent::MouseMove, press + move, Qt::LeftButton);
    // Moving on starts nothing more.
    sendMouse(seat, QEvent::MouseMove, press + move, Qt::LeftButton);

    QTEST(drags.count(), "drags");
    QCOMPARE(seat->isDragging(), drags.count() == 1);
    sendMouse(seat, QEvent::MouseButtonRelease, press + move, Qt::LeftButton);
    QVERIFY(!seat->isDragging());
    // A move after the release is no drag.
    sendMouse(seat, QEvent::MouseMove, press + QPoint(0, 40), Qt::LeftButton);
    QTEST(drags.count(), "drags");
}

void tst_PreviewFrame::doubleClickOverTheVideoReachesTheSeat()
{
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QList<const PreviewFrame *> doubleClicks;
    connect(seat, &PreviewFrame::signal_doubleClicked, this, [&](const PreviewFrame *clicked) {
        doubleClicks.append(clicked);
    });
    int sensors = 0;
    connect(seat, &PreviewFrame::signal_doubleClicked_sensors, this, [&] { ++sensors; });
    // The point lies on the overlays over the canvas: the events go there.
    QWidget *under = m_window->childAt(seat->mapTo(m_window.get(), QPoint(160, 90)));
    QVERIFY(under && under != seat && seat->isAncestorOf(under));
    const QPoint at = under->mapFrom(seat, QPoint(160, 90));

    QTest::mouseDClick(under, Qt::RightButton, {}, at);
    QVERIFY(doubleClicks.isEmpty());
    QTest::mouseDClick(under, Qt::LeftButton, {}, at);

    QCOMPARE(doubleClicks, QList<const PreviewFrame *>{seat});
    QCOMPARE(sensors, 1);
}

void tst_PreviewFrame::handUpIconStandsInTheMiddle_data()
{
    QTest::addColumn<QSize>("mark");
    QTest::addColumn<QRect>("icon");

    QTest::newRow("160 x 120") << QSize(160, 120) << QRect(50, 30, 60, 60);
    QTest::newRow("176 x 99") << QSize(176, 99) << QRect(64, 24, 49, 49);
}

void tst_PreviewFrame::handUpIconStandsInTheMiddle()
{
    QFETCH(QSize, mark);
    QWidget seat;
    auto *frame = new PreviewFrameHandUpFrame(&seat);
    frame->resize(mark);
    frame->setShow(true);

    QTEST(frame->icon()->geometry(), "icon");
    QCOMPARE(frame->styleSheet(), QStringLiteral("background-color:rgba(0,0,0,150);"));
}

void tst_PreviewFrame::handUpClickAcknowledgesOnce_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("acknowledged");

    QTest::newRow("on the hand") << true << QPoint(80, 60) << 1;
    QTest::newRow("not clickable") << false << QPoint(80, 60) << 0;
    QTest::newRow("on the dimmed seat") << true << QPoint(10, 10) << 0;
}

void tst_PreviewFrame::handUpClickAcknowledgesOnce()
{
    QFETCH(bool, clickable);
    QFETCH(QPoint, at);
    QWidget window;
    auto *mark = new PreviewFrameHandUpFrame(&window);
    mark->resize(160, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    mark->setShow(true);
    mark->setAnimationVisable(clickable);
    QSignalSpy acknowledged(mark, &PreviewFrameHandUpFrame::signal_handUpClicked);

    // Two clicks within the second of the flight, on what lies there.
    QWidget *under = window.childAt(at);
    QVERIFY(under == mark || under == mark->icon());
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, at));
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, at));

    QTEST(acknowledged.count(), "acknowledged");
    if (acknowledged.isEmpty()) {
        QVERIFY(mark->isVisible());
        return;
    }
    // The hand flies to the top-right corner and the mark goes.
    QTRY_VERIFY_WITH_TIMEOUT(mark->isHidden(), 5 * PreviewFrameHandUpFrame::flightMs);
    QCOMPARE(mark->icon()->geometry(), QRect(160, 0, 0, 0));
    mark->setShow(true);
    QCOMPARE(mark->icon()->geometry(), QRect(50, 30, 60, 60));
}

void tst_PreviewFrame::raisedHandShowsTheMark_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("effect");
    QTest::addColumn<bool>("shown");

    QTest::newRow("one-to-N") << int(AppMode1vsN) << true << true;
    QTest::newRow("effect off") << int(AppMode1vsN) << false << false;
    QTest::newRow("large class") << int(AppModeLargeClass) << true << false;
}

void tst_PreviewFrame::raisedHandShowsTheMark()
{
    QFETCH(int, appMode);
    QFETCH(bool, effect);
    PreviewFrame *seat = seatOf(addUser(QStringLiteral("s1"), "Tom", "student"));
    QVERIFY(seat);
    m_context->appMode = appMode;
    seat->enableHandupEffect(effect);
    auto *bar = new RecordingControlBar(seat->foregroundLayer());
    bar->setObjectName(QStringLiteral("previewControlBar"));
    UserState *state = UserManager::soleInstance->getUserState(QStringLiteral("s1"));
    state->setHandup(true);

    seat->updateUserState(state);

    PreviewFrameHandUpFrame *mark = seat->getSeatStatusFrame()->handUpFrame();
    QTEST(mark->isVisible(), "shown");
    if (mark->isVisible())
        QCOMPARE(mark->size(), seat->getSeatStatusFrame()->size());
    // The control bar on the seat hears the state in every case.
    QCOMPARE(bar->states, QList<const UserState *>{state});

    state->setHandup(false);
    seat->updateUserState(state);
    QVERIFY(!mark->isVisible());
}

void tst_PreviewFrame::controlBarOutlivesTheSeat()
{
    PreviewFrame *seat = shownSeat(QSize(320, 180));
    QVERIFY(seat);
    QPointer<QFrame> bar = new QFrame(seat->foregroundLayer());
    bar->setObjectName(QStringLiteral("previewControlBar"));
    bar->show();

    delete seat;

    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(m_window.get()));
    QVERIFY(bar->isHidden());
}

QTEST_MAIN(tst_PreviewFrame)
#include "tst_previewframe.moc"
