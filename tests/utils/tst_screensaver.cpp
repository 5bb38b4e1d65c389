#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "utils/mac/machelper.h"
#include "view/mainwindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtTest>

namespace {

const QString kService = "org.freedesktop.ScreenSaver";
const QString kPath = "/org/freedesktop/ScreenSaver";

} // namespace

/*
 * A screen saver on the private session bus: records Inhibit and UnInhibit and
 * announces lock changes. It answers on a thread and a bus connection of its
 * own, as the desktop's service would from its own process.
 */
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-screensaver"))
    {
        m_bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
    }
    ~FakeScreenSaver() override { QDBusConnection::disconnectFromBus("fake-screensaver"); }

    bool publish() { return m_bus.registerService(kService); }
    void withdraw() { m_bus.unregisterService(kService); }

    void setActive(bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "ActiveChanged");
        signal << active;
        m_bus.send(signal);
    }

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString &application, const QString &reason)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << QString("Inhibit %1 %2").arg(application, reason);
        return ++m_lastCookie;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << QString("UnInhibit %1").arg(cookie);
    }

private:
    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    QStringList m_calls;
    uint m_lastCookie = 40;
};

class tst_ScreenSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keepsTheDisplayAwakeWithOneInhibition();
    void failsWithoutAScreenSaver();
    void unlockAfterLockLeavesTheClass();
    void unlockWithoutLockDoesNothing();
    void unlockOutsideAClassLeavesNothing();

private:
    // Waits until the listener has handled everything sent before.
    void lockAndWait(LogCapture &log);

    QList<QPair<const ClassEntry *, eLeaveFrom>> m_leaves;
    QThread m_serviceThread;
    FakeScreenSaver *m_screenSaver = nullptr;
    ClientContext m_context;
};

void tst_ScreenSaver::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "run on a session bus (dbus-run-session)");
    QCoreApplication::setApplicationName("classdesk");
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_leaveRoom,
            this,
            [this](const ClassEntry *entry, eLeaveFrom reason) {
                m_leaves.append({entry, reason});
            });
    ClientContext::clientContext = &m_context;

    m_screenSaver = new FakeScreenSaver;
    m_screenSaver->moveToThread(&m_serviceThread);
    m_serviceThread.start();
    QVERIFY(m_screenSaver->publish());
    machelper::addNotificationForUnlockScreen();
}

void tst_ScreenSaver::cleanupTestCase()
{
    m_serviceThread.quit();
    m_serviceThread.wait();
    delete m_screenSaver;
}

void tst_ScreenSaver::cleanup()
{
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    m_leaves.clear();
}

void tst_ScreenSaver::lockAndWait(LogCapture &log)
{
    const int locks = log.count("screen is locked (macos)");
    m_screenSaver->setActive(true);
    QTRY_COMPARE(log.count("screen is locked (macos)"), locks + 1);
}

void tst_ScreenSaver::keepsTheDisplayAwakeWithOneInhibition()
{
    LogCapture log;
    machelper::recoverFallAsleep();
    QVERIFY(m_screenSaver->calls().isEmpty());

    machelper::forbidFallAsleep();
    QCOMPARE(machelper::g_asleepAssertionID, 41u);
    QVERIFY(log.contains("prevent computer to fall asleep sucess"));
    machelper::forbidFallAsleep();
    QCOMPARE(m_screenSaver->calls(), QStringList({"Inhibit classdesk Describe Activity Type"}));

    machelper::recoverFallAsleep();
    QCOMPARE(machelper::g_asleepAssertionID, 0u);
    QVERIFY(log.contains("recover prevent computer to fall asleep back sucess"));
    machelper::recoverFallAsleep();
    QCOMPARE(m_screenSaver->calls(),
             QStringList({"Inhibit classdesk Describe Activity Type", "UnInhibit 41"}));
}

void tst_ScreenSaver::failsWithoutAScreenSaver()
{
    LogCapture log;
    m_screenSaver->withdraw();
    machelper::forbidFallAsleep();
    QCOMPARE(machelper::g_asleepAssertionID, 0u);
    QVERIFY(log.contains("prevent computer to fall asleep failed"));

    QVERIFY(m_screenSaver->publish());
    machelper::forbidFallAsleep();
    QVERIFY(machelper::g_asleepAssertionID != 0);
    // The cookie is kept when letting go fails, so a later try can release it.
    m_screenSaver->withdraw();
    const quint32 cookie = machelper::g_asleepAssertionID;
    machelper::recoverFallAsleep();
    QCOMPARE(machelper::g_asleepAssertionID, cookie);
    QVERIFY(log.contains("recover prevent computer to fall asleep back failed"));
    QVERIFY(m_screenSaver->publish());
    machelper::recoverFallAsleep();
    QCOMPARE(machelper::g_asleepAssertionID, 0u);
}

void tst_ScreenSaver::unlockAfterLockLeavesTheClass()
{
    m_context.currentClass = new ClassEntry("{}");
    LogCapture log;
    // Several locks in a row leave one pending leave.
    lockAndWait(log);
    lockAndWait(log);
    m_screenSaver->setActive(false);
    QTRY_COMPARE(m_leaves.size(), 1);
    QCOMPARE(m_leaves.first().first, m_context.currentClass);
    QCOMPARE(int(m_leaves.first().second), 11);
    QVERIFY(log.contains("screen is unlocked (macos)"));
}

void tst_ScreenSaver::unlockWithoutLockDoesNothing()
{
    m_context.currentClass = new ClassEntry("{}");
    LogCapture log;
    m_screenSaver->setActive(false);
    // The lock sent after it marks that the unlock has been handled.
    lockAndWait(log);
    QVERIFY(m_leaves.isEmpty());
    QVERIFY(!log.contains("screen is unlocked (macos)"));

    m_screenSaver->setActive(false);
    QTRY_COMPARE(m_leaves.size(), 1);
}

void tst_ScreenSaver::unlockOutsideAClassLeavesNothing()
{
    LogCapture log;
    {
        MainWindow window;
        lockAndWait(log);
        m_screenSaver->setActive(false);
        QTRY_COMPARE(log.count("screen is unlocked (macos)"), 1);
    }
    // Nor without a main window.
    lockAndWait(log);
    m_screenSaver->setActive(false);
    QTRY_COMPARE(log.count("screen is unlocked (macos)"), 2);
    QVERIFY(m_leaves.isEmpty());
}

QTEST_MAIN(tst_ScreenSaver)
#include "tst_screensaver.moc"
