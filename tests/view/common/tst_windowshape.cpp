#include "windowmanager.h"

#include "view/common/windowshape.h"

#include <QPushButton>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

#include <memory>

namespace {

const QColor kRoom(0x26, 0x2A, 0x38);
const QColor kBar(0x3B, 0x3F, 0x52);

QPushButton *colouredButton(QWidget *parent, const QString &name, const QColor &colour)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(colour.name()));
    return button;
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

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

/*
 * A translucent tool window over a room, on a real X display with a window
 * manager that puts windows in frames of its own (openbox): it shows and
 * takes clicks on its parts only, with or without a compositing manager, and
 * clicks elsewhere reach the room.
 */
class tst_WindowShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void clicksReachTheRoomBesideTheParts_data();
    void clicksReachTheRoomBesideTheParts();
    void clearPartsShowTheRoomWithoutCompositor();
    void followsTheDirectChildren();
    void roundedCornersShowTheRoom_data();
    void roundedCornersShowTheRoom();

private:
    WindowManager m_windowManager;
    std::unique_ptr<QWidget> m_room;
    QPushButton *m_roomButton = nullptr;
    QPushButton *m_underBar = nullptr;
    QWidget *m_toolWindow = nullptr;
    QPushButton *m_bar = nullptr;
};

void tst_WindowShape::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    QVERIFY(!QX11Info::isCompositingManagerRunning());
}

void tst_WindowShape::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_WindowShape::init()
{
    m_room = std::make_unique<QWidget>();
    m_room->setObjectName("room");
    m_room->setStyleSheet(QStringLiteral("#room { background-color: %1; }").arg(kRoom.name()));
    m_room->setAttribute(Qt::WA_StyledBackground);
    m_room->setGeometry(100, 100, 600, 400);
    m_roomButton = colouredButton(m_room.get(), "roomButton", Qt::white);
    m_roomButton->setGeometry(520, 340, 60, 40);
    m_underBar = colouredButton(m_room.get(), "underBar", Qt::white);
    m_underBar->setGeometry(10, 10, 40, 40);

    // The tool window lies over the whole room; its one part is a bar in
    // its top-left corner, over the room's other button.
    m_toolWindow = new QWidget(m_room.get(), Qt::Tool | Qt::FramelessWindowHint);
    m_toolWindow->setAttribute(Qt::WA_TranslucentBackground);
    m_bar = colouredButton(m_toolWindow, "bar", kBar);
    m_bar->setGeometry(0, 0, 54, 120);
}

void tst_WindowShape::cleanup()
{
    m_room.reset();
}

void tst_WindowShape::clicksReachTheRoomBesideTheParts_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositing manager") << false;
    QTest::newRow("compositing manager") << true;
}

void tst_WindowShape::clicksReachTheRoomBesideTheParts()
{
    QFETCH(bool, compositor);
    std::unique_ptr<CompositorClaim> claim;
    if (compositor) {
        claim = std::make_unique<CompositorClaim>();
        QTRY_VERIFY(QX11Info::isCompositingManagerRunning());
    }
    WindowShape::follow(m_toolWindow, {m_bar});
    m_room->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_room.get()));
    m_toolWindow->setGeometry(QRect(m_room->mapToGlobal(QPoint(0, 0)), m_room->size()));
    m_toolWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_toolWindow));
    QCOMPARE(m_toolWindow->mask(), QRegion(m_bar->geometry()));

    QSignalSpy room(m_roomButton, &QPushButton::clicked);
    QSignalSpy underBar(m_underBar, &QPushButton::clicked);
    QSignalSpy bar(m_bar, &QPushButton::clicked);
    QVERIFY(clickAt(centreOf(m_roomButton)));
    QTRY_COMPARE(room.count(), 1);
    QVERIFY(clickAt(centreOf(m_bar)));
    QTRY_COMPARE(bar.count(), 1);
    QCOMPARE(underBar.count(), 0);

    // With the bar hidden the window shows nothing and takes no click.
    m_bar->hide();
    QVERIFY(clickAt(centreOf(m_underBar)));
    QTRY_COMPARE(underBar.count(), 1);
    QCOMPARE(bar.count(), 1);
}

void tst_WindowShape::clearPartsShowTheRoomWithoutCompositor()
{
    WindowShape::follow(m_toolWindow, {m_bar});
    m_room->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_room.get()));
    m_toolWindow->setGeometry(QRect(m_room->mapToGlobal(QPoint(0, 0)), m_room->size()));
    m_toolWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_toolWindow));

    const QPoint clear = m_toolWindow->mapToGlobal(QPoint(300, 200));
    const QPoint onBar = centreOf(m_bar);
    QImage screen;
    QTRY_VERIFY((screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                 screen.pixelColor(onBar) == kBar));
    QCOMPARE(screen.pixelColor(clear), kRoom);
}

void tst_WindowShape::followsTheDirectChildren()
{
    auto *second = colouredButton(m_toolWindow, "second", kBar);
    second->setGeometry(100, 300, 80, 30);
    second->hide();
    WindowShape *shape = WindowShape::follow(m_toolWindow);
    QCOMPARE(WindowShape::of(m_toolWindow), shape);
    QCOMPARE(shape->shownArea(), QRegion(0, 0, 54, 120));
    second->show();
    QCOMPARE(shape->shownArea(), QRegion(0, 0, 54, 120) + QRegion(100, 300, 80, 30));
    // A child that is a window of its own is no part.
    auto *window = new QWidget(m_toolWindow, Qt::Tool);
    window->setGeometry(0, 0, 300, 300);
    QCOMPARE(shape->shownArea(), QRegion(0, 0, 54, 120) + QRegion(100, 300, 80, 30));
    // Following named parts replaces the children.
    QCOMPARE(WindowShape::follow(m_toolWindow, {second}), shape);
    QCOMPARE(shape->shownArea(), QRegion(100, 300, 80, 30));
}

void tst_WindowShape::roundedCornersShowTheRoom_data()
{
    QTest::addColumn<bool>("allCorners");
    QTest::newRow("all corners") << true;
    QTest::newRow("right corners, a bar against the left edge") << false;
}

void tst_WindowShape::roundedCornersShowTheRoom()
{
    QFETCH(bool, allCorners);
    WindowShape::follow(m_toolWindow, {m_bar})
            ->roundCorners(10,
                           allCorners ? WindowShape::Corners::All : WindowShape::Corners::Right);
    m_room->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_room.get()));
    m_toolWindow->setGeometry(QRect(m_room->mapToGlobal(QPoint(0, 0)), m_room->size()));
    m_toolWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_toolWindow));
    const QRegion shape = m_toolWindow->mask();
    QVERIFY(!shape.contains(QPoint(53, 0)));
    QVERIFY(!shape.contains(QPoint(53, 119)));
    QCOMPARE(shape.contains(QPoint(0, 0)), !allCorners);
    QVERIFY(shape.contains(QPoint(27, 60)));
    QVERIFY(shape.contains(QPoint(53, 60)));

    // Without a compositing manager the cut corner shows the room.
    const QPoint corner = m_toolWindow->mapToGlobal(QPoint(53, 0));
    const QPoint onBar = centreOf(m_bar);
    QImage screen;
    QTRY_VERIFY((screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                 screen.pixelColor(onBar) == kBar));
    QCOMPARE(screen.pixelColor(corner), kRoom);
}

QTEST_MAIN(tst_WindowShape)
#include "tst_windowshape.moc"
