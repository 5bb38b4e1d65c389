#pragma once

#include "view/avplayer/avplayerbaseview.h"

// The window of a video document; it can fill the screen. Its picture and
// controls come with the video view itself; until then it builds no widgets.
class VideoPlayerView : public AVPlayerBaseView
{
    Q_OBJECT

public:
    using AVPlayerBaseView::AVPlayerBaseView;

    void setupView() override {}

    // Full screen, or back to the window's own geometry.
    void showFullScreen(bool fullScreen) override
    {
        if (fullScreen == isFullScreen())
            return;
        if (fullScreen)
            QWidget::showFullScreen();
        else
            showNormal();
    }
    bool isFullScreen() const override { return QWidget::isFullScreen(); }

protected:
    void updatePlayButton() override {}
    void changeCorePlayerNotify(const QString &name) override { Q_UNUSED(name) }
    QString mediaType() const override { return QStringLiteral("mp4"); }
};
