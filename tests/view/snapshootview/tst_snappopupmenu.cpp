#include "uisupport.h"

#include "notificationcenter.h"
#include "view/snapshootview/snappopupmenu.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

/*
 * The chat's snapshot menu: its two entries, what each asks of the class
 * board through the hub, and how the menu hides to be shown again.
 */
class tst_SnappopupMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void entries();
    void clickHidesAndAsks_data();
    void clickHidesAndAsks();
    void deactivationHides();

private:
    void showMenu();

    std::unique_ptr<QWidget> m_chat;
    QPushButton *m_anchor = nullptr;
    SnappopupMenu *m_menu = nullptr;
};

void tst_SnappopupMenu::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_SnappopupMenu::init()
{
    m_chat = std::make_unique<QWidget>();
    m_chat->resize(400, 300);
    m_anchor = new QPushButton(m_chat.get());
    m_anchor->setGeometry(150, 250, 40, 30);
    m_chat->show();
    // As the 1-to-1 chat's snapshot button makes it.
    m_menu = new SnappopupMenu(m_anchor);
    m_menu->setInitWidth(138);
    m_menu->setInitHeigh(84);
    m_menu->setup();
}

void tst_SnappopupMenu::cleanup()
{
    m_chat.reset();
}

void tst_SnappopupMenu::showMenu()
{
    m_menu->showPopUp(m_anchor, ePopUpTop, 0, -5);
    QVERIFY(m_menu->isVisible());
}

void tst_SnappopupMenu::entries()
{
    QCOMPARE(m_menu->size(), QSize(138, 84));
    QFrame *panel = m_menu->findChild<QFrame *>(QStringLiteral("1v1classchatpopview"));
    QVERIFY(panel);
    QCOMPARE(panel->size(), QSize(138, 84));
    QCOMPARE(m_menu->snapButton()->text(), QStringLiteral("Snapshot"));
    QCOMPARE(m_menu->scanUploadButton()->text(), QStringLiteral("Scan upload"));
    showMenu();
    // Stacked in the middle, snapshot first, each 35 high.
    QCOMPARE(m_menu->snapButton()->height(), 35);
    QVERIFY(m_menu->snapButton()->y() < m_menu->scanUploadButton()->y());
}

void tst_SnappopupMenu::clickHidesAndAsks_data()
{
    QTest::addColumn<bool>("snapshot");

    QTest::newRow("snapshot") << true;
    QTest::newRow("scan upload") << false;
}

void tst_SnappopupMenu::clickHidesAndAsks()
{
    QFETCH(bool, snapshot);

    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy snapshots(hub, &NotificationCenter::signal_takeSnapshot);
    QSignalSpy uploads(hub, &NotificationCenter::signal_scanuploadshot);
    // Shown and used more than once.
    for (int round = 1; round <= 2; ++round) {
        showMenu();
        QTest::mouseClick(snapshot ? m_menu->snapButton() : m_menu->scanUploadButton(),
                          Qt::LeftButton);
        QVERIFY(!m_menu->isVisible());
        QSignalSpy &asked = snapshot ? snapshots : uploads;
        QCOMPARE(asked.size(), round);
        QCOMPARE(asked.last().first().toString(), QStringLiteral("im"));
    }
    QCOMPARE((snapshot ? uploads : snapshots).size(), 0);
}

void tst_SnappopupMenu::deactivationHides()
{
    showMenu();
    QEvent deactivate(QEvent::WindowDeactivate);
    QVERIFY(QApplication::sendEvent(m_menu, &deactivate));
    QVERIFY(!m_menu->isVisible());
    showMenu();
}

QTEST_MAIN(tst_SnappopupMenu)
#include "tst_snappopupmenu.moc"
