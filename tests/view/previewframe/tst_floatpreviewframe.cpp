#include "clientcontext.h"
#include "httpserver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "testengine.h"
#include "view/mainwindow.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/lianmaipreviewcontrolbar.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"
#include "view/smallclasschatview/smallclasschatview.h"
#include "view/videocanvas/videocanvas.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

// Counts the raises of a window: each reorders it among its siblings.
struct RaiseCounter : QObject
{
    explicit RaiseCounter(QWidget *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched)
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return false;
    }
    int count = 0;
};

// A floating seat whose drop the test runs where the mouse would end it.
class DroppableFrame : public FloatPreviewFrame
{
public:
    using FloatPreviewFrame::FloatPreviewFrame;
    using FloatPreviewFrame::onDrop;
};

// A mouse event as the window system delivers it, at a point of widget.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type,
                      at,
                      widget->mapTo(widget->window(), at),
                      widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QWidget *makeTarget(const QRect &area, const char *objName)
{
    // Frameless: its area on the screen is exactly the one given.
    auto *target = new QWidget(nullptr, Qt::FramelessWindowHint);
    target->setGeometry(area);
    if (objName)
        target->setProperty("objName", QString::fromLatin1(objName));
    target->show();
    return target;
}

} // namespace

/*
 * The floating seat (its own seat and holder for the strip holder it is
 * given, drops scored over its targets, sizing, the grip, dragging) and the
 * arrangement of the floating seats in preset cells over the board. Real
 * top-level frames on the offscreen screen; the test engine's player draws;
 * analytics go to a loopback HTTP server.
 */
class tst_FloatPreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void attachBuildsItsOwnSeatAndHolder();
    void frameBelowItsBackgroundStillPaints();
    void drop_data();
    void drop();
    void laterDropIsNoFirstDrop();
    void dropIsClampedIntoTheBoard();
    void dragThreshold_data();
    void dragThreshold();
    void noDragWhileArranged();
    void dragOffTheStripEndsOnTheFrame_data();
    void dragOffTheStripEndsOnTheFrame();
    void adjustSize_data();
    void adjustSize();
    void gripNeverNarrowerThanItsLimit();
    void studentCannotMoveIt();
    void centerFixPos();
    void coHostDropStaysInItsContainer();
    void coHostBarGoesWithTheFrame();
    void arrangedSeatsKeepTheChatOnTop_data();
    void arrangedSeatsKeepTheChatOnTop();

    void presets_data();
    void presets();
    void resetFloatSeatsInfo_data();
    void resetFloatSeatsInfo();
    void placeholderKeepsItsPlace();
    void arrangeAndSwitchOff();
    void deadFrameStillCountsForThePreset();

private:
    DroppableFrame *makeFrame(QList<QWidget *> targets);
    QStringList events(const QString &name);

    HttpServer m_server;
    std::unique_ptr<QSignalSpy> m_events;
    std::unique_ptr<ClientContext> m_context;
    User *m_student = nullptr;
    std::unique_ptr<TestPlayerAdapter> m_player;
    std::unique_ptr<PreviewVideoHolder> m_stripHolder;
    QList<QPointer<QWidget>> m_widgets;
};

void tst_FloatPreviewFrame::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/sa"), 200, "{}");
    ClientContext analytics;
    ClientContext::clientContext = &analytics;
    analytics.setParameter(QStringLiteral("metricpostServerUrl"),
                           m_server.url(QStringLiteral("/sa")).toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
    qRegisterMetaType<QMap<QString, QString>>();
    m_events = std::make_unique<QSignalSpy>(MetricpostManager::instance(),
                                            &MetricpostManager::signal_inner_metricpostWithMap);
}

void tst_FloatPreviewFrame::cleanupTestCase()
{
    m_events.reset();
    MetricpostManager::instance()->unInit();
}

