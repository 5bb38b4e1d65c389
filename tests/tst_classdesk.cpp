#include "businessreplies.h"
#include "cipherfixture.h"
#include "httpserver.h"
#include "programrun.h"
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
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRunBoundMs = ProgramRun::kRunBoundMs;

const char kStudentJson[]
        = R"({"id":"s-42","name":"Lee","type":"student","token":"tok-s","password":"pw-s"})";
const char kClassJson[] = R"({"id":"c-7","title":"Algebra","category":"1vsN","status":1})";

QString base64Url(const char *json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QByteArray(json).toBase64()));
}

// A record as a page's encodeURIComponent writes it.
QString componentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "-_.!~*'()"));
}

// The arguments of a running process as other local users see them.
QStringList visibleArguments(const QProcess *process)
{
    const QByteArray cmdline = TestEnvironment::readFile(
            QStringLiteral("/proc/%1/cmdline").arg(process->processId()));
    QStringList arguments;
    for (const QByteArray &argument : cmdline.split('\0')) {
        if (!argument.isEmpty())
            arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("stale");
}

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
    void launchUrlSignsTheUserIn_data();
    void launchUrlSignsTheUserIn();
    void brokenRecordsLeaveNoCredentialInTheLog_data();
    void brokenRecordsLeaveNoCredentialInTheLog();
    void secondStartHandsOverAndEnds();
    void debuggingProxyArgumentSkipsTheLaunchUrl();
    void whatAPageStoredOutlivesTheExit();

private:
    void writeAppIni(const QJsonObject &values);
    QJsonObject testInstallation(const QString &startMode) const;
    QJsonObject productInstallation(const QString &startMode) const;
    std::unique_ptr<ProgramRun> newRun(const QString &socketDir = {});

    HttpServer m_server;
    QString m_program;
};

void tst_Classdesk::initTestCase()
{
    m_program = ProgramRun::installForRun();
    QVERIFY(m_server.listen());
    const QString server = m_server.url().toString();
    // As the business server does, a user without an id is refused.
    const QByteArray userConfig
            = BusinessReplies::ok({{"businessServerUrl", server}, {"reportServerUrl", server}});
    m_server.route("/service/ini/user", [userConfig](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body
                = request.formField("user_id").isEmpty() ? BusinessReplies::failed() : userConfig;
        return response;
    });
    m_server.route("/service/ini/class", 200, BusinessReplies::ok({{"streamService", "zego"}}));
    m_server.route("/user/iniinfo", 200, BusinessReplies::ok({}));
}

void tst_Classdesk::init()
{
    m_server.clearRequests();
}

void tst_Classdesk::cleanup()
{
    ProgramRun::removeAppIni();
}

std::unique_ptr<ProgramRun> tst_Classdesk::newRun(const QString &socketDir)
{
    return ProgramRun::inFreshHome(m_program, socketDir);
}

void tst_Classdesk::writeAppIni(const QJsonObject &values)
{
    ProgramRun::writeAppIni(values);
}

QJsonObject tst_Classdesk::testInstallation(const QString &startMode) const
{
    return ProgramRun::installation(startMode, m_server.url().toString(), false);
}

QJsonObject tst_Classdesk::productInstallation(const QString &startMode) const
{
    return ProgramRun::installation(startMode, m_server.url().toString(), true);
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
        QVERIFY2(decryptLogRecords(content, cipher, &text, &error),
                 qPrintable(path + ": " + error));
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
    // The reporter is started detached at exit: it records its start a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(run->exitUploadStarted(), kRunBoundMs);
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
    // Without a screen the pages draw in software: chosen once, at start.
    QCOMPARE(log.count(QRegularExpression("rendering: (software|opengl)")), 1);
    QVERIFY(log.contains("rendering: software (no screen)"));
    // The reporter is started detached at exit: it records its start a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(run->exitUploadStarted(), kRunBoundMs);
    // The shipped English fonts and style sheets were taken.
    QVERIFY(log.contains("client version:"));
    QVERIFY(!log.contains("English font init failed"));
    QVERIFY(!log.contains("Could not parse"));

    for (const QString &path : stale) {
        QVERIFY2(!QFileInfo::exists(run->configDir() + path), qPrintable(path));
        QVERIFY2(QFileInfo::exists(run->dataDir() + path), qPrintable(path));
    }
    QVERIFY(QFileInfo::exists(run->configDir() + "/cache/keep.bin"));

    QCOMPARE(ProgramRun::filesNamed(run->dataDir(), "serialization.data").size(), 1);
    QCOMPARE(ProgramRun::filesNamed(run->dataDir(), "commonserializetion.data").size(), 1);
    // The exit upload took the media-engine log into its batch, with every
    // line the engine logged up to its stop, after the collection.
    const QStringList engineLogs
            = ProgramRun::filesNamed(run->dataDir() + "/logs/zip", "log__sdk_*");
    QCOMPARE(engineLogs.size(), 1);
    const QByteArray engineLog = TestEnvironment::readFile(engineLogs.first());
    QVERIFY(engineLog.contains("main version="));
    QVERIFY2(engineLog.contains("log4z stop"), engineLog.right(300).constData());
    // The single-instance server is gone with the run.
    QVERIFY(!QFileInfo::exists(run->socketPath()));
}

void tst_Classdesk::launchUrlSignsTheUserIn_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("base64") << "encodedata=1&user=" + base64Url(kStudentJson)
                                       + "&class=" + base64Url(kClassJson);
    // As a page builds it: each record through encodeURIComponent.
    QTest::newRow("page") << "version=1&encodedata=0&usign=usign-s&user="
                                     + componentEncoded(kStudentJson)
                                     + "&class=" + componentEncoded(kClassJson);
}

