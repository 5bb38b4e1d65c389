#include "httpserver.h"
#include "programrun.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include "utils/clientlog/encryptor.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

// Runs a program to its end; its output is stdout and stderr together.
Run runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(ProgramRun::kRunBoundMs)
        || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + " did not end: " + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

/*
 * The installed program: this build installed into a temporary prefix, the
 * tree then moved elsewhere and run with the build and source trees out of its
 * reach, as on a machine that never saw them.
 */
class tst_Install : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void treeHasTheProgramsLibrariesAndResources();
    void binariesFindOurLibrariesBesideThemselves();
    void desktopEntryAndMetadataValidate();
    void installedProgramRunsWithoutTheBuildTree();
    void installingAgainKeepsTheKey();

private:
    bool install(const QString &prefix);
    QString treeDir() const { return m_prefix + "/lib/classdesk"; }
    QString keyPath() const { return treeDir() + "/Resources/cipher.key"; }
    QStringList elfFiles() const;
    std::unique_ptr<ProgramRun> installedRun(const QString &home, QStringList *arguments) const;

    // Away from the build tree, where the test's own temporary folder lies.
    QTemporaryDir m_root{QStringLiteral("/tmp/classdesk-install-XXXXXX")};
    QString m_buildDir;
    QString m_prefix;
};

bool tst_Install::install(const QString &prefix)
{
    const Run run = runToEnd(qEnvironmentVariable("CLASSDESK_CMAKE"),
                             {"--install", m_buildDir, "--prefix", prefix});
    if (run.exitCode != 0)
        qWarning().noquote() << run.output;
    return run.exitCode == 0;
}

void tst_Install::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_buildDir = qEnvironmentVariable("CLASSDESK_BUILD_DIR");
    QVERIFY(QFileInfo::exists(m_buildDir + "/CMakeCache.txt"));
    QVERIFY(!m_root.path().startsWith(m_buildDir)
            && !m_root.path().startsWith(TestEnvironment::sourceDir()));

    const QString staged = m_root.path() + "/staged";
    QVERIFY(install(staged));
    // Where it runs is not where it was installed.
    m_prefix = m_root.path() + "/moved/usr";
    QVERIFY(QDir().mkpath(m_root.path() + "/moved"));
    QVERIFY(QDir().rename(staged, m_prefix));
}

void tst_Install::treeHasTheProgramsLibrariesAndResources()
{
    const QFileInfo command(m_prefix + "/bin/classdesk");
    QVERIFY(command.isSymLink());
    QCOMPARE(command.symLinkTarget(), treeDir() + "/bin/classdesk");
    // Everything the build lays out under out/ is installed: a program or a
    // library without an install rule fails here.
    for (const char *folder : {"bin", "lib", "Resources"}) {
        const QStringList built
                = QDir(m_buildDir + "/out/" + folder).entryList(QDir::Files, QDir::Name);
        QVERIFY2(!built.isEmpty(), folder);
        QCOMPARE(QDir(treeDir() + '/' + folder).entryList(QDir::Files, QDir::Name), built);
    }
    QVERIFY(QFileInfo(treeDir() + "/Info.plist").isFile());
    QVERIFY(QFileInfo(treeDir() + "/bin/CrashReporter").isExecutable());

    // The installation made a key of its own, for all of the program's users.
    const QByteArray key = Encryptor::readKeyFile(keyPath());
    QCOMPARE(key.size(), Encryptor::KeySizeBytes);
    QVERIFY(key != Encryptor::readKeyFile(m_buildDir + "/out/Resources/cipher.key"));
    QVERIFY(QFileInfo(keyPath()).permissions().testFlag(QFileDevice::ReadOther));
    QVERIFY(!QFileInfo(keyPath()).permissions().testFlag(QFileDevice::WriteOther));

    for (const char *file : {"share/applications/net.classdesk.classdesk.desktop",
                             "share/icons/hicolor/scalable/apps/net.classdesk.classdesk.svg",
                             "share/metainfo/net.classdesk.classdesk.metainfo.xml"})
        QVERIFY2(QFileInfo(m_prefix + '/' + file).isFile(), file);
}

QStringList tst_Install::elfFiles() const
{
    QStringList elves;
    for (const QString &path : ProgramRun::filesNamed(treeDir(), "*")) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)
            && file.read(4)
                       == "\x7f"
                          "ELF")
            elves << path;
    }
    return elves;
}

void tst_Install::binariesFindOurLibrariesBesideThemselves()
{
    const QStringList elves = elfFiles();
    QVERIFY(elves.size() >= 3);
    const QString ours = treeDir() + "/lib/";
    for (const QString &elf : elves) {
        const Run dynamic = runToEnd("readelf", {"-d", elf});
        QCOMPARE(dynamic.exitCode, 0);
        // One search path, relative to the file itself; no path of the build.
        const auto runpaths = QRegularExpression(R"(\((RUNPATH|RPATH)\).*\[(.*)\])")
                                      .globalMatch(dynamic.output);
        QVERIFY2(runpaths.hasNext(), qPrintable(elf));
        for (auto it = runpaths; it.hasNext();) {
            const auto match = it.next();
            QCOMPARE(match.captured(1), QStringLiteral("RUNPATH"));
            QCOMPARE(match.captured(2), QStringLiteral("$ORIGIN/../lib"));
        }

        const Run resolved = runToEnd("ldd", {elf});
        QCOMPARE(resolved.exitCode, 0);
        QVERIFY2(!resolved.output.contains("not found"), qPrintable(resolved.output));
        QVERIFY2(!resolved.output.contains(m_buildDir), qPrintable(resolved.output));
        const auto libraries
                = QRegularExpression(
                          R"((lib(classdesk_core|webpane|metricpost|crashdump|zegokit)\.so) => (\S+))")
                          .globalMatch(resolved.output);
        for (auto it = libraries; it.hasNext();) {
            const auto match = it.next();
            QCOMPARE(QFileInfo(match.captured(3)).canonicalFilePath(), ours + match.captured(1));
        }
    }
}

