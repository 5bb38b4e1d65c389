#include "view/videocanvas/videocanvas.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVariant>

Q_LOGGING_CATEGORY(lcVideoCanvas, "classdesk.view.videocanvas")

namespace {
const char kPainted[] = "painted";
} // namespace

VideoCanvas::VideoCanvas(QWidget *parent)
    : QFrame(parent)
{
    setProperty(kPainted, false);
}

void VideoCanvas::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcVideoCanvas) << "VideoCanvas::mousePressEvent" << event->button();
    QFrame::mousePressEvent(event);
}

void VideoCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcVideoCanvas) << "VideoCanvas::mouseReleaseEvent" << event->button();
    QFrame::mouseReleaseEvent(event);
}

void VideoCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        qCDebug(lcVideoCanvas) << "VideoCanvas::mouseDoubleClickEvent";
    QFrame::mouseDoubleClickEvent(event);
}

void VideoCanvas::mouseMoveEvent(QMouseEvent *event)
{
    qCDebug(lcVideoCanvas) << "VideoCanvas::mouseMoveEvent" << event->pos();
    QFrame::mouseMoveEvent(event);
}

void VideoCanvas::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // The engine adapters waiting for the canvas hear the first change.
    setProperty(kPainted, true);
}
