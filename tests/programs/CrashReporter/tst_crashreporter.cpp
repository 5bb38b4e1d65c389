#include "httpserver.h"
#include "localsocketpeers.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include "utils/filecollector/reportersettings.h"
#include "utils/localserver/localclient.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class tst_CrashReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void uploadsItsBatchAndServesFrames();
    void failedUploadLeavesBatchForLater();
    void copyStartedWhileOneServesUploadsAndEnds();
    void startsWithoutArguments();
    void exitModeEndsAtOnce();
    void searchesLeftoversAndSweepsOldBatches();
    void endsOnceItsWorkIsDoneOrFailed_data();
    void endsOnceItsWorkIsDoneOrFailed();

private:
    QProcess *startReporter(const QStringList &args);
    QStringList argsWith(const QStringList &extra) const;
    QString makeBatch(const QString &name, const QByteArray &content);
    // Sends a frame that asks for confirmation; true when it was confirmed.
    bool confirmedFrame(const QString &data);

    HttpServer m_http;
    QString m_reporterPath;
    QString m_dataDir;
    QList<QProcess *> m_processes;
};

void tst_CrashReporter::initTestCase()
{
    m_reporterPath = ReporterRecords::installBesideTest();
    QVERIFY(m_http.listen());
}

void tst_CrashReporter::init()
{
    m_dataDir = TestEnvironment::freshDir(QStringLiteral("data"));
    qputenv("CLASSDESK_REPORTER_SERVER",
            LocalSocketPeers::uniqueName(QStringLiteral("reporter")).toUtf8());
    qunsetenv("CLASSDESK_REPORTER_MODE");
    m_http.clearRequests();
    m_http.route(ns_reporter::uploadPath(), 200, "{}");
}

void tst_CrashReporter::cleanup()
{
    for (QProcess *process : qAsConst(m_processes)) {
        process->kill();
        process->waitForFinished();
    }
    qDeleteAll(m_processes);
    m_processes.clear();
}

QProcess *tst_CrashReporter::startReporter(const QStringList &args)
{
    auto *process = new QProcess;
    m_processes << process;
    process->start(m_reporterPath, args);
    process->waitForStarted();
    return process;
}

QStringList tst_CrashReporter::argsWith(const QStringList &extra) const
{
    QStringList args = {"--url",       "http://127.0.0.1:9/api",
                        "--mg",        "machine-1",
                        "--utype",     "1",
                        "--pn",        "",
                        "--tn",        "",
                        "--mn",        "classdesk",
                        "--mv",        "2.0",
                        "--inst",      "0",
                        "--user",      "user-1",
                        "--desc",      "client_start_room_1",
                        "--mode",      "oss",
                        "--noupload",  "0",
                        "--dir",       "",
                        "--searchlog", "0",
                        "--reporturl", m_http.url().toString(),
                        "--writelog",  "0",
                        "--datapath",  m_dataDir};
    for (int i = 0; i + 1 < extra.size(); i += 2)
        args[args.indexOf(extra.at(i)) + 1] = extra.at(i + 1);
    return args;
}

QString tst_CrashReporter::makeBatch(const QString &name, const QByteArray &content)
{
    const QString batch = m_dataDir + QLatin1String("/logs/zip/") + name + QLatin1Char('/');
    TestEnvironment::writeFile(batch + QLatin1String("log_ovc_1.txt"), content);
    TestEnvironment::writeFile(batch + QLatin1String("log__sdk_engine.log"), "engine");
    return batch;
}

bool tst_CrashReporter::confirmedFrame(const QString &data)
{
    LocalClientWrapper client;
    QSignalSpy results(&client, &LocalClientWrapper::signal_sendresult);
    client.asynchSendDataToServer(ns_reporter::reporterServerName(), data);
    return results.wait(5000) && results.at(0) == QVariantList({1, 0});
}

void tst_CrashReporter::uploadsItsBatchAndServesFrames()
{
    const QString batch = makeBatch(QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "_1",
                                    "client log");
    startReporter(argsWith({"--dir", batch}));

    QTRY_COMPARE_WITH_TIMEOUT(m_http.requests(ns_reporter::uploadPath()).size(), 1, 10000);
    const HttpServer::Request upload = m_http.requests(ns_reporter::uploadPath()).at(0);
    QCOMPARE(upload.method, QByteArray("POST"));
    QVERIFY(upload.headers.value("content-type").startsWith("multipart/form-data"));
    for (const char *part : {"filename=\"log_ovc_1.txt\"",
                             "filename=\"log__sdk_engine.log\"",
                             "client log",
                             "name=\"user\"",
                             "user-1",
                             "machine-1",
                             "client_start_room_1"})
        QVERIFY2(upload.body.contains(part), part);
    QVERIFY(!upload.body.contains(".claimed"));
    QTRY_VERIFY(!QFileInfo::exists(batch));

    const ReporterRecords records(m_dataDir);
    QCOMPARE(records.starts().size(), 1);
    QCOMPARE(records.starts().at(0).argv, argsWith({"--dir", batch}));
    QCOMPARE(records.uploads().at(0).value("status").toInt(), 200);

    const QString ping = QStringLiteral(R"({"cmdType":"ping"})");
    QVERIFY(confirmedFrame(ping));
    QTRY_COMPARE(records.frames(), QStringList(LocalSendData{1, 1, ping}.toJsonStr()));
}