void tst_FloatPreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_context->currentUser = UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"t","name":"Teacher","type":"teacher"})"));
    m_student = UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"5","name":"Ann","type":"student"})"));
    m_player = std::make_unique<TestPlayerAdapter>(kCamera);
    m_stripHolder = std::make_unique<PreviewVideoHolder>(
            m_student, VideoSourcePlayer, m_player.get(), nullptr, kCamera, false);
    m_events->clear();
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(false);
}

void tst_FloatPreviewFrame::cleanup()
{
    for (const QPointer<QWidget> &widget : qAsConst(m_widgets))
        delete widget;
    m_widgets.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->reset();
    manager->initIsAutoAdjustOn(false);
    FloatPreviewAutoAdjustMgr::setSliderFrameOverride(nullptr);
    m_stripHolder.reset();
    m_player.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

DroppableFrame *tst_FloatPreviewFrame::makeFrame(QList<QWidget *> targets)
{
    auto *frame = new DroppableFrame(nullptr, std::move(targets));
    m_widgets << frame;
    return frame;
}

QStringList tst_FloatPreviewFrame::events(const QString &name)
{
    QCoreApplication::processEvents();
    QStringList found;
    for (const QList<QVariant> &event : qAsConst(*m_events)) {
        if (event.at(0).toString() != name)
            continue;
        const auto properties = event.at(1).value<QMap<QString, QString>>();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            found << it.key() + QLatin1Char('=') + it.value();
    }
    return found;
}

void tst_FloatPreviewFrame::attachBuildsItsOwnSeatAndHolder()
{
    DroppableFrame *frame = makeFrame({});
    frame->setGeometry(100, 100, 246, 186);
    frame->attachPreview(m_stripHolder.get());

    QVERIFY(frame->isWindow());
    QVERIFY(frame->isVisible());
    QVERIFY(frame->isDragging());
    PreviewVideoHolder *holder = frame->getPreviewHolder();
    QVERIFY(holder && holder != m_stripHolder.get());
    QCOMPARE(holder->getUser(), m_student);
    QCOMPARE(holder->getStreamType(), kCamera);
    QCOMPARE(holder->getVideoFrame(), frame->getPreviewFrame());
    // The stream draws into the floating seat's canvas now.
    QCOMPARE(m_player->videoFrame(),
             static_cast<QWidget *>(frame->getPreviewFrame()->getVideoCanvas()));
    QCOMPARE(frame->getPreviewFrame()->foregroundLayer()->windowTitle(),
             QStringLiteral("FloatPreviewFrame-ForgroundFrame"));
    QVERIFY(frame->resizeGrip());

    // The strip holder's device news reach the floating seat's holder.
    QSignalSpy relayed(holder, &VideoHolder::signal_streamDeviceStatusUpdated);
    Q_EMIT m_stripHolder->signal_streamDeviceStatusUpdated(StreamType_Video,
                                                           StreamDeviceStatus_Normal);
    QCOMPARE(relayed.count(), 1);

    QSignalSpy detached(frame, &FloatPreviewFrame::signal_onDetachPreview);
    frame->detachPreview();
    QCOMPARE(detached.count(), 1);
    QVERIFY(!frame->getPreviewHolder());
    QVERIFY(!frame->getPreviewFrame());
    QVERIFY(!m_player->videoFrame());
}

// Smaller than the fixed parts of its nine-patch background, the frame
// paints without it instead of letting the nine-patch's error escape.
void tst_FloatPreviewFrame::frameBelowItsBackgroundStillPaints()
{
    DroppableFrame *frame = makeFrame({});
    frame->resize(4, 4);
    QCOMPARE(frame->size(), QSize(4, 4));
    const QPixmap painted = frame->grab();
    QCOMPARE(painted.size() / painted.devicePixelRatio(), QSize(4, 4));
}

void tst_FloatPreviewFrame::drop_data()
{
    // The strip spans the top 200 rows, the board the area below from
    // x = 200; the frame is a 100 x 100 square.
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QPoint>("frameAt");
    QTest::addColumn<bool>("onBoard");
    QTest::addColumn<bool>("backToStrip");
    QTest::addColumn<QStringList>("onstage");
    QTest::addColumn<QStringList>("offstage");

    const QStringList none;
    const QStringList onstage{"onstage_type=onstage_drag"};
    const QStringList offstage{"offstage_type=offstage_drag"};
    QTest::newRow("31 % over the board")
            << int(AppModeSmallClass) << QPoint(131, 300) << true << false << onstage << none;
    QTest::newRow("exactly 30 %, small class")
            << int(AppModeSmallClass) << QPoint(130, 300) << false << true << none << none;
    QTest::newRow("exactly 30 %, one-to-N")
            << int(AppMode1vsN) << QPoint(130, 300) << false << true << none << none;
    QTest::newRow("nowhere, one-to-one, straight off the strip")
            << int(AppMode1vs1) << QPoint(0, 400) << false << true << none << none;
    QTest::newRow("60 % over the strip, 40 % over the board")
            << int(AppModeSmallClass) << QPoint(300, 140) << false << true << none << offstage;
}

void tst_FloatPreviewFrame::drop()
{
    QFETCH(int, appMode);
    QFETCH(QPoint, frameAt);
    QFETCH(bool, onBoard);
    QFETCH(bool, backToStrip);
    QFETCH(QStringList, onstage);
    QFETCH(QStringList, offstage);
    m_context->appMode = appMode;
    QWidget *strip = makeTarget(QRect(0, 0, 800, 200), "ActorsPreviewFrame");
    QWidget *board = makeTarget(QRect(200, 200, 600, 400), nullptr);
    m_widgets << strip << board;
    DroppableFrame *frame = makeFrame({strip, board});
    frame->setScale(1, 1);
    frame->attachPreview(m_stripHolder.get());
    frame->setGlobalGeometry(QRect(frameAt, QSize(100, 100)));
    QCOMPARE(frame->globalGeometry(), QRect(frameAt, QSize(100, 100)));
    QSignalSpy drops(frame, &FloatPreviewFrame::signal_onDrop);
    QSignalSpy back(frame, &FloatPreviewFrame::signal_doubleClickFloatFrame);

    frame->onDrop();

    QCOMPARE(drops.count() == 1 && drops.first().at(0).value<QWidget *>() == board, onBoard);
    if (onBoard) {
        QVERIFY(drops.first().at(2).toBool());
        QCOMPARE(frame->dropTarget(), board);
    }
    QCOMPARE(back.count(), backToStrip ? 1 : 0);
    QCOMPARE(events(QStringLiteral("PC_Onstage_Click")), onstage);
    QCOMPARE(events(QStringLiteral("PC_Offstage_Click")), offstage);
}

void tst_FloatPreviewFrame::laterDropIsNoFirstDrop()
{
    QWidget *board = makeTarget(QRect(0, 0, 800, 600), nullptr);
    m_widgets << board;
    DroppableFrame *frame = makeFrame({nullptr, board});
    frame->attachPreview(m_stripHolder.get());
    frame->setGlobalGeometry(QRect(100, 100, 246, 186));
    QSignalSpy drops(frame, &FloatPreviewFrame::signal_onDrop);

    frame->onDrop();
    frame->onDrop();

    QCOMPARE(drops.count(), 2);
    QVERIFY(drops.at(0).at(2).toBool());
    QVERIFY(!drops.at(1).at(2).toBool());
    QCOMPARE(events(QStringLiteral("PC_Onstage_Click")).size(), 1);
}

void tst_FloatPreviewFrame::dropIsClampedIntoTheBoard()
{
    QWidget *board = makeTarget(QRect(100, 100, 400, 300), nullptr);
    m_widgets << board;
    DroppableFrame *frame = makeFrame({board});
    frame->setScale(1, 1);
    frame->attachPreview(m_stripHolder.get());

    // Partly outside: moved fully inside.
    frame->setGlobalGeometry(QRect(420, 320, 100, 100));
    frame->onDrop();
    QCOMPARE(frame->globalGeometry(), QRect(400, 300, 100, 100));

    // Wider than the board: as wide as the board, at its aspect ratio.
    QCOMPARE(FloatPreviewFrame::clampInto(QRect(0, 0, 600, 450), QRect(100, 100, 400, 300), 4, 3),
             QRect(100, 100, 400, 300));
    QCOMPARE(FloatPreviewFrame::clampInto(QRect(0, 0, 800, 450), QRect(100, 100, 400, 400), 16, 9),
             QRect(100, 100, 400, 225));
}

void tst_FloatPreviewFrame::dragThreshold_data()
{
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<bool>("drags");

    QTest::newRow("5 px both ways") << QPoint(5, 5) << false;
    QTest::newRow("-5 px both ways") << QPoint(-5, -5) << false;
    QTest::newRow("6 px right") << QPoint(6, 0) << true;
    QTest::newRow("6 px up") << QPoint(0, -6) << true;
}

void tst_FloatPreviewFrame::dragThreshold()
{
    QFETCH(QPoint, moveBy);
    QFETCH(bool, drags);
    QWidget *board = makeTarget(QRect(0, 0, 800, 600), nullptr);
    m_widgets << board;
    DroppableFrame *frame = makeFrame({board});
    frame->attachPreview(m_stripHolder.get());
    frame->forceMoveGeometry(board, QRect(100, 100, 246, 186));
    QVERIFY(!frame->isDragging());
    QSignalSpy started(frame, &FloatPreviewFrame::signal_onDragingStart);

    const QPoint press(50, 50);
    sendMouse(frame, QEvent::MouseButtonPress, press);
    sendMouse(frame, QEvent::MouseMove, press + moveBy);

    QCOMPARE(started.count(), drags ? 1 : 0);
    QCOMPARE(frame->isDragging(), drags);
}

void tst_FloatPreviewFrame::noDragWhileArranged()
{
    QWidget *board = makeTarget(QRect(0, 0, 800, 600), nullptr);
    m_widgets << board;
    DroppableFrame *frame = makeFrame({board});
    frame->attachPreview(m_stripHolder.get());
    frame->forceMoveGeometry(board, QRect(100, 100, 246, 186));
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(true);
    QSignalSpy started(frame, &FloatPreviewFrame::signal_onDragingStart);

    sendMouse(frame, QEvent::MouseButtonPress, QPoint(50, 50));
    sendMouse(frame, QEvent::MouseMove, QPoint(120, 90));
    QCOMPARE(started.count(), 0);

    // Hovering shows no grip either.
    Q_EMIT frame->getPreviewFrame()->foregroundLayer()->signal_enter(true);
    QVERIFY(frame->resizeGrip()->isHidden());
}

void tst_FloatPreviewFrame::dragOffTheStripEndsOnTheFrame_data()
{
    QTest::addColumn<bool>("shownAfterTheGrab");

    QTest::newRow("shown, then grabbing") << false;
    QTest::newRow("grabbing, then shown") << true;
}

// A seat dragged off the strip becomes a floating frame while the button is
// still held on the strip: the rest of the drag, its release too, comes
// through the strip's window, and the frame takes it by its grab, also when
// the frame was shown only after it was told to grab.
void tst_FloatPreviewFrame::dragOffTheStripEndsOnTheFrame()
{
    QFETCH(bool, shownAfterTheGrab);
    QWidget *strip = makeTarget(QRect(0, 0, 800, 200), "ActorsPreviewFrame");
    QWidget *board = makeTarget(QRect(0, 200, 800, 400), nullptr);
    m_widgets << strip << board;
    QVERIFY(QTest::qWaitForWindowExposed(strip));
    const QPoint seat(100, 100);
    QTest::mousePress(strip->windowHandle(), Qt::LeftButton, Qt::NoModifier, seat);

    DroppableFrame *frame = makeFrame({strip, board});
    frame->setGeometry(QRect(seat, QSize(246, 186)));
    if (shownAfterTheGrab)
        frame->setGrabMouse(true);
    frame->attachPreview(m_stripHolder.get());
    QVERIFY(frame->isVisible());
    if (!shownAfterTheGrab)
        frame->setGrabMouse(true);
    frame->setDragingFalg(true);
    QSignalSpy drops(frame, &FloatPreviewFrame::signal_onDrop);
    QSignalSpy back(frame, &FloatPreviewFrame::signal_doubleClickFloatFrame);

    const QPoint onTheBoard(400, 450);
    QTest::mouseMove(strip->windowHandle(), onTheBoard);
    QTest::mouseRelease(strip->windowHandle(), Qt::LeftButton, Qt::NoModifier, onTheBoard);

    QVERIFY(!frame->isDragging());
    QCOMPARE(drops.count() + back.count(), 1);
    QVERIFY(!QWidget::mouseGrabber());
}

void tst_FloatPreviewFrame::adjustSize_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<bool>("arranged");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("246 wide, tall enough") << QSize(246, 200) << false << QSize(246, 186);
    QTest::newRow("246 x 186 stays") << QSize(246, 186) << false << QSize(246, 186);
    QTest::newRow("height limits") << QSize(246, 150) << false << QSize(198, 150);
    QTest::newRow("arranged keeps the cell") << QSize(300, 100) << true << QSize(300, 100);
}

