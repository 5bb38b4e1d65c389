#include "strokepainter.h"

#include "scribbleengine.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace ScribbleKit {

namespace {

QPolygonF polygonOf(const StrokeWire::Stroke &stroke, double scale)
{
    QPolygonF polygon;
    polygon.reserve(stroke.points.size() / 2);
    for (int i = 0; i + 1 < stroke.points.size(); i += 2)
        polygon.append(QPointF(stroke.points.at(i), stroke.points.at(i + 1)) * scale);
    return polygon;
}

// Shapes are given by the two corners the pointer went from and to.
QRectF cornersRect(const QPolygonF &polygon)
{
    return polygon.size() < 2 ? QRectF() : QRectF(polygon.first(), polygon.last()).normalized();
}

void paintArrow(QPainter &painter, const QLineF &line, double width)
{
    painter.drawLine(line);
    if (line.length() <= 0)
        return;
    const double head = qMax(8.0, width * 4);
    QLineF wing(line.p2(), line.p1());
    wing.setLength(head);
    for (double angle : {25.0, -25.0}) {
        QLineF side = wing;
        side.setAngle(wing.angle() + angle);
        painter.drawLine(side);
    }
}

void paintStroke(QPainter &painter,
                 const StrokeWire::Stroke &stroke,
                 double scale,
                 const QHash<QString, QImage> &images)
{
    const QPolygonF polygon = polygonOf(stroke, scale);
    if (polygon.isEmpty())
        return;
    const double width = qMax(1.0, stroke.width * scale);
    QPen pen(QColor::fromRgba(stroke.colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (!stroke.dashes.isEmpty())
        pen.setDashPattern(stroke.dashes);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF rect = cornersRect(polygon);
    switch (stroke.kind) {
    case Scribble::PenType_Line:
        painter.drawLine(polygon.first(), polygon.last());
        break;
    case Scribble::PenType_Arrow:
        paintArrow(painter, QLineF(polygon.first(), polygon.last()), width);
        break;
    case Scribble::PenType_Rectangle:
        painter.drawRect(rect);
        break;
    case Scribble::PenType_Ellipse:
        painter.drawEllipse(rect);
        break;
    case Scribble::PenType_Triangle:
        painter.drawPolygon(QPolygonF(QVector<QPointF>{
                QPointF(rect.center().x(), rect.top()), rect.bottomRight(), rect.bottomLeft()}));
        break;
    case Scribble::PenType_Text: {
        QFont font = painter.font();
        font.setPixelSize(qMax(1, int(std::lround(stroke.fontSize * scale))));
        painter.setFont(font);
        painter.drawText(polygon.first(), stroke.text);
        break;
    }
    default:
        if (!stroke.imageUrl.isEmpty()) {
            const QImage image = images.value(stroke.imageUrl);
            if (image.isNull())
                painter.drawRect(rect);
            else
                painter.drawImage(rect, image);
        } else if (polygon.size() == 1) {
            painter.drawPoint(polygon.first());
        } else {
            painter.drawPolyline(polygon);
        }
    }
}

} // namespace

void paintStrokes(QPainter &painter,
                  const QVector<StrokeWire::Stroke> &strokes,
                  double scale,
                  const QHash<QString, QImage> &images)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const StrokeWire::Stroke &stroke : strokes)
        paintStroke(painter, stroke, scale, images);
}

QRectF strokeBounds(const StrokeWire::Stroke &stroke)
{
    const QPolygonF polygon = polygonOf(stroke, 1.0);
    QRectF bounds = polygon.boundingRect();
    if (stroke.kind == Scribble::PenType_Text)
        bounds = QRectF(polygon.value(0).x(),
                        polygon.value(0).y() - stroke.fontSize,
                        stroke.fontSize * 0.6 * stroke.text.size(),
                        stroke.fontSize * 1.2);
    const double margin = stroke.width / 2.0;
    return bounds.adjusted(-margin, -margin, margin, margin);
}

bool strokeNear(const StrokeWire::Stroke &stroke, const QPointF &point, double radius)
{
    const QRectF near(point.x() - radius, point.y() - radius, radius * 2, radius * 2);
    if (!strokeBounds(stroke).intersects(near))
        return false;
    if (stroke.kind != Scribble::PenType_Pen)
        return true;
    const QPolygonF polygon = polygonOf(stroke, 1.0);
    for (const QPointF &corner : polygon) {
        if (QLineF(corner, point).length() <= radius + stroke.width / 2.0)
            return true;
    }
    return false;
}

} // namespace ScribbleKit
