#include "uisupport.h"

#include "notificationcenter.h"
#include "view/chatviews/chatview.h"
#include "view/mainwindow.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The movable chat window of a screen share: when it shows, what it holds and
// where a drag leaves it.
class tst_ChatView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showRequest_data();
    void showRequest();
    void closingKeepsTheAttachedFrame();
    void dragStaysInTheMainWindow_data();
    void dragStaysInTheMainWindow();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ChatView> m_view;
};

void tst_ChatView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(0, 0, 900, 700);
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));
}

void tst_ChatView::init()
{
    m_view = std::make_unique<ChatView>(m_mainWindow.get());
}

void tst_ChatView::cleanup()
{
    m_view.reset();
    m_mainWindow->unshareScreen();
}

void tst_ChatView::showRequest_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("wasShown");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("shown");

    QTest::newRow("show while sharing") << true << false << true << true;
    QTest::newRow("hide while sharing") << true << true << false << false;
    QTest::newRow("show without a share hides") << false << true << true << false;
    QTest::newRow("hide without a share") << false << true << false << false;
}

void tst_ChatView::showRequest()
{
    QFETCH(bool, sharing);
    QFETCH(bool, wasShown);
    QFETCH(bool, requested);
    QFETCH(bool, shown);
    QVERIFY(m_view->isHidden());
    QCOMPARE(m_view->size(), QSize(340, 590));
    if (sharing)
        m_mainWindow->shareScreen();
    if (wasShown)
        m_view->FrameBase::show();

    // The snapshot flows ask through the hub.
    Q_EMIT NotificationCenter::instance()->signal_showSmallClassChatView(requested);

    QCOMPARE(m_view->isVisible(), shown);
}

void tst_ChatView::closingKeepsTheAttachedFrame()
{
    m_mainWindow->shareScreen();
    auto *chat = new QFrame(m_mainWindow.get());
    QPointer<QFrame> guard(chat);
    m_view->attachImFrame(chat);
    m_view->FrameBase::show();
    QCOMPARE(m_view->imFrame(), chat);
    QVERIFY(m_view->isAncestorOf(chat));
    QVERIFY(chat->isVisible());
    // Under the title row and its separator.
    QLayout *content = chat->parentWidget()->layout();
    QCOMPARE(content->indexOf(chat), content->count() - 1);

    m_view->findChild<QPushButton *>()->click();
    QVERIFY(m_view->isHidden());
    QCOMPARE(m_view->imFrame(), chat);

    m_view->detachImFrame();
    QVERIFY(!m_view->imFrame());
    QVERIFY(guard);
    QCOMPARE(content->indexOf(chat), -1);
    chat->setParent(m_mainWindow.get());
    delete chat;
}

void tst_ChatView::dragStaysInTheMainWindow_data()
{
    QTest::addColumn<QPoint>("by");
    // Where the window's top left ends, in the main window; -1 stands for
    // flush with the right or bottom edge.
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("within") << QPoint(-50, 20) << QPoint(150, 70);
    QTest::newRow("past the left edge") << QPoint(-400, 0) << QPoint(0, 50);
    QTest::newRow("past the top edge") << QPoint(0, -400) << QPoint(200, 0);
    QTest::newRow("past the bottom edge") << QPoint(0, 400) << QPoint(200, -1);
    QTest::newRow("past the right edge") << QPoint(900, 0) << QPoint(-1, 50);
}

void tst_ChatView::dragStaysInTheMainWindow()
{
    QFETCH(QPoint, by);
    QFETCH(QPoint, expected);
    if (expected.x() < 0)
        expected.setX(m_mainWindow->width() - m_view->width());
    if (expected.y() < 0)
        expected.setY(m_mainWindow->height() - m_view->height());
    m_mainWindow->shareScreen();
    m_view->move(m_mainWindow->mapToGlobal(QPoint(200, 50)));
    m_view->FrameBase::show();
    const QPoint grab = m_view->mapToGlobal(QPoint(30, 12));

    sendMouse(m_view.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseMove, grab + by, Qt::LeftButton);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, grab + by, Qt::NoButton);
    QCOMPARE(m_mainWindow->mapFromGlobal(m_view->mapToGlobal(QPoint(0, 0))), expected);

    // Released, a move no longer drags it.
    sendMouse(m_view.get(), QEvent::MouseMove, grab, Qt::NoButton);
    QCOMPARE(m_mainWindow->mapFromGlobal(m_view->mapToGlobal(QPoint(0, 0))), expected);
}

QTEST_MAIN(tst_ChatView)
#include "tst_chatview.moc"
