#include "doubleclickableframe.h"

DoubleClickableFrame::DoubleClickableFrame(QWidget *parent)
    : QFrame(parent)
{}

void DoubleClickableFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    QFrame::mouseDoubleClickEvent(event);
    emit signal_doubleClicked();
}
