#include "businessreplies.h"
#include "cipherfixture.h"
#include "httpserver.h"
#include "localsocketpeers.h"
#include "programrun.h"
#include "testenvironment.h"

#include "utils/clientlog/encryptor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>

/*
 * The built program as a new user meets it in the first runs: a start that
 * fails says why, a run that dies keeps its log, a damaged store recovers,
 * several users share a machine, a termination signal during start-up ends
 * the run, and only a sound user is remembered.
 */

namespace {

constexpr int kRunBoundMs = ProgramRun::kRunBoundMs;
const uint kNobody = 65534;

const char kStudentJson[] = R"({"id":"s-42","name":"Lee","type":"student","token":"tok-s"})";

QString launchUrlWithUser()
{
    return "classdesk://enter?encodedata=1&user="
           + QString::fromLatin1(QUrl::toPercentEncoding(QByteArray(kStudentJson).toBase64()));
}

Encryptor &testCipher()
{
    static Encryptor cipher;
    if (!cipher.isInitialised()) {
        cipher.setKey(QByteArray::fromHex(CipherFixture::keyHex()));
        cipher.init();
    }
    return cipher;
}

// "local.dat" as the program writes it: members Base64 in a JSON object,
// encrypted with the installation's key.
QJsonObject readLocalData(const QString &path)
{
    const QByteArray stored = TestEnvironment::readFile(path);
    return QJsonDocument::fromJson(testCipher().aesDecryptByteArray(stored).toUtf8()).object();
}

void writeLocalData(const QString &path, const QJsonObject &members)
{
    QJsonObject encoded;
    for (auto it = members.begin(); it != members.end(); ++it)
        encoded.insert(it.key(), QString::fromLatin1(it.value().toString().toUtf8().toBase64()));
    TestEnvironment::writeFile(path,
                               testCipher().aesEncryptQString(QString::fromUtf8(
                                       QJsonDocument(encoded).toJson(QJsonDocument::Compact))));
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// "ok" for a sound SQLite file, else what SQLite says.
QString quickCheck(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "firstruns-check");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            result = query.exec("PRAGMA quick_check;") && query.next() ? query.value(0).toString()
                                                                       : query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase("firstruns-check");
    return result;
}

} // namespace

class tst_FirstRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void noDisplaySaysWhyOnStandardError();
    void missingConfigurationSaysWhyOnStandardError();
    void killedRunKeepsItsLog();
    void crashFlushesTheLog();
    void damagedStoreIsMovedAside_data();
    void damagedStoreIsMovedAside();
    void eachUserGetsItsOwnInstance();
    void terminationEndsAWaitingStartUp_data();
    void terminationEndsAWaitingStartUp();
    void engineLogKeepsItsFirstLinesWhenThreadsStartLate();
    void failedSignInIsNotRemembered();
    void clientAsksItsOwnRunsServer();

private:
    void writeAppIni(const QJsonObject &values);
    QJsonObject
    installation(const QString &startMode, const HttpServer &server, bool encryptedLog) const;
    std::unique_ptr<ProgramRun> newRun(const QString &socketDir = {});

    HttpServer m_server;
    QString m_program;
};

void tst_FirstRuns::initTestCase()
{
    m_program = ProgramRun::installForRun();
    QVERIFY(m_server.listen());
    const QString server = m_server.url().toString();
    m_server.route(
            "/service/ini/user",
            200,
            BusinessReplies::ok({{"businessServerUrl", server}, {"reportServerUrl", server}}));
    m_server.route("/user/iniinfo", 200, BusinessReplies::ok({}));
}

void tst_FirstRuns::cleanup()
{
    ProgramRun::removeAppIni();
}

std::unique_ptr<ProgramRun> tst_FirstRuns::newRun(const QString &socketDir)
{
    return ProgramRun::inFreshHome(m_program, socketDir);
}

void tst_FirstRuns::writeAppIni(const QJsonObject &values)
{
    ProgramRun::writeAppIni(values);
}

QJsonObject tst_FirstRuns::installation(const QString &startMode,
                                        const HttpServer &server,
                                        bool encryptedLog) const
{
    return ProgramRun::installation(startMode, server.url().toString(), encryptedLog);
}

void tst_FirstRuns::noDisplaySaysWhyOnStandardError()
{
    auto run = newRun();
    run->setEnvironment("QT_QPA_PLATFORM", "xcb");
    run->setEnvironment("DISPLAY", {});
    run->setEnvironment("WAYLAND_DISPLAY", {});
    run->keepErrorOutput();
    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QVERIFY(program->exitStatus() == QProcess::CrashExit || program->exitCode() != 0);
    const QString errors = ProgramRun::errorOutput(program);
    QVERIFY2(errors.contains("could not connect to display"), qPrintable(errors));
}

