#include "analyticstap.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "notificationcenter.h"
#include "view/chatviews/csnapshotbutton.h"
#include "view/common/clickableqlabel.h"
#include "view/exploreframe/imframe.h"
#include "view/mainwindow.h"
#include "view/smallclasschatview/smallclasschatpopview.h"
#include "view/smallclasschatview/smallclasschatview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

void sendMouse(QWidget *widget,
               QEvent::Type type,
               const QPoint &global,
               Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

/*
 * The small-class chat panel (its size, its show and hide requests, dragging
 * within the main window) and the snapshot pop-up above the chat input's
 * snapshot button (where it stands, what its two items do and in which
 * order).
 */
class tst_SmallClassChatViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void panelSizeAndLife();
    void panelFollowsRequestsAndItsCloseButton();
    void panelDragStaysInTheMainWindow_data();
    void panelDragStaysInTheMainWindow();
    void rightButtonDoesNotDrag();
    void popUpStandsAboveItsAnchor();
    void popUpWithoutAClassIsEmpty();
    void popUpItems_data();
    void popUpItems();
    void popUpHidesWhenDeactivated();
    void closedPopUpIsMadeAgain();

private:
    AnalyticsTap m_analytics;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
};

void tst_SmallClassChatViews::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.start());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(0, 0, 900, 700);
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));
}

void tst_SmallClassChatViews::cleanupTestCase()
{
    m_mainWindow.reset();
    m_analytics.stop();
}

void tst_SmallClassChatViews::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_analytics.clear();
}

void tst_SmallClassChatViews::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_SmallClassChatViews::panelSizeAndLife()
{
    auto panel = std::make_unique<SmallClassChatView>();
    QCOMPARE(SmallClassChatView::s_soleChatDialog, panel.get());
    QVERIFY(panel->isHidden());
    QVERIFY(panel->getImFrame());
    QVERIFY(panel->getImFrame()->chatContent());
    QCOMPARE(panel->getImFrame()->width(), 340);

    panel->adjustSize();
    QCOMPARE(panel->size(), QSize(340, 590));

    panel.reset();
    QCOMPARE(SmallClassChatView::s_soleChatDialog, nullptr);
}

void tst_SmallClassChatViews::panelFollowsRequestsAndItsCloseButton()
{
    SmallClassChatView panel;
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_showSmallClassChatView(true);
    QVERIFY(panel.isVisible());
    panel.toggleView();
    QVERIFY(panel.isHidden());
    panel.toggleView();
    QVERIFY(panel.isVisible());

    QSignalSpy closed(&panel, &SmallClassChatView::signal_hide);
    Q_EMIT hub->signal_showSmallClassChatView(false);
    QVERIFY(panel.isHidden());
    QCOMPARE(closed.count(), 0); // only the user's close counts

    panel.toggleView();
    panel.findChild<QPushButton *>()->click();
    QVERIFY(panel.isHidden());
    QCOMPARE(closed.count(), 1);
}

void tst_SmallClassChatViews::panelDragStaysInTheMainWindow_data()
{
    QTest::addColumn<QPoint>("by");
    // Where the panel's top left ends, in the main window; -1 stands for
    // flush with the right or bottom edge.
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("within") << QPoint(-50, 20) << QPoint(150, 70);
    QTest::newRow("past the right edge") << QPoint(900, 0) << QPoint(-1, 50);
    QTest::newRow("past the top edge") << QPoint(0, -400) << QPoint(200, 0);
    QTest::newRow("past the left and bottom edges") << QPoint(-400, 400) << QPoint(0, -1);
}

void tst_SmallClassChatViews::panelDragStaysInTheMainWindow()
{
    QFETCH(QPoint, by);
    QFETCH(QPoint, expected);
    SmallClassChatView panel;
    if (expected.x() < 0)
        expected.setX(m_mainWindow->width() - panel.width());
    if (expected.y() < 0)
        expected.setY(m_mainWindow->height() - panel.height());
    panel.move(m_mainWindow->mapToGlobal(QPoint(200, 50)));
    panel.FrameBase::show();
    const QPoint grab = panel.mapToGlobal(QPoint(30, 12));

    sendMouse(&panel, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&panel, QEvent::MouseMove, grab + by, Qt::NoButton, Qt::LeftButton);
    sendMouse(&panel, QEvent::MouseButtonRelease, grab + by, Qt::LeftButton, Qt::NoButton);

    QCOMPARE(m_mainWindow->mapFromGlobal(panel.mapToGlobal(QPoint(0, 0))), expected);
}

