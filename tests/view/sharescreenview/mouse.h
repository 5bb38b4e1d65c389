#pragma once

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

// Left-button mouse events at a global position, sent to the widget as the
// window system would deliver them. The pointer goes there too: Qt follows a
// window's geometry change with a move event at the pointer.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global)
{
    QCursor::setPos(global);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type,
                      local,
                      widget->window()->mapFromGlobal(global),
                      global,
                      button,
                      held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press at from, a move to each point, each followed by the event loop (the
// frames apply head-strip moves queued), and a release at the last point.
inline void dragAlong(QWidget *widget, const QPoint &from, const QList<QPoint> &steps)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    QPoint last = from;
    for (const QPoint &step : steps) {
        sendMouse(widget, QEvent::MouseMove, step);
        QCoreApplication::processEvents();
        last = step;
    }
    sendMouse(widget, QEvent::MouseButtonRelease, last);
    QCoreApplication::processEvents();
}
