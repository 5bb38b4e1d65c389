#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// The occasion of a log collection.
enum eLogReportTime {
    eLogReportTime_Start = 0,
    eLogReportTime_LeaveRoom = 1,
    eLogReportTime_Exit = 2,
    eLogReportTime_ReporterCrash = 4,
    eLogReportTime_Help = 5,
    eLogReportTime_UpdatePara = 6,
};

/*
 * Gathers every log the client, its engines and its recorder programs wrote
 * into a fresh batch folder under "logs/zip/" of the data folder, each file
 * renamed with a prefix that tells its origin. Copies, or moves on exit.
 * GUI thread; the logs may still be open for writing by their owners.
 */
class AppFileCollector
{
public:
    // Makes a batch folder (batchDir, ending in "/") and fills it; root is
    // the data folder when empty. False only when a folder cannot be made.
    // A batch left empty is deleted again, and batchDir still names it.
    static bool moveLogFilesToUploadPath(eLogReportTime time,
                                         QString &batchDir,
                                         const QString &root,
                                         bool isExit);
    // The local time as "yyyyMMddhhmmss", "_" and a process-wide counter
    // from 1, so two batches made in one second still differ.
    static QString generateSubDirName();
    // Copies each file to destDir + prefix + its name, never overwriting;
    // removes a source only after its copy succeeded and when asked to.
    // True when every copy succeeded.
    static bool moveFileInner(const QString &destDir,
                              QList<QFileInfo> &files,
                              const QString &prefix,
                              bool deleteSource);
    // root (the data folder when empty) + "/logs/" + the upload-info file name.
    static QString getLogInfoFilePath(const QString &root, bool withPrefix);
    // "ovc_uploadinfo.txt", or its name inside a batch, "log_ovc_uploadinfo.txt".
    static QString getLogInfoFileName(bool withPrefix);
    static void addPrefix(QString &name, const QString &prefix);
};
