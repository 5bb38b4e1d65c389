#include "clientcontext.h"
#include "notificationcenter.h"
#include "view/common/framebase.h"
#include "view/common/framemanager.h"
#include "view/common/labelbase.h"
#include "view/dialog/dialogbase.h"

#include <QtTest>

#include <memory>

namespace {

class HoverFrame : public FrameBase
{
public:
    using FrameBase::FrameBase;
    QStringList calls;

protected:
    void mouseEnter() override { calls.append("enter"); }
    void mouseLeave() override { calls.append("leave"); }
};

using RegisterFunction = std::function<void()>;

} // namespace

class tst_FrameBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trackedWindowFlags_data();
    void trackedWindowFlags();
    void showAndHideAreAnnounced();
    void trackedFrameWaitsForTheMinimisedMainWindow();
    void framesFollowTheMainWindow();
    void deinitializeForgetsFrames();
    void subWindowRegistration_data();
    void subWindowRegistration();
    void hoverTracking();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<QWidget> m_mainWindow;
};

void tst_FrameBase::initTestCase()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_FrameBase::init()
{
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->resize(400, 300);
    m_mainWindow->show();
    FrameManager::instance()->Initialize(m_mainWindow.get());
}

void tst_FrameBase::cleanup()
{
    FrameManager::instance()->Deinitialize();
    m_mainWindow.reset();
    m_context->currentUser.clear();
    m_user.reset();
}

void tst_FrameBase::trackedWindowFlags_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("plain") << false << false;
    QTest::newRow("on top") << true << false;
    QTest::newRow("translucent kept") << false << true;
}

void tst_FrameBase::trackedWindowFlags()
{
    QFETCH(bool, onTop);
    QFETCH(bool, translucent);
    FrameBase frame(m_mainWindow.get());
    frame.setAttribute(Qt::WA_TranslucentBackground, translucent);
    QCOMPARE(frame.windowLevel(), 3);
    frame.SetTrackVisible(true, onTop);
    const Qt::WindowFlags flags = frame.windowFlags();
    QVERIFY(frame.isWindow());
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::NoDropShadowWindowHint);
    QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);
    QVERIFY(frame.testAttribute(Qt::WA_MacAlwaysShowToolWindow));
    QCOMPARE(frame.testAttribute(Qt::WA_TranslucentBackground), translucent);
    frame.SetWindowLevel(6);
    QCOMPARE(frame.windowLevel(), 6);
}

void tst_FrameBase::showAndHideAreAnnounced()
{
    FrameBase frame;
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    frame.show();
    frame.hide();
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced[0][0].value<QWidget *>(), &frame);
    QCOMPARE(announced[0][1].toBool(), true);
    QCOMPARE(announced[1][1].toBool(), false);
}

void tst_FrameBase::trackedFrameWaitsForTheMinimisedMainWindow()
{
    FrameBase tracked(m_mainWindow.get());
    tracked.SetTrackVisible(true, false);
    FrameBase untracked;
    m_mainWindow->setWindowState(Qt::WindowMinimized);
    QVERIFY(FrameManager::instance()->isMainWindowMinimized());

    tracked.show();
    untracked.show();
    QVERIFY(tracked.wantsVisible());
    QVERIFY(!tracked.isVisible());
    QVERIFY(untracked.isVisible());

    m_mainWindow->setWindowState(Qt::WindowNoState);
    QVERIFY(tracked.isVisible());
}

void tst_FrameBase::framesFollowTheMainWindow()
{
    FrameBase shown(m_mainWindow.get());
    shown.SetTrackVisible(true, false);
    shown.show();
    FrameBase hidden(m_mainWindow.get());
    hidden.SetTrackVisible(true, true);
    FrameBase untracked;
    untracked.show();

    m_mainWindow->hide();
    QVERIFY(!shown.isVisible());
    QVERIFY(untracked.isVisible());
    m_mainWindow->show();
    QVERIFY(shown.isVisible());
    QVERIFY(!hidden.isVisible());

    FrameManager::instance()->UpdateVisible(false);
    QVERIFY(!shown.isVisible());
    QVERIFY(shown.wantsVisible());
    FrameManager::instance()->UpdateVisible(true);
    QVERIFY(shown.isVisible());
}