void tst_FloatPreviewFrame::adjustSize()
{
    QFETCH(QSize, given);
    QFETCH(bool, arranged);
    QFETCH(QSize, expected);
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(arranged);
    DroppableFrame *frame = makeFrame({});
    frame->attachPreview(m_stripHolder.get());
    frame->setGlobalGeometry(QRect(QPoint(50, 60), given));
    QCOMPARE(frame->globalGeometry(), QRect(QPoint(50, 60), expected));
    QCOMPARE(frame->getPreviewFrame()->size(), expected);
}

void tst_FloatPreviewFrame::gripNeverNarrowerThanItsLimit()
{
    DroppableFrame *frame = makeFrame({});
    // Without a border the frame keeps exactly what the grip gives it.
    frame->setBorder(0);
    frame->attachPreview(m_stripHolder.get());
    frame->setGlobalGeometry(QRect(50, 60, 240, 180));
    QLabel *grip = frame->resizeGrip();
    QVERIFY(grip);
    QSignalSpy geometry(frame, &FloatPreviewFrame::signal_onGeometryChanged);

    sendMouse(grip, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(grip, QEvent::MouseMove, QPoint(-300, 10));
    QVERIFY(frame->isResizing());
    QCOMPARE(frame->globalGeometry(), QRect(50, 60, FloatPreviewFrame::kMinGripWidth, 121));
    sendMouse(grip, QEvent::MouseMove, QPoint(50, 10));
    QCOMPARE(frame->width(), FloatPreviewFrame::kMinGripWidth + 40);
    QCOMPARE(frame->height(), int((FloatPreviewFrame::kMinGripWidth + 40) / 4.0f * 3.0f));
    geometry.clear();
    sendMouse(grip, QEvent::MouseButtonRelease, QPoint(50, 10));
    QVERIFY(!frame->isResizing());
    QCOMPARE(geometry.count(), 1);
}

void tst_FloatPreviewFrame::studentCannotMoveIt()
{
    m_context->currentUser = m_student;
    QWidget *board = makeTarget(QRect(0, 0, 800, 600), nullptr);
    m_widgets << board;
    DroppableFrame *frame = makeFrame({board});
    frame->attachPreview(m_stripHolder.get());
    frame->forceMoveGeometry(board, QRect(100, 100, 246, 186));
    const QRect placed = frame->globalGeometry();
    QSignalSpy back(frame, &FloatPreviewFrame::signal_doubleClickFloatFrame);

    sendMouse(frame, QEvent::MouseButtonPress, QPoint(50, 50));
    sendMouse(frame, QEvent::MouseMove, QPoint(200, 200));
    sendMouse(frame, QEvent::MouseButtonRelease, QPoint(200, 200));
    Q_EMIT frame->getPreviewFrame()->signal_doubleClicked(frame->getPreviewFrame());

    QCOMPARE(frame->globalGeometry(), placed);
    QCOMPARE(back.count(), 0);
    QVERIFY(!frame->resizeGrip());
}

void tst_FloatPreviewFrame::centerFixPos()
{
    DroppableFrame *frame = makeFrame({});
    frame->setScale(16, 9);
    QRect cell(0, 0, 334, 601);
    frame->getCenterFixPos(cell, 600);
    QCOMPARE(cell, QRect(0, (601 - 210) / 2, 373, 210));
    cell = QRect(100, 0, 500, 300);
    frame->getCenterFixPos(cell, 600);
    QCOMPARE(cell, QRect(100 + (500 - 373) / 2, (300 - 210) / 2, 373, 210));
}

void tst_FloatPreviewFrame::coHostBarGoesWithTheFrame()
{
    MainWindow window; // the bar's owner while no seat holds it
    for (int talk = 0; talk < 2; ++talk) {
        auto *frame = new LianMaiPreviewFrame(nullptr, {});
        frame->attachPreview(m_stripHolder.get());
        QPointer<LianMaiPreviewControlBar> bar = frame->controlBar();
        QVERIFY(bar);
        // The board ends the talk.
        frame->hide();
        frame->detachPreview();
        delete frame;
        QVERIFY(!bar);
    }
    QVERIFY(window.findChildren<LianMaiPreviewControlBar *>().isEmpty());
}

void tst_FloatPreviewFrame::arrangedSeatsKeepTheChatOnTop_data()
{
    QTest::addColumn<bool>("arranged");
    QTest::addColumn<bool>("activated"); // else moved by the arrangement
    QTest::newRow("arranged, moved") << true << false;
    QTest::newRow("arranged, activated") << true << true;
    QTest::newRow("free, moved") << false << false;
    QTest::newRow("free, activated") << false << true;
}

void tst_FloatPreviewFrame::arrangedSeatsKeepTheChatOnTop()
{
    QFETCH(bool, arranged);
    QFETCH(bool, activated);
    QWidget room;
    auto *chat = new SmallClassChatView(&room);
    QCOMPARE(SmallClassChatView::s_soleChatDialog, chat);
    room.show();
    chat->show();
    RaiseCounter raises(chat);
    DroppableFrame *frame = makeFrame({});
    frame->setGeometry(100, 100, 246, 186);
    frame->attachPreview(m_stripHolder.get());
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(arranged);
    raises.count = 0;

    if (activated) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(frame->getPreviewFrame()->foregroundLayer(), &activate);
    } else {
        frame->changeToRect(QRect(120, 120, 320, 240), FloatPreviewFrame::PosType_FillCell);
    }

    QCOMPARE(raises.count > 0, arranged);
}

