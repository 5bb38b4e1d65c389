#include "studenttimerdialog.h"

StudentTimerDialog::StudentTimerDialog(QWidget *parent)
    : TimerDialog(parent)
{}

void StudentTimerDialog::setupView()
{
    setFrameSize(220, 110);
    setHasCloseButton(false);
    TimerDialog::setupView();
}