void tst_FrameBase::deinitializeForgetsFrames()
{
    FrameBase frame(m_mainWindow.get());
    frame.SetTrackVisible(true, false);
    frame.show();
    FrameManager::instance()->Deinitialize();
    FrameManager::instance()->UpdateVisible(false);
    QVERIFY(frame.isVisible());
    m_mainWindow->hide();
    QVERIFY(frame.isVisible());
}

void tst_FrameBase::subWindowRegistration_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("registered");
    for (const QString kind : {"frame", "dialog", "label"}) {
        const QByteArray tag = kind.toLatin1() + ", ";
        QTest::newRow(tag + "teacher") << kind << "teacher" << true << true;
        QTest::newRow(tag + "student") << kind << "student" << true << false;
        QTest::newRow(tag + "no user") << kind << "" << true << false;
        QTest::newRow(tag + "child widget") << kind << "teacher" << false << false;
    }
}

void tst_FrameBase::subWindowRegistration()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(bool, window);
    QFETCH(bool, registered);
    if (!role.isEmpty()) {
        m_user = std::make_unique<User>(QString(R"({"id": "7", "type": "%1"})").arg(role));
        m_context->currentUser = m_user.get();
    }
    QWidget parent;
    QWidget *const parentWidget = window ? nullptr : &parent;
    QSignalSpy updates(NotificationCenter::instance(),
                       &NotificationCenter::signal_updateRecordSubWindow);
    {
        std::unique_ptr<QWidget> widget;
        std::function<void()> notify;
        if (kind == "frame") {
            auto *frame = new FrameBaseEx(parentWidget);
            notify = [frame] {
                frame->notifySubWindowCreate();
            };
            widget.reset(frame);
        } else if (kind == "dialog") {
            auto *dialog = new DialogBase(parentWidget);
            if (!window)
                dialog->setWindowFlags(Qt::Widget);
            notify = [dialog] {
                dialog->notifySubWindowCreate();
            };
            widget.reset(dialog);
        } else {
            auto *label = new LabelBase(parentWidget);
            notify = [label] {
                label->notifySubWindowCreate();
            };
            widget.reset(label);
        }
        notify();
        notify();
        QCOMPARE(updates.count(), registered ? 1 : 0);
        if (registered) {
            const qulonglong id = updates[0][0].toULongLong();
            QCOMPARE(id, qulonglong(widget->winId()));
            QCOMPARE(updates[0][1].toBool(), true);
            QCOMPARE(FrameBaseEx::getSubWindowList(), QSet<qulonglong>{id});
        }
        QVERIFY(window || !widget->testAttribute(Qt::WA_NativeWindow));
        widget.reset();
        if (window)
            parent.setParent(nullptr);
    }
    QCOMPARE(updates.count(), registered ? 2 : 0);
    if (registered)
        QCOMPARE(updates[1][1].toBool(), false);
    QVERIFY(FrameBaseEx::getSubWindowList().isEmpty());
}

void tst_FrameBase::hoverTracking()
{
    HoverFrame frame;
    frame.setGeometry(100, 100, 200, 100);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.SetTrackMouse(true);
    const QPoint origin = frame.mapToGlobal(QPoint(0, 0));

    QCursor::setPos(origin + QPoint(50, 50));
    QEvent enter(QEvent::Enter);
    frame.hoverEnter(&enter);
    QCOMPARE(frame.calls, QStringList{"enter"});
    QCursor::setPos(origin + QPoint(5, 50));
    QTest::qWait(3 * FrameBase::hoverPollMs);
    QCOMPARE(frame.calls, QStringList{"enter"});
    // Within the 4 px border the pointer counts as gone.
    QCursor::setPos(origin + QPoint(2, 50));
    QTRY_COMPARE(frame.calls, (QStringList{"enter", "leave"}));
    QTest::qWait(3 * FrameBase::hoverPollMs);
    QCOMPARE(frame.calls.size(), 2);

    frame.SetTrackMouse(false);
    frame.hoverEnter(&enter);
    QCOMPARE(frame.calls.size(), 2);
}

QTEST_MAIN(tst_FrameBase)
#include "tst_framebase.moc"
