#include "qtmediaplayer.h"

#include "utils/credentialmask.h"

#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlaylist>
#include <QMetaEnum>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <QWidget>

#include <cstdlib>

namespace {
Q_LOGGING_CATEGORY(lcQtMediaPlayer, "classdesk.mediaplayer.qt")

// The engine is given another seek while it lands farther than this from the
// target, at most kMaxSeekRetries times.
const qint64 kSeekToleranceMs = 1000;
const int kMaxSeekRetries = 5;

// The engine's enumerator name of a value, for the log.
const char *enumName(const char *enumeration, int value)
{
    const QMetaObject &meta = QMediaPlayer::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator(enumeration)).valueToKey(value);
}

} // namespace

QtMediaPlayer::QtMediaPlayer()
    : m_player(std::make_unique<QMediaPlayer>())
    , m_playlist(std::make_unique<QMediaPlaylist>())
{
    m_player->setPlaylist(m_playlist.get());
    QMediaPlayer *engine = m_player.get();
    connect(engine, &QMediaPlayer::durationChanged, this, &QtMediaPlayer::onDurationChanged);
    connect(engine, &QMediaPlayer::positionChanged, this, &QtMediaPlayer::onPositionChanged);
    connect(engine,
            QOverload<>::of(&QMediaObject::metaDataChanged),
            this,
            &QtMediaPlayer::onMetaDataChanged);
    connect(engine, &QMediaPlayer::stateChanged, this, &QtMediaPlayer::onStateChanged);
    connect(engine, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::onStatusChanged);
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::QtMediaPlayer()";
}

QtMediaPlayer::~QtMediaPlayer()
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::~QtMediaPlayer()";
    // What the engine says while it winds down is no news for the views.
    m_player->disconnect(this);
    if (m_player->state() != QMediaPlayer::StoppedState)
        m_player->stop();
    m_player->setVideoOutput(static_cast<QVideoWidget *>(nullptr));
    m_player.reset();
    delete m_videoWidget.data();
    m_playlist.reset();
}

void QtMediaPlayer::setCanvas(QWidget *canvas)
{
    if (canvas == m_canvas)
        return;
    if (m_canvas)
        m_canvas->removeEventFilter(this);
    m_canvas = canvas;
    if (m_canvas)
        m_canvas->installEventFilter(this);
    removeVideoWidget();
    if (!m_canvas)
        return;
    auto *videoWidget = new QVideoWidget(m_canvas);
    videoWidget->setGeometry(0, 0, m_canvas->width(), m_canvas->height());
    m_player->setVideoOutput(videoWidget);
    videoWidget->show();
    m_videoWidget = videoWidget;
}

void QtMediaPlayer::removeVideoWidget()
{
    m_player->setVideoOutput(static_cast<QVideoWidget *>(nullptr));
    delete m_videoWidget.data();
}

void QtMediaPlayer::setCanvasVisible(bool visible)
{
    if (m_canvas)
        m_canvas->setVisible(visible);
}

QWidget *QtMediaPlayer::canvas() const
{
    return m_canvas;
}

void QtMediaPlayer::setFillMode(Qt::AspectRatioMode mode)
{
    Q_UNUSED(mode)
}

void QtMediaPlayer::setMute(bool mute)
{
    m_player->setMuted(mute);
}

QString QtMediaPlayer::playerName() const
{
    return QStringLiteral("Qt");
}

void QtMediaPlayer::setPlaylistIndex(int index)
{
    m_playlist->setCurrentIndex(index);
    startNewMedia();
}

void QtMediaPlayer::clearPlaylist()
{
    m_playlist->clear();
}

