#include "vlcmediaplayer.h"

#include "utils/credentialmask.h"

#include <vlcqt/vlcaudio.h>
#include <vlcqt/vlccommon.h>
#include <vlcqt/vlcinstance.h>
#include <vlcqt/vlcmedia.h>
#include <vlcqt/vlcmediaplayer.h>
#include <vlcqt/vlcvideo.h>
#include <vlcqt/vlcvideodelegate.h>

#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcVlcPlayer, "classdesk.mediaplayer.vlc")

// Media addresses may carry signed tokens: never in the log.
QString logged(const QString &file)
{
    return maskCredentialsInText(file);
}

bool isNetworkAddress(const QString &file)
{
    return file.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || file.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

// Shows the player's pictures in the bound canvas while the canvas exists.
class VlcVideoWidget : public VlcVideoDelegate
{
public:
    explicit VlcVideoWidget(QWidget *canvas);

    QWidget *request() override;
    void release() override;

private:
    QPointer<QWidget> m_canvas;
};

VlcVideoWidget::VlcVideoWidget(QWidget *canvas)
    : m_canvas(canvas)
{}

QWidget *VlcVideoWidget::request()
{
    return m_canvas.data();
}

void VlcVideoWidget::release() {}

VLCMediaPlayer::VLCMediaPlayer()
{
    createCorePlayer();
    createTimers();
}

VLCMediaPlayer::~VLCMediaPlayer()
{
    destroyTimers();
    destroyCorePlayer();
}

void VLCMediaPlayer::createCorePlayer()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::createCorePlayer()";
    qputenv("VLC_ARGS", " --packetizer-mpegvideo-sync-iframe --avcodec-hw=any");
    auto instance = std::make_unique<VlcInstance>(VlcCommon::args());
    instance->setLogLevel(Vlc::DisabledLevel);
    if (!instance->core()) {
        qCWarning(lcVlcPlayer) << "VLCMediaPlayer::createCorePlayer(): libVLC did not start";
        return;
    }
    m_instance = std::move(instance);
    m_core = std::make_unique<VlcMediaPlayer>(m_instance.get());
    m_coreConnections = connectCore();
}

QList<QMetaObject::Connection> VLCMediaPlayer::connectCore()
{
    VlcMediaPlayer *core = m_core.get();
    return {
            connect(core, &VlcMediaPlayer::lengthChanged, this, &VLCMediaPlayer::onDurationChanged),
            connect(core, &VlcMediaPlayer::timeChanged, this, &VLCMediaPlayer::onPositionChanged),
            connect(core, &VlcMediaPlayer::end, this, &VLCMediaPlayer::onEnd),
            connect(core, &VlcMediaPlayer::stopped, this, &VLCMediaPlayer::onStopped),
            connect(core, &VlcMediaPlayer::error, this, &VLCMediaPlayer::onError),
            connect(core, &VlcMediaPlayer::opening, this, &VLCMediaPlayer::onOpening),
            connect(core, &VlcMediaPlayer::playing, this, &VLCMediaPlayer::onPlaying),
            connect(core, &VlcMediaPlayer::paused, this, &VLCMediaPlayer::onPaused),
            connect(core, &VlcMediaPlayer::vout, this, &VLCMediaPlayer::onVout),
            connect(core, &VlcMediaPlayer::buffering, this, &VLCMediaPlayer::onBuffering),
            connect(core,
                    &VlcMediaPlayer::positionChanged,
                    this,
                    &VLCMediaPlayer::onFloatPositionChanged),
    };
}

void VLCMediaPlayer::destroyCorePlayer()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::destroyCorePlayer()";
    for (const QMetaObject::Connection &connection : qAsConst(m_coreConnections))
        disconnect(connection);
    m_coreConnections.clear();
    if (m_core) {
        if (m_core->state() == Vlc::Playing)
            m_core->stop();
        releaseMedia();
        m_core->setVideoWidget(nullptr);
        m_videoWidget.reset();
        m_core.reset();
    }
    m_instance.reset();
}

