#include "model/classentry.h"
#include "view/common/basedragframe.h"
#include "view/common/basepopupview.h"

#include <QtTest>

#include <memory>

namespace {

class ToolFrame : public BaseDragFrame
{
public:
    using BaseDragFrame::BaseDragFrame;
    QFrame *laidOut = nullptr;
    QStringList *log = nullptr;

    void setSelfDefineLayout(QFrame *content) override { laidOut = content; }
    void doAfterCloseBtnClicked() override { log->append("before close"); }
};

class Popup : public BasePopupView
{
public:
    using BasePopupView::BasePopupView;
    QFrame *center = nullptr;

    void setSelfDefineLayout(QFrame *centerFrame) override { center = centerFrame; }
};

// Global positions on the offscreen platform carry the window's frame offset.
QPoint globalOf(const QWidget *widget)
{
    return widget->mapToGlobal(QPoint(0, 0));
}

} // namespace

class tst_BaseDragFrame : public QObject
{
    Q_OBJECT

private slots:
    void setupBuildsTheFrame_data();
    void setupBuildsTheFrame();
    void showFrameCentresOnlyTheFirstTime();
    void closeButtonClosesAndDeletes();
    void draggingStaysInsideTheCentreWidget_data();
    void draggingStaysInsideTheCentreWidget();

    void popupSetup();
    void popupPositions_data();
    void popupPositions();
    void popupWithoutAnchor();
    void popupClosesWhenHidden_data();
    void popupClosesWhenHidden();
};

void tst_BaseDragFrame::setupBuildsTheFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("defaults") << QSize() << false;
    QTest::newRow("sized, with close button") << QSize(390, 260) << true;
}

void tst_BaseDragFrame::setupBuildsTheFrame()
{
    QFETCH(QSize, size);
    QFETCH(bool, closeButton);
    auto *frame = new ToolFrame;
    QPointer<ToolFrame> guard(frame);
    if (size.isValid())
        frame->setFrameSize(size.width(), size.height());
    frame->setHasCloseButton(closeButton);
    frame->setupView();
    const QSize expected = size.isValid() ? size : QSize(300, 200);

    QCOMPARE(frame->size(), expected);
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    QVERIFY(frame->testAttribute(Qt::WA_DeleteOnClose));
    QFrame *content = frame->findChild<QFrame *>("contentWindow");
    QCOMPARE(frame->laidOut, content);
    QCOMPARE(content->geometry(), QRect(QPoint(1, 1), expected - QSize(2, 2)));
    QCOMPARE(frame->headerBar()->height(), Constants::dragHeadBarHeight);
    auto *close = frame->findChild<QPushButton *>("dragFrameCloseButton");
    QCOMPARE(close->isVisibleTo(frame), closeButton);
    frame->showCloseBtn(!closeButton);
    QCOMPARE(close->isVisibleTo(frame), !closeButton);

    frame->closeFrame();
    QTRY_VERIFY(guard.isNull());
}

void tst_BaseDragFrame::showFrameCentresOnlyTheFirstTime()
{
    QWidget centre;
    centre.setGeometry(100, 100, 600, 400);
    centre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&centre));
    auto *frame = new ToolFrame;
    frame->setCenterWidget(&centre);
    frame->setupView();
    frame->showFrame();
    QCOMPARE(globalOf(frame) - globalOf(&centre), QPoint(150, 100));
    frame->move(frame->pos() + QPoint(30, 0));
    const QPoint moved = frame->pos();
    frame->showFrame();
    QCOMPARE(frame->pos(), moved);
    frame->closeFrame();
}

void tst_BaseDragFrame::closeButtonClosesAndDeletes()
{
    QStringList log;
    auto *frame = new ToolFrame;
    frame->log = &log;
    QPointer<ToolFrame> guard(frame);
    frame->setHasCloseButton(true);
    frame->setupView();
    frame->showFrame();
    connect(frame, &QObject::destroyed, this, [&log] { log.append("deleted"); });
    frame->findChild<QPushButton *>("dragFrameCloseButton")->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(log, (QStringList{"before close", "deleted"}));
}

