#include "mainfunctions.h"
#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logbridge.h"
#include "utils/clientlog/logfilereader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Report
{
    QStringList arguments;
    Qt::HANDLE thread;
    QByteArray logAtReport;
};

// The reports run on the log thread: what they share with the test is
// guarded by g_reportsLock or atomic.
QMutex g_reportsLock;
QVector<Report> g_reports;
QString g_logPath;
std::atomic<bool> g_reportLogsCritical{false};

void recordReport(const QString &module,
                  const QString &code,
                  const QString &message,
                  const QString &extra)
{
    {
        QMutexLocker locker(&g_reportsLock);
        g_reports.append({{module, code, message, extra},
                          QThread::currentThreadId(),
                          TestEnvironment::readFile(g_logPath)});
    }
    if (g_reportLogsCritical)
        qCritical("critical from the report");
}

// A copy of its own, not one sharing g_reports' data: the log thread appends
// in place once the test's copy is gone, ordered only by Qt 5's relaxed check
// of the shared count.
QVector<Report> reports()
{
    QMutexLocker locker(&g_reportsLock);
    return QVector<Report>(g_reports.cbegin(), g_reports.cend());
}

QByteArray appIni(const QString &environment, const QString &fileLevel)
{
    return QJsonDocument(QJsonObject{{getEnvStr(), environment}, {getFileLevelStr(), fileLevel}})
            .toJson();
}

// One parsed log line.
struct Line
{
    QString level;
    QString source;
    QString threadId;
    QString message;
};

} // namespace

class tst_LogBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void logFileName_data();
    void logFileName();
    void prefixNamesFileLineAndThread_data();
    void prefixNamesFileLineAndThread();
    void writerSourcesAreExcludedWithTheDetailLog_data();
    void writerSourcesAreExcludedWithTheDetailLog();

    void linesFromAllThreadsReachTheEncryptedFile();
    void encryptedLinesReachTheDiskWhileTheLogRuns();
    void criticalLineRaisesOneReportAfterwards_data();
    void criticalLineRaisesOneReportAfterwards();
    void detailFlagDecidesInfoAndWriterLines_data();
    void detailFlagDecidesInfoAndWriterLines();
    void messagesOutsideTheRunAreDropped();
    void linesQueuedAtTheStopAreWritten();
    void deletingTheBridgeWhileThreadsLog();

private:
    void startBridge();
    // Returns once the log thread has handled everything queued so far,
    // reports included.
    void drain();
    QList<Line> stopAndReadLines(bool encrypted);
    QList<Line> readLines(bool encrypted);

    QString m_logDir;
    QtMessageHandler m_previousHandler = nullptr;
};

void tst_LogBridge::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QStandardPaths::setTestModeEnabled(true);
    QString dataDir;
    StandardPath::getAppDataDir(dataDir);
    QVERIFY(QDir().mkpath(dataDir));
    m_logDir = dataDir + "/logs";
    TestEnvironment::writeResource("cipher.key", "3c4fcf098815f7aba6d2ae2816157e2b\n");
    Encryptor::createInstance();
    QVERIFY(Encryptor::instance()->init());
}

void tst_LogBridge::init()
{
    QDir(m_logDir).removeRecursively();
    QFile::remove(m_logDir);
    QFile::remove(TestEnvironment::resourcesDir() + "/app.ini");
    gShowDetailLog = false;
    g_reportLogsCritical = false;
    QMutexLocker locker(&g_reportsLock);
    g_reports.clear();
    m_previousHandler = qInstallMessageHandler(&qDebugMessageOutput);
}

void tst_LogBridge::cleanup()
{
    LogBridge::destroyInstance();
    qInstallMessageHandler(m_previousHandler);
}

