#include "headerbarcontainer.h"

#include <cefwebview.h>

#include <QMouseEvent>
#include <QPainter>

HeaderbarContainer::HeaderbarContainer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void HeaderbarContainer::paintEvent(QPaintEvent *)
{
    // Invisible to the eye, yet not transparent to the mouse.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}

void HeaderbarContainer::mousePressEvent(QMouseEvent *event)
{
    // The schedule page is the web view beneath.
    if (auto *page = qobject_cast<CefWebView *>(parentWidget())) {
        const QPoint position = event->localPos().toPoint();
        page->clickPos(position.x(), position.y());
    }
    QWidget::mousePressEvent(event);
}
