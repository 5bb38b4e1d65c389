#include "workbenchstylewindow.h"

#include "view/headview/dragedgebase.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace WorkbenchStyleWindow {

void maximize(QWidget *window, DragEdgeBase *edges)
{
    edges->setCanDrageEdge(false);
    window->showMaximized();
}

void restore(QWidget *window, DragEdgeBase *edges)
{
    edges->setCanDrageEdge(true);
    window->showNormal();
}

void paintStyledBackground(QWidget *window)
{
    QStyleOption option;
    option.initFrom(window);
    QPainter painter(window);
    window->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, window);
}

} // namespace WorkbenchStyleWindow
