#pragma once

#include <QObject>

class VlcMediaPlayer;

/*
 * The sound of one player. libVLC has no sound output before a media first
 * plays: a volume asked for before then is kept and applied once it plays.
 */
class VlcAudio : public QObject
{
    Q_OBJECT

public:
    explicit VlcAudio(VlcMediaPlayer *player);

    // The output's volume, 0 to 100 (and beyond, amplified); the volume
    // asked for while there is no output yet; -1 when neither is known.
    int volume() const;
    bool getMute() const;

public slots:
    void setVolume(int volume);
    void setMute(bool mute);

private:
    friend class VlcMediaPlayer;
    // The player's output started: apply what was asked for before.
    void applyPending();

    VlcMediaPlayer *m_player;
    int m_pendingVolume = -1;
};