void tst_FirstRuns::missingConfigurationSaysWhyOnStandardError()
{
    auto run = newRun();
    run->keepErrorOutput();
    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);
    const QString errors = ProgramRun::errorOutput(program);
    QVERIFY2(errors.contains("main: initialize failed"), qPrintable(errors));
    QVERIFY(run->clientLog().contains("main: initialize failed"));
}

void tst_FirstRuns::killedRunKeepsItsLog()
{
    writeAppIni(installation("web", m_server, true));
    auto run = newRun();
    QProcess *program = run->start();
    QVERIFY(run->waitUntilListening());
    // Encrypted records reach the file while the program runs, long before
    // the two hundred lines of a counted flush.
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("main: client version="), kRunBoundMs);
    program->kill();
    QVERIFY(ProgramRun::finished(program));

    const QString log = run->clientLog();
    const int client = log.indexOf("mac client");
    QVERIFY2(client >= 0, qPrintable(log));
    QVERIFY(log.indexOf("main: client version=") > client);
}

void tst_FirstRuns::crashFlushesTheLog()
{
    writeAppIni(installation("web", m_server, true));
    auto run = newRun();
    QProcess *program = run->start();
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("SchedulePage"), kRunBoundMs);
    ::kill(pid_t(program->processId()), SIGSEGV);
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::CrashExit);
    // Logged by the crash handler's callback, which then flushed the file.
    const QString log = run->clientLog();
    QVERIFY2(log.contains("dump_path:"), qPrintable(log.right(2000)));
    QCOMPARE(ProgramRun::filesNamed(run->dataDir() + "/Vek_dmp", "*.dmp").size(), 1);
}

void tst_FirstRuns::damagedStoreIsMovedAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("page-file") << "serialization.data";
    QTest::newRow("common-file") << "commonserializetion.data";
}

void tst_FirstRuns::damagedStoreIsMovedAside()
{
    QFETCH(QString, file);
    writeAppIni(installation("web", m_server, false));
    auto run = newRun();
    const QString path = run->dataDir() + "/data/" + file;
    const QByteArray damaged = randomBytes(8192);
    TestEnvironment::writeFile(path, damaged);

    QProcess *program = run->start();
    QVERIFY(run->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("getSqliteMgr initialize:"), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitCode(), 0);

    const QString log = run->clientLog();
    QVERIFY2(log.contains("getSqliteMgr initialize:true"), qPrintable(log));
    QVERIFY(log.contains("damaged store " + path + " moved aside"));
    const QStringList aside = ProgramRun::filesNamed(run->dataDir() + "/data", file + ".damaged-*");
    QCOMPARE(aside.size(), 1);
    QCOMPARE(TestEnvironment::readFile(aside.first()), damaged);
    QCOMPARE(quickCheck(path), QString("ok"));
}

