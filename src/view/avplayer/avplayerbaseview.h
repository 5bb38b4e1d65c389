#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class WindowSnapShotProvider;

/*
 * The window of an audio or video document: the player's picture (or its
 * audio face) with its own controls. A controller view (the teacher's
 * document) drives the shared playback and announces its changes: play
 * state and position, activation, moves and resizes; a follower view (a
 * student's copy) is driven by play() and changePlaybackRate() from the
 * teacher's commands and announces nothing.
 *
 * The core players themselves come with media playback; until then the
 * view plays nothing: it stands stopped at position 0, and play() changes
 * nothing. GUI thread.
 */
class AVPlayerBaseView : public QWidget
{
    Q_OBJECT

public:
    // The media player's states, as they travel in the control commands.
    enum PlayState {
        StoppedState = 0,
        PlayingState = 1,
        PausedState = 2,
    };

    explicit AVPlayerBaseView(QWidget *parent = nullptr, bool controller = false);
    ~AVPlayerBaseView() override;

    bool isController() const { return m_controller; }

    // Plays from position (seconds), or pauses there.
    virtual void play(bool play, int position)
    {
        Q_UNUSED(play)
        Q_UNUSED(position)
    }
    virtual int getPlayerState() const { return StoppedState; }
    // Seconds; 0 while nothing plays.
    virtual int getPlayingPosition() const { return 0; }
    // Still loading the media: no control state is told while it is.
    virtual bool isPreloading() const { return false; }
    // A rate outside 0.1 to 3 is refused with a log line.
    virtual void changePlaybackRate(float rate);
    float getCurrentPlaybackRate() const { return m_playbackRate; }

    // The video's frames go into provider's picture (null ends it); without
    // a core player the provider is only remembered.
    void compositeToExternalScreenProvider(WindowSnapShotProvider *provider);
    WindowSnapShotProvider *externalScreenProvider() const;

    // The window was moved or resized by its board.
    virtual void notifyGeometryChanged() {}

Q_SIGNALS:
    // A controller's play state or position (seconds) changed.
    void signal_controlUpdated(int playState, int position);
    // A controller's window moved, was resized or changed full screen;
    // geometry in its parent's coordinates (the screen's for a window).
    void signal_geometryUpdated(bool fullScreen, QRect geometry);
    // A controller's window became the active window.
    void signal_activated();
    // A controller asks the others for their play position.
    void signal_requestProgress();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void announceGeometry();

    bool m_controller = false;
    float m_playbackRate = 1.0F;
    QPointer<WindowSnapShotProvider> m_screenProvider;
};
