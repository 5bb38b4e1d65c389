#include "logcapture.h"
#include "testenvironment.h"

#include "clientcontext.h"
#include "mainfunctions.h"
#include "utils/utility.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char kCrashRole[] = "--crash-with";

// The child's part: installs the crash handler, then dies the given way.
int crashWith(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    setExceptionUnhandler();
    if (qstrcmp(argv[2], "segv") == 0)
        *reinterpret_cast<volatile int *>(0x10) = 1;
    std::abort();
}

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

} // namespace

class tst_MainFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void missingEnglishFontKeepsTheDefault();
    void englishFontsAreShipped();
    void chineseFontFamily();
    void bothStyleSheetsShipped();
    void proxySwitch_data();
    void proxySwitch();
    void fiddlerProxyIsLocalHttp();
    void versionLinesAndSwitches_data();
    void versionLinesAndSwitches();
    void mediaEngineLogStartAndStop();
    void restartStartsTheProgramAtAPathWithBlanks();
    void crashLeavesAReport_data();
    void crashLeavesAReport();

private:
    std::unique_ptr<ClientContext> m_context;
};

void tst_MainFunctions::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("classdesk"));
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_MainFunctions::missingEnglishFontKeepsTheDefault()
{
    const QString family = QApplication::font().family();
    Q_CLEANUP_RESOURCE(fonts);
    LogCapture log;
    setApplicationFont(true);
    Q_INIT_RESOURCE(fonts);
    QVERIFY(log.contains(QStringLiteral("English font init failed")));
    QCOMPARE(QApplication::font().family(), family);
}

void tst_MainFunctions::englishFontsAreShipped()
{
    LogCapture log;
    setApplicationFont(true);
    QVERIFY(!log.contains(QStringLiteral("English font init failed")));
    QCOMPARE(QApplication::font().family(), QStringLiteral("TeX Gyre Heros"));
    // The condensed and the light face are there for the views that ask for them.
    const QStringList families = QFontDatabase().families();
    QVERIFY(families.contains(QStringLiteral("TeX Gyre Heros Cn")));
    QVERIFY(families.contains(QStringLiteral("Roboto")) || families.contains("Roboto Light"));
}

void tst_MainFunctions::chineseFontFamily()
{
    setApplicationFont(false);
    QCOMPARE(QApplication::font().family(), QStringLiteral("微软雅黑"));
}

void tst_MainFunctions::bothStyleSheetsShipped()
{
    const QString base = loadStyleSheet(QStringLiteral(":/qss/scripts/main.qss"));
    const QString newLook = loadStyleSheet(QStringLiteral(":/qss/scripts/new_ui.qss"));
    QVERIFY(base.contains(QStringLiteral("QLineEdit")));
    QVERIFY(newLook.contains(QStringLiteral("#okButton")));
    // The new look comes last, so it wins over the base where they differ.
    QCOMPARE(applicationStyleSheet(), base + QLatin1Char(' ') + newLook);
}

void tst_MainFunctions::proxySwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");

    QTest::newRow("dashes") << QStringList{"classdesk", "--fiddler"} << "fiddler" << true;
    QTest::newRow("word-before") << QStringList{"classdesk", "x", "usefiddler"} << "fiddler"
                                 << true;
    QTest::newRow("text-after") << QStringList{"classdesk", "fiddlerx"} << "fiddler" << false;
    QTest::newRow("capitals") << QStringList{"classdesk", "FIDDLER"} << "fiddler" << false;
    QTest::newRow("program-name") << QStringList{"/opt/fiddler"} << "fiddler" << false;
    QTest::newRow("launch-url") << QStringList{"classdesk", "ovcr://enter?x=fiddler"} << "fiddler"
                                << false;
    QTest::newRow("empty-text") << QStringList{"classdesk", "--fiddler"} << "" << false;
}

void tst_MainFunctions::proxySwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    QTEST(needStartNetworkProxy(int(argv.size()), argv.data(), text), "on");
}

void tst_MainFunctions::fiddlerProxyIsLocalHttp()
{
    setupFiddlerProxy();
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy());
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(proxy.port(), quint16(8888));
}

