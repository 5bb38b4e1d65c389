#include "bigfiledownloader.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcBigDownload, "classdesk.download")

namespace {

int s_stopWaitMs = 2000;
constexpr qint64 readBufferBytes = 1024 * 1024;
constexpr int maxRedirects = 10;

const char openFailedText[] = "failed to open local file";
const char writeFailedText[] = "failed to write local file";
const char tooManyRedirectsText[] = "too many redirects";
const char insecureRedirectText[] = "redirect to a less secure address refused";

bool isHttpUrl(const QString &url, bool plainHttpAllowed)
{
    return (plainHttpAllowed && url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
           || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// https may lead anywhere on http(s) but never down to plain http; no
// redirect leads to another scheme (a local file, say).
bool isSafeRedirect(const QUrl &from, const QUrl &to)
{
    const QString target = to.scheme().toLower();
    return target == QLatin1String("https")
           || (target == QLatin1String("http") && from.scheme().toLower() == QLatin1String("http"));
}

bool isSuccess(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

BigFileDownloader::BigFileDownloader(const QString &url,
                                     const QString &localFilePath,
                                     QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_localFilePath(localFilePath)
{}

BigFileDownloader::~BigFileDownloader()
{
    qCInfo(lcBigDownload) << "BigFileDownloader::~BigFileDownloader";
    if (!m_thread)
        return;
    // Results still on their way are dropped with this object: none is
    // delivered once destruction has begun.
    disconnect(m_runner, nullptr, this, nullptr);
    m_thread->quit();
    if (m_thread->wait(s_stopWaitMs)) {
        qCInfo(lcBigDownload) << "BigFileDownloader:: download thread stopped";
        return; // the thread, a child, goes with this object and takes the runner along
    }
    qCWarning(lcBigDownload) << "BigFileDownloader:: download thread still running, released later";
    m_thread->setParent(nullptr);
    m_thread->deleteWhenFinished();
}

void BigFileDownloader::setStopWaitMs(int milliseconds)
{
    s_stopWaitMs = milliseconds;
}

void BigFileDownloader::setPlainHttpAllowed(bool allowed)
{
    m_plainHttpAllowed = allowed;
}

void BigFileDownloader::start()
{
    if (m_thread)
        return;
    if (m_localFilePath.isEmpty()) {
        Q_EMIT signal_downloadError(LocalFileFailed, m_localFilePath);
        return;
    }
    if (!isHttpUrl(m_url, m_plainHttpAllowed)) {
        Q_EMIT signal_downloadError(UnsupportedUrl, m_url);
        return;
    }
    auto runner = std::make_unique<BigFileDownloadThreadRunner>(m_url, m_localFilePath);
    m_runner = runner.get();
    m_thread = new BigFileDownloadThread(std::move(runner), this);
    m_runner->moveToThread(m_thread);
    connect(this,
            &BigFileDownloader::signal_download,
            m_runner,
            &BigFileDownloadThreadRunner::downloadFile,
            Qt::QueuedConnection);
    connect(m_runner,
            &BigFileDownloadThreadRunner::downloaded,
            this,
            &BigFileDownloader::signal_downloaded,
            Qt::QueuedConnection);
    connect(m_runner,
            &BigFileDownloadThreadRunner::downloadError,
            this,
            &BigFileDownloader::signal_downloadError,
            Qt::QueuedConnection);
    connect(m_runner,
            &BigFileDownloadThreadRunner::downloadProgess,
            this,
            &BigFileDownloader::signal_downloadProgess,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
    Q_EMIT signal_download();
}

BigFileDownloadThread::BigFileDownloadThread(std::unique_ptr<BigFileDownloadThreadRunner> runner,
                                             QObject *parent)
    : QThread(parent)
    , m_runner(std::move(runner))
{
    // Queued to this object's thread, where deleteWhenFinished is called.
    connect(this, &QThread::finished, this, [this] {
        if (m_deleteWhenFinished)
            deleteLater();
    });
}

// Runs only once the thread has ended: the runner is no longer in use.
BigFileDownloadThread::~BigFileDownloadThread() = default;

void BigFileDownloadThread::deleteWhenFinished()
{
    m_deleteWhenFinished = true;
}

void BigFileDownloadThread::run()
{
    exec();
    m_runner->release();
}

BigFileDownloadThreadRunner::BigFileDownloadThreadRunner(const QString &url,
                                                         const QString &localFilePath)
    : m_urlText(url)
    , m_localFilePath(localFilePath)
{}

BigFileDownloadThreadRunner::~BigFileDownloadThreadRunner() = default;

void BigFileDownloadThreadRunner::downloadFile()
{
    m_url = QUrl(m_urlText, QUrl::TolerantMode);
    if (!openLocalFile()) {
        finishWithError(BigFileDownloader::LocalFileFailed, openFailedText);
        return;
    }
    startRequest(m_url);
}

bool BigFileDownloadThreadRunner::openLocalFile()
{
    // The download goes to a temporary file beside the target and replaces
    // it only when complete. Never over a device or a folder: the rename
    // would replace the node itself.
    const QFileInfo target(m_localFilePath);
    if (target.exists() && !target.isFile())
        return false;
    m_file = std::make_unique<QSaveFile>(m_localFilePath);
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    m_file.reset();
    return false;
}

void BigFileDownloadThreadRunner::startRequest(const QUrl &url)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network->get(request);
    // The network stops reading while this much waits for the disk, so a
    // fast server never fills memory with the file.
    m_reply->setReadBufferSize(readBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &BigFileDownloadThreadRunner::onReadReady);
    connect(m_reply,
            &QNetworkReply::downloadProgress,
            this,
            &BigFileDownloadThreadRunner::onDownloadProgess);
    connect(m_reply, &QNetworkReply::finished, this, &BigFileDownloadThreadRunner::onReadFinished);
}

void BigFileDownloadThreadRunner::onReadReady()
{
    if (m_reply && m_file && !writeAvailable(m_reply)) {
        dropReply();
        finishWithError(BigFileDownloader::LocalFileFailed, writeFailedText);
    }
}

bool BigFileDownloadThreadRunner::writeAvailable(QNetworkReply *reply)
{
    // Only the body of the file itself goes to disk, not that of a redirect
    // or an error page.
    const QByteArray chunk = reply->readAll();
    return !isSuccess(reply) || m_file->write(chunk) == chunk.size();
}

void BigFileDownloadThreadRunner::onDownloadProgess(qint64 bytesRead, qint64 totalBytes)
{
    if (m_reply && isSuccess(m_reply))
        Q_EMIT downloadProgess(bytesRead, totalBytes);
}

void BigFileDownloadThreadRunner::onReadFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finishWithError(BigFileDownloader::TransferFailed, reply->errorString());
        return;
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) {
        followRedirect(m_url.resolved(target));
        return;
    }
    if (!writeAvailable(reply) || !m_file->commit()) {
        finishWithError(BigFileDownloader::LocalFileFailed, writeFailedText);
        return;
    }
    m_file.reset();
    Q_EMIT downloaded(m_localFilePath);
}

void BigFileDownloadThreadRunner::followRedirect(const QUrl &target)
{
    if (++m_redirects > maxRedirects) {
        finishWithError(BigFileDownloader::TransferFailed, tooManyRedirectsText);
        return;
    }
    if (!isSafeRedirect(m_url, target)) {
        finishWithError(BigFileDownloader::TransferFailed, insecureRedirectText);
        return;
    }
    m_url = target;
    startRequest(m_url);
}

void BigFileDownloadThreadRunner::dropReply()
{
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void BigFileDownloadThreadRunner::finishWithError(int error, const QString &errorString)
{
    m_file.reset(); // an unfinished download leaves nothing behind
    Q_EMIT downloadError(error, errorString);
}

void BigFileDownloadThreadRunner::release()
{
    qCInfo(lcBigDownload) << "BigFileDownloadThreadRunner::release";
    if (m_reply)
        dropReply();
    m_network.reset(); // deletes the reply with it
    m_file.reset();
}
