#include "LessonCoursewareDownloader.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/download/bigfiledownloader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcCourseware, "classdesk.controller.courseware")

bool isMediaFile(const QString &url)
{
    return url.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)
           || url.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive);
}

} // namespace

LessonCoursewareDownloader *LessonCoursewareDownloader::instance()
{
    static LessonCoursewareDownloader downloader;
    return &downloader;
}

LessonCoursewareDownloader::LessonCoursewareDownloader()
{
    const ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    if (!service) {
        qCWarning(lcCourseware) << "LessonCoursewareDownloader: no business service";
        return;
    }
    connect(service,
            &BusinessService::signal_getLessonCoursewareSuccess,
            this,
            &LessonCoursewareDownloader::onGetLessonCoursewareSuccess);
    connect(service,
            &BusinessService::signal_getLessonCoursewareFailed,
            this,
            &LessonCoursewareDownloader::onGetLessonCoursewareFailed);
}

LessonCoursewareDownloader::~LessonCoursewareDownloader()
{
    destroyDownloader();
    m_queue.clear();
}

void LessonCoursewareDownloader::start()
{
    if (m_running)
        return;
    qCInfo(lcCourseware) << "LessonCoursewareDownloader::start";
    m_running = true;
    getLessonCourseware();
}

void LessonCoursewareDownloader::getLessonCourseware()
{
    qCInfo(lcCourseware) << "LessonCoursewareDownloader::getLessonCourseware";
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->businessService || !context->currentClass || !context->currentUser) {
        qCWarning(lcCourseware) << "LessonCoursewareDownloader::getLessonCourseware: no class";
        return;
    }
    context->businessService->getLessonCourseware(context->currentClass->getClassId(),
                                                  context->currentUser->token);
}

void LessonCoursewareDownloader::onGetLessonCoursewareSuccess(QStringList urlList)
{
    qCInfo(lcCourseware).noquote() << "LessonCoursewareDownloader::onGetLessonCoursewareSuccess: "
                                              + urlList.join(QLatin1Char(','));
    int taken = 0;
    for (const QString &url : qAsConst(urlList)) {
        if (!isMediaFile(url))
            continue;
        m_queue.append(url);
        if (++taken == maxFilesPerList)
            break;
    }
    // A download in progress: the new files wait their turn.
    if (m_currentIndex == -1)
        downloadLessonCoursewares();
}

void LessonCoursewareDownloader::onGetLessonCoursewareFailed(QString errorMsg)
{
    qCInfo(lcCourseware).noquote()
            << "LessonCoursewareDownloader::onGetLessonCoursewareFailed: " + errorMsg;
}

void LessonCoursewareDownloader::downloadLessonCoursewares()
{
    qCInfo(lcCourseware).noquote() << "LessonCoursewareDownloader::downloadLessonCourseware: "
                                              + m_queue.join(QLatin1Char(','));
    downloadCourseware();
}

void LessonCoursewareDownloader::downloadCourseware()
{
    ++m_currentIndex;
    if (m_currentIndex < m_queue.size()) {
        downloadFile();
        return;
    }
    destroyDownloader();
    m_queue.clear();
    m_currentIndex = -1;
    m_running = false;
}

