#pragma once

#include "view/common/framebase.h"

#include <QPointer>

/*
 * The layer over a seat's video that carries everything drawn over it: the
 * status and name bars, the status overlay and the hover control bar. It is
 * an ordinary transparent child of the seat, so the overlays show over the
 * video and the video through it. Where the platform cannot stack a child
 * over an engine's surface (macOS before 10.14) it becomes a frameless tool
 * window of its own that follows the seat. It tells its seat when the pointer
 * enters and leaves it.
 */
class VideoForegroundFrame : public FrameBase
{
    Q_OBJECT

public:
    VideoForegroundFrame(QWidget *parent, bool asWindow);

    bool isWindowLayer() const { return m_isWindow; }
    // A window raised and lowered with this layer; only when both are
    // windows.
    void bindWindow(QWidget *window);
    QWidget *boundWindow() const { return m_boundWindow; }

public Q_SLOTS:
    void raise();
    void lower();

Q_SIGNALS:
    void signal_enter(bool entered);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseEnter() override;
    void mouseLeave() override;

private:
    void raiseBoundWindow();

    bool m_isWindow = false;
    QPointer<QWidget> m_boundWindow;
};
