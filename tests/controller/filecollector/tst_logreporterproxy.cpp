#include "httpserver.h"
#include "localsocketpeers.h"
#include "logcapture.h"
#include "reporterrecords.h"
#include "reportrecorder.h"
#include "testenvironment.h"

#include "clientcontext.h"
#include "controller/filecollector/logreporterproxy.h"
#include "utils/democontroller/democontroller.h"
#include "utils/filecollector/loginforecorder.h"
#include "utils/filecollector/reportersettings.h"
#include "utils/filecollector/reportfilepara.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QStringList kFlagOrder = {"--url",
                                "--mg",
                                "--utype",
                                "--pn",
                                "--tn",
                                "--mn",
                                "--mv",
                                "--inst",
                                "--user",
                                "--desc",
                                "--mode",
                                "--noupload",
                                "--dir",
                                "--searchlog",
                                "--reporturl",
                                "--writelog",
                                "--datapath"};
const QString kBusinessUrl = QStringLiteral("http://127.0.0.1:9/api");

QStringList flagsOf(const QStringList &argv)
{
    QStringList flags;
    for (int i = 0; i < argv.size(); i += 2)
        flags << argv.at(i);
    return flags;
}

QString pingFrame(int index)
{
    // Spelled without a raw string: moc misreads escaped quotes in those.
    return QStringLiteral(
                   "{\"data\":\"{\\\"cmdType\\\":\\\"ping\\\"}\",\"index\":%1,\"needAck\":0}")
            .arg(index);
}

QJsonObject fileObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList batchFolders(const QString &dataDir)
{
    return QDir(dataDir + QLatin1String("/logs/zip")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class tst_LogReporterProxy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart();
    void argumentValues_data();
    void argumentValues();
    void uncleanPreviousRun_data();
    void uncleanPreviousRun();
    void exitMovesLogsAndTheReporterUploadsThem();
    void keepAlivePingsAndRefreshedParameters();
    void sixFailedSendsRestartOnlyOwnReporter();
    void reporterThatEndedIsCollectedAtTheRestart();
    void failuresInARowAreCounted();
    void parameterUpdateCollectsWithoutReporter();
    void simulatedStudentStartsNothing();
    void noBusinessServerStillStartsReporter();
    void collectionFailureGivesNoArguments();

private:
    ReporterRecords records() const { return ReporterRecords(m_dataDir); }
    QString uploadInfoPath() const { return m_dataDir + QLatin1String("/logs/ovc_uploadinfo.txt"); }

    HttpServer m_http;
    QString m_reporterPath;
    QString m_dataDir;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LogReporterProxy> m_proxy;
    QList<qint64> m_bystanders;
};

void tst_LogReporterProxy::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    m_reporterPath = ReporterRecords::installBesideTest();
    qputenv("CLASSDESK_REPORTER_IDLE_MS", "20000");
    QVERIFY(m_http.listen());
    m_http.route(ns_reporter::uploadPath(), 200, "{}");
}

void tst_LogReporterProxy::init()
{
    m_dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(m_dataDir).removeRecursively();
    QDir().mkpath(m_dataDir + QLatin1String("/logs")); // the client log makes it at start
    qputenv("CLASSDESK_REPORTER_SERVER",
            LocalSocketPeers::uniqueName(QStringLiteral("reporter")).toUtf8());
    qunsetenv("CLASSDESK_REPORTER_MODE");
    g_simulate_student = false;
    gShowDetailLog = false;
    m_http.clearRequests();

    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("businessServerUrl"), kBusinessUrl);
    m_context->setParameter(QStringLiteral("reportServerUrl"), m_http.url().toString());
    m_proxy = std::make_unique<LogReporterProxy>();
}

void tst_LogReporterProxy::cleanup()
{
    m_proxy.reset();
    LogInfoRecorder::instance()->unInit();
    m_context.reset();
    records().endReporters();
    for (const qint64 pid : qAsConst(m_bystanders))
        ::kill(pid_t(pid), SIGKILL);
    m_bystanders.clear();
}