void tst_LogBridge::startBridge()
{
    LogBridge::createInstance();
    LogBridge::instance()->setErrorReporter(&recordReport);
    LogBridge::instance()->init();
    const QStringList files = QDir(m_logDir).entryList({"ovc_*"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The log thread runs already: a report may read the path meanwhile.
    QMutexLocker locker(&g_reportsLock);
    g_logPath = m_logDir + '/' + files.first();
}

void tst_LogBridge::drain()
{
    // Reports are queued behind the lines that raise them: two rounds.
    for (int round = 0; round < 2; ++round)
        QMetaObject::invokeMethod(
                LogBridge::instance(), [] {}, Qt::BlockingQueuedConnection);
}

QList<Line> tst_LogBridge::stopAndReadLines(bool encrypted)
{
    drain();
    LogBridge::instance()->uninit();
    return readLines(encrypted);
}

QList<Line> tst_LogBridge::readLines(bool encrypted)
{
    QString text;
    if (encrypted) {
        if (!decryptLogRecords(TestEnvironment::readFile(g_logPath), *Encryptor::instance(), &text))
            return {};
    } else {
        text = QString::fromUtf8(TestEnvironment::readFile(g_logPath));
    }
    static const QRegularExpression format(
            R"(^\[(\w+)\]\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\]\[([^\]]*) \d+\]\[(\d+)\](.*)$)");
    QList<Line> lines;
    for (const QString &row : text.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = format.match(row);
        if (!match.hasMatch())
            return {{"UNPARSED", {}, {}, row}};
        lines.append({match.captured(1), match.captured(2), match.captured(3), match.captured(4)});
    }
    return lines;
}

void tst_LogBridge::logFileName_data()
{
    const QDateTime start(QDate(2026, 12, 15), QTime(17, 20, 5));
    const QString readable = "ovc_2026_12_15_17_20_05.txt";
    const QString millis = QString("ovc_%1.txt").arg(start.toMSecsSinceEpoch());
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("name");
    QTest::newRow("english") << QLocale(QLocale::English, QLocale::UnitedStates) << start
                             << readable;
    QTest::newRow("chinese") << QLocale(QLocale::Chinese, QLocale::China) << start << readable;
    QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << start << millis;
    QTest::newRow("c-locale") << QLocale::c() << start << millis;
    QTest::newRow("arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << start << millis;
}

void tst_LogBridge::logFileName()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, start);
    QFETCH(QString, name);
    QCOMPARE(LogBridge::logFileName(locale, start), name);
}

void tst_LogBridge::prefixNamesFileLineAndThread_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::newRow("path") << "/home/dev/src/view/mainwindow.cpp"
                          << "mainwindow.cpp";
    QTest::newRow("no-folder") << "mainwindow.cpp"
                               << "mainwindow.cpp";
    QTest::newRow("no-file") << ""
                             << "";
    QTest::newRow("folder-only") << "src/view/"
                                 << "";
}

void tst_LogBridge::prefixNamesFileLineAndThread()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
    QCOMPARE(LogBridge::makePrefix(file, 42), QString("[%1 42][%2]").arg(source).arg(threadId));
}

void tst_LogBridge::writerSourcesAreExcludedWithTheDetailLog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("detailLog");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("writer-detail-off") << "src/utils/clientlog/FileWriter.cpp" << false << false;
    QTest::newRow("writer") << "src/utils/clientlog/FileWriter.cpp" << true << true;
    QTest::newRow("file-recorder") << "FileLogRecorder.cpp" << true << true;
    QTest::newRow("recorder") << "/x/LogRecorder.cpp" << true << true;
    QTest::newRow("other-case") << "/x/logrecorder.cpp" << true << false;
    QTest::newRow("writer-header") << "/x/FileWriter.h" << true << false;
    QTest::newRow("other-source") << "/x/logbridge.cpp" << true << false;
}

void tst_LogBridge::writerSourcesAreExcludedWithTheDetailLog()
{
    QFETCH(QString, file);
    QFETCH(bool, detailLog);
    QFETCH(bool, excluded);
    gShowDetailLog = detailLog;
    LogBridge::createInstance();
    LogBridge::instance()->setErrorReporter(&recordReport);
    QCOMPARE(LogBridge::instance()->isExclude(file), excluded);
    QCoreApplication::processEvents();
    QCOMPARE(reports().size(), excluded ? 1 : 0);
    if (excluded) {
        QCOMPARE(reports().first().arguments,
                 QStringList({"common", "1", "can-not-use-qdebug-in-record-module", ""}));
    }
}