void LessonCoursewareDownloader::downloadFile()
{
    QString folder;
    StandardPath::getAppDataSubDir(QStringLiteral("media"), folder);
    const QString url = m_queue.at(m_currentIndex);
    const QString name = computeMD5(url);
    const QString suffix = QFileInfo(url).suffix();
    const QString writingPath = QStringLiteral("%1/%2.%3").arg(folder, name, suffix);
    const QString completePath = QStringLiteral("%1/s_%2.%3").arg(folder, name, suffix);
    qCInfo(lcCourseware).noquote() << "LessonCoursewareDownloader::downloadFile: URL = " + url
                                              + ", LocalFilePath = " + writingPath
                                              + ", SuccessLocalFilePath = " + completePath;

    destroyDownloader();
    m_downloader = std::make_unique<BigFileDownloader>(url, writingPath);
    connectDownloader();

    if (QFile::exists(completePath)) {
        qCInfo(lcCourseware) << "LessonCoursewareDownloader::downloadFile: already downloaded";
        emit m_downloader->signal_downloaded(writingPath);
        return;
    }
    auto lock = std::make_unique<QLockFile>(writingPath + QStringLiteral(".lock"));
    if (!lock->tryLock(0)) {
        // Another download writes this file: finishing and naming it is its
        // own business, so this run leaves it as it is.
        qCInfo(lcCourseware) << "LessonCoursewareDownloader::downloadFile: already downloading";
        emit m_downloader->signal_downloadError(BigFileDownloader::LocalFileFailed,
                                                QStringLiteral("locked by another download: ")
                                                        + writingPath);
        return;
    }
    // A file left at the writing path by a download that died is fetched
    // again: it may be incomplete.
    m_fileLock = std::move(lock);
    m_downloader->start();
}

void LessonCoursewareDownloader::connectDownloader()
{
    const quint64 serial = ++m_downloadSerial;
    connect(
            m_downloader.get(),
            &BigFileDownloader::signal_downloaded,
            this,
            [this, serial](const QString &localFilePath) {
                if (serial == m_downloadSerial)
                    onFileDownloaded(localFilePath);
            },
            Qt::QueuedConnection);
    connect(
            m_downloader.get(),
            &BigFileDownloader::signal_downloadError,
            this,
            [this, serial](int error, const QString &errorString) {
                if (serial == m_downloadSerial)
                    onFileDownloadError(error, errorString);
            },
            Qt::QueuedConnection);
}

void LessonCoursewareDownloader::onFileDownloaded(QString localFilePath)
{
    const QFileInfo writing(localFilePath);
    const QString completePath = writing.path() + QStringLiteral("/s_") + writing.fileName();
    // Only a file this object fetched is named complete; one found complete
    // already needs nothing.
    if (m_fileLock)
        QFile::rename(localFilePath, completePath);
    releaseFileLock();
    qCInfo(lcCourseware).noquote()
            << QStringLiteral("LessonCoursewareDownloader::onFileDownloaded: localFilePath = %1, "
                              "successLocalFilePath = %2")
                       .arg(localFilePath, completePath);
    downloadCourseware();
}

void LessonCoursewareDownloader::onFileDownloadError(int error, QString errorString)
{
    qCInfo(lcCourseware).noquote()
            << QStringLiteral(
                       "LessonCoursewareDownloader::onFileDownloadError: code = %1, msg = %2")
                       .arg(QString::number(error), errorString);
    releaseFileLock();
    downloadCourseware();
}

void LessonCoursewareDownloader::stop(bool clear)
{
    qCInfo(lcCourseware).noquote()
            << QStringLiteral("LessonCoursewareDownloader::stop: ") + (clear ? "true" : "false");
    if (clear) {
        destroyDownloader();
        m_queue.clear();
        m_currentIndex = -1;
    } else if (!m_queue.isEmpty() && m_currentIndex >= 0 && m_currentIndex <= m_queue.size() - 2) {
        m_queue.erase(m_queue.begin() + m_currentIndex + 1, m_queue.end());
    }
    m_running = false;
}

QString LessonCoursewareDownloader::downloadingFile()
{
    if (m_currentIndex >= 0 && m_currentIndex < m_queue.size())
        return m_queue.at(m_currentIndex);
    return QString();
}

void LessonCoursewareDownloader::destroyDownloader()
{
    if (m_downloader) {
        disconnect(m_downloader.get(), nullptr, this, nullptr);
        m_downloader.reset();
        // Queued answers of the dropped download find another serial.
        ++m_downloadSerial;
    }
    releaseFileLock();
}

void LessonCoursewareDownloader::releaseFileLock()
{
    m_fileLock.reset();
}
