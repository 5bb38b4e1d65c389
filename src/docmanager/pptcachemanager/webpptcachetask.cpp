#include "webpptcachetask.h"

#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "utils/archive/safezipextractor.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcPptCacheTask, "classdesk.pptcache")

namespace {

constexpr int kStopWaitMs = 5000;
constexpr int kMaxRedirects = 10;
// A path this long is no path the cache would serve.
constexpr int kMaxIndexPathLength = 65000;
// Set on the GUI thread, read on the workers.
std::atomic<int> s_transferTimeoutMs{30000};

QString threadIdText()
{
    return QString::number(quintptr(QThread::currentThreadId()));
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

WebPPTCacheTask::WebPPTCacheTask(int taskId,
                                 const QString &remoteDirPath,
                                 const QString &packageUrl,
                                 const QString &docFileName,
                                 const QString &docName,
                                 const QString &localRootDir)
    : m_taskId(taskId)
    , m_remoteDirPath(remoteDirPath)
    , m_docFileName(docFileName)
    , m_packageUrl(packageUrl)
    , m_localRootDir(localRootDir)
    , m_docName(docName)
    , m_cancel(std::make_shared<std::atomic_bool>(false))
{}

WebPPTCacheTask::~WebPPTCacheTask()
{
    stopTask();
}

void WebPPTCacheTask::doTask()
{
    // Answers of the worker that were on their way when the task was stopped
    // lead nowhere: a stopped task reports nothing more.
    if (isStopped())
        return;
    switch (m_status) {
    case eStatusInit:
        doInit();
        break;
    case eStatusFetchManifest:
        doFetchManifest();
        break;
    case eStatusDownloadPackage:
        doDownloadPackage();
        break;
    case eStatusMD5Check:
        doMD5Check();
        break;
    case eStatusUnzipPackage:
        doUnzipPackage();
        break;
    case eStatusWriteDoneFile:
        doWriteDoneFile();
        break;
    case eStatusNotifyTaskResult:
        doNotifyTaskResult();
        break;
    }
}

void WebPPTCacheTask::stopTask()
{
    if (!m_thread)
        return;
    // An unpacking under way stops at its next piece instead of holding the
    // thread past the wait.
    m_cancel->store(true);
    QThread *thread = m_thread;
    m_thread = nullptr;
    if (thread->isRunning()) {
        qCInfo(lcPptCacheTask) << "WebPPTCache::~WebPPTCacheTask:exit thread";
        thread->exit(0);
        thread->wait(kStopWaitMs);
        qCInfo(lcPptCacheTask) << "WebPPTCache::~WebPPTCacheTask:exit thread finished";
    }
    if (thread->isRunning()) {
        // Destroying a running thread aborts the program: it goes once it has
        // ended, whoever owned it by then.
        thread->setParent(nullptr);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isRunning())
            return;
    }
    thread->deleteLater();
}

void WebPPTCacheTask::runNextStatus(CacheTaskStatus status)
{
    m_status = status;
    Q_EMIT signal_NextStatus();
}

void WebPPTCacheTask::doNotifyTaskProgress()
{
    if (isStopped())
        return;
    WebPPTCacheManager::Instance()->onCacheTaskProgress(m_taskId, m_percent);
}

int WebPPTCacheTask::caculateTotalPercent(int manifestPercent, int packagePercent, int unzipPercent)
{
    const double total = 0.1 * manifestPercent + 0.85 * packagePercent + 0.05 * unzipPercent;
    return std::clamp(int(total), 0, 100);
}

QString WebPPTCacheTask::pptPath() const
{
    return m_remoteDirPath + QLatin1Char('/') + m_docFileName;
}

QString WebPPTCacheTask::pptDirPath() const
{
    return m_remoteDirPath;
}

QString WebPPTCacheTask::pptLocalDirPath() const
{
    return m_localDocDirPath;
}

QString WebPPTCacheTask::localIndexPagePath() const
{
    return m_localDocDirPath + QLatin1Char('/') + m_docFileName;
}

QString WebPPTCacheTask::localRootDir() const
{
    return m_localRootDir;
}

QString WebPPTCacheTask::getDoneFilePath() const
{
    return QStringLiteral("%1/done").arg(m_localRootDir);
}

void WebPPTCacheTask::setPercent(int percent)
{
    m_percent = percent;
    doNotifyTaskProgress();
}

void WebPPTCacheTask::doInit()
{
    connect(this,
            &WebPPTCacheTask::signal_NextStatus,
            this,
            &WebPPTCacheTask::slot_onNextStatus,
            Qt::QueuedConnection);
    qRegisterMetaType<eWebPPTCacheError>("eWebPPTCacheError");

    m_thread = new QThread(this);
    m_thread->start(QThread::LowPriority);
    auto *backend = new WebPPTCacheTaskBackend;
    backend->setCancelFlag(m_cancel);
    backend->moveToThread(m_thread);
    m_backend = backend;
    connect(m_thread, &QThread::finished, backend, &QObject::deleteLater);

    connect(this,
            &WebPPTCacheTask::signal_io_fetchmanifest,
            backend,
            &WebPPTCacheTaskBackend::slot_io_fetchmanifest,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_manifestDownloadProgress,
            this,
            &WebPPTCacheTask::slot_ui_onFetchManifestProgress,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_manifestDownloadDone,
            this,
            &WebPPTCacheTask::slot_ui_onFetchManifestFinished,
            Qt::QueuedConnection);
    connect(this,
            &WebPPTCacheTask::signal_io_downloadpackage,
            backend,
            &WebPPTCacheTaskBackend::slot_io_downloadpackage,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_packageDownloadProgress,
            this,
            &WebPPTCacheTask::slot_ui_onDownloadPackageProgress,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_packageDownloadDone,
            this,
            &WebPPTCacheTask::slot_ui_onDownloadPackageFinished,
            Qt::QueuedConnection);
    connect(this,
            &WebPPTCacheTask::signal_io_checkPackageMD5,
            backend,
            &WebPPTCacheTaskBackend::slot_io_checkPackageMD5,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_packageMD5Checked,
            this,
            &WebPPTCacheTask::slot_ui_onPackageMD5Checked,
            Qt::QueuedConnection);
    connect(this,
            &WebPPTCacheTask::signal_io_unzipPackage,
            backend,
            &WebPPTCacheTaskBackend::slot_io_unzipPackage,
            Qt::QueuedConnection);
    connect(backend,
            &WebPPTCacheTaskBackend::signal_ui_unzipPackageDone,
            this,
            &WebPPTCacheTask::slot_ui_onUnzipPackageDone,
            Qt::QueuedConnection);

    setPercent(0);
    runNextStatus(m_packageUrl.isEmpty() ? eStatusFetchManifest : eStatusDownloadPackage);
}

void WebPPTCacheTask::doFetchManifest()
{
    Q_EMIT signal_io_fetchmanifest(QStringLiteral("%1/manifest").arg(m_remoteDirPath));
}

void WebPPTCacheTask::doDownloadPackage()
{
    m_packageLocalPath = QStringLiteral("%1/all.zip").arg(m_localRootDir);
    Q_EMIT signal_io_downloadpackage(
            m_packageUrl, m_localRootDir, m_packageLocalPath, getDoneFilePath());
}

void WebPPTCacheTask::doMD5Check()
{
    // Hashing a large package would hold the GUI thread: the worker does it.
    if (m_packageMD5.isEmpty())
        runNextStatus(eStatusUnzipPackage);
    else
        Q_EMIT signal_io_checkPackageMD5(m_packageLocalPath, m_packageMD5);
}

void WebPPTCacheTask::doUnzipPackage()
{
    Q_EMIT signal_io_unzipPackage(m_packageLocalPath, m_localRootDir, m_docFileName);
}

void WebPPTCacheTask::doWriteDoneFile()
{
    setPercent(100);
    updateLocalDocDirPath();
    writeDoneFileContent();
    runNextStatus(eStatusNotifyTaskResult);
}

void WebPPTCacheTask::doNotifyTaskResult()
{
    WebPPTCacheManager::Instance()->onCacheTaskError(m_taskId, m_error);
}

void WebPPTCacheTask::updateLocalDocDirPath()
{
    if (!m_unzipIndexPagePath.isEmpty() && QFileInfo(m_unzipIndexPagePath).isFile()) {
        m_localDocDirPath = QFileInfo(m_unzipIndexPagePath).absolutePath();
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache::updateLocalDocDirPath:by unzip:" + m_localRootDir;
        return;
    }
    const QString atRoot = m_localRootDir + QLatin1Char('/') + m_docFileName;
    if (QFileInfo(atRoot).isFile()) {
        m_localDocDirPath = m_localRootDir;
        qCInfo(lcPptCacheTask).noquote() << "WebPPTCache::updateLocalDocDirPath:by root:" + atRoot;
        return;
    }
    const QString subDir
            = m_localRootDir + QLatin1Char('/') + WebPPTCacheManager::getMD5ForPath(pptPath());
    const QString inSubDir = subDir + QLatin1Char('/') + m_docFileName;
    if (QFileInfo(inSubDir).isFile()) {
        m_localDocDirPath = subDir;
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache::updateLocalDocDirPath:by sub dir:" + inSubDir;
        return;
    }
    m_error = eCachePathError;
}

void WebPPTCacheTask::writeDoneFileContent()
{
    QFile done(getDoneFilePath());
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcPptCacheTask).noquote()
                << "WebPPTCache::writeDoneFileContent:open done file failed:" + done.fileName();
        m_error = eCacheWriteDoneFileError;
        return;
    }
    JsonStrBuilder record;
    record.addStrNode(QStringLiteral("dirpath"), m_localDocDirPath);
    record.addStrNode(QStringLiteral("docname"), m_docName);
    record.addStrNode(QStringLiteral("indexfilename"), m_docFileName);
    record.addStrNode(QStringLiteral("remoteurl"), pptPath());
    record.addStrNode(QStringLiteral("time"), QString::number(QDateTime::currentSecsSinceEpoch()));
    done.write(record.toString().toUtf8());
}

