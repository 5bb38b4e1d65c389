#pragma once

#include "view/avplayer/avplayerbaseview.h"

// The window of a video document; it can fill the screen.
class VideoPlayerView : public AVPlayerBaseView
{
    Q_OBJECT

public:
    using AVPlayerBaseView::AVPlayerBaseView;

    // Full screen, or back to the window's own geometry.
    virtual void showFullScreen(bool fullScreen)
    {
        if (fullScreen == isFullScreen())
            return;
        if (fullScreen)
            QWidget::showFullScreen();
        else
            showNormal();
    }
};
