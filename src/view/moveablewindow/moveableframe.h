#pragma once

#include "view/common/framebase.h"

#include <QPoint>

/*
 * A floating frame the user drags with the left mouse button. While dragged
 * it stays inside the main window: a frame larger than the main window ends
 * at the right or bottom edge. GUI thread.
 */
class MoveableFrame : public FrameBase
{
    Q_OBJECT

public:
    explicit MoveableFrame(QWidget *parent = nullptr);
    ~MoveableFrame() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    // Where the press landed inside the frame.
    QPoint m_grabOffset;
};
