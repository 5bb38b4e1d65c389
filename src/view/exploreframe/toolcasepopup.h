#pragma once

#include "view/common/basepopupview.h"

/*
 * The teacher's tool-case menu of in-class tools beside a tool bar's tool-case
 * button. Its tools come with the tool-case menus; until then the menu shows
 * no item.
 */
class ToolCasePopUp : public BasePopupView
{
    Q_OBJECT

public:
    explicit ToolCasePopUp(QWidget *parent);
};
