#pragma once

#include "timerdialog.h"

/*
 * The student's read-only copy of the teacher's timer, pinned to the lower
 * right corner of the widget the board names (the frame's centre widget).
 * The teacher's commands drive it through the board; its close button shows
 * only once the countdown has ended and closes the window without a word.
 */
class StudentTimerDialog : public TimerDialog
{
    Q_OBJECT

public:
    explicit StudentTimerDialog(QWidget *parent);
    ~StudentTimerDialog() override;

    void setupView() override;
    void showFrame() override;
    void setSelfDefineLayout(QFrame *content) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
