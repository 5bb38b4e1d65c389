#include "programrun.h"

#include "cipherfixture.h"
#include "localsocketpeers.h"
#include "reporterrecords.h"
#include "testenvironment.h"

#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logfilereader.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder, and every folder under it, owned by the user.
void giveTo(const QString &root, uint uid)
{
    QDirIterator it(root,
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    [[maybe_unused]] int result = ::chown(QFile::encodeName(root).constData(), uid, uid);
    while (it.hasNext())
        result = ::lchown(QFile::encodeName(it.next()).constData(), uid, uid);
}

// A program's runtime folder, where its local sockets go: a socket's path
// has room for about a hundred bytes, which a test folder deep in a build
// tree (and the link names' GUIDs) would pass, so a long home gets a short
// folder of its own under /tmp, named after it.
QString socketFolderFor(const QString &home)
{
    const QString beside = home + QStringLiteral("/run");
    if (beside.size() <= 40)
        return beside;
    const QByteArray digest
            = QCryptographicHash::hash(QFile::encodeName(home), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("/tmp/classdesk-run-%1-%2")
            .arg(::geteuid())
            .arg(QString::fromLatin1(digest.left(16)));
}

// The program's installation for this run of the test.
QString installationRoot()
{
    return TestEnvironment::root() + QStringLiteral("/installation");
}

// Each entry of a folder the build fills (the whiteboard engine, a recorder)
// linked from the installation's folder, so that the run loads what the build
// made last. The files each run writes for itself (its settings, its key) are
// its own, never another run's.
void linkEntries(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QStringList ownFiles{QStringLiteral("app.ini"), QStringLiteral("cipher.key")};
    const QFileInfoList entries
            = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (ownFiles.contains(entry.fileName()))
            continue;
        const QString link = to + QLatin1Char('/') + entry.fileName();
        QFile::remove(link);
        if (!QFile::link(entry.absoluteFilePath(), link))
            qFatal("cannot link %s into the installation", qPrintable(entry.fileName()));
    }
}

} // namespace

ProgramRun::ProgramRun(const QString &programPath, const QString &home, const QString &socketDir)
    : m_program(programPath)
    , m_home(home)
    , m_socketDir(socketDir.isEmpty() ? socketFolderFor(home) : socketDir)
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert("HOME", m_home);
    m_environment.insert("XDG_CONFIG_HOME", m_home + "/config");
    m_environment.insert("XDG_DATA_HOME", m_home + "/data");
    m_environment.insert("XDG_CACHE_HOME", m_home + "/cache");
    m_environment.insert("TMPDIR", m_home + "/tmp");
    m_environment.insert("XDG_RUNTIME_DIR", m_socketDir);
    m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The offscreen screen is 800 x 600, too small for the schedule page,
    // which ends the program below 1080 x 640: at half scale it counts as
    // 1600 x 1200.
    m_environment.insert("QT_SCALE_FACTOR", "0.5");
    m_environment.insert("CLASSDESK_REPORTER_SERVER", LocalSocketPeers::uniqueName("reporter"));
    m_environment.insert("CLASSDESK_REPORTER_IDLE_MS", "2000");
}

QString ProgramRun::installForRun()
{
    const QString root = installationRoot();
    const QString program = root + "/bin/classdesk";
    QDir().mkpath(root + "/bin");
    QFile::remove(program);
    if (!QFile::copy(qEnvironmentVariable("CLASSDESK_PROGRAM"), program))
        qFatal("cannot copy the program to %s", qPrintable(program));
    ReporterRecords::installIn(root + "/bin");
    CipherFixture::install();
    linkEntries(TestEnvironment::programRoot() + "/Frameworks", root + "/Frameworks");
    linkEntries(TestEnvironment::resourcesDir(), installedResources());
    CipherFixture::writeKey(installedResources());
    return program;
}

QString ProgramRun::installedResources()
{
    return installationRoot() + "/Resources";
}

std::unique_ptr<ProgramRun> ProgramRun::inFreshHome(const QString &programPath,
                                                    const QString &socketDir)
{
    static int runs = 0;
    const QString home = TestEnvironment::freshDir(QStringLiteral("run%1").arg(++runs));
    return std::make_unique<ProgramRun>(programPath, home, socketDir);
}

