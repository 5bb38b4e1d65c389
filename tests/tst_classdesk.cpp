#include "businessreplies.h"
#include "cipherfixture.h"
#include "httpserver.h"
#include "localsocketpeers.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logfilereader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Generous bounds for a child on a loaded machine; never what a test measures.
constexpr int kRunBoundMs = 90000;

const char kStudentJson[] = R"({"id":"s-42","name":"Lee","type":"student","token":"tok-s"})";
const char kClassJson[] = R"({"id":"c-7","title":"Algebra","category":"1vsN","status":1})";

QString base64Url(const char *json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QByteArray(json).toBase64()));
}

QStringList filesNamed(const QString &root, const QString &pattern)
{
    QStringList found;
    QDirIterator it(root, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("stale");
}

/*
 * One start of the built program with a home of its own: its configuration,
 * data, cache and socket folders lie under one fresh folder.
 */
class ProgramRun
{
public:
    // A run whose socket folder is another run's finds that run's instance.
    ProgramRun(const QString &programPath, const QString &home, const QString &socketDir = {})
        : m_program(programPath)
        , m_home(home)
        , m_socketDir(socketDir.isEmpty() ? home + "/tmp" : socketDir)
    {}
    ~ProgramRun()
    {
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // Later starts run under this file-size limit (prlimit --fsize).
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

    QString configDir() const { return m_home + "/config/classdesk"; }
    QString dataDir() const { return m_home + "/data/classdesk"; }
    QString socketDir() const { return m_socketDir; }
    QString socketPath() const { return m_socketDir + "/classdesk"; }

    QProcess *start(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/config");
        env.insert("XDG_DATA_HOME", m_home + "/data");
        env.insert("XDG_CACHE_HOME", m_home + "/cache");
        env.insert("TMPDIR", m_socketDir);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CLASSDESK_REPORTER_SERVER", LocalSocketPeers::uniqueName("reporter"));
        env.insert("CLASSDESK_REPORTER_IDLE_MS", "2000");
        QDir().mkpath(m_socketDir);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (m_fileSizeLimit > 0) {
            process->start("prlimit", QStringList{QString("--fsize=%1").arg(m_fileSizeLimit), "--", m_program}
                                              + arguments);
        } else {
            process->start(m_program, arguments);
        }
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Waits without blocking the test's own event loop: the loopback server
    // must answer the child meanwhile.
    static bool finished(QProcess *process)
    {
        if (process->state() == QProcess::NotRunning)
            return true;
        QSignalSpy spy(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        return spy.wait(kRunBoundMs);
    }

    // The first instance listens once its start-up reaches the single-instance
    // check; a termination signal from then on ends it after start-up.
    bool waitUntilListening() const
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(socketPath()) && timer.elapsed() < kRunBoundMs)
            QTest::qWait(50);
        return QFileInfo::exists(socketPath());
    }

    // Client logs in "logs/" and, once an exit upload collected them, under
    // their "log_" name in the upload batch.
    QStringList clientLogFiles() const { return filesNamed(dataDir() + "/logs", "*ovc_[0-9]*"); }

    // The text of every client log this home holds, encrypted or not.
    QString clientLog() const
    {
        Encryptor cipher;
        cipher.setKey(QByteArray::fromHex(CipherFixture::keyHex()));
        cipher.init();
        QString text;
        for (const QString &path : clientLogFiles()) {
            const QByteArray content = TestEnvironment::readFile(path);
            if (!decryptLogRecords(content, cipher, &text))
                text += QString::fromUtf8(content);
        }
        return text;
    }

    // The media-engine log of a running program.
    QString engineLog() const
    {
        QString text;
        for (const QString &path : filesNamed(dataDir() + "/sdklog", "*"))
            text += QString::fromUtf8(TestEnvironment::readFile(path));
        return text;
    }

    // The exit listener's last step: the reporter started for the exit upload.
    bool exitUploadStarted() const
    {
        const auto starts = ReporterRecords(dataDir()).starts();
        return !starts.isEmpty()
               && ReporterRecords::flagValue(starts.last().argv, "--desc").startsWith("client_exit_");
    }

private:
    QString m_program;
    QString m_home;
    QString m_socketDir;
    qint64 m_fileSizeLimit = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

class tst_Classdesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void missingConfigurationEndsWithCode1();
    void fileSizeLimitCutsTheLogAtAWholeRecord();
    void startModeOtherThanWebEndsWithCode1_data();
    void startModeOtherThanWebEndsWithCode1();
    void webModeWithoutUrlOpensSchedulePage();
    void launchUrlSignsTheUserIn();
    void secondStartHandsOverAndEnds();
    void debuggingProxyArgumentSkipsTheLaunchUrl();

private:
    void writeAppIni(const QJsonObject &values);
    QJsonObject testInstallation(const QString &startMode) const;
    QJsonObject productInstallation(const QString &startMode) const;
    std::unique_ptr<ProgramRun> newRun(const QString &socketDir = {});

    HttpServer m_server;
    QString m_program;
    int m_runs = 0;
};

void tst_Classdesk::initTestCase()
{
    // The program beside the test, so that its Resources are the test's.
    m_program = TestEnvironment::root() + "/bin/classdesk";
    QFile::remove(m_program);
    QVERIFY(QFile::copy(qEnvironmentVariable("CLASSDESK_PROGRAM"), m_program));
    ReporterRecords::installBesideTest();
    CipherFixture::install();

    QVERIFY(m_server.listen());
    const QString server = m_server.url().toString();
    m_server.route(
            "/service/ini/user",
            200,
            BusinessReplies::ok({{"businessServerUrl", server}, {"reportServerUrl", server}}));
    m_server.route("/service/ini/class", 200, BusinessReplies::ok({{"streamService", "zego"}}));
    m_server.route("/user/iniinfo", 200, BusinessReplies::ok({}));
}

void tst_Classdesk::init()
{
    m_server.clearRequests();
}

void tst_Classdesk::cleanup()
{
    QFile::remove(TestEnvironment::resourcesDir() + "/app.ini");
}

std::unique_ptr<ProgramRun> tst_Classdesk::newRun(const QString &socketDir)
{
    const QString home = TestEnvironment::freshDir(QStringLiteral("run%1").arg(++m_runs));
    return std::make_unique<ProgramRun>(m_program, home, socketDir);
}

void tst_Classdesk::writeAppIni(const QJsonObject &values)
{
    TestEnvironment::writeResource("app.ini", QJsonDocument(values).toJson());
}

// Its client log is plain text, written line by line.
QJsonObject tst_Classdesk::testInstallation(const QString &startMode) const
{
    QJsonObject values = productInstallation(startMode);
    values.insert("evniornment", "test");
    values.insert("fileLevel", "1");
    return values;
}

QJsonObject tst_Classdesk::productInstallation(const QString &startMode) const
{
    const QString server = m_server.url().toString();
    return {{"startMode", startMode},
            {"appId", "app-1"},
            {"language", "en"},
            {"configServerUrl", server},
            {"reportServerUrl", server},
            {"metricpostServerUrl", server + "/sa"}};
}

void tst_Classdesk::missingConfigurationEndsWithCode1()
{
    auto run = newRun();
    const QByteArray localData = "earlier run's local data";
    TestEnvironment::writeFile(run->dataDir() + "/local.dat", localData);

    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);

    const QString log = run->clientLog();
    QVERIFY2(log.contains("main: initialize failed"), qPrintable(log));
    QVERIFY(!log.contains("SchedulePage"));
    // Nothing was read, so nothing is written over the user's data.
    QCOMPARE(TestEnvironment::readFile(run->dataDir() + "/local.dat"), localData);
    QVERIFY(!QFileInfo::exists(run->socketPath()));
}

void tst_Classdesk::fileSizeLimitCutsTheLogAtAWholeRecord()
{
    // Far less than the run logs: the limit is reached while logging.
    constexpr qint64 kLimit = 1500;
    writeAppIni(productInstallation("isolated")); // an encrypted client log
    auto run = newRun();
    run->setFileSizeLimit(kLimit);

    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);

    const QStringList logs = run->clientLogFiles();
    QVERIFY(!logs.isEmpty());
    Encryptor cipher;
    cipher.setKey(QByteArray::fromHex(CipherFixture::keyHex()));
    cipher.init();
    for (const QString &path : logs) {
        const QByteArray content = TestEnvironment::readFile(path);
        QVERIFY(content.size() <= kLimit);
        QString text;
        QString error;
        QVERIFY2(decryptLogRecords(content, cipher, &text, &error), qPrintable(path + ": " + error));
    }
}

