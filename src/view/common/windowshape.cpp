#include "windowshape.h"

#include "utils/viewutility/translucency.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainterPath>
#include <QWidget>

WindowShape::WindowShape(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

WindowShape *WindowShape::follow(QWidget *window, const QList<QWidget *> &parts)
{
    WindowShape *shape = of(window);
    if (!shape)
        shape = new WindowShape(window);
    shape->setParts(parts);
    shape->update();
    return shape;
}

WindowShape *WindowShape::of(const QWidget *window)
{
    return window ? window->findChild<WindowShape *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void WindowShape::setParts(const QList<QWidget *> &parts)
{
    for (const QPointer<QWidget> &part : qAsConst(m_parts)) {
        if (part)
            part->removeEventFilter(this);
    }
    m_parts.clear();
    m_followChildren = parts.isEmpty();
    const QList<QWidget *> watched
            = m_followChildren
                      ? m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
                      : parts;
    for (QWidget *part : watched) {
        part->installEventFilter(this);
        m_parts.append(part);
    }
}

void WindowShape::roundCorners(int radius, Corners corners)
{
    m_cornerRadius = radius;
    m_corners = corners;
    update();
}

QRegion WindowShape::shownArea() const
{
    QVector<QRect> boxes;
    if (m_followChildren) {
        boxes = windowshape::shownChildBoxes(m_window);
    } else {
        for (const QPointer<QWidget> &part : m_parts) {
            if (part && m_window->isAncestorOf(part) && part->isVisibleTo(m_window))
                boxes << QRect(part->mapTo(m_window, QPoint(0, 0)), part->size());
        }
    }
    QRegion area;
    for (const QRect &box : qAsConst(boxes))
        area += windowshape::roundedBox(box, m_cornerRadius, m_corners == Corners::All);
    return area;
}

bool WindowShape::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_window && m_followChildren) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                child->installEventFilter(this);
                m_parts.append(static_cast<QWidget *>(child));
            }
        }
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // The window's own show comes before it is mapped: shaped then, it
        // never shows a black rectangle.
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowShape::update()
{
    // A mask set before the window exists is kept and given to it when it is
    // made, so that it is shaped before it is first mapped.
    const QRegion area = shownArea();
    m_window->setMask(area.isEmpty() ? translucency::nothingShown() : area);
}

namespace windowshape {

QVector<QRect> shownChildBoxes(const QWidget *widget)
{
    QVector<QRect> boxes;
    const QList<QWidget *> children
            = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children) {
        if (!child->isWindow() && child->isVisibleTo(widget))
            boxes << child->geometry();
    }
    return boxes;
}

QRegion shownChildren(const QWidget *widget)
{
    QRegion area;
    const QVector<QRect> boxes = shownChildBoxes(widget);
    for (const QRect &box : boxes)
        area += box;
    return area;
}

QRegion roundedBox(const QRect &box, int radius, bool leftCorners)
{
    if (radius <= 0 || box.isEmpty())
        return QRegion(box);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), radius, radius);
    QRegion area(path.toFillPolygon().toPolygon());
    if (!leftCorners)
        area += QRect(box.left(), box.top(), qMin(box.width(), radius), box.height());
    return area;
}

} // namespace windowshape