// Two users of one machine share its temporary folder; neither has a runtime
// folder of the session. Each gets its own instance, and a user's second
// start hands over to that user's first.
void tst_FirstRuns::eachUserGetsItsOwnInstance()
{
    if (!ForeignUserScope::available())
        QSKIP("needs root to run the program as another user");
    writeAppIni(installation("web", m_server, false));
    const QString sharedTmp = TestEnvironment::freshDir("sharedtmp");
    ::chmod(QFile::encodeName(sharedTmp).constData(), 01777);
    const auto startAs = [&](uint uid, const QString &socketDir) {
        auto run = newRun(socketDir);
        run->setEnvironment("TMPDIR", sharedTmp);
        run->setEnvironment("XDG_RUNTIME_DIR", {});
        if (uid != 0)
            run->runAsUser(uid);
        return run;
    };
    const QString rootSockets = sharedTmp + "/classdesk-0";
    const QString nobodySockets = sharedTmp + QString("/classdesk-%1").arg(kNobody);

    auto root = startAs(0, rootSockets);
    QProcess *rootProgram = root->start();
    QVERIFY(root->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(root->clientLog().contains("SchedulePage"), kRunBoundMs);

    auto nobody = startAs(kNobody, nobodySockets);
    QProcess *nobodyProgram = nobody->start();
    QVERIFY(nobody->waitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(nobody->clientLog().contains("SchedulePage"), kRunBoundMs);
    QCOMPARE(QFileInfo(nobody->socketPath()).ownerId(), kNobody);

    auto nobodyAgain = startAs(kNobody, nobodySockets);
    QProcess *again = nobodyAgain->start({"classdesk://enter?x=1"});
    QVERIFY(ProgramRun::finished(again));
    QCOMPARE(again->exitCode(), 0);
    QVERIFY(nobodyAgain->clientLog().contains("already running"));
    QTRY_VERIFY_WITH_TIMEOUT(
            nobody->clientLog().contains("SingleApplication::_activateWindow:SchedulePage"),
            kRunBoundMs);
    QVERIFY(!root->clientLog().contains("_activateWindow"));

    for (QProcess *program : {rootProgram, nobodyProgram}) {
        QCOMPARE(program->state(), QProcess::Running);
        program->terminate();
        QVERIFY(ProgramRun::finished(program));
        QCOMPARE(program->exitCode(), 0);
    }
}

void tst_FirstRuns::terminationEndsAWaitingStartUp_data()
{
    QTest::addColumn<bool>("silentServer");
    QTest::addColumn<QStringList>("arguments");
    // A remembered user's configuration is asked of a server that never answers.
    QTest::newRow("business-server-wait") << true << QStringList();
    // A launch URL of a newer protocol shows a box that waits for the user.
    QTest::newRow("version-refusal-box") << false << QStringList{"classdesk://enter?version=2"};
}

void tst_FirstRuns::terminationEndsAWaitingStartUp()
{
    QFETCH(bool, silentServer);
    QFETCH(QStringList, arguments);
    HttpServer silent;
    QVERIFY(silent.listen());
    HttpServer::Response never;
    never.delayMs = 10 * kRunBoundMs;
    silent.route("/service/ini/user", [never](const HttpServer::Request &) { return never; });
    QJsonObject values = installation("web", silentServer ? silent : m_server, false);
    values.insert("clienttype", "student");
    writeAppIni(values);
    auto run = newRun();
    if (silentServer)
        writeLocalData(run->dataDir() + "/local.dat", {{"user", QString(kStudentJson)}});

    QProcess *program = run->start(arguments);
    QVERIFY(run->waitUntilListening());
    if (silentServer)
        QTRY_VERIFY_WITH_TIMEOUT(!silent.requests("/service/ini/user").isEmpty(), kRunBoundMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(run->clientLog().contains("parseCommandLineFromWeb:web mode"),
                                 kRunBoundMs);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    // Far less than the 20 s one unanswered request waits, even on a loaded
    // machine (it takes well under 2 s on an idle one).
    QVERIFY2(sinceSignal.elapsed() < 15000, qPrintable(QString::number(sinceSignal.elapsed())));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    const QString log = run->clientLog();
    QVERIFY2(log.contains("main: termination signal during start-up"), qPrintable(log));
    QVERIFY(!log.contains("SchedulePage"));
    if (silentServer) {
        // The end of the run says nothing about the user: still remembered.
        QVERIFY(readLocalData(run->dataDir() + "/local.dat").contains("user"));
    }
}

// With every thread of the program starting late, the engine log of a run that
// ends at once still holds its first lines, in the exit upload's batch.
void tst_FirstRuns::engineLogKeepsItsFirstLinesWhenThreadsStartLate()
{
    writeAppIni(installation("isolated", m_server, false));
    auto run = newRun();
    run->setEnvironment("LD_PRELOAD", qEnvironmentVariable("CLASSDESK_LATETHREADS"));
    QProcess *program = run->start();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitCode(), 1);

    const QStringList batch = ProgramRun::filesNamed(run->dataDir() + "/logs/zip", "log__sdk_*");
    QCOMPARE(batch.size(), 1);
    const QByteArray engineLog = TestEnvironment::readFile(batch.first());
    QVERIFY2(engineLog.contains("log4z start"), engineLog.constData());
    QVERIFY(engineLog.contains("main version="));
}

void tst_FirstRuns::failedSignInIsNotRemembered()
{
    HttpServer refusing;
    QVERIFY(refusing.listen());
    refusing.route("/service/ini/user", 500, "{}");
    writeAppIni(installation("web", refusing, false));
    auto run = newRun();
    QProcess *program = run->start({launchUrlWithUser()});
    QVERIFY(ProgramRun::finished(program));
    // The launch URL's user could not sign in, which ends the start.
    QCOMPARE(program->exitCode(), 1);
    QVERIFY(run->clientLog().contains("--failed to fetch current user config params"));
    QVERIFY(!readLocalData(run->dataDir() + "/local.dat").contains("user"));
}

// Another run of this test at the same time (a second ctest beside CI), with
// a server of its own, writes its clients' settings and removes them as it
// ends: this run's client, started after it, still asks this run's server.
void tst_FirstRuns::clientAsksItsOwnRunsServer()
{
    writeAppIni(installation("web", m_server, false));
    QProcess otherRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CLASSDESK_TEST_ROOT", TestEnvironment::freshDir("otherrun"));
    otherRun.setProcessEnvironment(environment);
    otherRun.setProcessChannelMode(QProcess::ForwardedChannels);
    otherRun.start(QCoreApplication::applicationFilePath(), {"killedRunKeepsItsLog"});
    QVERIFY(ProgramRun::finished(&otherRun));
    QCOMPARE(otherRun.exitCode(), 0);

    m_server.clearRequests();
    auto run = newRun();
    QProcess *program = run->start({launchUrlWithUser()});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests("/service/ini/user").isEmpty(), kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
}

QTEST_MAIN(tst_FirstRuns)
#include "tst_firstruns.moc"