void WebPPTCacheTask::slot_onNextStatus()
{
    doTask();
}

void WebPPTCacheTask::slot_ui_onFetchManifestProgress(int progress)
{
    setPercent(caculateTotalPercent(progress, 0, 0));
}

void WebPPTCacheTask::slot_ui_onFetchManifestFinished(eWebPPTCacheError error,
                                                      QByteArray manifestData)
{
    if (gShowDetailLog)
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache:WebPPTCacheTask:slot_ui_onFetchManifestFinished:" + threadIdText();
    m_packageUrl.clear();
    m_packageMD5.clear();
    if (error != eCacheNoError) {
        // No manifest to be had: the package is looked for under the name
        // the manager gives by default.
        m_packageUrl = QStringLiteral("%1/%2.zip")
                               .arg(m_remoteDirPath, WebPPTCacheManager::getMD5ForPath(pptPath()));
    } else {
        QJsonParseError parseError;
        const QJsonDocument manifest = QJsonDocument::fromJson(manifestData, &parseError);
        if (parseError.error == QJsonParseError::NoError) {
            const QVariantMap values = manifest.toVariant().toMap();
            m_packageUrl = QStringLiteral("%1/%2").arg(
                    m_remoteDirPath, values.value(QStringLiteral("package")).toString());
            m_packageMD5 = values.value(QStringLiteral("package_md5")).toString();
        }
    }
    if (m_packageUrl.isEmpty()) {
        qCWarning(lcPptCacheTask).noquote()
                << "WebPPTCache:manifest names no package:" + pptDirPath();
        m_error = eCacheManifestError;
        runNextStatus(eStatusNotifyTaskResult);
        return;
    }
    runNextStatus(eStatusDownloadPackage);
}