void tst_LogBridge::encryptedLinesReachTheDiskWhileTheLogRuns()
{
    TestEnvironment::writeResource("app.ini", "{}");
    startBridge();
    // Far fewer than the two hundred writes of a counted flush: the file is
    // flushed once the log thread has nothing more queued.
    qWarning("first line");
    QTRY_COMPARE(readLines(true).size(), 1);
    // Within a second of that flush the next one waits for the second's end.
    qWarning("second line");
    qWarning("third line");
    QTRY_COMPARE(readLines(true).size(), 3);
    QCOMPARE(readLines(true).last().message, QString("third line"));
}

void tst_LogBridge::linesFromAllThreadsReachTheEncryptedFile()
{
    TestEnvironment::writeResource("app.ini", "{}");
    startBridge();
    // CTest runs this under LANG=en_US.
    const bool english = QLocale::system().language() == QLocale::English;
    const QRegularExpression name(english ? R"(/ovc_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d\.txt$)"
                                          : R"(/ovc_\d{13}\.txt$)");
    QVERIFY2(name.match(g_logPath).hasMatch(), qPrintable(g_logPath));
    QVERIFY(QFileInfo(m_logDir + "/zip").isDir());

    const int perThread = 100;
    const int workerCount = 3;
    QVector<quintptr> threadIds(workerCount + 1);
    std::vector<std::thread> workers;
    for (int worker = 1; worker <= workerCount; ++worker) {
        workers.emplace_back([&threadIds, worker] {
            threadIds[worker] = reinterpret_cast<quintptr>(QThread::currentThreadId());
            for (int i = 0; i < perThread; ++i)
                qWarning("thread %d line %d", worker, i);
        });
    }
    threadIds[0] = reinterpret_cast<quintptr>(QThread::currentThreadId());
    for (int i = 0; i < perThread; ++i) {
        qDebug("thread 0 line %d", i);
        qInfo("info while the detail log is off");
    }
    for (std::thread &worker : workers)
        worker.join();

    const QList<Line> lines = stopAndReadLines(true);
    QCOMPARE(lines.size(), (workerCount + 1) * perThread);
    QVector<int> nextLine(workerCount + 1, 0);
    static const QRegularExpression text(R"(^thread (\d) line (\d+)$)");
    for (const Line &line : lines) {
        const QRegularExpressionMatch match = text.match(line.message);
        QVERIFY2(match.hasMatch(), qPrintable(line.message));
        const int thread = match.captured(1).toInt();
        QCOMPARE(line.level, QString(thread == 0 ? "DEBUG" : "WARNING"));
        QCOMPARE(line.source, QString("tst_logbridge.cpp"));
        QCOMPARE(line.threadId, QString::number(threadIds[thread]));
        QCOMPARE(match.captured(2).toInt(), nextLine[thread]++);
    }
    QCOMPARE(QSet<quintptr>(threadIds.begin(), threadIds.end()).size(), workerCount + 1);
}

void tst_LogBridge::criticalLineRaisesOneReportAfterwards_data()
{
    QTest::addColumn<bool>("reportLogsCritical");
    QTest::addColumn<QStringList>("criticalLines");
    QTest::newRow("report") << false << QStringList{"boom 1"};
    QTest::newRow("report-that-logs-critical")
            << true << QStringList{"boom 1", "critical from the report"};
}

void tst_LogBridge::criticalLineRaisesOneReportAfterwards()
{
    QFETCH(bool, reportLogsCritical);
    QFETCH(QStringList, criticalLines);
    g_reportLogsCritical = reportLogsCritical;
    TestEnvironment::writeResource("app.ini", appIni("test", "1"));
    startBridge();

    qCritical("boom %d", 1);
    QTRY_COMPARE(reports().size(), 1);
    const Report report = reports().first();
    QCOMPARE(report.arguments, QStringList({"common", "1", "boom 1", ""}));
    QVERIFY(report.thread != QThread::currentThreadId());
    QVERIFY2(report.logAtReport.contains("[CRITICAL]"), "the line is written before the report");

    const QList<Line> lines = stopAndReadLines(false);
    QCOMPARE(reports().size(), 1);
    QStringList written;
    for (const Line &line : lines) {
        QCOMPARE(line.level, QString("CRITICAL"));
        written << line.message;
    }
    QCOMPARE(written, criticalLines);
}

