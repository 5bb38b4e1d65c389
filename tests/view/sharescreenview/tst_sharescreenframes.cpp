#include "mouse.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include "view/mainwindow.h"
#include "view/sharescreenview/adjustsizeableframelessbasewidget.h"
#include "view/sharescreenview/dragbaselabel.h"
#include "view/sharescreenview/sharescreenbutton.h"
#include "view/sharescreenview/sharescreenwidget.h"

#include <QCursor>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Params = QMap<QString, QString>;

// A frame whose full-screen mode the test switches.
class Frame : public AdjustSizeAbleFramelessBaseWidget
{
public:
    Frame()
        : AdjustSizeAbleFramelessBaseWidget(nullptr)
    {}
    bool isFullScreen() const override { return fullScreen; }
    bool fullScreen = false;
    using AdjustSizeAbleFramelessBaseWidget::leftButtonHeld;
};

QColor textColour(ShareScreenButton *button)
{
    return button->findChild<QLabel *>(QStringLiteral("shareScreenButtonText"))
            ->palette()
            .color(QPalette::WindowText);
}

QRect emitted(const QSignalSpy &spy, int index)
{
    const QList<QVariant> call = spy.at(index);
    return QRect(call.at(0).toInt(), call.at(1).toInt(), call.at(2).toInt(), call.at(3).toInt());
}

} // namespace

/*
 * The share frames' resize base, head strip and buttons, and the share area
 * frame built on them, driven by mouse events on the offscreen screen
 * (800 x 600).
 */
class tst_ShareScreenFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void edgeUnderThePointer_data();
    void edgeUnderThePointer();
    void fullScreenOffersNoResize();
    void leftEdgeDragKeepsTheRightEdge();
    void refusedLastStepEndsWithoutFinish();
    void resizeNeedsEveryCornerOnOneScreen_data();
    void resizeNeedsEveryCornerOnOneScreen();
    void stripProposesWindowPositions();
    void disabledStripDropsPresses();

    void buttonLooksFollowThePointer();

    void areaFrameReportsItsRegion();
    void fullScreenAndBackRestoresTheArea();
    void headBarDragSendsTheAreaAtTheDrop();
    void outsideMoveIsSentOnce();
    void endIsReportedOnce();
    void computerSoundStartsOffAndToggles();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_ShareScreenFrames::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The offscreen platform keeps the pointer the test puts.
    QCursor::setPos(123, 45);
    QCOMPARE(QCursor::pos(), QPoint(123, 45));
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_ShareScreenFrames::edgeUnderThePointer_data()
{
    QTest::addColumn<QPoint>("pointer"); // from the frame's top-left (100, 100), 300 x 200
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("shape");

    QTest::newRow("top-left") << QPoint(2, 3) << 5 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(297, 1) << 9 << int(Qt::SizeBDiagCursor);
    QTest::newRow("top") << QPoint(150, 0) << 1 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-left") << QPoint(0, 199) << 6 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right") << QPoint(299, 196) << 10 << int(Qt::SizeFDiagCursor);
    QTest::newRow("left") << QPoint(3, 100) << 4 << int(Qt::SizeHorCursor);
    QTest::newRow("right, past the edge") << QPoint(301, 100) << 8 << int(Qt::SizeHorCursor);
    QTest::newRow("exactly 4 from the top") << QPoint(150, 4) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("exactly 4 from the left") << QPoint(-4, 100) << 0 << int(Qt::ArrowCursor);
    // Only the distance to the edge line counts.
    QTest::newRow("along the top line, outside") << QPoint(500, 2) << 1 << int(Qt::SizeVerCursor);
}

void tst_ShareScreenFrames::edgeUnderThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(int, edges);
    QFETCH(int, shape);
    Frame frame;
    frame.setGeometry(100, 100, 300, 200);
    frame.show();
    QCursor::setPos(QPoint(100, 100) + pointer);
    sendMouse(&frame, QEvent::MouseMove, QPoint(100, 100) + pointer);
    QCOMPARE(frame.edges(), edges);
    QCOMPARE(int(frame.cursor().shape()), shape);
}

void tst_ShareScreenFrames::fullScreenOffersNoResize()
{
    Frame frame;
    frame.setGeometry(100, 100, 300, 200);
    frame.show();
    frame.fullScreen = true;
    QCursor::setPos(101, 101);
    frame.checkEdge();
    QCOMPARE(frame.edges(), 0);
    QCOMPARE(frame.cursor().shape(), Qt::ArrowCursor);
    dragAlong(&frame, QPoint(101, 101), {QPoint(50, 50)});
    QCOMPARE(frame.geometry(), QRect(100, 100, 300, 200));
}