void WebPPTCacheTask::slot_ui_onDownloadPackageProgress(int progress)
{
    setPercent(caculateTotalPercent(100, progress, 0));
}

void WebPPTCacheTask::slot_ui_onDownloadPackageFinished(eWebPPTCacheError error)
{
    if (error != eCacheNoError) {
        m_error = eCacheDownloadError;
        runNextStatus(eStatusNotifyTaskResult);
        return;
    }
    runNextStatus(eStatusMD5Check);
}

void WebPPTCacheTask::slot_ui_onPackageMD5Checked(eWebPPTCacheError error)
{
    if (error != eCacheNoError) {
        qCWarning(lcPptCacheTask).noquote()
                << "WebPPTCache:package does not match its digest:" + m_packageUrl;
        m_error = eCacheMD5CheckError;
        runNextStatus(eStatusNotifyTaskResult);
        return;
    }
    runNextStatus(eStatusUnzipPackage);
}

void WebPPTCacheTask::slot_ui_onUnzipPackageDone(eWebPPTCacheError error, QString docIndexPagePath)
{
    m_error = error;
    m_unzipIndexPagePath = docIndexPagePath;
    runNextStatus(eStatusWriteDoneFile);
}

WebPPTCacheTaskBackend::WebPPTCacheTaskBackend(QObject *parent)
    : QObject(parent)
{}

WebPPTCacheTaskBackend::~WebPPTCacheTaskBackend() = default;

