#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QThread;

// How caching one courseware ended; the task's result and the manager's
// answer to a caching request carry the same values.
enum eWebPPTCacheError {
    eCacheNoError = 0,
    eCacheManifestError = 1,
    eCacheDownloadError = 2,
    eCacheAlreadyCached = 3,
    eCacheUnzipError = 4,
    eCacheMD5CheckError = 5,
    eCachePathError = 6,
    eCacheWriteDoneFileError = 9,
    eCacheInProcess = 10,
    eCacheDiskSpaceNotEnough = 11,
};
Q_DECLARE_METATYPE(eWebPPTCacheError)

class WebPPTCacheTaskBackend;

/*
 * Caches one web courseware: fetches its manifest when no package URL was
 * given, downloads the zip package into the courseware's cache folder,
 * checks it against the manifest's digest, unpacks it, finds the index page
 * among the unpacked files and writes the "done" record that later runs read
 * back. Progress and the final result go to WebPPTCacheManager by task id.
 *
 * A state machine on the GUI thread: each step runs in its own pass of the
 * event loop (a queued signal_NextStatus). The network and disk work runs on
 * a low-priority worker thread of the task's own, in a WebPPTCacheTaskBackend,
 * which answers through queued signals. Owned by the manager.
 */
class WebPPTCacheTask : public QObject
{
    Q_OBJECT

public:
    enum CacheTaskStatus {
        eStatusInit = 0,
        eStatusFetchManifest = 1,
        eStatusDownloadPackage = 2,
        eStatusMD5Check = 3,
        eStatusUnzipPackage = 4,
        eStatusWriteDoneFile = 5,
        eStatusNotifyTaskResult = 6,
    };

    WebPPTCacheTask(int taskId,
                    const QString &remoteDirPath,
                    const QString &packageUrl,
                    const QString &docFileName,
                    const QString &docName,
                    const QString &localRootDir);
    ~WebPPTCacheTask() override;

    // Runs the step of the current status; the creator calls it once.
    void doTask();
    // Ends the worker thread, waiting for it up to 5000 ms; the task reports
    // nothing more.
    void stopTask();
    void runNextStatus(CacheTaskStatus status);
    void doNotifyTaskProgress();
    static int caculateTotalPercent(int manifestPercent, int packagePercent, int unzipPercent);

    int taskId() const { return m_taskId; }
    CacheTaskStatus status() const { return m_status; }
    eWebPPTCacheError error() const { return m_error; }
    int percent() const { return m_percent; }
    QString packageUrl() const { return m_packageUrl; }

    // Remote directory + "/" + index file name.
    QString pptPath() const;
    QString pptDirPath() const;
    // The local folder of the index page; empty until the write step.
    QString pptLocalDirPath() const;
    QString localIndexPagePath() const;
    QString localRootDir() const;
    QString getDoneFilePath() const;

    void updateLocalDocDirPath();
    void writeDoneFileContent();

Q_SIGNALS:
    void signal_NextStatus();
    void signal_io_fetchmanifest(QString url);
    void signal_io_downloadpackage(QString packageFullPath,
                                   QString localDirPath,
                                   QString packageLocalPath,
                                   QString doneFilePath);
    void signal_io_checkPackageMD5(QString packageLocalPath, QString expectedMD5);
    void
    signal_io_unzipPackage(QString packageLocalPath, QString localDirPath, QString docFileName);

public Q_SLOTS:
    void slot_onNextStatus();
    void slot_ui_onFetchManifestProgress(int progress);
    void slot_ui_onFetchManifestFinished(eWebPPTCacheError error, QByteArray manifestData);
    void slot_ui_onDownloadPackageProgress(int progress);
    void slot_ui_onDownloadPackageFinished(eWebPPTCacheError error);
    void slot_ui_onPackageMD5Checked(eWebPPTCacheError error);
    void slot_ui_onUnzipPackageDone(eWebPPTCacheError error, QString docIndexPagePath);

private:
    void doInit();
    void doFetchManifest();
    void doDownloadPackage();
    void doMD5Check();
    void doUnzipPackage();
    void doWriteDoneFile();
    void doNotifyTaskResult();
    void setPercent(int percent);
    bool isStopped() const { return m_cancel->load(); }

