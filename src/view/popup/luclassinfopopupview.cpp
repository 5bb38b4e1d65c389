#include "luclassinfopopupview.h"

LUClassInfoPopupView::LUClassInfoPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}
