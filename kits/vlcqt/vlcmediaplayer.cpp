#include "vlcqt/vlcmediaplayer.h"

#include "vlcframestore.h"
#include "vlcqt/vlcaudio.h"
#include "vlcqt/vlcinstance.h"
#include "vlcqt/vlcmedia.h"
#include "vlcqt/vlcvideo.h"
#include "vlcqt/vlcvideodelegate.h"
#include "vlcvideosurface.h"

#include <vlc/vlc.h>

#include <iterator>

namespace {

const libvlc_event_type_t kEvents[] = {
        libvlc_MediaPlayerOpening,
        libvlc_MediaPlayerBuffering,
        libvlc_MediaPlayerPlaying,
        libvlc_MediaPlayerPaused,
        libvlc_MediaPlayerStopped,
        libvlc_MediaPlayerEndReached,
        libvlc_MediaPlayerEncounteredError,
        libvlc_MediaPlayerTimeChanged,
        libvlc_MediaPlayerLengthChanged,
        libvlc_MediaPlayerPositionChanged,
        libvlc_MediaPlayerVout,
};

// Runs on libVLC's thread, which must not call back into libVLC: the event
// is re-posted to the player's thread, where the player's state lives. A
// player being deleted detaches first, and libVLC waits for a running
// handler, so the player is alive here.
void onEvent(const libvlc_event_t *event, void *data)
{
    auto *player = static_cast<VlcMediaPlayer *>(data);
    auto post = [player](auto emitter) {
        QMetaObject::invokeMethod(player, emitter, Qt::QueuedConnection);
    };
    switch (event->type) {
    case libvlc_MediaPlayerOpening:
        post([player] { emit player->opening(); });
        break;
    case libvlc_MediaPlayerBuffering: {
        const int buffer = int(event->u.media_player_buffering.new_cache);
        post([player, buffer] { emit player->buffering(buffer); });
        break;
    }
    case libvlc_MediaPlayerPlaying:
        post([player] { emit player->playing(); });
        break;
    case libvlc_MediaPlayerPaused:
        post([player] { emit player->paused(); });
        break;
    case libvlc_MediaPlayerStopped:
        post([player] { emit player->stopped(); });
        break;
    case libvlc_MediaPlayerEndReached:
        post([player] { emit player->end(); });
        break;
    case libvlc_MediaPlayerEncounteredError:
        post([player] { emit player->error(); });
        break;
    case libvlc_MediaPlayerTimeChanged: {
        const int time = int(event->u.media_player_time_changed.new_time);
        post([player, time] { emit player->timeChanged(time); });
        break;
    }
    case libvlc_MediaPlayerLengthChanged: {
        const int length = int(event->u.media_player_length_changed.new_length);
        post([player, length] { emit player->lengthChanged(length); });
        break;
    }
    case libvlc_MediaPlayerPositionChanged: {
        const float position = event->u.media_player_position_changed.new_position;
        post([player, position] { emit player->positionChanged(position); });
        break;
    }
    case libvlc_MediaPlayerVout: {
        const int count = event->u.media_player_vout.new_count;
        post([player, count] { emit player->vout(count); });
        break;
    }
    default:
        break;
    }
}

} // namespace

VlcMediaPlayer::VlcMediaPlayer(VlcInstance *instance)
    : QObject(instance)
    , m_audio(new VlcAudio(this))
    , m_video(new VlcVideo(this))
{
    if (!instance || !instance->core())
        return;
    m_core = libvlc_media_player_new(instance->core());
    if (!m_core)
        return;
    // Runs on libVLC's threads; the player outlives its playing.
    m_frames = std::make_unique<VlcFrameStore>([this] {
        QMetaObject::invokeMethod(this, &VlcMediaPlayer::showLatestPicture, Qt::QueuedConnection);
    });
    m_frames->attach(m_core);
    // libVLC keeps its video output past the end of a media for the next
    // one; the pictures end when the output count falls to 0.
    connect(this, &VlcMediaPlayer::vout, this, [this](int count) {
        if (count == 0)
            onOutputEnded();
    });
    attachEvents();
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    if (!m_core)
        return;
    libvlc_media_player_stop(m_core);
    detachEvents();
    libvlc_media_player_release(m_core);
    // The delegate may be gone already: its owner unsets it first when it
    // wants it told.
    delete m_surface;
}

void VlcMediaPlayer::attachEvents()
{
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_core);
    for (libvlc_event_type_t type : kEvents)
        libvlc_event_attach(events, type, onEvent, this);
}

void VlcMediaPlayer::detachEvents()
{
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_core);
    for (libvlc_event_type_t type : kEvents)
        libvlc_event_detach(events, type, onEvent, this);
}

void VlcMediaPlayer::openOnly(VlcMedia *media)
{
    m_media = media;
    if (m_core)
        libvlc_media_player_set_media(m_core, media ? media->core() : nullptr);
}

void VlcMediaPlayer::open(VlcMedia *media)
{
    openOnly(media);
    play();
}

VlcMedia *VlcMediaPlayer::currentMedia() const
{
    return m_media.data();
}

Vlc::State VlcMediaPlayer::state() const
{
    return m_core ? Vlc::State(libvlc_media_player_get_state(m_core)) : Vlc::Idle;
}

int VlcMediaPlayer::time() const
{
    return m_core ? int(qMax<libvlc_time_t>(0, libvlc_media_player_get_time(m_core))) : 0;
}

int VlcMediaPlayer::length() const
{
    return m_core ? int(qMax<libvlc_time_t>(0, libvlc_media_player_get_length(m_core))) : 0;
}

void VlcMediaPlayer::play()
{
    if (m_core)
        libvlc_media_player_play(m_core);
}

void VlcMediaPlayer::pause()
{
    if (m_core)
        libvlc_media_player_set_pause(m_core, 1);
}

void VlcMediaPlayer::stop()
{
    if (m_core)
        libvlc_media_player_stop(m_core);
}

void VlcMediaPlayer::setTime(int time)
{
    if (m_core)
        libvlc_media_player_set_time(m_core, time);
}

void VlcMediaPlayer::setPlaybackRate(float rate)
{
    if (m_core)
        libvlc_media_player_set_rate(m_core, rate);
}

void VlcMediaPlayer::setVideoWidget(VlcVideoDelegate *widget)
{
    if (widget == m_videoWidget)
        return;
    dropSurface();
    m_videoWidget = widget;
    // A picture already shown moves to the new widget at once.
    showLatestPicture();
}

QImage VlcMediaPlayer::shownPicture() const
{
    return m_surface ? m_surface->picture() : QImage();
}

void VlcMediaPlayer::showLatestPicture()
{
    if (!m_frames)
        return;
    const QImage picture = m_frames->takeLatest();
    if (picture.isNull())
        return;
    QWidget *target = m_videoWidget ? m_videoWidget->request() : nullptr;
    if (m_surface && m_surface->parentWidget() != target)
        delete m_surface;
    if (!target)
        return;
    if (!m_surface)
        m_surface = new VlcVideoSurface(target);
    m_surface->setPicture(picture);
}

void VlcMediaPlayer::onOutputEnded()
{
    dropSurface();
    m_frames->reset();
}

void VlcMediaPlayer::dropSurface()
{
    delete m_surface;
    if (m_videoWidget)
        m_videoWidget->release();
}