void QtMediaPlayer::addToPlaylist(const QStringList &urls)
{
    clearPlaylist();
    for (const QString &entry : urls) {
        const QFileInfo file(entry);
        if (file.exists()) {
            const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
            if (file.suffix().toLower() == QLatin1String("m3u"))
                m_playlist->load(url);
            else
                m_playlist->addMedia(url);
            startNewMedia();
            continue;
        }
        const QUrl url(entry, QUrl::TolerantMode);
        if (!url.isValid())
            continue;
        m_playlist->addMedia(url);
        startNewMedia();
        qCInfo(lcQtMediaPlayer).noquote()
                << "QtMediaPlayer::addToPlaylist():" << maskCredentialsInText(entry);
    }
}

void QtMediaPlayer::startNewMedia()
{
    m_errorReported = false;
    m_ended = false;
    m_engineStarted = false;
    // Whatever the media before reached, this one is not loaded yet.
    m_mediaReady = false;
    m_loadedSent = false;
}

void QtMediaPlayer::play()
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::play()";
    m_player->play();
    m_ended = false;
}

void QtMediaPlayer::pause()
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::pause()";
    m_player->pause();
}

void QtMediaPlayer::stop()
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::stop()";
    m_player->stop();
}

void QtMediaPlayer::seek(qint64 position)
{
    if (position < 0)
        return;
    if (position > m_duration) {
        qCInfo(lcQtMediaPlayer).nospace()
                << "QtMediaPlayer::seek:m_duration less than position:"
                << "m_duration=" << m_duration << ", position=" << position;
        position = m_duration;
    }
    // The engine only honours a seek on buffered media: the next position
    // report carries it there, and until then the views see the target.
    m_pendingSeek = position;
    m_seekRetries = 0;
    emit signal_positionChanged(position);
}

void QtMediaPlayer::setStartPosition(qint64 position)
{
    Q_UNUSED(position)
}

qint64 QtMediaPlayer::position() const
{
    if (m_pendingSeek >= 0)
        return m_pendingSeek;
    if (m_ended)
        return 0;
    return m_player->position();
}

qint64 QtMediaPlayer::duration() const
{
    return m_player->duration();
}

void QtMediaPlayer::setNotifyInterval(int interval)
{
    m_player->setNotifyInterval(interval);
}

QString QtMediaPlayer::currentMediaUrl() const
{
    return m_playlist->currentMedia().request().url().toString();
}

QMediaPlayer::State QtMediaPlayer::playerState() const
{
    return m_state;
}

bool QtMediaPlayer::isName(const QString &name) const
{
    return name.isEmpty() || name == playerName();
}

bool QtMediaPlayer::buffered() const
{
    return m_player && m_player->mediaStatus() == QMediaPlayer::BufferedMedia;
}

void QtMediaPlayer::setPlaybackRate(qreal rate)
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::setPlaybackRate:" << rate;
    m_player->setPlaybackRate(rate);
    m_playbackRate = rate;
}

void QtMediaPlayer::setVolume(int volume)
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::setVolume:" << volume;
    m_player->setVolume(volume);
}

bool QtMediaPlayer::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_canvas && event->type() == QEvent::Resize && m_videoWidget) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        m_videoWidget->setGeometry(0, 0, size.width(), size.height());
    }
    return MediaPlayer::eventFilter(object, event);
}

void QtMediaPlayer::onDurationChanged(qint64 duration)
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::onDurationChanged:" << duration;
    if (duration < 0 && !m_positionSeen)
        return;
    m_duration = duration;
    emit signal_durationChanged(duration);
    if (duration > 0)
        noteEngineStarted();
}

void QtMediaPlayer::onPositionChanged(qint64 position)
{
    if (position > 0)
        noteEngineStarted();
    if (m_duration <= 0)
        return;
    if (position > m_duration) {
        // A report past the known end: the engine overran, so end it here.
        if (m_player->state() != QMediaPlayer::StoppedState)
            m_player->stop();
        return;
    }
    if (position > 0) {
        if (m_pendingSeek < 0)
            emit signal_positionChanged(position);
        m_positionSeen = true;
    }
    if (m_pendingSeek < 0 || !buffered())
        return;
    if (std::abs(m_pendingSeek - position) > kSeekToleranceMs
        && ++m_seekRetries <= kMaxSeekRetries) {
        m_player->setPosition(m_pendingSeek);
        return;
    }
    m_pendingSeek = -1;
    m_seekRetries = 0;
}

