#include "modules/tab-bar/tabbarwidget.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

class tst_TabBarWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabsAreKeyedByPath();
    void firstTabCannotBeClosed();
    void onlyTheUsersChoicesAreAnnounced();
    void newWhiteBoardButton();
};

void tst_TabBarWidget::tabsAreKeyedByPath()
{
    TabBarWidget bar;
    QVERIFY(bar.addTab("0.blank", "0.blank", false));
    QVERIFY(bar.addTab("https://e.example/a.html", "a.html", true));
    QVERIFY(!bar.addTab("https://e.example/a.html", "other name", false));
    QCOMPARE(bar.count(), 2);
    QCOMPARE(bar.currentTab(), QStringLiteral("https://e.example/a.html"));

    const QTabBar *tabs = bar.findChild<QTabBar *>();
    QCOMPARE(tabs->tabText(1), QStringLiteral("a.html"));
    QCOMPARE(tabs->tabToolTip(1), QStringLiteral("a.html"));

    bar.clear();
    QCOMPARE(bar.count(), 0);
    QCOMPARE(bar.currentTab(), QString());
}

void tst_TabBarWidget::firstTabCannotBeClosed()
{
    TabBarWidget bar;
    bar.addTab("0.blank", "0.blank", true);
    bar.addTab("1.blank", "1.blank", false);
    const QTabBar *tabs = bar.findChild<QTabBar *>();
    QVERIFY(!tabs->tabButton(0, QTabBar::RightSide));
    QVERIFY(tabs->tabButton(1, QTabBar::RightSide));

    QSignalSpy closed(&bar, &TabBarWidget::signal_tabClose);
    qobject_cast<QAbstractButton *>(tabs->tabButton(1, QTabBar::RightSide))->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.constFirst().constFirst().toString(), QStringLiteral("1.blank"));
    QCOMPARE(bar.count(), 1);
}

void tst_TabBarWidget::onlyTheUsersChoicesAreAnnounced()
{
    TabBarWidget bar;
    QSignalSpy changed(&bar, &TabBarWidget::signal_currentChanged);
    bar.addTab("0.blank", "0.blank", true);
    bar.addTab("1.blank", "1.blank", true);
    bar.setCurrentTab("0.blank");
    bar.removeTab("1.blank");
    QCOMPARE(changed.count(), 0);

    bar.addTab("2.blank", "2.blank", false);
    bar.findChild<QTabBar *>()->setCurrentIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.constFirst().constFirst().toString(), QStringLiteral("2.blank"));
}

void tst_TabBarWidget::newWhiteBoardButton()
{
    TabBarWidget bar;
    QSignalSpy asked(&bar, &TabBarWidget::signal_newWhiteBoard);
    bar.findChild<QToolButton *>(QStringLiteral("newWhiteBoardButton"))->click();
    QCOMPARE(asked.count(), 1);
}

QTEST_MAIN(tst_TabBarWidget)
#include "tst_tabbarwidget.moc"
