#include "logcapture.h"
#include "testenvironment.h"
#include "utils/pingchecker/pingchecker.h"
#include "utils/pingchecker/pingdataloger.h"
#include "utils/standardpath/standardpath.h"

#include <QtTest>

// The ping loop and its log, run against a fake "ping" first on PATH (fixed
// output with "\r\n" lines, arguments recorded), and once against the real
// program pinging 127.0.0.1.
class tst_PingChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void arguments_data();
    void arguments();
    void loopRunsProgramWithSeparateArguments();
    void secondLoopStartOnlyLogs();
    void entryFormat();
    void logWritesEntries();
    void logNeedsNameAndHost_data();
    void logNeedsNameAndHost();
    void realPingOfLoopback();

private:
    QStringList recordedArguments() const;

    QString m_argumentsFile;
    QByteArray m_path;
};

namespace {

const QByteArray fakeOutput = "PING 127.0.0.1\r\nreply 1\r\nreply 2\r\nstatistics\r\nrtt\r\n";
constexpr int spanUnitMs = 10; // a span second lasts 10 ms here

QString logFile(const QString &name)
{
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    return dataFolder + "/logs/" + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_PingChecker::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    PingChecker::setSpanUnitMs(spanUnitMs);
    const QString fakeBin = TestEnvironment::freshDir("fakebin");
    m_argumentsFile = fakeBin + "/arguments.txt";
    // The arguments are written aside and renamed into place: a run that a
    // stopping loop kills just after it began leaves the last run's whole
    // list, never an emptied file.
    const QByteArray arguments = m_argumentsFile.toUtf8();
    const QString script = TestEnvironment::writeFile(
            fakeBin + "/ping",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments + ".part'\nmv '" + arguments
                    + ".part' '" + arguments + "'\nprintf '"
                    + QByteArray(fakeOutput).replace("\r\n", "\\r\\n") + "'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_path = qgetenv("PATH");
    qputenv("PATH", fakeBin.toUtf8() + ':' + m_path);
}

void tst_PingChecker::init()
{
    QFile::remove(m_argumentsFile);
}

void tst_PingChecker::cleanup()
{
    PingChecker::setSpanUnitMs(spanUnitMs);
}

QStringList tst_PingChecker::recordedArguments() const
{
    return QString::fromUtf8(readAll(m_argumentsFile)).split('\n', Qt::SkipEmptyParts);
}

void tst_PingChecker::arguments_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("arguments"); // empty: refused

    const QString defaultHost = PingChecker::defaultHost();
    QTest::newRow("defaults") << QString() << 0 << 0
                              << QStringList{"-c", "4", "-s", "20", defaultHost};
    QTest::newRow("address") << "127.0.0.1" << 2 << 56
                             << QStringList{"-c", "2", "-s", "56", "127.0.0.1"};
    QTest::newRow("name") << "ping-host.example" << 4 << 20
                          << QStringList{"-c", "4", "-s", "20", "ping-host.example"};
    QTest::newRow("ipv6") << "::1" << 4 << 20 << QStringList{"-c", "4", "-s", "20", "::1"};
    QTest::newRow("option") << "-f" << 4 << 20 << QStringList();
    QTest::newRow("leading space") << " 127.0.0.1" << 4 << 20 << QStringList();
    QTest::newRow("inner space") << "127.0.0.1 -f" << 4 << 20 << QStringList();
    QTest::newRow("shell") << "127.0.0.1;reboot" << 4 << 20 << QStringList();
    QTest::newRow("empty") << "" << 4 << 20 << QStringList();
}

void tst_PingChecker::arguments()
{
    QFETCH(QString, host);
    QFETCH(int, times);
    QFETCH(int, size);
    QFETCH(QStringList, arguments);

    PingChecker checker;
    if (times > 0) {
        checker.setPingHost(host);
        checker.setPeridPingTimes(times);
        checker.setPingPackageSize(size);
    }
    QSignalSpy executed(&checker, &PingChecker::signal_excuteping);
    checker.startOneRoundPing();
    QCOMPARE(checker.pingArguments(), arguments);
    QCOMPARE(executed.size(), arguments.isEmpty() ? 0 : 1);
    if (!arguments.isEmpty())
        QCOMPARE(executed.first().first().toStringList(), arguments);
}

void tst_PingChecker::loopRunsProgramWithSeparateArguments()
{
    PingChecker checker;
    checker.setPingHost("127.0.0.1");
    QSignalSpy results(&checker, &PingChecker::signal_pingResult);
    QElapsedTimer sinceStart;
    sinceStart.start();
    checker.startPingLoop();
    QTRY_VERIFY(results.size() >= 2);
    // The first cycle comes one span (30 s, here 300 ms) after the start.
    QVERIFY(sinceStart.elapsed() >= 30 * spanUnitMs);
    QCOMPARE(results.first().first().toString(), QString::fromUtf8(fakeOutput));
    QCOMPARE(recordedArguments(), QStringList({"-c", "4", "-s", "20", "127.0.0.1"}));
    checker.reset();
    results.clear();
    QTest::qWait(40 * spanUnitMs); // more than a span: no cycle follows
    QCOMPARE(results.size(), 0);
}

void tst_PingChecker::secondLoopStartOnlyLogs()
{
    LogCapture log;
    PingChecker checker;
    checker.startPingLoop();
    checker.startPingLoop();
    QCOMPARE(log.count("PingChecker::startPingLoop already started"), 1);
    QCOMPARE(checker.findChildren<PingThreadTask *>().size(), 1);
}

void tst_PingChecker::entryFormat()
{
    const QRegularExpression stamped(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\](.*)$)");
    PingLogerThreadTask task;
    QCOMPARE(task.formatPingData(QString()), QString());
    QCOMPARE(task.formatPingData("first\r\nwhole\r\n"), QString("first\r\nwhole\r\n"));
    QCOMPARE(stamped.match(task.formatPingData("1\r\n2\r\n3\r\n4\r\n5\r\n")).captured(1),
             QString("5432"));
    QCOMPARE(stamped.match(task.formatPingData("a\r\n\r\nb\r\n\r\n")).captured(1), QString("ba"));
    QCOMPARE(task.formatPingData("\r\n\r\n"), QString());
}

