#include "uisupport.h"

#include "view/memberlist/reconnecttipbar.h"
#include "view/memberlist/tabbtnmemberlistview.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

/*
 * The member tab of the large-class side panel and the reconnect bar.
 */
class tst_MemberListWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabAfterSetup_data();
    void tabAfterSetup();
    void tabClicksAndDot();
    void reconnectBarTexts_data();
    void reconnectBarTexts();
    void reconnectBarLabelFillsTheBar();
};

void tst_MemberListWidgets::tabAfterSetup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << "ch" << QString::fromUtf8("学生（0）");
    QTest::newRow("English") << "en"
                             << "Students(0)";
}

void tst_MemberListWidgets::tabAfterSetup()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    loadShippedUiTables(language);
    TabBtnMemberListView tab;
    // Nothing to change before setup.
    tab.setMemberCoutText("Students(9)");
    tab.displayRedDotTip(true);
    QVERIFY(tab.memberCountText().isEmpty());
    QVERIFY(!tab.isRedDotShown());

    tab.setup();
    QCOMPARE(tab.memberCountText(), text);
    QVERIFY(!tab.isTabSelect());
    QVERIFY(!tab.isRedDotShown());
    tab.setMemberCoutText("Students(3)");
    QCOMPARE(tab.memberCountText(), QString("Students(3)"));
}

void tst_MemberListWidgets::tabClicksAndDot()
{
    loadShippedUiTables("en");
    TabBtnMemberListView tab;
    tab.setup();
    tab.show();
    QSignalSpy clicked(&tab, &TabBtnMemberListView::sigMemberlistTabClicked);
    auto *button = tab.findChild<QPushButton *>("lg_cls_exp_frm_member_tab");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).first().toBool(), true);
    QCOMPARE(clicked.at(1).first().toBool(), true);

    tab.setBtnSelect(true);
    QVERIFY(tab.isTabSelect());
    QCOMPARE(button->styleSheet(), QString("QPushButton {color:rgba(82,128,251,255)};"));
    tab.displayRedDotTip(true);
    QVERIFY(tab.isRedDotShown());
    tab.displayRedDotTip(false);
    QVERIFY(!tab.isRedDotShown());
}

void tst_MemberListWidgets::reconnectBarTexts_data()
{
    QTest::addColumn<QString>("key"); // "-": the constructor's text
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("text");
    QTest::newRow("at construction") << "-" << false << "Network error, reconnecting...";
    QTest::newRow("missing key") << "missingKey" << true << "tip content is empty";
    QTest::newRow("another key") << "waitjoinclassroom" << true
                                 << "Waiting to enter the classroom...";
    QTest::newRow("hidden with a text")
            << "reconnecting" << false << "Network error, reconnecting...";
}

void tst_MemberListWidgets::reconnectBarTexts()
{
    QFETCH(QString, key);
    QFETCH(bool, show);
    QFETCH(QString, text);
    loadShippedUiTables("en");
    QWidget window;
    auto *bar = new ReconnectTipBar(&window);
    window.show();
    QCOMPARE(bar->objectName(), QString("ReconnectTipBar"));
    QCOMPARE(bar->windowTitle(), QString("Form"));
    if (key != "-")
        bar->showBar(show, key);
    QCOMPARE(bar->text(), text);
    QCOMPARE(bar->isVisible(), show || key == "-");
    bar->showBar(false);
    QVERIFY(!bar->isVisible());
}

void tst_MemberListWidgets::reconnectBarLabelFillsTheBar()
{
    loadShippedUiTables("en");
    ReconnectTipBar bar;
    bar.resize(600, 40);
    bar.show();
    auto *label = bar.findChild<QLabel *>();
    QVERIFY(label);
    QTRY_COMPARE(label->size(), QSize(600, 40));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
}

QTEST_MAIN(tst_MemberListWidgets)
#include "tst_memberlistwidgets.moc"
