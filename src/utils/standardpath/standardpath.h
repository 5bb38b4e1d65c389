#pragma once

#include <QString>

// Where the program keeps its files.
class StandardPath
{
public:
    // The per-application data folder (no trailing "/"), created one level deep
    // when missing; false when it cannot be.
    static bool getAppDataDir(QString &path);
    // The bundle's resource folder: "<exe folder>/../Resources", no trailing "/".
    static QString getResourcePath();
};
