#pragma once

#include "strokewire.h"

#include <QHash>
#include <QImage>
#include <QRectF>

class QPainter;

namespace ScribbleKit {

// Draws strokes given in page units at scale pixels per unit. Pictures are
// taken from images by address; one not there yet is drawn as its frame.
void paintStrokes(QPainter &painter,
                  const QVector<StrokeWire::Stroke> &strokes,
                  double scale,
                  const QHash<QString, QImage> &images);

// The stroke's extent in page units, its pen included.
QRectF strokeBounds(const StrokeWire::Stroke &stroke);

// Whether the stroke passes within radius (page units) of the point.
bool strokeNear(const StrokeWire::Stroke &stroke, const QPointF &point, double radius);

} // namespace ScribbleKit
