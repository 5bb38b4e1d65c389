#include "uisupport.h"
#include "windowmanager.h"

#include "mainfunctions.h"
#include "modules/screenshare/screensharescribble.h"
#include "utils/viewutility/translucency.h"
#include "view/device/devicechangepopupview.h"
#include "view/devicetest/soundflowerpilotdialog.h"
#include "view/dialog/backgrounddialog.h"
#include "view/dialog/confirmdialog.h"
#include "view/headview/closeconfirmview.h"
#include "view/maskframe/snappopupview.h"
#include "view/micmutepopupview/micindicationview.h"
#include "view/popup/changemediaplayerpopupview.h"
#include "view/popup/commonbubbletips.h"
#include "view/popup/micstatuspopupview.h"
#include "view/previewcontainer/transparentbuttonwidget.h"
#include "view/sharescreenview/screensharetool.h"
#include "view/startclassview/startclasscenterview.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QColor kRoom(0x26, 0x6A, 0x38);

// A window over the room, the points of it (its own coordinates) that are no
// part of what it draws, where the room must show, and points of what it
// draws with their colour.
struct Opened
{
    QWidget *window = nullptr;
    QVector<QPoint> clearPoints;
    QVector<QPair<QPoint, QColor>> drawnPoints{};
};
using Opener = std::function<Opened(QWidget *room)>;

QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

bool near(const QColor &seen, const QColor &expected, int tolerance = 16)
{
    return qAbs(seen.red() - expected.red()) <= tolerance
           && qAbs(seen.green() - expected.green()) <= tolerance
           && qAbs(seen.blue() - expected.blue()) <= tolerance;
}

bool clickAt(const QPoint &global)
{
    return WindowManager::xdotool({"mousemove",
                                   "--sync",
                                   QString::number(global.x()),
                                   QString::number(global.y()),
                                   "click",
                                   "1"})
            .has_value();
}

// In the middle of the room.
Opened centred(QWidget *window, QWidget *room)
{
    window->adjustSize();
    window->move(room->mapToGlobal(room->rect().center())
                 - QPoint(window->width() / 2, window->height() / 2));
    return {window, {}};
}

// Over the whole room, the room showing inside.
Opened overTheRoom(QWidget *window, QWidget *room)
{
    window->setGeometry(QRect(room->mapToGlobal(QPoint(0, 0)), room->size()));
    return {window, {room->rect().center()}};
}

template<typename Window>
Opener popUp(const std::function<void(Window *)> &setup = {})
{
    return [setup](QWidget *room) {
        auto *window = new Window(room);
        if (setup)
            setup(window);
        return centred(window, room);
    };
}

// The share's drawing layer, drawing on or off.
Opener drawingLayer(bool drawing)
{
    return [drawing](QWidget *room) {
        auto *layer = new ScreenshareScribble(nullptr);
        Opened opened = overTheRoom(layer, room);
        QObject::connect(room, &QObject::destroyed, layer, &QObject::deleteLater);
        layer->setScribbleMode(false);
        if (drawing) {
            // Drawing starts once the layer is on the screen.
            QTimer::singleShot(0, layer, [layer] { layer->setScribbleMode(true); });
        }
        return opened;
    };
}

// A window that draws a square of the side asked for in its top-left
// corner, changing with no resize or new layout.
class SquareWindow : public QWidget
{
public:
    static constexpr QRgb colour = 0xff3050c0;

    SquareWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        translucency::makeTranslucent(this);
    }

    void setSide(int side)
    {
        m_side = side;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, m_side, m_side, QColor(colour));
    }

private:
    int m_side = 40;
};