void tst_FloatPreviewFrame::coHostDropStaysInItsContainer()
{
    QWidget *container = makeTarget(QRect(100, 100, 400, 300), nullptr);
    m_widgets << container;
    auto *frame = new LianMaiPreviewFrame(nullptr, {});
    m_widgets << frame;
    QVERIFY(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    frame->setCurrentContainerWidget(container);
    frame->attachPreview(m_stripHolder.get());
    QVERIFY(frame->controlBar());
    QSignalSpy drops(frame, &FloatPreviewFrame::signal_onDrop);
    frame->setGlobalGeometry(QRect(450, 50, 246, 186));

    // Dragged past the container's corner and let go.
    sendMouse(frame, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(frame, QEvent::MouseMove, QPoint(40, 40));
    sendMouse(frame, QEvent::MouseMove, QPoint(60, 60));
    sendMouse(frame, QEvent::MouseButtonRelease, QPoint(60, 60));

    QVERIFY(QRect(100, 100, 400, 300).contains(frame->globalGeometry()));
    QCOMPARE(drops.count(), 0);

    // Hovering shows the bar that ends the talk.
    Q_EMIT frame->getPreviewFrame()->foregroundLayer()->signal_enter(true);
    QVERIFY(!frame->controlBar()->isHidden());
    Q_EMIT frame->getPreviewFrame()->foregroundLayer()->signal_enter(false);
    QVERIFY(frame->controlBar()->isHidden());
}

void tst_FloatPreviewFrame::presets_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<QList<QRect>>("cells");

    QTest::newRow("three") << 3
                           << QList<QRect>{QRect(0, 0, 334, 601),
                                           QRect(334, 0, 334, 601),
                                           QRect(668, 0, 334, 601)};
    QTest::newRow("five") << 5
                          << QList<QRect>{QRect(0, 0, 334, 301),
                                          QRect(0, 301, 334, 301),
                                          QRect(334, 0, 334, 301),
                                          QRect(334, 301, 334, 301),
                                          QRect(668, 0, 334, 601)};
    QTest::newRow("two, odd width")
            << 2 << QList<QRect>{QRect(0, 0, 501, 601), QRect(500, 0, 501, 601)};
}

void tst_FloatPreviewFrame::presets()
{
    QFETCH(int, seats);
    QFETCH(QList<QRect>, cells);
    QCOMPARE(FloatPreviewAutoAdjustMgr::computePreset(seats, 1001, 601), cells);

    // The large presets end as the board's rounding leaves them.
    const QList<QRect> eleven = FloatPreviewAutoAdjustMgr::computePreset(11, 1001, 601);
    QCOMPARE(eleven.size(), 11);
    QCOMPARE(eleven.mid(9), (QList<QRect>{QRect(750, 0, 250, 200), QRect(750, 200, 250, 400)}));
    const QList<QRect> thirteen = FloatPreviewAutoAdjustMgr::computePreset(13, 1001, 601);
    QCOMPARE(thirteen.mid(10),
             (QList<QRect>{QRect(750, 0, 250, 150),
                           QRect(750, 150, 250, 150),
                           QRect(500, 300, 500, 300)}));
    for (int count = 1; count <= 16; ++count)
        QCOMPARE(FloatPreviewAutoAdjustMgr::computePreset(count, 1001, 601).size(), count);
    QVERIFY(FloatPreviewAutoAdjustMgr::computePreset(17, 1001, 601).isEmpty());
}

void tst_FloatPreviewFrame::resetFloatSeatsInfo_data()
{
    QTest::addColumn<QString>("seatIds");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<bool>>("here");

    QTest::newRow("reversed") << "b;a" << QStringList{"b", "a"} << QList<bool>{true, true};
    QTest::newRow("one new, one gone")
            << "b;c" << QStringList{"b", "c"} << QList<bool>{true, false};
    QTest::newRow("empty") << "" << QStringList{""} << QList<bool>{false};
}

void tst_FloatPreviewFrame::resetFloatSeatsInfo()
{
    QFETCH(QString, seatIds);
    QFETCH(QStringList, order);
    QFETCH(QList<bool>, here);
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    DroppableFrame *a = makeFrame({});
    DroppableFrame *b = makeFrame({});
    manager->addFloatSeatInfo(QStringLiteral("a"), true, a, false);
    manager->addFloatSeatInfo(QStringLiteral("b"), true, b, false);

    manager->resetFloatSeatsInfo(seatIds, true);

    QCOMPARE(manager->floatSeats(), order);
    QList<bool> isHere;
    for (const FloatSeatInfo &info : qAsConst(manager->m_previewList))
        isHere << info.isHere;
    QCOMPARE(isHere, here);
}

void tst_FloatPreviewFrame::placeholderKeepsItsPlace()
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->resetFloatSeatsInfo(QStringLiteral("x;y"), false);
    DroppableFrame *y = makeFrame({});
    manager->addFloatSeatInfo(QStringLiteral("z"), true, makeFrame({}), false);
    manager->addFloatSeatInfo(QStringLiteral("y"), true, y, false);
    QCOMPARE(manager->floatSeats(), (QStringList{"x", "y", "z"}));
    QCOMPARE(manager->m_previewList.at(1).frame, QPointer<FloatPreviewFrame>(y));
    QVERIFY(manager->m_previewList.at(1).isUsable());

    // Removing by frame drops only that frame's record.
    manager->removeFloatSeatInfo(y);
    QCOMPARE(manager->floatSeats(), (QStringList{"x", "z"}));
    manager->removeFloatSeatInfo(QStringLiteral("x"));
    QCOMPARE(manager->floatSeats(), QStringList{"z"});
}

