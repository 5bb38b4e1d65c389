#include "zegocanvas.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace zegocanvas {

namespace {
const char paintedProperty[] = "painted";
}

bool hasPainted(const QWidget *canvas)
{
    const QVariant painted = canvas->property(paintedProperty);
    return !painted.isValid() || painted.toBool();
}

Change changeOf(const QWidget *canvas, const QObject *watched, const QEvent *event)
{
    if (!canvas || watched != canvas)
        return Change::None;
    if (event->type() == QEvent::WinIdChange)
        return Change::Recreated;
    if (event->type() != QEvent::DynamicPropertyChange)
        return Change::None;
    const auto *change = static_cast<const QDynamicPropertyChangeEvent *>(event);
    return change->propertyName() == paintedProperty && canvas->property(paintedProperty).toBool()
                   ? Change::Painted
                   : Change::None;
}

void *kitView(QWidget *canvas)
{
    canvas->setProperty("winId", quint64(reinterpret_cast<quintptr>(canvas)));
    return canvas;
}

} // namespace zegocanvas
