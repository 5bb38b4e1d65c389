// The plug-in context of a class: the base keeps the class room's board and
// stream session, and the lightweight lesson's context answers the board's
// room-status check through the signal hub.
#include "logcapture.h"

#include "adapter/imsession/defaultstreamsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "plugins/lightweight/lightweightplugincontext.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_PluginContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void streamSessionAttached();
    void checkRoomStatus_data();
    void checkRoomStatus();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_PluginContext::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_PluginContext::cleanup()
{
    m_context.reset();
    m_user.reset();
}

void tst_PluginContext::streamSessionAttached()
{
    PluginContext plugins;
    QVERIFY(!plugins.streamSession());
    QList<StreamSession *> attached;
    connect(&plugins,
            &PluginContext::signal_streamSessionAttached,
            this,
            [&attached](StreamSession *session) { attached << session; });
    DefaultStreamSession session;
    plugins.attachStreamSession(&session);
    QCOMPARE(attached, QList<StreamSession *>{&session});
    QCOMPARE(plugins.streamSession(), &session);
    // The base hears the class's life and acts on none of it.
    plugins.checkRoomStatus(nullptr);
    plugins.onSpeakingTimeChanged(30);
    QCOMPARE(attached.count(), 1);
}

void tst_PluginContext::checkRoomStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<int>("startRequests");
    QTest::addColumn<int>("statusUpdates");
    QTest::addColumn<QString>("logLine");
    const QString start
            = QStringLiteral("LightWeightPluginContext::checkRoomStatus:request start class");
    const QString pass = QStringLiteral(
            "LightWeightPluginContext::checkRoomStatus:emit signal_classStatusUpdated");
    QTest::newRow("no class") << -1 << "teacher" << 0 << 0 << QString();
    QTest::newRow("ongoing, teacher") << 2 << "teacher" << 1 << 0 << start;
    QTest::newRow("ongoing, student") << 2 << "student" << 1 << 0 << start;
    QTest::newRow("ongoing, nobody signed in") << 2 << "" << 1 << 0 << start;
    QTest::newRow("ongoing, assistant") << 2 << "assistant" << 0 << 1 << QString();
    QTest::newRow("waiting") << 1 << "teacher" << 0 << 1 << pass;
    QTest::newRow("finished") << 3 << "assistant" << 0 << 1 << pass;
}

void tst_PluginContext::checkRoomStatus()
{
    QFETCH(int, status);
    QFETCH(QString, userType);
    QFETCH(int, startRequests);
    QFETCH(int, statusUpdates);
    QFETCH(QString, logLine);
    if (!userType.isEmpty()) {
        m_user = std::make_unique<User>(
                QStringLiteral(R"({"id":"u1","name":"Ann","type":"%1"})").arg(userType));
        m_context->currentUser = m_user.get();
    }
    std::unique_ptr<ClassEntry> entry;
    if (status >= 0) {
        entry = std::make_unique<ClassEntry>(QStringLiteral(R"({"id":"c1","teacher_id":"t1"})"));
        entry->status = status;
    }
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy starts(hub, &NotificationCenter::signal_startClassReq);
    QSignalSpy updates(hub, &NotificationCenter::signal_classStatusUpdated);
    LightWeightPluginContext plugins;
    LogCapture log;
    plugins.checkRoomStatus(entry.get());

    QCOMPARE(log.count(QStringLiteral("LightWeightPluginContext::checkRoomStatus")),
             1 + (logLine.isEmpty() ? 0 : 1));
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
    QCOMPARE(starts.count(), startRequests);
    QCOMPARE(updates.count(), statusUpdates);
    const QSignalSpy &heard = startRequests ? starts : updates;
    if (!heard.isEmpty())
        QCOMPARE(heard.first().first().value<const ClassEntry *>(), entry.get());
}

QTEST_MAIN(tst_PluginContext)
#include "tst_plugincontext.moc"
