#pragma once

#include <QString>

/*
 * Where the program keeps its files. Stateless; every operation may be called
 * from any thread. Whether a path ends with "/" differs by operation (callers
 * append their names directly): the data folder has none, the temporary and
 * picture folders have one.
 */
class StandardPath
{
public:
    StandardPath() = default;
    ~StandardPath() = default;

    // The data folder (DataLocation), created (one level) when missing; not
    // the configuration folder of the free getAppDataDir().
    static bool getAppDataDir(QString &path);
    // The data folder + "/" + name, created with all missing parents.
    static bool getAppDataSubDir(const QString &name, QString &path);
    // The data folder + "/"; empty when it cannot be created.
    static bool getOurTempPath(QString &path);
    // The user's picture folder in the cache + "/picture/", private to the
    // user (0700); empty when no such folder can be had.
    static bool getCachedPicturePath(QString &path);
    // The desktop + "/"; true when it exists. Creates nothing.
    static bool getDesktopPath(QString &path);
    static QString getDesktopPath();
    static QString getDesktop();
    // "<exe folder>/../Resources", spelled without "..".
    static QString getResourcePath();
    // The shared cache location + "/".
    static QString getWebCachePath();
};