void tst_MainFunctions::versionLinesAndSwitches_data()
{
    QTest::addColumn<bool>("testEnvironment");
    QTest::addColumn<QString>("debugLog");
    QTest::addColumn<bool>("debugLevel");

    QTest::newRow("product-debuglog") << false << "1" << true;
    QTest::newRow("product-plain") << false << "0" << false;
    QTest::newRow("test-environment") << true << "" << false;
}

void tst_MainFunctions::versionLinesAndSwitches()
{
    QFETCH(bool, testEnvironment);
    QFETCH(QString, debugLog);
    gShowDetailLog = !testEnvironment;
    gDebugLevelLog = false;
    m_context->setParameter(getEnvStr(), testEnvironment ? "test" : "online");
    m_context->setParameter(getFileLevelStr(), "1");
    m_context->setParameter(QStringLiteral("debuglog"), debugLog);

    LogCapture log;
    recordClientVersionToLog();

    QVERIFY(log.contains(QStringLiteral("client version:") + m_context->clientVersion));
    QCOMPARE(log.contains(QStringLiteral("standard product")), !testEnvironment);
    QCOMPARE(bool(gShowDetailLog), testEnvironment);
    QTEST(bool(gDebugLevelLog), "debugLevel");
}

void tst_MainFunctions::mediaEngineLogStartAndStop()
{
    // The standard output, caught in a file while the log runs.
    const QString echoed = TestEnvironment::root() + QStringLiteral("/log4z-stdout.txt");
    std::fflush(stdout);
    const int terminal = ::dup(STDOUT_FILENO);
    const int caught
            = ::open(QFile::encodeName(echoed).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(terminal >= 0 && caught >= 0);
    ::dup2(caught, STDOUT_FILENO);
    ::close(caught);
    iniLog4z();
    unInitLog4z();
    std::fflush(stdout);
    ::dup2(terminal, STDOUT_FILENO);
    ::close(terminal);
    // The engine's lines are the file's, not the terminal's.
    QVERIFY2(!TestEnvironment::readFile(echoed).contains("log4z start"),
             TestEnvironment::readFile(echoed).constData());

    QByteArray written;
    QDirIterator files(
            dataDir() + QLatin1String("/sdklog"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written += TestEnvironment::readFile(files.next());
    QVERIFY(written.contains("log4z start"));
    QVERIFY(written.contains("log4z stop"));
}

void tst_MainFunctions::restartStartsTheProgramAtAPathWithBlanks()
{
    const QString marker = TestEnvironment::freshDir(QStringLiteral("restart")) + "/started";
    applicationFilePath = TestEnvironment::writeFile(
            TestEnvironment::root() + QStringLiteral("/restart/program folder/class desk"),
            QByteArray("#!/bin/sh\ntouch '") + marker.toUtf8() + "'\n");
    QFile(applicationFilePath).setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    restartApplication();
    QTRY_VERIFY(QFileInfo::exists(marker));
}

void tst_MainFunctions::crashLeavesAReport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("signalLine");
    QTest::addColumn<QByteArray>("addressLine");

    QTest::newRow("bad-address") << "segv" << QByteArray("signal: 11 (SIGSEGV)")
                                 << QByteArray("address: 0x10\n");
    QTest::newRow("abort") << "abort" << QByteArray("signal: 6 (SIGABRT)") << QByteArray();
}

void tst_MainFunctions::crashLeavesAReport()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, signalLine);
    QFETCH(QByteArray, addressLine);
    const QString dumpDir = dataDir() + QLatin1String("/Vek_dmp");
    QDir(dumpDir).removeRecursively();

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCrashRole), kind});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList reports = QDir(dumpDir).entryList({"*.dmp"}, QDir::Files);
    QCOMPARE(reports.size(), 1);
    const QByteArray report = TestEnvironment::readFile(dumpDir + '/' + reports.first());
    QVERIFY(report.contains(signalLine));
    QVERIFY(report.contains(addressLine));
    QVERIFY(report.contains("backtrace:\n#0 0x"));
    QVERIFY(report.contains("memory map:\n"));
    // The dump callback logged the folder once (the child logs to stderr).
    const QByteArray childLog = child.readAllStandardError();
    QCOMPARE(childLog.count(QByteArray("dump_path: ") + dumpDir.toUtf8()), 1);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], kCrashRole) == 0)
        return crashWith(argc, argv);
    QApplication app(argc, argv);
    tst_MainFunctions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainfunctions.moc"
