#pragma once

#include <QObject>
#include <QString>

class BigFileDownloader;

/*
 * One file of the offline courseware, fetched on a worker thread of its own
 * (a BigFileDownloader: streamed to disk, redirects followed, at most 10 and
 * never from https down to http). The file appears at its local path only
 * once it is whole. Every signal carries the URL given here, also after a
 * redirect, and is emitted on the thread that owns this object.
 *
 * The pages fetched this way run in the offline windows, so only https is
 * fetched; plain http only from this machine (a local class server).
 *
 * Created, started once and deleted by its owner; deleting it mid-transfer
 * abandons the download and leaves nothing at the local path.
 */
class SmallBlackBoardFileDownloader : public QObject
{
    Q_OBJECT

public:
    // Codes of signal_downloadError, as BigFileDownloader gives them.
    enum Error {
        TransferFailed = 1,  // the reply's error text
        LocalFileFailed = 2, // the empty path, or "failed to open local file"
        UnsupportedUrl = 3,  // the URL: neither https:// nor http:// of this machine
    };

    SmallBlackBoardFileDownloader(const QString &url,
                                  const QString &localFilePath,
                                  QObject *parent = nullptr);
    ~SmallBlackBoardFileDownloader() override;

    // Starts the download; nothing once it has started. A start refused by
    // its checks reports at once, before returning, and may be tried again.
    void start();
    QString getUrl() const;

Q_SIGNALS:
    void signal_downloaded(const QString &url, const QString &localFilePath);
    void signal_downloadError(const QString &url, int error, const QString &errorString);
    void signal_downloadProgess(const QString &url, qint64 bytesRead, qint64 totalBytes);

private:
    const QString m_url;
    BigFileDownloader *m_transfer = nullptr; // child
};
