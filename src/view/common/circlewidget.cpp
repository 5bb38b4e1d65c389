#include "circlewidget.h"

#include <QPainter>
#include <QTimerEvent>

CircleWidget::CircleWidget(QWidget *parent)
    : QWidget(parent)
{}

void CircleWidget::setRoteImage(const QString &path)
{
    if (path.isEmpty())
        return;
    m_image = QImage(path);
    update();
}

void CircleWidget::startCircle(bool start)
{
    if (start && !m_timerId) {
        m_timerId = startTimer(tickMs);
    } else if (!start && m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void CircleWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    m_angle = (m_angle + degreesPerTick) % 360;
    update();
}

void CircleWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    painter.drawImage(
            QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()),
            m_image);
}
