#include "volumepopupview.h"

VolumePopupView::VolumePopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}
