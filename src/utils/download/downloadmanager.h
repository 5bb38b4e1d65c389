#pragma once

#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

/*
 * Downloads small files (pictures) to paths the caller names, one finished()
 * per download. Each body is taken whole into memory when its transfer ends,
 * so large files belong to BigFileDownloader. Lives and works on the thread
 * that created it.
 */
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);

    void downloadfile(const QString &url, const QString &localPath);
    // A download without a named path: it is saved under saveFileName().
    void doDownload(const QUrl &url);

    // The path named for the latest download of this URL still in flight.
    QString getLocalpath(const QUrl &url) const;
    // Downloads of this URL still in flight fall back to saveFileName().
    void removeUrlFromMap(const QUrl &url);

    // A free path in the download folder named after the last part of the
    // URL path ("download" when there is none): name, name.0, name.1 ...
    QString saveFileName(const QString &urlPath) const;
    static QString getFileName(const QString &path);
    bool saveToDisk(const QString &path, QIODevice *data);

    // The folder of downloads without a named path: "download" in the
    // application data folder, created when first needed.
    static QString downloadFolder();

Q_SIGNALS:
    // filename: the file-name part of the path written, or that would have been.
    void finished(const QString &filename, bool success);

public Q_SLOTS:
    void downloadFinished(QNetworkReply *reply);
    void handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void sslErrors(const QList<QSslError> &errors);

private:
    struct Download
    {
        QNetworkReply *reply = nullptr;
        QString urlText;
        QString localPath; // empty: saveFileName() names the file
    };

    void start(const QUrl &url, const QString &localPath);

    QNetworkAccessManager *m_network;
    QList<Download> m_downloads; // in flight, in the order they started
};