void tst_LogReporterProxy::firstStart()
{
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QTRY_COMPARE(records().starts().size(), 1);

    const ReporterRecords::Start start = records().starts().at(0);
    QCOMPARE(start.program,
             QCoreApplication::applicationDirPath() + QLatin1String("/CrashReporter"));
    QCOMPARE(start.argv.size(), 34);
    QCOMPARE(flagsOf(start.argv), kFlagOrder);
    const QString guid = SystemInfoManager::instance()->getGuid();
    const QStringList expected = {kBusinessUrl,
                                  guid,
                                  "1",
                                  "",
                                  "",
                                  "tst_logreporterproxy",
                                  "1.6.4",
                                  "0",
                                  "0",
                                  "client_start_undef",
                                  "oss",
                                  "0",
                                  "",
                                  "1",
                                  m_http.url().toString(),
                                  "0",
                                  m_dataDir};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(start.argv.at(2 * i + 1), expected.at(i));

    const QJsonObject saved = fileObject(uploadInfoPath());
    QCOMPARE(saved.size(), 14);
    QCOMPARE(saved.value("cmdType").toString(), QStringLiteral("upload"));
    QCOMPARE(saved.value("searchLog").toString(), QStringLiteral("1"));
    QCOMPARE(saved.value("fileDir").toString(), QString());
    QCOMPARE(saved.value("description").toString(), QStringLiteral("client_start_undef"));
    QVERIFY(batchFolders(m_dataDir).isEmpty());
    QVERIFY(m_proxy->isCheckTimerRunning());
}

void tst_LogReporterProxy::argumentValues_data()
{
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<QVariant>("reportServerUrl"); // invalid: no entry at all
    QTest::addColumn<bool>("detailLog");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("reportUrl");
    QTest::addColumn<QString>("writeLog");

    const QString fallback = ns_reporter::defaultReportServerUrl();
    QTest::newRow("teacher") << "teacher" << QVariant("http://r") << false << "0"
                             << "http://r"
                             << "0";
    QTest::newRow("teacher-other-case") << "Teacher" << QVariant("http://r") << false << "1"
                                        << "http://r"
                                        << "0";
    QTest::newRow("student") << "student" << QVariant("http://r") << false << "1"
                             << "http://r"
                             << "0";
    QTest::newRow("no-client-type") << "" << QVariant("http://r") << false << "1"
                                    << "http://r"
                                    << "0";
    QTest::newRow("no-report-address")
            << "student" << QVariant() << false << "1" << fallback << "0";
    QTest::newRow("empty-report-address")
            << "student" << QVariant("") << false << "1" << fallback << "0";
    QTest::newRow("detail-log") << "assistant" << QVariant("http://r") << true << "1"
                                << "http://r"
                                << "1";
}

void tst_LogReporterProxy::argumentValues()
{
    QFETCH(QString, clientType);
    QFETCH(QVariant, reportServerUrl);
    QFETCH(bool, detailLog);

    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("businessServerUrl"), kBusinessUrl);
    m_context->setParameter(QStringLiteral("clienttype"), clientType);
    if (reportServerUrl.isValid())
        m_context->setParameter(QStringLiteral("reportServerUrl"), reportServerUrl.toString());
    gShowDetailLog = detailLog;

    const QStringList argv = m_proxy->updateReportFilePara(eLogReportTime_Help);
    QCOMPARE(argv.size(), 34);
    QTEST(ReporterRecords::flagValue(argv, "--utype"), "userType");
    QTEST(ReporterRecords::flagValue(argv, "--reporturl"), "reportUrl");
    QTEST(ReporterRecords::flagValue(argv, "--writelog"), "writeLog");
    QCOMPARE(ReporterRecords::flagValue(argv, "--desc"), QStringLiteral("client_help_undef"));
}

void tst_LogReporterProxy::uncleanPreviousRun_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<QString>("previousDescription");
    QTest::addColumn<bool>("collected");
    QTest::addColumn<QString>("description");

    QTest::newRow("older-than-4s") << 5 << "room_7" << true << "client_start_room_7";
    QTest::newRow("4s-old") << 4 << "room_7" << false << "client_start_room_7";
    QTest::newRow("prefixed-before")
            << 5 << "client_leaveroom_room_7" << true << "client_leaveroom_room_7";
}

