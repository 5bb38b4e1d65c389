#include "vlcqt/vlcvideo.h"

#include "vlcqt/vlcmediaplayer.h"

#include <vlc/vlc.h>

VlcVideo::VlcVideo(VlcMediaPlayer *player)
    : QObject(player)
    , m_player(player)
{}

int VlcVideo::track() const
{
    return m_player->core() ? libvlc_video_get_track(m_player->core()) : -1;
}

QSize VlcVideo::size() const
{
    unsigned width = 0;
    unsigned height = 0;
    if (!m_player->core() || libvlc_video_get_size(m_player->core(), 0, &width, &height) != 0)
        return {};
    return QSize(int(width), int(height));
}
