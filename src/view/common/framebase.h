#pragma once

#include "framebaseex.h"

/*
 * The base of the floating frames. A tracked frame (SetTrackVisible) is a
 * frameless tool window of its own that follows the main window: while the
 * main window is minimised or hidden the frame stays hidden, and it comes back
 * with it when it was meant to be seen. Every frame registers with
 * FrameManager. GUI thread.
 */
class FrameBase : public FrameBaseEx
{
    Q_OBJECT

public:
    explicit FrameBase(QWidget *parent = nullptr);
    ~FrameBase() override;

    // track: a frameless tool window without shadow whose visibility follows
    // the main window, entered into the teacher's class recording; onTop:
    // kept above other windows.
    void SetTrackVisible(bool track, bool onTop);
    bool isTrackVisible() const { return m_trackVisible; }
    // Hover tracking: mouseEnter() when the pointer enters, mouseLeave() once
    // it has left the frame's rectangle shrunk by 4 px on each side.
    void SetTrackMouse(bool track);
    // The native window level (3 unless changed).
    void SetWindowLevel(int level);
    int windowLevel() const { return m_windowLevel; }

    // Records the wanted visibility; a tracked frame is not shown while the
    // main window is minimised, and appears when it comes back.
    void setVisible(bool visible) override;
    bool wantsVisible() const { return m_wantVisible; }
    // setVisible, then announced with NotificationCenter::signal_showPopWindow.
    void show();
    void hide();

    // From FrameManager: the main window was shown (true) or hidden/minimised.
    virtual void UpdateVisible(bool mainWindowVisible);
    // From FrameManager: the application became active (true) or not.
    virtual void UpdateAttribute(bool applicationActive);

    // Hover entry points for owners that watch events on the frame's behalf.
    void hoverEnter(QEvent *event) { enterEvent(event); }
    void hoverLeave(QEvent *event) { leaveEvent(event); }

    // The hover poll's interval, in milliseconds.
    static constexpr int hoverPollMs = 50;

protected:
    virtual void mouseEnter() {}
    virtual void mouseLeave() {}

    void enterEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void stopHoverPoll();

    bool m_trackVisible = false;
    bool m_onTop = false;
    bool m_trackMouse = false;
    bool m_wantVisible = false;
    int m_windowLevel = 3;
    int m_hoverTimerId = 0;
};