    const int m_taskId;
    const QString m_remoteDirPath;
    const QString m_docFileName;
    QString m_packageUrl;
    const QString m_localRootDir;
    QString m_localDocDirPath;
    QString m_unzipIndexPagePath;
    const QString m_docName;
    QString m_packageMD5;
    QString m_packageLocalPath;
    CacheTaskStatus m_status = eStatusInit;
    eWebPPTCacheError m_error = eCacheNoError;
    int m_percent = 0;
    QPointer<QThread> m_thread;
    QPointer<WebPPTCacheTaskBackend> m_backend;
    // Stops an unpacking under way when the task is stopped; shared with the
    // backend, which may outlive the task by the end of its thread.
    std::shared_ptr<std::atomic_bool> m_cancel;
};

/*
 * The task's network and disk work, on the task's worker thread: one plain
 * GET each for the manifest and the package (http and https only, at most 10
 * redirects and never from https down to http, a stall ends the transfer),
 * the package streamed to disk as it comes, its digest, and the safe
 * unpacking. Answers the task only through its signals.
 */
class WebPPTCacheTaskBackend : public QObject
{
    Q_OBJECT

public:
    explicit WebPPTCacheTaskBackend(QObject *parent = nullptr);
    ~WebPPTCacheTaskBackend() override;

    // The manifest is a small JSON text: a larger answer is not one.
    static constexpr qint64 kMaxManifestBytes = 1024 * 1024;

    void setCancelFlag(std::shared_ptr<const std::atomic_bool> cancel);

    static int caculatePercent(qint64 received, qint64 total);
    // A file of the backend's, open for writing; null when it cannot be.
    std::unique_ptr<QFile> openFileForWrite(const QString &path);
    static QString getDocIndexPageWhenExtract(const QStringList &files,
                                              const QString &indexFileName);
    // How long a transfer may go without a byte before it fails (30 s); tests
    // shorten it.
    static void setTransferTimeoutMs(int milliseconds);

Q_SIGNALS:
    void signal_ui_manifestDownloadDone(eWebPPTCacheError error, QByteArray manifest);
    void signal_ui_manifestDownloadProgress(int progress);
    void signal_ui_packageDownloadDone(eWebPPTCacheError error);
    void signal_ui_packageDownloadProgress(int progress);
    void signal_ui_packageMD5Checked(eWebPPTCacheError error);
    void signal_ui_unzipPackageDone(eWebPPTCacheError error, QString docIndexPagePath);

public Q_SLOTS:
    void slot_io_fetchmanifest(QString url);
    void slot_io_downloadpackage(QString packageFullPath,
                                 QString localDirPath,
                                 QString packageLocalPath,
                                 QString doneFilePath);
    void slot_io_checkPackageMD5(QString packageLocalPath, QString expectedMD5);
    void slot_io_unzipPackage(QString packageLocalPath, QString localDirPath, QString docFileName);

    void slot_io_p_onFetchManifestDataReceived();
    void slot_io_p_onFetchManifestRequestError(QNetworkReply::NetworkError error);
    void slot_io_p_onFetchManifestFinished();
    void slot_io_p_onFetchManifestProcess(qlonglong bytesReceived, qlonglong bytesTotal);
    void slot_io_p_onDownloadPackageDataReceived();
    void slot_io_p_onDownloadPackageRequestError(QNetworkReply::NetworkError error);
    void slot_io_p_onDownloadPackageFinished();
    void slot_io_p_onDownloadPackageProcess(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    // A GET on a network access manager of its own; null for a URL that is
    // neither http nor https.
    QNetworkReply *get(const QString &url);
    // The four slots that follow one request, manifest or package.
    struct ReplySlots
    {
        void (WebPPTCacheTaskBackend::*dataReceived)();
        void (WebPPTCacheTaskBackend::*requestError)(QNetworkReply::NetworkError);
        void (WebPPTCacheTaskBackend::*finished)();
        void (WebPPTCacheTaskBackend::*progress)(qlonglong, qlonglong);
    };
    void watchReply(QNetworkReply *reply, const ReplySlots &replySlots);

    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_manifestReply;
    QByteArray m_manifestData;
    bool m_manifestTooLarge = false;
    QPointer<QNetworkReply> m_packageReply;
    std::unique_ptr<QFile> m_packageFile;
    std::shared_ptr<const std::atomic_bool> m_cancel;
};
