#pragma once

#include "adapter/docadapter/slideadapter.h"

class AVPlayerBaseView;

/*
 * An audio or video document: it plays in a player window of its own,
 * placed over the host frame, and never sits in the slide frame or the tab
 * bar. The teacher's document drives the playback (a controller player);
 * a student's copy follows the teacher's commands.
 */
class AVDocAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    using SlideAdapter::SlideAdapter;

    bool isIsolatedWindow() const override { return true; }
    // The player loads the media at once, muted and paused, so that it
    // follows the teacher's play state as soon as one comes.
    bool openPresentation(const QString &url) override;
    // Makes the player a controller; before the player exists only.
    void setPlayerController(bool controller) { m_playerController = controller; }
    // The player window, made on first use; null once the document closed.
    AVPlayerBaseView *player();
    // Answers a requestAVDocProgress: sends the play position to requester.
    void feedbackPlayProgress(const QString &requester);
    // Seconds of media time played; 0 while nothing plays.
    int playPositionSeconds() const;

protected:
    QWidget *createView(QWidget *host) override;

private:
    bool m_playerController = false;
};
