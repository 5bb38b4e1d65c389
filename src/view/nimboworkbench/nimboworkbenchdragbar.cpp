#include "nimboworkbenchdragbar.h"

#include <QHBoxLayout>

NimboWorkbenchDragBar::NimboWorkbenchDragBar(QWidget *parent)
    : WorkbenchStyleDragBar(parent)
{}

void NimboWorkbenchDragBar::iniUi()
{
    createButtons();
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    addButtonsTo(row);
}