void VLCMediaPlayer::createTimers()
{
    connect(this,
            &VLCMediaPlayer::signal_positionChanged2,
            this,
            &VLCMediaPlayer::onPositionChanged2);
    m_watchdog = new QTimer(this);
    connect(m_watchdog, &QTimer::timeout, this, &VLCMediaPlayer::onPositionChangeTimeOut);
    m_watchdog->start(watchdogIntervalMs);
}

void VLCMediaPlayer::destroyTimers()
{
    disconnect(this,
               &VLCMediaPlayer::signal_positionChanged2,
               this,
               &VLCMediaPlayer::onPositionChanged2);
    // The timer itself goes with this object, its parent.
    if (m_watchdog) {
        m_watchdog->disconnect(this);
        m_watchdog->stop();
    }
}

void VLCMediaPlayer::setCanvas(QWidget *canvas)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setCanvas" << canvas;
    if (canvas == m_canvas)
        return;
    if (m_canvas && m_core) {
        qCDebug(lcVlcPlayer) << "VLCMediaPlayer delete m_pMediaPlayer->videoWidget";
        m_core->setVideoWidget(nullptr);
        m_videoWidget.reset();
    }
    m_canvas = canvas;
    if (m_canvas && m_core) {
        auto videoWidget = std::make_unique<VlcVideoWidget>(canvas);
        qCDebug(lcVlcPlayer) << "VLCMediaPlayer m_pMediaPlayer->setVideoWidget";
        m_core->setVideoWidget(videoWidget.get());
        // The widget it replaces (of a canvas deleted meanwhile) goes only
        // once the core let it go.
        m_videoWidget = std::move(videoWidget);
    }
}

void VLCMediaPlayer::setCanvasVisible(bool visible)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setCanvasVisible" << visible;
    if (m_canvas)
        m_canvas->setVisible(visible);
}

QWidget *VLCMediaPlayer::canvas() const
{
    return m_canvas.data();
}

void VLCMediaPlayer::setFillMode(Qt::AspectRatioMode mode)
{
    Q_UNUSED(mode)
}

void VLCMediaPlayer::setMute(bool mute)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setMute" << mute;
    m_muted = mute;
    innerSetMute();
}

QString VLCMediaPlayer::playerName() const
{
    return QStringLiteral("VLC");
}

void VLCMediaPlayer::setPlaylistIndex(int index)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setPlaylistIndex" << index;
    m_playlist.setCurrentIndex(index);
    openFile(m_playlist.currentUrl());
}

void VLCMediaPlayer::clearPlaylist()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::clearPlaylist()";
    m_playlist.clear();
}

void VLCMediaPlayer::addToPlaylist(const QStringList &urls)
{
    qCDebug(lcVlcPlayer).noquote()
            << "VLCMediaPlayer::addToPlaylist" << logged(urls.join(QLatin1Char(' ')));
    clearPlaylist();
    for (const QString &url : urls)
        m_playlist.addMedia(url);
    if (!urls.isEmpty())
        m_playlist.setCurrentIndex(0);
    openFile(m_playlist.currentUrl());
}

void VLCMediaPlayer::openFile(const QString &file)
{
    qCDebug(lcVlcPlayer).noquote()
            << "VLCMediaPlayer::openFile(const QString &file): " + logged(file)
                       + ", current: " + logged(m_currentFile);
    if (file.isEmpty() || file == m_currentFile || !m_core)
        return;
    m_currentFile = file;
    m_started = false;
    m_muted = false;
    m_recovering = false;
    m_reopenedAfterEnd = false;
    stop();
    releaseMedia();
    if (!isNetworkAddress(file)) {
        qCWarning(lcVlcPlayer).noquote()
                << "VLCMediaPlayer::openFile(const QString &file): can not play local file now, "
                   "file: " + file;
        return;
    }
    m_media = std::make_unique<VlcMedia>(file, false, m_instance.get());
    m_core->openOnly(m_media.get());
}

void VLCMediaPlayer::releaseMedia()
{
    if (!m_media)
        return;
    m_core->openOnly(nullptr);
    m_media.reset();
}

void VLCMediaPlayer::play()
{
    qCDebug(lcVlcPlayer).noquote() << "VLCMediaPlayer::play(): in " + logged(m_currentFile);
    if (m_state == QMediaPlayer::PlayingState)
        return;
    if (m_core) {
        if (m_state == QMediaPlayer::PausedState)
            m_core->play();
        else
            reopenFile();
        setState(QMediaPlayer::PlayingState, true);
    }
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::play(): out";
}

