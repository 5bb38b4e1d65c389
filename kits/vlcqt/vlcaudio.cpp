#include "vlcqt/vlcaudio.h"

#include "vlcqt/vlcmediaplayer.h"

#include <vlc/vlc.h>

VlcAudio::VlcAudio(VlcMediaPlayer *player)
    : QObject(player)
    , m_player(player)
{}

int VlcAudio::volume() const
{
    if (!m_player->core())
        return -1;
    return libvlc_audio_get_volume(m_player->core());
}

bool VlcAudio::getMute() const
{
    return m_player->core() && libvlc_audio_get_mute(m_player->core()) == 1;
}

void VlcAudio::setVolume(int volume)
{
    if (volume >= 0 && m_player->core())
        libvlc_audio_set_volume(m_player->core(), volume);
}

void VlcAudio::setMute(bool mute)
{
    if (m_player->core())
        libvlc_audio_set_mute(m_player->core(), mute);
}
