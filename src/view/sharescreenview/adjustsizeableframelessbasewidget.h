#pragma once

#include <QRect>
#include <QVector>
#include <QWidget>

/*
 * A frameless top-level window the user resizes by its edges and corners:
 * near an edge the pointer shows the matching resize cursor, and a left-button
 * drag from there moves that edge. Every corner of the window stays on a
 * screen. The end of a resize gesture whose last step was applied is
 * announced with signal_resize_finished(). Frames that move by a head strip
 * (DragBaseLabel) install this window as the strip's event filter. GUI
 * thread.
 */
class AdjustSizeAbleFramelessBaseWidget : public QWidget
{
    Q_OBJECT

public:
    enum Edge : int { EdgeTop = 1, EdgeBottom = 2, EdgeLeft = 4, EdgeRight = 8 };

    explicit AdjustSizeAbleFramelessBaseWidget(QWidget *parent);

    // While true, no edge is found and nothing is resized. Frames with a
    // full-screen mode of their own answer with it.
    virtual bool isFullScreen() const;

    // Finds the edges under the pointer (QCursor::pos()) and shows their
    // cursor.
    void checkEdge();
    int edges() const { return m_edges; }

    // Whether rect keeps each of its four corners on exactly one screen.
    static bool isAcceptResize(const QRect &rect);
    static bool isAcceptResize(const QRect &rect, const QVector<QRect> &screens);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Edge detection, and with it edge resizing, is on.
    bool mResizeEnabled = true;

Q_SIGNALS:
    void signal_resize_finished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // A left-button press on the window is under way; read by frames right
    // after the base's press handling.
    bool leftButtonHeld() const { return m_leftButtonHeld; }

    // Frames keep above the other windows whether the application is active
    // or not: the tool flag while active, a plain window while inactive. The
    // visibility is kept across the change of flags and the window level set
    // again, since new flags make a new native window.
    void followApplicationState(Qt::ApplicationState state);

private:
    void resizeTo(const QPoint &globalPos);

    static constexpr int kEdgeWidth = 4;
    int m_edges = 0;
    bool m_resized = false;
    bool m_leftButtonHeld = false;
    int m_pressedRight = 0;
    int m_pressedBottom = 0;
};