void tst_Classdesk::startModeOtherThanWebEndsWithCode1_data()
{
    QTest::addColumn<QString>("startMode");
    QTest::newRow("isolated") << "isolated";
    QTest::newRow("testisolated") << "testisolated";
    QTest::newRow("empty") << "";
}

void tst_Classdesk::startModeOtherThanWebEndsWithCode1()
{
    QFETCH(QString, startMode);
    writeAppIni(testInstallation(startMode));
    auto run = newRun();

    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);

    const QString log = run->clientLog();
    QVERIFY2(log.contains("main: parseCommandLine failed"), qPrintable(log));
    // The exit listener's clean-up ran, and no window was made.
    QVERIFY(log.indexOf("main: parseCommandLine failed") < log.indexOf("FUN:onAppExit"));
    QVERIFY(run->exitUploadStarted());
    QVERIFY(!log.contains("SchedulePage"));
    QVERIFY(!QFileInfo::exists(run->socketPath()));
}

void tst_Classdesk::webModeWithoutUrlOpensSchedulePage()
{
    writeAppIni(testInstallation("web"));
    auto run = newRun();
    const QStringList stale{"/cache/data8/x.bin",
                            "/cache/prepared/y.bin",
                            "/sub/z",
                            "/dump/d.dmp",
                            "/WebpageIcons.db"};
    for (const QString &path : stale) {
        touch(run->configDir() + path);
        touch(run->dataDir() + path);
    }
    touch(run->configDir() + "/cache/keep.bin");

    QProcess *program = run->start();
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("SchedulePage"), kRunBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(run->engineLog().contains("main version="), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    const QString log = run->clientLog();
    QVERIFY2(log.contains("change mode to isolated"), qPrintable(log));
    QVERIFY(log.contains("main: serialization center initialize OK:true"));
    QVERIFY(log.contains("after client context init"));
    QVERIFY(log.contains("FUN:onAppExit"));
    QVERIFY(run->exitUploadStarted());

    for (const QString &path : stale) {
        QVERIFY2(!QFileInfo::exists(run->configDir() + path), qPrintable(path));
        QVERIFY2(QFileInfo::exists(run->dataDir() + path), qPrintable(path));
    }
    QVERIFY(QFileInfo::exists(run->configDir() + "/cache/keep.bin"));

    QCOMPARE(filesNamed(run->dataDir(), "serialization.data").size(), 1);
    QCOMPARE(filesNamed(run->dataDir(), "commonserializetion.data").size(), 1);
    // The exit upload took the media-engine log into its batch. Its lines are
    // not checked: the engine's log thread may not have written them yet.
    QVERIFY(!filesNamed(run->dataDir() + "/logs/zip", "log__sdk_*").isEmpty());
    // The single-instance server is gone with the run.
    QVERIFY(!QFileInfo::exists(run->socketPath()));
}

void tst_Classdesk::launchUrlSignsTheUserIn()
{
    writeAppIni(productInstallation("web"));
    auto run = newRun();
    const QString url = "classdesk://enter?encodedata=1&user=" + base64Url(kStudentJson)
                        + "&class=" + base64Url(kClassJson);

    QProcess *program = run->start({url});
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    // The log is encrypted in a product installation.
    const QByteArray rawLog
            = TestEnvironment::readFile(run->clientLogFiles().value(0));
    QVERIFY(!rawLog.contains("parseCommandLineFromWeb"));
    const QString log = run->clientLog();
    QVERIFY2(log.contains("parseCommandLineFromWeb:web mode"), qPrintable(log));
    QVERIFY(!log.contains("change mode to isolated"));
    QVERIFY(!log.contains("user info parse error"));
    QVERIFY(!log.contains("class info parse error"));
    QVERIFY(!log.contains("tok-s"));
    // A student is asked for the camera, then the microphone.
    const int camera = log.indexOf("camera authorization status");
    const int microphone = log.indexOf("mic authorization status");
    QVERIFY(camera >= 0 && microphone > camera);

    bool userConfigAsked = false;
    for (const HttpServer::Request &request : m_server.requests())
        userConfigAsked |= request.path == "/service/ini/user";
    QVERIFY(userConfigAsked);

    // The signed-in user is kept, encrypted, for the next start.
    const QByteArray stored = TestEnvironment::readFile(run->dataDir() + "/local.dat");
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains("s-42"));
    Encryptor cipher;
    cipher.setKey(QByteArray::fromHex(CipherFixture::keyHex()));
    cipher.init();
    const QJsonObject localData
            = QJsonDocument::fromJson(cipher.aesDecryptByteArray(stored).toUtf8()).object();
    QVERIFY(QByteArray::fromBase64(localData.value("user").toString().toLatin1()).contains("s-42"));

    ReporterRecords(run->dataDir()).endReporters();
}

