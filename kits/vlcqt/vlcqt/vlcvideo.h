#pragma once

#include <QObject>
#include <QSize>

class VlcMediaPlayer;

// The picture side of one player.
class VlcVideo : public QObject
{
    Q_OBJECT

public:
    explicit VlcVideo(VlcMediaPlayer *player);

    // The id of the video track being played, -1 when none plays.
    int track() const;
    // The size of the pictures of the video output, empty without one.
    QSize size() const;

private:
    VlcMediaPlayer *m_player;
};
