#pragma once

#include <QString>
#include <QVector>

/*
 * Process helpers beside machelper. Static functions without state, run on the
 * caller's thread.
 */
class ns_winutility
{
public:
    // Ids of this user's other processes whose short command name is exactly
    // name, newest first; never this process.
    static QVector<int> GetProcessIdsByName(const QString &name);
    // As GetProcessIdsByName with the application's name.
    static QVector<int> GetMainProcessId();
    static bool IsThisProcRunning() { return false; }
    static bool SetProcessRuningInProgress(bool) { return true; }
    static bool isNetWorkConnect() { return true; }
};