void tst_Classdesk::launchUrlSignsTheUserIn()
{
    QFETCH(QString, query);
    writeAppIni(productInstallation("web"));
    auto run = newRun();

    QProcess *program = run->start({"classdesk://enter?" + query});
    QVERIFY(run->waitUntilListening());
    // The client's own request for the user's configuration: the log
    // reporter it started may have asked the server earlier.
    const auto askedForTheUser = [this] {
        const auto requests = m_server.requests();
        return std::any_of(requests.cbegin(), requests.cend(), [](const auto &request) {
            return request.path == QLatin1String("/service/ini/user");
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(askedForTheUser(), kRunBoundMs);
    // The link was read before the user was set: the query is gone from what
    // other local users see of the process.
    QCOMPARE(visibleArguments(program), (QStringList{m_program, "classdesk://enter"}));
    // A termination signal during start-up ends it there: wait for its end,
    // which the (encrypted) log shows while the program runs.
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("mic authorization status"), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    // The log is encrypted in a product installation.
    const QByteArray rawLog = TestEnvironment::readFile(run->clientLogFiles().value(0));
    QVERIFY(!rawLog.contains("parseCommandLineFromWeb"));
    const QString log = run->clientLog();
    QVERIFY2(log.contains("parseCommandLineFromWeb:web mode"), qPrintable(log));
    QVERIFY(!log.contains("change mode to isolated"));
    QVERIFY(!log.contains("user info parse error"));
    QVERIFY(!log.contains("class info parse error"));
    for (const char *secret : {"tok-s", "pw-s", "usign-s"})
        QVERIFY2(!log.contains(secret), secret);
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

void tst_Classdesk::brokenRecordsLeaveNoCredentialInTheLog_data()
{
    const QString record = R"({"id":"s-42","type":"student","token":"tok-b","password":"pw-b"})";
    QTest::addColumn<QString>("user");
    QTest::newRow("cut-short") << componentEncoded(record.left(record.indexOf("pw-b") + 2));
    QTest::newRow("broken-escape") << componentEncoded(record).replace("%2C", "%2");
    QTest::newRow("single-quoted") << "{'id':'s-42','token':tok-b','password':'pw-b'}";
    QTest::newRow("binary") << "%01%FF%00tok-b%02pw-b";
}

// A record that does not parse ends the program; the log says so once and
// shows none of its credentials.
void tst_Classdesk::brokenRecordsLeaveNoCredentialInTheLog()
{
    QFETCH(QString, user);
    writeAppIni(productInstallation("web"));
    auto run = newRun();
    QProcess *program = run->start({"classdesk://enter?user=" + user});
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitCode(), 1);

    const QString log = run->clientLog();
    QVERIFY2(log.contains("ParseCommandLineFromWeb: user info parse error"), qPrintable(log));
    QCOMPARE(log.count("parse json erro:"), 1);
    QVERIFY2(!log.contains("tok-b") && !log.contains("pw-b"), qPrintable(log));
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
    QVERIFY(ProgramRun::filesNamed(secondRun->dataDir(), "commonserializetion.data").isEmpty());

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

// The storage keeps a page's cookies and local storage in memory for a while
// before it writes them; ended by a termination signal a moment after the
// page stored them, the program still leaves them on disk for its next run.
void tst_Classdesk::whatAPageStoredOutlivesTheExit()
{
    const QByteArray page = "<html><body><script>"
                            "document.cookie = 'kept=kept-cookie-7391; max-age=86400; path=/';"
                            "localStorage.setItem('kept', 'kept-local-7391');"
                            "fetch('/stored');"
                            "</script></body></html>";
    m_server.route("/keeping", 200, page, "text/html");
    m_server.route("/stored", 200, "{}");
    QJsonObject installation = testInstallation("web");
    installation.insert("startPageUrl", m_server.url().toString() + "/keeping");
    writeAppIni(installation);
    auto run = newRun();
    QProcess *program = run->start();
    const auto storedRequest = [this] {
        for (const HttpServer::Request &request : m_server.requests()) {
            if (request.path == QLatin1String("/stored"))
                return request;
        }
        return HttpServer::Request();
    };
    QTRY_VERIFY_WITH_TIMEOUT(storedRequest().path == QLatin1String("/stored"), kRunBoundMs);
    // The browser holds the cookie: the page's next request carried it.
    QVERIFY(storedRequest().headers.value("cookie").contains("kept=kept-cookie-7391"));
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    const QString profile = run->dataDir() + "/QtWebEngine/Default";
    {
        auto cookies = QSqlDatabase::addDatabase("QSQLITE", "cookies");
        cookies.setDatabaseName(profile + "/Cookies");
        QVERIFY(cookies.open());
        QSqlQuery kept(cookies);
        QVERIFY(kept.exec("SELECT value FROM cookies WHERE name = 'kept'"));
        QVERIFY2(kept.next(), "the cookie is not on disk");
        QCOMPARE(kept.value(0).toString(), QStringLiteral("kept-cookie-7391"));
    }
    QSqlDatabase::removeDatabase("cookies");
    bool localStored = false;
    QDirIterator files(profile + "/Local Storage", QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext() && !localStored)
        localStored = TestEnvironment::readFile(files.next()).contains("kept-local-7391");
    QVERIFY2(localStored, "the local storage entry is not on disk");
}

QTEST_MAIN(tst_Classdesk)
#include "tst_classdesk.moc"