// The self-closing bubble, as the class board shows it: it shows itself.
Opened bubbleTip(QWidget *room)
{
    const QPoint point = room->mapToGlobal(room->rect().center());
    CommonBubbleTips::showTips(QStringLiteral("The students see the board now"), point, 0, 60000);
    CommonBubbleTips *bubble = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<CommonBubbleTips *>(window))
            bubble = shown;
    }
    QObject::connect(room, &QObject::destroyed, bubble, &QObject::deleteLater);
    // The dark card from end to end, the room beyond its rounded corners.
    const QColor card(0x45, 0x49, 0x61);
    return {bubble,
            {QPoint(0, 0), QPoint(bubble->width() - 1, bubble->height() - 1)},
            {{QPoint(4, bubble->height() / 2), card},
             {QPoint(bubble->width() - 5, bubble->height() / 2), card},
             {QPoint(bubble->width() / 2, 3), card}}};
}

// A question with its card in a shadow: the shadow's margin shows the room.
Opened confirmDialog(QWidget *room)
{
    auto *dialog = new ConfirmDialog(room, ConfirmDlg_OkCancel, false, {}, {});
    dialog->setText(QStringLiteral("Save the board before leaving the class room?"));
    Opened opened = centred(dialog, room);
    const int margin = BackgroundDialog::shadowMargin;
    const int middle = dialog->height() / 2;
    opened.clearPoints = {QPoint(margin / 2, middle),
                          QPoint(dialog->width() - margin / 2, middle),
                          QPoint(dialog->width() / 2, margin / 2),
                          QPoint(dialog->width() / 2, dialog->height() - margin / 2)};
    opened.drawnPoints = {{QPoint(margin + 4, middle), Qt::white},
                          {QPoint(dialog->width() - margin - 5, middle), Qt::white}};
    return opened;
}

// The start-class prompt over the middle of the room: its button in a glow.
Opened startClassPrompt(QWidget *room)
{
    auto *prompt = new StartClassCenterView(room, room);
    prompt->setup();
    prompt->showStartClassBtn();
    auto *button = prompt->findChild<QPushButton *>(QStringLiteral("StartClassCenterViewBtn"));
    const QPoint buttonMiddle = button->mapTo(prompt, button->rect().center());
    return {prompt,
            {QPoint(2, 2), QPoint(prompt->width() - 3, prompt->height() - 3)},
            {{QPoint(buttonMiddle.x(), button->mapTo(prompt, QPoint(0, 8)).y()),
              QColor(82, 128, 251)},
             {buttonMiddle + QPoint(button->width() / 2 - 30, 0), QColor(82, 128, 251)}}};
}

} // namespace

Q_DECLARE_METATYPE(Opener)

/*
 * Every kind of translucent top-level window (pop-ups, dialogs, the share's
 * frames and drawing layer) over a room on a real X display with a window
 * manager: with a compositing manager each is translucent, without one its
 * clear pixels are never black and the room shows where it draws nothing.
 */
class tst_TranslucentWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsTheRoomAroundIt_data();
    void showsTheRoomAroundIt();
    void drawingLayerLetsClicksThroughUntilDrawing();
    void shapeFollowsWhatIsDrawn_data();
    void shapeFollowsWhatIsDrawn();

private:
    WindowManager m_windowManager;
    std::unique_ptr<QWidget> m_room;
    QPushButton *m_roomButton = nullptr;
};

void tst_TranslucentWindows::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(!QX11Info::isCompositingManagerRunning());
    loadShippedUiTables(QStringLiteral("en"));
    // As start-up sets it: it gives every dialog a white background.
    qApp->setStyleSheet(applicationStyleSheet());
}

void tst_TranslucentWindows::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_TranslucentWindows::init()
{
    m_room = std::make_unique<QWidget>();
    m_room->setObjectName("room");
    m_room->setStyleSheet(QStringLiteral("#room { background-color: %1; }").arg(kRoom.name()));
    m_room->setAttribute(Qt::WA_StyledBackground);
    m_room->setGeometry(200, 150, 1400, 800);
    m_roomButton = new QPushButton(QStringLiteral("Room"), m_room.get());
    m_roomButton->setGeometry(650, 500, 100, 40);
    m_room->show();
    QVERIFY(WindowManager::waitForExposed(m_room.get()));
}

