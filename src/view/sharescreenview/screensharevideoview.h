#pragma once

#include <QFrame>

/*
 * The strip of class videos that floats over a shared screen: 204 px wide,
 * placed by its board. Four switches choose the buttons it offers: the
 * video-mode buttons, the multi-video button, the all-microphone button and
 * the reward-all button. The seats and buttons themselves are not built
 * yet: the strip only takes its place and the height of its mode. GUI
 * thread.
 */
class ScreenshareVideoView : public QFrame
{
    Q_OBJECT

public:
    enum VideoWindowsMode : int {
        VideoWindowsMode_None = 1,
        VideoWindowsMode_Single = 2,
        VideoWindowsMode_Multiple = 3,
    };

    static constexpr int kWidth = 204;

    explicit ScreenshareVideoView(QWidget *parent);

    // Builds the strip and moves it to (x, y) in its parent.
    virtual void setup(int x, int y);
    virtual void unSetup();
    void setVideoWindowsMode(int mode);
    int videoWindowsMode() const { return m_videoWindowsMode; }

    void setShowVideoModeButtons(bool show) { m_showVideoModeButtons = show; }
    void setShowMultiVideoButton(bool show) { m_showMultiVideoButton = show; }
    void setShowAllMicButton(bool show) { m_showAllMicButton = show; }
    void setShowRewardAllButton(bool show) { m_showRewardAllButton = show; }
    bool showsVideoModeButtons() const { return m_showVideoModeButtons; }
    bool showsMultiVideoButton() const { return m_showMultiVideoButton; }
    bool showsAllMicButton() const { return m_showAllMicButton; }
    bool showsRewardAllButton() const { return m_showRewardAllButton; }

private:
    bool m_showVideoModeButtons = true;
    bool m_showMultiVideoButton = false;
    bool m_showAllMicButton = true;
    bool m_showRewardAllButton = true;
    int m_videoWindowsMode = VideoWindowsMode_Single;
};
