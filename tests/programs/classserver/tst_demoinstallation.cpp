#include "classserverrun.h"
#include "programrun.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The build's out/ folder, beside the program's bin/.
QString builtTree()
{
    return QFileInfo(qEnvironmentVariable("CLASSDESK_PROGRAM")).absolutePath() + "/..";
}

} // namespace

/*
 * The demonstration's installation as scripts/run.sh makes it for each
 * client (scripts/make-installation.sh): the app.ini it writes for the
 * user's locale and the client's type, and a sign-in that the installed
 * program remembers across a restart.
 */
class tst_DemoInstallation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void unknownClientTypeIsRefused();
    void signInSurvivesARestart_data();
    void signInSurvivesARestart();

private:
    // Runs the script; its exit code, -1 when it did not finish.
    int makeInstallation(const QString &folder,
                         const QString &client,
                         const QStringList &locale = {}) const;
    static QJsonObject appIni(const QString &folder);

    ClassServerRun m_server;
    quint16 m_port = 0;
};

void tst_DemoInstallation::initTestCase()
{
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    m_port = QUrl(m_server.baseUrl()).port();
    QVERIFY(m_port != 0);
}

void tst_DemoInstallation::cleanupTestCase()
{
    m_server.stop();
}

int tst_DemoInstallation::makeInstallation(const QString &folder,
                                           const QString &client,
                                           const QStringList &locale) const
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(name);
    for (const QString &setting : locale)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(TestEnvironment::sourceDir() + "/scripts/make-installation.sh",
                 {builtTree(), folder, QString::number(m_port), client});
    if (!script.waitForFinished(ProgramRun::kRunBoundMs)
        || script.exitStatus() != QProcess::NormalExit)
        return -1;
    return script.exitCode();
}

QJsonObject tst_DemoInstallation::appIni(const QString &folder)
{
    return QJsonDocument::fromJson(TestEnvironment::readFile(folder + "/Resources/app.ini"))
            .object();
}

void tst_DemoInstallation::languageFollowsTheLocale_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("simplified Chinese") << QStringList{"LANG=zh_CN.UTF-8"} << "ch";
    QTest::newRow("traditional Chinese") << QStringList{"LANG=zh_TW.UTF-8"} << "ch";
    QTest::newRow("English") << QStringList{"LANG=en_GB.UTF-8"} << "en";
    QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"} << "en";
    QTest::newRow("C") << QStringList{"LANG=C"} << "en";
    QTest::newRow("none") << QStringList{} << "en";
    QTest::newRow("LC_ALL first") << QStringList{"LC_ALL=en_US.UTF-8", "LANG=zh_CN.UTF-8"} << "en";
    QTest::newRow("messages' locale before LANG")
            << QStringList{"LC_MESSAGES=zh_CN.UTF-8", "LANG=en_US.UTF-8"} << "ch";
}

void tst_DemoInstallation::languageFollowsTheLocale()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, language);
    const QString folder = TestEnvironment::freshDir("install-locale");
    QCOMPARE(makeInstallation(folder, "student", locale), 0);
    const QJsonObject ini = appIni(folder);
    QCOMPARE(ini.value("language").toString(), language);
    QCOMPARE(ini.value("clienttype").toString(), QStringLiteral("student"));
    QCOMPARE(ini.value("businessServerUrl").toString(), m_server.baseUrl());
    // The version travels with the installation.
    QVERIFY(TestEnvironment::readFile(folder + "/Info.plist").contains("CFBundleVersion"));
}

void tst_DemoInstallation::unknownClientTypeIsRefused()
{
    const QString folder = TestEnvironment::freshDir("install-observer");
    QCOMPARE(makeInstallation(folder, "observer"), 2);
    QVERIFY(!QFile::exists(folder + "/Resources/app.ini"));
}

void tst_DemoInstallation::signInSurvivesARestart_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userId");
    QTest::newRow("teacher") << "teacher"
                             << "pw-t" << ClassServerRun::kDemoTeacher;
    QTest::newRow("student") << "student"
                             << "pw-s" << ClassServerRun::kDemoStudent;
}

// Signed in once through the server's launch link, the user is there again
// when the program starts anew in the same home, without a link: the
// remembered record passes the type check of the installation's app.ini.
void tst_DemoInstallation::signInSurvivesARestart()
{
    QFETCH(QString, client);
    QFETCH(QString, password);
    QFETCH(QString, userId);
    const QString folder = TestEnvironment::freshDir("install-" + client);
    QCOMPARE(makeInstallation(folder, client, {"LANG=en_US.UTF-8"}), 0);
    const QByteArray key = QByteArray::fromHex(
            TestEnvironment::readFile(folder + "/Resources/cipher.key").trimmed());
    const auto run = ProgramRun::inFreshHome(folder + "/bin/classdesk");

    QProcess *first = run->start({m_server.launchLink(m_server.logIn(client, password))});
    QVERIFY(first);
    const auto joined = [this, userId] {
        for (const QJsonObject &record : m_server.records("/quillmoor/class/join")) {
            if (record.value("user_id").toString() == userId)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(joined(), ProgramRun::kRunBoundMs);
    first->terminate();
    QVERIFY(ProgramRun::finished(first));
    QCOMPARE(first->exitCode(), 0);

    QProcess *second = run->start();
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog(key).contains("-- initialized user from local data"),
                             ProgramRun::kRunBoundMs);
    const QString log = run->clientLog(key);
    QVERIFY2(!log.contains("type not match"), qPrintable(log.right(2000)));
    second->terminate();
    QVERIFY(ProgramRun::finished(second));

    // The reporter is told the version from the installation's Info.plist.
    const QRegularExpressionMatch version
            = QRegularExpression("<key>CFBundleVersion</key>\\s*<string>([^<]+)</string>")
                      .match(QString::fromUtf8(TestEnvironment::readFile(folder + "/Info.plist")));
    QVERIFY(version.hasMatch());
    const auto starts = ReporterRecords(run->dataDir()).starts();
    QVERIFY(!starts.isEmpty());
    for (const ReporterRecords::Start &start : starts)
        QCOMPARE(ReporterRecords::flagValue(start.argv, "--mv"), version.captured(1));
    ReporterRecords(run->dataDir()).endReporters();
}

QTEST_GUILESS_MAIN(tst_DemoInstallation)
#include "tst_demoinstallation.moc"
