#include "view/exploreframe/toolcasepopup.h"

ToolCasePopUp::ToolCasePopUp(QWidget *parent)
    : BasePopupView(parent)
{}
