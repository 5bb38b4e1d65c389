#include "uisupport.h"
#include "view/previewframe/dropdownmenu.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

/*
 * The pop-up beside its button: where it opens on the screen and which side
 * its tip takes, and the reward menu's items.
 */
class tst_DropdownMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensBelowUnlessTheScreenEnds_data();
    void opensBelowUnlessTheScreenEnds();
    void tipSideIsDecidedAtEveryOpening();
    void rewardItemsEmitTheirAmount();
    void losingActivationCloses();

private:
    // The anchor, a button of that width at (x, y) on the screen.
    void placeAnchor(int x, int y, int width);

    std::unique_ptr<QPushButton> m_anchor;
    std::unique_ptr<PreviewControlBarDropdownMenu> m_menu;
};

void tst_DropdownMenu::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The rows below are laid out for the offscreen screen.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
}

void tst_DropdownMenu::init()
{
    m_anchor = std::make_unique<QPushButton>();
    m_menu = std::make_unique<PreviewControlBarDropdownMenu>(m_anchor.get());
}

void tst_DropdownMenu::cleanup()
{
    m_menu.reset();
    m_anchor.reset();
}

void tst_DropdownMenu::placeAnchor(int x, int y, int width)
{
    m_anchor->setGeometry(x, y, width, 24);
}

void tst_DropdownMenu::opensBelowUnlessTheScreenEnds_data()
{
    QTest::addColumn<int>("anchorY");
    QTest::addColumn<int>("anchorWidth");
    QTest::addColumn<QPoint>("menuAt");
    QTest::addColumn<bool>("above");

    // The menu is 90 x 180, 5 px from its 24 px high anchor at x 300.
    QTest::newRow("room below") << 100 << 24 << QPoint(267, 129) << false;
    QTest::newRow("touching the bottom stays below") << 391 << 24 << QPoint(267, 420) << false;
    QTest::newRow("one pixel past the bottom goes above") << 392 << 24 << QPoint(267, 207) << true;
    QTest::newRow("odd anchor width, halves rounded down")
            << 100 << 25 << QPoint(268, 129) << false;
}

void tst_DropdownMenu::opensBelowUnlessTheScreenEnds()
{
    QFETCH(int, anchorY);
    QFETCH(int, anchorWidth);
    QFETCH(QPoint, menuAt);
    QFETCH(bool, above);
    placeAnchor(300, anchorY, anchorWidth);

    m_menu->autoResetPosition(m_anchor.get());

    QCOMPARE(m_menu->pos(), menuAt);
    QCOMPARE(m_menu->isArrowAtBottom(), above);
    // The items keep clear of the tip's side.
    QCOMPARE(m_menu->layout()->contentsMargins(),
             above ? QMargins(0, 5, 0, 13) : QMargins(0, 13, 0, 5));
    // The window keeps to its shape where nothing composites it: the box,
    // and the tip on its side only.
    const QRegion shape = m_menu->mask();
    QVERIFY(shape.contains(QPoint(45, 90)));
    QVERIFY(!shape.contains(QPoint(0, 0)));
    QVERIFY(shape.contains(QPoint(45, above ? 177 : 2)));
    QCOMPARE(shape.contains(QPoint(20, 2)), above);
    QCOMPARE(shape.contains(QPoint(20, 177)), !above);
}

void tst_DropdownMenu::tipSideIsDecidedAtEveryOpening()
{
    placeAnchor(300, 560, 24);
    m_menu->autoResetPosition(m_anchor.get());
    QVERIFY(m_menu->isArrowAtBottom());

    placeAnchor(300, 100, 24);
    m_menu->autoResetPosition(m_anchor.get());
    QVERIFY(!m_menu->isArrowAtBottom());
    QCOMPARE(m_menu->pos(), QPoint(267, 129));
}

void tst_DropdownMenu::rewardItemsEmitTheirAmount()
{
    QCOMPARE(m_menu->size(), QSize(90, 180));
    QVERIFY(m_menu->testAttribute(Qt::WA_ShowWithoutActivating));
    const QList<QPushButton *> items = m_menu->findChildren<QPushButton *>();
    QStringList texts;
    for (const QPushButton *item : items)
        texts << item->text();
    QCOMPARE(texts, (QStringList{"+5rewards", "+10rewards", "+15rewards", "+20rewards"}));
    QCOMPARE(items.at(1)->size(), QSize(90, 40));
    QSignalSpy rewards(m_menu.get(), &PreviewControlBarDropdownMenu::signal_reward);

    QTest::mouseClick(items.at(1), Qt::LeftButton);
    QTest::mouseClick(items.at(1), Qt::LeftButton);
    QTest::mouseClick(items.at(3), Qt::LeftButton);

    QCOMPARE(rewards.count(), 3);
    QCOMPARE(rewards.at(0).first().toUInt(), 10u);
    QCOMPARE(rewards.at(1).first().toUInt(), 10u);
    QCOMPARE(rewards.at(2).first().toUInt(), 20u);
}

void tst_DropdownMenu::losingActivationCloses()
{
    m_menu->show();
    QSignalSpy closed(m_menu.get(), &DropdownMenu::signal_close);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_menu.get(), &deactivate);

    QVERIFY(m_menu->isHidden());
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(tst_DropdownMenu)
#include "tst_dropdownmenu.moc"
