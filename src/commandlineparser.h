#pragma once

#include <QString>
#include <QStringList>

// The "command" of the last launch URL whose "starttype" was 1, for the start
// page to read back. GUI thread.
extern QString g_ChargingClassroomInfo;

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
};
