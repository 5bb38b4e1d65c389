#pragma once

#include <QFrame>

/*
 * The big start-class button in the middle of the teacher's content area.
 * Not built yet: an empty frame that never places itself.
 */
class StartClassCenterView : public QFrame
{
    Q_OBJECT

public:
    StartClassCenterView(QWidget *parent, QWidget *centerWidget)
        : QFrame(parent)
    {
        Q_UNUSED(centerWidget)
    }

    void setup() {}
    void showStartClassBtn() {}
    // Flies the view to target (global coordinates) after a start.
    void showAnimation(const QPoint &target) { Q_UNUSED(target) }
    // Centres the view over the slide area.
    void adjustDisplayPos() {}
    // Hides and resets the view.
    void reset() {}
    // Gather mode hides the button and brings it back.
    void tempHideBtn() {}
    void recoverBtnFromTempHide() {}
};