void tst_ShareScreenFrames::leftEdgeDragKeepsTheRightEdge()
{
    Frame frame;
    frame.setMinimumSize(100, 50);
    frame.setGeometry(100, 100, 300, 200);
    frame.show();
    QSignalSpy finished(&frame, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished);
    QCursor::setPos(101, 150);
    frame.checkEdge();
    QCOMPARE(frame.edges(), 4);

    sendMouse(&frame, QEvent::MouseButtonPress, QPoint(101, 150));
    sendMouse(&frame, QEvent::MouseMove, QPoint(60, 170));
    QCOMPARE(frame.geometry(), QRect(QPoint(60, 100), QPoint(399, 299)));
    // Past the pressed right less the minimum width, the left edge stops.
    sendMouse(&frame, QEvent::MouseMove, QPoint(390, 150));
    QCOMPARE(frame.geometry().left(), 399 - 100);
    QCOMPARE(frame.geometry().right(), 399);
    // At the minimum width it only grows back.
    QCOMPARE(frame.width(), 101);
    frame.setMinimumSize(101, 50);
    sendMouse(&frame, QEvent::MouseMove, QPoint(350, 150));
    QCOMPARE(frame.geometry().left(), 299);
    sendMouse(&frame, QEvent::MouseMove, QPoint(250, 150));
    QCOMPARE(frame.geometry().left(), 250);
    QCOMPARE(finished.count(), 0);
    sendMouse(&frame, QEvent::MouseButtonRelease, QPoint(250, 150));
    QCOMPARE(finished.count(), 1);
}

void tst_ShareScreenFrames::refusedLastStepEndsWithoutFinish()
{
    Frame frame;
    frame.setGeometry(100, 100, 300, 200);
    frame.show();
    QSignalSpy finished(&frame, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished);
    QCursor::setPos(399, 299);
    frame.checkEdge();
    QCOMPARE(frame.edges(), 10);

    sendMouse(&frame, QEvent::MouseButtonPress, QPoint(399, 299));
    sendMouse(&frame, QEvent::MouseMove, QPoint(500, 400));
    QCOMPARE(frame.geometry(), QRect(QPoint(100, 100), QPoint(500, 400)));
    // The bottom-right corner would leave the 800 x 600 screen.
    sendMouse(&frame, QEvent::MouseMove, QPoint(820, 450));
    QCOMPARE(frame.geometry(), QRect(QPoint(100, 100), QPoint(500, 400)));
    sendMouse(&frame, QEvent::MouseButtonRelease, QPoint(820, 450));
    QCOMPARE(finished.count(), 0);
}

void tst_ShareScreenFrames::resizeNeedsEveryCornerOnOneScreen_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addColumn<bool>("accepted");

    const QRect left(0, 0, 800, 600);
    const QRect right(800, 0, 800, 600);
    QTest::newRow("inside one") << QRect(10, 10, 100, 100) << QVector<QRect>{left} << true;
    QTest::newRow("across two") << QRect(700, 10, 200, 100) << QVector<QRect>{left, right} << true;
    QTest::newRow("a corner off") << QRect(700, 10, 200, 100) << QVector<QRect>{left} << false;
    QTest::newRow("edges included") << QRect(0, 0, 800, 600) << QVector<QRect>{left} << true;
    QTest::newRow("overlapping screens")
            << QRect(10, 10, 100, 100) << QVector<QRect>{left, QRect(0, 0, 400, 300)} << false;
    QTest::newRow("no screen") << QRect(10, 10, 100, 100) << QVector<QRect>{} << false;
}

void tst_ShareScreenFrames::resizeNeedsEveryCornerOnOneScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QVector<QRect>, screens);
    QFETCH(bool, accepted);
    QCOMPARE(AdjustSizeAbleFramelessBaseWidget::isAcceptResize(rect, screens), accepted);
}

void tst_ShareScreenFrames::stripProposesWindowPositions()
{
    Frame frame;
    frame.setGeometry(100, 100, 400, 300);
    auto *strip = new DragBaseLabel(&frame);
    strip->setGeometry(50, 0, 200, 40);
    frame.show();
    QSignalSpy started(strip, &DragBaseLabel::signal_move_start);
    QSignalSpy moves(strip, &DragBaseLabel::signal_move);
    QSignalSpy finished(strip, &DragBaseLabel::signal_move_finished);

    // A press and a release without a move start no drag that finishes.
    dragAlong(strip, QPoint(160, 105), {});
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 0);

    // Grabbed 10, 5 into the strip, which sits 50 px into the window.
    dragAlong(strip, QPoint(160, 105), {QPoint(300, 300)});
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.at(0), (QList<QVariant>{300 - 10 - 50, 300 - 5}));
    QCOMPARE(finished.count(), 1);
}

