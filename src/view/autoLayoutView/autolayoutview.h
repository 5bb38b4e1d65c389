#pragma once

#include <QWidget>

/*
 * The teacher's switch between free and automatic placement of the floated
 * seats. Not built yet: an empty widget.
 */
class AutoLayoutView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Shows the switch where the board placed it.
    void showView()
    {
        show();
        raise();
    }
};