void tst_LogReporterProxy::uncleanPreviousRun()
{
    QFETCH(int, ageSeconds);
    QFETCH(QString, previousDescription);
    QFETCH(bool, collected);

    ReportFilePara previous;
    previous.cmdType = QStringLiteral("upload");
    previous.serverUrl = QStringLiteral("http://previous/api");
    previous.masterName = QStringLiteral("classdesk");
    previous.guid = QStringLiteral("previous-guid");
    previous.userId = QStringLiteral("previous-user");
    previous.version = QStringLiteral("0.9");
    previous.description = previousDescription;
    previous.noUpload = QStringLiteral("1");
    previous.searchLog = QStringLiteral("1");
    previous.fileDir = QStringLiteral("/old/batch/");
    QVERIFY(previous.toFile(uploadInfoPath()));
    const QString oldLog = TestEnvironment::writeFile(
            m_dataDir + QLatin1String("/logs/ovc_20200101.txt"), "old");
    m_proxy->setClock([ageSeconds] { return QDateTime::currentDateTime().addSecs(ageSeconds); });

    const QStringList argv = m_proxy->updateReportFilePara(eLogReportTime_Start);
    QCOMPARE(argv.size(), 34);
    QCOMPARE(ReporterRecords::flagValue(argv, "--user"), QStringLiteral("previous-user"));
    QCOMPARE(ReporterRecords::flagValue(argv, "--mv"), QStringLiteral("0.9"));
    QCOMPARE(ReporterRecords::flagValue(argv, "--mg"), QStringLiteral("previous-guid"));
    QCOMPARE(ReporterRecords::flagValue(argv, "--url"), QStringLiteral("http://previous/api"));
    QCOMPARE(ReporterRecords::flagValue(argv, "--noupload"), QStringLiteral("0"));
    QTEST(ReporterRecords::flagValue(argv, "--desc"), "description");
    QCOMPARE(ReporterRecords::flagValue(argv, "--searchlog"),
             collected ? QStringLiteral("0") : QStringLiteral("1"));

    const QString batchDir = ReporterRecords::flagValue(argv, "--dir");
    const QJsonObject saved = fileObject(uploadInfoPath());
    QCOMPARE(saved.value("fileDir").toString(), batchDir);
    QCOMPARE(saved.value("userId").toString(), QStringLiteral("previous-user"));
    QVERIFY(QFile::exists(oldLog)); // copied, not moved
    if (!collected) {
        QCOMPARE(batchDir, QString());
        QVERIFY(batchFolders(m_dataDir).isEmpty());
        return;
    }
    QVERIFY2(QRegularExpression(QRegularExpression::escape(m_dataDir) + "/logs/zip/\\d{14}_\\d+/$")
                     .match(batchDir)
                     .hasMatch(),
             qPrintable(batchDir));
    QCOMPARE(QDir(batchDir).entryList(QDir::Files, QDir::Name),
             QStringList({"log_ovc_20200101.txt", "log_ovc_uploadinfo.txt"}));
    // The batch carries the previous run's parameters, saved before collecting.
    const QJsonObject carried = fileObject(batchDir + QLatin1String("log_ovc_uploadinfo.txt"));
    QCOMPARE(carried.value("fileDir").toString(), QStringLiteral("/old/batch/"));
    QCOMPARE(carried.value("noUpload").toString(), QStringLiteral("1"));
}

void tst_LogReporterProxy::exitMovesLogsAndTheReporterUploadsThem()
{
    TestEnvironment::writeFile(m_dataDir + QLatin1String("/logs/ovc_20201020153012.txt"),
                               "client log");
    TestEnvironment::writeFile(m_dataDir + QLatin1String("/zegolog/zego_1.txt"), "engine log");
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QTRY_COMPARE(records().starts().size(), 1);

    // Shut-down: the upload-info file is closed first, then collected with the rest.
    LogInfoRecorder::instance()->unInit();
    m_proxy->startProxyToUpload(eLogReportTime_Exit);
    m_proxy->reset();
    QCOMPARE(QDir(m_dataDir + QLatin1String("/logs")).entryList({"ovc_*.txt"}, QDir::Files),
             QStringList());
    QCOMPARE(QDir(m_dataDir + QLatin1String("/zegolog")).entryList(QDir::Files), QStringList());

    QTRY_COMPARE(records().starts().size(), 2);
    const QStringList argv = records().starts().at(1).argv;
    QCOMPARE(ReporterRecords::flagValue(argv, "--desc"), QStringLiteral("client_exit_undef"));
    const QString batchDir = ReporterRecords::flagValue(argv, "--dir");
    QVERIFY(!batchDir.isEmpty());

    // Uploaded once, by whichever reporter claimed the batch, then removed.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(batchDir), 10000);
    const QList<HttpServer::Request> uploads = m_http.requests(ns_reporter::uploadPath());
    QCOMPARE(uploads.size(), 1);
    const QByteArray body = uploads.at(0).body;
    for (const char *name :
         {"log_ovc_20201020153012.txt", "log_ovc_uploadinfo.txt", "log_zego_1.txt"})
        QVERIFY2(body.contains(QByteArray("filename=\"") + name + '"'), name);
    QVERIFY(body.contains("client log"));
}

