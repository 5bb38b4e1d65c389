#include "view/setup/dragbase.h"

#include <QMouseEvent>

DragBase::DragBase(QWidget *watched)
    : QWidget(watched)
    , m_watched(watched)
{
    // Only a watcher: it must not cover any of the window.
    hide();
    watched->installEventFilter(this);
}

bool DragBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watched)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_pressPosition = mouse->globalPos();
            m_windowPosition = m_watched->pos();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_watched->move(mouse->globalPos() - m_pressPosition + m_windowPosition);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        break;
    default:
        break;
    }
    return false;
}
