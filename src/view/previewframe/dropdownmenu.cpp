#include "view/previewframe/dropdownmenu.h"
#include "utils/viewutility/translucency.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kDropdownMenuWidth = 90;
constexpr int kDropdownMenuHeight = 80;
constexpr int kDropdownMenuItemHeight = 40;
// Between the anchor and the menu, and between the box and its items.
constexpr int kGap = 5;
constexpr qreal kDropdownMenuCornerRadius = 10;

// The available area of the screen the menu is placed on: the anchor's.
QRect dropdownMenuAvailableArea(const QPoint &anchorTopLeft, const QWidget *menu)
{
    QScreen *screen = QGuiApplication::screenAt(anchorTopLeft);
    if (!screen)
        screen = menu->screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

DropdownMenu::DropdownMenu(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_layout(new QVBoxLayout(this))
{
    setFixedSize(kDropdownMenuWidth, kDropdownMenuHeight);
    translucency::makeTranslucent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QWidget{background-color: rgba(69, 73, 97, 90%)}"));
    m_layout->setSpacing(0);
    setArrowAtBottom(false);
}

QPushButton *DropdownMenu::addMenuButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(text);
    button->setFixedSize(width(), kDropdownMenuItemHeight);
    button->setStyleSheet(QStringLiteral(
            "QPushButton {border:none; background-color: transparent; font-size: 14px;"
            "color:#ffffff;}QPushButton:hover {background-color: rgba(222,228,255,30%); "
            "font-size:14px; color:#ffffff;}"));
    m_layout->addWidget(button);
    return button;
}

void DropdownMenu::autoResetPosition(QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    const QRect area = dropdownMenuAvailableArea(anchorTopLeft, this);
    // Rounded down as the halves of odd widths fall.
    const int x = anchorTopLeft.x() - (width() - anchor->width()) / 2;
    int y = anchorTopLeft.y() + anchor->height() + kGap;
    // Only the bottom counts: the menu may pass the sides of the screen.
    const bool roomBelow = y + height() <= area.y() + area.height();
    if (!roomBelow)
        y = anchorTopLeft.y() - kGap - height();
    setArrowAtBottom(!roomBelow);
    move(x, y);
}

void DropdownMenu::setArrowAtBottom(bool atBottom)
{
    m_arrowAtBottom = atBottom;
    const int tipSide = m_arrowHeight + kGap;
    m_layout->setContentsMargins(0, atBottom ? kGap : tipSide, 0, atBottom ? tipSide : kGap);
    updateMask();
    update();
}

bool DropdownMenu::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        Q_EMIT signal_close();
    }
    return QWidget::event(event);
}

QPainterPath DropdownMenu::outline() const
{
    const int w = width();
    const int h = height();
    const int c = w / 2;
    const int a = m_arrowHeight;
    QPainterPath path;
    if (m_arrowAtBottom) {
        path.moveTo(c, h);
        path.lineTo(c - a, h - a);
        path.lineTo(c + a, h - a);
        path.closeSubpath();
        path.addRoundedRect(
                QRectF(0, 0, w, h - a), kDropdownMenuCornerRadius, kDropdownMenuCornerRadius);
    } else {
        path.moveTo(c, 0);
        path.lineTo(c - a, a);
        path.lineTo(c + a, a);
        path.closeSubpath();
        path.addRoundedRect(
                QRectF(0, a, w, h - a), kDropdownMenuCornerRadius, kDropdownMenuCornerRadius);
    }
    // One filled shape: the tip and the box meet without a seam.
    path.setFillRule(Qt::WindingFill);
    return path;
}

void DropdownMenu::updateMask()
{
    // Without a compositing manager a translucent window shows black where
    // it should be clear; the mask keeps the window to its shape.
    QRegion shape;
    for (const QPolygonF &part : outline().toFillPolygons())
        shape += QRegion(part.toPolygon(), Qt::WindingFill);
    setMask(shape);
}

void DropdownMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void DropdownMenu::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97));
    painter.drawPath(outline());
    QWidget::paintEvent(event);
}