void tst_TranslucentWindows::cleanup()
{
    m_roomButton = nullptr;
    m_room.reset();
    QTest::qWait(0);
}

void tst_TranslucentWindows::showsTheRoomAroundIt_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<bool>("compositor");
    const QVector<QPair<const char *, Opener>> windows{
            {"share drawing layer", drawingLayer(false)},
            {"share drawing layer, drawing", drawingLayer(true)},
            {"share area frame",
             [](QWidget *room) {
                 auto *frame = new ScreenshareTool(nullptr, true);
                 QObject::connect(room, &QObject::destroyed, frame, &QObject::deleteLater);
                 return overTheRoom(frame, room);
             }},
            {"share border",
             [](QWidget *room) {
                 auto *border = new ScreenshareBorder(room);
                 return overTheRoom(border, room);
             }},
            {"sound dialog", popUp<SoundFlowerPilotDialog>()},
            {"background dialog", popUp<BackgroundDialog>()},
            {"close confirmation", popUp<CloseConfirmView>()},
            {"microphone status pop-up",
             popUp<MicStatusPopupView>([](MicStatusPopupView *view) { view->setup(); })},
            {"microphone indication", popUp<MicIndicationView>()},
            {"device change pop-up", popUp<DeviceChangePopupView>([](DeviceChangePopupView *view) {
                 view->setup(QStringLiteral("camera"), 1);
             })},
            {"media player choice",
             popUp<ChangeMediaPlayerPopupView>(
                     [](ChangeMediaPlayerPopupView *view) { view->setup(); })},
            {"snapshot pop-up", popUp<SnapPopupView>([](SnapPopupView *view) { view->setup(); })},
            {"seat buttons", popUp<TransparentButtonWidget>()},
            {"bubble tip", bubbleTip},
            {"confirm dialog", confirmDialog},
            {"start-class prompt", startClassPrompt},
    };
    for (const auto &window : windows) {
        QTest::addRow("%s, no compositing manager", window.first) << window.second << false;
        QTest::addRow("%s, compositing manager", window.first) << window.second << true;
    }
}

void tst_TranslucentWindows::showsTheRoomAroundIt()
{
    QFETCH(Opener, open);
    QFETCH(bool, compositor);
    std::unique_ptr<CompositorClaim> claim;
    if (compositor)
        claim = std::make_unique<CompositorClaim>();
    QTRY_COMPARE(translucency::compositorRunning(), compositor);

    const Opened opened = open(m_room.get());
    QPointer<QWidget> window = opened.window;
    QVERIFY(window->isWindow());
    const QPoint wanted = window->pos();
    window->show();
    QVERIFY(WindowManager::waitForExposed(window));
    // A window shown again by waitForExposed may be placed anew.
    if (window->pos() != wanted)
        window->move(wanted);
    QTRY_COMPARE(window->frameGeometry().topLeft(), wanted);
    QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), compositor);
    QCOMPARE(window->windowHandle()->format().hasAlpha(), compositor);
    if (compositor)
        return; // No real compositor draws the clear pixels here.

    // The window's corners (rounded or shadowed in most) and the room beside.
    const QRect frame = window->frameGeometry();
    const QPoint beside(m_room->mapToGlobal(QPoint(20, m_room->height() - 20)));
    QTest::qWait(200);
    QImage screen;
    for (const QPoint &corner : {frame.topLeft() + QPoint(1, 1),
                                 frame.topRight() + QPoint(-1, 1),
                                 frame.bottomLeft() + QPoint(1, -1),
                                 frame.bottomRight() + QPoint(-1, -1)}) {
        QTRY_VERIFY2((screen = screenNow(), !near(screen.pixelColor(corner), Qt::black, 8)),
                     qPrintable(QStringLiteral("black at %1,%2").arg(corner.x()).arg(corner.y())));
    }
    if (!frame.contains(beside))
        QVERIFY(near(screen.pixelColor(beside), kRoom));
    for (const QPoint &clear : opened.clearPoints) {
        const QPoint global = window->mapToGlobal(clear);
        QTRY_VERIFY2((screen = screenNow(), near(screen.pixelColor(global), kRoom)),
                     qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(screen.pixelColor(global).name())
                                        .arg(clear.x())
                                        .arg(clear.y())));
    }
    for (const auto &drawn : opened.drawnPoints) {
        const QPoint global = window->mapToGlobal(drawn.first);
        QTRY_VERIFY2((screen = screenNow(), near(screen.pixelColor(global), drawn.second)),
                     qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(screen.pixelColor(global).name())
                                        .arg(drawn.first.x())
                                        .arg(drawn.first.y())));
    }
}

