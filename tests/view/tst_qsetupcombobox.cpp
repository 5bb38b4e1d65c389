#include "setup/qssloader.h"
#include "testenvironment.h"
#include "view/setup/qsetupcombobox.h"

#include <QHoverEvent>
#include <QMenu>
#include <QWidgetAction>
#include <QtTest>

namespace {

QPushButton *entry(qSetupCombobox &combo, int index)
{
    auto *action = qobject_cast<QWidgetAction *>(combo.menu()->actions().value(index));
    return action ? qobject_cast<QPushButton *>(action->defaultWidget()) : nullptr;
}

void fill(qSetupCombobox &combo)
{
    combo.addItem("Front camera", "cam-a");
    combo.addItem("USB camera", "cam-b");
    combo.addItem("Document camera", "cam-c");
}

} // namespace

// The settings pages' device list and the style-sheet loader.
class tst_QSetupCombobox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstEntryShowsWithoutBeingPicked();
    void selectShowsAnEntryWithoutPickingIt();
    void pickFromTheMenu();
    void laterEntryWinsTheSameData();
    void clearForgetsEntriesButKeepsTheText();
    void menuTakesTheComboWidthAndStyle();
    void entryHoverDrivesItsStyle();
    void loadQss_data();
    void loadQss();
};

void tst_QSetupCombobox::firstEntryShowsWithoutBeingPicked()
{
    qSetupCombobox combo(nullptr);
    QVERIFY(combo.isFlat());
    QCOMPARE(combo.menu()->objectName(), QString("devicemenulist"));

    fill(combo);

    QCOMPARE(combo.text(), QString("Front camera"));
    QVERIFY(entry(combo, 0)->isChecked());
    QCOMPARE(entry(combo, 0)->objectName(), QString("ComboxListBtn"));
    QCOMPARE(combo.getCurrentData(), QString());
    QCOMPARE(combo.getCurrentText(), QString());
}

void tst_QSetupCombobox::selectShowsAnEntryWithoutPickingIt()
{
    qSetupCombobox combo(nullptr);
    fill(combo);
    QSignalSpy changed(&combo, &qSetupCombobox::signal_currentIndexChanged);

    combo.SetSelect("cam-b");
    QCOMPARE(combo.text(), QString("USB camera"));
    QVERIFY(entry(combo, 1)->isChecked());
    QVERIFY(!entry(combo, 0)->isChecked());
    QCOMPARE(combo.getCurrentData(), QString());

    combo.SetSelect("no-such-camera");
    QCOMPARE(combo.text(), QString("USB camera"));
    QVERIFY(entry(combo, 1)->isChecked());
    QCOMPARE(changed.count(), 0);
}

void tst_QSetupCombobox::pickFromTheMenu()
{
    qSetupCombobox combo(nullptr);
    fill(combo);
    QSignalSpy changed(&combo, &qSetupCombobox::signal_currentIndexChanged);

    entry(combo, 2)->click();

    QCOMPARE(changed.count(), 1);
    QVERIFY(!combo.menu()->isVisible());
    QCOMPARE(combo.getCurrentData(), QString("cam-c"));
    QCOMPARE(combo.getCurrentText(), QString("Document camera"));
    QCOMPARE(combo.text(), QString("Document camera"));
    // Showing another entry afterwards leaves the user's pick.
    combo.SetSelect("cam-a");
    QCOMPARE(combo.getCurrentData(), QString("cam-c"));
    QCOMPARE(changed.count(), 1);
}

void tst_QSetupCombobox::laterEntryWinsTheSameData()
{
    qSetupCombobox combo(nullptr);
    combo.addItem("Microphone", "mic");
    combo.addItem("Microphone (again)", "mic");
    combo.addItem("Headset", "headset");
    combo.SetSelect("headset");

    combo.SetSelect("mic");

    QVERIFY(entry(combo, 1)->isChecked());
    QCOMPARE(combo.text(), QString("Microphone (again)"));
}

void tst_QSetupCombobox::clearForgetsEntriesButKeepsTheText()
{
    qSetupCombobox combo(nullptr);
    fill(combo);
    entry(combo, 1)->click();

    combo.clear();

    QCOMPARE(combo.menu()->actions().count(), 0);
    QCOMPARE(combo.findChildren<ComboxListBtn *>().count(), 0);
    QCOMPARE(combo.getCurrentData(), QString());
    QCOMPARE(combo.text(), QString("USB camera"));
    combo.addItem("Front camera", "cam-a");
    QVERIFY(!entry(combo, 0)->isChecked());
    QCOMPARE(combo.text(), QString("USB camera"));
}

void tst_QSetupCombobox::menuTakesTheComboWidthAndStyle()
{
    qSetupCombobox combo(nullptr);
    combo.resize(236, 32);
    fill(combo);

    combo.menuAboutToShow();

    QCOMPARE(combo.menu()->minimumWidth(), 236);
    QCOMPARE(combo.menu()->maximumWidth(), 236);
    QVERIFY(combo.menu()->styleSheet().contains("#devicemenulist"));
    QVERIFY(combo.menu()->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(combo.menu()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void tst_QSetupCombobox::entryHoverDrivesItsStyle()
{
    ComboxListBtn button;
    QCOMPARE(button.property("hovered").toString(), QString("false"));

    QHoverEvent enter(QEvent::HoverEnter, QPointF(4, 4), QPointF(-1, -1));
    QCoreApplication::sendEvent(&button, &enter);
    QCOMPARE(button.property("hovered").toString(), QString("true"));

    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(4, 4));
    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(button.property("hovered").toString(), QString("false"));
}

void tst_QSetupCombobox::loadQss_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << QByteArray("#a { color: red; }\n") << "#a { color: red; }\n";
    QTest::newRow("cut-at-zero") << QByteArray("#a { }\0garbage", 14) << "#a { }";
    QTest::newRow("utf8") << QByteArray("/* \xe5\xb8\x83\xe5\xb1\x80 */") << "/* 布局 */";
}

void tst_QSetupCombobox::loadQss()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = TestEnvironment::freshDir("qss") + "/style.qss";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QCOMPARE(QSSLoader::instance()->loadQss(path), text);
    QCOMPARE(QSSLoader::instance()->loadQss(path + ".missing"), QString());
}

QTEST_MAIN(tst_QSetupCombobox)
#include "tst_qsetupcombobox.moc"