void tst_ShareScreenFrames::disabledStripDropsPresses()
{
    Frame frame;
    frame.setGeometry(100, 100, 400, 300);
    auto *strip = new DragBaseLabel(&frame);
    strip->setGeometry(50, 0, 200, 40);
    strip->mMoveEnabled = false;
    frame.show();
    QSignalSpy started(strip, &DragBaseLabel::signal_move_start);
    QSignalSpy moves(strip, &DragBaseLabel::signal_move);
    QSignalSpy hovered(strip, &DragBaseLabel::signal_mouse_position_changed);

    sendMouse(strip, QEvent::MouseButtonPress, QPoint(160, 105));
    QVERIFY(!frame.leftButtonHeld());
    sendMouse(strip, QEvent::MouseMove, QPoint(300, 300));
    sendMouse(strip, QEvent::MouseButtonRelease, QPoint(300, 300));
    QCOMPARE(started.count(), 0);
    QCOMPARE(moves.count(), 0);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(strip, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    QCOMPARE(hovered.count(), 2);
    QCOMPARE(hovered.at(0).at(0).value<DragBaseLabel::MousePosition>(),
             DragBaseLabel::MousePositionEnter);
    QCOMPARE(hovered.at(1).at(0).value<DragBaseLabel::MousePosition>(),
             DragBaseLabel::MousePositionLeave);
}

void tst_ShareScreenFrames::buttonLooksFollowThePointer()
{
    QWidget window;
    window.setGeometry(0, 0, 300, 100);
    auto *button = new ShareScreenButton(&window);
    button->setGeometry(10, 10, 100, 30);
    button->setTextAndImage(
            QString(), "#111111", QString(), "#222222", QString(), "#333333", QString(), "#444444");
    window.show();
    QSignalSpy clicked(button, &ShareScreenButton::signal_Clicked);

    // The style sheets wait for the next setChecked.
    button->setBGStyleSheet(QStringLiteral("ShareScreenButton{}"),
                            QStringLiteral("ShareScreenButton{border-radius: 4px;}"));
    QCOMPARE(button->styleSheet(), QString());
    QCOMPARE(textColour(button), QColor("#111111"));

    // A release away from the button still clicks it.
    sendMouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    QCOMPARE(textColour(button), QColor("#333333"));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(250, 90));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(textColour(button), QColor("#222222"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QCOMPARE(textColour(button), QColor("#111111"));

    button->setChecked(true);
    QCOMPARE(button->styleSheet(), QStringLiteral("ShareScreenButton{border-radius: 4px;}"));
    QCOMPARE(textColour(button), QColor("#333333"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    QApplication::sendEvent(button, &leave);
    // Checked, it keeps the pressed look.
    QCOMPARE(textColour(button), QColor("#222222"));
    button->setChecked(false);
    QCOMPARE(button->styleSheet(), QStringLiteral("ShareScreenButton{}"));
    QCOMPARE(textColour(button), QColor("#111111"));
}

void tst_ShareScreenFrames::areaFrameReportsItsRegion()
{
    ShareScreenWidget frame;
    QVERIFY(frame.isVisible());
    QVERIFY(!frame.isFullScreen());
    frame.setGeometry(100, 200, 800, 600);
    QCOMPARE(frame.getShareArea(), QRect(102, 240, 796, 558));
    // The head bar stays centred above the shared region.
    auto *head = frame.findChild<DragBaseLabel *>(QStringLiteral("shareScreenHeadBar"));
    QCOMPARE(head->geometry(), QRect((800 - 2 - 520) / 2, 0, 520, 40));

    frame.onShareFullScreenClicked();
    QVERIFY(frame.isFullScreen());
    frame.setGeometry(0, 0, 1440, 877);
    QCOMPARE(frame.getShareArea(), QRect(2, 2, 1436, 873));
    // The frame offers no edge resize in full-screen mode.
    QCursor::setPos(1, 1);
    frame.checkEdge();
    QCOMPARE(frame.edges(), 0);
}

void tst_ShareScreenFrames::fullScreenAndBackRestoresTheArea()
{
    ShareScreenWidget frame;
    frame.setGeometry(60, 70, 600, 400);
    const QRect area = frame.getShareArea();
    QSignalSpy areas(&frame, &ShareScreenWidget::signal_ShareAreaChanged);

    frame.onShareFullScreenClicked();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int mainTop = m_mainWindow->mapToGlobal(QPoint(0, 0)).y();
    QCOMPARE(frame.geometry(), screen->geometry().adjusted(0, 0, 0, -mainTop));
    QCOMPARE(areas.count(), 1);
    QCOMPARE(emitted(areas, 0), frame.getShareArea());

    frame.onShareRectClicked();
    QVERIFY(!frame.isFullScreen());
    QCOMPARE(frame.geometry(), QRect(60, 70, 600, 400));
    QCOMPARE(areas.count(), 2);
    QCOMPARE(emitted(areas, 1), area);
}

void tst_ShareScreenFrames::headBarDragSendsTheAreaAtTheDrop()
{
    ShareScreenWidget frame;
    frame.setGeometry(50, 50, 520, 390);
    frame.onShareRectClicked();
    auto *head = frame.findChild<DragBaseLabel *>(QStringLiteral("shareScreenHeadBar"));
    QSignalSpy areas(&frame, &ShareScreenWidget::signal_ShareAreaChanged);

    const QPoint grab = head->mapToGlobal(QPoint(20, 10));
    dragAlong(head, grab, {grab + QPoint(10, 5), grab + QPoint(30, 20)});
    QCOMPARE(frame.pos(), QPoint(80, 70));
    QCOMPARE(areas.count(), 1);
    QCOMPARE(emitted(areas, 0), QRect(82, 110, 516, 348));

    // Dropped back where it started: the area is the one sent last time.
    const QPoint again = head->mapToGlobal(QPoint(20, 10));
    dragAlong(head, again, {again + QPoint(-15, 0), again});
    QCOMPARE(frame.pos(), QPoint(80, 70));
    QCOMPARE(areas.count(), 1);
}

void tst_ShareScreenFrames::outsideMoveIsSentOnce()
{
    ShareScreenWidget frame;
    frame.resize(520, 390);
    frame.onShareRectClicked();
    QSignalSpy areas(&frame, &ShareScreenWidget::signal_ShareAreaChanged);
    // Centring by the board right after construction is sent.
    frame.move(140, 100);
    QCOMPARE(areas.count(), 1);
    QCOMPARE(emitted(areas, 0), frame.getShareArea());
    frame.move(150, 110);
    QCOMPARE(areas.count(), 1);
    // A left press on the frame holds the area back until the gesture ends.
    frame.onShareRectClicked();
    QCOMPARE(areas.count(), 2);
    sendMouse(&frame, QEvent::MouseButtonPress, frame.mapToGlobal(QPoint(200, 200)));
    frame.move(160, 110);
    QCOMPARE(areas.count(), 2);
}

void tst_ShareScreenFrames::endIsReportedOnce()
{
    ReportRecorder reports;
    auto frame = std::make_unique<ShareScreenWidget>();
    QSignalSpy cancelled(frame.get(), &ShareScreenWidget::signal_ShareAreaCancelled);
    auto *end = frame->findChild<ShareScreenButton *>(QStringLiteral("endShareButton"));
    QTest::mouseClick(end, Qt::LeftButton);
    frame->close();
    QTest::mouseClick(end, Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    const QList<QVariantList> clicks = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(clicks.size(), 1);
    const QVariantList click = clicks.first();
    QCOMPARE(click.value(0).toString(), QStringLiteral("common"));
    QCOMPARE(click.value(1).toString(), QStringLiteral("52"));
    QCOMPARE(click.value(2).toString(), QStringLiteral("screen_share"));
    QCOMPARE(click.value(3).value<Params>(), (Params{{"btn_name", "stopshare"}}));
    QCOMPARE(click.value(4).toString(), QStringLiteral("screen_share_btn_click"));
    QCOMPARE(click.value(5).toInt(), 0);
}

void tst_ShareScreenFrames::computerSoundStartsOffAndToggles()
{
    ShareScreenWidget frame;
    QVERIFY(!frame.computerSoundOn);
    auto *sound = frame.findChild<ShareScreenButton *>(QStringLiteral("computerSoundButton"));
    QCOMPARE(sound->text(), QStringLiteral("PC Voice"));
    QSignalSpy speaker(&frame, &ShareScreenWidget::signal_SetAudioSpeakerCapture);
    QTest::mouseClick(sound, Qt::LeftButton);
    QTest::mouseClick(sound, Qt::LeftButton);
    QCOMPARE(speaker.count(), 2);
    QCOMPARE(speaker.at(0).at(0).toBool(), true);
    QCOMPARE(speaker.at(1).at(0).toBool(), false);
    QVERIFY(!frame.computerSoundOn);
}

QTEST_MAIN(tst_ShareScreenFrames)
#include "tst_sharescreenframes.moc"