void VLCMediaPlayer::reopenFile()
{
    qCDebug(lcVlcPlayer).noquote() << "VLCMediaPlayer::reopenFile(): " + logged(m_currentFile);
    if (!m_core)
        return;
    if (!m_media) {
        m_core->play();
        return;
    }
    if (m_state != QMediaPlayer::StoppedState)
        m_core->stop();
    m_core->open(m_media.get());
}

void VLCMediaPlayer::pause()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::pause()";
    if (m_state != QMediaPlayer::PlayingState || !m_core)
        return;
    m_core->pause();
    setState(QMediaPlayer::PausedState, true);
}

void VLCMediaPlayer::stop()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::stop()";
    if (m_state == QMediaPlayer::StoppedState || !m_core)
        return;
    m_core->stop();
    reset();
    setState(QMediaPlayer::StoppedState, true);
}

void VLCMediaPlayer::reset()
{
    m_duration = 0;
    m_position = 0;
    m_startPosition = 0;
    m_lastSample = 0;
    m_stallCount = 0;
    m_started = false;
}

void VLCMediaPlayer::seek(qint64 position)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::seek" << position;
    // Before the media runs the core drops a seek: it is applied again at
    // the start.
    if (!m_started && m_startPosition == 0)
        m_startPosition = position;
    if (m_core)
        m_core->setTime(int(position));
}

void VLCMediaPlayer::setStartPosition(qint64 position)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setStartPosition" << position;
    m_startPosition = position;
    if (m_duration > 0 && position > m_duration)
        m_startPosition = m_duration;
    if (position < 0)
        m_startPosition = 0;
}

qint64 VLCMediaPlayer::position() const
{
    return m_position;
}

qint64 VLCMediaPlayer::duration() const
{
    return m_duration;
}

void VLCMediaPlayer::setNotifyInterval(int interval)
{
    // Positions come as often as the core reports its time.
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setNotifyInterval" << interval << "has no effect";
}

QString VLCMediaPlayer::currentMediaUrl() const
{
    return m_currentFile;
}

QMediaPlayer::State VLCMediaPlayer::playerState() const
{
    return m_state;
}

bool VLCMediaPlayer::isName(const QString &name) const
{
    return name == playerName();
}

bool VLCMediaPlayer::buffered() const
{
    return true;
}

bool VLCMediaPlayer::isValid()
{
    return m_instance != nullptr;
}

void VLCMediaPlayer::setPlaybackRate(qreal rate)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setPlaybackRate" << rate;
    if (m_core)
        m_core->setPlaybackRate(float(rate));
}

void VLCMediaPlayer::setVolume(int volume)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::setVolume" << volume;
    if (m_core)
        m_core->audio()->setVolume(volume);
}

int VLCMediaPlayer::getVolume()
{
    return m_core ? m_core->audio()->volume() : MediaPlayer::getVolume();
}

void VLCMediaPlayer::setState(QMediaPlayer::State state, bool signalled)
{
    const QMediaPlayer::State old = m_state;
    m_state = state;
    if (signalled && old != state)
        emit signal_playStateChanged(state, old);
}

void VLCMediaPlayer::onDurationChanged(int duration)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::onDurationChanged" << duration;
    if (duration <= 0)
        return;
    m_duration = duration;
    if (m_startPosition > duration)
        m_startPosition = duration;
    emit signal_durationChanged(duration);
}

void VLCMediaPlayer::onPositionChanged(int position)
{
    m_position = position;
    emit signal_positionChanged(position);
}

void VLCMediaPlayer::onOpening()
{
    qCDebug(lcVlcPlayer).noquote() << "VLCMediaPlayer::onOpening(): " + logged(m_currentFile);
}

void VLCMediaPlayer::onPlaying()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::onPlaying()";
    setState(QMediaPlayer::PlayingState, false);
    // Media with pictures start at their first video output.
    if (m_core && m_core->video()->track() == -1)
        innerProcessOnStart();
    innerSetMute();
}

void VLCMediaPlayer::onPaused()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::onPaused()";
    setState(QMediaPlayer::PausedState, false);
}