void WebPPTCacheTaskBackend::setCancelFlag(std::shared_ptr<const std::atomic_bool> cancel)
{
    m_cancel = std::move(cancel);
}

void WebPPTCacheTaskBackend::setTransferTimeoutMs(int milliseconds)
{
    s_transferTimeoutMs = milliseconds;
}

int WebPPTCacheTaskBackend::caculatePercent(qint64 received, qint64 total)
{
    if (total < 2)
        return 0;
    return std::clamp(int(double(received) / double(total) * 100.0), 0, 100);
}

QString WebPPTCacheTaskBackend::getDocIndexPageWhenExtract(const QStringList &files,
                                                           const QString &indexFileName)
{
    QString shortest;
    for (const QString &file : files) {
        if (file.size() >= kMaxIndexPathLength || !file.endsWith(indexFileName))
            continue;
        if (shortest.isEmpty() || file.size() < shortest.size())
            shortest = file;
    }
    return shortest;
}

std::unique_ptr<QFile> WebPPTCacheTaskBackend::openFileForWrite(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::WriteOnly))
        return file;
    qCWarning(lcPptCacheTask).noquote() << "WebPPTCache:cannot open for writing:" + path;
    return nullptr;
}

QNetworkReply *WebPPTCacheTaskBackend::get(const QString &url)
{
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCWarning(lcPptCacheTask).noquote() << "WebPPTCache:not a web address:" + url;
        return nullptr;
    }
    if (m_network)
        m_network->deleteLater();
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(s_transferTimeoutMs.load());
    return m_network->get(request);
}

void WebPPTCacheTaskBackend::watchReply(QNetworkReply *reply, const ReplySlots &replySlots)
{
    connect(reply, &QNetworkReply::readyRead, this, replySlots.dataReceived);
    connect(reply, &QNetworkReply::errorOccurred, this, replySlots.requestError);
    connect(reply, &QNetworkReply::finished, this, replySlots.finished);
    connect(reply, &QNetworkReply::downloadProgress, this, replySlots.progress);
}