void tst_LogBridge::detailFlagDecidesInfoAndWriterLines_data()
{
    QTest::addColumn<bool>("detailLog");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("reportCount");
    QTest::newRow("detail-off") << false << QStringList{"WARNING from the writer", "DEBUG last"}
                                << 0;
    QTest::newRow("detail-on") << true << QStringList{"INFO shown", "DEBUG last"} << 1;
}

void tst_LogBridge::detailFlagDecidesInfoAndWriterLines()
{
    QFETCH(bool, detailLog);
    QFETCH(QStringList, written);
    QFETCH(int, reportCount);
    gShowDetailLog = detailLog;
    TestEnvironment::writeResource("app.ini", appIni("test", "1"));
    startBridge();

    qInfo("shown");
    QMessageLogger("src/utils/clientlog/FileWriter.cpp", 7, nullptr).warning("from the writer");
    qDebug("last");

    QStringList lines;
    for (const Line &line : stopAndReadLines(false))
        lines << line.level + ' ' + line.message;
    QCOMPARE(lines, written);
    QCOMPARE(reports().size(), reportCount);
}

void tst_LogBridge::messagesOutsideTheRunAreDropped()
{
    TestEnvironment::writeResource("app.ini", appIni("test", "1"));
    LogBridge::createInstance();
    qWarning("before init");
    QVERIFY(!QDir(m_logDir).exists());
    startBridge();
    qWarning("inside");
    LogBridge::instance()->init();
    QCOMPARE(QDir(m_logDir).entryList({"ovc_*"}, QDir::Files).size(), 1);

    const QList<Line> lines = stopAndReadLines(false);
    std::thread late([] { qWarning("after uninit, elsewhere"); });
    qWarning("after uninit");
    late.join();
    LogBridge::instance()->init();
    qWarning("after a second init");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().message, QString("inside"));
    QVERIFY(!TestEnvironment::readFile(g_logPath).contains("after"));
}

void tst_LogBridge::linesQueuedAtTheStopAreWritten()
{
    TestEnvironment::writeResource("app.ini", appIni("test", "1"));
    startBridge();
    constexpr int kLinesPerThread = 500;
    std::thread worker([] {
        for (int i = 0; i < kLinesPerThread; ++i)
            qWarning("worker %d", i);
    });
    for (int i = 0; i < kLinesPerThread; ++i)
        qWarning("main %d", i);
    worker.join();

    // No drain: the stop itself writes what the log thread has not yet.
    LogBridge::instance()->uninit();
    const QList<Line> lines = readLines(false);
    QCOMPARE(lines.size(), 2 * kLinesPerThread);
}

void tst_LogBridge::deletingTheBridgeWhileThreadsLog()
{
    TestEnvironment::writeResource("app.ini", "{}");
    startBridge();
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    // The workers stop and are joined on every way out of this function, a
    // failed check's early return included.
    struct Workers
    {
        std::atomic<bool> &stop;
        std::vector<std::thread> threads;
        ~Workers() { finish(); }
        void finish()
        {
            stop = true;
            for (std::thread &thread : threads)
                if (thread.joinable())
                    thread.join();
        }
    } workers{stop, {}};
    for (int worker = 0; worker < 3; ++worker) {
        workers.threads.emplace_back([&] {
            // Paced: at full speed three threads queue lines faster than
            // a loaded machine's log thread writes them, and the queue
            // alone fills the memory.
            while (!stop) {
                qWarning("busy line");
                ++logged;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    // A loaded machine gives the workers little time: the bounds are wide.
    QTRY_VERIFY_WITH_TIMEOUT(logged > 1000, 60000);
    LogBridge::instance()->uninit();
    LogBridge::destroyInstance();
    const int loggedAtDeletion = logged;
    QTRY_VERIFY_WITH_TIMEOUT(logged > loggedAtDeletion + 1000, 60000);
    workers.finish();

    QString text;
    QVERIFY(decryptLogRecords(TestEnvironment::readFile(g_logPath), *Encryptor::instance(), &text));
    QVERIFY(text.count("busy line") > 0);
}

QTEST_GUILESS_MAIN(tst_LogBridge)
#include "tst_logbridge.moc"
