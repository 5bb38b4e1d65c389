#pragma once

#include "view/headview/globaldragbar.h"

class QHBoxLayout;

/*
 * The title strip buttons the workbench and the web view windows share:
 * refresh, minimise, maximise (shown) or restore (hidden), and close, with
 * the workbench style sheet's images. The derived bars lay the row out.
 * GUI thread.
 */
class WorkbenchStyleDragBar : public GlobalDragBar
{
    Q_OBJECT

public:
    explicit WorkbenchStyleDragBar(QWidget *parent);

protected:
    // Makes the five buttons in the order close, minimise, maximise,
    // restore, refresh, and loads the style sheet.
    void createButtons();
    // A stretch, then refresh, minimise, maximise, restore and close, then
    // 10 px.
    void addButtonsTo(QHBoxLayout *row);

    void createCloseBtn() override;
    void createMinBtn() override;
    void createMaxBtn() override;
    void createResetBtn() override;
    void createRefreshBtn() override;
};
