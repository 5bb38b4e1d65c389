#include "qxoverlaymediaplayer.h"

#include "controller/LessonCoursewareDownloader.h"
#include "utils/download/bigfiledownloader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <cstring>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcOverlayPlayer, "classdesk.mediaplayer.overlay")

constexpr float kFullVolume = 100.0F;
constexpr int kMinNotifyIntervalMs = 100;

bool isRemoteUrl(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The path a link file names: its bytes as Latin-1 up to a first NUL,
// untrimmed.
QString readLinkTarget(const QString &linkPath)
{
    QFile link(linkPath);
    if (!link.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray bytes = link.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromLatin1(bytes);
}

} // namespace

QxOverlayMediaPlayer::QxOverlayMediaPlayer()
{
    std::memset(&m_config, 0, sizeof(m_config));
    std::memset(&m_progress, 0, sizeof(m_progress));
    m_config.rate = kFullVolume;
    m_config.volume = kFullVolume;
}

QxOverlayMediaPlayer::~QxOverlayMediaPlayer()
{
    if (m_engine && m_overlayId > 0)
        m_engine->stopOverlayFile(m_overlayId);
    killPollTimer();
    if (!m_downloaderShared)
        delete m_downloader.data();
}

// --- Cache names ---------------------------------------------------------------------

QString QxOverlayMediaPlayer::cacheKind(const QString &url)
{
    return url.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ? QStringLiteral("mp3")
                                                                    : QStringLiteral("mp4");
}

QString QxOverlayMediaPlayer::linkFilePath(const QString &folder, const QString &url)
{
    return QStringLiteral("%1/%2.link").arg(folder, computeMD5(url));
}

QString QxOverlayMediaPlayer::downloadFilePath(const QString &folder, const QString &url)
{
    return QStringLiteral("%1/%2.%3").arg(folder, computeMD5(url), cacheKind(url));
}

QString QxOverlayMediaPlayer::completeFilePath(const QString &folder, const QString &url)
{
    return QStringLiteral("%1/s_%2.%3").arg(folder, computeMD5(url), cacheKind(url));
}

// --- Canvas and volume ---------------------------------------------------------------

void QxOverlayMediaPlayer::setCanvas(QWidget *canvas)
{
    qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer::setCanvas:" << canvas;
    if (m_canvas != canvas)
        m_canvas = canvas;
}

void QxOverlayMediaPlayer::setCanvasVisible(bool visible)
{
    if (m_canvas)
        m_canvas->setVisible(visible);
}

void QxOverlayMediaPlayer::setMute(bool mute)
{
    if (!m_engine)
        return;
    m_config.volume = mute ? 0.0F : kFullVolume;
    m_engine->updateOverlayFile(m_overlayId, &m_config);
}

// --- Play list and cache -------------------------------------------------------------

void QxOverlayMediaPlayer::setPlaylistIndex(int index)
{
    m_playlist.setCurrentIndex(index);
    openFile(m_playlist.currentUrl());
}

void QxOverlayMediaPlayer::clearPlaylist()
{
    m_playlist.clear();
    m_currentUrl.clear();
}

void QxOverlayMediaPlayer::addToPlaylist(const QStringList &urls)
{
    qCInfo(lcOverlayPlayer).noquote() << "QxOverlayMediaPlayer::addToPlaylist:" << urls;
    clearPlaylist();
    // An earlier download must not answer for this media.
    releaseDownloader();
    if (urls.isEmpty()) {
        m_mediaReady = true;
        return;
    }
    m_mediaReady = false;
    const QString url = urls.first();
    QString localPath;
    if (!findLocalMedia(url, &localPath)) {
        QString folder;
        StandardPath::getAppDataSubDir(QStringLiteral("media"), folder);
        startDownload(url, folder);
        return;
    }
    selectLocalMedia(localPath);
}

bool QxOverlayMediaPlayer::findLocalMedia(const QString &url, QString *localPath) const
{
    if (!isRemoteUrl(url)) {
        // A local path that does not exist leaves the play list empty.
        if (QFileInfo::exists(url))
            *localPath = url;
        return true;
    }
    QString folder;
    StandardPath::getAppDataSubDir(QStringLiteral("media"), folder);
    const QString linked = readLinkTarget(linkFilePath(folder, url));
    if (!linked.isEmpty() && QFileInfo::exists(linked)) {
        *localPath = linked;
        return true;
    }
    const QString complete = completeFilePath(folder, url);
    if (QFileInfo::exists(complete)) {
        *localPath = complete;
        return true;
    }
    return false;
}

// The lesson courseware downloader may be fetching this very file: then the
// player waits for its download rather than write the same file beside it.
void QxOverlayMediaPlayer::startDownload(const QString &url, const QString &folder)
{
    const QString inProgress = downloadFilePath(folder, url);
    LessonCoursewareDownloader *lesson = LessonCoursewareDownloader::instance();
    BigFileDownloader *shared = lesson->downloadingFile() == url ? lesson->downloader() : nullptr;
    if (shared) {
        qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer: waiting for the courseware download";
        m_downloader = shared;
        m_downloaderShared = true;
        connectDownloader(shared);
    } else {
        // Left by a download that did not finish: it may be incomplete.
        if (QFile::exists(inProgress) && !QFile::remove(inProgress))
            qCWarning(lcOverlayPlayer).noquote()
                    << "QxOverlayMediaPlayer: cannot remove the unfinished file" << inProgress;
        auto *own = new BigFileDownloader(url, inProgress, this);
        m_downloader = own;
        m_downloaderShared = false;
        connectDownloader(own);
        own->start();
    }
    Q_EMIT signal_downloadingMedia();
}

void QxOverlayMediaPlayer::connectDownloader(BigFileDownloader *downloader)
{
    connect(downloader,
            &BigFileDownloader::signal_downloaded,
            this,
            &QxOverlayMediaPlayer::onFileDownloaded,
            Qt::QueuedConnection);
    connect(downloader,
            &BigFileDownloader::signal_downloadError,
            this,
            &QxOverlayMediaPlayer::onFileDownloadError,
            Qt::QueuedConnection);
}

// A shared downloader is only let go: its answers no longer reach this
// player, whatever URL it plays next.
void QxOverlayMediaPlayer::releaseDownloader()
{
    BigFileDownloader *downloader = m_downloader.data();
    m_downloader = nullptr;
    if (!downloader)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    if (!m_downloaderShared)
        downloader->deleteLater();
    m_downloaderShared = false;
}

void QxOverlayMediaPlayer::selectLocalMedia(const QString &localPath)
{
    if (!localPath.isEmpty())
        m_playlist.addMedia(localPath);
    m_playlist.setCurrentIndex(0);
    m_currentUrl = m_playlist.currentUrl();
    m_mediaReady = true;
}

void QxOverlayMediaPlayer::onFileDownloaded(QString localFilePath)
{
    qCInfo(lcOverlayPlayer).noquote() << "QxOverlayMediaPlayer::onFileDownloaded:" << localFilePath;
    const QFileInfo file(localFilePath);
    const QString complete = file.path() + QStringLiteral("/s_") + file.fileName();
    // The courseware downloader may have named it complete already.
    if (QFileInfo::exists(complete) || QFile::rename(localFilePath, complete))
        selectLocalMedia(complete);
    else
        selectLocalMedia(localFilePath);
    releaseDownloader();
    Q_EMIT signal_mediaDownloaded();
}

void QxOverlayMediaPlayer::onFileDownloadError(int error, QString errorString)
{
    qCWarning(lcOverlayPlayer).noquote()
            << "QxOverlayMediaPlayer::onFileDownloadError:" << error << errorString;
    releaseDownloader();
    Q_EMIT signal_mediaDownloadError(error, errorString);
}

// --- Playing through the engine ------------------------------------------------------

void QxOverlayMediaPlayer::openFile(const QString &file)
{
    m_currentUrl = file;
    if (file.isEmpty() || !m_engine)
        return;
    const QByteArray path = file.toUtf8();
    // The record's field holds the path and its terminating NUL.
    if (path.size() >= int(sizeof(m_config.path))) {
        qCWarning(lcOverlayPlayer)
                << "QxOverlayMediaPlayer::openFile: path too long:" << path.size() << "bytes";
        onCorePlayError(-1);
        return;
    }
    if (m_overlayId > 0) {
        m_engine->stopOverlayFile(m_overlayId);
        m_overlayId = 0;
    }
    std::memset(m_config.path, 0, sizeof(m_config.path));
    std::memcpy(m_config.path, path.constData(), size_t(path.size()));
    m_overlayId = m_engine->startOverlayFile(&m_config);
    if (m_overlayId < 1) {
        qCWarning(lcOverlayPlayer) << "QxOverlayMediaPlayer::openFile:failed";
        onCorePlayError(-1);
        return;
    }
    startPollTimer();
}

void QxOverlayMediaPlayer::play()
{
    qCInfo(lcOverlayPlayer).noquote() << "QxOverlayMediaPlayer::play:" << m_currentUrl;
    if (m_currentUrl.isEmpty() || m_state == QMediaPlayer::PlayingState || !m_engine)
        return;
    if (m_state == QMediaPlayer::PausedState && m_overlayId > 0)
        m_engine->resumeOverlayFile(m_overlayId);
    else if (m_state == QMediaPlayer::StoppedState)
        openFile(m_currentUrl);
    if (m_overlayId > 0)
        setState(QMediaPlayer::PlayingState);
}

void QxOverlayMediaPlayer::pause()
{
    qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer::pause";
    if (m_state != QMediaPlayer::PlayingState || !m_engine)
        return;
    if (m_overlayId > 0)
        m_engine->pauseOverlayFile(m_overlayId);
    setState(QMediaPlayer::PausedState);
}

void QxOverlayMediaPlayer::stop()
{
    qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer::stop";
    if (m_state == QMediaPlayer::StoppedState || !m_engine)
        return;
    if (m_overlayId > 0) {
        m_engine->stopOverlayFile(m_overlayId);
        m_overlayId = 0;
    }
    onCorePlayEnd();
}

void QxOverlayMediaPlayer::seek(qint64 position)
{
    if (!m_engine || m_overlayId <= 0 || m_duration <= 0)
        return;
    m_engine->seekOverlayFile(m_overlayId, float(position) / 1000.0F);
}

void QxOverlayMediaPlayer::setStartPosition(qint64 position)
{
    m_startPosition = qMax<qint64>(position, 0);
    if (m_duration > 0)
        m_startPosition = qMin(m_startPosition, m_duration);
}

void QxOverlayMediaPlayer::setNotifyInterval(int interval)
{
    if (interval == m_notifyInterval)
        return;
    m_notifyInterval = qMax(interval, kMinNotifyIntervalMs);
    killPollTimer();
    startPollTimer();
}

void QxOverlayMediaPlayer::startPollTimer()
{
    if (m_pollTimer == 0)
        m_pollTimer = startTimer(m_notifyInterval, Qt::CoarseTimer);
}

void QxOverlayMediaPlayer::killPollTimer()
{
    if (m_pollTimer != 0)
        killTimer(m_pollTimer);
    m_pollTimer = 0;
}

void QxOverlayMediaPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pollTimer || m_overlayId == 0 || !m_engine)
        return;
    m_engine->getOverlayFileProgress(m_overlayId, &m_progress);
    if (m_started && m_progress.finished) {
        onCorePlayEnd();
        return;
    }
    if (!m_started && m_progress.started)
        onCorePlayStart();
    if (m_state == QMediaPlayer::PlayingState) {
        m_position = qint64(m_progress.position * 1000.0F);
        Q_EMIT signal_positionChanged(m_position);
    }
}

