#include "appfilecollector.h"

#include "report/modules/reportcommonlog.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCollector, "classdesk.logupload")

namespace {

const char kCollectedPrefix[] = "log_";

// One step of the collection: a folder below the root, its name filters
// (each a listing of its own, appended in order) and what to do with it.
// The Qx recorder's own logs (deleted always) are removed on every occasion.
struct CollectionStep
{
    const char *folder;
    QList<QStringList> listings;
    const char *tag; // after "log_"
    bool deleteAlways;
    const char *debugText; // may be empty
    const char *reportText;
};

const QList<CollectionStep> &collectionSteps()
{
    // clang-format off
    static const QList<CollectionStep> steps = {
        // folder        name filters             tag           delete always
        //     debug text on failure, report text on failure
        {"/logs/",       {{"ovc_*.txt"}},         "",           false,
             "", "move-main-log-file-failed"},
        {"/zegolog/",    {{"zego*.txt"}},         "",           false,
             "upload logfile error:move zego log file failed", "move-zego-log-file-failed"},
        {"/OBS/logs/",   {{"*.log"}},             "_obs_",      false,
             "upload logfile error:move obs log file failed", "move-obs-log-file-failed"},
        {"/agoralog/",   {{"*log*.txt"}},         "_agora_",    false,
             "upload logfile error:move agora log file failed", "move-agora-log-file-failed"},
        {"/qxlog/",      {{"*log*"}},             "_qx_",       false,
             "", "move-qx-log-file-failed"},
        {"/vekrtclog/",  {{"*log*"}},             "_rtc_",      false,
             "upload logfile error:move rtc log file failed", "move-rtc-log-file-failed"},
        {"/qxreclog/",   {{"*.txt"}, {"*log"}},   "_qxrec",     true,
             "upload logfile error:move qx rec log file failed", "move-qx-rec-log-file-failed"},
        {"/zegoreclog/", {{"*.txt"}},             "_zegorec_",  false,
             "", "move-zegorec-log-file-failed"},
        {"/trtclog/",    {{"*.xlog"}},            "_trtc_",     false,
             "upload logfile error:move trtc log file failed", "move-trtc-log-file-failed"},
        {"/trtcreclog/", {{"*.txt"}},             "_trtc_rec_", false,
             "upload logfile error:move trtc-rec log file failed", "move-trtc-rec-log-file-failed"},
        {"/trtcreclog/", {{"*.xlog"}},            "_trtc_rec_", false,
             "upload logfile error:move trtc-rec-sdk log file failed",
             "move-trtc-rec-sdk-log-file-failed"},
        {"/sdklog/",     {{"*.log"}},             "_sdk_",      false,
             "upload logfile error:move sdk log file failed", "move-sdk-log-file-failed"},
    };
    // clang-format on
    return steps;
}

QList<QFileInfo> listStepFiles(const QString &folder, const QList<QStringList> &listings)
{
    QList<QFileInfo> files;
    const QDir dir(folder);
    for (const QStringList &filters : listings)
        files += dir.entryInfoList(filters, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    return files;
}

void reportFailure(const QString &text)
{
    qCDebug(lcCollector).noquote() << text;
    ReportCommonLog::info(text);
}

QString dataFolderOr(const QString &root)
{
    if (!root.isEmpty())
        return root;
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    return dataFolder;
}

int g_batchCounter = 1;

} // namespace

bool AppFileCollector::moveLogFilesToUploadPath(eLogReportTime,
                                                QString &batchDir,
                                                const QString &root,
                                                bool isExit)
{
    const QString base = dataFolderOr(root);
    // The client log makes "logs/" at start; a first collection makes it too.
    if (!CheckAndMakeDir(base + QLatin1String("/logs/"))
        || !CheckAndMakeDir(base + QLatin1String("/logs/zip/"))) {
        reportFailure(QStringLiteral("log-upload-logfile-error:make-zip-dir-failed"));
        return false;
    }
    batchDir = base + QLatin1String("/logs/zip/") + generateSubDirName() + QLatin1Char('/');
    if (!CheckAndMakeDir(batchDir)) {
        reportFailure(QStringLiteral("log-upload-logfile-error:make-sub-dir-failed"));
        return false;
    }

    for (const CollectionStep &step : collectionSteps()) {
        QList<QFileInfo> files = listStepFiles(base + QLatin1String(step.folder), step.listings);
        const QString prefix = QLatin1String(kCollectedPrefix) + QLatin1String(step.tag);
        if (moveFileInner(batchDir, files, prefix, isExit || step.deleteAlways))
            continue;
        if (*step.debugText)
            qCDebug(lcCollector) << step.debugText;
        ReportCommonLog::info(QLatin1String(step.reportText));
    }

    if (isDirEmpty(batchDir, true))
        deleteDir(batchDir);
    return true;
}

QString AppFileCollector::generateSubDirName()
{
    return getCurrentTimeStr() + QLatin1Char('_') + QString::number(g_batchCounter++);
}

bool AppFileCollector::moveFileInner(const QString &destDir,
                                     QList<QFileInfo> &files,
                                     const QString &prefix,
                                     bool deleteSource)
{
    if (destDir.isEmpty())
        return false;
    bool allCopied = true;
    for (const QFileInfo &file : qAsConst(files)) {
        QString name = file.fileName();
        addPrefix(name, prefix);
        // A file that goes anyway is renamed, not copied: at exit the user
        // waits for the collection, and a log still being written keeps
        // its last lines in the batch.
        const bool collected
                = deleteSource ? QFile::rename(file.absoluteFilePath(), destDir + name)
                               : copyFileToPath(file.absoluteFilePath(), destDir + name, false);
        if (!collected)
            allCopied = false;
    }
    return allCopied;
}

QString AppFileCollector::getLogInfoFilePath(const QString &root, bool withPrefix)
{
    return dataFolderOr(root) + QLatin1String("/logs/") + getLogInfoFileName(withPrefix);
}

QString AppFileCollector::getLogInfoFileName(bool withPrefix)
{
    QString name = QStringLiteral("ovc_uploadinfo.txt");
    if (withPrefix)
        addPrefix(name, QLatin1String(kCollectedPrefix));
    return name;
}

void AppFileCollector::addPrefix(QString &name, const QString &prefix)
{
    name.prepend(prefix);
}
