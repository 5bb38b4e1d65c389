#include "uisupport.h"

#include "modules/tab-bar/tabbarshadow.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "modules/tab-bar/tabitemwidget.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The bar's fixed parts above and below its scroll area: spacing, the add
// button with its margin, spacing, the separator and the two scroll buttons.
constexpr int kBarChrome = 1 + 26 + 2 + 1 + 25 + 25;
constexpr int kScrollAreaHeight = 400;

} // namespace

/*
 * The document tab bar shown at the height the board gives it: tabs kept by
 * id, the current tab after removals, the scroll buttons and scroll steps,
 * and the limit on new whiteboards.
 */
class tst_TabBarWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tabsAreKeyedById();
    void removalMakesTheLastTabCurrent_data();
    void removalMakesTheLastTabCurrent();
    void scrollButtonsShowWhenTabsDoNotFit_data();
    void scrollButtonsShowWhenTabsDoNotFit();
    void selectingScrollsTheTabIntoView_data();
    void selectingScrollsTheTabIntoView();
    void scrollButtonsStepAndStop();
    void onlyTheUsersActsAreAnnounced();
    void closingATabFromItsOwnButton();
    void addButtonStopsAtTheLimit_data();
    void addButtonStopsAtTheLimit();

private:
    void addTabs(int count);
    TabItemWidget *tab(const QString &id) const;
    QPushButton *button(const char *name) const;
    QScrollBar *scroll() const;

    std::unique_ptr<TabBarWidget> m_bar;
};