void tst_FloatPreviewFrame::arrangeAndSwitchOff()
{
    // A 16:9 board 600 px high under three floating seats.
    QWidget *board = makeTarget(QRect(0, 0, 1001, 600), nullptr);
    m_widgets << board;
    FloatPreviewAutoAdjustMgr::setSliderFrameOverride(board);
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->resetSliderFrameSize();
    QList<DroppableFrame *> frames;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        DroppableFrame *frame = makeFrame({board});
        frame->setScale(16, 9);
        frame->attachPreview(m_stripHolder.get());
        frame->forceMoveGeometry(board, QRect(0, 0, 246, 186));
        manager->addFloatSeatInfo(id, true, frame, false);
        frames << frame;
    }
    const QList<QRect> cells = manager->presetCells(3);

    manager->setIsAutoAdjustOn(true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(frames.at(i)->globalGeometry(), cells.at(i));

    manager->setIsAutoAdjustOn(false);
    QVERIFY(!manager->isAutoAdjustOn());
    for (int i = 0; i < 3; ++i) {
        QRect centred = cells.at(i);
        frames.at(i)->getCenterFixPos(centred, 600);
        QCOMPARE(centred.size(), QSize(373, 210));
        // Each stays inside the board.
        QCOMPARE(frames.at(i)->globalGeometry(),
                 FloatPreviewFrame::clampInto(centred, QRect(0, 0, 1001, 600), 16, 9));
    }

    // In free mode only the free-mode walk moves them.
    frames.at(0)->setGlobalGeometry(QRect(5, 5, 373, 210));
    manager->adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);
    manager->addFloatSeatInfo(QStringLiteral("a"), true, frames.at(0), true);
    QCOMPARE(frames.at(0)->globalGeometry().topLeft(), QPoint(5, 5));
    manager->adjustFloatSetPosForFreeMode(FloatPreviewFrame::PosType_CenterFixed);
    QVERIFY(frames.at(0)->globalGeometry().topLeft() != QPoint(5, 5));
}

void tst_FloatPreviewFrame::deadFrameStillCountsForThePreset()
{
    QWidget *board = makeTarget(QRect(0, 0, 1001, 601), nullptr);
    m_widgets << board;
    FloatPreviewAutoAdjustMgr::setSliderFrameOverride(board);
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->resetSliderFrameSize();
    manager->initIsAutoAdjustOn(true);
    QList<DroppableFrame *> frames;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        DroppableFrame *frame = makeFrame({board});
        frame->attachPreview(m_stripHolder.get());
        manager->addFloatSeatInfo(id, true, frame, false);
        frames << frame;
    }
    // A frame gone without its record going: it keeps its cell count.
    manager->m_previewList[0].frame = nullptr;
    delete frames.takeFirst();

    manager->adjustFloatSeatPos(FloatPreviewFrame::PosType_FillCell);

    QCOMPARE(frames.at(0)->globalGeometry(), QRect(0, 0, 334, 601));
    QCOMPARE(frames.at(1)->globalGeometry(), QRect(334, 0, 334, 601));
}

QTEST_MAIN(tst_FloatPreviewFrame)
#include "tst_floatpreviewframe.moc"
