#pragma once

#include "view/previewcontainer/transparentbuttonwidget.h"

/*
 * The tool bar's text button with which the teacher or the assistant of a
 * small class asks for the other seat layout. It shows "6" over "Students"
 * (two lines, in the current language) and only reports the click; the
 * tool bar turns it into NotificationCenter::signal_switchLayout().
 */
class SmallclassChangeLayoutBtn : public TransparentButtonWidget
{
    Q_OBJECT

public:
    explicit SmallclassChangeLayoutBtn(QWidget *parent = nullptr);

    // Builds the flat button at width x height; underline draws a faint
    // line under it (the teacher's). Once, after construction.
    void Init(int width, int height, bool underline);

private:
    QString caption;
};
