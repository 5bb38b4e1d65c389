#pragma once

#include <QString>

// Where the system keeps its files.
class StandardPath
{
public:
    // The per-application data folder, without a trailing "/". Creates it
    // (one level) when missing; false when that fails.
    static bool getAppDataDir(QString &path);
};
