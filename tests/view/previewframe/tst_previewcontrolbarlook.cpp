#include "seatcontrolroom.h"
#include "testenvironment.h"
#include "userstatestore.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"
#include "view/previewframe/videoholder.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 8 && qAbs(pixel.green() - colour.green()) < 8
                && qAbs(pixel.blue() - colour.blue()) < 8)
                return true;
        }
    }
    return false;
}

} // namespace

/*
 * The seat control bar and its reward menu on a real display: the icons the
 * style sheets name are drawn, and the menu opens above a button near the
 * bottom of the real screen and below it elsewhere. Pictures are kept in the
 * test's "look" folder for review. The window manager runs from the start:
 * one started under an already mapped class room window can leave it
 * unmanaged, never to be focused.
 */
class tst_PreviewControlBarLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void barAndMenuOnScreen();
    void menuClosesWhenTheClassRoomLosesFocus();

private:
    WindowManager m_manager;
    SeatControlRoom m_room;
};

void tst_PreviewControlBarLook::initTestCase()
{
    QVERIFY2(m_manager.start(), qPrintable(m_manager.errorString()));
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    QVERIFY(m_room.start());
}

void tst_PreviewControlBarLook::cleanupTestCase()
{
    m_room.stop();
    UserStateStore::stop();
    m_manager.stop();
}

void tst_PreviewControlBarLook::barAndMenuOnScreen()
{
    const QString folder = TestEnvironment::freshDir(QStringLiteral("look"));
    m_room.enter(QStringLiteral("teacher"), AppMode1vsN);
    QWidget *window = m_room.window();
    QVERIFY(WindowManager::waitForExposed(window));
    auto *bar = new PreviewControlBar(window);
    bar->setup();
    bar->hide();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));
    QVERIFY(bar->isVisible());

    const QImage strip = bar->grab().toImage();
    QVERIFY(strip.save(folder + "/control-bar.png"));
    // The bar's face, the reward star and the pen of the whiteboard button.
    QVERIFY(hasColour(strip, QColor(69, 73, 97)));
    QVERIFY(hasColour(bar->findChild<QPushButton *>("rewardButton")->grab().toImage(),
                      QColor(0xFF, 0xC5, 0x3D)));
    QVERIFY(hasColour(bar->findChild<QPushButton *>("controlMicButton")->grab().toImage(),
                      QColor(0xE6, 0xE8, 0xF0)));

    // Opened from a button far from the bottom, the menu lies below it.
    QPushButton *more = bar->findChild<QPushButton *>("previewControlbarMoreButton");
    QTest::mouseClick(more, Qt::LeftButton);
    PreviewControlBarDropdownMenu *menu = bar->dropdownMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(!menu->isArrowAtBottom());
    QCOMPARE(menu->geometry().top(), more->mapToGlobal(QPoint(0, more->height() + 5)).y());
    QVERIFY(menu->grab().toImage().save(folder + "/reward-menu.png"));
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(!menu->isVisible());

    // Near the bottom of the real screen it opens above.
    const QRect available = window->screen()->availableGeometry();
    // The seat's bar ends 200 px below the window's top.
    window->move(window->x(), available.bottom() + 1 - 210);
    QTRY_COMPARE(more->mapToGlobal(QPoint(0, 0)).y(), available.bottom() + 1 - 210 + 171);
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(menu->isArrowAtBottom());
    QCOMPARE(menu->geometry().bottom() + 1 + 5, more->mapToGlobal(QPoint(0, 0)).y());
    QVERIFY(menu->geometry().bottom() <= available.bottom());
}

void tst_PreviewControlBarLook::menuClosesWhenTheClassRoomLosesFocus()
{
    m_room.enter(QStringLiteral("teacher"), AppMode1vsN);
    QWidget *window = m_room.window();
    QVERIFY(WindowManager::waitForExposed(window));
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    auto *bar = new PreviewControlBar(window);
    bar->setup();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));

    // Opening the menu leaves the class room active.
    QTest::mouseClick(bar->findChild<QPushButton *>("previewControlbarMoreButton"), Qt::LeftButton);
    PreviewControlBarDropdownMenu *menu = bar->dropdownMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The window manager settles the focus in its own time on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);

    QWidget other;
    other.setGeometry(1200, 100, 300, 200);
    other.show();
    QVERIFY(WindowManager::waitForExposed(&other));
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), 20000);
    QTRY_VERIFY(!menu->isVisible());
    m_room.leave();
}

QTEST_MAIN(tst_PreviewControlBarLook)
#include "tst_previewcontrolbarlook.moc"
