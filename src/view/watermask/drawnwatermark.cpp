#include "view/watermask/drawnwatermark.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace {

const int kDefaultMoveSeconds = 60;
const int kFontPixels = 16;
const double kTurnDegrees = -15.0;
// The outline keeps the white text readable over a light picture.
const qreal kOutlineWidth = 2.0;

} // namespace

DrawnWatermark::DrawnWatermark(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&m_moveTimer, &QTimer::timeout, this, &DrawnWatermark::placeAnew);
    hide();
}

void DrawnWatermark::setWatermark(const QString &text, int seconds)
{
    m_text = text;
    if (text.isEmpty()) {
        m_moveTimer.stop();
        hide();
        return;
    }
    m_moveTimer.start((seconds > 0 ? seconds : kDefaultMoveSeconds) * 1000);
    placeAnew();
    show();
}

// As the watermark page does: left or right with equal chance, 10 to 15
// percent in from that side; 10, 40 or 65 percent down, plus up to 5.
void DrawnWatermark::placeAnew()
{
    QRandomGenerator *random = QRandomGenerator::global();
    m_fromRight = random->bounded(2) == 1;
    m_inset = 0.10 + random->bounded(0.05);
    static const double rows[] = {0.10, 0.40, 0.65};
    m_top = rows[random->bounded(3)] + random->bounded(0.05);
    update();
    emit moved();
}

QPainterPath DrawnWatermark::textPath() const
{
    if (m_text.isEmpty())
        return {};
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    font.setBold(true);
    QPainterPath text;
    text.addText(0, QFontMetricsF(font).ascent(), font, m_text);
    const QRectF bounds = text.boundingRect();
    const qreal left = m_fromRight ? width() * (1.0 - m_inset) - bounds.width() : width() * m_inset;
    // Turned about its centre, as the page turns it.
    QTransform place;
    place.translate(left + bounds.center().x(), height() * m_top + bounds.center().y());
    place.rotate(kTurnDegrees);
    place.translate(-bounds.center().x(), -bounds.center().y());
    return place.map(text);
}

// Drawn into a picture of its own, not rendered: rendering a widget sends
// it the events the window's cut follows.
QRegion DrawnWatermark::textArea() const
{
    if (isHidden() || m_text.isEmpty())
        return {};
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    draw(painter);
    painter.end();
    return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void DrawnWatermark::draw(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = textPath();
    painter.strokePath(path, QPen(QColor(0, 0, 0), kOutlineWidth * 2));
    painter.fillPath(path, QColor(255, 255, 255));
}

void DrawnWatermark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
}

void DrawnWatermark::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit moved();
}