void tst_Install::desktopEntryAndMetadataValidate()
{
    const Run entry = runToEnd("desktop-file-validate",
                               {m_prefix + "/share/applications/net.classdesk.classdesk.desktop"});
    QVERIFY2(entry.exitCode == 0 && entry.output.isEmpty(), qPrintable(entry.output));
    const Run metadata
            = runToEnd("appstreamcli",
                       {"validate",
                        "--no-net",
                        "--pedantic",
                        m_prefix + "/share/metainfo/net.classdesk.classdesk.metainfo.xml"});
    QVERIFY2(metadata.exitCode == 0, qPrintable(metadata.output));
}

// A run of the installed command. Where the machine lets it (mount
// namespaces), the program runs with the source and build trees hidden under
// empty folders.
std::unique_ptr<ProgramRun> tst_Install::installedRun(const QString &home,
                                                      QStringList *arguments) const
{
    const QString command = m_prefix + "/bin/classdesk";
    const bool canHide
            = runToEnd("unshare", {"--mount", "--propagation", "private", "true"}).exitCode == 0;
    auto run = std::make_unique<ProgramRun>(canHide ? QStringLiteral("unshare") : command, home);
    for (const QString &name : QProcessEnvironment::systemEnvironment().keys()) {
        if (name.startsWith("CLASSDESK_") && !name.startsWith("CLASSDESK_REPORTER_"))
            run->setEnvironment(name, {});
    }
    run->setEnvironment("LD_LIBRARY_PATH", {});
    if (canHide) {
        *arguments = QStringList{"--mount",
                                 "--propagation",
                                 "private",
                                 "sh",
                                 "-c",
                                 R"(for tree in "$1" "$2"; do
                                        [ -d "$tree" ] && { mount -t tmpfs none "$tree" || exit 9; }
                                    done
                                    cd "$HOME" && exec "$3")",
                                 "hide",
                                 TestEnvironment::sourceDir(),
                                 m_buildDir,
                                 command};
    } else {
        qInfo("no mount namespace here: the build tree stays in reach of the program");
    }
    return run;
}

void tst_Install::installedProgramRunsWithoutTheBuildTree()
{
    // Its servers are a loopback one: the shipped "app.ini" names outside hosts.
    HttpServer server;
    QVERIFY(server.listen());
    TestEnvironment::writeFile(
            treeDir() + "/Resources/app.ini",
            QJsonDocument(ProgramRun::installation("web", server.url().toString(), true)).toJson());

    QStringList arguments;
    const auto run = installedRun(m_root.path() + "/home", &arguments);
    QProcess *program = run->start(arguments);
    QVERIFY(program->waitForStarted());
    const QByteArray key = Encryptor::readKeyFile(keyPath());
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog(key).contains("SchedulePage")
                                     || program->state() == QProcess::NotRunning,
                             ProgramRun::kRunBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(run->engineLog().contains("main version=")
                                     || program->state() == QProcess::NotRunning,
                             ProgramRun::kRunBoundMs);
    program->terminate();
    QVERIFY(ProgramRun::finished(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    // The log was written with the installation's key, and the version is the
    // installation's.
    const QStringList clientLogs = run->clientLogFiles();
    QVERIFY(!clientLogs.isEmpty());
    const QString log = run->clientLog(key);
    QVERIFY2(log.contains("main: client version=" + qEnvironmentVariable("CLASSDESK_VERSION")),
             qPrintable(log));
    QVERIFY(log.contains("SchedulePage"));
    QVERIFY(log.contains("FUN:onAppExit"));
    QVERIFY(!log.contains("cipher key missing"));
    // GStreamer's plug-in registry came with the installation, for every
    // user, and the first start took a copy instead of building its own.
    const QString registry = treeDir() + "/Resources/gstreamer-registry.bin";
    QVERIFY(QFileInfo(registry).permissions().testFlag(QFileDevice::ReadOther));
    const QString cache = m_root.path() + "/home/cache";
    QVERIFY(QFileInfo(cache + "/classdesk/gstreamer-registry.bin").size() > 0);
    QVERIFY(!QDir(cache + "/gstreamer-1.0").exists());
    // Support reads the user's log with the key alone, as the README says.
    const Run support
            = runToEnd("bash",
                       QStringList{TestEnvironment::sourceDir() + "/scripts/read-log.sh", keyPath()}
                               + clientLogs);
    QCOMPARE(support.exitCode, 0);
    QCOMPARE(support.output, log);

    // The exit upload started the reporter beside the installed client; the
    // reporter, started detached, records its start a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(run->exitUploadStarted(), ProgramRun::kRunBoundMs);
    const ReporterRecords reporter(run->dataDir());
    QCOMPARE(reporter.starts().last().program, treeDir() + "/bin/CrashReporter");
    reporter.endReporters();
}

void tst_Install::installingAgainKeepsTheKey()
{
    const QByteArray key = TestEnvironment::readFile(keyPath());
    QVERIFY(!key.isEmpty());
    QVERIFY(install(m_prefix));
    QCOMPARE(TestEnvironment::readFile(keyPath()), key);
}

QTEST_MAIN(tst_Install)
#include "tst_install.moc"
