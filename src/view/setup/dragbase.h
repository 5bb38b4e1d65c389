#pragma once

#include <QPoint>
#include <QWidget>

// Lets the user move a frameless window by dragging it with the left button
// anywhere that does not take the mouse itself (title, background, labels).
class DragBase : public QWidget
{
    Q_OBJECT

public:
    explicit DragBase(QWidget *watched);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_watched = nullptr;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_windowPosition;
};
