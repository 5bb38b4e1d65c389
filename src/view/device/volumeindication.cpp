#include "volumeindication.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

const QColor kLineLit(95, 162, 238);
const QColor kLineUnlit(210, 214, 217);

} // namespace

VolumeIndication::VolumeIndication(QWidget *parent)
    : QWidget(parent)
{}

void VolumeIndication::setColor(QColor active, QColor inactive)
{
    m_activeColor = active;
    m_inactiveColor = inactive;
    update();
}

void VolumeIndication::setType(VolumeType type)
{
    m_type = type;
    update();
}

void VolumeIndication::updateVolume(int volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    update();
}

int VolumeIndication::litBarCount() const
{
    // Single precision, as the level meters of the settings pages count.
    return int(float(m_volume) / 100.0f * float(m_barCount));
}

void VolumeIndication::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    if (m_type == DrawLine)
        m_barCount = width / 4 + 1;
    else if (m_type == DrawFull)
        m_barCount = width / 8 + 1;
}

void VolumeIndication::paintEvent(QPaintEvent *)
{
    if (m_type == DrawFull)
        drawBars(5, 2, 9, m_activeColor, m_inactiveColor);
    else if (m_type == DrawLine)
        drawBars(2, 0, 4, kLineLit, kLineUnlit);
}

void VolumeIndication::drawBars(int penWidth, int firstX, int step, QColor lit, QColor unlit)
{
    QPainter painter(this);
    const int litBars = litBarCount();
    for (int i = 0; i < m_barCount; ++i) {
        painter.setPen(QPen(i < litBars ? lit : unlit, penWidth));
        const int x = firstX + i * step;
        painter.drawLine(x, 0, x, height());
    }
}