QJsonObject
ProgramRun::installation(const QString &startMode, const QString &serverUrl, bool encryptedLog)
{
    QJsonObject values{{"startMode", startMode},
                       {"appId", "app-1"},
                       {"language", "en"},
                       {"configServerUrl", serverUrl},
                       {"reportServerUrl", serverUrl},
                       {"metricpostServerUrl", serverUrl + "/sa"}};
    if (!encryptedLog) {
        values.insert("evniornment", "test");
        values.insert("fileLevel", "1");
    }
    return values;
}

void ProgramRun::writeAppIni(const QJsonObject &values)
{
    TestEnvironment::writeFile(installedResources() + "/app.ini", QJsonDocument(values).toJson());
}

void ProgramRun::removeAppIni()
{
    QFile::remove(installedResources() + "/app.ini");
}

ProgramRun::~ProgramRun()
{
    for (const auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

void ProgramRun::setEnvironment(const QString &name, const QString &value)
{
    if (value.isEmpty())
        m_environment.remove(name);
    else
        m_environment.insert(name, value);
}

void ProgramRun::runAsUser(uint uid)
{
    m_uid = uid;
    m_asOtherUser = true;
}

void ProgramRun::passTodaysDeviceTest()
{
    passTodaysDeviceTestIn(dataDir());
}

void ProgramRun::passTodaysDeviceTestIn(const QString &dataDir)
{
    QDir().mkpath(dataDir);
    QSettings state(dataDir + "/devicedheck.ini", QSettings::IniFormat);
    state.setValue("config/startTime", QDate::currentDate().toString("yyyy-MM-dd"));
}

QProcess *ProgramRun::start(const QStringList &arguments)
{
    QDir().mkpath(m_home + "/tmp");
    // A runtime folder is private to its user.
    QDir().mkpath(m_socketDir);
    ::chmod(QFile::encodeName(m_socketDir).constData(), S_IRWXU);
    QString program = m_program;
    QStringList command = arguments;
    if (m_asOtherUser) {
        giveTo(m_home, m_uid);
        if (!m_socketDir.startsWith(m_home + '/'))
            giveTo(m_socketDir, m_uid);
        const QString id = QString::number(m_uid);
        command = QStringList{"--reuid", id, "--regid", id, "--clear-groups", "--", m_program}
                  + arguments;
        program = "setpriv";
    }
    if (m_fileSizeLimit > 0) {
        command = QStringList{QStringLiteral("--fsize=%1").arg(m_fileSizeLimit), "--", program}
                  + command;
        program = "prlimit";
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setProcessChannelMode(m_keepErrors ? QProcess::SeparateChannels
                                                : QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, command);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

bool ProgramRun::finished(QProcess *process, int boundMs)
{
    if (process->state() == QProcess::NotRunning)
        return true;
    QSignalSpy spy(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    return spy.wait(boundMs);
}

QString ProgramRun::errorOutput(QProcess *process)
{
    return QString::fromUtf8(process->readAllStandardError());
}

bool ProgramRun::waitUntilListening() const
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(socketPath()) && timer.elapsed() < kRunBoundMs)
        QTest::qWait(50);
    return QFileInfo::exists(socketPath());
}

QStringList ProgramRun::filesNamed(const QString &root, const QString &pattern)
{
    QStringList found;
    QDirIterator it(root, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

QStringList ProgramRun::clientLogFiles() const
{
    return filesNamed(dataDir() + "/logs", "*ovc_[0-9]*");
}

QString ProgramRun::clientLog() const
{
    return clientLog(QByteArray::fromHex(CipherFixture::keyHex()));
}

QString ProgramRun::clientLog(const QByteArray &key) const
{
    Encryptor cipher;
    cipher.setKey(key);
    cipher.init();
    QString text;
    for (const QString &path : clientLogFiles()) {
        const QByteArray content = TestEnvironment::readFile(path);
        if (!decryptLogRecords(content, cipher, &text))
            text += QString::fromUtf8(content);
    }
    return text;
}

QString ProgramRun::engineLog() const
{
    QString text;
    for (const QString &path : filesNamed(dataDir() + "/sdklog", "*"))
        text += QString::fromUtf8(TestEnvironment::readFile(path));
    return text;
}

bool ProgramRun::exitUploadStarted() const
{
    // Any of the starts: the reporter started at the program's start may
    // record itself after the exit's, when the run was short.
    const auto starts = ReporterRecords(dataDir()).starts();
    return std::any_of(starts.cbegin(), starts.cend(), [](const ReporterRecords::Start &start) {
        return ReporterRecords::flagValue(start.argv, "--desc").startsWith("client_exit_");
    });
}