void QtMediaPlayer::onMetaDataChanged() {}

void QtMediaPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::onStatusChanged:" << enumName("MediaStatus", status);
    switch (status) {
    case QMediaPlayer::UnknownMediaStatus:
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        checkError();
        break;
    case QMediaPlayer::LoadedMedia:
        m_mediaReady = true;
        sendLoadedOnce();
        break;
    case QMediaPlayer::BufferedMedia:
        m_mediaReady = true;
        sendLoadedOnce();
        // The engine forgets the rate when it buffers again: going through
        // 1.0 makes it take the rate anew rather than ignore an equal value.
        qCInfo(lcQtMediaPlayer).nospace()
                << "set playback rate in buffered status " << m_playbackRate;
        m_player->setPlaybackRate(1.0);
        m_player->setPlaybackRate(m_playbackRate);
        playOnOnceBuffered();
        break;
    case QMediaPlayer::EndOfMedia:
        playEnd();
        break;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        break;
    }
}

// The engine pauses its pipeline while it buffers, and plays it again once
// buffered only if the pipeline has not told it yet of reaching the play
// state it was asked for before the pause: when that news is read late (a
// busy machine), the pipeline stays paused while the engine says it plays,
// and the position never moves. Asking for the play again, once the engine
// has done with its report, sets the pipeline going whichever news came
// first; on a pipeline that plays it changes nothing.
void QtMediaPlayer::playOnOnceBuffered()
{
    QTimer::singleShot(0, this, [this] {
        if (m_player->state() == QMediaPlayer::PlayingState
            && m_player->mediaStatus() == QMediaPlayer::BufferedMedia)
            m_player->play();
    });
}

void QtMediaPlayer::noteEngineStarted()
{
    m_engineStarted = true;
    sendLoadedOnce();
}

// The engine calls media buffered before its pipeline has started, and one
// paused then may never start again (a 22 kHz MP3 whose length is only
// estimated while it plays): the media counts as loaded, ready for a pause,
// once its length is known or it has moved.
void QtMediaPlayer::sendLoadedOnce()
{
    if (m_loadedSent || !m_mediaReady || !m_engineStarted)
        return;
    m_loadedSent = true;
    emit signal_loaded();
}

void QtMediaPlayer::onStateChanged(QMediaPlayer::State state)
{
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::onStateChanged:" << enumName("State", state);
    if (state == m_state)
        return;
    const QMediaPlayer::State old = m_state;
    m_state = state;
    emit signal_playStateChanged(state, old);
}

void QtMediaPlayer::checkError()
{
    if (m_errorReported)
        return;
    const QMediaPlayer::Error error = m_player->error();
    const QString text = m_player->errorString();
    qCInfo(lcQtMediaPlayer).nospace().noquote()
            << "QtMediaPlayer::checkError:" << enumName("Error", error) << ",msg=" << text;
    QString message;
    switch (error) {
    case QMediaPlayer::NoError:
        return;
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::NetworkError:
        message = QStringLiteral("mediaNetworkError");
        break;
    case QMediaPlayer::FormatError:
    case QMediaPlayer::AccessDeniedError:
    case QMediaPlayer::ServiceMissingError:
        message = QStringLiteral("mediaFileError");
        break;
    default:
        message = text;
        break;
    }
    m_errorReported = true;
    emit signal_error(error, message);
}

void QtMediaPlayer::playEnd()
{
    m_ended = true;
    m_loadedSent = false;
    m_mediaReady = false;
    if (!m_positionSeen)
        return;
    qCInfo(lcQtMediaPlayer) << "QtMediaPlayer::playEnd";
    m_positionSeen = false;
    emit signal_playEnd();
}
