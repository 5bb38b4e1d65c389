#include "localsocketpeers.h"
#include "logcapture.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include "adapter/streamcontextmanager.h"
#include "appeventlistener.h"
#include "clientcontext.h"
#include "controller/filecollector/logreporterproxy.h"
#include "utils/clientlog/logbridge.h"
#include "utils/filecollector/loginforecorder.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class tst_AppEventListener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void exitStopsServicesAndStartsTheExitUpload();

private:
    QString m_dataDir;
    std::unique_ptr<ClientContext> m_context;
};

void tst_AppEventListener::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    ReporterRecords::installBesideTest();
    qputenv("CLASSDESK_REPORTER_SERVER",
            LocalSocketPeers::uniqueName(QStringLiteral("reporter")).toUtf8());
    m_dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(m_dataDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_dataDir + QLatin1String("/logs")));
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    // The exit upload collects only with a business server to send to.
    for (const char *key : {"businessServerUrl", "reportServerUrl"})
        m_context->setParameter(QLatin1String(key), QStringLiteral("http://127.0.0.1:9"));
}

void tst_AppEventListener::cleanupTestCase()
{
    ReporterRecords(m_dataDir).endReporters();
    delete StreamContextManager::manager;
    StreamContextManager::manager = nullptr;
}

void tst_AppEventListener::exitStopsServicesAndStartsTheExitUpload()
{
    LogBridge::createInstance();
    LogBridge::instance()->init();
    const QString uploadInfo = m_dataDir + QLatin1String("/logs/ovc_uploadinfo.txt");
    QVERIFY(LogInfoRecorder::instance()->init(uploadInfo));
    LogCapture log;

    AppEventListener listener;
    listener.onAppExit();

    QVERIFY(StreamContextManager::manager);
    QVERIFY(!LogBridge::instance());
    QCOMPARE(log.count(QStringLiteral("FUN:onAppExit LINE:")), 2);

    QTRY_COMPARE(ReporterRecords(m_dataDir).starts().size(), 1);
    const QStringList argv = ReporterRecords(m_dataDir).starts().first().argv;
    QVERIFY(ReporterRecords::flagValue(argv, "--desc").startsWith("client_exit_"));
    // The upload information was closed before the exit upload, which then
    // records nothing; the proxy was reset after starting the reporter.
    QVERIFY(!TestEnvironment::readFile(uploadInfo).contains("client_exit_"));
    QVERIFY(!LogReporterProxy::instance()->isCheckTimerRunning());
}

QTEST_MAIN(tst_AppEventListener)
#include "tst_appeventlistener.moc"
