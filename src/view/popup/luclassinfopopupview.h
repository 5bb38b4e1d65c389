#pragma once

#include "view/dialog/dialogbase.h"

/*
 * The class date and time under the header bar's course-information button.
 * For now it shows nothing; its panel comes with the pop-ups. Deletes itself
 * when closed.
 */
class LUClassInfoPopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit LUClassInfoPopupView(QWidget *parent = nullptr);

    virtual void setup() {}
    virtual void show(const QWidget *) {}
};