void tst_Classdesk::secondStartHandsOverAndEnds()
{
    writeAppIni(testInstallation("web"));
    auto run = newRun();
    QProcess *first = run->start();
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("SchedulePage"), kRunBoundMs);

    // A home of its own, so that each start keeps its own client log.
    auto secondRun = newRun(run->socketDir());
    QProcess *second = secondRun->start({"classdesk://enter?x=1"});
    QVERIFY(ProgramRun::finished(second));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(
            run->clientLog().contains("SingleApplication::_activateWindow:SchedulePage"),
            kRunBoundMs);
    // The second start made no window and no store of its own.
    const QString secondLog = secondRun->clientLog();
    QVERIFY2(secondLog.contains("already running"), qPrintable(secondLog));
    QVERIFY(!secondLog.contains("SchedulePage"));
    QVERIFY(filesNamed(secondRun->dataDir(), "commonserializetion.data").isEmpty());

    first->terminate();
    QVERIFY(ProgramRun::finished(first));
    QCOMPARE(first->exitCode(), 0);
}

void tst_Classdesk::debuggingProxyArgumentSkipsTheLaunchUrl()
{
    writeAppIni(testInstallation("isolated"));
    auto run = newRun();
    QProcess *program = run->start({"--fiddler"});
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("SchedulePage"), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitCode(), 0);

    const QString log = run->clientLog();
    QVERIFY(log.contains("main: setup fiddler proxy"));
    QVERIFY(!log.contains("main: parseCommandLine failed"));
    QVERIFY(!log.contains("parseCommandLineFromWeb"));
}

QTEST_MAIN(tst_Classdesk)
#include "tst_classdesk.moc"