void QxOverlayMediaPlayer::onCorePlayStart()
{
    qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer::onCorePlayStart";
    m_duration = qint64(m_progress.length * 1000.0F);
    Q_EMIT signal_durationChanged(m_duration);
    if (!m_started) {
        Q_EMIT signal_loaded();
        if (m_startPosition > 0 && m_engine && m_overlayId > 0)
            m_engine->seekOverlayFile(m_overlayId, float(m_startPosition) / 1000.0F);
    }
    m_started = true;
}

void QxOverlayMediaPlayer::onCorePlayEnd()
{
    qCInfo(lcOverlayPlayer) << "QxOverlayMediaPlayer::onCorePlayEnd";
    killPollTimer();
    playEnd();
    reset();
}

void QxOverlayMediaPlayer::playEnd()
{
    qCInfo(lcOverlayPlayer).noquote() << "QxOverlayMediaPlayer::playEnd:" << m_currentUrl;
    Q_EMIT signal_positionChanged(m_duration);
    const QMediaPlayer::State old = std::exchange(m_state, QMediaPlayer::StoppedState);
    Q_EMIT signal_playEnd();
    if (old != QMediaPlayer::StoppedState)
        Q_EMIT signal_playStateChanged(QMediaPlayer::StoppedState, old);
}

// The overlay id stays: the next open stops that overlay first.
void QxOverlayMediaPlayer::reset()
{
    m_started = false;
    m_state = QMediaPlayer::StoppedState;
    m_mediaReady = false;
    m_position = 0;
    m_startPosition = 0;
    m_duration = 0;
    std::memset(&m_progress, 0, sizeof(m_progress));
}

void QxOverlayMediaPlayer::onCorePlayError(int code)
{
    qCWarning(lcOverlayPlayer) << "QxOverlayMediaPlayer::onCorePlayError:" << code;
    Q_EMIT signal_error(code, QString());
}

void QxOverlayMediaPlayer::setState(QMediaPlayer::State state)
{
    const QMediaPlayer::State old = std::exchange(m_state, state);
    if (old != state)
        Q_EMIT signal_playStateChanged(state, old);
}