void tst_CrashReporter::failedUploadLeavesBatchForLater()
{
    m_http.route(ns_reporter::uploadPath(), 500, "{}");
    const QString batch = makeBatch(QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "_1",
                                    "client log");
    startReporter(argsWith({"--dir", batch}));

    const ReporterRecords records(m_dataDir);
    QTRY_COMPARE_WITH_TIMEOUT(records.uploads().size(), 1, 10000);
    QCOMPARE(records.uploads().at(0).value("status").toInt(), 500);
    // Unclaimed again, so a later copy may try.
    QCOMPARE(QDir(batch).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"log__sdk_engine.log", "log_ovc_1.txt"}));
}

void tst_CrashReporter::copyStartedWhileOneServesUploadsAndEnds()
{
    QProcess *serving = startReporter(argsWith({}));
    QTRY_VERIFY(confirmedFrame(QStringLiteral(R"({"cmdType":"ping"})")));

    const QString batch
            = makeBatch(QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "_2", "help log");
    // The report server given with its closing slash, as the beacons also take it.
    QProcess *second = startReporter(argsWith({"--dir",
                                               batch,
                                               "--desc",
                                               "client_help_room_1",
                                               "--reporturl",
                                               m_http.url().toString() + "/"}));
    // The upload goes to this process's server: keep its event loop running.
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 10000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(m_http.requests(ns_reporter::uploadPath()).size(), 1);
    QVERIFY(m_http.requests(ns_reporter::uploadPath()).at(0).body.contains("help log"));

    QCOMPARE(serving->state(), QProcess::Running);
    QVERIFY(confirmedFrame(QStringLiteral(R"({"cmdType":"updateinfo"})")));
}

void tst_CrashReporter::startsWithoutArguments()
{
    startReporter({});
    QTRY_VERIFY(confirmedFrame(QStringLiteral(R"({"cmdType":"ping"})")));

    const ReporterRecords records(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QLatin1String("/classdesk"));
    QVERIFY(!records.starts().isEmpty());
    QCOMPARE(records.starts().constLast().argv, QStringList());
}

void tst_CrashReporter::exitModeEndsAtOnce()
{
    qputenv("CLASSDESK_REPORTER_MODE", "exit");
    QProcess *process = startReporter(argsWith({}));
    QVERIFY(process->waitForFinished(5000));
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(ReporterRecords(m_dataDir).starts().size(), 1);
}

void tst_CrashReporter::searchesLeftoversAndSweepsOldBatches()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString leftover
            = makeBatch(now.addSecs(-120).toString("yyyyMMddhhmmss") + "_3", "leftover log");
    const QString fresh = makeBatch(now.toString("yyyyMMddhhmmss") + "_4", "being filled");
    const QString old = makeBatch(now.addDays(-8).toString("yyyyMMddhhmmss") + "_5", "ancient log");

    startReporter(argsWith({"--searchlog", "1"}));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(leftover), 10000);
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(fresh)); // a batch made just now has a reporter of its own

    const QList<HttpServer::Request> uploads = m_http.requests(ns_reporter::uploadPath());
    QCOMPARE(uploads.size(), 1);
    QVERIFY(uploads.at(0).body.contains("leftover log"));
}

void tst_CrashReporter::endsOnceItsWorkIsDoneOrFailed_data()
{
    QTest::addColumn<bool>("withBatch");
    QTest::addColumn<int>("answerDelayMs");
    QTest::addColumn<int>("uploadStatus");
    QTest::newRow("nothing to upload, no client") << false << 0 << -1;
    QTest::newRow("uploaded, no client") << true << 0 << 200;
    // A report server that takes the upload and never answers in time.
    QTest::newRow("upload unanswered") << true << 60000 << 0;
}

// Every copy ends by itself once its uploads are done or failed and no
// client keeps in touch: none outlives the client for long.
void tst_CrashReporter::endsOnceItsWorkIsDoneOrFailed()
{
    QFETCH(bool, withBatch);
    QFETCH(int, answerDelayMs);
    QFETCH(int, uploadStatus);
    m_http.route(ns_reporter::uploadPath(), [answerDelayMs](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = "{}";
        response.delayMs = answerDelayMs;
        return response;
    });
    qputenv("CLASSDESK_REPORTER_IDLE_MS", "300");
    qputenv("CLASSDESK_REPORTER_UPLOAD_TIMEOUT_MS", "500");
    const QString batch
            = withBatch ? makeBatch(QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "_3",
                                    "exit log")
                        : QString();
    QProcess *reporter = startReporter(argsWith({"--dir", batch}));
    QTRY_COMPARE_WITH_TIMEOUT(reporter->state(), QProcess::NotRunning, 20000);
    qunsetenv("CLASSDESK_REPORTER_IDLE_MS");
    qunsetenv("CLASSDESK_REPORTER_UPLOAD_TIMEOUT_MS");
    QCOMPARE(reporter->exitStatus(), QProcess::NormalExit);
    QCOMPARE(reporter->exitCode(), 0);

    const ReporterRecords records(m_dataDir);
    QCOMPARE(records.uploads().size(), withBatch ? 1 : 0);
    if (withBatch) {
        QCOMPARE(records.uploads().at(0).value("status").toInt(), uploadStatus);
        // A failed upload leaves the batch to a later copy.
        QCOMPARE(QFileInfo::exists(batch), uploadStatus != 200);
    }
}

QTEST_GUILESS_MAIN(tst_CrashReporter)
#include "tst_crashreporter.moc"
