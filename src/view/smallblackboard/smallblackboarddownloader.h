#pragma once

#include "utils/safesingleton.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class APICallBack;
class SmallBlackBoardFileDownloader;

// One file waiting in the downloader's list.
struct SmallBlackBoardDownloadItem
{
    // 2 to 5: a part of the common web bundle; 6: a courseware package.
    int type = 0;
    QString name; // the courseware's; empty for a bundle part
    QString key;  // the courseware's folder under "static"; empty for a bundle part
    QString version;
    QString url;
    QString updatetime; // milliseconds since the epoch, decimal
    QString size;       // bytes, decimal
    bool done = false;
    int failures = 0;
};

/*
 * Keeps the local copy behind the offline courseware windows: the common web
 * bundle (up to four parts, listed by the business server) and the
 * courseware packages the start page asks for. Files are fetched one at a
 * time, each up to three attempts, checked against the size the list gave,
 * unpacked into "<content folder>/localserver/static" and recorded in
 * "smallblackboard.json" in the record folder; every step is reported by a
 * signal under the item's step name.
 *
 * Files: "<content>/<md5 of url>.<suffix>" while it is fetched (it appears
 * only once whole), "<content>/s_<md5 of url>.<suffix>" once complete and not
 * yet unpacked.
 *
 * GUI thread: created there by the offline courseware manager, which calls
 * setPath at once. The transfers run on worker threads and come back queued;
 * the unpacking runs on the GUI thread.
 */
class SmallBlackBoardDownloader : public QObject,
                                  public ns_utils::SafeSingleton<SmallBlackBoardDownloader>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<SmallBlackBoardDownloader>;

public:
    ~SmallBlackBoardDownloader() override;

    // The record folder: reads its record and settles the content folder.
    void setPath(QString folder);
    // The content folder.
    QString getPath() const;
    void saveData();
    // For the next list request: the URL is host + path; the token goes in
    // the "Authorization" header as it is.
    void setCommonData(const QString &host, const QString &path, const QString &token);
    // Asks for the bundle's list, unless a list request or a download is
    // under way.
    void start();
    // Queues a courseware package and starts fetching when nothing else is.
    void addDownCourseware(const QString &name,
                           const QString &url,
                           const QString &version,
                           const QString &updatetime,
                           const QString &size);
    // Ends all downloading; the flag only goes to the log.
    void stop(bool clear);
    // The stored update time of the courseware under that key, "0" when
    // there is none or its folder is gone.
    QString getCoursewareLastUpdateTime(QString key);
    // Deletes the courseware packages recorded more than 30 days ago.
    void clearOldCourseware();

    void getCommWeb();
    void beginDownLoadFile();
    QString getStepName(int index) const;
    bool updatefileTtime(int index);
    int dodownloadProgess();
    static QString transformSpeed(double value);
    // The parts of the bundle's list answer that are newer than the record
    // has them, in list order; nothing when the answer is no list.
    static std::optional<QList<SmallBlackBoardDownloadItem>>
    newerListedParts(const QString &body, const QJsonObject &record);
    void clearDownLoadState();

    SmallBlackBoardFileDownloader *downloader() const { return m_fileDownloader.get(); }
    void destroyDownloader();

    // Tests: every time-out and interval runs at this fraction of its length
    // (1: as in the program), and "now" comes from the clock given (null:
    // the system's, milliseconds since the epoch).
    static void setTimeScale(double scale);
    void setClock(std::function<qint64()> nowMs);

Q_SIGNALS:
    void signal_isNewest();
    void signal_getFileListFail();
    void signal_downLoadBegin();
    void signal_downLoaded();
    void signal_fileDownLoadTimeOut(const QString &strName);
    void signal_fileDownLoadBegin(const QString &strName);
    void signal_fileDownloadProgess(const QString &strName,
                                    const QString &strSpeed,
                                    const QString &strPercentage);
    void signal_fileDownLoadSuc(const QString &strName);
    void signal_fileDownLoadFail(const QString &strName, int code, const QString &errorString);
    void signal_unZipfileBegin(const QString &strName);
    // Declared for the page's script; the unpacking reports no progress.
    void signal_unZipfileProgess(const QString &strName, const QString &, const QString &);
    void signal_unZipfileSuc(const QString &strName);
    void signal_unZipfileFail(const QString &strName, int code, const QString &errorString);

public Q_SLOTS:
    void slot_getFinished(const QString &tag, const QString &body);
    void slot_getFinishedFail(const QString &tag, const QString &error);
    void downloadFile(const QString &strUrl, const QString &strSzie);
    void onFileDownloaded(const QString &url, const QString &localFilePath);
    void onFileDownloadError(const QString &url, int code, const QString &errorString);
    void slot_downloadProgess(const QString &url, qint64 received, qint64 total);
    void slot_timeout();
    void slot_timeroutStop();

private:
    SmallBlackBoardDownloader();

    void connectDownloader();
    int indexOfUrl(const QString &url) const;
    void endListing();
    // Whether a fetched file has the size the list or the page gave.
    bool hasExpectedSize(const QString &path, const QString &size) const;
    void unpack(int index, const QString &archivePath);
    QString staticFolder() const;
    void removeRecordEntry(const QString &key);
    qint64 nowMs() const;
    static int scaledMs(int milliseconds);

    // A child, replaced by each download; its queued signals may still wait.
    std::unique_ptr<SmallBlackBoardFileDownloader> m_fileDownloader;
    bool m_running = false;
    // The list request is out: its answer is awaited.
    bool m_listing = false;
    QPointer<APICallBack> m_listCallback;
    QString m_contentFolder;
    QString m_recordFilePath;
    QString m_host;
    QString m_listPath;
    QString m_token;
    QString m_currentUrl;
    int m_currentIndex = -1;
    QJsonObject m_record;
    QList<SmallBlackBoardDownloadItem> m_pending;
    QMap<qint64, qint64> m_progressSamples; // time (ms since the epoch) -> bytes received
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = 0;
    QTimer m_speedTimer;
    QTimer m_stallTimer;
    // Counts file downloaders, so that what an earlier one still had on the
    // way is known and dropped.
    quint64 m_downloadSerial = 0;
    std::function<qint64()> m_clock;
};
