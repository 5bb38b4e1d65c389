#pragma once

#include <QObject>

class VlcMediaPlayer;

// The sound of one player: libVLC makes its sound output with the player, so
// volume and mute hold from the start and across the media it opens.
class VlcAudio : public QObject
{
    Q_OBJECT

public:
    explicit VlcAudio(VlcMediaPlayer *player);

    // The output's volume, 0 to 100 (and beyond, amplified); -1 without an
    // output.
    int volume() const;
    bool getMute() const;

public slots:
    void setVolume(int volume);
    void setMute(bool mute);

private:
    VlcMediaPlayer *m_player;
};
