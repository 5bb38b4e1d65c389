#include "dragedgebase.h"

#include <QCursor>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcDragEdge, "classdesk.view.dragedge")

namespace {

struct EdgeShape
{
    int edges;
    Qt::CursorShape cursor;
};

// The edges near the cursor, corners first.
EdgeShape edgeShapeFor(bool top, bool bottom, bool left, bool right)
{
    if (top && left)
        return {DragEdgeBase::TopEdge | DragEdgeBase::LeftEdge, Qt::SizeFDiagCursor};
    if (top && right)
        return {DragEdgeBase::TopEdge | DragEdgeBase::RightEdge, Qt::SizeBDiagCursor};
    if (top)
        return {DragEdgeBase::TopEdge, Qt::SizeVerCursor};
    if (bottom && left)
        return {DragEdgeBase::BottomEdge | DragEdgeBase::LeftEdge, Qt::SizeBDiagCursor};
    if (bottom && right)
        return {DragEdgeBase::BottomEdge | DragEdgeBase::RightEdge, Qt::SizeFDiagCursor};
    if (bottom)
        return {DragEdgeBase::BottomEdge, Qt::SizeVerCursor};
    if (left)
        return {DragEdgeBase::LeftEdge, Qt::SizeHorCursor};
    if (right)
        return {DragEdgeBase::RightEdge, Qt::SizeHorCursor};
    return {DragEdgeBase::NoEdge, Qt::ArrowCursor};
}

// The new place of one edge. At the minimum extent an edge only moves
// outwards, at the maximum only inwards; in between it follows the mouse.
// outwards is the sign of the coordinate change that grows the window.
int followMouse(int edge, int mouse, int extent, int minimum, int maximum, int outwards)
{
    const bool grows = (mouse - edge) * outwards > 0;
    if (extent == minimum)
        return grows ? mouse : edge;
    if (extent == maximum)
        return grows ? edge : mouse;
    return mouse;
}

} // namespace

DragEdgeBase::DragEdgeBase(QWidget *parent)
    : QWidget(parent)
{
    hide();
    if (parent) {
        parent->installEventFilter(this);
        parent->setMouseTracking(true);
    }
}

void DragEdgeBase::setCanDrageEdge(bool canDrag)
{
    m_canDragEdge = canDrag;
}

bool DragEdgeBase::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_canDragEdge || watched != parentWidget())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            testEdge(true);
            m_pressed = true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        m_pressed = false;
        testEdge(false);
        break;
    case QEvent::MouseMove:
        // Outside a drag the cursor follows the edges, so it never stays a
        // resize cursor after a release near an edge.
        if (m_pressed && m_edges != NoEdge)
            changeEdge(static_cast<QMouseEvent *>(event));
        else
            testEdge(false);
        break;
    case QEvent::HoverMove:
        testEdge(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DragEdgeBase::testEdge(bool record)
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    if (m_pressed) {
        window->setCursor(Qt::ArrowCursor);
        m_edges = NoEdge;
        return;
    }
    const QPoint cursor = QCursor::pos();
    const QRect frame = window->frameGeometry();
    const EdgeShape shape = edgeShapeFor(qAbs(cursor.y() - frame.top()) < m_edgeWidth,
                                         qAbs(cursor.y() - frame.bottom()) < m_edgeWidth,
                                         qAbs(cursor.x() - frame.left()) < m_edgeWidth,
                                         qAbs(cursor.x() - frame.right()) < m_edgeWidth);
    if (record || shape.edges == NoEdge)
        m_edges = shape.edges;
    window->setCursor(shape.cursor);
}

void DragEdgeBase::changeEdge(const QMouseEvent *event)
{
    QWidget *window = parentWidget();
    if (!window || !m_pressed || m_edges == NoEdge)
        return;
    const QRect frame = window->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    int right = frame.right();
    int bottom = frame.bottom();
    const QPoint mouse = event->screenPos().toPoint();
    const int height = window->height();
    const int width = window->width();
    if (m_edges & TopEdge)
        top = followMouse(
                top, mouse.y(), height, window->minimumHeight(), window->maximumHeight(), -1);
    else if (m_edges & BottomEdge)
        bottom = followMouse(
                bottom, mouse.y(), height, window->minimumHeight(), window->maximumHeight(), 1);
    if (m_edges & LeftEdge)
        left = followMouse(
                left, mouse.x(), width, window->minimumWidth(), window->maximumWidth(), -1);
    else if (m_edges & RightEdge)
        right = followMouse(
                right, mouse.x(), width, window->minimumWidth(), window->maximumWidth(), 1);
    const QRect geometry(QPoint(left, top), QPoint(right, bottom));
    qCInfo(lcDragEdge) << "setGeometry " << geometry;
    // The edges are the frame's; a window with a frame of its own takes its
    // inner part.
    const QMargins frameMargins(window->geometry().left() - frame.left(),
                                window->geometry().top() - frame.top(),
                                frame.right() - window->geometry().right(),
                                frame.bottom() - window->geometry().bottom());
    window->setGeometry(geometry.marginsRemoved(frameMargins));
}
