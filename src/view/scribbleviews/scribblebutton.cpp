#include "scribblebutton.h"

#include <QEvent>
#include <QPainter>

namespace {

const char kMoreMark[] = ":/icon/images/icon_scribble_more.png";

// The mark keeps this far from the button's right and bottom edges.
constexpr int kMarkInset = 5;
constexpr qreal kDisabledOpacity = 0.4;

} // namespace

ScribbleButton::ScribbleButton(QWidget *parent)
    : QPushButton(parent)
    , m_triangleImage(QString::fromLatin1(kMoreMark))
    , m_pressedTriangleImage(QString::fromLatin1(kMoreMark))
{}

void ScribbleButton::setIconImage(const QString &normal,
                                  const QString &hover,
                                  const QString &disabled)
{
    m_normalImage.load(normal);
    m_hoverImage.load(hover);
    m_disabledImage.load(disabled);
    update();
}

void ScribbleButton::setHaveTriangle(bool haveTriangle)
{
    m_haveTriangle = haveTriangle;
}

void ScribbleButton::setMargin(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

void ScribbleButton::setShowMode()
{
    setStyleSheet(QStringLiteral(
            "QPushButton:hover{background-color:rgba(40,42,55,40%); border-radius:2px;}"
            "QPushButton{background-color:#00ffffff; border-radius:2px;}"
            "QPushButton:checked{background-color:rgba(40,42,55,85%);border-radius:2px;}"
            "QPushButton:pressed{background-color:rgba(40,42,55,85%);border-radius:2px;}"
            "QToolTip { color: #000000; background-color: #ffffff; border: 1px solid gray; }"
            "QPushButton { background-position:center;}"));
}

bool ScribbleButton::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        m_hovered = event->type() == QEvent::Enter;
        update();
    }
    return QPushButton::event(event);
}

void ScribbleButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QImage *image = &m_normalImage;
    if (!isEnabled()) {
        image = &m_disabledImage;
        painter.setOpacity(kDisabledOpacity);
    } else if (isChecked() || m_hovered) {
        image = &m_hoverImage;
    }
    painter.drawImage(QPoint(width() / 2 - image->width() / 2 + m_marginLeft,
                             height() / 2 - image->height() / 2 + m_marginTop),
                      *image);
    if (!m_haveTriangle)
        return;
    const QImage &mark = isDown() ? m_pressedTriangleImage : m_triangleImage;
    painter.drawImage(
            QPoint(width() - kMarkInset - mark.width(), height() - kMarkInset - mark.height()),
            mark);
}
