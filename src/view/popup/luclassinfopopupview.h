#pragma once

#include "view/dialog/dialogbase.h"

/*
 * The class date and time, one line under the header bar's course
 * information. Closes when its window loses activation; deletes itself once
 * closed (after setup()). GUI thread.
 */
class LUClassInfoPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit LUClassInfoPopupView(QWidget *parent = nullptr);

    virtual void setup();
    // Left-aligned with the anchor, 17 px below it; nothing for a null anchor.
    virtual void show(const QWidget *anchor);

protected:
    bool event(QEvent *event) override;
};
