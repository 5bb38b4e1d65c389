#pragma once

#include "workbenchstyledragbar.h"

// The workbench window's buttons, without a title. GUI thread.
class NimboWorkbenchDragBar : public WorkbenchStyleDragBar
{
    Q_OBJECT

public:
    explicit NimboWorkbenchDragBar(QWidget *parent);

    void iniUi() override;
};
