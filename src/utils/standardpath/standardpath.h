#pragma once

#include <QString>

// Where the program keeps its files.
class StandardPath
{
public:
    // The per-application data folder, without a trailing "/"; created (one
    // level) when missing. The path is written also when creating fails.
    static bool getAppDataDir(QString &path);
};