void tst_LogReporterProxy::keepAlivePingsAndRefreshedParameters()
{
    m_proxy->setKeepAliveIntervalMs(100);
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QTRY_VERIFY_WITH_TIMEOUT(records().frames().size() >= 3, 10000);
    QCOMPARE(records().frames().mid(0, 3), QStringList({pingFrame(0), pingFrame(1), pingFrame(2)}));

    m_proxy->updateLogsInfo();
    QJsonObject refreshed;
    QTRY_VERIFY([&] {
        for (const QString &frame : records().frames()) {
            const QJsonObject message
                    = QJsonDocument::fromJson(QJsonDocument::fromJson(frame.toUtf8())
                                                      .object()
                                                      .value("data")
                                                      .toString()
                                                      .toUtf8())
                              .object();
            if (message.value("cmdType").toString() == QLatin1String("updateinfo"))
                refreshed = message;
        }
        return !refreshed.isEmpty();
    }());
    QCOMPARE(refreshed.value("serverUrl").toString(), kBusinessUrl);
    QCOMPARE(refreshed.value("description").toString(), QStringLiteral("undef"));

    const QJsonObject saved = fileObject(uploadInfoPath());
    QCOMPARE(saved.value("cmdType").toString(), QStringLiteral("upload"));
    QCOMPARE(saved.value("fileDir").toString(), QString());
    QCOMPARE(saved.value("searchLog").toString(), QStringLiteral("0"));
    QCOMPARE(saved.value("description").toString(), QStringLiteral("undef"));
}

void tst_LogReporterProxy::sixFailedSendsRestartOnlyOwnReporter()
{
    // A reporter that runs but never answers, and a copy the proxy did not start.
    qputenv("CLASSDESK_REPORTER_MODE", "noserver");
    const QString elsewhere = TestEnvironment::freshDir(QStringLiteral("bystander"));
    qint64 bystander = 0;
    QVERIFY(QProcess::startDetached(
            m_reporterPath, {"--datapath", elsewhere}, QString(), &bystander));
    m_bystanders << bystander;
    QTRY_COMPARE(ReporterRecords(elsewhere).starts().size(), 1);

    LogCapture log;
    m_proxy->setKeepAliveIntervalMs(100);
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QTRY_COMPARE(records().starts().size(), 1);
    qunsetenv("CLASSDESK_REPORTER_MODE"); // its successor answers

    QTRY_COMPARE_WITH_TIMEOUT(records().starts().size(), 2, 10000);
    QTRY_VERIFY(!records().frames().isEmpty()); // the successor serves the pings
    m_proxy->reset();

    QCOMPARE(log.count(QStringLiteral(
                     "LogReporterProxy-slot_OnSendResult-send-failed-exced-6-times-restart-proxy")),
             1);
    const QList<ReporterRecords::Start> starts = records().starts();
    QCOMPARE(starts.size(), 2);
    QTRY_VERIFY(!ReporterRecords::isRunning(starts.at(0).pid));
    QVERIFY(ReporterRecords::isRunning(starts.at(1).pid));
    QVERIFY(ReporterRecords::isRunning(bystander));
    QVERIFY(ReporterRecords::flagValue(starts.at(1).argv, "--desc")
                    .startsWith(QLatin1String("client_reportercrash_")));
}

