#pragma once

#include <QString>

// Where the system keeps its files. Stateless; callable from any thread.
class StandardPath
{
public:
    // The per-application data folder, without a trailing "/"; created (one
    // level) when missing. The path is written also when creating fails.
    static bool getAppDataDir(QString &path);
    // "Resources" beside the executable's folder, without a trailing "/".
    static QString getResourcePath();
};
