#pragma once

#include <QWidget>

class QMouseEvent;

/*
 * Resizes its parent window by dragging any of its edges or corners within
 * 4 pixels, with the matching cursor shape on the parent. Invisible: it only
 * filters the parent's events, and every event goes on to the parent
 * afterwards. The owner switches it off while the window is maximised.
 * GUI thread.
 */
class DragEdgeBase : public QWidget
{
    Q_OBJECT

public:
    // Edges recorded at a press, as bits.
    enum Edge { NoEdge = 0, TopEdge = 1, BottomEdge = 2, LeftEdge = 4, RightEdge = 8 };

    explicit DragEdgeBase(QWidget *parent);

    void setCanDrageEdge(bool canDrag);
    bool canDragEdge() const { return m_canDragEdge; }
    int recordedEdges() const { return m_edges; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sets the cursor for the edges under the cursor; records them when asked.
    void testEdge(bool record);
    void changeEdge(const QMouseEvent *event);

    int m_edgeWidth = 4;
    bool m_canDragEdge = true;
    bool m_pressed = false;
    int m_edges = NoEdge;
};
