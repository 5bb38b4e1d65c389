#include "mouse.h"
#include "uisupport.h"

#include "view/sharescreenview/dragbaselabel.h"
#include "view/sharescreenview/screensharetool.h"
#include "view/sharescreenview/screensharetoptool.h"
#include "view/sharescreenview/sharescreenbutton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

QRect emitted(const QSignalSpy &spy, int index)
{
    const QList<QVariant> call = spy.at(index);
    return QRect(call.at(0).toInt(), call.at(1).toInt(), call.at(2).toInt(), call.at(3).toInt());
}

QString clockText(QWidget *tool)
{
    return tool->findChild<QLabel *>(QStringLiteral("classClockLabel"))->text();
}

} // namespace

/*
 * The share's area tool frame, window border and top tool bar on the
 * offscreen screen (800 x 600).
 */
class tst_ScreenshareTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void toolReportsTheInsideOfItsBorder();
    void toolSendsTheAreaAtTheEndOfGestures();
    void droppedToolIsPulledOntoTheScreen();
    void toolControls();
    void clockCountsFromTheSetSeconds_data();
    void clockCountsFromTheSetSeconds();

    void borderCoversTheSharedWindow();

    void topToolFoldsAroundItsCentre_data();
    void topToolFoldsAroundItsCentre();
    void topToolSignals();
};

void tst_ScreenshareTools::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ScreenshareTools::toolReportsTheInsideOfItsBorder()
{
    ScreenshareTool tool(nullptr, true);
    tool.setGeometry(100, 100, 800, 600);
    tool.show();
    QCOMPARE(tool.getShareArea(), QRect(104, 104, 792, 592));
    auto *bar = tool.findChild<DragBaseLabel *>(QStringLiteral("screenshareToolBar"));
    QCOMPARE(bar->geometry(), QRect((800 - 417) / 2, 0, 417, 44));

    QSignalSpy areas(&tool, &ScreenshareTool::signal_shareAreaChanged);
    tool.shareFull();
    QVERIFY(tool.isFullScreen());
    QCOMPARE(tool.getShareArea(), QRect(0, 0, 800, 600));
    QCOMPARE(areas.count(), 1);
    QCOMPARE(emitted(areas, 0), QRect(0, 0, 800, 600));
    tool.shareArea();
    QCOMPARE(tool.geometry(), QRect(100, 100, 800, 600));
    QCOMPARE(emitted(areas, 1), QRect(104, 104, 792, 592));
}

void tst_ScreenshareTools::toolSendsTheAreaAtTheEndOfGestures()
{
    ScreenshareTool tool(nullptr, true);
    QSignalSpy areas(&tool, &ScreenshareTool::signal_shareAreaChanged);
    // The controller places the new frame: nothing is sent yet.
    tool.resize(600, 400);
    tool.move(50, 60);
    tool.show();
    QCOMPARE(areas.count(), 0);

    auto *bar = tool.findChild<DragBaseLabel *>(QStringLiteral("screenshareToolBar"));
    const QPoint grab = bar->mapToGlobal(QPoint(5, 5));
    dragAlong(bar, grab, {grab + QPoint(20, 0), grab + QPoint(40, 30)});
    QCOMPARE(tool.pos(), QPoint(90, 90));
    QCOMPARE(areas.count(), 1);
    QCOMPARE(emitted(areas, 0), QRect(94, 94, 592, 392));

    // The first outside move after it is sent at once, the next not.
    tool.move(100, 100);
    QCOMPARE(areas.count(), 2);
    tool.move(110, 100);
    QCOMPARE(areas.count(), 2);
    // An edge resize ends like a drag.
    QCursor::setPos(110 + 599, 100 + 200);
    tool.checkEdge();
    QCOMPARE(tool.edges(), int(AdjustSizeAbleFramelessBaseWidget::EdgeRight));
    dragAlong(&tool, QPoint(709, 300), {QPoint(740, 300)});
    QCOMPARE(tool.width(), 631);
    QCOMPARE(areas.count(), 3);
    QCOMPARE(emitted(areas, 2), QRect(114, 104, 623, 392));
    // The same area is not sent twice in a row.
    tool.shareArea();
    QCOMPARE(areas.count(), 3);
}

void tst_ScreenshareTools::droppedToolIsPulledOntoTheScreen()
{
    ScreenshareTool tool(nullptr, false);
    tool.setGeometry(400, 300, 520, 390);
    tool.show();
    QSignalSpy areas(&tool, &ScreenshareTool::signal_shareAreaChanged);
    tool.onMoveFinished();
    // Its centre is on the 800 x 600 screen: it comes back inside it.
    QCOMPARE(tool.geometry(), QRect(800 - 520, 600 - 390, 520, 390));
    QCOMPARE(areas.count(), 1);
}