// A reporter that ended by itself is no zombie once its successor starts.
void tst_LogReporterProxy::reporterThatEndedIsCollectedAtTheRestart()
{
    qputenv("CLASSDESK_REPORTER_MODE", "exit");
    m_proxy->setKeepAliveIntervalMs(100);
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QTRY_COMPARE(records().starts().size(), 1);
    qunsetenv("CLASSDESK_REPORTER_MODE");
    const qint64 ended = records().starts().at(0).pid;

    QTRY_COMPARE_WITH_TIMEOUT(records().starts().size(), 2, 10000);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(ended)));
}

void tst_LogReporterProxy::failuresInARowAreCounted()
{
    LogCapture log;
    const QString restarted = QStringLiteral(
            "LogReporterProxy-slot_OnSendResult-send-failed-exced-6-times-restart-proxy");
    for (const int result : {2, 2, 1, 2, 3, 0, 2, 2, 2, 2, 2})
        m_proxy->slot_OnSendResult(QStringLiteral("ping"), result);
    QCOMPARE(log.count(restarted), 0);

    m_proxy->slot_OnSendResult(QStringLiteral("ping"), 2); // the sixth in a row
    QCOMPARE(log.count(restarted), 1);
    QTRY_COMPARE(records().starts().size(), 1);
    QVERIFY(ReporterRecords::flagValue(records().starts().at(0).argv, "--desc")
                    .startsWith(QLatin1String("client_reportercrash_")));

    for (int i = 0; i < 5; ++i) // counting starts again
        m_proxy->slot_OnSendResult(QStringLiteral("ping"), 2);
    QCOMPARE(log.count(restarted), 1);
}

void tst_LogReporterProxy::parameterUpdateCollectsWithoutReporter()
{
    TestEnvironment::writeFile(m_dataDir + QLatin1String("/logs/ovc_20201020153012.txt"),
                               "client log");
    m_proxy->slot_onUpdateReportFilePara();

    const QStringList batches = batchFolders(m_dataDir);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(QDir(m_dataDir + QLatin1String("/logs/zip/") + batches.at(0)).entryList(QDir::Files),
             QStringList({"log_ovc_20201020153012.txt"}));
    QVERIFY(!m_proxy->isCheckTimerRunning());
    QVERIFY(records().starts().isEmpty());
}

void tst_LogReporterProxy::simulatedStudentStartsNothing()
{
    g_simulate_student = true;
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    QCOMPARE(fileObject(uploadInfoPath()).value("cmdType").toString(), QStringLiteral("upload"));
    QVERIFY(!m_proxy->isCheckTimerRunning());
    QVERIFY(records().starts().isEmpty());
}

void tst_LogReporterProxy::noBusinessServerStillStartsReporter()
{
    m_context->setParameter(QStringLiteral("businessServerUrl"), QString());
    LogCapture log;
    ReportRecorder reports;
    m_proxy->startProxyToUpload(eLogReportTime_Start);
    m_proxy->updateLogsInfo();
    // The two texts differ on purpose: "::" from the collection, "-" from the refresh.
    QCOMPARE(reports.arguments(QStringLiteral("ReportCommonLog::info")),
             QList<QVariantList>(
                     {{QStringLiteral("LogReporterProxy::startProxy-generateUploadPara-failed")},
                      {QStringLiteral("LogReporterProxy-startProxy-generateUploadPara-failed")}}));

    QVERIFY(log.contains(QStringLiteral("LogReporterProxy::startProxy:apiServerUrl is empty")));
    QTRY_COMPARE(records().starts().size(), 1);
    QCOMPARE(records().starts().at(0).argv, QStringList());
    QVERIFY(m_proxy->isCheckTimerRunning());
    QVERIFY(!QFile::exists(uploadInfoPath()));
}

void tst_LogReporterProxy::collectionFailureGivesNoArguments()
{
    // A file where the logs folder belongs: no batch folder can be made.
    QDir(m_dataDir + QLatin1String("/logs")).removeRecursively();
    TestEnvironment::writeFile(m_dataDir + QLatin1String("/logs"), "not a folder");
    ReportRecorder reports;

    QCOMPARE(m_proxy->updateReportFilePara(eLogReportTime_Help), QStringList());
    QVERIFY(reports.arguments(QStringLiteral("ReportCommonLog::info"))
                    .contains(
                            {QStringLiteral("LogReporterProxy::startProxy-movelogfiles-failed")}));
}

QTEST_GUILESS_MAIN(tst_LogReporterProxy)
#include "tst_logreporterproxy.moc"