void tst_PingChecker::logWritesEntries()
{
    const QString file = logFile("pingtest.log");
    {
        PingDataLoger loger;
        loger.init("pingtest.log", "127.0.0.1");
        QTRY_VERIFY(readAll(file).count('\n') >= 6);
    }
    QCOMPARE(recordedArguments(), QStringList({"-c", "4", "-s", "20", "127.0.0.1"}));
    const QByteArray logged = readAll(file);
    QVERIFY(logged.startsWith(fakeOutput));
    const QList<QByteArray> later = logged.mid(fakeOutput.size()).split('\n');
    QVERIFY(QRegularExpression(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\]rttstatisticsreply 2reply 1$)")
                    .match(QString::fromUtf8(later.first()))
                    .hasMatch());
}

void tst_PingChecker::logNeedsNameAndHost_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("host");

    QTest::newRow("no file name") << ""
                                  << "127.0.0.1";
    QTest::newRow("no host") << "nohost.log"
                             << "";
}

void tst_PingChecker::logNeedsNameAndHost()
{
    QFETCH(QString, fileName);
    QFETCH(QString, host);

    LogCapture log;
    PingDataLoger loger;
    loger.init(fileName, host);
    QVERIFY(log.contains("PingDataLoger::init:filename or hostname is empty,return"));
    QVERIFY(loger.findChildren<PingChecker *>().isEmpty());
    QVERIFY(!QFileInfo::exists(logFile("nohost.log")));
}

void tst_PingChecker::realPingOfLoopback()
{
    qputenv("PATH", m_path);
    PingChecker checker;
    checker.setPingHost("127.0.0.1");
    checker.setPeridPingTimes(1);
    QSignalSpy results(&checker, &PingChecker::signal_pingResult);
    checker.startPingLoop();
    QVERIFY(results.wait(20000));
    checker.reset();
    const QString output = results.first().first().toString();
    QVERIFY2(output.contains("127.0.0.1") && output.contains("1 packets transmitted, 1 received"),
             qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_PingChecker)
#include "tst_pingchecker.moc"