void tst_TabBarWidget::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_TabBarWidget::init()
{
    m_bar = std::make_unique<TabBarWidget>();
    m_bar->setFixedHeight(kBarChrome + kScrollAreaHeight);
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

void tst_TabBarWidget::cleanup()
{
    m_bar.reset();
}

void tst_TabBarWidget::addTabs(int count)
{
    for (int index = 0; index < count; ++index)
        QVERIFY(m_bar->addTab(QString::number(index), QStringLiteral("tab %1").arg(index), false));
    // The scroll buttons take their room from the scroll area.
    QTRY_COMPARE(m_bar->findChild<QScrollArea *>()->height(),
                 button("tab_bar_next_button")->isVisible() ? kScrollAreaHeight
                                                            : kScrollAreaHeight + 50);
}

TabItemWidget *tst_TabBarWidget::tab(const QString &id) const
{
    // Removed tabs linger, hidden, until the event loop deletes them.
    for (TabItemWidget *item : m_bar->findChildren<TabItemWidget *>())
        if (item->id() == id && !item->isHidden())
            return item;
    return nullptr;
}

QPushButton *tst_TabBarWidget::button(const char *name) const
{
    return m_bar->findChild<QPushButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QScrollBar *tst_TabBarWidget::scroll() const
{
    return m_bar->findChild<QScrollArea *>()->verticalScrollBar();
}

void tst_TabBarWidget::tabsAreKeyedById()
{
    QVERIFY(m_bar->addTab("0.blank", "0.blank", false));
    QVERIFY(m_bar->addTab("https://e.example/a.html", "a.html", true));
    QVERIFY(!m_bar->addTab("https://e.example/a.html", "other name", true));
    QCOMPARE(m_bar->count(), 2);
    QCOMPARE(m_bar->currentTab(), QStringLiteral("https://e.example/a.html"));
    TabItemWidget *second = tab("https://e.example/a.html");
    QVERIFY(second);
    QCOMPARE(second->title(), QStringLiteral("a.html"));
    QCOMPARE(second->toolTip(), QStringLiteral("a.html"));
    QCOMPARE(second->size(), QSize(26, 158));
    QVERIFY(second->isSelectedStyle());
    QVERIFY(!tab("0.blank")->isSelectedStyle());

    // An unknown id unselects every tab and keeps the current id.
    QVERIFY(m_bar->setCurrentTab("missing"));
    QVERIFY(!second->isSelectedStyle());
    QCOMPARE(m_bar->currentTab(), QStringLiteral("https://e.example/a.html"));

    // Only the first tab of an empty bar has no close button, after a clear
    // too; clearing keeps the current id.
    const auto closable = [this](const char *id) {
        return tab(QLatin1String(id))->findChild<QPushButton *>()->isVisibleTo(m_bar.get());
    };
    QVERIFY(!closable("0.blank"));
    QVERIFY(closable("https://e.example/a.html"));
    m_bar->clear();
    QCOMPARE(m_bar->count(), 0);
    QCOMPARE(m_bar->currentTab(), QStringLiteral("https://e.example/a.html"));
    QVERIFY(m_bar->addTab("x", "x", false));
    QVERIFY(m_bar->addTab("y", "y", false));
    QVERIFY(!closable("x"));
    QVERIFY(closable("y"));
}

void tst_TabBarWidget::removalMakesTheLastTabCurrent_data()
{
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("after");

    QTest::newRow("a tab before the current") << QStringList{"a", "b", "c"} << "b"
                                              << "a"
                                              << "c";
    QTest::newRow("the current tab") << QStringList{"a", "b", "c"} << "b"
                                     << "b"
                                     << "c";
    QTest::newRow("the last tab") << QStringList{"a", "b", "c"} << "a"
                                  << "c"
                                  << "b";
    QTest::newRow("an unknown tab") << QStringList{"a", "b", "c"} << "a"
                                    << "z"
                                    << "c";
    QTest::newRow("the only tab") << QStringList{"a"} << "a"
                                  << "a"
                                  << "";
}

void tst_TabBarWidget::removalMakesTheLastTabCurrent()
{
    QFETCH(QStringList, tabs);
    QFETCH(QString, current);
    QFETCH(QString, removed);
    QFETCH(QString, after);
    for (const QString &id : tabs)
        m_bar->addTab(id, id, false);
    m_bar->setCurrentTab(current);
    QSignalSpy changed(m_bar.get(), &TabBarWidget::signal_currentChanged);
    QVERIFY(m_bar->removeTab(removed));
    QCOMPARE(m_bar->currentTab(), after);
    QCOMPARE(m_bar->count(), tabs.size() - (tabs.contains(removed) ? 1 : 0));
    QVERIFY(!tab(removed) || !tabs.contains(removed));
    if (!after.isEmpty())
        QVERIFY(tab(after)->isSelectedStyle());
    QCOMPARE(changed.count(), 0);
}

void tst_TabBarWidget::scrollButtonsShowWhenTabsDoNotFit_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("containerHeight");
    QTest::addColumn<bool>("buttonsShown");

    QTest::newRow("two fit") << 2 << 316 << false;
    QTest::newRow("three do not") << 3 << 474 << true;
}

void tst_TabBarWidget::scrollButtonsShowWhenTabsDoNotFit()
{
    QFETCH(int, tabs);
    QFETCH(int, containerHeight);
    QFETCH(bool, buttonsShown);
    addTabs(tabs);
    QCOMPARE(m_bar->findChild<QWidget *>("tab_container_widget")->height(), containerHeight);
    QCOMPARE(button("tab_bar_prev_button")->isVisible(), buttonsShown);
    QCOMPARE(button("tab_bar_next_button")->isVisible(), buttonsShown);
    QCOMPARE(m_bar->findChild<TabBarShadow *>()->showsDown(), buttonsShown);
    QCOMPARE(m_bar->findChild<TabBarShadow *>()->size(), m_bar->size());
}

void tst_TabBarWidget::selectingScrollsTheTabIntoView_data()
{
    QTest::addColumn<int>("scrolledTo");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("scrollAfter");

    QTest::newRow("below the view") << 0 << 5 << 790;
    QTest::newRow("top edge showing") << 0 << 2 << 0;
    QTest::newRow("above the view") << 600 << 1 << 158;
    QTest::newRow("in view") << 600 << 4 << 600;
}

void tst_TabBarWidget::selectingScrollsTheTabIntoView()
{
    QFETCH(int, scrolledTo);
    QFETCH(int, index);
    QFETCH(int, scrollAfter);
    addTabs(10);
    scroll()->setValue(scrolledTo);
    QVERIFY(m_bar->setCurrentTab(QString::number(index)));
    QCOMPARE(scroll()->value(), scrollAfter);
}

void tst_TabBarWidget::scrollButtonsStepAndStop()
{
    addTabs(4);
    // 632 px of tabs in 400: the view can move 232 px down.
    QPushButton *prev = button("tab_bar_prev_button");
    QPushButton *next = button("tab_bar_next_button");
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(scroll()->value(), 200);
    QVERIFY(prev->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(scroll()->value(), 232);
    QVERIFY(!next->isEnabled());
    prev->click();
    QCOMPARE(scroll()->value(), 32);
    prev->click();
    QCOMPARE(scroll()->value(), 0);
    QVERIFY(!prev->isEnabled());
}

void tst_TabBarWidget::onlyTheUsersActsAreAnnounced()
{
    QSignalSpy changed(m_bar.get(), &TabBarWidget::signal_currentChanged);
    QSignalSpy closed(m_bar.get(), &TabBarWidget::signal_tabClose);
    m_bar->addTab("a", "a", true);
    m_bar->addTab("b", "b", true);
    m_bar->setCurrentTab("a");
    m_bar->removeTab("b");
    m_bar->addTab("c", "c", false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(closed.count(), 0);

    // The click is told first, then the tab is selected.
    QString currentWhenTold;
    connect(m_bar.get(), &TabBarWidget::signal_currentChanged, this, [&] {
        currentWhenTold = m_bar->currentTab();
    });
    tab("c")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.constFirst().constFirst().toString(), QStringLiteral("c"));
    QCOMPARE(currentWhenTold, QStringLiteral("a"));
    QCOMPARE(m_bar->currentTab(), QStringLiteral("c"));
}

void tst_TabBarWidget::closingATabFromItsOwnButton()
{
    addTabs(3);
    QSignalSpy closed(m_bar.get(), &TabBarWidget::signal_tabClose);
    // The owner hears of it once the tab is gone.
    int countWhenTold = -1;
    connect(m_bar.get(), &TabBarWidget::signal_tabClose, this, [&] {
        countWhenTold = m_bar->count();
    });
    QPointer<TabItemWidget> closing = tab("1");
    QTest::mouseClick(closing->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.constFirst().constFirst().toString(), QStringLiteral("1"));
    QCOMPARE(countWhenTold, 2);
    QCOMPARE(m_bar->currentTab(), QStringLiteral("2"));
    // Deleted only after its click was delivered.
    QTRY_VERIFY(!closing);
}

void tst_TabBarWidget::addButtonStopsAtTheLimit_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("asks");

    QTest::newRow("49") << 49 << true;
    QTest::newRow("50") << 50 << false;
}

void tst_TabBarWidget::addButtonStopsAtTheLimit()
{
    QFETCH(int, tabs);
    QFETCH(bool, asks);
    addTabs(tabs);
    m_bar->setCurrentTab(QStringLiteral("0"));
    QPushButton *add = button("tab_bar_add_button");
    QCOMPARE(add->toolTip(), QStringLiteral("new board"));
    QCOMPARE(add->isEnabled(), asks);
    QSignalSpy asked(m_bar.get(), &TabBarWidget::signal_newWhiteBoard);
    // Past the disabled button, as a click delivered before the selection.
    QMetaObject::invokeMethod(m_bar.get(), "addButtonClicked");
    QCOMPARE(asked.count(), asks ? 1 : 0);
}

QTEST_MAIN(tst_TabBarWidget)
#include "tst_tabbarwidget.moc"
