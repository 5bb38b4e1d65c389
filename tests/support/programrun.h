#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/*
 * One start of the built program with a home of its own: its configuration,
 * data, cache, temporary and socket folders lie under one fresh folder. Runs
 * that share a socket folder find each other's instance.
 */
class ProgramRun
{
public:
    // Generous bound for a child on a loaded machine; never what a test measures.
    static constexpr int kRunBoundMs = 90000;

    ProgramRun(const QString &programPath, const QString &home, const QString &socketDir = {});
    ~ProgramRun();

    // Installs the built program (CLASSDESK_PROGRAM) for this run of the
    // test, in the run's folder: the reporter program beside it, the test's
    // cipher key and what the build put in the test's Resources and
    // Frameworks linked into its own. Two runs of one test at once (a second
    // ctest beside CI) then never read each other's "app.ini". Returns the
    // program's path there.
    static QString installForRun();
    // The Resources folder of the run's installation, where writeAppIni writes.
    static QString installedResources();
    // A run of the program in a fresh home ("run<n>" under the test's root).
    static std::unique_ptr<ProgramRun> inFreshHome(const QString &programPath,
                                                   const QString &socketDir = {});
    // The "app.ini" of an installation whose servers are at the address. A
    // test installation writes a plain client log, line by line; a product
    // installation an encrypted one.
    static QJsonObject
    installation(const QString &startMode, const QString &serverUrl, bool encryptedLog);
    static void writeAppIni(const QJsonObject &values);
    static void removeAppIni();

    QString home() const { return m_home; }
    QString configDir() const { return m_home + "/config/" + m_applicationName; }
    QString dataDir() const { return m_home + "/data/" + m_applicationName; }
    // The client names its folders by the name it was started under: the
    // simulated student's program, a link to it, keeps folders of its own.
    void setApplicationName(const QString &name) { m_applicationName = name; }
    QString socketDir() const { return m_socketDir; }
    QString socketPath() const { return m_socketDir + "/classdesk"; }

    // Started runs see these variables changed (an empty value removes one).
    void setEnvironment(const QString &name, const QString &value);
    // Started runs run as this user (by id), through setpriv; needs root.
    void runAsUser(uint uid);
    // Standard error is kept for errorOutput() instead of passed on.
    void keepErrorOutput() { m_keepErrors = true; }
    // Started runs run under this file-size limit (prlimit --fsize).
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

    QProcess *start(const QStringList &arguments = {});
    // The user of this home passed today's device test: joining a class
    // offers no test window, which would hold the class behind it until
    // the user closes it.
    void passTodaysDeviceTest();
    // The same for a client whose data folder is dataDir (one this class did
    // not start).
    static void passTodaysDeviceTestIn(const QString &dataDir);

    // Waits without blocking the test's own event loop: the loopback server
    // must answer the child meanwhile.
    static bool finished(QProcess *process, int boundMs = kRunBoundMs);
    // What the process wrote to standard error so far (keepErrorOutput()).
    static QString errorOutput(QProcess *process);

    // The first instance listens once its start-up reaches the single-instance
    // check; a termination signal from then on ends it through the shut-down.
    bool waitUntilListening() const;

    // Client logs in "logs/" and, once an exit upload collected them, under
    // their "log_" name in the upload batch.
    QStringList clientLogFiles() const;
    // The text of every client log this home holds, encrypted (with the
    // test's key, or the given one) or not.
    QString clientLog() const;
    QString clientLog(const QByteArray &key) const;
    // The media-engine log of a running program.
    QString engineLog() const;
    // The exit listener's last step: the reporter started for the exit upload.
    bool exitUploadStarted() const;

    static QStringList filesNamed(const QString &root, const QString &pattern);

private:
    QString m_program;
    QString m_applicationName = QStringLiteral("classdesk");
    QString m_home;
    QString m_socketDir;
    QProcessEnvironment m_environment;
    uint m_uid = 0;
    bool m_asOtherUser = false;
    bool m_keepErrors = false;
    qint64 m_fileSizeLimit = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
