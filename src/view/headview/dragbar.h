#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

/*
 * A 40-pixel strip with a close button that moves its parent window by
 * dragging, keeping it inside the main window's area. For small dialogs over
 * the class room (the web frame window, roll call, red packets).
 *
 * The bar's mouse presses, moves and releases travel on to its ancestors
 * after the bar has used them, so that an edge resizer on the window sees
 * them too. It does not own the window it moves. GUI thread.
 */
class DragBar : public QFrame
{
    Q_OBJECT

public:
    explicit DragBar(QWidget *parent);

    // Shows or hides the close button ("closeWebUIButton").
    void setCloseButtonVisible(bool visible);
    void setCanDrag(bool canDrag);

Q_SIGNALS:
    void signal_closeClicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_target;
    bool m_pressed = false;
    // The press position in the bar's own coordinates.
    QPoint m_pressPoint;
    bool m_canDrag = true;
};
