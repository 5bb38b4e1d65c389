#pragma once

#include <QWidget>

/*
 * The window of an audio or video document: the player's picture (or its
 * audio face) with its own controls. The class boards drive it from the
 * teacher's commands. The players themselves come with media playback;
 * until then the view plays nothing and reports no position. GUI thread.
 */
class AVPlayerBaseView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Plays from position (seconds), or pauses there.
    virtual void play(bool play, int position)
    {
        Q_UNUSED(play)
        Q_UNUSED(position)
    }
    virtual void changePlaybackRate(float rate) { Q_UNUSED(rate) }
    // Seconds; 0 while nothing plays.
    virtual int getPlayingPosition() const { return 0; }
    // The window was moved or resized by its board.
    virtual void notifyGeometryChanged() {}
};
