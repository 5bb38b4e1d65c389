#include "studenttimerdialog.h"

StudentTimerDialog::StudentTimerDialog(QWidget *parent)
    : TimerDialog(parent)
{}

void StudentTimerDialog::setupView()
{
    setFrameSize(220, 110);
    // The student may put the window away; the teacher's next start or
    // sync brings a new one.
    setHasCloseButton(true);
    TimerDialog::setupView();
}
