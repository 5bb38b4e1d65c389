#pragma once

#include <QLabel>
#include <QPoint>

/*
 * The head strip of a frameless frame: a left-button drag on it proposes new
 * top-left positions for its window (global coordinates), which the window
 * applies itself; it also tells when the pointer enters or leaves it. It has
 * no look of its own and must be a direct child of the window it moves. GUI
 * thread.
 */
class DragBaseLabel : public QLabel
{
    Q_OBJECT

public:
    enum MousePosition { MousePositionEnter = 0, MousePositionLeave = 1 };

    explicit DragBaseLabel(QWidget *parent);

    // Drags are handled; while false, presses, moves and releases are
    // dropped (not passed to the window either).
    bool mMoveEnabled = true;

Q_SIGNALS:
    void signal_move_start();
    // The window's top-left that keeps the grabbed point under the pointer.
    void signal_move(int x, int y);
    // The button went up after at least one signal_move.
    void signal_move_finished();
    void signal_mouse_position_changed(DragBaseLabel::MousePosition position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_dragging = false;
    bool m_moved = false;
    QPoint m_pressPos;
};

Q_DECLARE_METATYPE(DragBaseLabel::MousePosition)