void tst_TranslucentWindows::drawingLayerLetsClicksThroughUntilDrawing()
{
    auto *layer = new ScreenshareScribble(nullptr);
    std::unique_ptr<QWidget> owned(layer);
    overTheRoom(layer, m_room.get());
    layer->show();
    QVERIFY(WindowManager::waitForExposed(layer));
    layer->setScribbleMode(false);
    QSignalSpy clicked(m_roomButton, &QPushButton::clicked);
    // Each click at another point: a move to where the pointer is never ends.
    const auto onButton = [this](int step) {
        return m_roomButton->mapToGlobal(m_roomButton->rect().center() + QPoint(step * 4, 0));
    };
    QVERIFY(clickAt(onButton(-1)));
    QTRY_COMPARE(clicked.count(), 1);

    // Drawing: the layer takes the mouse, showing the room as it was.
    layer->setScribbleMode(true);
    QTest::qWait(200);
    QVERIFY(clickAt(onButton(0)));
    QTest::qWait(500);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(near(screenNow().pixelColor(m_room->mapToGlobal(QPoint(700, 300))), kRoom));

    layer->setScribbleMode(false);
    QTest::qWait(200);
    QVERIFY(clickAt(onButton(1)));
    QTRY_COMPARE(clicked.count(), 2);
}

void tst_TranslucentWindows::shapeFollowsWhatIsDrawn_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositing manager") << false;
    QTest::newRow("compositing manager") << true;
}

void tst_TranslucentWindows::shapeFollowsWhatIsDrawn()
{
    QFETCH(bool, compositor);
    std::unique_ptr<CompositorClaim> claim;
    if (compositor)
        claim = std::make_unique<CompositorClaim>();
    QTRY_COMPARE(translucency::compositorRunning(), compositor);

    SquareWindow window;
    window.setGeometry(QRect(m_room->mapToGlobal(QPoint(100, 100)), QSize(300, 300)));
    window.show();
    QVERIFY(WindowManager::waitForExposed(&window));
    QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), compositor);
    const QColor square(SquareWindow::colour);
    const QPoint inSmall = window.mapToGlobal(QPoint(20, 20));
    const QPoint outOfSmall = window.mapToGlobal(QPoint(150, 150));
    if (compositor) {
        // Translucent: no shape to follow.
        window.setSide(200);
        QTest::qWait(200);
        QVERIFY(window.mask().isEmpty());
        return;
    }
    QImage screen;
    QTRY_VERIFY((screen = screenNow(), near(screen.pixelColor(inSmall), square)));
    QTRY_VERIFY((screen = screenNow(), near(screen.pixelColor(outOfSmall), kRoom)));

    // Drawn larger: the shape grows with it, and shrinks back.
    window.setSide(200);
    QTRY_VERIFY2((screen = screenNow(), near(screen.pixelColor(outOfSmall), square)),
                 qPrintable(screen.pixelColor(outOfSmall).name()));
    window.setSide(40);
    QTRY_VERIFY2((screen = screenNow(), near(screen.pixelColor(outOfSmall), kRoom)),
                 qPrintable(screen.pixelColor(outOfSmall).name()));
    QVERIFY(near(screen.pixelColor(inSmall), square));
}

QTEST_MAIN(tst_TranslucentWindows)
#include "tst_translucentwindows.moc"
