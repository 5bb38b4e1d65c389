#include "view/sharescreenview/dragbaselabel.h"

#include <QMouseEvent>

DragBaseLabel::DragBaseLabel(QWidget *parent)
    : QLabel(parent)
{}

void DragBaseLabel::mousePressEvent(QMouseEvent *event)
{
    if (!mMoveEnabled)
        return;
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPos = QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
        Q_EMIT signal_move_start();
    }
    QWidget::mousePressEvent(event);
}

void DragBaseLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!mMoveEnabled)
        return;
    if (m_dragging) {
        const QPoint global(qRound(event->screenPos().x()), qRound(event->screenPos().y()));
        const QPoint topLeft = global - m_pressPos - pos();
        m_moved = true;
        Q_EMIT signal_move(topLeft.x(), topLeft.y());
    }
    QWidget::mouseMoveEvent(event);
}

void DragBaseLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mMoveEnabled)
        return;
    m_dragging = false;
    if (m_moved) {
        m_moved = false;
        Q_EMIT signal_move_finished();
    }
    QWidget::mouseReleaseEvent(event);
}

void DragBaseLabel::enterEvent(QEvent *event)
{
    Q_EMIT signal_mouse_position_changed(MousePositionEnter);
    QWidget::enterEvent(event);
}

void DragBaseLabel::leaveEvent(QEvent *event)
{
    Q_EMIT signal_mouse_position_changed(MousePositionLeave);
    QWidget::leaveEvent(event);
}
