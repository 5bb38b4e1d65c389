#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

class BigFileDownloadThread;
class BigFileDownloadThreadRunner;

/*
 * Downloads one URL to one local file on a worker thread of its own, writing
 * each chunk to disk as it arrives, so that large files never sit whole in
 * memory. The file appears at its path only when complete: until then an
 * older file of that name stays as it was. One downloader serves one
 * download; exactly one of signal_downloaded and signal_downloadError follows
 * a start, delivered on the downloader's thread, after any number of
 * signal_downloadProgess for the file's own body (not that of a redirect).
 */
class BigFileDownloader : public QObject
{
    Q_OBJECT

public:
    // Codes of signal_downloadError.
    enum Error {
        TransferFailed = 1,  // network, HTTP or TLS failure: the reply's error text; more
                             // than 10 redirects, or one from https to http: a text of ours
        LocalFileFailed = 2, // empty path, or the file cannot be opened or written
        UnsupportedUrl = 3,  // neither http:// nor https:// (https:// only where
                             // plain http is refused): the URL text
    };

    BigFileDownloader(const QString &url, const QString &localFilePath, QObject *parent = nullptr);
    // Stops the worker thread; an unfinished download is abandoned and no
    // signal follows.
    ~BigFileDownloader() override;

    void start();
    // Refuses plain http at the start, for what must come over TLS; a
    // redirect never leads from https down to http anyway. Before start().
    void setPlainHttpAllowed(bool allowed);

    // How long the destructor waits for the worker thread (2000 ms); tests
    // shorten it.
    static void setStopWaitMs(int milliseconds);

Q_SIGNALS:
    void signal_download();
    void signal_downloaded(const QString &localFilePath);
    void signal_downloadError(int error, const QString &errorString);
    // Bytes of the file received so far, and its length (-1 when the server
    // does not say).
    void signal_downloadProgess(qint64 bytesRead, qint64 totalBytes);

private:
    const QString m_url;
    const QString m_localFilePath;
    bool m_plainHttpAllowed = true;
    BigFileDownloadThread *m_thread = nullptr;
    BigFileDownloadThreadRunner *m_runner = nullptr; // owned by m_thread
};

// The worker thread: runs its event loop, then releases the runner's network
// and file on this thread when the loop ends. Owns the runner.
class BigFileDownloadThread : public QThread
{
    Q_OBJECT

public:
    BigFileDownloadThread(std::unique_ptr<BigFileDownloadThreadRunner> runner, QObject *parent);
    ~BigFileDownloadThread() override;

    // For an owner that cannot wait any longer: the thread deletes itself,
    // and the runner with it, once it has ended. A running thread is never
    // destroyed.
    void deleteWhenFinished();

protected:
    void run() override;

private:
    std::unique_ptr<BigFileDownloadThreadRunner> m_runner;
    bool m_deleteWhenFinished = false; // touched on the owner's thread only
};

// The network and file work, on the worker thread only.
class BigFileDownloadThreadRunner : public QObject
{
    Q_OBJECT

public:
    BigFileDownloadThreadRunner(const QString &url, const QString &localFilePath);
    ~BigFileDownloadThreadRunner() override;

Q_SIGNALS:
    void downloaded(const QString &localFilePath);
    void downloadError(int error, const QString &errorString);
    void downloadProgess(qint64 bytesRead, qint64 totalBytes);

public Q_SLOTS:
    void downloadFile();
    void startRequest(const QUrl &url);
    void onReadReady();
    void onDownloadProgess(qint64 bytesRead, qint64 totalBytes);
    void onReadFinished();
    void release();

private:
    bool openLocalFile();
    bool writeAvailable(QNetworkReply *reply);
    void followRedirect(const QUrl &target);
    void dropReply();
    void finishWithError(int error, const QString &errorString);

    const QString m_urlText;
    const QString m_localFilePath;
    QUrl m_url; // the current one, after the redirects followed so far
    int m_redirects = 0;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply *m_reply = nullptr; // owned by m_network
    std::unique_ptr<QSaveFile> m_file;
};
