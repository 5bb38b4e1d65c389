#pragma once

#include <QString>

/*
 * Where the system keeps its files. Stateless; callable from any thread.
 */
class StandardPath
{
public:
    // The per-application data folder (no trailing "/"), created one level
    // deep when missing; out is set also when that fails.
    static bool getAppDataDir(QString &path);
};
