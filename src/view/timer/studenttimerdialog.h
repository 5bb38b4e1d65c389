#pragma once

#include "timerdialog.h"

/*
 * The student's countdown window: it shows the teacher's timer and has no
 * controls but its close button; the teacher's commands drive it through the
 * board.
 */
class StudentTimerDialog : public TimerDialog
{
    Q_OBJECT

public:
    explicit StudentTimerDialog(QWidget *parent);

    void setupView() override;
};