void tst_ScreenshareTools::toolControls()
{
    ScreenshareTool withSound(nullptr, true);
    withSound.show();
    QSignalSpy sound(&withSound, &ScreenshareTool::signal_onComputerSound);
    QSignalSpy newShare(&withSound, &ScreenshareTool::signal_onNewScreenshare);
    QSignalSpy ended(&withSound, &ScreenshareTool::signal_onEnd);

    // Computer sound starts on: a click switches it off.
    QTest::mouseClick(withSound.findChild<ShareScreenButton *>("computerSoundButton"),
                      Qt::LeftButton);
    QCOMPARE(sound.count(), 1);
    QCOMPARE(sound.at(0).at(0).toBool(), false);
    withSound.PCVoice(true);
    QCOMPARE(sound.at(1).at(0).toBool(), true);
    // The new share leaves the click first.
    QTest::mouseClick(withSound.findChild<ShareScreenButton *>("newScreenshareButton"),
                      Qt::LeftButton);
    QCOMPARE(newShare.count(), 0);
    QVERIFY(newShare.wait(5000));
    withSound.findChild<QToolButton *>("endScreenshareButton")->click();
    QCOMPARE(ended.count(), 1);
    withSound.close();
    QCOMPARE(ended.count(), 2);

    ScreenshareTool withoutSound(nullptr, false);
    withoutSound.show();
    QSignalSpy noSound(&withoutSound, &ScreenshareTool::signal_onComputerSound);
    withoutSound.PCVoice(true);
    QCOMPARE(noSound.count(), 0);
    QVERIFY(!withoutSound.findChild<ShareScreenButton *>("computerSoundButton")->isVisible());
    QCOMPARE(withoutSound.findChild<DragBaseLabel *>()->size(), QSize(330, 44));
}

void tst_ScreenshareTools::clockCountsFromTheSetSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a minute") << 59 << "00:01:00";
    QTest::newRow("an hour") << 3599 << "01:00:00";
    QTest::newRow("a hundred hours") << 359999 << "100:00:00";
}

void tst_ScreenshareTools::clockCountsFromTheSetSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    ScreenshareTool tool(nullptr, true);
    ScreenshareTopTool bar(nullptr, true);
    QCOMPARE(clockText(&tool), QStringLiteral("00:00:00"));
    tool.setClassElapsedSeconds(seconds);
    bar.setClassElapsedSeconds(seconds);
    QCOMPARE(clockText(&tool), QStringLiteral("00:00:00"));
    tool.slot_onUpdateColockLabel();
    bar.slot_updateColockLabel();
    QCOMPARE(clockText(&tool), shown);
    QCOMPARE(clockText(&bar), shown);
}

void tst_ScreenshareTools::borderCoversTheSharedWindow()
{
    ScreenshareBorder border(nullptr);
    QVERIFY(!border.isVisible());
    border.setup(42, QRect(120, 80, 300, 200));
    QVERIFY(border.isVisible());
    QCOMPARE(border.getWindowGeometry(), QRect(120, 80, 300, 200));
    QCOMPARE(border.getWindowId(), static_cast<unsigned long long>(border.winId()));
    border.setPoint(QPoint(10, 20));
    border.setSize(QSize(50, 60));
    QCOMPARE(border.getWindowGeometry(), QRect(10, 20, 50, 60));
    border.setShow(false);
    QVERIFY(!border.isVisible());
}

void tst_ScreenshareTools::topToolFoldsAroundItsCentre_data()
{
    QTest::addColumn<bool>("computerSound");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("shift");

    QTest::newRow("with computer sound") << true << 417 << 186;
    QTest::newRow("without computer sound") << false << 330 << 143;
}

void tst_ScreenshareTools::topToolFoldsAroundItsCentre()
{
    QFETCH(bool, computerSound);
    QFETCH(int, width);
    QFETCH(int, shift);
    ScreenshareTopTool bar(nullptr, computerSound);
    QVERIFY(bar.isExpanded());
    bar.move(300, 10);
    bar.show();
    QCOMPARE(bar.size(), QSize(width, 44));
    auto *pullDown = bar.findChild<QToolButton *>("pullDownButton");
    QVERIFY(!pullDown->isVisible());
    QCOMPARE(bar.findChild<ShareScreenButton *>("computerSoundButton")->isVisible(), computerSound);

    bar.showTopTool(false);
    QCOMPARE(bar.size(), QSize(44, 24));
    QCOMPARE(bar.pos(), QPoint(300 + shift, 10));
    QVERIFY(pullDown->isVisible());
    QVERIFY(!bar.findChild<QLabel *>("classClockLabel")->isVisible());

    // The pointer entering expands it back.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&bar, &enter);
    QCOMPARE(bar.size(), QSize(width, 44));
    QCOMPARE(bar.pos(), QPoint(300, 10));
    bar.showTopTool(true);
    QCOMPARE(bar.pos(), QPoint(300, 10));
}

void tst_ScreenshareTools::topToolSignals()
{
    ScreenshareTopTool bar(nullptr, true);
    bar.show();
    QSignalSpy mix(&bar, &ScreenshareTopTool::signal_mixSpeaker);
    QSignalSpy newShare(&bar, &ScreenshareTopTool::signal_newScreenshare);
    QSignalSpy closed(&bar, &ScreenshareTopTool::signal_closeScreenshare);
    // Computer sound starts off here.
    QTest::mouseClick(bar.findChild<ShareScreenButton *>("computerSoundButton"), Qt::LeftButton);
    QCOMPARE(mix.count(), 1);
    QCOMPARE(mix.at(0).at(0).toBool(), true);
    bar.setMixSpeaker(false);
    QCOMPARE(mix.at(1).at(0).toBool(), false);
    QTest::mouseClick(bar.findChild<ShareScreenButton *>("newScreenshareButton"), Qt::LeftButton);
    QVERIFY(newShare.wait(5000));
    bar.findChild<QToolButton *>("endScreenshareButton")->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(bar.isVisible());

    ScreenshareTopTool noSound(nullptr, false);
    QSignalSpy silent(&noSound, &ScreenshareTopTool::signal_mixSpeaker);
    noSound.setMixSpeaker(true);
    QCOMPARE(silent.count(), 0);
}

QTEST_MAIN(tst_ScreenshareTools)
#include "tst_screensharetools.moc"
