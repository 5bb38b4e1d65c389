#pragma once

#include <QString>
#include <QStringList>

// The "command" of the last launch URL whose "starttype" was 1, for the start
// page to read back. GUI thread.
extern QString g_ChargingClassroomInfo;

/*
 * Where the values of a launch URL go. The start-up path writes them into the
 * application context; a test or a fuzz target can read URLs into a target of
 * its own, without the context and its business server.
 */
class LaunchTarget
{
public:
    virtual ~LaunchTarget() = default;

    // The parameter "scheme": when not empty, one more accepted scheme.
    virtual QString schemeParameter() const = 0;
    // Tells the user that the page speaks a newer launch protocol; returns
    // once the user has been told.
    virtual void refuseVersion() = 0;
    virtual void setAppId(const QString &appId) = 0;
    virtual void setUsign(const QString &usign) = 0;
    // Each takes the decoded record; false when it gave no user or class.
    virtual bool setUser(const QString &record) = 0;
    virtual bool setClass(const QString &record) = 0;
};

/*
 * Reads a launch URL into the application context: the scheme test, then the
 * query keys "version", "starttype" (with "command"), "app", "usign",
 * "encodedata", "user" and "class", in that order. A failed URL keeps what it
 * wrote before failing (application id, signature, the user).
 *
 * Holds no state: make one on the stack. GUI thread; setting the user and the
 * class waits on the business server and processes events meanwhile.
 *
 * The query carries the user's token and signature: no log line holds it.
 */
class CommandLineParser
{
public:
    // The start-up entry, with the program's arguments (its path first).
    // Outside the "web" start mode it refuses; without a URL argument it
    // switches the start mode to "isolated".
    bool parse(const QStringList &arguments);
    // Parses the first argument after the program's path.
    bool parseCommandLineDirectFromWeb(const QStringList &arguments);
    bool parseInfoFromUrl(const QString &url);

    // parseInfoFromUrl() into any target; it logs the same lines.
    static bool readLaunchUrl(const QString &url, LaunchTarget &target);

    // Blanks the query of the launch URL (the first argument after the
    // program's path) in the process's own argument memory, so that other
    // local users (ps, /proc/PID/cmdline) see the URL without the user's
    // credentials. Call it once the arguments have been read: from then on
    // QCoreApplication::arguments() gives the URL without its query too.
    static void hideLaunchQuery(int argc, char **argv);
};
