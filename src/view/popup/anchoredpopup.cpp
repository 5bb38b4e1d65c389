#include "view/popup/anchoredpopup.h"

#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

namespace AnchoredPopup {

void makeWindow(QWidget *popup, Qt::WindowFlags extraFlags, bool transparentSheet)
{
    popup->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | extraFlags);
    translucency::makeTranslucent(popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    if (transparentSheet)
        popup->setStyleSheet(QStringLiteral("background-color: transparent;"));
}

int centredLeft(const QWidget *anchor, int popupWidth)
{
    return anchor->mapToGlobal(QPoint(0, 0)).x() - ((popupWidth - anchor->width()) >> 1);
}

int below(const QWidget *anchor, int gap)
{
    return anchor->mapToGlobal(QPoint(0, 0)).y() + anchor->height() + gap;
}

void placeCentredBelow(QWidget *popup, const QWidget *anchor, int gap)
{
    UiHelper::moveToGlobal(popup, QPoint(centredLeft(anchor, popup->width()), below(anchor, gap)));
}

bool closeOnDeactivation(QWidget *popup, QEvent *event)
{
    if (event->type() != QEvent::WindowDeactivate)
        return false;
    popup->close();
    return true;
}

void paintArrowPanel(QWidget *popup)
{
    QPainter painter(popup);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97));
    const int w = popup->width();
    const int h = popup->height();
    painter.drawPolygon(QPolygon({QPoint(w / 2, 0), QPoint(w / 2 - 5, 5), QPoint(w / 2 + 5, 5)}));
    painter.drawRoundedRect(QRect(0, 5, w, h - 5), 10, 10);
}

} // namespace AnchoredPopup
