#include "downloadmanager.h"

#include "utils/standardpath/standardpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcDownload, "classdesk.download")

namespace {

constexpr int downloadManagerMaxRedirects = 10;

// Redirects are followed up to a bound and never from https down to http:
// past the bound, or on a downgrade, the reply fails with its redirect error.
QNetworkRequest downloadRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(downloadManagerMaxRedirects);
    return request;
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    connect(m_network, &QNetworkAccessManager::finished, this, &DownloadManager::downloadFinished);
    connect(m_network, &QNetworkAccessManager::sslErrors, this, &DownloadManager::handleSslErrors);
}

void DownloadManager::downloadfile(const QString &url, const QString &localPath)
{
    start(QUrl(url, QUrl::TolerantMode), localPath);
}

void DownloadManager::doDownload(const QUrl &url)
{
    start(url, QString());
}

void DownloadManager::start(const QUrl &url, const QString &localPath)
{
    // Each download keeps its own path: two downloads of one URL to two
    // paths must write both files.
    Download download;
    download.urlText = url.toString();
    download.localPath = localPath;
    download.reply = m_network->get(downloadRequest(url));
    m_downloads.append(download);
}

QString DownloadManager::getLocalpath(const QUrl &url) const
{
    const QString urlText = url.toString();
    for (auto it = m_downloads.crbegin(); it != m_downloads.crend(); ++it) {
        if (it->urlText == urlText && !it->localPath.isEmpty())
            return it->localPath;
    }
    return QString();
}

void DownloadManager::removeUrlFromMap(const QUrl &url)
{
    const QString urlText = url.toString();
    for (Download &download : m_downloads) {
        if (download.urlText == urlText)
            download.localPath.clear();
    }
}

QString DownloadManager::downloadFolder()
{
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    return dataFolder + QLatin1String("/download");
}

QString DownloadManager::saveFileName(const QString &urlPath) const
{
    // The name comes from the server: only its last part is used, and only
    // inside our own folder, never "." or "..".
    QString name = getFileName(urlPath);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    const QString base = downloadFolder() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(base))
        return base;
    int suffix = 0;
    while (QFileInfo::exists(base + QLatin1Char('.') + QString::number(suffix)))
        ++suffix;
    return base + QLatin1Char('.') + QString::number(suffix);
}

QString DownloadManager::getFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool DownloadManager::saveToDisk(const QString &path, QIODevice *data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDownload).noquote() << "DownloadManager:Could not open" << path;
        return false;
    }
    const QByteArray body = data->readAll();
    const bool written = file.write(body) == body.size() && file.flush();
    file.close();
    if (written)
        return true;
    qCWarning(lcDownload).noquote() << "DownloadManager:write failed" << path << file.errorString();
    // A partial file is no picture; a device (a full disk's /dev/full) is
    // left alone.
    if (QFileInfo(path).isFile())
        file.remove();
    return false;
}

void DownloadManager::downloadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    QString path;
    for (int i = m_downloads.size() - 1; i >= 0; --i) {
        if (m_downloads.at(i).reply == reply)
            path = m_downloads.takeAt(i).localPath;
    }
    if (path.isEmpty()) {
        QDir().mkpath(downloadFolder());
        path = saveFileName(reply->url().path(QUrl::FullyDecoded));
    }
    const QString filename = getFileName(path);
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcDownload).noquote()
                << "DownloadManager:Download failed" << reply->errorString();
        Q_EMIT finished(filename, false);
        return;
    }
    if (!saveToDisk(path, reply)) {
        qCWarning(lcDownload).noquote() << "DownloadManager:saveToDisk failed" << path;
        Q_EMIT finished(filename, false);
        return;
    }
    Q_EMIT finished(filename, true);
}

void DownloadManager::handleSslErrors(QNetworkReply *, const QList<QSslError> &errors)
{
    // Certificates are verified as usual: the reply then fails with its TLS
    // error and ends as a failed download.
    qCWarning(lcDownload).noquote() << "DownloadManager::handleSslErrors: ";
    QStringList texts;
    for (const QSslError &error : errors)
        texts.append(error.errorString());
    qCWarning(lcDownload).noquote() << "ssl error: " + texts.join(QLatin1String("; "));
}

void DownloadManager::sslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors)
        qCWarning(lcDownload).noquote() << "DownloadManager:sslErrors" << error.errorString();
}