void WebPPTCacheTaskBackend::slot_io_fetchmanifest(QString url)
{
    if (gShowDetailLog)
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache:WebPPTCacheTaskBackend:slot_io_fetchmanifest:" + threadIdText();
    m_manifestData.clear();
    m_manifestTooLarge = false;
    QNetworkReply *reply = get(url);
    if (!reply) {
        Q_EMIT signal_ui_manifestDownloadDone(eCacheManifestError, QByteArray());
        return;
    }
    m_manifestReply = reply;
    watchReply(reply,
               {&WebPPTCacheTaskBackend::slot_io_p_onFetchManifestDataReceived,
                &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestRequestError,
                &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestFinished,
                &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestProcess});
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestDataReceived()
{
    if (!m_manifestReply || !m_manifestReply->isOpen() || m_manifestTooLarge)
        return;
    m_manifestData += m_manifestReply->readAll();
    if (m_manifestData.size() > kMaxManifestBytes) {
        qCWarning(lcPptCacheTask) << "WebPPTCache:manifest too large, dropped";
        m_manifestTooLarge = true;
        m_manifestData.clear();
        m_manifestReply->abort();
    }
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestRequestError(
        QNetworkReply::NetworkError error)
{
    if (gShowDetailLog)
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCacheTaskBackend::slot_io_p_onFetchManifestRequestError:"
                           + networkErrorName(error);
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestFinished()
{
    if (!m_manifestReply)
        return;
    slot_io_p_onFetchManifestDataReceived();
    QNetworkReply *reply = m_manifestReply;
    m_manifestReply = nullptr;
    reply->deleteLater();
    Q_EMIT signal_ui_manifestDownloadProgress(100);
    const QNetworkReply::NetworkError error = reply->error();
    if (gShowDetailLog)
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache:WebPPTCacheTaskBackend:slot_io_p_onFetchManifestFinished:"
                           + networkErrorName(error);
    // An answer too large to be a manifest is no manifest: the task reads
    // nothing out of it, as out of any other text that is not one.
    if (m_manifestTooLarge)
        Q_EMIT signal_ui_manifestDownloadDone(eCacheNoError, QByteArray());
    else
        Q_EMIT signal_ui_manifestDownloadDone(error == QNetworkReply::NoError ? eCacheNoError
                                                                              : eCacheManifestError,
                                              m_manifestData);
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestProcess(qlonglong bytesReceived,
                                                              qlonglong bytesTotal)
{
    Q_EMIT signal_ui_manifestDownloadProgress(caculatePercent(bytesReceived, bytesTotal));
}

void WebPPTCacheTaskBackend::slot_io_downloadpackage(QString packageFullPath,
                                                     QString localDirPath,
                                                     QString packageLocalPath,
                                                     QString doneFilePath)
{
    if (QFile::exists(packageLocalPath))
        QFile::remove(packageLocalPath);
    if (QFile::exists(doneFilePath))
        QFile::remove(doneFilePath);
    if (!QFileInfo::exists(localDirPath))
        QDir().mkdir(localDirPath);
    m_packageFile = openFileForWrite(packageLocalPath);

    QNetworkReply *reply = get(packageFullPath);
    if (!reply) {
        m_packageFile.reset();
        Q_EMIT signal_ui_packageDownloadDone(eCacheDownloadError);
        return;
    }
    m_packageReply = reply;
    watchReply(reply,
               {&WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageDataReceived,
                &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageRequestError,
                &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageFinished,
                &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageProcess});
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageDataReceived()
{
    if (!m_packageReply || !m_packageReply->isOpen())
        return;
    const QByteArray bytes = m_packageReply->readAll();
    if (m_packageFile && !bytes.isEmpty())
        m_packageFile->write(bytes);
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageRequestError(
        QNetworkReply::NetworkError error)
{
    qCWarning(lcPptCacheTask).noquote()
            << "WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageRequestError:"
                       + networkErrorName(error);
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageFinished()
{
    if (!m_packageReply)
        return;
    slot_io_p_onDownloadPackageDataReceived();
    QNetworkReply *reply = m_packageReply;
    m_packageReply = nullptr;
    reply->deleteLater();
    m_packageFile.reset(); // closes it
    Q_EMIT signal_ui_packageDownloadProgress(100);
    const QNetworkReply::NetworkError error = reply->error();
    if (gShowDetailLog)
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache:slot_io_p_onDownloadPackageFinished::" + networkErrorName(error);
    Q_EMIT signal_ui_packageDownloadDone(error == QNetworkReply::NoError ? eCacheNoError
                                                                         : eCacheDownloadError);
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageProcess(qlonglong bytesReceived,
                                                                qlonglong bytesTotal)
{
    Q_EMIT signal_ui_packageDownloadProgress(caculatePercent(bytesReceived, bytesTotal));
}

void WebPPTCacheTaskBackend::slot_io_checkPackageMD5(QString packageLocalPath, QString expectedMD5)
{
    QFile package(packageLocalPath);
    QCryptographicHash hash(QCryptographicHash::Md5);
    const bool read = package.open(QIODevice::ReadOnly) && hash.addData(&package);
    const bool matches = read
                         && QString::fromLatin1(hash.result().toHex())
                                            .compare(expectedMD5, Qt::CaseInsensitive)
                                    == 0;
    Q_EMIT signal_ui_packageMD5Checked(matches ? eCacheNoError : eCacheMD5CheckError);
}

void WebPPTCacheTaskBackend::slot_io_unzipPackage(QString packageLocalPath,
                                                  QString localDirPath,
                                                  QString docFileName)
{
    qCInfo(lcPptCacheTask).noquote()
            << "WebPPTCache:slot_io_unzipPackage:"
                       + QStringList{packageLocalPath, localDirPath, docFileName}.join(
                               QLatin1Char(','));
    SafeZipExtractor extractor;
    extractor.setCancelFlag(m_cancel);
    const SafeZipExtractor::Result unpacked = extractor.extract(packageLocalPath, localDirPath);
    if (!unpacked.ok())
        qCWarning(lcPptCacheTask).noquote()
                << "WebPPTCache:slot_io_unzipPackage:package refused:" + unpacked.error;
    if (QFileInfo(packageLocalPath).isFile()) {
        QFile::remove(packageLocalPath);
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache::slot_io_unzipPackage:delete zip:" + packageLocalPath;
    } else {
        qCInfo(lcPptCacheTask).noquote()
                << "WebPPTCache::slot_io_unzipPackage:delete zip:not zip file:" + packageLocalPath;
    }
    // Told once the package is gone, so that the task's end finds the folder
    // as it stays.
    Q_EMIT signal_ui_unzipPackageDone(unpacked.files.isEmpty() ? eCacheUnzipError : eCacheNoError,
                                      getDocIndexPageWhenExtract(unpacked.files, docFileName));
}