void tst_SmallClassChatViews::rightButtonDoesNotDrag()
{
    SmallClassChatView panel;
    panel.move(m_mainWindow->mapToGlobal(QPoint(200, 50)));
    panel.FrameBase::show();
    const QPoint before = panel.pos();
    const QPoint grab = panel.mapToGlobal(QPoint(30, 12));

    sendMouse(&panel, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
    sendMouse(&panel, QEvent::MouseMove, grab + QPoint(40, 40), Qt::NoButton, Qt::RightButton);

    QCOMPARE(panel.pos(), before);
}

void tst_SmallClassChatViews::popUpStandsAboveItsAnchor()
{
    QPushButton anchor;
    anchor.setWindowFlags(Qt::FramelessWindowHint);
    anchor.setGeometry(500, 700, 30, 24);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QCOMPARE(anchor.mapToGlobal(QPoint(0, 0)), QPoint(500, 700));
    auto *popUp = new SmallclassChatPopView(&anchor);
    popUp->setup();
    QCOMPARE(popUp->size(), QSize(154, 88));

    popUp->show(true, &anchor);
    QVERIFY(popUp->isVisible());
    QCOMPARE(popUp->pos(), QPoint(438, 612));

    popUp->show(false, &anchor);
    QVERIFY(popUp->isHidden());
    popUp->show(true, nullptr);
    QVERIFY(popUp->isHidden());
}

void tst_SmallClassChatViews::popUpWithoutAClassIsEmpty()
{
    m_context->currentClass = nullptr;
    SmallclassChatPopView popUp;
    popUp.setup();
    QVERIFY(popUp.findChildren<ClickableQLabel *>().isEmpty());
    QVERIFY(!popUp.testAttribute(Qt::WA_DeleteOnClose));
}

void tst_SmallClassChatViews::popUpItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("report"); // the user-operation code, or none
    QTest::addColumn<QString>("analytics");

    QTest::newRow("hide window") << "itemLabel"
                                 << "Hide window" << QStringList{"hide chat", "snap"} << "56"
                                 << "PC_Printscreen_Chatview_Click";
    QTest::newRow("snapshot") << "itemLabelhidechat"
                              << "Snapshot" << QStringList{"snap"} << ""
                              << "PC_Printscreen_Click";
}

void tst_SmallClassChatViews::popUpItems()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QStringList, events);
    QFETCH(QString, report);
    QFETCH(QString, analytics);

    SmallClassChatView panel;
    panel.FrameBase::show();
    SmallclassChatPopView popUp;
    popUp.setup();
    popUp.show(true, m_mainWindow.get());
    QStringList seen;
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_showSmallClassChatView, &popUp, [&](bool show) {
        seen << (show ? QStringLiteral("show chat") : QStringLiteral("hide chat"));
        // The panel is gone before the snapshot waits.
        QVERIFY(panel.isHidden());
    });
    connect(hub, &NotificationCenter::signal_takeSnapshot, &popUp, [&seen](const QString &from) {
        seen << (from == QLatin1String("im") ? QStringLiteral("snap") : from);
    });
    ReportRecorder reports;

    auto *label = popUp.findChild<ClickableQLabel *>(item);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QTest::mouseClick(label, Qt::LeftButton);

    QVERIFY(popUp.isHidden());
    // The snapshot waits for the screen to clear.
    QCOMPARE(seen, events.mid(0, events.size() - 1));
    QTRY_COMPARE(seen, events);
    QCOMPARE(panel.isVisible(), !events.contains(QStringLiteral("hide chat")));
    const QList<QVariantList> sent = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    if (report.isEmpty()) {
        QVERIFY(sent.isEmpty());
    } else {
        QCOMPARE(sent,
                 (QList<QVariantList>{{"common",
                                       report,
                                       "hide_chatview_printscreen",
                                       QVariant::fromValue(QMap<QString, QString>()),
                                       "hide_chatview_to_snap",
                                       0}}));
    }
    QTRY_COMPARE(m_analytics.plainEvents().count(), 1);
    QCOMPARE(m_analytics.plainEvents().first().first().toString(), analytics);
}

void tst_SmallClassChatViews::popUpHidesWhenDeactivated()
{
    SmallclassChatPopView popUp;
    popUp.setup();
    popUp.show(true, m_mainWindow.get());
    QVERIFY(popUp.isVisible());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popUp, &deactivate);
    QVERIFY(popUp.isHidden());

    // The hub may show it again.
    Q_EMIT NotificationCenter::instance()->signal_showSmallClassChatPopViewAndSnapshot(true);
    QVERIFY(popUp.isVisible());
}

void tst_SmallClassChatViews::closedPopUpIsMadeAgain()
{
    CSnapshotButton button;
    button.resize(24, 24);
    button.show();
    QPointer<SmallclassChatPopView> first = button.popView();
    QVERIFY(first);
    first->close();
    QTRY_VERIFY(!first);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.popView());
    QVERIFY(button.popView()->isVisible());
    QVERIFY(!button.popView()->findChildren<ClickableQLabel *>().isEmpty());
}

QTEST_MAIN(tst_SmallClassChatViews)
#include "tst_smallclasschatviews.moc"
