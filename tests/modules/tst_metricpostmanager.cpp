#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"

#include <QtTest>

namespace {

struct Event
{
    QString name;
    QString distinctId;
    QJsonObject properties;
};

// The events the collector received, in the order it received them.
QList<Event> eventsOf(const HttpServer &collector)
{
    QList<Event> events;
    for (const HttpServer::Request &request : collector.requests("/sa")) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &event : document.value("events").toArray()) {
            events.append({event.toObject().value("event").toString(),
                           document.value("distinct_id").toString(),
                           event.toObject().value("properties").toObject()});
        }
    }
    return events;
}

QStringList namesOf(const QList<Event> &events)
{
    QStringList names;
    for (const Event &event : events)
        names.append(event.name);
    return names;
}

} // namespace

// One manager per process, started once: the steps run in order.
class tst_MetricpostManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eventBeforeInitIsDropped();
    void eventsReachCollectorInOrder();
    void commonPropertiesFollowUserAndClass();
    void secondInitChangesNothing();
    void unInitGivesUpOnHungLibrary();

private:
    ClientContext m_context;
    HttpServer m_collector;
    MetricpostManager *m_manager = nullptr;
};

void tst_MetricpostManager::initTestCase()
{
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
    ClientContext::clientContext = &m_context;
    m_context.setParameter("metricpostServerUrl",
                           m_collector.url("/sa?project=nimboroom").toString());
    m_context.setParameter("evniornment", "test");
    m_context.clientVersion = "2.0.1";
    g_inner_inst_id = "inner9";
    m_manager = MetricpostManager::instance();
}

void tst_MetricpostManager::eventBeforeInitIsDropped()
{
    LogCapture log;
    m_manager->metricpost(MetricpostEvent::PC_Help_Click);
    QVERIFY(log.contains("MetricpostManager::metricpost:not int yet,drop event:PC_Help_Click"));
    QTest::qWait(100);
    QVERIFY(m_collector.requests().isEmpty());
}

void tst_MetricpostManager::eventsReachCollectorInOrder()
{
    m_context.currentUser = new User(R"({"id":"u5","type":"teacher","mobile":"555"})");
    m_context.currentUser->setParent(&m_context); // freed with the context
    m_manager->init();
    m_manager->metricpost(MetricpostEvent::PC_Start);
    QMap<QString, QString> properties{{"layout", "layout_16"}};
    m_manager->metricpost(MetricpostEvent::PC_Layout_Click, properties);
    m_manager->metricpost(MetricpostEvent::PC_Chat_Click);
    QTRY_COMPARE(eventsOf(m_collector).size(), 3);
    const QList<Event> events = eventsOf(m_collector);
    QCOMPARE(namesOf(events), (QStringList{"PC_Start", "PC_Layout_Click", "PC_Chat_Click"}));
    QCOMPARE(m_collector.requests("/sa").first().query.queryItemValue("project"),
             QString("nimboroom"));
    QCOMPARE(m_collector.requests("/sa").first().method, QByteArray("POST"));
    const QJsonObject first = events.at(0).properties;
    QCOMPARE(events.at(0).distinctId, QString("u5"));
    for (const char *key : {"os",
                            "osv",
                            "osv_t",
                            "osv_b",
                            "res",
                            "net",
                            "cpu",
                            "cpu_t",
                            "rem",
                            "guid",
                            "inistid",
                            "cv",
                            "time",
                            "env",
                            "uid",
                            "uphone",
                            "utype"})
        QVERIFY2(first.contains(key), key);
    QCOMPARE(first.value("uid").toString(), QString("u5"));
    QCOMPARE(first.value("utype").toString(), QString("teacher"));
    QCOMPARE(first.value("inistid").toString(), QString("inner9"));
    QCOMPARE(first.value("cv").toString(), QString("2.0.1"));
    QCOMPARE(first.value("env").toString(), QString("test"));
    QCOMPARE(first.value("net").toString(), QString("1"));
    QVERIFY(QDateTime::fromString(first.value("time").toString(), "yyyy-MM-dd HH:mm:ss zzz")
                    .isValid());
    QVERIFY(!first.contains("courseid") && !first.contains("lid") && !first.contains("category"));
    QCOMPARE(events.at(1).properties.value("layout").toString(), QString("layout_16"));
}

void tst_MetricpostManager::commonPropertiesFollowUserAndClass()
{
    m_collector.clearRequests();
    auto *entry = new ClassEntry("{}");
    entry->id = "L9";
    entry->initialRoomId = "R1";
    entry->setScenario("smallClass");
    entry->institutionId = 5;
    entry->lessonType = 1;
    m_context.currentClass = entry;
    m_manager->metricpost(MetricpostEvent::PC_Refresh_Click);
    delete m_context.currentUser.data();
    m_manager->metricpost(MetricpostEvent::PC_Help_Click);
    QTRY_COMPARE(eventsOf(m_collector).size(), 2);
    const QList<Event> events = eventsOf(m_collector);
    const QJsonObject withUser = events.at(0).properties;
    QCOMPARE(withUser.value("courseid").toString(), QString("R1"));
    QCOMPARE(withUser.value("lid").toString(), QString("L9_5"));
    QCOMPARE(withUser.value("category").toString(), QString("7"));
    QCOMPARE(withUser.value("uid").toString(), QString("u5"));
    const QJsonObject withoutUser = events.at(1).properties;
    QVERIFY(!withoutUser.contains("uid") && !withoutUser.contains("uphone")
            && !withoutUser.contains("utype"));
    QCOMPARE(withoutUser.value("lid").toString(), QString("L9_5"));
    m_context.currentClass = nullptr;
    delete entry;
}

void tst_MetricpostManager::secondInitChangesNothing()
{
    m_collector.clearRequests();
    m_context.currentUser = new User(R"({"id":"u6","type":"student"})");
    m_context.currentUser->setParent(&m_context); // freed with the context
    LogCapture log;
    m_manager->init();
    QVERIFY(log.contains("MetricpostManager::init:already init"));
    m_manager->metricpost(MetricpostEvent::PC_Start);
    QTRY_COMPARE(eventsOf(m_collector).size(), 1);
    QCOMPARE(eventsOf(m_collector).first().distinctId, QString("u5"));
}

// The exit asks for the stop before its windows go and waits after them: the
// ask never waits for the library, the wait gives up on it within its budget.
void tst_MetricpostManager::unInitGivesUpOnHungLibrary()
{
    qputenv("METRICPOST_UNINIT_HANG_MS", "4000");
    QElapsedTimer timer;
    timer.start();
    m_manager->stop();
    const qint64 askedMs = timer.elapsed();
    QVERIFY2(askedMs < 900, qPrintable(QString::number(askedMs)));

    m_collector.clearRequests();
    LogCapture log;
    m_manager->metricpost(MetricpostEvent::PC_Close_Click);
    QVERIFY(log.contains("not int yet,drop event:PC_Close_Click"));

    m_manager->unInit();
    const qint64 elapsedMs = timer.elapsed();
    QVERIFY2(elapsedMs >= 900 && elapsedMs < 2500, qPrintable(QString::number(elapsedMs)));
    QTest::qWait(100);
    QVERIFY(m_collector.requests().isEmpty());
}

QTEST_GUILESS_MAIN(tst_MetricpostManager)
#include "tst_metricpostmanager.moc"
