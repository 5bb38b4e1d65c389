#pragma once

#include <QString>
#include <QWidget>

/*
 * The minimised exercise bar with the remaining answer time. Only what the
 * exercises manager drives stands here so far; the bar itself comes with its
 * own tool.
 */
class ExercisesMinView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setRemainingTime(int seconds) { Q_UNUSED(seconds) }
    // The frame that places and bounds the bar.
    virtual void setContainerFrame(QWidget *frame) { Q_UNUSED(frame) }

Q_SIGNALS:
    // The user asks for the normal window back.
    void signal_showNorView();
};