void tst_BaseDragFrame::draggingStaysInsideTheCentreWidget_data()
{
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QPoint>("expected");
    // The frame (300 x 200) starts centred in the 600 x 400 widget, at (150, 100).
    QTest::newRow("inside") << QPoint(40, -30) << QPoint(190, 70);
    QTest::newRow("past the right and bottom") << QPoint(500, 500) << QPoint(300, 200);
    QTest::newRow("past the left and top") << QPoint(-500, -500) << QPoint(0, 0);
}

void tst_BaseDragFrame::draggingStaysInsideTheCentreWidget()
{
    QFETCH(QPoint, by);
    QFETCH(QPoint, expected);
    QWidget centre;
    centre.setGeometry(100, 100, 600, 400);
    centre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&centre));
    auto *frame = new ToolFrame;
    frame->setCenterWidget(&centre);
    frame->setupView();
    frame->showFrame();

    QWidget *header = frame->headerBar();
    const QPoint grab(20, 10);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, grab);
    QMouseEvent move(QEvent::MouseMove,
                     grab + by,
                     header->mapToGlobal(grab + by),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, grab + by);
    QCOMPARE(globalOf(frame) - globalOf(&centre), expected);
    frame->closeFrame();
}

void tst_BaseDragFrame::popupSetup()
{
    Popup popup;
    popup.setup();
    QCOMPARE(popup.size(), QSize(170, 40));
    QCOMPARE(popup.objectName(), QString("basepopupview"));
    QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(popup.isTrackVisible());
    QCOMPARE(popup.center, popup.findChild<QFrame *>("popupviewcenterframe"));

    Popup sized;
    sized.setInitWidth(226);
    sized.setInitHeigh(103);
    sized.setup();
    QCOMPARE(sized.size(), QSize(226, 103));
    QCOMPARE(sized.minimumSize(), sized.maximumSize());
}

void tst_BaseDragFrame::popupPositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<QPoint>("expected");
    // Anchor 40 x 20; pop-up 100 x 60; positions relative to the anchor.
    QTest::newRow("left") << int(ePopUpLeft) << QPoint() << QPoint(-100, -20);
    QTest::newRow("right") << int(ePopUpRight) << QPoint() << QPoint(40, -20);
    QTest::newRow("above") << int(ePopUpTop) << QPoint() << QPoint(-30, -60);
    QTest::newRow("below") << int(ePopUpBottom) << QPoint() << QPoint(-30, 20);
    QTest::newRow("above, shifted") << int(ePopUpTop) << QPoint(5, -8) << QPoint(-25, -68);
    QTest::newRow("unknown is below") << 9 << QPoint() << QPoint(-30, 20);
}

void tst_BaseDragFrame::popupPositions()
{
    QFETCH(int, position);
    QFETCH(QPoint, shift);
    QFETCH(QPoint, expected);
    QWidget window;
    window.setGeometry(200, 200, 400, 300);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(150, 120, 40, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Popup popup;
    popup.setInitWidth(100);
    popup.setInitHeigh(60);
    popup.setup();
    popup.setKeepOpen(true);
    popup.showPopUp(anchor, ePopUpPosType(position), shift.x(), shift.y());
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.pos() - anchor->mapToGlobal(QPoint(0, 0)), expected);
}

void tst_BaseDragFrame::popupWithoutAnchor()
{
    Popup popup;
    popup.setup();
    QTest::ignoreMessage(QtWarningMsg, "BasePopupView::showPopUp:controlWidget is null");
    popup.showPopUp(nullptr, ePopUpTop, 0, 0);
    QVERIFY(!popup.isVisible());
}

void tst_BaseDragFrame::popupClosesWhenHidden_data()
{
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<int>("closes");
    QTest::newRow("closes") << false << 1;
    QTest::newRow("kept open") << true << 0;
}

void tst_BaseDragFrame::popupClosesWhenHidden()
{
    QFETCH(bool, keepOpen);
    QFETCH(int, closes);
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    Popup popup;
    popup.setup();
    popup.setKeepOpen(keepOpen);
    QSignalSpy closed(&popup, &BasePopupView::signal_popClose);
    popup.showPopUp(&anchor, ePopUpBottom, 0, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popup, &deactivate);
    popup.hide();
    QCOMPARE(closed.count(), closes);
    QVERIFY(!popup.isVisible());
}

QTEST_MAIN(tst_BaseDragFrame)
#include "tst_basedragframe.moc"