void VLCMediaPlayer::onStopped()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::onStopped()" << m_recovering << m_errorPending;
    // A restart stops the core before it opens the stream again: that stop
    // must not leave the player stopped, or a stream that stays frozen would
    // never be restarted again. The core also stops right after an error,
    // whose report then signals the state with the error.
    if (m_recovering || m_errorPending)
        return;
    setState(QMediaPlayer::StoppedState, false);
}

void VLCMediaPlayer::onVout(int count)
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::onVout" << count;
    if (count > 0)
        innerProcessOnStart();
}

void VLCMediaPlayer::innerProcessOnStart()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::innerProcessOnStart(): start position"
                         << m_startPosition << "recovering" << m_recovering;
    if (!m_started) {
        m_started = true;
        emit signal_loaded();
    }
    if (m_startPosition > 0) {
        seek(m_startPosition);
        m_startPosition = 0;
    }
    if (m_recovering) {
        m_recovering = false;
        emit signal_errorResumed(-1);
    }
    m_reopenedAfterEnd = false;
}

void VLCMediaPlayer::innerSetMute()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::innerSetMute()" << m_muted;
    if (m_core)
        m_core->audio()->setMute(m_muted);
}

void VLCMediaPlayer::onEnd()
{
    qCDebug(lcVlcPlayer).noquote() << "VLCMediaPlayer::onEnd(): " + logged(m_currentFile);
    // A start position still set means the reopened stream ended again
    // before it ran: that end is final.
    if (m_position + normalEndMarginMs >= m_duration || m_startPosition > 0) {
        playEnd();
        return;
    }
    qCWarning(lcVlcPlayer) << "VLCMediaPlayer::onEnd(): Abnormal End";
    m_recovering = true;
    m_reopenedAfterEnd = true;
    m_startPosition = m_position;
    if (m_core)
        m_core->open(m_media.get());
}

void VLCMediaPlayer::playEnd()
{
    qCDebug(lcVlcPlayer) << "VLCMediaPlayer::playEnd()";
    emit signal_positionChanged(m_duration);
    reset();
    const QMediaPlayer::State old = m_state;
    m_state = QMediaPlayer::StoppedState;
    emit signal_playEnd();
    if (old != QMediaPlayer::StoppedState)
        emit signal_playStateChanged(QMediaPlayer::StoppedState, old);
}

void VLCMediaPlayer::onError()
{
    qCWarning(lcVlcPlayer).noquote() << "VLCMediaPlayer::onError(): " + logged(m_currentFile);
    m_errorPending = true;
    QTimer::singleShot(errorDelayMs, this, [this] {
        m_errorPending = false;
        setState(QMediaPlayer::StoppedState, true);
        emit signal_error(-1, QStringLiteral("Unknown Error"));
    });
}

void VLCMediaPlayer::onPositionChangeTimeOut()
{
    emit signal_positionChanged2(m_position);
}

void VLCMediaPlayer::onPositionChanged2(qint64 position)
{
    if (position != m_lastSample) {
        m_lastSample = position;
        if (m_stallCount >= 3)
            emit signal_errorResumed(-1);
        m_stallCount = 0;
        if (m_recovering) {
            m_recovering = false;
            emit signal_errorResumed(-1);
        }
        return;
    }
    const bool stalledWhilePlaying
            = m_state == QMediaPlayer::PlayingState
              || (m_state == QMediaPlayer::StoppedState && m_reopenedAfterEnd);
    if (!stalledWhilePlaying || m_stallCount++ < stallTicksTolerated)
        return;
    qCWarning(lcVlcPlayer) << "VLCMediaPlayer::onPositionChanged2(qint64 position): timeout";
    qCWarning(lcVlcPlayer)
            << "VLCMediaPlayer::onPositionChanged2(qint64 position): network resumed";
    m_recovering = true;
    emit signal_networkResumed();
    if (m_startPosition == 0)
        m_startPosition = position;
    reopenFile();
    m_stallCount = 0;
}

void VLCMediaPlayer::onBuffering(int buffer)
{
    Q_UNUSED(buffer)
}

void VLCMediaPlayer::onFloatPositionChanged(float position)
{
    Q_UNUSED(position)
}
